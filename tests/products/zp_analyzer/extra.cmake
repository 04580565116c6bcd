# The analyzer's objects (without its plug-in entries, which the tests make themselves); the meters
# panel draws with the default style pack of the build.
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpAnalyzer ZpProductsCommon)
add_dependencies(${ZP_TEST_EXE} ZpDefaultStylePack)

# The plug-in file through the project's host, both interfaces: the null test at several rates and
# block sizes, the parameters the host sees and the state round trip.
if(NOT ZP_WIN32)
    add_test(NAME zp_analyzer_host_check
             COMMAND /usr/bin/python3 "${CMAKE_CURRENT_SOURCE_DIR}/products/zp_analyzer/zp_analyzer_host_check.py"
                     "${CMAKE_BINARY_DIR}/test-output/zp_analyzer" "$<TARGET_FILE:zp_host>"
                     "$<TARGET_FILE:ZpAnalyzerPlugin>" "$<TARGET_PROPERTY:ZpAnalyzerPlugin,ZP_VST3_BUNDLE>")
    set_tests_properties(zp_analyzer_host_check PROPERTIES LABELS "products/zp_analyzer" TIMEOUT 120)
    add_dependencies(${ZP_TEST_EXE} ZpAnalyzerPlugin zp_host)
endif()
