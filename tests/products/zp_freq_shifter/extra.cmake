# The frequency shifter's objects (without its plug-in entries, which the tests make themselves).
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpFreqShifter ZpProductsCommon)

# The plug-in file through the project's host, both interfaces: the state round trip, the two
# interfaces alike and, where the formula is simple, the audio against it.
if(NOT ZP_WIN32)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME zp_freq_shifter_host_check
             COMMAND Python3::Interpreter "${CMAKE_CURRENT_SOURCE_DIR}/products/zp_modulation_host_check.py"
                     "${CMAKE_BINARY_DIR}/test-output/zp_freq_shifter" ZpFreqShifter "$<TARGET_FILE:zp_host>"
                     "$<TARGET_FILE:ZpFreqShifterPlugin>" "$<TARGET_PROPERTY:ZpFreqShifterPlugin,ZP_VST3_BUNDLE>")
    set_tests_properties(zp_freq_shifter_host_check PROPERTIES LABELS "products/zp_freq_shifter" TIMEOUT 120)
    add_dependencies(${ZP_TEST_EXE} ZpFreqShifterPlugin zp_host)
    # Against scipy: the frozen cascade's response (phaser), the analytic-signal shift (shifter).
    add_test(NAME zp_freq_shifter_scipy_check
             COMMAND /usr/bin/python3 "${CMAKE_CURRENT_SOURCE_DIR}/products/zp_freq_shifter/zp_freq_shifter_scipy_check.py"
                     "${CMAKE_BINARY_DIR}/test-output/zp_freq_shifter_scipy" "$<TARGET_FILE:zp_host>"
                     "$<TARGET_FILE:ZpFreqShifterPlugin>" "$<TARGET_PROPERTY:ZpFreqShifterPlugin,ZP_VST3_BUNDLE>")
    set_tests_properties(zp_freq_shifter_scipy_check PROPERTIES LABELS "products/zp_freq_shifter" TIMEOUT 120)
endif()
