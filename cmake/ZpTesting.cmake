# One GoogleTest executable per test folder (tests/core, tests/gui/window, ...), one CTest entry
# per executable, labelled with the folder. Under win32 the executables run through Wine
# (CMAKE_CROSSCOMPILING_EMULATOR). A folder may add a file "extra.cmake" for extra rules; it sees
# the executable's name in ZP_TEST_EXE.

set(ZP_TEST_TIMEOUT 300 CACHE STRING "Seconds before a test executable is killed")

function(zp_add_test_dir dir)
    set(abs "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
    file(GLOB srcs CONFIGURE_DEPENDS "${abs}/*_test.cpp" "${abs}/*_fixture.cpp")
    zp_filter_platform(srcs ${srcs})
    if(NOT srcs)
        return()
    endif()
    string(REPLACE "/" "_" exe "zp_tests_${dir}")
    add_executable(${exe} ${srcs})
    zp_isa_flags(${srcs})
    target_link_libraries(${exe} PRIVATE ZpTestSupport)
    zp_target_warnings(${exe})
    # Wine maps drive Z: to the Unix root.
    set(report "${CMAKE_BINARY_DIR}/test-results/${exe}.xml")
    if(ZP_WIN32)
        set(report "Z:${report}")
    endif()
    add_test(NAME ${exe} COMMAND ${exe} --gtest_color=no "--gtest_output=xml:${report}")
    set_tests_properties(${exe} PROPERTIES
        LABELS "${dir}"
        TIMEOUT ${ZP_TEST_TIMEOUT}
        ENVIRONMENT "ZP_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZP_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;ZP_BINARY_DIR=${PROJECT_BINARY_DIR}")
    # Under Wine these move the real pointer over their own windows: alone, so that it never
    # lands on another program's window while that one draws its goldens. The lists' modal menu
    # loop, answered by posted window messages, once waited for ever beside the other programs; the
    # dialogs' script waits for its dialog to become the foreground window, which another
    # program's new window can take from it.
    if(ZP_WIN32 AND dir MATCHES "^gui/(graphs|window|lists)(/|$)")
        set_tests_properties(${exe} PROPERTIES RUN_SERIAL TRUE)
    endif()
    if(EXISTS "${abs}/extra.cmake")
        set(ZP_TEST_EXE ${exe})
        include("${abs}/extra.cmake")
    endif()
endfunction()
