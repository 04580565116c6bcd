// The window of every standard control on the Win32 window system, for the real X input test.
#include "gui/controls/zp_standard_controls.h"
#include "gui/styles/stml/zp_stml.h"
#include "support/zp_all_controls_script.h"
#include "zp_script_driver_win32.h"

int main(int argc, char** argv)
{
    ZpRegisterStandardControls();
    ZpRegisterSTMLContent();
    return ZpRunScriptDriver<ZpAllControlsScriptWindow>(argc, argv, [](const ZpAllControlsScriptWindow& script) {
        // The window's place and size, then the points.
        const ZpRect rect = script.GetScreenRect();
        std::string points = "window " + std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
                             std::to_string(int32_t(rect.GetWidth())) + " " + std::to_string(int32_t(rect.GetHeight())) + "\n";
        for (const auto& [name, point] : script.GetPoints())
            points += ZpDriverPoint(name.c_str(), point);
        return points;
    });
}
