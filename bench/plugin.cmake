# The test product, measured through the pipeline beside a direct call.
target_sources(${ZP_BENCH_EXE} PRIVATE "${PROJECT_SOURCE_DIR}/tests/plugin/test_product/zp_test_product.cpp"
                                      "${PROJECT_SOURCE_DIR}/bench/zp_pipeline_products.cpp")
target_include_directories(${ZP_BENCH_EXE} PRIVATE "${PROJECT_SOURCE_DIR}")
