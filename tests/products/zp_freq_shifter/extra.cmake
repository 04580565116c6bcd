# The frequency shifter's objects (without its plug-in entries, which the tests make themselves).
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpFreqShifter ZpProductsCommon)
