# FFTW (single precision) does the reference transforms of the analyzer benchmark.
find_library(ZP_FFTW3F_LIBRARY fftw3f REQUIRED)
target_link_libraries(${ZP_BENCH_EXE} PRIVATE ${ZP_FFTW3F_LIBRARY})
