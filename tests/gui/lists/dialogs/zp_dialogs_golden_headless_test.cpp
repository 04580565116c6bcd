/*
 * Each test shows one dialog over the fixture's main window, copies its pixels from the headless
 * screen and compares them with a stored golden picture. The progress window gets fixed clocks
 * first, so real time cannot change its drawing.
 */
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/dialogs/zp_progress_window.h"
#include "zp_dialogs_fixture.h"

namespace {

using ZpDialogsGoldenTest = ZpDialogsTest;

int64_t FixedSeconds()
{
    return 0;
}
uint32_t FixedMilliseconds()
{
    static uint32_t now = 0;
    // Every read is one second later than the last, starting at 1000, however fast the test runs.
    return now += 1000;
}

} // namespace

TEST_F(ZpDialogsGoldenTest, QuestionBoxDrawsTheGolden)
{
    ZpBitmap screen;
    bool copied = false;
    // AskQuestion returns only once the box is answered, so the copy is made from a scripted step
    // while it is open; Return then closes it.
    Script({[&] { Pump(); },
            [&] {
                copied = ws->GetScreenCopy(ws->GetActiveWindow(), screen);
                Key(kZpKeyReturn);
            }});
    AskQuestion(ZpContent(ZpString("Do you want to replace the preset \"Warm pad\" with the current settings?")),
                main.get(), false);
    ASSERT_TRUE(copied);
    ZpExpectGoldenIn(screen, "dialogs", "question_box");
}

TEST_F(ZpDialogsGoldenTest, ProgressWindowDrawsTheGolden)
{
    ZpProgressWindow::SetClocks(&FixedMilliseconds, &FixedSeconds);
    {
        ZpProgressWindowScope window(ZpContent(ZpString("Exporting presets")), main.get(), 0.0, 10.0, 0.0, true, 2);
        window->SetLine(ZpContent(ZpString("Warm pad")), 1);
        window->SetProgress(3.0, 0);
        window->SetProgress(5.0, 1);
        Pump();
        ZpBitmap screen;
        ASSERT_TRUE(ws->GetScreenCopy(window.Get(), screen));
        ZpExpectGoldenIn(screen, "dialogs", "progress_window");
    }
    ZpProgressWindow::SetClocks(nullptr, nullptr);
}
