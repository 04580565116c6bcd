/*
 * Edits one string through a caret index and a pair of selection indices. OnEvent takes the tree
 * write lock and hands keys, characters and mouse events to their handlers. An edit by the user
 * changes the text first, then rebuilds the lines, scrolls to the caret, repaints and posts a
 * notification. The caret lies between 0 and the text length, and a selection end of -1 means that
 * nothing is selected. Menus and error messages go through hooks that the application installs,
 * and without a hook they do not appear.
 */
#include "gui/controls/zp_edit.h"

#include "core/zp_exception.h"
#include "core/zp_translation.h"
#include "graphics/zp_drawer.h"
#include "graphics/zp_font.h"
#include "gui/controls/zp_control_helpers.h"
#include "gui/controls/zp_scroll_bar.h"
#include "gui/styles/zp_base_style.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_clipboard_text.h"
#include "gui/window/zp_windows.h"
#include "io/zp_xml_item.h"

#include <algorithm>

namespace
{

ZpString Text(const char* text)
{
    return ZpString::FromText(text);
}

bool InRange(char16_t c, char16_t low, char16_t high)
{
    return c >= low && c <= high;
}

bool IsLetter(char16_t c)
{
    return InRange(c, 'a', 'z') || InRange(c, 'A', 'Z');
}

bool IsDigit(char16_t c)
{
    return InRange(c, '0', '9');
}

bool IsWordChar(char16_t c)
{
    // Folding comes first so that an accented letter counts as its base letter. Other characters
    // such as a hyphen end a word.
    const char16_t folded = ZpString::FoldAccent(c);
    return IsLetter(folded) || IsDigit(folded);
}

// Virtual keys of the edit.
constexpr uint32_t kKeyBack = 8;
constexpr uint32_t kKeySpace = 32;
constexpr uint32_t kKeyPageUp = 33;
constexpr uint32_t kKeyPageDown = 34;
constexpr uint32_t kKeyEnd = 35;
constexpr uint32_t kKeyHome = 36;
constexpr uint32_t kKeyDelete = 46;

bool IsLetterOrDigitKey(uint32_t key)
{
    // Letter keys carry the codes of the capital letters whatever the Shift state; the codes of
    // the small letters belong to other keys.
    return InRange(char16_t(key), 'A', 'Z') || InRange(char16_t(key), '0', '9');
}

// Turns a plain function into a filter object. The test is a function pointer, so a lambda passed
// here cannot capture anything.
class FilterOf final : public ZpCharFilter::Interface
{
public:
    using Test = bool (*)(char16_t);
    FilterOf(Test test, uint8_t kind)
        : mTest(test)
        , mKind(kind)
    {
    }
    bool Accept(char16_t c) const override { return mTest(c); }
    void GetKind(uint8_t& kind) const override { kind = mKind; }

private:
    Test mTest;
    uint8_t mKind;
};

ZpEditHooks& Hooks()
{
    // Created on first use, so the hooks can be set from another file's static initialiser. No
    // lock guards them; they should be set before other threads use edits.
    static ZpEditHooks hooks;
    return hooks;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Character filters

namespace ZpCharFilter
{

const Interface& AllFilter()
{
    // The filters are static objects because ZpEdit keeps only a pointer to its filter and
    // compares addresses to detect a change.
    static const FilterOf filter([](char16_t) { return true; }, 23);
    return filter;
}

const Interface& LettersFilter()
{
    static const FilterOf filter(IsLetter, 1);
    return filter;
}

const Interface& AlphaFilter()
{
    static const FilterOf filter(
        [](char16_t c) { return IsLetter(c) || IsDigit(c) || c == ' ' || c == '-' || c == '.'; }, 7);
    return filter;
}

const Interface& AlphaStrictFilter()
{
    static const FilterOf filter([](char16_t c) { return IsLetter(c) || IsDigit(c); }, 3);
    return filter;
}

const Interface& IntegerHexaFilter()
{
    static const FilterOf filter([](char16_t c) { return IsDigit(c) || InRange(c, 'a', 'f') || InRange(c, 'A', 'F'); },
                                 10);
    return filter;
}

const Interface& IntegerFilter()
{
    // A filter sees one character without its position, so a text such as 1-2 passes. Code that
    // needs a number still has to parse the text.
    static const FilterOf filter([](char16_t c) { return IsDigit(c) || c == '-'; }, 2);
    return filter;
}

const Interface& FloatFilter()
{
    static const FilterOf filter([](char16_t c) { return IsDigit(c) || c == '-' || c == '.'; }, 6);
    return filter;
}

} // namespace ZpCharFilter

void ZpSetEditHooks(const ZpEditHooks& hooks)
{
    Hooks() = hooks;
}

const ZpEditHooks& ZpGetEditHooks()
{
    return Hooks();
}

// ---------------------------------------------------------------------------------------------
// Construction

ZpEdit::ZpEdit(ZpControl* parent, const ZpString& name, const ZpString& text)
    : ZpControl(parent, name)
    , mText(text)
    , mFilter(&ZpCharFilter::AllFilter())
{
    SetControlType(int32_t(ZpControlType::kEdit));
    SetFlag(kHot, true);
    SetLayoutRatio(GetLayoutRatioX(), 0);
    ZpApplyTypeDefaultSize(*this);
    mVerticalBar = new ZpScrollBar(this, Text("VScrollBar"), 0, 0, 100, 0, 10, 1);
    mHorizontalBar = new ZpScrollBar(this, Text("HScrollBar"), 1, 0, 100, 0, 10, 1);
    (new ZpLayoutRight(this))->AddControl(mVerticalBar);
    (new ZpLayoutBottom(this))->AddControl(mHorizontalBar);
    for (ZpScrollBar* bar : {mVerticalBar, mHorizontalBar})
    {
        bar->SetFlag(kUseParentHelp, true);
        bar->GetNotifyEvent().Connect(this, &ZpEdit::OnScrolled);
        // Both bars start hidden, as a new edit has a single line.
        bar->SetVisible(false);
    }
    RelayoutLines();
}

ZpEdit::~ZpEdit()
{
    // Stops the blink timer so that OnTimer is not called on a destroyed control.
    StopTimer();
}

ZpMultiLineEdit::ZpMultiLineEdit(ZpControl* parent, const ZpString& name, const ZpString& text)
    : ZpEdit(parent, name, text)
{
    SetMultiLine(true);
    SetLayoutRatio(GetLayoutRatioX(), 100);
}

// ---------------------------------------------------------------------------------------------
// Text and selection

ZpString ZpEdit::GetText() const
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    return mText;
}

// Replaces the whole text without applying the filter or the maximum length, which act on typed
// and pasted characters. It posts no notification, so a caller that acts for the user posts one
// itself, as the Clear command does.
void ZpEdit::SetText(const ZpString& text)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // Exact: a change of letter case or accents is a change.
    if (text == mText)
        return;
    mText = text;
    // The caret is limited to the new text before ClearSelection copies it as the new anchor: a
    // caret at 8 and a text of 3 characters leave both at 3.
    SetCursorPosition(mCaret);
    RelayoutLines();
    ClearSelection();
    Invalidate();
}

ZpString ZpEdit::GetDisplayText() const
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (mShowChar == 0 || mMultiLine)
        return mText;
    ZpString masked;
    // The mask has one character for each character of the text, so caret and selection indices
    // fit both strings.
    masked.AppendRepeated(mShowChar, mText.GetLength());
    return masked;
}

// Returns the range with an inclusive last index, whichever way it was selected: 2 to 5 and 5 to 2
// both give start 2 and last 4. Without a selection the stored -1 comes through as the start, so
// test HasSelection first.
void ZpEdit::GetSelection(int32_t& start, int32_t& last) const
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    const int32_t end = mText.GetLength() - 1;
    start = std::min({mSelectionStart, mSelectionEnd, end});
    last = std::min(std::max(mSelectionStart, mSelectionEnd) - 1, end);
}

void ZpEdit::SetSelection(int32_t start, int32_t end)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (start == mSelectionStart && end == mSelectionEnd)
        return;
    // The bounds are stored as given, even outside the text; DeleteSelection and CopyToClipboard
    // limit them when they use them.
    mSelectionStart = start;
    mSelectionEnd = end;
    Invalidate();
}

// Moves only the end of the selection to the caret and leaves the start as the anchor. With the
// anchor at 3, one step to the right with Shift gives 3 to 4, which is one character.
void ZpEdit::ExtendSelection()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (mSelectionEnd == mCaret)
        return;
    mSelectionEnd = mCaret;
    Invalidate();
}

void ZpEdit::ClearSelection()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (mSelectionEnd >= 0)
        Invalidate();
    mSelectionEnd = -1;
    // The caret becomes the anchor of the next extension, so callers have to place the caret
    // before they clear.
    mSelectionStart = mCaret;
}

// Removes the selected range and leaves the caret at its lower end: in "abcdef" a selection from 4
// to 1 removes "bcd" and puts the caret at 1. It posts no notification, so that a replacement by
// InsertChar or a paste is reported once.
void ZpEdit::DeleteSelection()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (!HasSelection())
        return;
    const int32_t length = mText.GetLength();
    const int32_t from = std::clamp(std::min(mSelectionStart, mSelectionEnd), 0, length);
    const int32_t to = std::clamp(std::max(mSelectionStart, mSelectionEnd), 0, length);
    mText.Delete(from, to - from);
    SetCursorPosition(from);
    ClearSelection();
    RelayoutLines();
}

void ZpEdit::SetCursorPosition(int32_t position)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // The text length itself is a valid position, after the last character. Code that shortens the
    // text calls this with the old caret to bring it back into range.
    position = std::clamp(position, 0, mText.GetLength());
    if (position == mCaret)
        return;
    mCaret = position;
    Invalidate();
}

// Replaces the selection with one character. Callers test read-only, length and filter beforehand;
// Tab and Return come here without passing the filter.
void ZpEdit::InsertChar(char16_t character)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    DeleteSelection();
    mText.InsertChar(mCaret, character);
    ++mCaret;
    // The anchor has to follow the caret, or the next movement with Shift would also select the
    // character just typed.
    mSelectionStart = mCaret;
    RelayoutLines();
    EnsureCursorVisible();
    Invalidate();
    PostNotify();
}

void ZpEdit::SetMaxLength(int32_t n)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    n = std::max(n, 0);
    if (n == mMaxLength)
        return;
    mMaxLength = n;
    if (mText.GetLength() > n)
    {
        mText.Delete(n, mText.GetLength() - n);
        SetCursorPosition(mCaret);
        mSelectionStart = std::min(mSelectionStart, n);
        // Only an end beyond the limit is lowered, so the -1 for no selection survives.
        if (mSelectionEnd > n)
            mSelectionEnd = n;
        RelayoutLines();
        Invalidate();
    }
}

void ZpEdit::SetFilter(const ZpCharFilter::Interface& filter)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (&filter == mFilter)
        return;
    // Keeps the address, so the filter has to outlive the edit. Text already present is not
    // checked against it.
    mFilter = &filter;
    Relayout();
}

void ZpEdit::SetShowChar(char16_t character)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (character == mShowChar)
        return;
    mShowChar = character;
    Invalidate();
}

void ZpEdit::SetHintText(const ZpString& text)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mHintText = text;
    Invalidate();
}

void ZpEdit::SetMultiLine(bool on)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const bool changed = on != mMultiLine;
    mMultiLine = on;
    // Until the root is realized only the flag changes here; the lines are rebuilt later by
    // UpdateVisibleRect.
    if (changed && GetRoot()->HasFlag(kRealized))
    {
        RelayoutLines();
        Invalidate();
    }
    UpdateScrollBars();
}

void ZpEdit::SetWrapLines(bool on)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (on == mWrapLines)
        return;
    mWrapLines = on;
    if (GetRoot()->HasFlag(kRealized))
    {
        RelayoutLines();
        Invalidate();
    }
}

void ZpEdit::SetCentreText(bool on)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (on == mCentreText)
        return;
    mCentreText = on;
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Clipboard and context menu

void ZpEdit::ReportError(const ZpString& message)
{
    if (Hooks().showError != nullptr)
        Hooks().showError(*this, message);
}

void ZpEdit::CopyToClipboard()
{
    ZpString piece;
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
        // A masked edit does not give its text to the clipboard, whichever way the copy was
        // requested.
        if (!HasSelection() || mShowChar != 0)
            return;
        int32_t start = 0;
        int32_t last = 0;
        GetSelection(start, last);
        // A selection set from outside may reach before the text.
        start = std::max(start, 0);
        if (last < start)
            return;
        // The last index is inclusive, hence the + 1: start 2 and last 4 take three characters.
        piece = mText.Mid(start, last - start + 1);
    }
    try
    {
        ZpSetClipboardText(piece);
    }
    catch (const ZpException& e)
    {
        ReportError(e.GetMessage());
    }
}

void ZpEdit::PasteFromClipboard()
{
    ZpString pasted;
    try
    {
        ZpGetClipboardText(pasted);
    }
    catch (const ZpException& e)
    {
        ReportError(e.GetMessage());
        return;
    }
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const int32_t before = mText.GetLength();
    DeleteSelection();
    ZpString accepted;
    // The room is computed after the selection is gone, so replaced text makes space: with a limit
    // of 10, a text of 8 and 3 selected, 5 characters fit. Characters the filter refuses use up no
    // room.
    const int32_t room = mMaxLength - mText.GetLength();
    for (int32_t i = 0; i < pasted.GetLength() && accepted.GetLength() < room; ++i)
    {
        char16_t c = pasted.GetChar(i);
        // A single-line edit turns control characters into spaces before the filter sees them, so
        // a carriage return and line feed become two spaces, or nothing if the filter refuses
        // spaces.
        if (!mMultiLine && c <= 32)
            c = ' ';
        if (mFilter->Accept(c))
            accepted.AppendChar(c);
    }
    // Nothing taken and nothing replaced: no change to report.
    if (accepted.IsEmpty() && mText.GetLength() == before)
        return;
    mText.Insert(mCaret, accepted);
    mCaret += accepted.GetLength();
    mSelectionStart = mCaret;
    RelayoutLines();
    EnsureCursorVisible();
    Invalidate();
    PostNotify();
}

void ZpEdit::CutToClipboard()
{
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
        // The menu already disables Cut in these cases; the test is repeated for direct callers.
        if (mReadOnly || !mClipboardAllowed || mShowChar != 0 || !HasSelection())
            return;
    }
    CopyToClipboard();
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    DeleteSelection();
    EnsureCursorVisible();
    Invalidate();
    PostNotify();
}

// Builds the menu from the current state. Each entry's number equals its position in the list, and
// RunContextCommand uses it both as an index and as a case label, so the two have to change
// together.
std::vector<ZpEditMenuItem> ZpEdit::GetContextMenuItems() const
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    const bool selection = HasSelection();
    const bool writable = !mReadOnly;
    const bool unmasked = mShowChar == 0;
    // Cut puts the text on the clipboard, so it asks what Copy asks as well.
    return {{0, ZpTranslate(Text("Copy")), "clipboardcopy", selection && mClipboardAllowed && unmasked},
            {1, ZpTranslate(Text("Paste")), "clipboardpaste", writable && mClipboardAllowed},
            {2, ZpTranslate(Text("Cut")), "delete", writable && selection && mClipboardAllowed && unmasked},
            {3, ZpTranslate(Text("Clear")), "cancel", writable && !mText.IsEmpty()}};
}

void ZpEdit::RunContextCommand(int32_t command)
{
    // The entries are built anew, so a command that became disabled while the menu was open does
    // nothing. A negative command, as from a closed menu, is ignored as well.
    const std::vector<ZpEditMenuItem> items = GetContextMenuItems();
    if (command < 0 || command >= int32_t(items.size()) || !items[size_t(command)].enabled)
        return;
    switch (command)
    {
    case 0:
        CopyToClipboard();
        break;
    case 1:
        PasteFromClipboard();
        break;
    case 2:
        CutToClipboard();
        break;
    default:
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
        SetText(ZpString());
        Invalidate();
        PostNotify();
        break;
    }
    }
}

void ZpEdit::ShowContextMenu(int32_t x, int32_t y)
{
    if (Hooks().showContextMenu == nullptr)
        return;
    const std::vector<ZpEditMenuItem> items = GetContextMenuItems();
    RunContextCommand(Hooks().showContextMenu(*this, items, x, y));
}

// ---------------------------------------------------------------------------------------------
// Input

void ZpEdit::MoveCaret(int32_t position, bool extend)
{
    // The caret moves first because ExtendSelection and ClearSelection both read its new position.
    SetCursorPosition(position);
    if (extend)
        ExtendSelection();
    else
        ClearSelection();
    EnsureCursorVisible();
}

void ZpEdit::EndTextChange()
{
    ClearSelection();
    RelayoutLines();
    EnsureCursorVisible();
    Invalidate();
    PostNotify();
}

// Returns 1 when the edit claims the key and 0 when OnEvent should pass it on to ZpControl.
// Printable keys are only claimed here; their text arrives with the separate character event.
int32_t ZpEdit::OnKeyDown(const ZpSystemEvent& event)
{
    const bool shift = (event.modifiers & kZpModifierShift) != 0;
    const bool ctrl = (event.modifiers & kZpModifierCtrl) != 0;
    const bool writable = !mReadOnly;
    const uint32_t key = event.keyCode;
    switch (key)
    {
    case kKeyBack:
    case kKeyDelete:
        if (!writable)
            return 0;
        if (HasSelection())
            DeleteSelection();
        else if (key == kKeyBack && mCaret > 0)
        {
            mText.Delete(mCaret - 1, 1);
            SetCursorPosition(mCaret - 1);
        }
        else if (key == kKeyDelete && mCaret < mText.GetLength())
            mText.Delete(mCaret, 1);
        else
            return 1;
        EndTextChange();
        return 1;
    case kZpKeyTab:
        // Tab without Ctrl is left to the base control, as the edit inserts a tab character only
        // with Ctrl.
        if (!ctrl || !writable)
            return 0;
        if (mText.GetLength() < mMaxLength)
            InsertChar(9);
        return 1;
    case kZpKeyReturn:
        if (!writable)
            return 0;
        if (mMultiLine)
        {
            if (mText.GetLength() < mMaxLength)
                InsertChar(10);
            return 1;
        }
        // Nobody listening: the window's default button gets the key.
        return mEnterEvent.Post(ZpGetWindows(), this) ? 1 : 0;
    case kKeySpace:
        return writable ? 1 : 0;
    case kKeyHome:
        MoveCaret(mMultiLine ? GetLine(GetCursorLine()).start : 0, shift);
        return 1;
    case kKeyEnd:
    {
        const Line line = GetLine(GetCursorLine());
        MoveCaret(mMultiLine ? line.start + line.length : mText.GetLength(), shift);
        return 1;
    }
    case kZpKeyLeft:
    case kZpKeyRight:
        // With a selection, an arrow without Shift drops it and goes to its edge instead of
        // stepping from the caret: for 2 to 5, Left gives 2 and Right gives 5.
        if (!shift && HasSelection())
        {
            const int32_t a = std::min(mSelectionStart, mSelectionEnd);
            const int32_t b = std::max(mSelectionStart, mSelectionEnd);
            MoveCaret(key == kZpKeyLeft ? a : b, false);
        }
        else
            MoveCaret(mCaret + (key == kZpKeyLeft ? -1 : 1), shift);
        return 1;
    case kZpKeyUp:
    case kZpKeyDown:
    case kKeyPageUp:
    case kKeyPageDown:
    {
        if (!mMultiLine)
            return 0;
        const int32_t current = GetCursorLine();
        // The line list needs at least one entry, also for an empty text, because the clamp for
        // the page keys uses count - 1 as its upper bound.
        const int32_t count = int32_t(mLines.size());
        int32_t target = current;
        if (key == kZpKeyUp || key == kZpKeyDown)
        {
            target += key == kZpKeyUp ? -1 : 1;
            if (target < 0 || target >= count)
                return 1;
        }
        else
            target = std::clamp(current + (key == kKeyPageUp ? -mVisibleLineCount : mVisibleLineCount), 0, count - 1);
        const Line from = GetLine(current);
        // The caret keeps its horizontal place between lines by pixel width, not by character
        // count, as lines hold characters of different widths.
        const int32_t x = Width(from.start, mCaret - from.start);
        const Line to = GetLine(target);
        MoveCaret(to.start + IndexAtX(to.start, to.length, x), shift);
        return 1;
    }
    default:
        break;
    }
    if (ctrl && key == 'A')
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
        mSelectionStart = 0;
        SetCursorPosition(mText.GetLength());
        // Resetting the end makes ExtendSelection see a change. With 3 to 5 selected in a text of
        // 5, the end would already equal the caret and the new start would not be repainted.
        mSelectionEnd = -1;
        ExtendSelection();
        return 1;
    }
    if (ctrl && key == 'C' && mClipboardAllowed)
    {
        CopyToClipboard();
        return 1;
    }
    if (ctrl && key == 'V' && writable && mClipboardAllowed)
    {
        PasteFromClipboard();
        return 1;
    }
    if (IsLetterOrDigitKey(key) && writable)
        return 1;
    return 0;
}

int32_t ZpEdit::OnKeyUp(const ZpSystemEvent& event)
{
    if (mReadOnly)
        return 0;
    switch (event.keyCode)
    {
    case kKeyBack:
    case kKeySpace:
    case kKeyEnd:
    case kKeyHome:
    case kZpKeyLeft:
    case kZpKeyRight:
    case kKeyDelete:
        return 1;
    case kZpKeyUp:
    case kZpKeyDown:
        return mMultiLine ? 1 : 0;
    case kZpKeyReturn:
        // Return is claimed in a single-line edit only when a handler listens, which matches what
        // happens on the press.
        return mMultiLine || mEnterEvent.GetHandlerCount() > 0 ? 1 : 0;
    default:
        break;
    }
    // Letters and digits, Ctrl+A, C and V among them.
    return IsLetterOrDigitKey(event.keyCode) ? 1 : 0;
}

int32_t ZpEdit::OnMouse(const ZpSystemEvent& event)
{
    const bool shift = (event.modifiers & kZpModifierShift) != 0;
    switch (event.type)
    {
    case ZpSystemEvent::kLeftDown:
        MoveCaret(GetCharIndexAt(event.x, event.y), shift);
        mDragSelecting = true;
        return 0;
    case ZpSystemEvent::kMouseMove:
        // The button state is tested too, so a drag whose release did not arrive here ends at the
        // next move without the button.
        if (!mDragSelecting || (event.modifiers & kZpModifierLeftButton) == 0)
        {
            mDragSelecting = false;
            return 0;
        }
        SetCursorPosition(GetCharIndexAt(event.x, event.y));
        ExtendSelection();
        EnsureCursorVisible();
        return 1;
    case ZpSystemEvent::kLeftUp:
        mDragSelecting = false;
        return 0;
    case ZpSystemEvent::kLeftDoubleClick:
    {
        SetCursorPosition(GetCharIndexAt(event.x, event.y));
        // Grows the range from the caret both ways over word characters: in "ab cd9" with the
        // caret at 4 it becomes 3 to 6. Between two other characters it stays empty.
        int32_t start = mCaret;
        int32_t end = mCaret;
        while (start > 0 && IsWordChar(mText.GetChar(start - 1)))
            --start;
        while (end < mText.GetLength() && IsWordChar(mText.GetChar(end)))
            ++end;
        mSelectionStart = start;
        SetCursorPosition(end);
        mSelectionEnd = end;
        Invalidate();
        return 1;
    }
    case ZpSystemEvent::kRightDown:
        return 1;
    case ZpSystemEvent::kRightUp:
        ShowContextMenu(event.x, event.y);
        return 1;
    case ZpSystemEvent::kMouseWheel:
        if (!mMultiLine)
            return 0;
        return mVerticalBar->OnEvent(event);
    default:
        return 0;
    }
}

int32_t ZpEdit::OnEvent(const ZpSystemEvent& event)
{
    int32_t handled = 0;
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
        switch (event.type)
        {
        case ZpSystemEvent::kKeyDown:
            handled = OnKeyDown(event);
            break;
        case ZpSystemEvent::kKeyUp:
            handled = OnKeyUp(event);
            break;
        case ZpSystemEvent::kCharacter:
        {
            const char16_t c = event.character;
            // Codes below 32 are refused here because Tab and Return are inserted by the key
            // handler. The event counts as handled even when the character is refused.
            if (!mReadOnly && mText.GetLength() < mMaxLength && c >= 32 && mFilter->Accept(c))
                InsertChar(c);
            return 1;
        }
        case ZpSystemEvent::kFocusGained:
            StartCaretBlink();
            break;
        case ZpSystemEvent::kFocusLost:
            StopCaretBlink();
            mDragSelecting = false;
            break;
        case ZpSystemEvent::kRightUp:
            break;
        default:
            handled = OnMouse(event);
            break;
        }
    }
    // The right button's release is handled after the guard has ended, so the context menu does
    // not run under the write lock taken here.
    if (event.type == ZpSystemEvent::kRightUp)
        return OnMouse(event);
    return handled != 0 ? handled : ZpControl::OnEvent(event);
}

int32_t ZpEdit::GetCursor(int32_t, int32_t)
{
    return int32_t(ZpStdCursor::kIbeam);
}

void ZpEdit::StartCaretBlink()
{
    mCaretShown = true;
    Invalidate();
    SetTimer(kCaretBlinkMs);
}

void ZpEdit::StopCaretBlink()
{
    mCaretShown = false;
    Invalidate();
    StopTimer();
}

void ZpEdit::OnTimer()
{
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
        mCaretShown = !mCaretShown;
        Invalidate();
    }
    // The window is updated after the guard has ended, and only once the root is realized.
    if (GetRoot()->HasFlag(kRealized))
        UpdateWindow();
}

// ---------------------------------------------------------------------------------------------
// Sizes, XML, help, state

void ZpEdit::GetMinimalSize(int32_t& width, int32_t& height)
{
    width = 0;
    height = LineHeight();
}

int32_t ZpEdit::GetPlasticity()
{
    return mMultiLine ? 3 : 1;
}

void ZpEdit::UpdateVisibleRect()
{
    ZpControl::UpdateVisibleRect();
    // A new visible size changes the width available for wrapping, so the lines are computed
    // again.
    RelayoutLines();
}

void ZpEdit::AdjustFrameRects(ZpRect&, ZpRect& client)
{
    // The text and the children (scroll bars, the combo's button) stay inside the style's frame.
    int32_t x = 0;
    int32_t y = 0;
    if (auto* style = dynamic_cast<ZpBaseStyle*>(&GetStyle()))
        style->GetControlFrame(*this, x, y);
    // The frame is taken off on all four sides: a frame of 2 by 3 turns a client area of 0, 0, 99,
    // 19 into 2, 3, 97, 16. With another kind of style, both values stay 0 and the area is
    // unchanged.
    client = ZpRect(client.left + x, client.top + y, client.right - x, client.bottom - y);
}

ZpRect ZpEdit::GetTextRect(const ZpRect& active)
{
    return ZpRect(active.left + kTextPadding, active.top, active.right - kTextPadding, active.bottom);
}

// Applies the attributes that are present and keeps the current value for the others. The text
// comes before the caret and the selection, because SetText limits the caret to the text and
// clears the selection.
void ZpEdit::LoadFromXml(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ZpControl::LoadFromXml(item);
    int32_t value = 0;
    ZpString text;
    if (ZpFindXmlInteger(item, "wraplines", value))
        SetWrapLines(value != 0);
    if (ZpFindXmlInteger(item, "readonly", value))
        SetReadOnly(value != 0);
    if (ZpFindXmlInteger(item, "multiline", value))
        SetMultiLine(value != 0);
    if (ZpFindXmlInteger(item, "centertext", value))
        SetCentreText(value != 0);
    if (ZpFindXmlInteger(item, "maxlength", value))
        SetMaxLength(value);
    if (ZpFindXmlAttribute(item, "text", text))
        SetText(text);
    if (ZpFindXmlInteger(item, "cursorpos", value))
        SetCursorPosition(value);
    if (ZpFindXmlAttribute(item, "showchar", text) && !text.IsEmpty())
        SetShowChar(text.GetChar(0));
    // Starting from the current bounds lets the XML give just one of the two.
    int32_t start = mSelectionStart;
    int32_t end = mSelectionEnd;
    const bool hasStart = ZpFindXmlInteger(item, "selectionstart", start);
    const bool hasEnd = ZpFindXmlInteger(item, "selectionend", end);
    if (hasStart || hasEnd)
        SetSelection(start, end);
    if (ZpFindXmlAttribute(item, "filter", text))
    {
        if (text.CompareNoCase(Text("int")) == 0)
            SetFilter(ZpCharFilter::IntegerFilter());
        else if (text.CompareNoCase(Text("float")) == 0)
            SetFilter(ZpCharFilter::FloatFilter());
        else
            SetFilter(ZpCharFilter::AllFilter());
    }
}

void ZpEdit::GetHelpRecord(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    ZpControl::GetHelpRecord(item);
    ZpAddTypeHelp(item, "Edit",
                  "Edit control provides standard way to specify any kind of text string. It can have limited length "
                  "or limited set of allowed characters. ",
                  {"<control>Shift+arrows/home/end</control> modifies selection.",
                   "<control>Ctrl+C</control> copies selected text to clipboard.",
                   "<control>Ctrl+V</control> pastes text from clipboard replacing selected text or inserting it into "
                   "current cursor position.",
                   "<control>Ctrl+A</control> selects the whole text.",
                   "<control>Ctrl+Tab</control> inserts a tabulator character. This combination is provided because "
                   "tab key alone moves keyboard focus to the next control."});
}

bool ZpEdit::SaveState(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ZpControl::SaveState(item);
    // A masked text is left out of the saved state; LoadState then keeps the text the edit already
    // has.
    if (mShowChar == 0)
        item.SetAttribute(Text("text"), mText);
    return true;
}

void ZpEdit::LoadState(ZpXmlItem& item)
{
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
        ZpControl::LoadState(item);
        mText = item.GetAttribute(Text("text"), mText);
        mCaret = std::clamp(mCaret, 0, mText.GetLength());
        mSelectionStart = std::clamp(mSelectionStart, 0, mText.GetLength());
        // Only the upper bound is applied, so that -1 still means no selection.
        mSelectionEnd = std::min(mSelectionEnd, mText.GetLength());
        RelayoutLines();
        Invalidate();
    }
    // Called after the guard has ended, so the handler does not run under the lock taken here, and
    // it sees the restored text.
    GetStateLoadedCallback().Call(ZpOnNotifyParams{nullptr, this});
}
