target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpProductsCommon)
# The LFO shape panel in every modulation product's shell.
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpPhaser ZpTremolo ZpFreqShifter ZpAutopan ZpRingModulator)
