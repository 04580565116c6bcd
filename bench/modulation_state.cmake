# The oscillator in the shell with modulators, at the longest target and link lists a state keeps.
target_link_libraries(${ZP_BENCH_EXE} PRIVATE ZpOscillator ZpProductsCommon)
