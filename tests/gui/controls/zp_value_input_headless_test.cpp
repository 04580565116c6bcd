// The scripted input of the value controls through the headless window system: the trace the Win32
// run under real X input must give too (tests/win32/value_x_input.sh).
#include "gui/window/zp_window_system_headless.h"
#include "support/zp_value_script.h"
#include "zp_scroll_controls_fixture.h"

#include <fstream>
#include <sstream>

TEST_F(ZpScrollControlsTest, ValueScriptTracesWhatTheWin32RunMustTrace)
{
    auto* headless = dynamic_cast<ZpWindowSystemHeadless*>(ws);
    ASSERT_NE(headless, nullptr);
    ZpValueScriptWindow script(style);
    Pump();
    const ZpPoint tracker = script.GetTrackerPoint();
    headless->InjectMouseAtScreen(ZpSystemEvent::kMouseMove, tracker.x, tracker.y);
    headless->InjectMouseAtScreen(ZpSystemEvent::kLeftDown, tracker.x, tracker.y);
    Pump();
    headless->InjectMouseAtScreen(ZpSystemEvent::kLeftUp, tracker.x, tracker.y);
    Pump();
    // The knob dragged 10 pixels up, then (from the anchor it put the pointer back to) 5.
    const ZpPoint knob = script.GetKnobPoint();
    headless->InjectMouseAtScreen(ZpSystemEvent::kMouseMove, knob.x, knob.y);
    headless->InjectMouseAtScreen(ZpSystemEvent::kLeftDown, knob.x, knob.y);
    Pump();
    headless->InjectMouseAtScreen(ZpSystemEvent::kMouseMove, knob.x, knob.y - 10, kZpModifierLeftButton);
    Pump();
    headless->InjectMouseAtScreen(ZpSystemEvent::kMouseMove, knob.x, knob.y - 5, kZpModifierLeftButton);
    Pump();
    const ZpPoint held = headless->GetCursorPos();
    headless->InjectMouseAtScreen(ZpSystemEvent::kLeftUp, held.x, held.y);
    headless->InjectKey(script.GetWindow(), ZpSystemEvent::kKeyDown, 'Q');
    EXPECT_EQ(headless->RunMessageLoop(), 0);
    std::ifstream expected(std::string(std::getenv("ZP_TEST_DATA")) + "/controls/value_x_input.trace");
    std::stringstream text;
    text << expected.rdbuf();
    EXPECT_EQ(script.GetTrace(), text.str());
    if (std::getenv("ZP_PRINT_TRACE") != nullptr)
        std::printf("%s", script.GetTrace().c_str());
}
