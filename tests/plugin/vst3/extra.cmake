if(NOT TARGET ZpTestProduct)
    add_subdirectory("${PROJECT_SOURCE_DIR}/tests/plugin/test_product" "${CMAKE_BINARY_DIR}/tests/plugin/test_product")
endif()
target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpTestProduct)
