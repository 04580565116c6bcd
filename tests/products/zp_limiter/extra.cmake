# The limiter's objects (without its plug-in entries, which the tests make themselves).
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpLimiter ZpProductsCommon)

# The plug-in file through the project's host, both interfaces: each curve against its closed form
# in numpy, and the state round trip.
if(NOT ZP_WIN32)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME zp_limiter_host_check
             COMMAND /usr/bin/python3 "${CMAKE_CURRENT_SOURCE_DIR}/products/zp_limiter/zp_limiter_host_check.py"
                     "${CMAKE_BINARY_DIR}/test-output/zp_limiter" "$<TARGET_FILE:zp_host>"
                     "$<TARGET_FILE:ZpLimiterPlugin>" "$<TARGET_PROPERTY:ZpLimiterPlugin,ZP_VST3_BUNDLE>")
    set_tests_properties(zp_limiter_host_check PROPERTIES LABELS "products/zp_limiter" TIMEOUT 120)
    add_dependencies(${ZP_TEST_EXE} ZpLimiterPlugin zp_host)
endif()
