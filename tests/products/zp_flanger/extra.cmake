# The flanger's objects (without its plug-in entries, which the tests make themselves).
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpFlanger ZpProductsCommon)

# The plug-in file through the project's host, both interfaces: the state round trip and the two
# interfaces alike at the defaults, and beside closed forms with either read (the "Sinc" setting
# loaded from a state, its latency as the host reads it).
if(NOT ZP_WIN32)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME zp_flanger_host_check
             COMMAND Python3::Interpreter "${CMAKE_CURRENT_SOURCE_DIR}/products/zp_modulation_host_check.py"
                     "${CMAKE_BINARY_DIR}/test-output/zp_flanger" ZpFlanger "$<TARGET_FILE:zp_host>"
                     "$<TARGET_FILE:ZpFlangerPlugin>" "$<TARGET_PROPERTY:ZpFlangerPlugin,ZP_VST3_BUNDLE>")
    add_test(NAME zp_flanger_formula_check
             COMMAND /usr/bin/python3 "${CMAKE_CURRENT_SOURCE_DIR}/products/zp_flanger_family_host_check.py"
                     "${CMAKE_BINARY_DIR}/test-output/zp_flanger_formula" ZpFlanger "$<TARGET_FILE:zp_host>"
                     "$<TARGET_FILE:ZpFlangerPlugin>" "$<TARGET_PROPERTY:ZpFlangerPlugin,ZP_VST3_BUNDLE>")
    set_tests_properties(zp_flanger_host_check zp_flanger_formula_check PROPERTIES LABELS "products/zp_flanger" TIMEOUT 120)
    add_dependencies(${ZP_TEST_EXE} ZpFlangerPlugin zp_host)
endif()
