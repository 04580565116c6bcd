# The equalizer's objects (without its plug-in entries, which the tests make themselves).
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpEqualizer)

# The plug-in file through the project's host, both interfaces: the audio against the cascade
# computed from the cookbook in Python, and the state round trip.
if(NOT ZP_WIN32)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME zp_equalizer_host_check
             COMMAND Python3::Interpreter "${CMAKE_CURRENT_SOURCE_DIR}/products/zp_equalizer/zp_equalizer_host_check.py"
                     "${CMAKE_BINARY_DIR}/test-output/zp_equalizer" "$<TARGET_FILE:zp_host>"
                     "$<TARGET_FILE:ZpEqualizerPlugin>" "$<TARGET_PROPERTY:ZpEqualizerPlugin,ZP_VST3_BUNDLE>")
    set_tests_properties(zp_equalizer_host_check PROPERTIES LABELS "products/zp_equalizer" TIMEOUT 120)
    # Each band type beside sox's filter of the same design (skipped without sox).
    add_test(NAME zp_equalizer_sox_check
             COMMAND Python3::Interpreter "${CMAKE_CURRENT_SOURCE_DIR}/products/zp_equalizer/zp_equalizer_sox_check.py"
                     "${CMAKE_BINARY_DIR}/test-output/zp_equalizer_sox" "$<TARGET_FILE:zp_host>"
                     "$<TARGET_FILE:ZpEqualizerPlugin>")
    set_tests_properties(zp_equalizer_sox_check PROPERTIES LABELS "products/zp_equalizer" TIMEOUT 120
        SKIP_RETURN_CODE 77)
    add_dependencies(${ZP_TEST_EXE} ZpEqualizerPlugin zp_host)
endif()

# The editor test runs the product in the maker's full editor with the default style pack.
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpProductsCommon)
add_dependencies(${ZP_TEST_EXE} ZpDefaultStylePack)
