# The flanger's and the vibrato's processing beside a plain fractional-delay loop.
target_link_libraries(${ZP_BENCH_EXE} PRIVATE ZpFlanger ZpVibrato)
