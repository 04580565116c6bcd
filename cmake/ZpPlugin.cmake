# Plug-in files: one function builds every plug-in the same way (its exports and the test that
# reads them back from the built file).
#
#   zp_add_plugin(<target> NAME <Name> SOURCES <files or $<TARGET_OBJECTS:...>>...
#                 [INTERFACE_FUNCTION <symbol>] [LIBRARIES <targets>...])
#
# Builds <Name>.dll (win32) or <Name>.so (native), linked with the class library, exporting the
# entries of both interfaces:
#   VSTPluginMain and "main" (its alias), GetPluginFactory (undecorated on i686), InitDll, ExitDll,
#   the product's interface function (default <Name>AudioEffectPluginInterface); on win32 also
#   ZpLibraryDLLInitialize, natively ModuleEntry and ModuleExit.
# The VST 3 bundle is laid out beside it, as hosts and installers expect:
#   vst3/<Name>.vst3/Contents/x86-win/<Name>.vst3       (win32)
#   vst3/<Name>.vst3/Contents/x86_64-linux/<Name>.so    (native)
# under the build folder; the target's properties ZP_VST3_BUNDLE and ZP_VST3_BINARY name the
# bundle folder and the binary in it.
# The tests "zp_exports_<Name>" and "zp_exports_<Name>_vst3" read the export table (or the dynamic
# symbols) of the file and of the bundle's binary.

set(ZP_PLUGIN_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")

# UndefinedBehaviorSanitizer's vptr check identifies a class by the address of its type
# information. A host declares the plug-in interfaces itself, so inside a plug-in the check fails
# at the host's first object (the application context, a parameter queue) and aborts the host.
# Plug-in files, and the library code that calls host objects (the interface folders), are built
# without that one check; every other sanitizer stays.
set(ZP_NO_VPTR_SANITIZE)
if(NOT ZP_WIN32 AND (ZP_SANITIZE OR ZP_BUILD_FUZZ))
    set(ZP_NO_VPTR_SANITIZE -fno-sanitize=vptr)
endif()
set(ZP_PLUGIN_INTERFACE_FOLDERS platform/vst2 platform/vst3 plugin/vst2 plugin/vst3 plugin/editor)

# Called once by the top level after the library's folders have added their sources.
function(zp_plugin_interface_flags)
    if(NOT ZP_NO_VPTR_SANITIZE)
        return()
    endif()
    get_target_property(srcs ZpLibrary SOURCES)
    set(interface_srcs)
    foreach(folder IN LISTS ZP_PLUGIN_INTERFACE_FOLDERS)
        foreach(f IN LISTS srcs)
            if(f MATCHES "^${PROJECT_SOURCE_DIR}/${folder}/")
                list(APPEND interface_srcs "${f}")
            endif()
        endforeach()
    endforeach()
    if(interface_srcs)
        set_property(SOURCE ${interface_srcs} DIRECTORY "${PROJECT_SOURCE_DIR}"
            APPEND PROPERTY COMPILE_OPTIONS ${ZP_NO_VPTR_SANITIZE})
    endif()
    foreach(layer ZpVst2 ZpVst3)
        if(TARGET ${layer})
            target_compile_options(${layer} PRIVATE ${ZP_NO_VPTR_SANITIZE})
        endif()
    endforeach()
endfunction()

function(zp_add_plugin target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;INTERFACE_FUNCTION" "SOURCES;LIBRARIES")
    if(NOT arg_NAME)
        message(FATAL_ERROR "zp_add_plugin(${target}): NAME is required")
    endif()
    if(NOT arg_INTERFACE_FUNCTION)
        set(arg_INTERFACE_FUNCTION "${arg_NAME}AudioEffectPluginInterface")
    endif()

    add_library(${target} SHARED ${arg_SOURCES})
    # Every plug-in carries the module resources with the default style pack.
    if(ZP_MODULE_PACK_SOURCE)
        target_sources(${target} PRIVATE "${ZP_MODULE_PACK_SOURCE}")
        add_dependencies(${target} ZpModulePackSource)
    endif()
    target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} ZpLibrary)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME "${arg_NAME}" PREFIX "")
    target_compile_options(${target} PRIVATE ${ZP_NO_VPTR_SANITIZE})

    set(entries VSTPluginMain GetPluginFactory InitDll ExitDll ${arg_INTERFACE_FUNCTION})
    if(ZP_WIN32)
        # "main" cannot be defined in C++ with its signature: the module-definition file exports
        # it as an alias. --kill-at drops the stdcall decoration of GetPluginFactory@0.
        set(def "${CMAKE_CURRENT_BINARY_DIR}/${target}.def")
        set(ZP_PLUGIN_FILE "${arg_NAME}.dll")
        set(ZP_PLUGIN_INTERFACE_FUNCTION "${arg_INTERFACE_FUNCTION}")
        configure_file("${ZP_PLUGIN_CMAKE_DIR}/zp_plugin.def.in" "${def}" @ONLY)
        target_sources(${target} PRIVATE "${def}")
        target_link_options(${target} PRIVATE -Wl,--kill-at)
        list(APPEND entries main ZpLibraryDLLInitialize)
    else()
        # The entries live in the static library: pull them in, and "main" as an alias.
        foreach(symbol IN LISTS entries ITEMS ModuleEntry ModuleExit)
            target_link_options(${target} PRIVATE "-Wl,--undefined=${symbol}")
        endforeach()
        target_link_options(${target} PRIVATE "-Wl,--defsym=main=VSTPluginMain")
        list(APPEND entries main ModuleEntry ModuleExit)
    endif()

    if(ZP_WIN32)
        set(architecture x86-win)
        set(extension vst3)
    else()
        set(architecture "${CMAKE_SYSTEM_PROCESSOR}-linux")
        set(extension so)
    endif()
    set(bundle "${CMAKE_BINARY_DIR}/vst3/${arg_NAME}.vst3")
    set(binary "${bundle}/Contents/${architecture}/${arg_NAME}.${extension}")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${bundle}/Contents/${architecture}"
        COMMAND "${CMAKE_COMMAND}" -E copy_if_different "$<TARGET_FILE:${target}>" "${binary}"
        VERBATIM)
    set_target_properties(${target} PROPERTIES ZP_VST3_BUNDLE "${bundle}" ZP_VST3_BINARY "${binary}")

    if(ZP_BUILD_TESTS)
        foreach(test IN ITEMS "" _vst3)
            set(file "$<TARGET_FILE:${target}>")
            if(test)
                set(file "${binary}")
            endif()
            add_test(NAME zp_exports_${arg_NAME}${test}
                     COMMAND bash "${ZP_PLUGIN_CMAKE_DIR}/zp_check_exports.sh" "${file}" ${entries})
            set_tests_properties(zp_exports_${arg_NAME}${test} PROPERTIES LABELS "build" TIMEOUT 60
                ENVIRONMENT "OBJDUMP=${CMAKE_OBJDUMP}")
        endforeach()
    endif()
endfunction()
