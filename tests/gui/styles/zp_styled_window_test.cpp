// A window of controls drawn by the textured style with the default pack, through the window
// system of the build (headless natively, Win32 under Wine): both builds must give the golden
// tests/golden/styles/default_window.png pixel for pixel.
#include "core/zp_exception.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_control.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"
#include "io/zp_stream.h"
#include "zp_style_golden.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Shows the window of the golden through a window manager given the style and compares it.
void expectGoldenWindow(ZpStyle* style)
{
    ZpSetWindows(nullptr);
    auto* windows = new ZpWindows(style, nullptr);
    ZpSetWindows(windows);
    ZpWindowSystem* ws = windows->GetWindowSystem();
    {
        using T = ZpControlType;
        auto window = std::make_unique<ZpControl>(nullptr, ZpString("Styled"));
        window->SetControlType(int32_t(T::kWindow));
        window->SetCaption(ZpString("Styled window"), 2);
        window->SetSize(300, 200);
        window->SetFlag(ZpControl::kAutoSaveState, false);
        struct Part
        {
            T type;
            int32_t x, y, w, h;
        };
        const Part parts[] = {{T::kPanel, 12, 36, 136, 152},     {T::kButton, 20, 44, 72, 22},
                              {T::kEdit, 20, 74, 120, 22},       {T::kCheckbox, 20, 104, 120, 16},
                              {T::kTracker, 20, 128, 120, 16},   {T::kProgressbar, 20, 152, 120, 12},
                              {T::kRotator, 164, 40, 40, 52},    {T::kListbox, 164, 100, 124, 88},
                              {T::kCaptionbutton, 220, 40, 24, 24}};
        for (const Part& p : parts)
        {
            auto* child = new ZpControl(window.get(), ZpString("part"));
            child->SetControlType(int32_t(p.type));
            child->SetPosition(p.x, p.y);
            child->SetSize(p.w, p.h);
        }
        window->CreateWindow(nullptr, true);
        window->ShowWindowTree();
        ZpBitmap buffer;
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(600))
        {
            ws->PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(ws->CopyWindowBitmap(window.get(), buffer));
        ASSERT_EQ(buffer.GetWidth(), window->GetWidth());
        ZpExpectGolden(buffer, "default_window");
        window.reset();
    }
    ZpSetWindows(nullptr);
    delete windows;
}

} // namespace

TEST(ZpStyledWindow, DefaultPackDrawsTheSameWindowInBothBuilds)
{
    ZpTexturedStyle* style = ZpNewDefaultPackStyle();
    style->ReadDefinition();
    style->ReadElements();
    expectGoldenWindow(style);
}

// The window manager reads the definition of the style it is given, and the window system paints
// every control through the drawer of that style: no step by hand between the pack and the pixels.
TEST(ZpStyledWindow, WindowManagerInitialisesTheStyleItIsGiven)
{
    expectGoldenWindow(ZpNewDefaultPackStyle());
}
