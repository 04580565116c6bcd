// The equalizer's band table in its scripted window on the Win32 window system, for the real X
// input test.
#include "products/zp_equalizer/zp_equalizer_table_script.h"
#include "zp_script_driver_win32.h"

int main(int argc, char** argv)
{
    return ZpRunScriptDriver<ZpEqualizerTableScript>(argc, argv, [](const ZpEqualizerTableScript& script) {
        return ZpDriverPoint("enable", script.GetEnablePoint()) + ZpDriverPoint("gain", script.GetGainPoint());
    });
}
