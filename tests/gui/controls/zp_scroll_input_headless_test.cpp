// The scripted input of the scrolling controls through the headless window system: the trace the
// Win32 run under real X input must give too (tests/win32/scroll_x_input.sh).
#include "gui/window/zp_window_system_headless.h"
#include "support/zp_scroll_script.h"
#include "zp_scroll_controls_fixture.h"

#include <fstream>
#include <sstream>

TEST_F(ZpScrollControlsTest, ScriptedInputTracesWhatTheWin32RunMustTrace)
{
    auto* headless = dynamic_cast<ZpWindowSystemHeadless*>(ws);
    ASSERT_NE(headless, nullptr);
    ZpScrollScriptWindow script(style);
    Pump();
    auto click = [&](ZpPoint p) {
        headless->InjectMouseAtScreen(ZpSystemEvent::kMouseMove, p.x, p.y);
        headless->InjectMouseAtScreen(ZpSystemEvent::kLeftDown, p.x, p.y);
        // The button is held for a while (the X script waits too): the press's notification
        // arrives before the release.
        Pump();
        headless->InjectMouseAtScreen(ZpSystemEvent::kLeftUp, p.x, p.y);
        Pump();
        headless->AdvanceClock(1000);
    };
    // Two clicks at the end of the track (the default pack's bars have no arrows): the press and
    // the release each page by 10.
    click(script.GetArrowPoint());
    click(script.GetArrowPoint());
    click(script.GetTabPoint());
    headless->InjectKey(script.GetWindow(), ZpSystemEvent::kKeyDown, kZpKeyRight);
    headless->InjectKey(script.GetWindow(), ZpSystemEvent::kKeyUp, kZpKeyRight);
    Pump();
    // The splitter's bar dragged 40 pixels to the left.
    const ZpPoint bar = script.GetBarPoint();
    headless->InjectMouseAtScreen(ZpSystemEvent::kMouseMove, bar.x, bar.y);
    headless->InjectMouseAtScreen(ZpSystemEvent::kLeftDown, bar.x, bar.y);
    headless->InjectMouseAtScreen(ZpSystemEvent::kMouseMove, bar.x - 40, bar.y, kZpModifierLeftButton);
    headless->InjectMouseAtScreen(ZpSystemEvent::kLeftUp, bar.x - 40, bar.y);
    headless->InjectKey(script.GetWindow(), ZpSystemEvent::kKeyDown, 'Q');
    EXPECT_EQ(headless->RunMessageLoop(), 0);
    std::ifstream expected(std::string(std::getenv("ZP_TEST_DATA")) + "/controls/scroll_x_input.trace");
    std::stringstream text;
    text << expected.rdbuf();
    EXPECT_EQ(script.GetTrace(), text.str());
}
