# The compressor's objects (without its plug-in entries, which the tests make themselves).
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpCompressor)

# The plug-in file through the project's host, both interfaces: the law, the steps and side-chain
# listening against references computed in numpy and by sox, and the state round trip.
if(NOT ZP_WIN32)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME zp_compressor_host_check
             COMMAND /usr/bin/python3 "${CMAKE_CURRENT_SOURCE_DIR}/products/zp_compressor/zp_compressor_host_check.py"
                     "${CMAKE_BINARY_DIR}/test-output/zp_compressor" "$<TARGET_FILE:zp_host>"
                     "$<TARGET_FILE:ZpCompressorPlugin>" "$<TARGET_PROPERTY:ZpCompressorPlugin,ZP_VST3_BUNDLE>")
    set_tests_properties(zp_compressor_host_check PROPERTIES LABELS "products/zp_compressor" TIMEOUT 120)
    add_dependencies(${ZP_TEST_EXE} ZpCompressorPlugin zp_host)
endif()

# The graph tests draw with the default style pack of the build.
add_dependencies(${ZP_TEST_EXE} ZpDefaultStylePack)
if(ZP_WIN32)
    set_tests_properties(${ZP_TEST_EXE} PROPERTIES RESOURCE_LOCK "system_clipboard;desktop")
endif()

# The editor test runs the product in the maker's full editor with the default style pack.
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpProductsCommon)
add_dependencies(${ZP_TEST_EXE} ZpDefaultStylePack)
