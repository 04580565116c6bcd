// The colour select dialog's scripted run on the Win32 window system, for the real X input test:
// the ready file has the window's points, and each opening of the dialog writes its own points to
// "dialog1", "dialog2", ... once it is the active window.
#include "gui/graphs/zp_color_editor.h"
#include "support/zp_color_dialog_script.h"
#include "zp_script_driver_win32.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string folder = argv[1];
    ZpRegisterColorEditor();
    return ZpRunScriptDriver<ZpColorDialogScriptWindow>(argc, argv, [folder](ZpColorDialogScriptWindow& script) {
        script.mOnDialog = [folder](const std::string& points, int32_t opening) {
            // Whole or not at all: the X script reads the file as soon as it exists.
            const std::string path = folder + "/dialog" + std::to_string(opening);
            if (ZpWriteDriverText(path + ".part", points))
                std::rename((path + ".part").c_str(), path.c_str());
        };
        return ZpDriverPoint("pick", script.GetPickPoint()) + ZpDriverPoint("done", script.GetDonePoint());
    });
}
