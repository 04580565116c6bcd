# The golden window reads the default style pack of the build.
add_dependencies(${ZP_TEST_EXE} ZpDefaultStylePack)
# Under win32 the windows of these tests are real windows on the one desktop that the window tests
# click on.
if(ZP_WIN32)
    set_tests_properties(${ZP_TEST_EXE} PROPERTIES RESOURCE_LOCK desktop)
endif()
