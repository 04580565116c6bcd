# The wave shaper's objects (without its plug-in entries, which the tests make themselves).
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpWaveShaper ZpProductsCommon)

# The plug-in file through the project's host, both interfaces: the default curve in every mode and
# the state round trip.
if(NOT ZP_WIN32)
    add_test(NAME zp_wave_shaper_host_check
             COMMAND /usr/bin/python3 "${CMAKE_CURRENT_SOURCE_DIR}/products/zp_wave_shaper/zp_wave_shaper_host_check.py"
                     "${CMAKE_BINARY_DIR}/test-output/zp_wave_shaper" "$<TARGET_FILE:zp_host>"
                     "$<TARGET_FILE:ZpWaveShaperPlugin>" "$<TARGET_PROPERTY:ZpWaveShaperPlugin,ZP_VST3_BUNDLE>")
    set_tests_properties(zp_wave_shaper_host_check PROPERTIES LABELS "products/zp_wave_shaper" TIMEOUT 120)
    add_dependencies(${ZP_TEST_EXE} ZpWaveShaperPlugin zp_host)
endif()
