target_link_libraries(${ZP_FUZZ_EXE} PRIVATE ZpProductsCommon)
