# The automatic pitch corrector's objects (without its plug-in entries, which the tests make themselves).
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpAutoPitch)

# The plug-in file through the project's host, both interfaces: the corrected, detuned and delayed
# outputs against numpy (and aubio's pitch tool), the two interfaces alike and the state round trip.
if(NOT ZP_WIN32)
    add_test(NAME zp_auto_pitch_host_check
             COMMAND /usr/bin/python3 "${CMAKE_CURRENT_SOURCE_DIR}/products/zp_auto_pitch/zp_auto_pitch_host_check.py"
                     "${CMAKE_BINARY_DIR}/test-output/zp_auto_pitch" "$<TARGET_FILE:zp_host>"
                     "$<TARGET_FILE:ZpAutoPitchPlugin>" "$<TARGET_PROPERTY:ZpAutoPitchPlugin,ZP_VST3_BUNDLE>")
    set_tests_properties(zp_auto_pitch_host_check PROPERTIES LABELS "products/zp_auto_pitch" TIMEOUT 120)
    add_dependencies(${ZP_TEST_EXE} ZpAutoPitchPlugin zp_host)
endif()

# The shifter's envelope, peaks, regions and shifted magnitudes against numpy, frame by frame.
if(NOT ZP_WIN32)
    add_executable(zp_auto_pitch_frames "${CMAKE_CURRENT_SOURCE_DIR}/products/zp_auto_pitch/zp_auto_pitch_frames.cpp")
    target_link_libraries(zp_auto_pitch_frames PRIVATE ZpAutoPitch ZpProductsCommon ZpLibrary)
    target_include_directories(zp_auto_pitch_frames PRIVATE "${PROJECT_SOURCE_DIR}")
    zp_target_warnings(zp_auto_pitch_frames)
    add_test(NAME zp_auto_pitch_formant_check
             COMMAND /usr/bin/python3 "${CMAKE_CURRENT_SOURCE_DIR}/products/zp_auto_pitch/zp_auto_pitch_formant_check.py"
                     "$<TARGET_FILE:zp_auto_pitch_frames>" "${CMAKE_BINARY_DIR}/test-output/zp_auto_pitch_frames")
    set_tests_properties(zp_auto_pitch_formant_check PROPERTIES LABELS "products/zp_auto_pitch" TIMEOUT 120)
    add_dependencies(${ZP_TEST_EXE} zp_auto_pitch_frames)
endif()
