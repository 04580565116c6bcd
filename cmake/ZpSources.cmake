# Source collection by platform suffix: *_win32.cpp only in the win32 build, *_posix.cpp and
# *_headless.cpp only in the native build. Everything else is portable and built by both.
# Tests follow the same rule before their suffix: zp_x_win32_test.cpp is a Windows-only test.

function(zp_filter_platform out_var)
    set(result)
    foreach(f IN LISTS ARGN)
        get_filename_component(name "${f}" NAME_WE)
        string(REGEX REPLACE "_(test|fixture)$" "" name "${name}")
        if(ZP_WIN32)
            if(name MATCHES "_(posix|headless)$")
                continue()
            endif()
        else()
            if(name MATCHES "_win32$")
                continue()
            endif()
        endif()
        list(APPEND result "${f}")
    endforeach()
    set(${out_var} ${result} PARENT_SCOPE)
endfunction()

# Flags for ISA-suffixed kernel files: zp_x_sse2.cpp is compiled with -msse2 and so on.
function(zp_isa_flags)
    foreach(f IN LISTS ARGN)
        get_filename_component(name "${f}" NAME_WE)
        set(flags)
        if(name MATCHES "_sse$")
            set(flags -msse)
        elseif(name MATCHES "_sse2$")
            set(flags -msse2)
        elseif(name MATCHES "_sse3$")
            set(flags -msse3)
        elseif(name MATCHES "_ssse3$")
            set(flags -mssse3)
        elseif(name MATCHES "_sse41$")
            set(flags -msse4.1)
        elseif(name MATCHES "_sse42$")
            set(flags -msse4.2)
        elseif(name MATCHES "_avx$")
            set(flags -mavx)
        endif()
        if(flags)
            if(ZP_WIN32)
                list(APPEND flags -mstackrealign)
            endif()
            # Library sources belong to a target of the top directory, test sources to one of
            # the calling directory: set the flags in both scopes.
            set_source_files_properties("${f}" DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}"
                PROPERTIES COMPILE_OPTIONS "${flags}")
        endif()
    endforeach()
endfunction()

# Adds every source of the calling folder (recursively) to a target.
function(zp_add_folder_sources target)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
    zp_filter_platform(srcs ${srcs})
    zp_isa_flags(${srcs})
    target_sources(${target} PRIVATE ${srcs})
endfunction()
