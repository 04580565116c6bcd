# The oscillator's objects (without its plug-in entries, which the tests make themselves) and the
# shell with modulators.
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpOscillator ZpProductsCommon)

# The plug-in file through the project's host, both interfaces: the default tone and the MIDI pitch
# against their formulas, a modulator driving Dry against its sequence, and the state round trip.
if(NOT ZP_WIN32)
    add_test(NAME zp_oscillator_host_check
             COMMAND /usr/bin/python3 "${CMAKE_CURRENT_SOURCE_DIR}/products/zp_oscillator/zp_oscillator_host_check.py"
                     "${CMAKE_BINARY_DIR}/test-output/zp_oscillator" "$<TARGET_FILE:zp_host>"
                     "$<TARGET_FILE:ZpOscillatorPlugin>" "$<TARGET_PROPERTY:ZpOscillatorPlugin,ZP_VST3_BUNDLE>")
    set_tests_properties(zp_oscillator_host_check PROPERTIES LABELS "products/zp_oscillator" TIMEOUT 120)
    add_dependencies(${ZP_TEST_EXE} ZpOscillatorPlugin zp_host)
endif()

# Under Wine every test shares one X server and its pointer; the editor goldens here must not meet
# a pointer that a test running beside them moves over their window.
if(ZP_WIN32)
    set_tests_properties(${ZP_TEST_EXE} PROPERTIES RUN_SERIAL TRUE)
endif()
