/*
 * Breaks a text run into lines and places them in a rectangle with inclusive edges. Start measures
 * the whole text for its total height and widest line, then measures the first line again and
 * places it, leaving the run at its beginning. NextLine does the same for each later line, so the
 * layout describes one line at a time. Measuring moves the run's shared read position, which
 * therefore has to be set before each measurement and put back to the line's start before drawing.
 */
#include "graphics/zp_text_layout.h"

#include <algorithm>

namespace {

bool isBlank(char16_t c)
{
    return c == 32 || c == 9;
}

int32_t saturate(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

// Measures one wrapped line from the run's current position; run and font must not be null.
// consumed counts the characters the line uses up, visible those to be drawn.
void ZpTextLayout::MeasureLine()
{
    width = height = heightCopy = ascent = blanks = gap = remainder = 0;
    ended = exhausted = 0;
    visible = consumed = 0;
    ZpGlyphSource& font = *run->font;
    int32_t count = 0;
    int32_t breakCount = -1, breakWidth = 0;
    bool breakIsBlank = false;
    for (;;)
    {
        if (!run->HasMore())
        {
            ended = exhausted = 1;
            consumed = visible = count;
            break;
        }
        const char16_t c = run->Read();
        height = heightCopy = std::max(height, font.GetLineHeight());
        ascent = std::max(ascent, font.GetAscent());
        // Every character up to 32 is a possible break. breakCount includes it, while breakWidth
        // is the width before it.
        if (c <= 32)
        {
            breakCount = count + 1;
            breakWidth = width;
            breakIsBlank = isBlank(c);
        }
        if (c == 10)
        {
            // The newline is consumed but not visible, so the next line starts right after it.
            ended = 1;
            consumed = breakCount;
            visible = consumed - 1;
            break;
        }
        if (c < 32 && c != 9)
        {
            ++count;
            continue;
        }
        if (isBlank(c))
            ++blanks;
        const int64_t advance = int64_t(font.GetGlyph(c)->advanceX) + font.GetSpaceBetweenChars();
        // With a width of 30 and advances of 10, "ab cd" overflows at c: consumed is 3, visible 2
        // and width 20, and the next line starts at c. Without a break the line ends before the
        // overflowing character; if that is the first one, consumed is 0.
        if (int64_t(rectWidth) < int64_t(width) + advance)
        {
            if (breakCount >= 0)
            {
                consumed = breakCount;
                visible = consumed - 1;
                width = breakWidth;
                // The dropped break character no longer waits for justification space.
                if (breakIsBlank && blanks > 0)
                    --blanks;
            }
            else
                consumed = visible = count;
            break;
        }
        width = saturate(int64_t(width) + advance);
        ++count;
    }
    if (heightCopy == 0)
        ascent = height - 1;
}

// Never wraps: it reads up to a newline or the end of the text, so width may exceed the rectangle.
void ZpTextLayout::MeasureSingleLine()
{
    width = height = heightCopy = ascent = blanks = gap = remainder = 0;
    ended = 1;
    exhausted = 0;
    ZpGlyphSource& font = *run->font;
    int32_t count = 0;
    char16_t last = 0;
    bool newline = false;
    while (run->HasMore())
    {
        const char16_t c = run->Read();
        height = heightCopy = std::max(height, font.GetLineHeight());
        ascent = std::max(ascent, font.GetAscent());
        if (c == 10)
        {
            newline = true;
            break;
        }
        last = c;
        ++count;
        if (c < 32 && c != 9)
            continue;
        if (isBlank(c))
            ++blanks;
        width = saturate(int64_t(width) + font.GetGlyph(c)->advanceX + font.GetSpaceBetweenChars());
    }
    if (!newline)
    {
        exhausted = 1;
        // Drops one trailing blank or control character from the count, so "ab " gives 2; width
        // and blanks still include it.
        if (count > 0 && last <= 32)
            --count;
    }
    visible = consumed = count;
    if (heightCopy == 0)
        ascent = height - 1;
}

void ZpTextLayout::PlaceLine(int32_t lineTop)
{
    y = lineTop;
    gap = remainder = 0;
    // Negative when a single line is wider than the rectangle; centred or right-aligned text then
    // starts left of it.
    const int64_t free = int64_t(rectWidth) - width;
    switch (flags & kZpTextJustify)
    {
    case 0:
        x = left;
        break;
    case kZpTextCentre:
        // Rounds an odd remainder to the right: 5 free columns shift the text by 3.
        x = saturate(left + ((free + 1) >> 1));
        break;
    case kZpTextRight:
        x = saturate(left + free);
        break;
    default:
        x = left;
        // Lines that end in a newline or at the end of the text are not stretched.
        if (!(flags & kZpTextSingleLine) && !ended && !exhausted)
        {
            if (consumed > 1)
            {
                // Wrapping on a break leaves consumed - 1 visible characters to share the space.
                // With 10 free and consumed 5, gap is 2 and the remaining 2 go to the blanks
                // during drawing.
                gap = saturate(free / (consumed - 1));
                remainder = saturate(free - int64_t(gap) * (consumed - 1));
            }
            else
                remainder = saturate(free);
        }
        break;
    }
}

ZpTextLayout ZpTextLayout::Start(int32_t left, int32_t top, int32_t right, int32_t bottom, ZpTextRun* run,
                                 uint8_t flags)
{
    ZpTextLayout layout;
    layout.left = left;
    layout.top = top;
    layout.right = right;
    layout.bottom = bottom;
    layout.run = run;
    layout.flags = flags;
    layout.rectWidth = saturate(int64_t(right) - left + 1);
    layout.rectHeight = saturate(int64_t(bottom) - top + 1);
    if (!run || !run->font)
        return layout;
    run->position = 0;
    int64_t total = 0;
    if (flags & kZpTextSingleLine)
    {
        layout.MeasureSingleLine();
        layout.lineCount = 1;
        total = layout.height;
        layout.widest = layout.width;
    }
    else
    {
        int32_t start = 0;
        for (;;)
        {
            run->position = start;
            layout.MeasureLine();
            // A line that consumes nothing ends the loop, at the end of the text or when not even
            // one character fits.
            if (layout.consumed <= 0)
                break;
            total += layout.height;
            ++layout.lineCount;
            layout.widest = std::max(layout.widest, layout.width);
            start += layout.consumed;
        }
    }
    layout.totalHeight = saturate(total);
    int64_t offset = 0;
    if (flags & kZpTextVCentre)
        offset = (int64_t(layout.rectHeight) - total) / 2;
    else if (flags & kZpTextBottom)
        offset = int64_t(layout.rectHeight) - total;
    // Text taller than the rectangle starts at its top edge, so the first lines stay in view. With
    // height 100 and total 30 the offset is 35 centred and 70 at the bottom.
    offset = std::max<int64_t>(offset, 0);
    const int32_t firstTop = saturate(top + offset);
    run->position = 0;
    // Puts the first line's measurements back after the loop above overwrote them; a single line
    // still has its own.
    if (!(flags & kZpTextSingleLine))
        layout.MeasureLine();
    if (layout.consumed <= 0)
    {
        layout.y = firstTop;
        layout.x = left;
        run->position = 0;
        return layout;
    }
    layout.nextStart = layout.consumed;
    layout.PlaceLine(firstTop);
    run->position = 0;
    layout.nextY = saturate(int64_t(layout.y) + layout.height);
    return layout;
}

bool ZpTextLayout::NextLine()
{
    // The bottom edge is inclusive, so a line starting exactly on it is still drawn.
    if (nextY > bottom)
        return false;
    run->position = nextStart;
    if (!(flags & kZpTextSingleLine))
    {
        MeasureLine();
        if (consumed > 0)
        {
            nextStart += consumed;
            PlaceLine(nextY);
            nextY = saturate(int64_t(nextY) + height);
            // Measuring may have read past the line, so the run goes back to the line's first
            // character; nextStart already points behind it.
            run->position = nextStart - consumed;
        }
    }
    return true;
}
