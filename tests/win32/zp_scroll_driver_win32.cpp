// The scrolling controls' scripted window on the Win32 window system, for the real X input test.
#include "support/zp_scroll_script.h"
#include "zp_script_driver_win32.h"

int main(int argc, char** argv)
{
    return ZpRunScriptDriver<ZpScrollScriptWindow>(argc, argv, [](const ZpScrollScriptWindow& script) {
        return ZpDriverPoint("arrow", script.GetArrowPoint()) + ZpDriverPoint("tab", script.GetTabPoint()) +
               ZpDriverPoint("bar", script.GetBarPoint());
    });
}
