# The uninstaller, update manager and downloader windows on the headless window system (native
# only; under Wine the bundle and downloader tests drive them with real X input), over an
# installation in the test's folder and the scripted update server that the test starts, with the
# archive fixtures' packages.
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpSetupWizard)
add_dependencies(${ZP_TEST_EXE} ZpDefaultStylePack)
set_tests_properties(${ZP_TEST_EXE} PROPERTIES FIXTURES_REQUIRED zp_setup_archives)
set_property(TEST ${ZP_TEST_EXE} APPEND PROPERTY ENVIRONMENT "ZP_SETUP_ARCHIVES=${CMAKE_BINARY_DIR}/test-archives")
