// The question dialog answered through the Win32 window procedure: the scripted input arrives as
// window messages while the modal loop runs, and the trace must be the headless run's.
#include "gui/controls/zp_buttons.h"

#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"
#include "zp_question_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/zp_platform_win32.h"

#undef CreateWindow

namespace {

// Posts one answer's input to the dialog's system window when the main window's notify event
// is delivered, which happens inside the dialog's modal loop.
struct Answerer : ZpEventTarget
{
    void OnNotify(const ZpOnNotifyParams&)
    {
        for (const ZpQuestionInput& input : *answer)
        {
            const LPARAM point = MAKELPARAM(input.x, input.y);
            switch (input.type)
            {
            case ZpSystemEvent::kKeyDown: PostMessageW(hwnd, WM_KEYDOWN, WPARAM(input.key), 1); break;
            case ZpSystemEvent::kKeyUp: PostMessageW(hwnd, WM_KEYUP, WPARAM(input.key), LPARAM(0xC0000001u)); break;
            case ZpSystemEvent::kLeftDown: PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, point); break;
            case ZpSystemEvent::kLeftUp: PostMessageW(hwnd, WM_LBUTTONUP, 0, point); break;
            case ZpSystemEvent::kMouseMove: PostMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, point); break;
            default: break;
            }
        }
    }
    HWND hwnd = nullptr;
    const std::vector<ZpQuestionInput>* answer = nullptr;
};

} // namespace

TEST(ZpButtonWin32, QuestionDialogAnsweredByWindowMessages)
{
    ZpSetWindows(nullptr);
    auto* windows = new ZpWindows(nullptr, nullptr);
    ZpSetWindows(windows);
    ZpWindowSystem* ws = windows->GetWindowSystem();
    {
        auto main = std::make_unique<ZpControl>(nullptr, ZpString("main"));
        main->SetSize(300, 200);
        main->SetFlag(ZpControl::kAutoSaveState, false);
        main->CreateWindow(nullptr, true);
        main->ShowWindowTree();
        ZpQuestionDialog dialog("question");
        Answerer answerer;
        answerer.hwnd = reinterpret_cast<HWND>(ws->GetSystemHandle(dialog.window.get()));
        ASSERT_NE(answerer.hwnd, nullptr);
        main->GetNotifyEvent().Connect(&answerer, &Answerer::OnNotify);
        const std::vector<std::vector<ZpQuestionInput>> answers = ZpQuestionAnswers();
        for (const std::vector<ZpQuestionInput>& answer : answers)
        {
            dialog.field->SetFocus();
            answerer.answer = &answer;
            main->PostNotify();
            windows->WakeUp();
            dialog.Ask(main.get());
            ws->PumpMessages();
        }
        std::ifstream expected(std::string(std::getenv("ZP_TEST_DATA")) + "/controls/question_dialog.trace");
        std::stringstream text;
        text << expected.rdbuf();
        EXPECT_EQ(dialog.trace, text.str());
    }
    ZpSetWindows(nullptr);
    delete windows;
}
