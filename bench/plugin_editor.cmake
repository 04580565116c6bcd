# The test product's full editor beside its parameters panel alone, in the default style pack.
target_sources(${ZP_BENCH_EXE} PRIVATE "${PROJECT_SOURCE_DIR}/tests/plugin/test_product/zp_test_product.cpp")
target_include_directories(${ZP_BENCH_EXE} PRIVATE "${PROJECT_SOURCE_DIR}")
target_compile_definitions(${ZP_BENCH_EXE} PRIVATE ZP_DEFAULT_STYLE_PACK_PATH="${ZP_DEFAULT_STYLE_PACK}")
add_dependencies(${ZP_BENCH_EXE} ZpDefaultStylePack)
