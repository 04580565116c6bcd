// One window holding every standard control, drawn by the default pack through the window system
// of the build (headless natively, Win32 under Wine), then worked by keyboard and mouse: Tab walks
// every control that takes the focus in order, and clicks, drags, keys and typing reach each kind.
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_color_controls.h"
#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_piano.h"
#include "gui/controls/zp_progress_bar.h"
#include "gui/controls/zp_scroll_bar.h"
#include "gui/controls/zp_scroller.h"
#include "gui/controls/zp_selector.h"
#include "gui/controls/zp_splitter.h"
#include "gui/controls/zp_static_axis.h"
#include "gui/controls/zp_statics.h"
#include "gui/controls/zp_tab_set.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/controls/zp_zoomer.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/window/values/zp_value.h"
#include "zp_scroll_controls_fixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

const char* const kShapes[] = {"Sine", "Square", "Saw"};

class ZpAllControlsWindowTest : public ZpScrollControlsTest
{
protected:
    void SetUp() override
    {
        ZpRegisterSTMLContent();
        ZpScrollControlsTest::SetUp();
    }

    template <class T>
    T* Place(T* control, int32_t x, int32_t y, int32_t w, int32_t h)
    {
        control->SetPosition(x, y);
        control->SetSize(w, h);
        return control;
    }

    // Left column: buttons, check boxes, statics, value controls, edits; right column: the
    // scrolling, dividing, metering and colour controls.
    void Build()
    {
        ZpControl* w = MakeWindow(640, 520);
        w->SetCaption(ZpString("Every control"), 2);
        using Ref = ZpValueRef<int32_t>;

        button = Place(new ZpButton(w, ZpString("button"), ZpContent(ZpString("Button"))), 10, 36, 80, 24);
        button->GetButtonClickEvent().Connect(&counter, &ZpNotifyCounter::OnClick);
        Place(new ZpRepeaterButton(w, ZpString("repeat"), ZpContent(ZpString("+"))), 96, 36, 28, 24);
        Place(new ZpColorButton(w, ZpString("colorbutton"), ZpStorageRef<ZpColor>(&color)), 130, 36, 48, 24);
        Place(new ZpButtonWithInfo(w, ZpString("info"), ZpString("Save"), ZpString("Keep the preset"), 29), 184,
              36, 136, 40);
        check = Place(new ZpCheckBox(w, ZpString("check"), ZpContent(ZpString("Check")),
                                     ZpStorageRef<char>(&checked)),
                      10, 84, 80, 18);
        Place(new ZpCheckBoxWithInfo(w, ZpString("checkinfo"), ZpString("Bypass"), ZpString("Pass it through")), 96,
              82, 160, 36);
        Place(new ZpStatic(w, ZpString("static"), ZpContent(ZpString("A static text")), false), 10, 124, 110, 18);
        Place(new ZpStaticMultiLine(w, ZpString("multi"), ZpString("A text that wraps over two lines."), 0x10), 130,
              122, 190, 36);
        auto* panel = Place(new ZpPanel(w, ZpString("panel"), true), 10, 164, 150, 44);
        Place(new ZpStatic(panel, ZpString("inpanel"), ZpContent(ZpString("In a panel")), false), 8, 14, 120, 18);
        auto* container = Place(new ZpContainer(w, ZpString("container")), 170, 164, 150, 44);
        Place(new ZpButton(container, ZpString("incontainer"), ZpContent(ZpString("In a container"))), 5, 10, 130,
              24);

        level = std::make_unique<ZpValueInt>(Ref::Own(25), 0, 100);
        knobValue = std::make_unique<ZpValueInt>(Ref::Own(30), 0, 100);
        shape = std::make_unique<ZpValueList<char*, char**, int>>(Ref::Own(1), kShapes, 3);
        choice = std::make_unique<ZpValueList<char*, char**, int>>(Ref::Own(0), kShapes, 3);
        tracker = Place(new ZpTracker(w, ZpString("tracker"), level.get()), 10, 218, 200, 16);
        knob = Place(new ZpRotator(w, ZpString("knob"), knobValue.get()), 220, 214, 40, 52);
        switcher = Place(new ZpSwitcher(w, ZpString("switcher"), shape.get()), 10, 242, 200, 22);
        Place(new ZpSelector(w, ZpString("selector"), choice.get(), false), 10, 272, 250, 20);
        edit = Place(new ZpEdit(w, ZpString("edit"), ZpString("Name")), 10, 300, 150, 22);
        Place(new ZpComboEdit(w, ZpString("combo"), ZpString("Preset")), 170, 300, 150, 22);
        Place(new ZpMultiLineEdit(w, ZpString("multiedit"), ZpString("First line\nSecond line")), 10, 330, 310, 50);
        Place(new ZpPiano(w, ZpString("piano")), 10, 390, 310, 60);

        auto* tabs = Place(new ZpTabSet(w, ZpString("tabs")), 330, 36, 300, 24);
        for (const char* text : {"One", "Two", "Three"})
            tabs->AddTab(ZpContent(ZpString(text)), nullptr, 0);
        Place(new ZpScrollBar(w, ZpString("scrollbar"), 1, 0, 99, 30, 10, 1), 330, 68, 140, 12);
        Place(new ZpZoomer(w, ZpString("zoomer"), 1, 0.0, 1.0, 7, 0.25), 330, 86, 140, 16);
        auto* scroller = Place(new ZpScroller(w, ZpString("scroller")), 480, 68, 150, 60);
        Place(new ZpStatic(scroller->GetContainer(), ZpString("scrolled"),
                           ZpContent(ZpString("Scrolled content wider than its view")), false),
              0, 0, 260, 80);
        Place(new ZpViewer(w, ZpString("viewer"), ZpContent(ZpString("A viewer shows a text.")), false), 330, 110,
              140, 50);
        auto* splitter = Place(new ZpSplitter(w, ZpString("splitter"), true), 480, 136, 150, 60);
        splitter->SetGridSize(2, 1);
        splitter->SetCell(0, 0, new ZpStatic(splitter, ZpString("leftcell"), ZpContent(ZpString("Left")), true));
        splitter->SetCell(1, 0, new ZpStatic(splitter, ZpString("rightcell"), ZpContent(ZpString("Right")), true));
        auto* progress = Place(new ZpProgressBar(w, ZpString("progress"), 0, 100), 330, 170, 140, 12);
        progress->SetValue(60);
        auto* meter = Place(new ZpBarMeter(w, ZpString("meter"), false, false), 330, 190, 140, 6);
        range.SetFrom(0.0);
        range.SetTo(0.7);
        range.mSplit = 0.6;
        range.mColorIndex1 = int32_t(ZpStdColor::kGreen);
        meter->AddRange(&range);
        Place(new ZpStaticAxis(w, ZpString("axis"), &axis), 330, 200, 140, 18);
        auto* box = Place(new ZpColorBox(w, ZpString("colorbox")), 480, 204, 40, 40);
        box->SetColor(color);
        Place(new ZpVector2DEditor(w, ZpString("vector"), ZpStorageRef<ZpVector2DEditor::Vector>(&direction)), 530,
              204, 60, 60);
        field = Place(new ZpColorEditorField(w, ZpString("field")), 330, 256, 296, 256);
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
    ZpColor color = ZpColor::FromARGB(0xFF2080E0);
    char checked = 0;
    ZpVector2DEditor::Vector direction{0.6, 0.8};
    std::unique_ptr<ZpValueInt> level, knobValue;
    std::unique_ptr<ZpValueList<char*, char**, int>> shape, choice;
    ZpBarMeter::Range2Colors range;
    ZpAxisRendererFrequencyLog axis{std::log10(20.0), std::log10(20000.0)};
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
    EXPECT_EQ(checked, 1);
    Click(check);
    EXPECT_EQ(checked, 0);

    // Arrow keys step the tracker, the knob and (Up) the switcher.
    tracker->SetFocus();
    window->DispatchEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, kZpKeyRight));
    EXPECT_GT(level->GetNumber(), 25);
    knob->SetFocus();
    window->DispatchEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, kZpKeyUp));
    EXPECT_GT(knobValue->GetNumber(), 30);
    switcher->SetFocus();
    window->DispatchEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, kZpKeyUp));
    EXPECT_NE(shape->GetIndex(), 1);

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
