// One window holding every standard control, drawn by the default pack through the window system
// of the build (headless natively, Win32 under Wine), then worked by keyboard and mouse: Tab walks
// every control that takes the focus in order, and clicks, drags, keys and typing reach each kind.
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_color_controls.h"
#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/styles/stml/zp_stml.h"
#include "support/zp_all_controls.h"
#include "zp_scroll_controls_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class ZpAllControlsWindowTest : public ZpScrollControlsTest
{
protected:
    void SetUp() override
    {
        ZpRegisterSTMLContent();
        ZpScrollControlsTest::SetUp();
    }

    void Build()
    {
        controls.Build(MakeWindow(ZpAllControls::kWidth, ZpAllControls::kHeight));
        button = controls.button;
        check = controls.check;
        tracker = controls.tracker;
        knob = controls.knob;
        switcher = controls.switcher;
        edit = controls.edit;
        field = controls.field;
        button->GetButtonClickEvent().Connect(&counter, &ZpNotifyCounter::OnClick);
        Show();
    }

    std::vector<std::string> FocusWalk(int32_t steps)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < steps; ++i)
        {
            window->DispatchEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, kZpKeyTab));
            window->DispatchEvent(ZpKeyEvent(ZpSystemEvent::kKeyUp, kZpKeyTab));
            ZpControl* focused = window->GetFocusedControl();
            names.push_back(focused != nullptr ? focused->GetName().ToUTF8String() : "-");
        }
        return names;
    }
    // The centre of a control in window coordinates.
    static ZpPoint Centre(ZpControl* c)
    {
        const ZpSize size = c->GetShownSize();
        return ZpPoint{c->GetOriginX() + size.width / 2, c->GetOriginY() + size.height / 2};
    }
    void Click(ZpControl* c)
    {
        const ZpPoint p = Centre(c);
        window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kMouseMove, p.x, p.y));
        window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftDown, p.x, p.y));
        window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftUp, p.x, p.y));
        Pump();
    }

    ZpNotifyCounter counter;
    ZpAllControls controls;
    ZpButton* button = nullptr;
    ZpCheckBox* check = nullptr;
    ZpTracker* tracker = nullptr;
    ZpRotator* knob = nullptr;
    ZpSwitcher* switcher = nullptr;
    ZpEdit* edit = nullptr;
    ZpColorEditorField* field = nullptr;
};

} // namespace

TEST_F(ZpAllControlsWindowTest, EveryControlInOneWindowDrawsTheGolden)
{
    Build();
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kMouseMove, 5, 515));
    ZpBitmap buffer;
    Capture(buffer);
    ZpExpectGoldenIn(buffer, "controls", "all_controls");
}

TEST_F(ZpAllControlsWindowTest, KeyboardAndMouseReachEveryKindOfControl)
{
    Build();
    // Tab walks every control that takes the focus, in creation order, and comes round again;
    // statics, panels, bars, meters, the scrolling and colour-field controls are passed over.
    std::vector<std::string> walk = FocusWalk(60);
    const auto first = std::find(walk.begin(), walk.end(), "button");
    ASSERT_NE(first, walk.end());
    std::rotate(walk.begin(), first, walk.end());
    const auto again = std::find(walk.begin() + 1, walk.end(), "button");
    ASSERT_NE(again, walk.end()) << "Tab never came round";
    std::vector<std::string> cycle(walk.begin(), again);
    cycle.erase(std::remove(cycle.begin(), cycle.end(), "Controls"), cycle.end()); // the window itself
    EXPECT_EQ(cycle, (std::vector<std::string>{"button", "repeat", "colorbutton", "info", "check", "checkinfo",
                                               "incontainer", "tracker", "knob", "switcher", "Up", "Down",
                                               "selector", "edit", "combo", "multiedit", "tabs", "vector"}));

    // Enter on the focused button clicks it, and so does the mouse; a click toggles the check box.
    button->SetFocus();
    window->DispatchEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, kZpKeyReturn));
    window->DispatchEvent(ZpKeyEvent(ZpSystemEvent::kKeyUp, kZpKeyReturn));
    Pump();
    Click(button);
    EXPECT_EQ(std::count(counter.names.begin(), counter.names.end(), "click button"), 2);
    Click(check);
    EXPECT_EQ(controls.checked, 1);
    Click(check);
    EXPECT_EQ(controls.checked, 0);

    // Arrow keys step the tracker, the knob and (Up) the switcher.
    tracker->SetFocus();
    window->DispatchEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, kZpKeyRight));
    EXPECT_GT(controls.level->GetNumber(), 25);
    knob->SetFocus();
    window->DispatchEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, kZpKeyUp));
    EXPECT_GT(controls.knobValue->GetNumber(), 30);
    switcher->SetFocus();
    window->DispatchEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, kZpKeyUp));
    EXPECT_NE(controls.shape->GetIndex(), 1);

    // Typing replaces the edit's selected text.
    edit->SetFocus();
    edit->SetSelection(0, edit->GetText().GetLength());
    for (char c : std::string("Lead"))
    {
        ZpSystemEvent typed;
        typed.type = ZpSystemEvent::kCharacter;
        typed.character = uint16_t(c);
        window->DispatchEvent(typed);
    }
    EXPECT_EQ(edit->GetText().ToUTF8String(), "Lead");

    // A click in the colour field picks its two components there.
    const uint8_t hue = field->GetHue(), saturation = field->GetSaturation(), value = field->GetValue();
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftDown, field->GetOriginX() + 40, field->GetOriginY() + 200));
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftUp, field->GetOriginX() + 40, field->GetOriginY() + 200));
    EXPECT_TRUE(field->GetHue() != hue || field->GetSaturation() != saturation || field->GetValue() != value);
}
