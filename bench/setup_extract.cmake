# The installer's engine reads the archive; the archive tool (Python) builds it and the bzip2
# command is the reference.
target_link_libraries(${ZP_BENCH_EXE} PRIVATE ZpSetupEngine)
target_compile_definitions(${ZP_BENCH_EXE} PRIVATE "ZP_SOURCE_DIR=\"${PROJECT_SOURCE_DIR}\"")
