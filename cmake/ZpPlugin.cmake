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
# The test "zp_exports_<Name>" reads the export table (or the dynamic symbols) of the file.

set(ZP_PLUGIN_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(zp_add_plugin target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;INTERFACE_FUNCTION" "SOURCES;LIBRARIES")
    if(NOT arg_NAME)
        message(FATAL_ERROR "zp_add_plugin(${target}): NAME is required")
    endif()
    if(NOT arg_INTERFACE_FUNCTION)
        set(arg_INTERFACE_FUNCTION "${arg_NAME}AudioEffectPluginInterface")
    endif()

    add_library(${target} SHARED ${arg_SOURCES})
    target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} ZpLibrary)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME "${arg_NAME}" PREFIX "")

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

    if(ZP_BUILD_TESTS)
        add_test(NAME zp_exports_${arg_NAME}
                 COMMAND bash "${ZP_PLUGIN_CMAKE_DIR}/zp_check_exports.sh" "$<TARGET_FILE:${target}>" ${entries})
        set_tests_properties(zp_exports_${arg_NAME} PROPERTIES LABELS "build" TIMEOUT 60
            ENVIRONMENT "OBJDUMP=${CMAKE_OBJDUMP}")
    endif()
endfunction()
