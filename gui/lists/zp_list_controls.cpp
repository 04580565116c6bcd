#include "gui/controls/zp_standard_controls.h"
#include "gui/controls/zp_tab_set.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/lists/menus/zp_menu.h"
#include "gui/lists/menus/zp_menu_bar.h"
#include "gui/lists/zp_list_box.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/window/layouts/zp_xml_loader.h"

#include <mutex>

namespace
{

std::once_flag sRegistered;

// Shows a menu of the contents (command id = position) modally for owner; the chosen position, -1.
int32_t RunContentMenu(ZpControl& owner, const std::vector<ZpContent>& items, int32_t columns)
{
    ZpMenu menu(owner.GetRoot(), ZpString());
    if (columns > 0)
        menu.SetColumnCount(columns);
    for (size_t i = 0; i < items.size(); ++i)
        menu.AddItem(new ZpMenuItem(items[i], int32_t(i)));
    if (menu.ShowModal(owner.GetRoot()) != 1)
        return -1;
    return menu.GetResultId();
}

int32_t TabMenu(ZpTabSet& tabSet, const std::vector<ZpTabSet::MenuItem>& items)
{
    std::vector<ZpContent> contents;
    contents.reserve(items.size());
    for (const ZpTabSet::MenuItem& item : items)
        contents.push_back(item.content);
    const int32_t chosen = RunContentMenu(tabSet, contents, 0);
    return chosen < 0 ? -1 : items[size_t(chosen)].index;
}

void RegisterAll()
{
    ZpRegisterStandardControls();
    ZpRegisterSTMLContent();
    using Loader = ZpControl::ZpXmlLoader;
    Loader::AddCreator(new Loader::Control<ZpListBox>(ZpString("listbox")));
    Loader::AddCreator(new Loader::Control<ZpMenuBar>(ZpString("menubar")));
    ZpInstallMenuHooks();
}

} // namespace

void ZpInstallMenuHooks()
{
    ZpSetChoicesMenuHook(&RunContentMenu);
    ZpTabSet::SetMenuHook(&TabMenu);
}

void ZpRegisterListControls()
{
    std::call_once(sRegistered, RegisterAll);
}
