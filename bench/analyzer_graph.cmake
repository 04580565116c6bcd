# The default style pack the build writes.
target_compile_definitions(${ZP_BENCH_EXE} PRIVATE ZP_DEFAULT_STYLE_PACK_PATH="${ZP_DEFAULT_STYLE_PACK}")
add_dependencies(${ZP_BENCH_EXE} ZpDefaultStylePack)
