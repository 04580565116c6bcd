// A window holding every button, check box, static and panel in each of its states, drawn by the
// textured style with the default pack through the window system of the build (headless natively,
// Win32 under Wine): both builds must give tests/golden/controls/controls_window.png.
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_statics.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/styles/zp_style_golden.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"
#include "io/zp_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

ZpString S(const char* text)
{
    return ZpString(text);
}

// Returns the control with its own type T instead of ZpControl*, so that a call of the derived
// class can follow in the same expression, as SetDefault does for the "ok" button.
template <class T>
T* Place(T* control, int32_t x, int32_t y, int32_t w, int32_t h)
{
    control->SetPosition(x, y);
    control->SetSize(w, h);
    return control;
}

// Rows: buttons (normal, default, switched, hovered, disabled), buttons without background
// (hovered, pressed), check boxes (off, on, grayed, hovered, disabled), statics, panels.
void BuildControls(ZpControl* window, bool* switched)
{
    ZpControl* w = window;
    Place(new ZpButton(w, S("plain"), ZpContent(S("Plain"))), 10, 36, 70, 24);
    Place(new ZpButton(w, S("ok"), ZpButton::kOk), 86, 36, 70, 24)->SetDefault();
    auto* on = Place(new ZpButton(w, S("on"), ZpContent(S("On"))), 162, 36, 60, 24);
    // The reference is built from a pointer to the caller's bool, not from a value. "flaton" below
    // shares the same bool, so it has to live as long as the window does.
    on->SetSwitchedRef(ZpStorageRef<bool>(switched));
    auto* hot = Place(new ZpButton(w, S("hot"), ZpContent(S("Hot"))), 228, 36, 60, 24);
    // The test sends no mouse event, so the hovered look comes from setting the flag by hand, here
    // and for "flathot" and "hotbox".
    hot->SetFlag(ZpControl::kHovered, true);
    Place(new ZpButton(w, S("off"), ZpButton::kCancel), 294, 36, 80, 24)->SetEnabled(false);

    auto* flatHot = Place(new ZpButton(w, S("flathot"), ZpContent(S("Flat"))), 10, 66, 60, 22);
    flatHot->SetControlType(1);
    flatHot->SetFlag(ZpControl::kHovered, true);
    auto* flatOn = Place(new ZpButton(w, S("flaton"), ZpContent(S("Flat on"))), 76, 66, 70, 22);
    flatOn->SetControlType(1);
    flatOn->SetSwitchedRef(ZpStorageRef<bool>(switched));
    Place(new ZpRepeaterButton(w, S("repeat"), ZpContent(S("+"))), 152, 66, 30, 22);
    Place(new ZpColorButton(w, S("color"), ZpStorageRef<ZpColor>(ZpColor::FromARGB(0xFF2080E0))), 188, 66, 48, 22);
    Place(new ZpButtonWithInfo(w, S("info"), S("Save"), S("Keep the preset"), 29), 242, 66, 170, 44);

    const char* names[] = {"Off", "On", "Grayed"};
    for (int32_t i = 0; i < 3; ++i)
    {
        // The index gives both place and state: the boxes stand at x = 10, 90 and 170 with the
        // states 0, 1 and 2, in the order of the names above.
        auto* box = Place(new ZpCheckBox(w, S(names[i]), ZpContent(S(names[i]))), 10 + 80 * i, 118, 76, 18);
        box->SetThreeState(true);
        box->SetStateRef(ZpStorageRef<char>(char(i)));
    }
    auto* hotBox = Place(new ZpCheckBox(w, S("hotbox"), ZpContent(S("Hover"))), 250, 118, 76, 18);
    hotBox->SetFlag(ZpControl::kHovered, true);
    auto* offBox = Place(new ZpCheckBox(w, S("offbox"), ZpContent(S("Disabled")), ZpStorageRef<char>(char(1))),
                         330, 118, 84, 18);
    offBox->SetEnabled(false);
    Place(new ZpCheckBoxWithInfo(w, S("boxinfo"), S("Bypass"), S("Pass the input through")), 10, 142, 200, 40);

    Place(new ZpStatic(w, S("static"), ZpContent(S("A static text")), false), 220, 142, 100, 18);
    ZpContent iconText(S("With icon"));
    iconText.Edit().SetStdIcon(29);
    Place(new ZpStatic(w, S("icon"), iconText, false), 220, 164, 110, 22);
    Place(new ZpStaticMultiLine(w, S("multi"), S("A longer text that wraps over several lines."), 0x10), 10, 190,
          130, 60);
    auto* panel = Place(new ZpPanel(w, S("panel"), true), 150, 194, 120, 60);
    // The parent is the panel, and the numbers fit its 120 x 60 area: 10 + 100 = 110 across and 20
    // + 18 = 38 down. The button in the container below is placed in the same way.
    Place(new ZpStatic(panel, S("inpanel"), ZpContent(S("In a panel")), false), 10, 20, 100, 18);
    auto* container = Place(new ZpContainer(w, S("container")), 280, 194, 130, 60);
    Place(new ZpButton(container, S("incontainer"), ZpContent(S("In a container"))), 5, 18, 120, 24);
}

} // namespace

TEST(ZpControlsWindow, EveryControlInEachStateDrawsTheGolden)
{
    ZpRegisterSTMLContent();
    ZpSetWindows(nullptr);
    // The window system argument is null, so the test asks the manager afterwards for the one it
    // uses. The pointer is kept because the manager is deleted here by hand at the end, after the
    // global has been cleared.
    auto* windows = new ZpWindows(ZpNewDefaultPackStyle(), nullptr);
    ZpSetWindows(windows);
    ZpWindowSystem* ws = windows->GetWindowSystem();
    {
        auto window = std::make_unique<ZpControl>(nullptr, S("Controls"));
        window->SetControlType(2);
        window->SetCaption(S("Controls"), 2);
        window->SetSize(420, 262);
        window->SetFlag(ZpControl::kAutoSaveState, false);
        bool switched = true;
        BuildControls(window.get(), &switched);
        window->CreateWindow(nullptr, true);
        window->ShowWindowTree();
        const auto start = std::chrono::steady_clock::now();
        // Pumps for a fixed 600 ms, at most about sixty rounds with the 10 ms sleep, instead of
        // stopping at the first empty round. Messages that arrive after a quiet moment are
        // therefore still handled before the picture is taken.
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(600))
        {
            ws->PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ZpBitmap buffer;
        ASSERT_TRUE(ws->CopyWindowBitmap(window.get(), buffer));
        ZpExpectGoldenIn(buffer, "controls", "controls_window");
        // The window goes first, while the manager is still set and alive and while the bool
        // behind the switched buttons is in scope. The global is cleared next, and the manager is
        // deleted last.
        window.reset();
    }
    ZpSetWindows(nullptr);
    delete windows;
}
