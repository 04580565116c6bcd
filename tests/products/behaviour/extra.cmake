# The products whose processing every block shape must leave alone (their objects, without the
# plug-in entries).
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpCompressor ZpPhaser ZpFreqShifter ZpTremolo ZpAutopan
                      ZpRingModulator ZpStereoExpander ZpUtility ZpLimiter ZpWaveShaper ZpTuner ZpProductsCommon)
# The remaining products for their parameter IDs.
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpAnalyzer ZpAutoPitch ZpEqualizer ZpFlanger ZpOscillator ZpVibrato)

# Every product as hosts list it, through the built files and both interfaces: unique parameter
# titles, and natively no editor (there is no window system a host's window could hold).
if(NOT ZP_WIN32)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(products)
    foreach(name IN ITEMS ZpAnalyzer ZpAutoPitch ZpAutopan ZpCompressor ZpEqualizer ZpFlanger ZpFreqShifter ZpLimiter
                          ZpOscillator ZpPhaser ZpRingModulator ZpStereoExpander ZpTremolo ZpTuner ZpUtility ZpVibrato
                          ZpWaveShaper)
        list(APPEND products "${name}=$<TARGET_FILE:${name}Plugin>=$<TARGET_PROPERTY:${name}Plugin,ZP_VST3_BUNDLE>")
        add_dependencies(${ZP_TEST_EXE} ${name}Plugin)
    endforeach()
    add_test(NAME zp_products_host_listing
             COMMAND Python3::Interpreter "${CMAKE_CURRENT_SOURCE_DIR}/products/zp_host_listing_check.py"
                     "$<TARGET_FILE:zp_host>" no ${products})
    set_tests_properties(zp_products_host_listing PROPERTIES LABELS "products/behaviour" TIMEOUT 300)
    add_dependencies(${ZP_TEST_EXE} zp_host)
endif()

# The layout walk opens every product's editor with the default style pack.
add_dependencies(${ZP_TEST_EXE} ZpDefaultStylePack)
