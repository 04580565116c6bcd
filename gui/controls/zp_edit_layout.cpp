// The text model of the edits: line records, scroll ranges, the caret in view, hit tests and
// drawing.
#include "gui/controls/zp_edit.h"

#include "graphics/zp_drawer.h"
#include "graphics/zp_font.h"
#include "graphics/zp_text_layout.h"
#include "gui/controls/zp_scroll_bar.h"
#include "gui/styles/zp_base_style.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Measures

ZpFont* ZpEdit::GetMeasureFont() const
{
    // A style that isn't a ZpBaseStyle offers no fonts. The null returned here is handled by each
    // measuring helper below, so layout goes on with a line height of 1 and widths of 0.
    auto* style = dynamic_cast<ZpBaseStyle*>(&GetStyle());
    if (style == nullptr)
        return nullptr;
    ZpFont& font = style->GetStdFont(GetFont());
    return font.IsLoaded() ? &font : nullptr;
}

// Never below 1, because RelayoutLines and GetCharIndexAt divide by it.
int32_t ZpEdit::LineHeight() const
{
    const ZpFont* font = GetMeasureFont();
    return font != nullptr ? std::max(font->GetLineHeight(), 1) : 1;
}

// Measures from mText, or from the mask character in a masked single-line edit. A zero or negative
// count gives 0, so callers can pass a plain difference of two positions.
int32_t ZpEdit::Width(int32_t start, int32_t count) const
{
    ZpFont* font = GetMeasureFont();
    if (font == nullptr || count <= 0)
        return 0;
    // Masked characters all have the same advance, so a product is enough. It is formed in 64 bits
    // and capped, since a long text could overflow 32 bits.
    if (mShowChar != 0 && !mMultiLine)
        return int32_t(std::min<int64_t>(int64_t(font->GetCharAdvance(mShowChar)) * count, INT32_MAX));
    return font->GetTextWidth(mText, start, count);
}

// The result counts from start, not from the beginning of the text, so callers add start
// themselves. A negative count means up to the end of the text.
int32_t ZpEdit::IndexAtX(int32_t start, int32_t count, int32_t x) const
{
    ZpFont* font = GetMeasureFont();
    if (font == nullptr)
        return 0;
    if (mShowChar != 0 && !mMultiLine)
    {
        const int32_t advance = font->GetCharAdvance(mShowChar);
        const int32_t available = std::clamp(count < 0 ? mText.GetLength() - start : count, 0,
                                             std::max(mText.GetLength() - start, 0));
        if (x < 0)
            return 0;
        // With an advance of 8, x = 20 gives index 2. An advance of 0 would divide by zero, so it
        // yields the end of the range instead.
        return advance <= 0 ? available : std::min(available, x / advance);
    }
    return font->GetIndexAtX(mText, start, count, x, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Lines

ZpEdit::Line ZpEdit::GetLine(int32_t index) const
{
    // Before the first layout the list is empty, and clamping to an upper bound of -1 would be
    // undefined.
    if (mLines.empty())
        return Line{0, 0};
    return mLines[size_t(std::clamp(index, 0, int32_t(mLines.size()) - 1))];
}

// Rebuilds mLines from mText, then brings the first visible line, the visible line count and the
// bars into line with it. It must run after anything that changes the text, font, width or
// wrapping, because the records hold plain indices into the text. UpdateScrollBars takes the tree
// lock again, so the lock has to be re-entrant for its holder.
void ZpEdit::RelayoutLines()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (!mMultiLine)
    {
        // Single-line edits get one record spanning the whole text, so line lookups work in both
        // modes.
        mLines.assign(1, Line{0, mText.GetLength()});
        UpdateScrollBars();
        return;
    }
    mLines.clear();
    mWidestLine = 0;
    const ZpRect rect = GetTextRect(GetClientRect());
    const int32_t width = rect.right - rect.left;
    const int32_t length = mText.GetLength();
    ZpFont* font = GetMeasureFont();
    // A rectangle too narrow to wrap in (a collapsed or not yet arranged edit) keeps the lines of
    // the line feeds, so that the caret and the line lookups still have their records.
    if (mWrapLines && width >= 0 && font != nullptr)
    {
        int32_t start = 0;
        while (start < length)
        {
            // At least one character per line, even when none fits. The width used is the line's
            // (without the blank or line feed that ended it).
            int32_t used = 0;
            // A fit count of 0 would leave start where it is and the loop would never end, hence
            // the minimum of 1.
            const int32_t n = std::max(font->GetFitCount(mText, start, -1, width, &used), 1);
            const char16_t last = mText.GetChar(start + n - 1);
            // The separator is consumed but left out of the record. If 3 characters of "ab cd"
            // fit, the record is {0, 2} and the next line starts at 3.
            const bool cut = last == ' ' || last == 10;
            mLines.push_back(Line{start, cut ? n - 1 : n});
            mWidestLine = std::max(mWidestLine, used);
            start += n;
            // A text ending in a line feed needs an empty last line for the caret to stand on:
            // "ab" plus a line feed gives {0, 2} and {3, 0}.
            if (start >= length && last == 10)
                mLines.push_back(Line{length, 0});
        }
    }
    else
    {
        // Splits at line feeds only. Empty lines keep a record of length 0, and an empty text or a
        // final line feed also produces one, because the record is added before the end test.
        int32_t start = 0;
        for (;;)
        {
            int32_t end = start;
            while (end < length && mText.GetChar(end) != 10)
                ++end;
            mLines.push_back(Line{start, end - start});
            mWidestLine = std::max(mWidestLine, Width(start, end - start));
            if (end >= length)
                break;
            start = end + 1;
        }
    }
    // Reached with no records when the wrapping loop had an empty text. Other code clamps to
    // size() - 1 and relies on at least one entry.
    if (mLines.empty())
        mLines.push_back(Line{0, 0});
    mFirstVisibleLine = std::max(std::min(mFirstVisibleLine, int32_t(mLines.size()) - 1), 0);
    // Rectangle edges are inclusive, hence the + 1. Only whole lines count: 50 pixels at a line
    // height of 16 give 3.
    mVisibleLineCount = std::max((rect.bottom - rect.top + 1) / LineHeight(), 1);
    UpdateScrollBars();
}

void ZpEdit::UpdateScrollBars()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (mVerticalBar == nullptr || mHorizontalBar == nullptr)
        return;
    const bool vertical = mMultiLine;
    const bool horizontal = mMultiLine && !mWrapLines;
    if (vertical != mVerticalBar->IsVisible() || horizontal != mHorizontalBar->IsVisible())
    {
        mVerticalBar->SetVisible(vertical);
        mHorizontalBar->SetVisible(horizontal);
        // The bars take their room from the text: arrange again (once; the visibility is settled).
        if (!mArrangingBars && GetRoot()->HasFlag(kRealized))
        {
            // While this is set, a nested call that changes the visibility again goes on to the
            // ranges below instead of starting another arrangement.
            mArrangingBars = true;
            UpdateVisibleRects();
            Invalidate();
            mArrangingBars = false;
            return;
        }
    }
    if (!mMultiLine)
        return;
    const ZpRect rect = GetTextRect(GetClientRect());
    // The horizontal range is in pixels, the vertical one in lines. Each position is read back
    // after SetRange, so the fields agree with the bars if a bar adjusted it.
    mHorizontalBar->SetRange(0, mWidestLine, mScrollX, rect.right - rect.left, false);
    mScrollX = mHorizontalBar->GetPosition();
    mVerticalBar->SetRange(0, int32_t(mLines.size()) - 1, mFirstVisibleLine, mVisibleLineCount, false);
    mFirstVisibleLine = mVerticalBar->GetPosition();
}

int32_t ZpEdit::GetCursorLine() const
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    const int32_t count = int32_t(mLines.size());
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t offset = mCaret - mLines[size_t(i)].start;
        if (offset >= 0 && (i == count - 1 || offset <= mLines[size_t(i)].length))
            return i;
    }
    return std::max(count - 1, 0);
}

// The unit of mScrollX depends on the mode. Multi-line edits scroll by pixels, while single-line
// edits store the index of the first visible character, whatever the parameter is called.
void ZpEdit::SetScrollX(int32_t pixels)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    pixels = std::max(pixels, 0);
    if (pixels == mScrollX)
        return;
    mScrollX = pixels;
    UpdateScrollBars();
    Invalidate();
}

void ZpEdit::KeepCaretInSingleLine(int32_t width)
{
    if (mCaret < mScrollX)
        SetScrollX(mCaret);
    // Drops one character at a time from the left until the text up to the caret fits. With
    // 10-pixel characters, a width of 45 and caret 7, the scroll goes from 0 to 3. It stops at the
    // caret even if nothing fits.
    while (mScrollX < mCaret && Width(mScrollX, mCaret - mScrollX) > width)
        SetScrollX(mScrollX + 1);
}

void ZpEdit::EnsureCursorVisible()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const ZpRect rect = GetTextRect(GetClientRect());
    if (!mMultiLine)
    {
        KeepCaretInSingleLine(rect.right - rect.left);
        return;
    }
    const int32_t line = GetCursorLine();
    int32_t first = mFirstVisibleLine;
    if (line < first)
        first = line;
    else if (line >= first + mVisibleLineCount)
        first = line - mVisibleLineCount + 1;
    if (first != mFirstVisibleLine)
    {
        mFirstVisibleLine = first;
        UpdateScrollBars();
        Invalidate();
    }
    if (mWrapLines)
        return;
    const Line l = GetLine(line);
    const int32_t x = Width(l.start, mCaret - l.start);
    // Counts both edge pixels, so scrolling right puts the caret on the last visible column: width
    // 100 and x = 250 give a scroll of 151.
    const int32_t width = rect.right - rect.left + 1;
    if (x < mScrollX)
        SetScrollX(x);
    else if (x >= mScrollX + width)
        SetScrollX(x + 1 - width);
}

void ZpEdit::OnScrolled(const ZpOnNotifyParams&)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // The fields are set directly, without SetScrollX or UpdateScrollBars, because the bars
    // already hold these positions.
    mFirstVisibleLine = std::clamp(mVerticalBar->GetPosition(), 0, int32_t(mLines.size()) - 1);
    mScrollX = std::max(mHorizontalBar->GetPosition(), 0);
    Invalidate();
}

int32_t ZpEdit::GetCharIndexAt(int32_t x, int32_t y)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    // Centred text is not hit-tested; every point maps to the current caret.
    if (mCentreText)
        return mCaret;
    const ZpRect rect = GetTextRect(GetClientRect());
    const int32_t left = GetOriginX() + rect.left;
    const int32_t top = GetOriginY() + rect.top;
    if (mMultiLine)
    {
        const int32_t height = LineHeight();
        const int64_t offset = int64_t(height) * mFirstVisibleLine + y - top;
        // Floor division: a point above the text belongs to the line above.
        int64_t index = offset >= 0 ? offset / height : -((-offset + height - 1) / height);
        const Line line = GetLine(int32_t(std::clamp<int64_t>(index, 0, int64_t(mLines.size()) - 1)));
        return line.start + IndexAtX(line.start, line.length, x + mScrollX - left);
    }
    int32_t dx = x - left;
    if (dx < 0)
    {
        // A point left of unscrolled text gives -1, which callers must expect as a result.
        if (mScrollX <= 0)
            return -1;
        // Walks back through the characters scrolled out on the left. With 10-pixel characters, a
        // scroll of 5 and dx = -12, the sums are -2 and then 8, so index 3 is returned.
        for (int32_t i = std::min(mScrollX, mText.GetLength()) - 1; i >= 0; --i)
        {
            dx += Width(i, 1);
            if (dx >= 0)
                return i;
        }
        return 0;
    }
    return mScrollX + IndexAtX(mScrollX, -1, dx);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void ZpEdit::DrawContent(ZpDrawer& drawer)
{
    // Drawing needs the write lock because it can clear the selection and move the scroll
    // position.
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const ZpString display = GetDisplayText();
    if (display.IsEmpty())
        ClearSelection();
    ZpFont* font = drawer.GetStdFont(GetFont());
    if (font == nullptr)
        return;
    const ZpRect rect = GetTextRect(GetClientRect());
    const ZpRect clip = drawer.GetClipRect();
    drawer.SetClipRect(ZpRect(std::max(clip.left, rect.left), std::max(clip.top, rect.top),
                              std::min(clip.right, rect.right), std::min(clip.bottom, rect.bottom)));
    ZpColor color;
    drawer.GetStdColor(color, 0);
    const uint8_t centre = mCentreText ? kZpTextCentre : 0;
    const int32_t height = LineHeight();
    // The selection may run backwards, so its ends are ordered here into a half-open range. With
    // no selection both are 0, and marks finds nothing to invert.
    const int32_t selectionFrom = HasSelection() ? std::min(mSelectionStart, mSelectionEnd) : 0;
    const int32_t selectionTo = HasSelection() ? std::max(mSelectionStart, mSelectionEnd) : 0;
    // Inverts the selected part of [start, start + length) and the caret, for a line drawn at x.
    auto marks = [&](int32_t start, int32_t length, int32_t x, int32_t top, bool caretHere) {
        const int32_t from = std::max(selectionFrom, start);
        const int32_t to = std::min(selectionTo, start + length);
        if (from < to)
        {
            const int32_t x1 = x + Width(start, from - start);
            const int32_t x2 = x + Width(start, to - start) - 1;
            drawer.FillRectangle(ZpRect(x1, top, x2, top + height - 1), color, ZpColorOp::Invert);
        }
        if (caretHere && mCaretShown)
            drawer.DrawVerticalLine(x + Width(start, mCaret - start), top, top + height - 1, color,
                                    ZpColorOp::Invert);
    };
    if (display.IsEmpty() && !HasFocus())
    {
        if (!mHintText.IsEmpty())
            drawer.AlignedTextOut(drawer.GetStdFont(2), rect, mHintText, kZpTextSingleLine | kZpTextVCentre | centre,
                                  color, ZpColorOp::Alphablend);
    }
    else if (mMultiLine)
    {
        const int32_t x = rect.left - mScrollX;
        const int32_t caretLine = GetCursorLine();
        // Wide enough for the longest line even when it runs past the view; the clip rectangle set
        // above limits what shows.
        const int32_t right = std::max(rect.right, x + mWidestLine + 1);
        for (int32_t i = mFirstVisibleLine, top = rect.top; i < int32_t(mLines.size()) && top <= rect.bottom;
             ++i, top += height)
        {
            const Line& line = mLines[size_t(i)];
            drawer.AlignedTextOut(font, ZpRect(x, top, right, top + height - 1), display.Mid(line.start, line.length),
                                  kZpTextSingleLine | centre, color, ZpColorOp::Alphablend);
            marks(line.start, line.length, x, top, i == caretLine);
        }
    }
    else
    {
        // Has to come before first is read, since it may change mScrollX.
        KeepCaretInSingleLine(rect.right - rect.left);
        const int32_t first = std::min(mScrollX, display.GetLength());
        const int32_t visibleWidth = Width(first, display.GetLength() - first);
        // x and top only place the selection and caret marks; AlignedTextOut positions the text
        // itself from rect. For centred text, 101 pixels of room and a text width of 50 shift x by
        // 26.
        int32_t x = rect.left;
        if (mCentreText)
            x += int32_t((int64_t(rect.right) - rect.left + 1 - visibleWidth + 1) >> 1);
        const int32_t top = rect.top + std::max((rect.bottom - rect.top + 1 - height) / 2, 0);
        drawer.AlignedTextOut(font, rect, display.Mid(first), kZpTextSingleLine | kZpTextVCentre | centre, color,
                              ZpColorOp::Alphablend);
        marks(first, display.GetLength() - first, x, top, true);
    }
    // Puts back the caller's clip. The early return for a missing font comes before the clip is
    // changed, so it needs no restore.
    drawer.SetClipRect(clip);
}
