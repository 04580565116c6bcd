# The equalizer's objects: its processor measured beside a plain biquad loop, and through the pipeline.
target_link_libraries(${ZP_BENCH_EXE} PRIVATE ZpEqualizer)
