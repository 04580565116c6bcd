// The edits in each state, drawn by the default style pack into the headless window's back buffer
// (the caret does not blink there until the test clock moves): tests/golden/controls/*.png.
#include "zp_edit_test_window.h"

#include "gui/window/zp_window_system_headless.h"

namespace {

class ZpEditGoldenTest : public ZpEditTestWindow
{
protected:
    ZpWindowSystemHeadless* Headless() { return static_cast<ZpWindowSystemHeadless*>(ws); }

    void ExpectWindowGolden(const char* name)
    {
        window->Invalidate();
        Pump();
        ZpBitmap buffer;
        ASSERT_TRUE(ws->CopyWindowBitmap(window.get(), buffer));
        ZpExpectGoldenIn(buffer, "controls", name);
    }
};

} // namespace

TEST_F(ZpEditGoldenTest, EditsInEachState)
{
    ASSERT_NE(dynamic_cast<ZpWindowSystemHeadless*>(ws), nullptr);
    Add("plain", 10, 34, 140, 22, "Plain text");
    Add("hint", 10, 62, 140, 22)->SetHintText(S("Type a name"));
    Add("masked", 10, 90, 140, 22, "secret")->SetShowChar('*');
    Add("disabled", 10, 118, 140, 22, "Disabled")->SetEnabled(false);
    ZpEdit* readOnly = Add("readonly", 10, 146, 140, 22, "Read only");
    readOnly->SetReadOnly(true);
    Add("centred", 10, 174, 140, 22, "Centred")->SetCentreText(true);
    ZpEdit* selected = Add("selected", 166, 34, 144, 22, "Selected words");
    ZpMultiLineEdit* multi =
        Add<ZpMultiLineEdit>("multi", 166, 62, 144, 78, "First line\nA second line that wraps at the edge\nThird");
    auto* combo = Add<ZpComboEdit>("combo", 166, 146, 144, 22, "Choice");
    (void)combo;
    (void)multi;
    Show();
    ExpectWindowGolden("edit_states");

    // Focused: the caret at the end of a selection, the hint gone once its edit has the focus.
    selected->SetFocus();
    selected->SetSelection(0, 8);
    selected->SetCursorPosition(8);
    ExpectWindowGolden("edit_focused_selection");
    // The caret's blink phase flips on the test clock.
    Headless()->AdvanceClock(ZpEdit::kCaretBlinkMs);
    Pump();
    EXPECT_FALSE(selected->IsCaretShown());
    Headless()->AdvanceClock(ZpEdit::kCaretBlinkMs);
    Pump();
    EXPECT_TRUE(selected->IsCaretShown());
}

TEST_F(ZpEditGoldenTest, MultiLineEditScrolledToItsCaret)
{
    ZpMultiLineEdit* edit = Add<ZpMultiLineEdit>("multi", 10, 34, 150, 70);
    edit->SetWrapLines(false);
    std::string text;
    for (int i = 1; i <= 9; ++i)
        text += "Line number " + std::to_string(i) + (i == 5 ? " is much longer than the others" : "") + "\n";
    edit->SetText(S(text.c_str()));
    Show();
    edit->SetFocus();
    // Down to the long line, then to its end: the view follows the caret both ways.
    for (int i = 0; i < 4; ++i)
        Key(edit, 40);
    Key(edit, 35);
    EXPECT_EQ(edit->GetCursorLine(), 4);
    EXPECT_GT(edit->GetScrollX(), 0);
    EXPECT_GE(edit->GetCursorLine(), edit->GetFirstVisibleLine());
    EXPECT_LT(edit->GetCursorLine(), edit->GetFirstVisibleLine() + edit->GetVisibleLineCount());
    ExpectWindowGolden("edit_multiline_scrolled");
}
