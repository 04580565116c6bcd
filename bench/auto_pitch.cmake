# The automatic pitch corrector's objects; FFTW (single precision) as the floor of its transforms.
find_library(ZP_FFTW3F_LIBRARY fftw3f REQUIRED)
target_link_libraries(${ZP_BENCH_EXE} PRIVATE ZpAutoPitch ZpProductsCommon ${ZP_FFTW3F_LIBRARY})
target_include_directories(${ZP_BENCH_EXE} PRIVATE "${PROJECT_SOURCE_DIR}")
