# FFTW (single precision) as an independent reference for the real FFT, native build only.
if(NOT ZP_WIN32)
    find_library(ZP_FFTW3F_LIBRARY fftw3f)
    if(ZP_FFTW3F_LIBRARY)
        target_link_libraries(${ZP_TEST_EXE} PRIVATE ${ZP_FFTW3F_LIBRARY})
        target_compile_definitions(${ZP_TEST_EXE} PRIVATE ZP_HAVE_FFTW=1)
    endif()
endif()
