# The golden windows read the default style pack of the build.
add_dependencies(${ZP_TEST_EXE} ZpDefaultStylePack)
# Under win32 the control tests use the session's one system clipboard and desktop: no other test
# executable that touches either runs at the same time.
if(ZP_WIN32)
    set_tests_properties(${ZP_TEST_EXE} PROPERTIES RESOURCE_LOCK "system_clipboard;desktop")
endif()

# Under Wine every test shares one X server and its pointer; the controls' goldens (a held thumb,
# hovered parts) must not meet a pointer that a test running beside them moves over their window.
if(ZP_WIN32)
    set_tests_properties(${ZP_TEST_EXE} PROPERTIES RUN_SERIAL TRUE)
endif()
