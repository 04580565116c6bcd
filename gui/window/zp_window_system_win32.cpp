#include "gui/window/zp_window_system.h"

#include "core/zp_exception.h"
#include "gui/window/zp_windows.h"

ZpWindowSystem* ZpCreateDefaultWindowSystem()
{
    ZpThrowFormat(0, "Service \"{0}\" is not implemented.", "Win32 window system");
}
