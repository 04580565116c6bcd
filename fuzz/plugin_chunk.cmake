# The test product with its plug-in entries, driven through both host interfaces.
target_sources(${ZP_FUZZ_EXE} PRIVATE "${PROJECT_SOURCE_DIR}/tests/plugin/test_product/zp_test_product.cpp"
                                      "${PROJECT_SOURCE_DIR}/tests/plugin/test_product/zp_test_product_entry.cpp")
target_include_directories(${ZP_FUZZ_EXE} PRIVATE "${PROJECT_SOURCE_DIR}")
