// The edit controls in a window of the build's window system: typing, filters, limits, selection,
// masking, the clipboard, the context menu, line layout, the caret, XML and state.
#include "zp_edit_test_window.h"

#include "core/zp_exception.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_scroll_bar.h"
#include "gui/window/layouts/zp_xml_loader.h"
#include "gui/window/zp_clipboard.h"
#include "gui/window/zp_clipboard_test_util.h"
#include "gui/window/zp_clipboard_text.h"
#include "io/zp_xml_item.h"

#include <algorithm>

namespace {

constexpr uint8_t kShift = kZpModifierShift;
constexpr uint8_t kCtrl = kZpModifierCtrl;
// These are the Win32 virtual key codes, which the headless build uses as well.
constexpr uint32_t kBack = 8, kEnter = 13, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39, kDown = 40,
                   kDelete = 46;

void SetClipboard(const char* text)
{
    // The lambda returns a dummy 0 because WhileBusy passes on the result of what it runs, as
    // GetClipboard below uses it to hand back the text.
    ZpClipboardTest::WhileBusy([&] {
        ZpSetClipboardText(S(text));
        return 0;
    });
}

std::string GetClipboard()
{
    // When the call puts nothing into text, the result is an empty string, so tests that expect
    // "unchanged" first place a known text on the clipboard.
    return ZpClipboardTest::WhileBusy([] {
        ZpString text;
        ZpGetClipboardText(text);
        return U8(text);
    });
}

// Turns the line records into plain {start, length} pairs that can be compared with a table.
// "ab\n" gives {0, 2} and {3, 0}: the break at index 2 is counted in neither line.
std::vector<std::pair<int32_t, int32_t>> LinesOf(const ZpEdit& edit)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const ZpEdit::Line& line : edit.GetLines())
        out.emplace_back(line.start, line.length);
    return out;
}

using Pairs = std::vector<std::pair<int32_t, int32_t>>;
using Log = std::vector<std::string>;

class ZpEditTest : public ZpEditTestWindow
{
};

// Scripted answers of the menus layer.
int32_t sMenuAnswer = -1;
// The hooks below write what they were given into these globals, and the tests read them after the
// key or mouse event has run. They outlive a test, so ScriptedHooks resets them.
std::vector<ZpEditMenuItem> sMenuItems;
std::vector<ZpString> sChoices;
int32_t sChoicesShown = 0;
std::vector<std::string> sErrors;

// Replaces the menus for the lifetime of one object on the test's stack. The constructor clears
// what an earlier test recorded, and the destructor puts default hooks back even when an ASSERT
// leaves the test early.
struct ScriptedHooks
{
    ScriptedHooks()
    {
        sMenuAnswer = -1;
        sMenuItems.clear();
        sChoices.clear();
        sChoicesShown = 0;
        sErrors.clear();
        ZpEditHooks hooks;
        // Answers at once instead of opening a menu, so sMenuAnswer has to be set before the event
        // that asks. The answer is an index into items: 0 copy, 1 paste, 2 cut, 3 clear, and -1
        // for a cancelled menu.
        hooks.showContextMenu = [](ZpControl&, const std::vector<ZpEditMenuItem>& items, int32_t, int32_t) {
            sMenuItems = items;
            return sMenuAnswer;
        };
        // Here the answer is an index into texts. The counter tells a menu shown with an empty
        // list from one that was not shown, which sChoices alone could not.
        hooks.showChoices = [](ZpControl&, const std::vector<ZpString>& texts) {
            sChoices = texts;
            ++sChoicesShown;
            return sMenuAnswer;
        };
        hooks.showError = [](ZpControl&, const ZpString& message) { sErrors.push_back(U8(message)); };
        ZpSetEditHooks(hooks);
    }
    ~ScriptedHooks() { ZpSetEditHooks(ZpEditHooks()); }
};

// The flags come in menu order: copy, paste, cut, clear.
std::vector<bool> EnabledOf(const ZpEdit& edit)
{
    std::vector<bool> out;
    for (const ZpEditMenuItem& item : edit.GetContextMenuItems())
        out.push_back(item.enabled);
    return out;
}

} // namespace

TEST_F(ZpEditTest, TypingGoesThroughFilterAndLimitAndNotifiesPerAcceptedCharacter)
{
    ZpEdit* number = Add("number", 10, 10, 120, 22);
    number->SetFilter(ZpCharFilter::IntegerFilter());
    ZpEdit* limited = Add("limited", 10, 40, 120, 22, "abcd");
    limited->SetMaxLength(5);
    // The caret goes behind "abcd" so that typed characters are appended; with a limit of 5 there
    // is room for one more.
    limited->SetCursorPosition(4);
    ZpEdit* locked = Add("locked", 10, 70, 120, 22, "fixed");
    locked->SetReadOnly(true);
    Show();

    Type(number, "a1-b2");
    EXPECT_EQ(U8(number->GetText()), "1-2");
    // Five characters were typed, but the refused "a" and "b" post nothing, which leaves one event
    // each for "1", "-" and "2".
    EXPECT_EQ(TakeLog(), (Log{"notify number", "notify number", "notify number"}));

    Type(limited, "ef");
    EXPECT_EQ(U8(limited->GetText()), "abcde");
    Type(locked, "x");
    // The 0 means that the read-only edit did not take the key, unlike the 1 that a handled key
    // returns elsewhere in these tests.
    EXPECT_EQ(Key(locked, kBack), 0);
    EXPECT_EQ(U8(locked->GetText()), "fixed");
    // Control characters arrive as characters too (Backspace, Enter): never inserted.
    Type(limited, "\b\r");
    EXPECT_EQ(U8(limited->GetText()), "abcde");
    // The single event belongs to the "e". The "f" over the limit, the input to the locked edit
    // and the two control characters left no trace.
    EXPECT_EQ(TakeLog(), (Log{"notify limited"}));
}

TEST_F(ZpEditTest, PasteFiltersCutsToTheLimitAndTurnsBreaksIntoBlanks)
{
    ZpEdit* number = Add("number", 10, 10, 120, 22);
    number->SetFilter(ZpCharFilter::IntegerFilter());
    ZpEdit* limited = Add("limited", 10, 40, 120, 22, "abcd");
    limited->SetMaxLength(5);
    ZpEdit* single = Add("single", 10, 70, 120, 22);
    ZpMultiLineEdit* multi = Add<ZpMultiLineEdit>("multi", 140, 10, 160, 80);
    Show();

    SetClipboard("a1-b2");
    EXPECT_EQ(Key(number, 'V', kCtrl), 1);
    EXPECT_EQ(U8(number->GetText()), "1-2");
    SetClipboard("xyz");
    limited->SetCursorPosition(2);
    Key(limited, 'V', kCtrl);
    // Four characters against a limit of 5 leave room for one, so "x" goes in at position 2 and
    // "yz" is dropped. What is cut is the pasted text, not the "cd" behind the caret.
    EXPECT_EQ(U8(limited->GetText()), "abxcd");
    EXPECT_EQ(limited->GetCursorPosition(), 3);
    SetClipboard("one\r\ntwo\tthree");
    Key(single, 'V', kCtrl);
    // Each character is replaced separately: "\r\n" becomes two blanks and the tab becomes one.
    // The multi-line edit below keeps all three as they are.
    EXPECT_EQ(U8(single->GetText()), "one  two three");
    Key(multi, 'V', kCtrl);
    EXPECT_EQ(U8(multi->GetText()), "one\r\ntwo\tthree");
    // A paste posts one event for the whole text, where typing posts one per accepted character.
    EXPECT_EQ(TakeLog(), (Log{"notify number", "notify limited", "notify single", "notify multi"}));

    // At the limit a multi-line edit takes no line feed either.
    multi->SetMaxLength(multi->GetTextLength());
    // The key still counts as handled although nothing is inserted.
    EXPECT_EQ(Key(multi, kEnter), 1);
    EXPECT_EQ(U8(multi->GetText()), "one\r\ntwo\tthree");
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ZpEditTest, SetTextReplacesATextThatDiffersOnlyInCaseAndPostsNothing)
{
    ZpEdit* edit = Add("edit", 10, 10, 120, 22, "Hello");
    Show();
    edit->SetCursorPosition(5);
    // A comparison that ignores case would take this for the same text and keep "Hello".
    edit->SetText(S("HELLO"));
    EXPECT_EQ(U8(edit->GetText()), "HELLO");
    // The accented letter replaces a plain E at the same length, so neither the length nor the
    // other letters give the change away.
    edit->SetText(S("H\u00c9LLO"));
    EXPECT_EQ(U8(edit->GetText()), "H\u00c9LLO");
    edit->SetText(S("Hi"));
    EXPECT_EQ(U8(edit->GetText()), "Hi");
    // The caret stood at 5, behind the end of the new text, and is pulled back to its length of 2.
    EXPECT_EQ(edit->GetCursorPosition(), 2);
    // No limit check for the program's own text.
    edit->SetMaxLength(3);
    edit->SetText(S("longer text"));
    EXPECT_EQ(U8(edit->GetText()), "longer text");
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ZpEditTest, KeysMoveTheCaretAndShiftSelects)
{
    ZpEdit* edit = Add("edit", 10, 10, 200, 22, "hello world");
    Show();
    Key(edit, kEnd);
    EXPECT_EQ(edit->GetCursorPosition(), 11);
    Key(edit, kLeft, kShift);
    Key(edit, kLeft, kShift);
    int32_t first = 0, last = 0;
    edit->GetSelection(first, last);
    // The second value is the last selected character, not the position behind it: with the caret
    // moved from 11 to 9, the characters 9 and 10 ("ld") are selected.
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(9, 10));
    // Left without Shift goes to the selection's smaller end, Right to its larger one.
    Key(edit, kLeft);
    EXPECT_EQ(edit->GetCursorPosition(), 9);
    EXPECT_FALSE(edit->HasSelection());
    // From 9 this selects the characters 0 to 8. Right then lands on 9, just behind the last
    // selected one, and not one further.
    Key(edit, kHome, kShift);
    Key(edit, kRight);
    EXPECT_EQ(edit->GetCursorPosition(), 9);
    Key(edit, kHome);
    Key(edit, kLeft);
    EXPECT_EQ(edit->GetCursorPosition(), 0);
    // Up and Down belong to the focus ring in a single-line edit.
    EXPECT_EQ(Key(edit, kUp), 1);
    EXPECT_EQ(edit->GetCursorPosition(), 0);

    // Ctrl+A then Delete: empty, one notify event.
    Key(edit, 'A', kCtrl);
    edit->GetSelection(first, last);
    // Eleven characters are selected, with the last at index 10.
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(0, 10));
    Key(edit, kDelete);
    EXPECT_EQ(U8(edit->GetText()), "");
    EXPECT_EQ(TakeLog(), (Log{"notify edit"}));
    // Nothing to delete: no change, no event.
    Key(edit, kDelete);
    Key(edit, kBack);
    // With an empty text both keys have nothing to remove, and an event here would report a change
    // that did not happen.
    EXPECT_TRUE(TakeLog().empty());
}

// Both edits end up with the characters 2 to 4 ("cde") selected, but the caret stands at 5 in one
// and at 2 in the other. Backspace in the first and Delete in the second must remove the same
// three characters and leave the caret at 2.
TEST_F(ZpEditTest, DeletingASelectionIsTheSameInEitherDirection)
{
    ZpEdit* forward = Add("forward", 10, 10, 200, 22, "abcdefgh");
    ZpEdit* backward = Add("backward", 10, 40, 200, 22, "abcdefgh");
    Show();
    Key(forward, kHome);
    Key(forward, kRight);
    Key(forward, kRight);
    Key(forward, kRight, kShift);
    Key(forward, kRight, kShift);
    Key(forward, kRight, kShift);
    Key(backward, kEnd);
    for (int i = 0; i < 3; ++i)
        Key(backward, kLeft);
    Key(backward, kLeft, kShift);
    Key(backward, kLeft, kShift);
    Key(backward, kLeft, kShift);
    Key(forward, kBack);
    Key(backward, kDelete);
    EXPECT_EQ(U8(forward->GetText()), "abfgh");
    EXPECT_EQ(U8(backward->GetText()), "abfgh");
    EXPECT_EQ(forward->GetCursorPosition(), 2);
    EXPECT_EQ(backward->GetCursorPosition(), 2);
}

TEST_F(ZpEditTest, EnterPostsTheEnterEventOnlyWhenSomebodyListens)
{
    ZpEdit* edit = Add("edit", 10, 10, 200, 22, "abc");
    Show();
    // Without a listener the edit returns 0, so the key stays free for somebody else; the same key
    // returns 1 once a recorder is connected.
    EXPECT_EQ(Key(edit, kEnter), 0);
    ZpEventRecorder enter;
    edit->GetEnterEvent().Connect(&enter, &ZpEventRecorder::OnNotify);
    EXPECT_EQ(Key(edit, kEnter), 1);
    // The event is posted, not sent at once, so the log is filled only when the messages are
    // pumped.
    Pump();
    EXPECT_EQ(enter.log, (Log{"notify edit"}));
    // Enter leaves the text alone in a single-line edit, so the recorder of the notify events has
    // nothing.
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(U8(edit->GetText()), "abc");
}

TEST_F(ZpEditTest, MouseClickDragAndDoubleClickSelect)
{
    ZpEdit* edit = Add("edit", 10, 10, 220, 22, "alpha-beta gamma");
    Show();
    const int32_t y = MidY(edit);
    // A click at the middle of a character's cell puts the caret before it.
    auto at = [&](int32_t index) { return (XOfIndex(edit, index) + XOfIndex(edit, index + 1)) / 2; };
    Mouse(edit, ZpSystemEvent::kLeftDown, at(3), y);
    EXPECT_EQ(edit->GetCursorPosition(), 3);
    // The move carries the held left button as a modifier, which is what makes it part of a drag.
    Mouse(edit, ZpSystemEvent::kMouseMove, at(8), y, kZpModifierLeftButton);
    Mouse(edit, ZpSystemEvent::kLeftUp, at(8), y);
    int32_t first = 0, last = 0;
    edit->GetSelection(first, last);
    // The caret went from 3 to 8, so the last selected character is 7.
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(3, 7));
    // Shift+click extends from the selection's start.
    Mouse(edit, ZpSystemEvent::kLeftDown, at(1), y, kShift);
    edit->GetSelection(first, last);
    // The old start, 3, stays fixed while the caret goes to 1. The selection now lies before it
    // and covers the characters 1 and 2.
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(1, 2));
    Mouse(edit, ZpSystemEvent::kLeftUp, at(1), y);

    // A double click on the first letter of "beta" (after the hyphen) selects "beta" only.
    Mouse(edit, ZpSystemEvent::kLeftDoubleClick, XOfIndex(edit, 6) + 1, y);
    edit->GetSelection(first, last);
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(6, 9));
    Key(edit, 'C', kCtrl);
    EXPECT_EQ(GetClipboard(), "beta");
    // A selection set by the program beyond either end copies the text it covers.
    edit->SetSelection(-5, 3);
    Key(edit, 'C', kCtrl);
    // SetSelection takes the position behind the last character, while GetSelection reports the
    // last character itself. The range -5 to 3 therefore covers the indexes 0 to 2, "alp".
    EXPECT_EQ(GetClipboard(), "alp");
    edit->SetSelection(12, 99);
    Key(edit, 'C', kCtrl);
    // The end 99 is cut to the text length of 16, which leaves the indexes 12 to 15.
    EXPECT_EQ(GetClipboard(), "amma");
    // Left of the text the caret goes to 0.
    Mouse(edit, ZpSystemEvent::kLeftDown, edit->GetOriginX() - 5, y);
    EXPECT_EQ(edit->GetCursorPosition(), 0);
    Mouse(edit, ZpSystemEvent::kLeftUp, edit->GetOriginX() - 5, y);
    // Moving the caret, selecting and copying do not change the text, so no notify event may have
    // been posted.
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ZpEditTest, MaskedEditShowsItsCharacterAndKeepsTheTextOffClipboardAndState)
{
    ZpEdit* edit = Add("secret", 10, 10, 200, 22, "sesame");
    edit->SetShowChar('*');
    Show();
    EXPECT_EQ(U8(edit->GetDisplayText()), "******");
    // A known text is placed first, so that a copy from the masked edit would show up as a
    // replaced "before".
    SetClipboard("before");
    Key(edit, 'A', kCtrl);
    Key(edit, 'C', kCtrl);
    EXPECT_EQ(GetClipboard(), "before");
    // The whole text is selected, yet copy and cut are disabled because both would reveal it.
    // Paste and clear do not, and remain enabled.
    EXPECT_EQ(EnabledOf(*edit), (std::vector<bool>{false, true, false, true}));
    // Runs the cut command directly, past the menu: the command itself has to refuse, not just its
    // entry.
    edit->RunContextCommand(2);
    EXPECT_EQ(U8(edit->GetText()), "sesame");
    ZpXmlItem state(S("secret"));
    // Saving still succeeds; the text is simply left out of the record.
    EXPECT_TRUE(edit->SaveState(state));
    EXPECT_FALSE(state.HasAttribute(S("text")));
    // Hit tests measure the masking characters.
    Mouse(edit, ZpSystemEvent::kLeftDown, XOfIndex(edit, 4) + 1, MidY(edit));
    EXPECT_EQ(edit->GetCursorPosition(), 4);
}

TEST_F(ZpEditTest, ContextMenuEntriesAndCommands)
{
    ScriptedHooks hooks;
    ZpEdit* edit = Add("edit", 10, 10, 200, 22, "cut me");
    ZpEdit* locked = Add("locked", 10, 40, 200, 22, "read");
    locked->SetReadOnly(true);
    Show();
    struct Case
    {
        ZpEdit* edit;
        bool select;
        bool clipboard;
        std::vector<bool> enabled; // copy, paste, cut, clear
    };
    // Copy and cut need a selection, and copy, paste and cut need the clipboard to be allowed.
    // Cut, paste and clear also need an edit that can be written to, so the locked edit has copy
    // at most.
    const Case cases[] = {
        {edit, false, true, {false, true, false, true}},   {edit, true, true, {true, true, true, true}},
        {edit, true, false, {false, false, false, true}},  {locked, true, true, {true, false, false, false}},
        {locked, false, true, {false, false, false, false}},
    };
    for (const Case& c : cases)
    {
        c.edit->SetClipboardAllowed(c.clipboard);
        // An end of -1 leaves nothing selected.
        c.edit->SetSelection(c.select ? 0 : 0, c.select ? 3 : -1);
        EXPECT_EQ(EnabledOf(*c.edit), c.enabled) << U8(c.edit->GetName()) << " " << c.select << c.clipboard;
    }
    // The last case for this edit switched the clipboard off, and the cut and paste below need it
    // again.
    edit->SetClipboardAllowed(true);
    const std::vector<ZpEditMenuItem> items = edit->GetContextMenuItems();
    // Stops the test here if the count is wrong, since the next checks index four entries.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(U8(items[0].caption) + U8(items[1].caption) + U8(items[2].caption) + U8(items[3].caption),
              "CopyPasteCutClear");
    EXPECT_EQ(std::string(items[0].icon) + items[1].icon + items[2].icon + items[3].icon,
              "clipboardcopyclipboardpastedeletecancel");

    // Cut puts the selection on the clipboard, then removes it.
    SetClipboard("old");
    // The range 0 to 4 covers the four characters "cut ", blank included, and leaves "me".
    edit->SetSelection(0, 4);
    sMenuAnswer = 2;
    Mouse(edit, ZpSystemEvent::kRightDown, 30, 20);
    Mouse(edit, ZpSystemEvent::kRightUp, 30, 20);
    EXPECT_EQ(sMenuItems.size(), 4u);
    EXPECT_EQ(GetClipboard(), "cut ");
    EXPECT_EQ(U8(edit->GetText()), "me");
    EXPECT_EQ(TakeLog(), (Log{"notify edit"}));
    // Paste, then Clear; a cancelled menu changes nothing.
    sMenuAnswer = 1;
    // The cut left the caret at 0, so pasting "cut " there restores the original text.
    edit->RunContextCommand(1);
    EXPECT_EQ(U8(edit->GetText()), "cut me");
    sMenuAnswer = -1;
    Mouse(edit, ZpSystemEvent::kRightUp, 30, 20);
    EXPECT_EQ(U8(edit->GetText()), "cut me");
    // Clear empties the whole text without needing a selection.
    edit->RunContextCommand(3);
    EXPECT_EQ(U8(edit->GetText()), "");
    // One event is from the paste and one from the clear; the cancelled menu in between posted
    // none.
    EXPECT_EQ(TakeLog(), (Log{"notify edit", "notify edit"}));
    // Disabled commands do nothing.
    locked->RunContextCommand(3);
    EXPECT_EQ(U8(locked->GetText()), "read");
}

TEST_F(ZpEditTest, LinesWithAndWithoutWrapping)
{
    ZpMultiLineEdit* edit = Add<ZpMultiLineEdit>("multi", 10, 10, 200, 120);
    Show();
    edit->SetWrapLines(false);
    struct Case
    {
        const char* text;
        Pairs lines;
    };
    // A break ends its line and is counted in neither. "a\n\nbc" has breaks at 1 and 2, so its
    // lines start at 0, 2 and 3, the middle one empty. An empty text still has one line.
    const Case plain[] = {{"ab\n", {{0, 2}, {3, 0}}},
                          {"ab", {{0, 2}}},
                          {"", {{0, 0}}},
                          {"a\n\nbc", {{0, 1}, {2, 0}, {3, 2}}}};
    for (const Case& c : plain)
    {
        edit->SetText(S(c.text));
        EXPECT_EQ(LinesOf(*edit), c.lines) << c.text;
    }
    EXPECT_TRUE(edit->GetHorizontalBar()->IsVisible());
    EXPECT_TRUE(edit->GetVerticalBar()->IsVisible());

    // Wrapping with room for five "a": the blank between the words belongs to neither line.
    ZpFont* font = edit->GetMeasureFont();
    ASSERT_NE(font, nullptr);
    const ZpRect text = edit->GetTextRect(edit->GetClientRect());
    const int32_t room = font->GetTextWidth(S("aaaaa"));
    // Takes the surplus off the edit's width, so that borders and the scroll bar keep their share.
    // If the text area were 180 wide and five "a" took 40, the edit would shrink by 140, from 200
    // to 60.
    edit->SetSize(edit->GetWidth() - (text.right - text.left - room), edit->GetHeight());
    edit->SetWrapLines(true);
    window->RelayoutWindow();
    const ZpRect wrapped = edit->GetTextRect(edit->GetClientRect());
    // The table below holds only if the text area is exactly five "a" wide, so any other width
    // ends the test here.
    ASSERT_EQ(wrapped.right - wrapped.left, room);
    // In "aaa aaaaa" the line breaks at the blank, index 3, which is dropped, and the next line
    // starts at 4. Eleven "a" have no blank to break at and are cut into 5, 5 and 1.
    const Case wrap[] = {{"aaa aaaaa", {{0, 3}, {4, 5}}},
                         {"aaaaaaaaaaa", {{0, 5}, {5, 5}, {10, 1}}},
                         {"aa\n", {{0, 2}, {3, 0}}},
                         {"aa\naa", {{0, 2}, {3, 2}}}};
    for (const Case& c : wrap)
    {
        edit->SetText(S(c.text));
        EXPECT_EQ(LinesOf(*edit), c.lines) << c.text;
    }
    // Wrapped lines fit the width, so the horizontal bar goes away; without wrapping it was shown
    // even for short texts.
    EXPECT_FALSE(edit->GetHorizontalBar()->IsVisible());

    ZpEdit* single = Add("single", 10, 150, 100, 22, "one line");
    // The single-line edit was added after the window was shown, so it needs a layout before its
    // bars can be checked.
    window->RelayoutWindow();
    EXPECT_FALSE(single->GetVerticalBar()->IsVisible());
    EXPECT_FALSE(single->GetHorizontalBar()->IsVisible());
}

TEST_F(ZpEditTest, CaretLinesAndVerticalMoves)
{
    ZpMultiLineEdit* edit = Add<ZpMultiLineEdit>("multi", 10, 10, 200, 120, "ab\ncd");
    Show();
    edit->SetCursorPosition(2);
    // Position 2 lies before the line feed and still belongs to the first line; position 3, behind
    // it, belongs to the second.
    EXPECT_EQ(edit->GetCursorLine(), 0);
    edit->SetCursorPosition(3);
    EXPECT_EQ(edit->GetCursorLine(), 1);

    // The lines start at 0, 15 and 17, and the text is 29 characters long, which gives the
    // positions expected below.
    edit->SetText(S("wide line here\nx\nanother line"));
    edit->SetCursorPosition(4);
    Key(edit, kDown);
    // "x" is narrower than "wide": the caret goes to its end.
    EXPECT_EQ(edit->GetCursorPosition(), 16);
    Key(edit, kDown);
    // The column of the first line is not kept: from behind the "x" the caret goes to the nearest
    // place below, behind the first letter of "another".
    EXPECT_EQ(edit->GetCursorPosition(), 18);
    Key(edit, kDown);
    // There is no line below the last one, so the caret stays.
    EXPECT_EQ(edit->GetCursorPosition(), 18);
    Key(edit, kEnd);
    EXPECT_EQ(edit->GetCursorPosition(), 29);
    Key(edit, kHome, kShift);
    int32_t first = 0, last = 0;
    edit->GetSelection(first, last);
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(17, 28));
    Key(edit, kUp);
    // Up starts from the caret at 17, the start of the last line, and reaches the start of the "x"
    // line. It also drops the selection, as the Enter that follows replaces nothing.
    EXPECT_EQ(edit->GetCursorPosition(), 15);
    // Enter inserts a line feed.
    Key(edit, kEnter);
    EXPECT_EQ(U8(edit->GetText()), "wide line here\n\nx\nanother line");
    EXPECT_EQ(edit->GetLines().size(), 4u);
    // Only the Enter changed the text by user input; SetText and the caret moves post nothing.
    EXPECT_EQ(TakeLog(), (Log{"notify multi"}));
}

// A multi-line edit squeezed to nothing (as a collapsed or not yet laid-out one is) still has its
// line records: every key, hit test and drawing step finds a line.
TEST_F(ZpEditTest, NarrowMultiLineEditKeepsALine)
{
    ZpMultiLineEdit* narrow = Add<ZpMultiLineEdit>("narrow", 10, 10, 100, 60, "some words\nand more");
    ZpMultiLineEdit* flat = Add<ZpMultiLineEdit>("flat", 10, 80, 100, 60, "text\nlines");
    Show();
    narrow->SetSize(0, 40);
    flat->SetSize(0, 0);
    for (ZpMultiLineEdit* edit : {narrow, flat})
    {
        SCOPED_TRACE(U8(edit->GetName()));
        edit->UpdateVisibleRects();
        const ZpRect rect = edit->GetTextRect(edit->GetClientRect());
        // Borders and scroll bar take more than the whole width, so the right edge lies left of
        // the left edge. The check makes sure that this case is really reached.
        ASSERT_LT(rect.right - rect.left, 0);
        // The line feed alone splits the text: a width below zero must not cause further wrapping
        // or lose a line.
        EXPECT_EQ(LinesOf(*edit).size(), 2u);
        for (uint32_t key : {kEnd, kDown, kUp, kHome, 33u, 34u, kRight, kDelete, kBack})
            Key(edit, key);
        edit->SetCursorPosition(edit->GetTextLength());
        // The keys above may have deleted characters, but the line feed is still there, so the end
        // of the text is in the second line.
        EXPECT_EQ(edit->GetCursorLine(), 1);
        // The point lies far below the last line and outside the squeezed edit, so the index has
        // to be held between 0 and the text length.
        const int32_t index = edit->GetCharIndexAt(edit->GetOriginX() + 50, edit->GetOriginY() + 500);
        EXPECT_GE(index, 0);
        EXPECT_LE(index, edit->GetTextLength());
        edit->SetText(S(""));
        EXPECT_EQ(LinesOf(*edit), (Pairs{{0, 0}}));
        Key(edit, kDown);
    }
    // Draws both edits in their squeezed state. There is nothing to compare; the step passes if
    // drawing gets through.
    window->Invalidate();
    Pump();
}

TEST_F(ZpEditTest, SingleLineScrollsOneCharacterAtATimeToShowTheCaret)
{
    ZpEdit* edit = Add("edit", 10, 10, 60, 22, "abcdefghijklmnopqrstuvwxyz");
    Show();
    ZpFont* font = edit->GetMeasureFont();
    const ZpRect text = edit->GetTextRect(edit->GetClientRect());
    const int32_t width = text.right - text.left;
    Key(edit, kEnd);
    const int32_t first = edit->GetScrollX();
    ASSERT_GT(first, 0);
    const ZpString all = edit->GetText();
    // In a single-line edit the scroll position counts characters, so it serves as an index here.
    // The rest of the text from there fits the width, and with one more character in front, as
    // checked next, it would not: the view scrolled no further than needed.
    EXPECT_LE(font->GetTextWidth(all, first, 26 - first), width);
    EXPECT_GT(font->GetTextWidth(all, first - 1, 27 - first), width);
    // A click left of the text walks back over the hidden characters.
    const int32_t w = font->GetTextWidth(all, first - 1, 1);
    // The point is one pixel inside the cell of the first hidden character, which would stand
    // directly left of the text area.
    EXPECT_EQ(edit->GetCharIndexAt(edit->GetOriginX() + text.left - w + 1, MidY(edit)), first - 1);
    Key(edit, kHome);
    EXPECT_EQ(edit->GetScrollX(), 0);
}

TEST_F(ZpEditTest, XmlAttributesAndHelp)
{
    ZpXmlItem root(S("root"));
    ZpXmlItem* item = root.AddSubItem(S("edit"));
    for (auto [name, value] : {std::pair{"text", "12345678"}, {"maxlength", "6"}, {"filter", "int"}, {"cursorpos", "3"},
                               {"selectionstart", "1"}, {"showchar", "#x"}, {"readonly", "1"}})
        item->SetAttribute(S(name), S(value));
    ZpXmlItem* multi = root.AddSubItem(S("multilineedit"));
    multi->SetAttribute(S("wraplines"), S("0"));
    // An unknown filter name does not fail; the edit ends up with the filter that accepts
    // everything.
    multi->SetAttribute(S("filter"), S("anything"));
    multi->SetAttribute(S("text"), S("a\nb"));
    ZpControl::LoadChildren(window.get(), root, false);
    ASSERT_EQ(window->GetChildCount(), 2);
    auto* edit = dynamic_cast<ZpEdit*>(window->GetChild(0));
    auto* lines = dynamic_cast<ZpMultiLineEdit*>(window->GetChild(1));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(lines, nullptr);
    // The limit comes before the text, and the program's text is not cut.
    EXPECT_EQ(U8(edit->GetText()), "12345678");
    EXPECT_EQ(edit->GetMaxLength(), 6);
    EXPECT_EQ(edit->GetCursorPosition(), 3);
    EXPECT_EQ(edit->GetSelectionStart(), 1);
    // The XML gives a start but no end, so the end stays at -1, which means no selection.
    EXPECT_EQ(edit->GetSelectionEnd(), -1);
    // Only the first character of the attribute "#x" is used.
    EXPECT_EQ(edit->GetShowChar(), u'#');
    EXPECT_TRUE(edit->IsReadOnly());
    // Compares addresses, not behaviour: the edit has to refer to the one shared filter object.
    EXPECT_EQ(&edit->GetFilter(), &ZpCharFilter::IntegerFilter());
    EXPECT_EQ(edit->GetControlType(), int32_t(ZpControlType::kEdit));
    EXPECT_EQ(edit->GetLayoutRatioY(), 0);
    EXPECT_EQ(edit->GetPlasticity(), 1);
    EXPECT_EQ(edit->GetCursor(0, 0), int32_t(ZpStdCursor::kIbeam));
    EXPECT_TRUE(lines->IsMultiLine());
    EXPECT_FALSE(lines->IsWrapLines());
    EXPECT_EQ(&lines->GetFilter(), &ZpCharFilter::AllFilter());
    EXPECT_EQ(lines->GetLayoutRatioY(), 100);
    EXPECT_EQ(lines->GetPlasticity(), 3);

    ZpXmlItem help(S("help"));
    edit->GetHelpRecord(help);
    EXPECT_EQ(U8(help.GetAttribute(S("controlname"), ZpString())), "Edit");
    // Guards the access to the fourth entry below.
    ASSERT_EQ(help.GetSubItemCount(), 5);
    EXPECT_EQ(U8(help.GetSubItem(3)->GetValue()), "<control>Ctrl+A</control> selects the whole text.");
    EXPECT_TRUE(edit->HasTypeHelp());
}

TEST_F(ZpEditTest, StateSavesAndLoadsTheTextWithoutNotifying)
{
    ZpEdit* edit = Add("edit", 10, 10, 200, 22, "saved text");
    Show();
    ZpXmlItem state(S("edit"));
    EXPECT_TRUE(edit->SaveState(state));
    EXPECT_EQ(U8(state.GetAttribute(S("text"), ZpString())), "saved text");
    edit->SetText(S("other, and a longer one"));
    // The caret and the selection are put behind the tenth character on purpose. "saved text" has
    // only ten, so loading it has to pull both back.
    edit->SetCursorPosition(20);
    edit->SetSelection(15, 22);
    struct Loaded : ZpEventTarget
    {
        void On(const ZpOnNotifyParams& p) { senders.push_back(p.sender); }
        std::vector<ZpObject*> senders;
    } loaded;
    edit->GetStateLoadedCallback().Connect(&loaded, &Loaded::On);
    edit->LoadState(state);
    EXPECT_EQ(U8(edit->GetText()), "saved text");
    EXPECT_LE(edit->GetCursorPosition(), 10);
    EXPECT_LE(edit->GetSelectionEnd(), 10);
    // There is no pump between loading and this check, so the callback has to run inside
    // LoadState, once and with the edit as its sender.
    EXPECT_EQ(loaded.senders, (std::vector<ZpObject*>{edit}));
    ZpXmlItem empty(S("edit"));
    edit->LoadState(empty);
    // A state without a text attribute leaves the text alone instead of emptying it.
    EXPECT_EQ(U8(edit->GetText()), "saved text");
    EXPECT_TRUE(TakeLog().empty());
    // The edit outlives this function but loaded does not, so the connection is taken off before
    // the target goes out of scope.
    edit->GetStateLoadedCallback().Disconnect(&loaded);
}

TEST_F(ZpEditTest, FiltersAcceptTheirCharacterClasses)
{
    struct Case
    {
        const ZpCharFilter::Interface& filter;
        // The characters of the probe that the filter lets through, in the order of the probe.
        const char* accepted;
        uint8_t kind;
    };
    const Case cases[] = {{ZpCharFilter::AllFilter(), " !-.09AFGZafgz~", 23},
                          {ZpCharFilter::LettersFilter(), "AFGZafgz", 1},
                          {ZpCharFilter::AlphaFilter(), " -.09AFGZafgz", 7},
                          {ZpCharFilter::AlphaStrictFilter(), "09AFGZafgz", 3},
                          {ZpCharFilter::IntegerHexaFilter(), "09AFaf", 10},
                          {ZpCharFilter::IntegerFilter(), "-09", 2},
                          {ZpCharFilter::FloatFilter(), "-.09", 6}};
    // The probe holds the ends of the digit and letter ranges. F and G tell hexadecimal letters
    // from the others, and "!" and "~" pass through the accept-all filter alone.
    const std::string probe = " !-.09AFGZafgz~";
    for (const Case& c : cases)
    {
        std::string got;
        for (char ch : probe)
            if (c.filter.Accept(char16_t(ch)))
                got.push_back(ch);
        EXPECT_EQ(got, c.accepted);
        uint8_t kind = 0;
        c.filter.GetKind(kind);
        EXPECT_EQ(kind, c.kind);
    }
    // The accented letter is refused although it is a letter, since this filter takes unaccented
    // ones; the accept-all filter lets it pass.
    EXPECT_FALSE(ZpCharFilter::AlphaFilter().Accept(u'\u00e9'));
    EXPECT_TRUE(ZpCharFilter::AllFilter().Accept(u'\u00e9'));
}

TEST_F(ZpEditTest, ComboEditTakesItsChoicesFromXmlAndPutsTheChosenTextIn)
{
    ScriptedHooks hooks;
    ZpXmlItem root(S("root"));
    ZpXmlItem* plain = root.AddSubItem(S("comboedit"));
    plain->SetAttribute(S("text"), S("start"));
    ZpXmlItem* choices = root.AddSubItem(S("comboedit"));
    ZpXmlItem* items = choices->AddSubItem(S("items"));
    for (const char* text : {"first", "second", "third"})
        items->AddSubItem(S("item"))->SetAttribute(S("text"), S(text));
    // An element with another name is ignored, while the "item" without a text below still counts
    // and gives an empty choice.
    items->AddSubItem(S("other"))->SetAttribute(S("text"), S("skipped"));
    items->AddSubItem(S("item"));
    ZpControl::LoadChildren(window.get(), root, false);
    ASSERT_EQ(window->GetChildCount(), 2);
    auto* empty = dynamic_cast<ZpComboEdit*>(window->GetChild(0));
    auto* combo = dynamic_cast<ZpComboEdit*>(window->GetChild(1));
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(combo, nullptr);
    combo->SetPosition(10, 40);
    combo->SetSize(150, 22);
    // The XML loader made this control, so the recorder has to be connected here by hand.
    combo->GetNotifyEvent().Connect(&recorder, &ZpEventRecorder::OnNotify);
    Show();

    // No "items": an empty menu; Up opens it, a cancel leaves the text.
    EXPECT_TRUE(empty->GetItems().empty());
    empty->SetCursorPosition(2);
    EXPECT_EQ(Key(empty, kUp), 1);
    // The menu is asked for even though there are no choices, and the scripted -1 then cancels it.
    EXPECT_EQ(sChoicesShown, 1);
    EXPECT_TRUE(sChoices.empty());
    EXPECT_EQ(U8(empty->GetText()), "start");
    EXPECT_EQ(empty->GetCursorPosition(), 2);

    std::vector<std::string> texts;
    for (const ZpString& t : combo->GetItems())
        texts.push_back(U8(t));
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "second", "third", ""}));
    sMenuAnswer = 1;
    Key(combo, kDown);
    // The answer 1 picks the second entry, and its text replaces whatever the edit held.
    EXPECT_EQ(U8(combo->GetText()), "second");
    EXPECT_FALSE(combo->HasSelection());
    // Typing is an edit's; the button opens the menu too.
    Key(combo, kEnd);
    Type(combo, "!");
    EXPECT_EQ(U8(combo->GetText()), "second!");
    // The one event comes from the typed "!". Putting in the chosen "second" before it posted
    // none.
    EXPECT_EQ(TakeLog(), (Log{"notify " + U8(combo->GetName())}));
    ZpButton* button = combo->GetMenuButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(U8(button->GetName()), "Menu");
    EXPECT_GT(button->GetWidth(), 0);
    const ZpRect text = combo->GetTextRect(combo->GetClientRect());
    // The text area has to end before the button, or long text would run beneath it.
    EXPECT_LT(text.right, button->GetPosX());
    sMenuAnswer = 2;
    ZpOnClickParams click{nullptr, button, 0, 0};
    // Fires the button's event directly, so neither a mouse position nor a pump is involved.
    button->GetButtonClickEvent().Fire(click);
    EXPECT_EQ(U8(combo->GetText()), "third");
    // Counts the Up in the empty combo, the Down in this one and the button; End and typing opened
    // no menu.
    EXPECT_EQ(sChoicesShown, 3);

    ZpXmlItem help(S("help"));
    combo->GetHelpRecord(help);
    EXPECT_EQ(U8(help.GetAttribute(S("controlname"), ZpString())), "Combo-edit");
    EXPECT_EQ(help.GetSubItemCount(), 6);
}

TEST_F(ZpEditTest, WheelAndScrollBarMoveTheViewOfAMultiLineEdit)
{
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "line " + std::to_string(i) + "\n";
    ZpMultiLineEdit* edit = Add<ZpMultiLineEdit>("multi", 10, 10, 160, 80, text.c_str());
    ZpEdit* single = Add("single", 10, 100, 160, 22, "one line");
    Show();
    ZpScrollBar* bar = edit->GetVerticalBar();
    ASSERT_TRUE(bar->IsVisible());
    // The text ends with a line feed, so its 20 written lines are followed by an empty one. The
    // maximum is the index of that last line, 20.
    EXPECT_EQ(bar->GetMaximum(), 20);
    EXPECT_EQ(bar->GetPageSize(), edit->GetVisibleLineCount());
    ZpSystemEvent wheel;
    wheel.type = ZpSystemEvent::kMouseWheel;
    wheel.wheelDelta = -120;
    // The event goes straight to the edit, and the 1 says that it was used, so a parent has no
    // need to scroll as well.
    EXPECT_EQ(edit->OnEvent(wheel), 1);
    Pump();
    EXPECT_EQ(edit->GetFirstVisibleLine(), bar->GetPosition());
    EXPECT_GT(edit->GetFirstVisibleLine(), 0);
    bar->SetPosition(100, true);
    Pump();
    EXPECT_EQ(edit->GetFirstVisibleLine(), 21 - edit->GetVisibleLineCount());
    // The caret moved to the top brings the view back.
    edit->SetCursorPosition(0);
    edit->EnsureCursorVisible();
    EXPECT_EQ(edit->GetFirstVisibleLine(), 0);
    // The bar has to follow when the caret moves the view, just as the view followed the bar
    // above.
    EXPECT_EQ(bar->GetPosition(), 0);
    // A single-line edit leaves the wheel to its parent.
    EXPECT_EQ(single->OnEvent(wheel), 0);
    EXPECT_TRUE(TakeLog().empty());
}
