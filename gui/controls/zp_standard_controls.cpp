#include "gui/controls/zp_standard_controls.h"

#include "gui/controls/zp_edit.h"

#include "gui/window/layouts/zp_xml_loader.h"

#include <mutex>

namespace
{

std::once_flag sRegistered;

void RegisterAll()
{
    ZpControl::ZpXmlLoader::RegisterStandardCreators();
    // One call per control group, each in its group's source.
    ZpRegisterEditControls();
}

} // namespace

void ZpRegisterStandardControls()
{
    std::call_once(sRegistered, RegisterAll);
}
