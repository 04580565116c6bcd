# The oscillator's objects (without its plug-in entries, which the tests make themselves) and the
# shell with modulators.
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpOscillator ZpProductsCommon)
