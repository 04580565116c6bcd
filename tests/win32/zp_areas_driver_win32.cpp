// The areas window's scripted run on the Win32 window system, for the real X input test.
#include "support/zp_areas_script.h"
#include "zp_script_driver_win32.h"

int main(int argc, char** argv)
{
    return ZpRunScriptDriver<ZpAreasScriptWindow>(argc, argv, [](const ZpAreasScriptWindow& script) {
        return ZpDriverPoint("add", script.GetAddPoint()) + ZpDriverPoint("check", script.GetFirstCheckPoint()) +
               ZpDriverPoint("row", script.GetRowPoint()) + ZpDriverPoint("ok", script.GetOkPoint());
    });
}
