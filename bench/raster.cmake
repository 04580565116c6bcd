# pixman as the reference the raster routines are measured against (native only, never linked
# into a deliverable).
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZP_PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
target_link_libraries(${ZP_BENCH_EXE} PRIVATE PkgConfig::ZP_PIXMAN)
