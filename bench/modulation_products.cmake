# The modulation products' objects: each product's block beside a plain loop of its formulas.
target_link_libraries(${ZP_BENCH_EXE} PRIVATE ZpRingModulator ZpTremolo ZpAutopan ZpPhaser ZpFreqShifter
                      ZpProductsCommon)
