# The uninstaller, update manager and downloader windows on the headless window system, over an
# installation in the test's folder and the scripted update server (started by the suite natively,
# by the engine tests' fixture under Wine) with the archive fixtures' packages.
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpSetupWizard)
add_dependencies(${ZP_TEST_EXE} ZpDefaultStylePack)
set_tests_properties(${ZP_TEST_EXE} PROPERTIES FIXTURES_REQUIRED zp_setup_archives)
set_property(TEST ${ZP_TEST_EXE} APPEND PROPERTY ENVIRONMENT "ZP_SETUP_ARCHIVES=${CMAKE_BINARY_DIR}/test-archives")
if(ZP_WIN32)
    set_tests_properties(${ZP_TEST_EXE} PROPERTIES RESOURCE_LOCK "desktop")
    set_property(TEST ${ZP_TEST_EXE} APPEND PROPERTY FIXTURES_REQUIRED zp_update_server)
    set_property(TEST ${ZP_TEST_EXE} APPEND PROPERTY ENVIRONMENT
                 "ZP_UPDATE_TEST_PORTS=Z:${CMAKE_BINARY_DIR}/test-fixtures/update-server-ports.txt")
endif()
