# The stereo expander's objects (without its plug-in entries, which the tests make themselves).
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpStereoExpander)

# The plug-in file through the project's host, both interfaces: the expansion against sox's remix,
# the sum of the channels and the state round trip.
if(NOT ZP_WIN32)
    add_test(NAME zp_stereo_expander_host_check
             COMMAND /usr/bin/python3
                     "${CMAKE_CURRENT_SOURCE_DIR}/products/zp_stereo_expander/zp_stereo_expander_host_check.py"
                     "${CMAKE_BINARY_DIR}/test-output/zp_stereo_expander" "$<TARGET_FILE:zp_host>"
                     "$<TARGET_FILE:ZpStereoExpanderPlugin>"
                     "$<TARGET_PROPERTY:ZpStereoExpanderPlugin,ZP_VST3_BUNDLE>")
    set_tests_properties(zp_stereo_expander_host_check PROPERTIES LABELS "products/zp_stereo_expander" TIMEOUT 120)
    add_dependencies(${ZP_TEST_EXE} ZpStereoExpanderPlugin zp_host)
endif()
