# The compressor's objects.
target_link_libraries(${ZP_FUZZ_EXE} PRIVATE ZpCompressor)
