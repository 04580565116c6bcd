# Warning set for the project's own sources (third-party code is compiled without it).
set(ZP_WARNINGS
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wmissing-declarations -Wundef -Wformat=2)
if(ZP_WERROR)
    list(APPEND ZP_WARNINGS -Werror)
endif()

# Stricter numeric warnings for the DSP code.
set(ZP_DSP_WARNINGS -Wconversion -Wdouble-promotion)

function(zp_target_warnings target)
    target_compile_options(${target} PRIVATE ${ZP_WARNINGS})
endfunction()
