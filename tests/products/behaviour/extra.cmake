# The products whose processing every block shape must leave alone (their objects, without the
# plug-in entries).
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpCompressor ZpPhaser ZpFreqShifter ZpTremolo ZpAutopan
                      ZpRingModulator ZpStereoExpander ZpUtility ZpLimiter ZpWaveShaper ZpTuner ZpProductsCommon)
# The remaining products for their parameter IDs.
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpAnalyzer ZpAutoPitch ZpEqualizer ZpFlanger ZpOscillator ZpVibrato)
# The layout walk opens every product's editor with the default style pack.
add_dependencies(${ZP_TEST_EXE} ZpDefaultStylePack)
