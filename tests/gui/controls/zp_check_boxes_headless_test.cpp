#include "gui/controls/zp_check_boxes.h"

#include "gui/controls/zp_buttons.h"
#include "zp_controls_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Notices : ZpEventTarget
{
    void OnNotify(const ZpOnNotifyParams& p) { names.push_back(static_cast<ZpControl*>(p.sender)->GetName().ToUTF8String()); }
    std::vector<std::string> names;
};

ZpCheckBox* NewBox(ZpControl* parent, const char* name, int32_t y, Notices& notices)
{
    auto* box = new ZpCheckBox(parent, ZpString(name), ZpContent(ZpString(name)));
    box->SetPosition(10, y);
    box->SetSize(100, 16);
    box->GetNotifyEvent().Connect(&notices, &Notices::OnNotify);
    return box;
}

using ZpCheckBoxTest = ZpControlsTest;

} // namespace

TEST_F(ZpCheckBoxTest, ClicksToggleOnThePressTwoAndThreeStates)
{
    ZpControl* window = MakeWindow(200, 100);
    Notices notices;
    ZpCheckBox* two = NewBox(window, "two", 10, notices);
    ZpCheckBox* three = NewBox(window, "three", 40, notices);
    three->SetThreeState(true);
    Ready(window);
    std::vector<int32_t> states;
    for (int32_t i = 0; i < 3; ++i)
    {
        ws->InjectMouse(window, ZpSystemEvent::kLeftDown, 20, 15);
        Pump();
        states.push_back(two->GetState()); // already on the press
        ws->InjectMouse(window, ZpSystemEvent::kLeftUp, 20, 15);
        Click(window, 20, 45);
        states.push_back(three->GetState());
    }
    Click(window, 20, 45);
    states.push_back(three->GetState());
    EXPECT_EQ(states, (std::vector<int32_t>{1, 1, 0, 2, 1, 0, 1}));
    EXPECT_EQ(notices.names.size(), 7u);
}

TEST_F(ZpCheckBoxTest, EnterTogglesTheFocusedBoxAndItsReleaseDoesNotReachTheDefaultButton)
{
    ZpControl* window = MakeWindow(200, 100);
    Notices notices;
    ZpCheckBox* box = NewBox(window, "box", 10, notices);
    auto* ok = new ZpButton(window, ZpString("ok"), ZpButton::kOk);
    ok->SetPosition(10, 60);
    ok->SetSize(60, 24);
    ok->SetDefault();
    ZpClickCounter clicks;
    ok->GetButtonClickEvent().Connect(&clicks, &ZpClickCounter::OnClick);
    Ready(window);
    box->SetFocus();
    ws->InjectKey(window, ZpSystemEvent::kKeyDown, kZpKeyReturn);
    ws->InjectKey(window, ZpSystemEvent::kKeyUp, kZpKeyReturn);
    Pump();
    EXPECT_EQ(box->GetState(), 1);
    EXPECT_EQ(clicks.count, 0);
    EXPECT_EQ(notices.names, std::vector<std::string>{"box"});
}

TEST_F(ZpCheckBoxTest, GroupKeepsExactlyOneBoxOn)
{
    ZpControl* window = MakeWindow(200, 120);
    Notices notices;
    ZpCheckBoxGroup group;
    ZpCheckBox* boxes[3];
    for (int32_t i = 0; i < 3; ++i)
    {
        boxes[i] = NewBox(window, "box", 10 + 30 * i, notices);
        group.Add(boxes[i]);
    }
    Ready(window);
    auto states = [&] {
        return std::vector<int32_t>{boxes[0]->GetState(), boxes[1]->GetState(), boxes[2]->GetState()};
    };
    Click(window, 20, 45);
    EXPECT_EQ(states(), (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(group.current, boxes[1]);
    Click(window, 20, 15);
    EXPECT_EQ(states(), (std::vector<int32_t>{1, 0, 0}));
    Click(window, 20, 15);
    EXPECT_EQ(states(), (std::vector<int32_t>{1, 0, 0})) << "the box stays on";
    EXPECT_EQ(notices.names.size(), 3u) << "and still notifies";
    // A box that joins a group with a current box is switched off.
    auto* late = new ZpCheckBox(window, ZpString("late"), ZpContent(), ZpStorageRef<char>(char(1)));
    group.Add(late);
    EXPECT_EQ(late->GetState(), 0);
}
