# The products' objects.
target_link_libraries(${ZP_BENCH_EXE} PRIVATE ZpUtility ZpWaveShaper ZpLimiter)
target_include_directories(${ZP_BENCH_EXE} PRIVATE "${PROJECT_SOURCE_DIR}")
