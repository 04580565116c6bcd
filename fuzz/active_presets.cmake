# The test product behind the plug-in.
target_sources(${ZP_FUZZ_EXE} PRIVATE "${PROJECT_SOURCE_DIR}/tests/plugin/test_product/zp_test_product.cpp")
target_include_directories(${ZP_FUZZ_EXE} PRIVATE "${PROJECT_SOURCE_DIR}")
