# The utility's objects (the formula compiler).
target_link_libraries(${ZP_FUZZ_EXE} PRIVATE ZpUtility)
