# The oscillator and the shell with modulators.
target_link_libraries(${ZP_BENCH_EXE} PRIVATE ZpOscillator ZpProductsCommon)
