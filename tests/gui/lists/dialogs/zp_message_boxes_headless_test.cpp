/*
 * Runs message boxes, text entries, button rows and the help window on the headless window system
 * and checks their answers, titles, sizes and clean-up. A modal call returns only when its window
 * has closed, so a test hands its steps to Script before making the call, and the last step has to
 * close the window. Whatever a test wants to know about the window is copied into locals inside a
 * step, because the window is destroyed by the time the call returns. A window count of 1
 * afterwards means that only the main window is left.
 */
#include "gui/controls/zp_scroller.h"
#include "gui/controls/zp_statics.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "zp_dialog_script.h"
#include "zp_dialogs_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <string>

namespace {

using ZpMessageBoxTest = ZpDialogsTest;

ZpString S(const char* text)
{
    return ZpString(text);
}

} // namespace

// The scripted keys of every run answer the dialog; the trace is the one the Win32 run must give.
TEST_F(ZpMessageBoxTest, DialogsAnsweredByScriptedKeys)
{
    const std::string trace = ZpRunDialogScript(main.get(), [this](const std::vector<ZpDialogKey>& keys) {
        // The keys are captured by value, because the step runs after this callback has returned
        // and the reference may no longer be valid.
        Script({[this, keys] {
            for (const ZpDialogKey& k : keys)
                Key(k.key, k.character);
        }});
    });
    // ZP_TEST_DATA must be set to the test data folder before the test runs. The whole trace is
    // compared as one string.
    std::ifstream expected(std::string(std::getenv("ZP_TEST_DATA")) + "/dialogs/dialog_script.trace");
    std::stringstream text;
    text << expected.rdbuf();
    EXPECT_EQ(trace, text.str());
    // Activation has to come back to the main window after the last dialog.
    EXPECT_EQ(ws->GetActiveWindow(), main.get());
    EXPECT_EQ(windows->GetWindowCount(), 1) << "every dialog is destroyed";
}

TEST_F(ZpMessageBoxTest, CloseRequestAndCancelButtonAnswerNo)
{
    Script({[&] { ws->InjectClose(ws->GetActiveWindow()); }});
    EXPECT_FALSE(AskQuestion(ZpContent(S("Go on?")), main.get(), true));
    ZpString text = S("old");
    Script({[&] { ClickOn(static_cast<ZpEditTextDialog*>(ws->GetActiveWindow())->GetCancel()); }});
    EXPECT_FALSE(AskForText(ZpContent(S("New name")), text, true, main.get()));
    // AskForText takes the text by reference as both start value and result, and a cancelled entry
    // leaves it untouched.
    EXPECT_EQ(text.ToUTF8String(), "old");
}

TEST_F(ZpMessageBoxTest, InformationAndErrorBoxesCloseByEnterEscapeAndTheirButton)
{
    std::string titles;
    // The title can be read only while the box is open, so this runs as the first step of each
    // script and the second step closes the box.
    auto title = [&] { titles += ws->GetWindowState(ws->GetActiveWindow()).title.ToUTF8String() + ";"; };
    Script({title, [&] { Key(kZpKeyEscape); }});
    ShowInformationMessage(ZpContent(S("Done.")), main.get());
    Script({title, [&] { Key(kZpKeyReturn); }});
    // An error box also works without an owner window.
    ShowErrorMessage(ZpContent(S("Failed.")), nullptr);
    Script({title, [&] {
                auto* box = static_cast<ZpMessageDialogWindow*>(ws->GetActiveWindow());
                ClickOn(box->GetButton(0));
            }});
    ShowErrorMessage(ZpContent(S("Failed.")), main.get(), S("Own <title>"));
    // A given title is shown as it is, untranslated.
    EXPECT_EQ(titles, "Information;Error;Own <title>;");
    EXPECT_EQ(windows->GetWindowCount(), 1) << "every box is destroyed";
}

TEST_F(ZpMessageBoxTest, BoxCentresItsOwnCopyOfTheMessageAndRestoresTheForcedCursor)
{
    ZpContent message(S("A message long enough to wrap over more than one line in a box a quarter of the screen wide."));
    message.Edit().mAlignment = 5;
    // While the box is open the forced cursor reads -1, and the value 1 set here must be back once
    // it has closed.
    windows->SetForcedCursor(1);
    int32_t forcedInside = 0;
    ZpMessageDialogWindow* box = nullptr;
    int32_t infoAlignment = -1;
    ZpRect rect;
    Script({[&] {
        forcedInside = windows->GetForcedCursor();
        box = static_cast<ZpMessageDialogWindow*>(ws->GetActiveWindow());
        // The box shows its message with alignment 0 although the caller's content says 5. It
        // changes its own copy, so the caller's content still reads 5 afterwards.
        infoAlignment = box->GetInfo()->GetContent()->mAlignment;
        rect = ws->GetWindowState(box).rect;
        Key(kZpKeyReturn);
    }});
    ShowInformationMessage(message, main.get());
    EXPECT_EQ(forcedInside, -1);
    EXPECT_EQ(windows->GetForcedCursor(), 1);
    EXPECT_EQ(infoAlignment, 0);
    EXPECT_EQ(message->mAlignment, 5) << "the caller's content is unchanged";
    // A quarter of the 1024-pixel work area as client width, its height grown to the wrapped text.
    EXPECT_GE(rect.GetWidth(), 256);
    EXPECT_LT(rect.GetWidth(), 350) << "the style frame (the window's margin) around it";
    EXPECT_GT(rect.GetHeight(), 60);
}

// One remembered placement serves every text entry: the next dialog appears where the last was
// moved and sized.
TEST_F(ZpMessageBoxTest, TextEntryRemembersItsPlacement)
{
    const ZpRect moved(40, 50, 439, 219);
    Script({[&] {
        ws->GetActiveWindow()->SetWindowRect(moved);
        // The move is processed before Escape closes the dialog. The placement is remembered
        // although the entry is cancelled.
        Pump();
        Key(kZpKeyEscape);
    }});
    ZpString text = S("a");
    AskForText(ZpContent(S("Name")), text, true, main.get());
    ZpRect again;
    Script({[&] {
        again = ws->GetWindowState(ws->GetActiveWindow()).rect;
        Key(kZpKeyEscape);
    }});
    AskForText(ZpContent(S("Name")), text, true, main.get());
    EXPECT_EQ(again.left, moved.left);
    EXPECT_EQ(again.top, moved.top);
    EXPECT_EQ(again.GetWidth(), moved.GetWidth());
    EXPECT_EQ(again.GetHeight(), moved.GetHeight());
}

TEST_F(ZpMessageBoxTest, TextEntryWithoutPromptOrTitleAndWithPassword)
{
    // This dialog has no prompt, Cancel button or title, and it hides its text. GetDisplayText
    // gives one dot for each of the three characters, while GetText still returns "abc".
    ZpEditTextDialog plain(main.get(), ZpContent(), S("abc"), false, ZpString(), ZpCharFilter::AllFilter(), true, false);
    EXPECT_EQ(plain.GetInfo(), nullptr);
    EXPECT_EQ(plain.GetCancel(), nullptr);
    EXPECT_EQ(plain.GetCaptionType(), 0);
    EXPECT_FALSE(plain.HasFlag(ZpControl::kCaptionOnlyMove)) << "dragged by any point";
    EXPECT_EQ(plain.GetEditor()->GetDisplayText().ToUTF8String(), "\u25CF\u25CF\u25CF");
    EXPECT_EQ(plain.GetEditor()->GetText().ToUTF8String(), "abc");
    ZpEditTextDialog titled(main.get(), ZpContent(S("Prompt")), S("abc"), true, S("Rename"),
                            ZpCharFilter::AllFilter(), false, false);
    EXPECT_NE(titled.GetInfo(), nullptr);
    EXPECT_NE(titled.GetCaptionType(), 0);
}

// The dialog layer's window manager answers the edits' error hook with an error box.
TEST_F(ZpMessageBoxTest, EditErrorsAreShownInAnErrorBox)
{
    // The next lines call through this pointer, so the test must stop here if no hook is
    // installed.
    ASSERT_NE(ZpGetEditHooks().showError, nullptr);
    std::string title;
    Script({[&] {
        title = ws->GetWindowState(ws->GetActiveWindow()).title.ToUTF8String();
        Key(kZpKeyReturn);
    }});
    // The hook returns only after the scripted Enter has closed its box, so the title is already
    // filled in on the next line.
    ZpGetEditHooks().showError(*main, S("The clipboard could not be read."));
    EXPECT_EQ(title, "Error");
}

TEST_F(ZpMessageBoxTest, ButtonRows)
{
    ZpControl window(nullptr, S("rows"));
    window.CreateWindow(main.get(), S("Rows"), true, ZpPoint{0, 0}, ZpSize{0, 0});
    // A requested size of 0 by 0 is raised to at least 1 by 1.
    EXPECT_GE(window.GetWidth(), 1);
    EXPECT_GE(window.GetHeight(), 1);
    EXPECT_EQ(window.GetControlType(), 2);
    ZpOkCancelRow row;
    // With false there is no Cancel button, and the single OK button is the default with modal
    // value 1.
    row.Create(&window, false);
    EXPECT_EQ(row.cancel, nullptr);
    EXPECT_TRUE(row.ok->IsDefault());
    EXPECT_EQ(row.ok->GetModalValue(), 1);
    // The added pair takes the bottom edge before the layouts already there; Enter presses neither.
    ZpControl panel(nullptr, S("panel"));
    ZpLayout* first = new ZpLayoutBottom(&panel);
    ZpAddOkCancelButtons(&panel, true);
    // The lines below index into the list, so its length is asserted first. The new layout stands
    // at index 0, ahead of the one that was there before.
    ASSERT_EQ(panel.GetLayouts().GetCount(), 2);
    EXPECT_NE(panel.GetLayouts()[0], first);
    for (ZpControl* child : panel.GetChildren())
        EXPECT_FALSE(static_cast<ZpButton*>(child)->IsDefault()) << child->GetName().ToUTF8String();
}

// The help button on a window without help shows the apology; F1 there shows nothing.
TEST_F(ZpMessageBoxTest, HelpWindowIsAtLeast400WideAndTitledInformation)
{
    auto* plain = new ZpControl(main.get(), S("plain"));
    std::string title;
    int32_t width = 0;
    std::string shown;
    Script({[&] {
        auto* window = static_cast<ZpViewerWindow*>(ws->GetActiveWindow());
        title = ws->GetWindowState(window).title.ToUTF8String();
        width = window->GetWidth();
        shown = static_cast<ZpControlContent*>(window->GetViewer()->GetTextControl())->GetContent()->mText.ToUTF8String();
        Key(kZpKeyReturn);
    }});
    // Mode 1 opens a window even for a control without help, and the call returns after the
    // scripted Enter.
    windows->ShowHelp(1, plain);
    EXPECT_EQ(title, "Information");
    EXPECT_GE(width, 400);
    EXPECT_EQ(shown, "Sorry, no help is defined for this control.");
    // Mode 0 with nothing to show opens no window (a window would wait for input and throw).
    Script({});
    windows->ShowHelp(0, plain);
    // Mode 1 without a control opens no window either; the empty script still applies here.
    windows->ShowHelp(1, nullptr);
}
