# The analyzer product's objects: its block with the editor closed and open beside the copy alone.
target_link_libraries(${ZP_BENCH_EXE} PRIVATE ZpAnalyzer ZpProductsCommon)
