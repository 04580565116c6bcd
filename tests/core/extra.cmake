# Windows-only tests of the core: the command-line quoting against the system's own parser, and the
# file helpers on a tree with junction-like entries (directory links made natively before the run).
if(ZP_WIN32)
    target_sources(${ZP_TEST_EXE} PRIVATE
        "${CMAKE_CURRENT_LIST_DIR}/zp_shell_quoting_win32.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/zp_file_system_links_win32.cpp")
    target_link_libraries(${ZP_TEST_EXE} PRIVATE shell32)
    add_test(NAME zp_core_link_fixture
        COMMAND "${CMAKE_COMMAND}" "-DROOT=${CMAKE_BINARY_DIR}/test-fixtures/core-links"
                -P "${CMAKE_CURRENT_LIST_DIR}/zp_link_fixture.cmake")
    set_tests_properties(zp_core_link_fixture PROPERTIES FIXTURES_SETUP zp_core_links LABELS "core")
    set_tests_properties(${ZP_TEST_EXE} PROPERTIES FIXTURES_REQUIRED zp_core_links)
endif()
