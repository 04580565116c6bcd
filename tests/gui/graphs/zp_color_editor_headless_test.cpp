// The colour select button's dialog run modally with scripted input: the button follows the
// edits live, Escape restores its colour exactly and OK keeps the choice.
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_scroll_controls_fixture.h"
#include "gui/graphs/zp_color_editor.h"
#include "gui/window/zp_window_system_headless.h"

#include <deque>
#include <functional>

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
