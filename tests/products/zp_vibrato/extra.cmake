# The vibrato's objects (without its plug-in entries, which the tests make themselves).
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpVibrato ZpProductsCommon)

# The plug-in file through the project's host, both interfaces: the state round trip and the two
# interfaces alike at the defaults, and beside closed forms with either read (the "Sinc" setting
# loaded from a state, its latency as the host reads it).
if(NOT ZP_WIN32)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME zp_vibrato_host_check
             COMMAND Python3::Interpreter "${CMAKE_CURRENT_SOURCE_DIR}/products/zp_modulation_host_check.py"
                     "${CMAKE_BINARY_DIR}/test-output/zp_vibrato" ZpVibrato "$<TARGET_FILE:zp_host>"
                     "$<TARGET_FILE:ZpVibratoPlugin>" "$<TARGET_PROPERTY:ZpVibratoPlugin,ZP_VST3_BUNDLE>")
    add_test(NAME zp_vibrato_formula_check
             COMMAND /usr/bin/python3 "${CMAKE_CURRENT_SOURCE_DIR}/products/zp_flanger_family_host_check.py"
                     "${CMAKE_BINARY_DIR}/test-output/zp_vibrato_formula" ZpVibrato "$<TARGET_FILE:zp_host>"
                     "$<TARGET_FILE:ZpVibratoPlugin>" "$<TARGET_PROPERTY:ZpVibratoPlugin,ZP_VST3_BUNDLE>")
    set_tests_properties(zp_vibrato_host_check zp_vibrato_formula_check PROPERTIES LABELS "products/zp_vibrato" TIMEOUT 120)
    add_dependencies(${ZP_TEST_EXE} ZpVibratoPlugin zp_host)
endif()
