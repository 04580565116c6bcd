# The wizard runs on the headless window system with the default style pack, over the archives
# that the engine tests' fixture builds.
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpSetupWizard)
add_dependencies(${ZP_TEST_EXE} ZpDefaultStylePack)
set_tests_properties(${ZP_TEST_EXE} PROPERTIES FIXTURES_REQUIRED zp_setup_archives)
set_property(TEST ${ZP_TEST_EXE} APPEND PROPERTY ENVIRONMENT "ZP_SETUP_ARCHIVES=${CMAKE_BINARY_DIR}/test-archives")
if(ZP_WIN32)
    set_tests_properties(${ZP_TEST_EXE} PROPERTIES RESOURCE_LOCK "system_clipboard;desktop")
endif()
