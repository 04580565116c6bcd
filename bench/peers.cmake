# The products beside their LV2 peers: lilv loads the peers; the products' own libraries are loaded
# through their VST 2 entry from this build tree.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZP_LILV REQUIRED IMPORTED_TARGET lilv-0)
target_link_libraries(${ZP_BENCH_EXE} PRIVATE PkgConfig::ZP_LILV ${CMAKE_DL_LIBS})
target_include_directories(${ZP_BENCH_EXE} PRIVATE "${PROJECT_SOURCE_DIR}")
target_compile_definitions(${ZP_BENCH_EXE} PRIVATE ZP_PRODUCTS_DIR="${CMAKE_BINARY_DIR}/products")
# Each product's library sits in its own folder; the bench finds them through one folder of links.
foreach(product Analyzer AutoPitch Compressor Equalizer Flanger Limiter Phaser Tuner)
    add_dependencies(${ZP_BENCH_EXE} Zp${product}Plugin)
    add_custom_command(TARGET ${ZP_BENCH_EXE} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E create_symlink "$<TARGET_FILE:Zp${product}Plugin>"
                "${CMAKE_BINARY_DIR}/products/Zp${product}.so")
endforeach()
