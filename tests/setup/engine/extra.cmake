# The installer engine is a library of its own; its archives come from the project's archive tool
# (built fresh by a fixture, checked there with bzip2, dd, od, xmllint and md5sum).
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpSetupEngine)
set(zp_archives "${CMAKE_BINARY_DIR}/test-archives")
add_test(NAME zp_setup_archive_fixtures
         COMMAND bash "${PROJECT_SOURCE_DIR}/tests/setup/engine/make_archive_fixtures.sh" "${zp_archives}")
set_tests_properties(zp_setup_archive_fixtures PROPERTIES LABELS "setup" TIMEOUT 120
                     FIXTURES_SETUP zp_setup_archives)
if(NOT ZP_WIN32)
    add_test(NAME zp_setup_archive_tool_output
             COMMAND bash "${PROJECT_SOURCE_DIR}/tests/setup/engine/check_archive.sh" "${zp_archives}")
    set_tests_properties(zp_setup_archive_tool_output PROPERTIES LABELS "setup" TIMEOUT 120
                         FIXTURES_REQUIRED zp_setup_archives)
endif()
set_tests_properties(${ZP_TEST_EXE} PROPERTIES FIXTURES_REQUIRED zp_setup_archives)
set_property(TEST ${ZP_TEST_EXE} APPEND PROPERTY ENVIRONMENT "ZP_SETUP_ARCHIVES=${zp_archives}")
