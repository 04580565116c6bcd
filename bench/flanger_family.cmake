# The delay-line products' objects: each product's block beside a plain fractional-delay loop.
target_link_libraries(${ZP_BENCH_EXE} PRIVATE ZpFlanger ZpVibrato ZpProductsCommon)
