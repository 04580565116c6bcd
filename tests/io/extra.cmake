# Under Wine the HTTP client tests use the same scripted loopback server as the native tests
# (Wine shares the loopback): a fixture starts it natively and the test reads its ports from a file.
if(ZP_WIN32)
    set(_zp_ports "${CMAKE_BINARY_DIR}/test-fixtures/http-server-ports.txt")
    add_test(NAME zp_io_http_server_start
             COMMAND sh "${PROJECT_SOURCE_DIR}/tests/support/loopback_server_fixture.sh" start "${_zp_ports}"
                     "${PROJECT_SOURCE_DIR}/tests/data/io/http_test_server.py")
    add_test(NAME zp_io_http_server_stop
             COMMAND sh "${PROJECT_SOURCE_DIR}/tests/support/loopback_server_fixture.sh" stop "${_zp_ports}")
    set_tests_properties(zp_io_http_server_start PROPERTIES FIXTURES_SETUP zp_http_server LABELS "io" TIMEOUT 30)
    set_tests_properties(zp_io_http_server_stop PROPERTIES FIXTURES_CLEANUP zp_http_server LABELS "io" TIMEOUT 30)
    set_tests_properties(${ZP_TEST_EXE} PROPERTIES FIXTURES_REQUIRED zp_http_server)
    set_property(TEST ${ZP_TEST_EXE} APPEND PROPERTY ENVIRONMENT "ZP_HTTP_TEST_PORTS=Z:${_zp_ports}")
endif()
