# The analyzer tests draw with the default style pack of the build.
add_dependencies(${ZP_TEST_EXE} ZpDefaultStylePack)
if(ZP_WIN32)
    set_tests_properties(${ZP_TEST_EXE} PROPERTIES RESOURCE_LOCK "system_clipboard;desktop")
endif()
