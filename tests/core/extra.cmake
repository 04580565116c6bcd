# Windows-only tests of the core: the command-line quoting against the system's own parser.
if(ZP_WIN32)
    target_sources(${ZP_TEST_EXE} PRIVATE "${CMAKE_CURRENT_LIST_DIR}/zp_shell_quoting_win32.cpp")
    target_link_libraries(${ZP_TEST_EXE} PRIVATE shell32)
endif()
