# Under win32 the clipboard tests use the session's one system clipboard, and the window tests
# click on the one desktop with real input: no other test executable that touches either runs at
# the same time.
if(ZP_WIN32)
    set_tests_properties(${ZP_TEST_EXE} PROPERTIES RESOURCE_LOCK "system_clipboard;desktop")
endif()
