# Every product's plug-in file, loaded through its VST 2 entry as a host loads it.
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpHostCore)
set(ZP_CONCURRENCY_PRODUCTS Analyzer AutoPitch Autopan Compressor Equalizer Flanger FreqShifter Limiter Oscillator
    Phaser RingModulator StereoExpander Tremolo Tuner Utility Vibrato WaveShaper)
set(table "")
foreach(name IN LISTS ZP_CONCURRENCY_PRODUCTS)
    set(file "$<TARGET_FILE:Zp${name}Plugin>")
    if(ZP_WIN32)
        set(file "Z:${file}")
    endif()
    string(APPEND table "{\"Zp${name}\", \"${file}\"},\n")
    add_dependencies(${ZP_TEST_EXE} Zp${name}Plugin)
endforeach()
file(GENERATE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/zp_concurrency_products.inc" CONTENT "${table}")
target_include_directories(${ZP_TEST_EXE} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}")
# The products whose editors are built beside their processing (their objects, without the entries).
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpFlanger ZpVibrato ZpOscillator ZpProductsCommon)
