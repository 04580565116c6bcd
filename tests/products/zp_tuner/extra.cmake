# The tuner's objects (without its plug-in entries, which the tests make themselves).
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpTuner ZpProductsCommon)

# The plug-in file through the project's host, both interfaces: the audio bit for bit and the state.
if(NOT ZP_WIN32)
    add_test(NAME zp_tuner_host_check
             COMMAND /usr/bin/python3 "${CMAKE_CURRENT_SOURCE_DIR}/products/zp_tuner/zp_tuner_host_check.py"
                     "${CMAKE_BINARY_DIR}/test-output/zp_tuner" "$<TARGET_FILE:zp_host>"
                     "$<TARGET_FILE:ZpTunerPlugin>" "$<TARGET_PROPERTY:ZpTunerPlugin,ZP_VST3_BUNDLE>")
    set_tests_properties(zp_tuner_host_check PROPERTIES LABELS "products/zp_tuner" TIMEOUT 120)
    add_dependencies(${ZP_TEST_EXE} ZpTunerPlugin zp_host)
endif()
