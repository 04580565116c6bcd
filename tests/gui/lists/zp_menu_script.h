#pragma once
// The scripted runs of a popup menu with a submenu, the same in both builds: each run shows the
// menu and presses its keys one by one in whichever menu is active; the trace of the results must
// come out the same headless and under Wine.

#include "gui/lists/menus/zp_menu.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ZpMenuRun
{
    const char* what;
    std::vector<uint32_t> keys;
};

inline std::vector<ZpMenuRun> ZpMenuRuns()
{
    const uint32_t down = 40, up = 38, left = 37, right = 39, enter = 13, escape = 27;
    return {
        {"Down to the separator, Enter does nothing, Down, Enter", {down, enter, down, enter}},
        {"Escape", {escape}},
        {"Up at the first item stays, Enter", {up, enter}},
        {"Right opens the submenu, Down, Enter", {down, down, down, right, down, enter}},
        {"Right, Left back, Up, Enter", {down, down, down, right, left, up, enter}},
        {"Right, Escape cancels the chain", {down, down, down, right, escape}},
    };
}

// "Copy", a separator, "Paste", "More" with "One" and "Two", "Clear".
struct ZpMenuScriptMenu
{
    ZpMenuScriptMenu()
        : menu(nullptr, ZpString("scriptmenu"))
    {
        menu.AddTextItem(ZpString("Copy"), -1, 1);
        menu.AddSeparator();
        menu.AddTextItem(ZpString("Paste"), -1, 2);
        menu.AddTextItem(ZpString("More"), -1, 3);
        menu.AddTextItem(ZpString("Clear"), -1, 4);
        more = new ZpMenu(nullptr, ZpString("scriptmore"));
        more->AddTextItem(ZpString("One"), -1, 10);
        more->AddTextItem(ZpString("Two"), -1, 11);
        menu.GetItem(3)->SetSubmenu(more, true);
    }
    ZpMenu menu;
    ZpMenu* more = nullptr;
};

// Runs every script on a fresh menu; inject(keys) must press the keys, one at a time in the active
// menu, once the menu's modal loop waits.
inline std::string ZpRunMenuScript(const std::function<void(ZpMenu& menu, const std::vector<uint32_t>&)>& inject)
{
    std::string trace;
    for (const ZpMenuRun& run : ZpMenuRuns())
    {
        // A fresh menu each run: its first item is current when it opens.
        ZpMenuScriptMenu m;
        inject(m.menu, run.keys);
        // Away from the screen's far corner, where the test programs park the pointer: placed at the
        // pointer, the menu would be moved to fit on the screen and open under it, and the item under
        // the pointer would become current.
        const int32_t result = m.menu.ShowModalAt(nullptr, ZpPoint{40, 40});
        trace += std::string(run.what) + ": " + std::to_string(result) + " id " + std::to_string(m.menu.GetResultId()) +
                 "\n";
    }
    return trace;
}
