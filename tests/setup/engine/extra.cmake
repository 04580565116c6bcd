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

# The update protocol tests talk to a scripted update server on the loopback; under Wine a fixture
# starts it natively (Wine shares the loopback) and the test reads its port from a file.
if(ZP_WIN32)
    set(_zp_update_ports "${CMAKE_BINARY_DIR}/test-fixtures/update-server-ports.txt")
    add_test(NAME zp_setup_update_server_start
             COMMAND sh "${PROJECT_SOURCE_DIR}/tests/support/loopback_server_fixture.sh" start "${_zp_update_ports}"
                     "${PROJECT_SOURCE_DIR}/tests/data/setup/update_test_server.py")
    add_test(NAME zp_setup_update_server_stop
             COMMAND sh "${PROJECT_SOURCE_DIR}/tests/support/loopback_server_fixture.sh" stop "${_zp_update_ports}")
    set_tests_properties(zp_setup_update_server_start PROPERTIES FIXTURES_SETUP zp_update_server LABELS "setup"
                         TIMEOUT 30 ENVIRONMENT "ZP_SETUP_ARCHIVES=${zp_archives}")
    set_tests_properties(zp_setup_update_server_stop PROPERTIES FIXTURES_CLEANUP zp_update_server LABELS "setup"
                         TIMEOUT 30)
    set_property(TEST ${ZP_TEST_EXE} APPEND PROPERTY FIXTURES_REQUIRED zp_update_server)
    set_property(TEST ${ZP_TEST_EXE} APPEND PROPERTY ENVIRONMENT "ZP_UPDATE_TEST_PORTS=Z:${_zp_update_ports}")
endif()
