// The colour select button's dialog run modally with scripted input: the button follows the
// edits live, Escape restores its colour exactly and OK keeps the choice; and the script that the
// Win32 run replays with real X input, whose trace is stored.
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_scroll_controls_fixture.h"
#include "gui/graphs/zp_color_editor.h"
#include "gui/window/zp_window_system_headless.h"

#include "support/zp_color_dialog_script.h"

#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

constexpr uint32_t kKeyEnd = 35;

class ZpColorSelectDialogTest : public ZpScrollControlsTest
{
protected:
    void SetUp() override
    {
        ZpScrollControlsTest::SetUp();
        ZpRegisterColorEditor();
        hws = static_cast<ZpWindowSystemHeadless*>(ws);
        hws->SetIdleLimit(300);
    }
    void TearDown() override
    {
        hws->SetIdleHandler(nullptr);
        ZpScrollControlsTest::TearDown();
    }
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
    std::function<void()> Press(uint32_t key)
    {
        return [this, key] {
            ZpControl* active = hws->GetActiveWindow();
            ASSERT_NE(active, nullptr);
            hws->InjectKey(active, ZpSystemEvent::kKeyDown, int32_t(key));
            hws->InjectKey(active, ZpSystemEvent::kKeyUp, int32_t(key));
        };
    }
    // End on the named slider of the dialog.
    std::function<void()> SliderToEnd(const char* name)
    {
        return [this, name] {
            ZpControl* slider = Find(hws->GetActiveWindow(), name);
            ASSERT_NE(slider, nullptr) << name;
            slider->OnEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, kKeyEnd));
            slider->OnEvent(ZpKeyEvent(ZpSystemEvent::kKeyUp, kKeyEnd));
        };
    }
    static ZpControl* Find(ZpControl* control, const char* name)
    {
        if (control->GetName() == ZpString(name))
            return control;
        for (int32_t i = 0; i < control->GetChildCount(); ++i)
            if (ZpControl* found = Find(control->GetChild(i), name))
                return found;
        return nullptr;
    }

    ZpWindowSystemHeadless* hws = nullptr;
    std::deque<std::function<void()>> mSteps;
};

} // namespace

TEST_F(ZpColorSelectDialogTest, ButtonFollowsLiveEscapeRestoresOkKeeps)
{
    ZpControl* root = MakeWindow(200, 100);
    root->SetControlType(int32_t(ZpControlType::kPanel));
    const ZpColor start(10, 20, 30, 255); // blue, green, red, alpha
    auto* button = new ZpColorSelectButton(root, ZpString("pick"), ZpStorageRef<ZpColor>(start));
    button->SetPosition(10, 10);
    button->SetSize(60, 24);
    ZpNotifyCounter notes;
    button->GetNotifyEvent().Connect(&notes, &ZpNotifyCounter::OnNotify);
    Show();

    ZpColor live;
    std::string title;
    Script({[&] { title = hws->GetActiveWindow()->GetCaption().ToUTF8String(); }, SliderToEnd("Red"),
            SliderToEnd("Alpha"), [] {}, [&] { live = button->GetColor(); }, Press(kZpKeyEscape)});
    button->Click(20, 20);
    Pump();
    EXPECT_EQ(title, "Select a color");
    EXPECT_EQ(live.r, 255);
    EXPECT_EQ(live.g, 20);
    EXPECT_EQ(button->GetColor(), start);
    EXPECT_GE(notes.Count(), 1);

    // OK clicked (Return would press the focused button).
    Script({SliderToEnd("Green"), [this] {
                ZpControl* ok = Find(hws->GetActiveWindow(), "okbutton");
                ASSERT_NE(ok, nullptr);
                const int32_t x = ok->GetOriginX() + 4, y = ok->GetOriginY() + 4;
                hws->InjectMouse(hws->GetActiveWindow(), ZpSystemEvent::kMouseMove, x, y);
                hws->InjectMouse(hws->GetActiveWindow(), ZpSystemEvent::kLeftDown, x, y, kZpModifierLeftButton);
                hws->InjectMouse(hws->GetActiveWindow(), ZpSystemEvent::kLeftUp, x, y);
            }});
    button->Click(20, 20);
    Pump();
    EXPECT_EQ(button->GetColor(), ZpColor(10, 255, 30, 255)); // blue, green, red, alpha
}

TEST_F(ZpColorSelectDialogTest, ScriptTracesWhatTheWin32RunMustTrace)
{
    ZpColorDialogScriptWindow script(style);
    Pump();
    std::string dialogs[3];
    script.mOnDialog = [&](const std::string& points, int32_t opening) {
        if (opening > 0 && opening < 3)
            dialogs[opening] = points;
    };
    const auto point = [](const std::string& points, const char* name) {
        std::istringstream in(points);
        std::string key;
        ZpPoint p{-1, -1};
        while (in >> key >> p.x >> p.y)
            if (key == name)
                return p;
        ADD_FAILURE() << "no point " << name;
        return ZpPoint{-1, -1};
    };
    const auto click = [this](ZpPoint p) {
        hws->InjectMouseAtScreen(ZpSystemEvent::kMouseMove, p.x, p.y);
        hws->InjectMouseAtScreen(ZpSystemEvent::kLeftDown, p.x, p.y, kZpModifierLeftButton);
        hws->InjectMouseAtScreen(ZpSystemEvent::kLeftUp, p.x, p.y);
    };
    // Steps run while a modal loop idles; one that returns false waits for the next idle.
    std::deque<std::function<bool()>> steps;
    hws->SetIdleHandler([&] {
        if (steps.empty())
            return false;
        if (steps.front()())
            steps.pop_front();
        return true;
    });
    const auto inDialog = [&](int32_t opening, const char* swatch) {
        return [&, opening, swatch] {
            if (dialogs[opening].empty())
                return false;
            click(point(dialogs[opening], swatch));
            return true;
        };
    };
    // Red, then OK; green, then Escape; then "done".
    steps = {inDialog(1, "red"), [&] {
                 click(point(dialogs[1], "ok"));
                 return true;
             }};
    click(script.GetPickPoint());
    Pump();
    EXPECT_TRUE(steps.empty());
    steps = {inDialog(2, "green"), [&] {
                 hws->InjectKey(hws->GetActiveWindow(), ZpSystemEvent::kKeyDown, int32_t(kZpKeyEscape));
                 hws->InjectKey(hws->GetActiveWindow(), ZpSystemEvent::kKeyUp, int32_t(kZpKeyEscape));
                 return true;
             }};
    click(script.GetPickPoint());
    Pump();
    EXPECT_TRUE(steps.empty());
    hws->SetIdleHandler(nullptr);
    click(script.GetDonePoint());
    EXPECT_EQ(hws->RunMessageLoop(), 0);

    const std::string path = std::string(std::getenv("ZP_TEST_DATA")) + "/graphs/color_dialog_x_input.trace";
    if (ZpTestEnv("ZP_UPDATE_GOLDEN", "0") == "1")
    {
        std::ofstream(path, std::ios::binary) << script.GetTrace();
        return;
    }
    std::ifstream expected(path, std::ios::binary);
    std::stringstream text;
    text << expected.rdbuf();
    EXPECT_EQ(script.GetTrace(), text.str());
}
