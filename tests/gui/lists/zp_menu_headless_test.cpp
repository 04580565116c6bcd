// Popup menus and the menu bar on the virtual screen: shown at the pointer, run modally with
// scripted input, submenus by the arrow keys, columns on a small work area, drop-downs that follow
// the pointer along the bar, the standard controls' menus through their hooks, and the look.
#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_tab_set.h"
#include "gui/lists/menus/zp_menu_bar.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/window/zp_window_system_headless.h"
#include "zp_lists_fixture.h"
#include "zp_menu_script.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <deque>
#include <functional>

namespace {

struct MenuEvents : ZpEventTarget
{
    void OnMenu(const ZpOnMenuParams& p)
    {
        menus.push_back(p.menu);
        items.push_back(p.item);
    }
    std::vector<ZpObject*> menus;
    std::vector<ZpObject*> items;
};

class ZpMenuTest : public ZpListsTest
{
protected:
    void SetUp() override
    {
        ZpListsTest::SetUp();
        hws = static_cast<ZpWindowSystemHeadless*>(ws);
        hws->SetIdleLimit(300);
    }
    // Steps run one by one whenever a modal loop waits for input.
    void Script(std::vector<std::function<void()>> steps)
    {
        mSteps.assign(steps.begin(), steps.end());
        hws->SetIdleHandler([this] {
            if (mSteps.empty())
                return false;
            auto step = mSteps.front();
            mSteps.pop_front();
            step();
            return true;
        });
    }
    // A key pressed and released in the active window.
    std::function<void()> Press(uint32_t key)
    {
        return [this, key] {
            ZpControl* active = hws->GetActiveWindow();
            ASSERT_NE(active, nullptr);
            hws->InjectKey(active, ZpSystemEvent::kKeyDown, int32_t(key));
            hws->InjectKey(active, ZpSystemEvent::kKeyUp, int32_t(key));
        };
    }
    static void Fill(ZpMenu& menu, std::initializer_list<const char*> texts, int32_t firstId)
    {
        int32_t id = firstId;
        for (const char* text : texts)
        {
            if (text == nullptr)
                menu.AddSeparator();
            else
                menu.AddTextItem(ZpString(text), -1, id++);
        }
    }

    ZpWindowSystemHeadless* hws = nullptr;
    std::deque<std::function<void()>> mSteps;
};

} // namespace

TEST_F(ZpMenuTest, OpensAtThePointerAndChoosesByKeysOrMouse)
{
    ZpMenu menu(nullptr, ZpString("popup"));
    Fill(menu, {nullptr, "Copy", nullptr, "Paste", "Clear"}, 1);
    hws->MovePointer(300, 200);
    ZpRect shown;
    Script({[&] { shown = hws->GetWindowState(&menu).rect;; }, Press(kZpKeyDown), Press(kZpKeyDown),
            Press(kZpKeyReturn)});
    EXPECT_EQ(menu.ShowModal(nullptr), 1);
    EXPECT_EQ(shown.left, 300);
    EXPECT_EQ(shown.top, 200);
    EXPECT_GT(shown.GetHeight(), 5 * 4);
    // The first enabled item was current; Down reached the separator, whose Return did nothing,
    // and Down again "Paste".
    EXPECT_EQ(menu.GetResultId(), 2);
    ASSERT_NE(menu.GetChosenItem(), nullptr);
    EXPECT_EQ(menu.GetChosenItem()->GetText().ToUTF8String(), "Paste");
    EXPECT_FALSE(hws->IsVisible(&menu));

    // Near the right and bottom edges it stays inside the work area; the pointer moving over an
    // item makes it current and the release there chooses it; a release on a separator does not.
    hws->MovePointer(1020, 760);
    Script({[&] {
                shown = hws->GetWindowState(&menu).rect;
                const ZpRect separator = menu.GetItemRect(2), clear = menu.GetItemRect(4);
                hws->InjectMouse(&menu, ZpSystemEvent::kMouseMove, 10, (separator.top + separator.bottom) / 2);
                hws->InjectMouse(&menu, ZpSystemEvent::kLeftUp, 10, (separator.top + separator.bottom) / 2);
                hws->InjectMouse(&menu, ZpSystemEvent::kMouseMove, 10, (clear.top + clear.bottom) / 2);
                hws->InjectMouse(&menu, ZpSystemEvent::kLeftDown, 10, (clear.top + clear.bottom) / 2);
                hws->InjectMouse(&menu, ZpSystemEvent::kLeftUp, 10, (clear.top + clear.bottom) / 2);
            }});
    EXPECT_EQ(menu.ShowModal(nullptr), 1);
    const ZpRect area = hws->GetWorkArea(nullptr);
    EXPECT_LE(shown.right, area.right);
    EXPECT_LE(shown.bottom, area.bottom);
    EXPECT_EQ(menu.GetResultId(), 3);

    // Escape cancels; so does an empty menu's Escape.
    Script({Press(kZpKeyEscape)});
    EXPECT_EQ(menu.ShowModal(nullptr), 2);
    EXPECT_EQ(menu.GetResultId(), -1);
    ZpMenu empty(nullptr, ZpString("empty"));
    EXPECT_EQ(empty.GetCursor(0, 0), 5);
    Script({Press(kZpKeyReturn), Press(kZpKeyEscape)});
    EXPECT_EQ(empty.ShowModal(nullptr), 2);
}

TEST_F(ZpMenuTest, SubmenusByTheArrowKeys)
{
    ZpMenu menu(nullptr, ZpString("top"));
    menu.AddTextItem(ZpString("File"), -1, 1);
    menu.AddTextItem(ZpString("Edit"), -1, 2);
    auto* file = new ZpMenu(nullptr, ZpString("file"));
    Fill(*file, {"Open", "Save"}, 10);
    menu.GetItem(0)->SetSubmenu(file, true);

    ZpRect top, sub;
    bool activeSub = false;
    Script({Press(kZpKeyRight), [&] {
                top = hws->GetWindowState(&menu).rect;
                sub = hws->GetWindowState(file).rect;
                activeSub = hws->GetActiveWindow() == file && hws->IsVisible(file);
            },
            Press(kZpKeyDown), Press(kZpKeyReturn)});
    EXPECT_EQ(menu.ShowModal(nullptr), 1);
    EXPECT_TRUE(activeSub);
    EXPECT_EQ(sub.left, top.right + 1) << "beside its item";
    EXPECT_EQ(sub.top, top.top + menu.GetItemRect(0).top);
    EXPECT_EQ(menu.GetResultId(), 11);
    EXPECT_FALSE(hws->IsVisible(file));
    EXPECT_TRUE(menu.HasSubmenus());

    // Left goes back to the parent and hides the submenu; Escape in a submenu cancels the chain.
    bool backInTop = false;
    Script({Press(kZpKeyRight), Press(kZpKeyLeft), [&] {
                backInTop = hws->GetActiveWindow() == &menu && !hws->IsVisible(file) &&
                            menu.GetOpenSubmenu() == nullptr;
            },
            Press(kZpKeyRight), Press(kZpKeyEscape)});
    EXPECT_EQ(menu.ShowModal(nullptr), 2);
    EXPECT_TRUE(backInTop);
    // Right on an item without a submenu and Left in a top menu are swallowed.
    Script({Press(kZpKeyDown), Press(kZpKeyRight), Press(kZpKeyLeft), Press(kZpKeyReturn)});
    EXPECT_EQ(menu.ShowModal(nullptr), 1);
    EXPECT_EQ(menu.GetResultId(), 2);
}

TEST_F(ZpMenuTest, FocusIntoItsOwnSubmenuKeepsTheChainAnotherWindowCancelsIt)
{
    MakeWindow(200, 100);
    Show();
    ZpMenu menu(window.get(), ZpString("top"));
    menu.AddTextItem(ZpString("More"), -1, 1);
    auto* more = new ZpMenu(nullptr, ZpString("more"));
    Fill(*more, {"One"}, 5);
    menu.GetItem(0)->SetSubmenu(more, true);
    bool open = false;
    Script({Press(kZpKeyRight), [&] { open = hws->IsVisible(&menu) && hws->IsVisible(more); },
            [&] { hws->Activate(window.get()); }});
    EXPECT_EQ(menu.ShowModal(window.get()), 2);
    EXPECT_TRUE(open);
}

TEST_F(ZpMenuTest, ALongMenuWrapsIntoColumnsOnASmallWorkArea)
{
    // 1000 x 300 pixels with a work area 160 pixels high.
    hws->SetMonitors({{ZpRect(0, 0, 999, 299), ZpRect(0, 0, 999, 159)}});
    ZpMenu menu(nullptr, ZpString("long"));
    for (int32_t i = 0; i < 30; ++i)
        menu.AddTextItem(ZpString::FromUTF8(std::to_string(i)), -1, i);
    hws->MovePointer(0, 0);
    ZpRect shown;
    Script({[&] { shown = hws->GetWindowState(&menu).rect; }, Press(kZpKeyEscape)});
    EXPECT_EQ(menu.ShowModal(nullptr), 2);
    const int32_t rowHeight = menu.GetItemHeight();
    ASSERT_GT(rowHeight, 0);
    // The window's frame takes its part of the work area.
    const int32_t rowsPerScreen = menu.GetStyle().RemoveFrame(menu, 1, 160) / rowHeight;
    const int32_t columns = (30 + rowsPerScreen - 1) / rowsPerScreen;
    EXPECT_GT(columns, 1);
    EXPECT_EQ(menu.GetColumnCount(), columns);
    EXPECT_GE(shown.GetHeight(), rowHeight * ((30 + columns - 1) / columns));
    EXPECT_LE(shown.GetHeight(), 160);
    EXPECT_EQ(menu.GetItemAt(menu.GetItemRect(rowsPerScreen).left + 1, menu.GetItemRect(rowsPerScreen).top + 1),
              rowsPerScreen)
        << "the next column starts with the item after the first column's last";

    // A work area of one pixel, or none: one column of one row per screen, no division by zero.
    for (const ZpRect area : {ZpRect(0, 0, 0, 0), ZpRect(0, 0, -1, -1)})
    {
        hws->SetMonitors({{ZpRect(0, 0, 399, 299), area}});
        ZpMenu tiny(nullptr, ZpString("tiny"));
        for (int32_t i = 0; i < 5; ++i)
            tiny.AddTextItem(ZpString::FromUTF8(std::to_string(i)), -1, i);
        Script({Press(kZpKeyEscape)});
        EXPECT_EQ(tiny.ShowModal(nullptr), 2);
        EXPECT_EQ(tiny.GetColumnCount(), 1);
    }
}

TEST_F(ZpMenuTest, MenuTextsAreShownLiterally)
{
    const ZpString text = ZpString::FromUTF8("<b>R&D</b> \"1\" > 0");
    const ZpString markup = ZpMenuItemMarkup(text, nullptr, -1);
    EXPECT_EQ(markup.ToUTF8String().find("<b>R&D"), std::string::npos);
    const ZpString description = ZpString::FromUTF8("<img icon=close>");
    const std::string two = ZpMenuItemMarkup(text, &description, 3).ToUTF8String();
    EXPECT_EQ(two.find("<img icon=close>"), std::string::npos);
    EXPECT_NE(two.find("<img icon=" + ZpStdIconIdentifier(3).ToUTF8String()), std::string::npos);
    // The menu row holds the text: what the content lays out is the text itself.
    ZpMenuItem item(text, -1, 1);
    EXPECT_EQ(item.GetText().ToUTF8String(), text.ToUTF8String());
    EXPECT_NE(item.mContent->GetSTML(), nullptr);
}

TEST_F(ZpMenuTest, MenuBarDropDownsFollowThePointer)
{
    MakeWindow(300, 200);
    auto* bar = new ZpMenuBar(window.get(), ZpString("bar"));
    bar->SetPosition(0, 0);
    bar->SetSize(300, 24);
    ZpMenu* menus[2] = {new ZpMenu(nullptr, ZpString("m0")), new ZpMenu(nullptr, ZpString("m1"))};
    Fill(*menus[0], {"New", "Open"}, 1);
    Fill(*menus[1], {"Undo", "Redo"}, 3);
    bar->AddMenuBarItem(new ZpMenuBar::Item(ZpContent(ZpString("File")), menus[0], true, true));
    bar->AddMenuBarItem(new ZpMenuBar::Item(ZpContent(ZpString("Edit")), menus[1], true, true));
    bar->AddMenuBarItem(new ZpMenuBar::Item(ZpContent(ZpString("Help")), nullptr, false, true));
    MenuEvents menuEvents;
    bar->GetMenuEvent().Connect(&menuEvents, &MenuEvents::OnMenu);
    Show();
    auto centre = [bar](int32_t index) {
        const ZpRect r = bar->GetItemRect(index);
        return ZpPoint{bar->GetOriginX() + (r.left + r.right) / 2, bar->GetOriginY() + 12};
    };
    EXPECT_GT(bar->GetItemRect(1).left, bar->GetItemRect(0).left);

    Mouse(ZpSystemEvent::kLeftDown, centre(0));
    Mouse(ZpSystemEvent::kLeftUp, centre(0));
    EXPECT_TRUE(bar->IsOpen());
    EXPECT_TRUE(hws->IsVisible(menus[0]));
    EXPECT_EQ(hws->GetWindowState(menus[0]).rect.top, hws->GetWindowState(window.get()).rect.top + bar->GetOriginY() + 24);
    // Moving along the bar switches the drop-down.
    Mouse(ZpSystemEvent::kMouseMove, centre(1));
    EXPECT_EQ(bar->GetHot(), 1);
    EXPECT_FALSE(hws->IsVisible(menus[0]));
    EXPECT_TRUE(hws->IsVisible(menus[1]));
    EXPECT_EQ(hws->GetWindowState(menus[1]).rect.left,
              hws->GetWindowState(window.get()).rect.left + bar->GetOriginX() + bar->GetItemRect(1).left);
    // Left inside the drop-down goes to the bar: the neighbour opens.
    ZpSystemEvent left = ZpKeyEvent(ZpSystemEvent::kKeyDown, kZpKeyLeft);
    menus[1]->OnEvent(left);
    Pump();
    EXPECT_EQ(bar->GetHot(), 0);
    EXPECT_TRUE(hws->IsVisible(menus[0]));
    // Escape closes it and keeps the highlight; Return opens it again.
    menus[0]->OnEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, kZpKeyEscape));
    Pump();
    EXPECT_FALSE(bar->IsOpen());
    EXPECT_EQ(bar->GetHot(), 0);
    EXPECT_FALSE(hws->IsVisible(menus[0]));
    bar->OnEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, kZpKeyReturn));
    Pump();
    EXPECT_TRUE(hws->IsVisible(menus[0]));
    // A choice in the drop-down reaches OnMenu with the menu and its item.
    menus[0]->OnEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, kZpKeyDown));
    menus[0]->OnEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, kZpKeyReturn));
    Pump();
    ASSERT_EQ(menuEvents.menus.size(), 1u);
    EXPECT_EQ(menuEvents.menus[0], menus[0]);
    EXPECT_EQ(menuEvents.items[0], menus[0]->GetItem(1));
    EXPECT_EQ(bar->GetHot(), -1);
    EXPECT_FALSE(bar->IsOpen());
    // A command item reports itself.
    Mouse(ZpSystemEvent::kLeftDown, centre(2));
    EXPECT_EQ(menuEvents.menus.size(), 2u);
    EXPECT_EQ(menuEvents.menus[1], nullptr);
    EXPECT_EQ(menuEvents.items[1], bar->GetItem(2));
    EXPECT_FALSE(bar->IsOpen());
    // A click on the empty part of the bar turns menu mode on; moving over an item then opens it.
    Mouse(ZpSystemEvent::kLeftDown, ZpPoint{bar->GetOriginX() + 295, bar->GetOriginY() + 12});
    EXPECT_TRUE(bar->IsOpen());
    EXPECT_FALSE(hws->IsVisible(menus[0]) || hws->IsVisible(menus[1]));
    Mouse(ZpSystemEvent::kMouseMove, centre(1));
    EXPECT_TRUE(hws->IsVisible(menus[1]));
    menus[1]->OnEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, kZpKeyEscape));
    Pump();
    // A menu deleted by someone else leaves a command item.
    ZpMenu* watched = new ZpMenu(nullptr, ZpString("watched"));
    auto* item = new ZpMenuBar::Item(ZpContent(ZpString("Tools")), watched, false, true);
    bar->AddMenuBarItem(item);
    delete watched;
    EXPECT_EQ(item->mMenu, nullptr);
}

TEST_F(ZpMenuTest, MenuBarFromXml)
{
    const char* text = "<menubar><item text=\"File\"><item text=\"Open\" id=\"7\"/><item text=\"Recent\">"
                       "<item text=\"a.txt\" id=\"8\"/></item></item><item text=\"About\"/></menubar>";
    ZpMemoryStream stream;
    stream.AttachBuffer(text, int32_t(std::strlen(text)));
    ZpXmlItem xml;
    ASSERT_TRUE(xml.LoadFromStream(stream));
    MakeWindow(300, 200);
    auto* bar = new ZpMenuBar(window.get(), ZpString("bar"));
    bar->LoadFromXml(xml);
    ASSERT_EQ(bar->GetItemCount(), 2);
    ZpMenu* file = bar->GetItem(0)->mMenu;
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(bar->GetItem(1)->mMenu, nullptr);
    ASSERT_EQ(file->GetItemCount(), 2);
    EXPECT_EQ(file->GetItem(0)->mCommandId, 7);
    ZpMenu* recent = file->GetItem(1)->GetSubmenu();
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->GetItem(0)->mCommandId, 8);
    EXPECT_EQ(recent->GetItem(0)->GetText().ToUTF8String(), "a.txt");
    int32_t width = 0, height = 0;
    ZpMenuBar empty(window.get(), ZpString("empty"));
    empty.GetMinimalSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST_F(ZpMenuTest, TheStandardControlsMenusGoThroughTheHooks)
{
    MakeWindow(300, 100);
    auto* tabs = new ZpTabSet(window.get(), ZpString("tabs"));
    tabs->SetPosition(0, 0);
    tabs->SetSize(300, 24);
    for (const char* text : {"One", "Two", "Three"})
        tabs->AddTab(ZpContent(ZpString(text)), nullptr, 0);
    Show();
    Script({Press(kZpKeyDown), Press(kZpKeyDown), Press(kZpKeyReturn)});
    tabs->ShowTabMenu();
    EXPECT_EQ(tabs->GetSelection(), 2);
}

TEST_F(ZpMenuTest, Golden)
{
    ZpMenu menu(nullptr, ZpString("look"));
    menu.AddTextItem(ZpString("Copy"), int32_t(ZpStdIcon::kClipboardcopy), 1);
    menu.AddTextItem(ZpString("Paste"), int32_t(ZpStdIcon::kClipboardpaste), 2);
    menu.AddSeparator();
    menu.AddItem(new ZpMenuItem(ZpString("Reset"), ZpString("Back to the defaults"), -1, 3));
    menu.AddTextItem(ZpString("Disabled"), -1, 4)->mFlags &= uint8_t(~kZpItemEnabled);
    auto* more = new ZpMenu(nullptr, ZpString("more"));
    Fill(*more, {"One"}, 5);
    menu.AddTextItem(ZpString("More"), -1, 6)->SetSubmenu(more, true);
    hws->MovePointer(100, 100);
    ZpBitmap buffer;
    Script({Press(kZpKeyDown), [&] {
                Pump();
                ASSERT_TRUE(hws->CopyWindowBitmap(&menu, buffer));
            },
            Press(kZpKeyEscape)});
    EXPECT_EQ(menu.ShowModal(nullptr), 2);
    ZpExpectGoldenIn(buffer, "lists", "menu");
}

TEST_F(ZpMenuTest, TheComboEditDropDownOpensBelowTheEdit)
{
    MakeWindow(300, 100);
    auto* combo = new ZpComboEdit(window.get(), ZpString("combo"), ZpString("two"));
    combo->SetPosition(10, 10);
    combo->SetSize(200, 24);
    combo->SetItems({ZpString("one"), ZpString("two"), ZpString("three")});
    Show();
    ZpRect shown;
    ZpControl* dropDown = nullptr;
    Script({[&] {
                dropDown = hws->GetActiveWindow();
                shown = hws->GetWindowState(dropDown).rect;
            },
            Press(kZpKeyDown), Press(kZpKeyDown), Press(kZpKeyReturn)});
    combo->ChooseFromMenu();
    ASSERT_NE(dropDown, window.get());
    // Right below the edit (which its minimal height may make taller than asked).
    EXPECT_GE(combo->GetHeight(), 24);
    EXPECT_EQ(shown.top, hws->GetWindowState(window.get()).rect.top + combo->GetOriginY() + combo->GetHeight());
    EXPECT_EQ(shown.left, hws->GetWindowState(window.get()).rect.left + combo->GetOriginX());
    EXPECT_EQ(combo->GetText().ToUTF8String(), "three");
    // No choices: an empty menu that Escape cancels; the text stays.
    combo->SetItems({});
    Script({Press(kZpKeyReturn), Press(kZpKeyEscape)});
    combo->ChooseFromMenu();
    EXPECT_EQ(combo->GetText().ToUTF8String(), "three");
}

// The menu script's keys pressed in the active menu; the trace is the one the Win32 run must give.
TEST_F(ZpMenuTest, MenuScriptGivesTheStoredTrace)
{
    hws->MovePointer(200, 150);
    const std::string trace = ZpRunMenuScript([this](ZpMenu&, const std::vector<uint32_t>& keys) {
        std::vector<std::function<void()>> steps;
        for (uint32_t key : keys)
            steps.push_back(Press(key));
        Script(steps);
    });
    const std::string path = std::string(std::getenv("ZP_TEST_DATA")) + "/lists/menu_script.trace";
    if (ZpTestEnv("ZP_UPDATE_GOLDEN", "0") == "1")
    {
        std::ofstream(path, std::ios::binary) << trace;
        return;
    }
    std::ifstream expected(path, std::ios::binary);
    std::stringstream text;
    text << expected.rdbuf();
    EXPECT_EQ(trace, text.str());
}
