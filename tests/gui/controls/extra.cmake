# The controls draw with the default style pack of the build.
add_dependencies(${ZP_TEST_EXE} ZpDefaultStylePack)
# Under win32 the edit tests use the session's one system clipboard and show windows on the one
# desktop.
if(ZP_WIN32)
    set_tests_properties(${ZP_TEST_EXE} PROPERTIES RESOURCE_LOCK "system_clipboard;desktop")
endif()
