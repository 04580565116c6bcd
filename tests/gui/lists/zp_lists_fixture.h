/*
 * Drives a list box with synthetic mouse and key events and records what it posts. NewList builds
 * the window and list, hooks up the recorder and shows the result; ItemPoint, ClickItem, Mouse and
 * Key then turn item indexes and key codes into dispatched events and pump before returning, so a
 * test can check the list and the counters straight away. The window and the recorder belong to
 * the fixture, which GoogleTest creates anew per test, so counts start at zero.
 */
#pragma once
// The list and menu tests: the scrolling controls' window manager with the default style pack,
// the list and menu controls registered, a list box in a window and input dispatched through the
// window's root.

#include "gui/controls/zp_scroll_controls_fixture.h"
#include "gui/lists/menus/zp_menu.h"
#include "gui/lists/zp_list_box.h"

#include <string>
#include <vector>

// Counts the list events it is connected to.
class ZpListEvents : public ZpEventTarget
{
public:
    void OnSelection(const ZpOnNotifyParams&) { ++selections; }
    // Keeps the pointers in the order posted, for comparison with GetItem; the recorder does not
    // own the items.
    void OnCheck(const ZpOnItemParams<ZpListBoxItem*>& p) { checked.push_back(p.item); }
    void OnScroll(const ZpOnNotifyParams&) { ++scrolls; }
    void OnMove(const ZpOnNotifyParams&) { ++moves; }
    void OnMoveEnd(const ZpOnNotifyParams&) { ++moveEnds; }
    void OnActivate(const ZpOnNotifyParams&) { ++activations; }
    // Activation is not connected here, so a test that counts it has to connect OnActivate itself.
    void Connect(ZpListBox* list)
    {
        list->GetSelectionChangeEvent().Connect(this, &ZpListEvents::OnSelection);
        list->GetItemCheckEvent().Connect(this, &ZpListEvents::OnCheck);
        list->GetScrollEvent().Connect(this, &ZpListEvents::OnScroll);
        list->GetItemsMoveEvent().Connect(this, &ZpListEvents::OnMove);
        list->GetItemsMoveEndEvent().Connect(this, &ZpListEvents::OnMoveEnd);
    }
    int32_t selections = 0;
    std::vector<ZpListBoxItem*> checked;
    int32_t scrolls = 0;
    int32_t moves = 0;
    int32_t moveEnds = 0;
    int32_t activations = 0;
};

class ZpListsTest : public ZpScrollControlsTest
{
protected:
    void SetUp() override
    {
        ZpRegisterListControls();
        ZpScrollControlsTest::SetUp();
    }
    // A shown window with a list of the texts at (10, 10), rows of 20 pixels.
    ZpListBox* NewList(const std::vector<std::string>& texts, int32_t width, int32_t height)
    {
        // Leaves a margin of 10 pixels on every side: a 160 x 100 list gets a 180 x 120 window,
        // and (2, 2) misses the list.
        MakeWindow(width + 20, height + 20);
        auto* list = new ZpListBox(window.get(), ZpString("list"));
        list->SetPosition(10, 10);
        list->SetSize(width, height);
        list->SetItemHeight(20);
        for (const std::string& text : texts)
            list->AddTextItem(ZpString::FromUTF8(text));
        // Connected after filling, so nothing posted while items are added is counted.
        events.Connect(list);
        Show();
        return list;
    }
    // Numbers start at 0, so a text names the item's first index and shows where a drag took it.
    static std::vector<std::string> Numbered(int32_t count)
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < count; ++i)
            texts.push_back("Item " + std::to_string(i));
        return texts;
    }
    static std::vector<std::string> Texts(ZpListBox* list)
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < list->GetItemCount(); ++i)
            texts.push_back(list->GetItem(i)->GetText().ToUTF8String());
        return texts;
    }
    // Window coordinates of a point inside item index (dx from the item's left edge).
    ZpPoint ItemPoint(ZpListBox* list, int32_t index, int32_t dx = -1)
    {
        const ZpRect r = list->GetItemRect(index);
        // A negative dx means the middle: edges 4 and 143 give 73, while dx 3 gives 7.
        const int32_t x = dx < 0 ? (r.left + r.right) / 2 : r.left + dx;
        return ZpPoint{list->GetOriginX() + x, list->GetOriginY() + (r.top + r.bottom) / 2};
    }
    void Mouse(int32_t type, ZpPoint p, uint8_t modifiers = 0, int32_t wheel = 0)
    {
        ZpSystemEvent event = ZpMouseEvent(type, p.x, p.y, wheel);
        event.modifiers = modifiers;
        window->DispatchEvent(event);
        Pump();
    }
    void ClickItem(ZpListBox* list, int32_t index, uint8_t modifiers = 0)
    {
        Mouse(ZpSystemEvent::kLeftDown, ItemPoint(list, index), modifiers);
        // The point is worked out again after the press, so the release follows the item if the
        // press scrolled the list.
        Mouse(ZpSystemEvent::kLeftUp, ItemPoint(list, index), modifiers);
    }
    void Key(uint32_t key, uint8_t modifiers = 0)
    {
        ZpSystemEvent down = ZpKeyEvent(ZpSystemEvent::kKeyDown, key);
        down.modifiers = modifiers;
        window->DispatchEvent(down);
        ZpSystemEvent up = ZpKeyEvent(ZpSystemEvent::kKeyUp, key);
        up.modifiers = modifiers;
        window->DispatchEvent(up);
        Pump();
    }

    ZpListEvents events;
};

constexpr uint32_t kZpTestKeyPageDown = 0x22;
constexpr uint32_t kZpTestKeyEnd = 0x23;
constexpr uint32_t kZpTestKeyHome = 0x24;
// Separate bits that combine in one modifiers byte: 0x10 | 0x40 is 0x50.
constexpr uint8_t kZpTestControl = 0x10;
constexpr uint8_t kZpTestShift = 0x40;
