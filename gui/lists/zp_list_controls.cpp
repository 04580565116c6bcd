/*
 * Makes the list, tree and menu controls creatable from XML layouts and supplies the popup menus
 * that other controls request through hooks. ZpRegisterListControls is the guarded entry: it runs
 * RegisterAll once per process, which registers the creators and then calls ZpInstallMenuHooks.
 * The hook functions share one pattern: fill a menu on the stack, run it modally under the root
 * control of the owner, and return an id, or -1 when the run ends with anything but 1.
 */
#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_standard_controls.h"
#include "gui/controls/zp_tab_set.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/lists/menus/zp_menu.h"
#include "gui/lists/menus/zp_menu_bar.h"
#include "gui/lists/files/zp_directory_tree.h"
#include "gui/lists/files/zp_file_list_box.h"
#include "gui/lists/dialogs/zp_documentation_export.h"
#include "gui/lists/files/zp_file_selector.h"
#include "gui/lists/zp_list_box.h"
#include "gui/lists/zp_tree_control.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/window/layouts/zp_xml_loader.h"
#include "gui/window/values/zp_value_enum.h"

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
    // The position doubles as the command id, so the result can index items directly. TabMenu
    // relies on this.
    for (size_t i = 0; i < items.size(); ++i)
        menu.AddItem(new ZpMenuItem(items[i], int32_t(i)));
    if (menu.ShowModal(owner.GetRoot()) != 1)
        return -1;
    return menu.GetResultId();
}

// Translates the chosen row into the tab index stored with it. With items whose index values are 4
// and 7, picking the second row yields position 1 and the function returns 7.
int32_t TabMenu(ZpTabSet& tabSet, const std::vector<ZpTabSet::MenuItem>& items)
{
    std::vector<ZpContent> contents;
    contents.reserve(items.size());
    for (const ZpTabSet::MenuItem& item : items)
        contents.push_back(item.content);
    const int32_t chosen = RunContentMenu(tabSet, contents, 0);
    return chosen < 0 ? -1 : items[size_t(chosen)].index;
}

// The screen point of a point in owner's window coordinates.
ZpPoint ToScreen(ZpControl& owner, int32_t x, int32_t y)
{
    ZpControl* root = owner.GetRoot();
    return ZpPoint{root->GetPosX() + x, root->GetPosY() + y};
}

// Unlike the other menus here, the result is the command stored in the entry, not its position. x
// and y are window coordinates.
int32_t EditContextMenu(ZpControl& owner, const std::vector<ZpEditMenuItem>& items, int32_t x, int32_t y)
{
    ZpMenu menu(owner.GetRoot(), ZpString());
    for (const ZpEditMenuItem& entry : items)
    {
        int32_t icon = -1;
        if (entry.icon != nullptr)
        {
            try
            {
                icon = ZpParseStdIcon(ZpString::FromText(entry.icon));
            }
            catch (...)
            {
                // An icon name that cannot be parsed is treated like a missing one, so the
                // exception does not keep the menu from opening.
                icon = -1;
            }
        }
        ZpMenuItem* item = menu.AddTextItem(entry.caption, icon, entry.command);
        if (!entry.enabled)
            item->mFlags = uint8_t(item->mFlags & ~kZpItemEnabled);
    }
    if (menu.ShowModalAt(owner.GetRoot(), ToScreen(owner, x, y)) != 1)
        return -1;
    return menu.GetResultId();
}

// The combo edit's choices as plain text rows, right below the edit.
int32_t ComboChoices(ZpControl& owner, const std::vector<ZpString>& texts)
{
    ZpMenu menu(owner.GetRoot(), ZpString());
    for (size_t i = 0; i < texts.size(); ++i)
        menu.AddItem(new ZpMenuItem(ZpContent(texts[i]), int32_t(i)));
    // With the root at (100, 50), the edit at origin (10, 20) and a height of 24, the menu opens
    // at (110, 94).
    const ZpPoint below = ToScreen(owner, owner.GetOriginX(), owner.GetOriginY() + owner.GetHeight());
    if (menu.ShowModalAt(owner.GetRoot(), below) != 1)
        return -1;
    return menu.GetResultId();
}

void RegisterAll()
{
    ZpRegisterStandardControls();
    ZpRegisterSTMLContent();
    using Loader = ZpControl::ZpXmlLoader;
    Loader::AddCreator(new Loader::Control<ZpListBox>(ZpString("listbox")));
    Loader::AddCreator(new Loader::Control<ZpMenuBar>(ZpString("menubar")));
    Loader::AddCreator(new Loader::Control<ZpTreeControl>(ZpString("treecontrol")));
    Loader::AddCreator(new Loader::Control<ZpDirectoryTreeControl>(ZpString("directorytree")));
    Loader::AddCreator(new Loader::Control<ZpFileListBox>(ZpString("filelistbox")));
    Loader::AddCreator(new Loader::Control<ZpFileSelector>(ZpString("fileselector")));
    ZpInstallMenuHooks();
}

} // namespace

void ZpInstallMenuHooks()
{
    ZpSetChoicesMenuHook(&RunContentMenu);
    ZpTabSet::SetMenuHook(&TabMenu);
    ZpControl::SetHelpButtonHandler(&ZpOnCaptionHelp);
    // The current hooks are read first and written back, so that members other than these two keep
    // their values.
    ZpEditHooks hooks = ZpGetEditHooks();
    hooks.showContextMenu = &EditContextMenu;
    hooks.showChoices = &ComboChoices;
    ZpSetEditHooks(hooks);
}

void ZpRegisterListControls()
{
    // Concurrent callers wait here until the first run has finished, so the creators and hooks are
    // in place when any call returns.
    std::call_once(sRegistered, RegisterAll);
}
