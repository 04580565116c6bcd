# The utility's objects (without its plug-in entries, which the tests make themselves).
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpUtility ZpProductsCommon)

# The plug-in file through the project's host, both interfaces: the panorama matrix, swap against sox
# and the state round trip.
if(NOT ZP_WIN32)
    add_test(NAME zp_utility_host_check
             COMMAND /usr/bin/python3 "${CMAKE_CURRENT_SOURCE_DIR}/products/zp_utility/zp_utility_host_check.py"
                     "${CMAKE_BINARY_DIR}/test-output/zp_utility" "$<TARGET_FILE:zp_host>"
                     "$<TARGET_FILE:ZpUtilityPlugin>" "$<TARGET_PROPERTY:ZpUtilityPlugin,ZP_VST3_BUNDLE>")
    set_tests_properties(zp_utility_host_check PROPERTIES LABELS "products/zp_utility" TIMEOUT 120)
    add_dependencies(${ZP_TEST_EXE} ZpUtilityPlugin zp_host)
endif()
