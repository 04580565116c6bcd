target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpFlanger)
