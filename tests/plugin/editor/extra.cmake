# Under Wine the exchange tests use the same loopback server as the native tests: a fixture starts
# it natively and the test reads its port from a file.
if(ZP_WIN32)
    set(_zp_exchange_ports "${CMAKE_BINARY_DIR}/test-fixtures/preset-exchange-port.txt")
    add_test(NAME zp_presets_exchange_server_start
             COMMAND sh "${PROJECT_SOURCE_DIR}/tests/support/loopback_server_fixture.sh" start "${_zp_exchange_ports}"
                     "${PROJECT_SOURCE_DIR}/tests/data/plugin/editor/preset_exchange_server.py")
    add_test(NAME zp_presets_exchange_server_stop
             COMMAND sh "${PROJECT_SOURCE_DIR}/tests/support/loopback_server_fixture.sh" stop "${_zp_exchange_ports}")
    set_tests_properties(zp_presets_exchange_server_start PROPERTIES FIXTURES_SETUP zp_preset_exchange_server
        LABELS "plugin/editor" TIMEOUT 30)
    set_tests_properties(zp_presets_exchange_server_stop PROPERTIES FIXTURES_CLEANUP zp_preset_exchange_server
        LABELS "plugin/editor" TIMEOUT 30)
    set_tests_properties(${ZP_TEST_EXE} PROPERTIES FIXTURES_REQUIRED zp_preset_exchange_server)
    set_property(TEST ${ZP_TEST_EXE} APPEND PROPERTY ENVIRONMENT "ZP_PRESET_EXCHANGE_PORT=Z:${_zp_exchange_ports}")
endif()

# The plug-in's preset owner is tested on the test product.
if(NOT TARGET ZpTestProduct)
    add_subdirectory("${PROJECT_SOURCE_DIR}/tests/plugin/test_product" "${CMAKE_BINARY_DIR}/tests/plugin/test_product")
endif()
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpTestProduct)
# The shell configurations of the products (Random button, reduced editor, "Sinc") around it.
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpProductsCommon)
