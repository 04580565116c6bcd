# FFTW (single precision) as the reference the real FFT is measured against.
find_library(ZP_FFTW3F_LIBRARY fftw3f REQUIRED)
target_link_libraries(${ZP_BENCH_EXE} PRIVATE ${ZP_FFTW3F_LIBRARY})
