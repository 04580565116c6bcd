#include "gui/controls/zp_standard_controls.h"

#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_caption_panel.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_piano.h"
#include "gui/controls/zp_scroll_controls.h"
#include "gui/controls/zp_statics.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/window/layouts/zp_xml_loader.h"

#include <mutex>

namespace
{

std::once_flag sRegistered;

void RegisterAll()
{
    ZpControl::ZpXmlLoader::RegisterStandardCreators();
    // One call per control group, each in its group's source.
    ZpRegisterButtonControls();
    ZpRegisterCheckBoxControls();
    ZpRegisterStaticControls();
    ZpRegisterScrollControls();
    ZpRegisterValueControls();
    ZpRegisterEditControls();
    ZpRegisterPianoControl();
    // Captioned controls get their caption panels under the textured style.
    ZpInstallCaptionPanels();
}

} // namespace

void ZpRegisterStandardControls()
{
    std::call_once(sRegistered, RegisterAll);
}
