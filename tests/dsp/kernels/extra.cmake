# The loudness meter beside an independent BS.1770 implementation in numpy/scipy and the EBU
# Tech 3341 signals made with sox.
if(NOT ZP_WIN32)
    add_executable(zp_loudness_probe "${CMAKE_CURRENT_SOURCE_DIR}/dsp/kernels/zp_loudness_probe.cpp")
    target_link_libraries(zp_loudness_probe PRIVATE ZpLibrary)
    zp_target_warnings(zp_loudness_probe)
    add_test(NAME zp_loudness_check
             COMMAND /usr/bin/python3 "${CMAKE_CURRENT_SOURCE_DIR}/dsp/kernels/zp_loudness_check.py"
                     "${CMAKE_BINARY_DIR}/test-output/zp_loudness" "$<TARGET_FILE:zp_loudness_probe>")
    set_tests_properties(zp_loudness_check PROPERTIES LABELS "dsp/kernels" TIMEOUT 180 SKIP_RETURN_CODE 77)
    add_dependencies(${ZP_TEST_EXE} zp_loudness_probe)
endif()
