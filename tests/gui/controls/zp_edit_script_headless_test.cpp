// The scripted edit window driven by injected input: the trace must equal the one the Win32 run
// gives under real X input (tests/win32/edit_x_input.sh, tests/data/edit_x_input.trace).
#include "zp_edit_test_window.h"

#include "support/zp_edit_script.h"
#include "gui/window/zp_window_system_headless.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

class ZpEditScriptTest : public ZpEditTestWindow
{
};

} // namespace

TEST_F(ZpEditScriptTest, TypingSelectionClipboardAndFilterTraceAsUnderX)
{
    // The cast is unchecked: it relies on the fixture having made a headless window system, which
    // alone offers the injection calls used below.
    auto* headless = static_cast<ZpWindowSystemHeadless*>(ws);
    ZpEditScriptWindow script;
    ZpControl* driven = script.GetWindow();
    Pump();
    auto click = [&](int32_t x, int32_t y) {
        headless->InjectMouseAtScreen(ZpSystemEvent::kMouseMove, x, y);
        headless->InjectMouseAtScreen(ZpSystemEvent::kLeftDown, x, y);
        headless->InjectMouseAtScreen(ZpSystemEvent::kLeftUp, x, y);
        Pump();
    };
    auto key = [&](uint32_t code, uint8_t modifiers = 0, uint16_t character = 0) {
        headless->SetModifiers(modifiers);
        headless->InjectKey(driven, ZpSystemEvent::kKeyDown, int32_t(code), modifiers, character);
        headless->InjectKey(driven, ZpSystemEvent::kKeyUp, int32_t(code), modifiers);
        // The modifiers are read when the keys are dispatched.
        Pump();
        headless->SetModifiers(0);
    };
    click(ZpEditScriptWindow::kNameX, ZpEditScriptWindow::kNameY);
    key('A', 0, 'a');
    key('B', 0, 'b');
    // Shift+Left selects the "b" of "ab", Ctrl+C copies it, End drops the selection, Ctrl+V makes
    // "abb" and Backspace leaves "ab". The control characters 3, 22 and 8 go along with their
    // keys.
    key(37, kZpModifierShift);
    key('C', kZpModifierCtrl, 3);
    key(35);
    key('V', kZpModifierCtrl, 22);
    key(8, 0, 8);
    click(ZpEditScriptWindow::kNumberX, ZpEditScriptWindow::kNumberY);
    for (char c : std::string("a1-b2"))
    {
        // Letters are sent with the code of their capital, so 'a' goes out as 65 with the
        // character 'a'. The minus has a key code of its own, and digits use their character
        // value.
        const uint32_t code = c >= 'a' ? uint32_t(c - 'a' + 'A') : c == '-' ? 0xBD : uint32_t(c);
        key(code, 0, uint16_t(c));
    }
    // This key is left in the queue without a pump, so that RunMessageLoop finds it and ends
    // instead of waiting.
    headless->InjectKey(driven, ZpSystemEvent::kKeyDown, ZpEditScriptWindow::kQuitKey);
    EXPECT_EQ(ws->RunMessageLoop(), 0);
    // ZP_TEST_DATA has to be set. A file that cannot be opened gives an empty expected text, so a
    // recorded trace then fails the comparison.
    std::ifstream expected(std::string(std::getenv("ZP_TEST_DATA")) + "/edit_x_input.trace");
    std::stringstream text;
    text << expected.rdbuf();
    EXPECT_EQ(script.GetTrace(), text.str());
}
