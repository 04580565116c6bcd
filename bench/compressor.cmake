# The compressor's objects: its block beside a plain loop of the same detector and law.
target_link_libraries(${ZP_BENCH_EXE} PRIVATE ZpCompressor)
