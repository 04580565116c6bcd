if(NOT ZP_WIN32)
    add_test(NAME zp_style_pack_python
             COMMAND Python3::Interpreter "${CMAKE_CURRENT_SOURCE_DIR}/gui/styles/zp_style_pack_interop.py"
                     $<TARGET_FILE:${ZP_TEST_EXE}> "${ZP_DEFAULT_STYLE_PACK}")
    set_tests_properties(zp_style_pack_python PROPERTIES LABELS "gui/styles" TIMEOUT 120
        ENVIRONMENT "ZP_BINARY_DIR=${PROJECT_BINARY_DIR}")
endif()

# The test program carries the module resources of a deliverable.
target_sources(${ZP_TEST_EXE} PRIVATE "${ZP_MODULE_PACK_SOURCE}")
add_dependencies(${ZP_TEST_EXE} ZpModulePackSource)

# Under win32 the styled window is a real window on the one desktop that the window tests click on.
if(ZP_WIN32)
    set_tests_properties(${ZP_TEST_EXE} PROPERTIES RESOURCE_LOCK desktop)
endif()
