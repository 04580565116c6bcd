target_link_libraries(${ZP_TEST_EXE} PRIVATE ZpHostCore)

# A minimal VST 2 effect on the raw interface, loaded by the host tests.
add_library(zp_fixture_vst2 MODULE ${CMAKE_CURRENT_SOURCE_DIR}/host/fixture/zp_fixture_vst2.cpp)
target_include_directories(zp_fixture_vst2 PRIVATE "${PROJECT_SOURCE_DIR}")
set_target_properties(zp_fixture_vst2 PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden)
target_link_libraries(zp_fixture_vst2 PRIVATE ZpVst2)
# One that plays back the host's time information as audio.
add_library(zp_fixture_time_vst2 MODULE ${CMAKE_CURRENT_SOURCE_DIR}/host/fixture/zp_fixture_time_vst2.cpp)
target_include_directories(zp_fixture_time_vst2 PRIVATE "${PROJECT_SOURCE_DIR}")
set_target_properties(zp_fixture_time_vst2 PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden)
target_link_libraries(zp_fixture_time_vst2 PRIVATE ZpVst2)
add_dependencies(${ZP_TEST_EXE} zp_fixture_vst2 zp_fixture_time_vst2 zp_host)
set(fixture "$<TARGET_FILE:zp_fixture_vst2>")
set(timefixture "$<TARGET_FILE:zp_fixture_time_vst2>")
set(hostexe "$<TARGET_FILE:zp_host>")
if(ZP_WIN32)
    set(fixture "Z:${fixture}")
    set(timefixture "Z:${timefixture}")
    set(hostexe "Z:${hostexe}")
endif()
target_compile_definitions(${ZP_TEST_EXE} PRIVATE "ZP_FIXTURE_VST2=\"${fixture}\"" "ZP_HOST_EXE=\"${hostexe}\""
                           "ZP_FIXTURE_TIME_VST2=\"${timefixture}\"")

# The framework's test product, driven end to end through both interfaces: the plain file for
# VST 2, the bundle folder for VST 3.
if(TARGET ZpTestProductPlugin OR EXISTS "${PROJECT_SOURCE_DIR}/tests/plugin/test_product/CMakeLists.txt")
    set(product "$<TARGET_FILE:ZpTestProductPlugin>")
    set(bundle "$<TARGET_PROPERTY:ZpTestProductPlugin,ZP_VST3_BUNDLE>")
    if(ZP_WIN32)
        set(product "Z:${product}")
        set(bundle "Z:${bundle}")
    endif()
    target_compile_definitions(${ZP_TEST_EXE} PRIVATE
        "ZP_TEST_PRODUCT=\"${product}\"" "ZP_TEST_PRODUCT_VST3=\"${bundle}\"")
    add_dependencies(${ZP_TEST_EXE} ZpTestProductPlugin)
endif()
