# The modulator engine; FFTW (single precision) as the reference of the pitch source's transform.
find_library(ZP_FFTW3F_LIBRARY fftw3f REQUIRED)
target_link_libraries(${ZP_BENCH_EXE} PRIVATE ZpProductsCommon ${ZP_FFTW3F_LIBRARY})
