# expat as the reference of the preset document's load (Debian's libexpat1-dev; benchmark only, never
# linked into a deliverable).
find_path(ZP_EXPAT_INCLUDE_DIR expat.h REQUIRED)
find_library(ZP_EXPAT_LIBRARY expat REQUIRED)
target_include_directories(${ZP_BENCH_EXE} PRIVATE ${ZP_EXPAT_INCLUDE_DIR})
target_link_libraries(${ZP_BENCH_EXE} PRIVATE ${ZP_EXPAT_LIBRARY})
