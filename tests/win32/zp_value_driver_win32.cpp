// The value controls' scripted window on the Win32 window system, for the real X input test.
#include "support/zp_value_script.h"
#include "zp_script_driver_win32.h"

int main(int argc, char** argv)
{
    return ZpRunScriptDriver<ZpValueScriptWindow>(argc, argv, [](const ZpValueScriptWindow& script) {
        return ZpDriverPoint("knob", script.GetKnobPoint()) + ZpDriverPoint("tracker", script.GetTrackerPoint());
    });
}
