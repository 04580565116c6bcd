// The window of every control worked by injected input through the headless window system, in the
// order of tests/win32/all_controls_x_input.sh: the trace the Win32 run under real X input must
// give too (tests/data/controls/all_controls_x_input.trace).
#include "gui/styles/stml/zp_stml.h"
#include "gui/window/zp_window_system_headless.h"
#include "support/zp_all_controls_script.h"
#include "zp_scroll_controls_fixture.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {

class ZpAllControlsScriptTest : public ZpScrollControlsTest
{
protected:
    void SetUp() override
    {
        ZpRegisterSTMLContent();
        ZpScrollControlsTest::SetUp();
    }
};

} // namespace

TEST_F(ZpAllControlsScriptTest, MouseAndKeyboardTraceAsUnderX)
{
    auto* headless = dynamic_cast<ZpWindowSystemHeadless*>(ws);
    ASSERT_NE(headless, nullptr);
    ZpAllControlsScriptWindow script(style);
    ZpControl* driven = script.GetWindow();
    Pump();
    std::map<std::string, ZpPoint> at;
    for (const auto& [name, point] : script.GetPoints())
        at[name] = point;

    auto key = [&](uint32_t code, uint16_t character = 0) {
        headless->InjectKey(driven, ZpSystemEvent::kKeyDown, int32_t(code), 0, character);
        headless->InjectKey(driven, ZpSystemEvent::kKeyUp, int32_t(code));
        Pump();
    };
    auto type = [&](const std::string& text) {
        for (char c : text)
            key(c >= 'a' && c <= 'z' ? uint32_t(c - 'a' + 'A') : uint32_t(c), uint16_t(c));
    };
    // The X script holds each press a moment: posted notifications of the press come first.
    auto drag = [&](ZpPoint from, ZpPoint to) {
        headless->InjectMouseAtScreen(ZpSystemEvent::kMouseMove, from.x, from.y);
        headless->InjectMouseAtScreen(ZpSystemEvent::kLeftDown, from.x, from.y);
        Pump();
        if (to.x != from.x || to.y != from.y)
        {
            headless->InjectMouseAtScreen(ZpSystemEvent::kMouseMove, to.x, to.y, kZpModifierLeftButton);
            Pump();
        }
        const ZpPoint up = headless->GetCursorPos();
        headless->InjectMouseAtScreen(ZpSystemEvent::kLeftUp, up.x, up.y);
        Pump();
        headless->AdvanceClock(1000);
    };
    auto click = [&](const char* name) { drag(at[name], at[name]); };

    // The window opens with the button focused: round the focus cycle back to it, Enter on it;
    // Enter on the check box (check boxes take Enter, not Space), then clicks.
    for (int32_t i = 0; i < 19; ++i)
        key(kZpKeyTab);
    key(kZpKeyReturn);
    for (int32_t i = 0; i < 4; ++i)
        key(kZpKeyTab);
    key(kZpKeyReturn);
    click("check");
    click("button");
    click("tab");
    drag(at["trackerfrom"], at["trackerto"]);
    drag(at["knob"], ZpPoint{at["knob"].x, at["knob"].y - 10});
    key(kZpKeyTab);
    key(kZpKeyUp);
    key(kZpKeyDown);
    key(kZpKeyDown);
    click("edit");
    type("Lead");
    key(8, 8);
    click("combo");
    type("s1");
    key(8, 8);
    click("track");
    click("item");
    headless->InjectKey(driven, ZpSystemEvent::kKeyDown, kZpKeyEscape);
    EXPECT_EQ(headless->RunMessageLoop(), 0);

    std::ifstream expected(std::string(std::getenv("ZP_TEST_DATA")) + "/controls/all_controls_x_input.trace");
    std::stringstream text;
    text << expected.rdbuf();
    EXPECT_EQ(script.GetTrace(), text.str());
}
