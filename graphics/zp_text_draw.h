/*
 * Draws laid-out text by walking the run character by character and blending each glyph's mask
 * through DrawAlphaMaskT. ZpTextLayout::Start supplies the first line already measured and placed,
 * and NextLine prepares each later one. The layout is a copy, but its run is shared, so drawing
 * moves the caller's read position.
 */
#pragma once
// Definitions of the text drawing templates of ZpBitmap (instantiated for every operation in
// zp_bitmap_raster_text.cpp).
#include "graphics/zp_bitmap_raster.h"
#include "graphics/zp_text_layout.h"

template <class TOperator>
void ZpBitmap::DrawTextLayoutT(ZpTextLayout layout, const TOperator& op)
{
    if (!layout.run || !layout.run->font)
        return;
    ZpTextRun& run = *layout.run;
    ZpGlyphSource& font = *run.font;
    while (layout.lineIndex < layout.lineCount)
    {
        while (run.HasMore() && layout.visible > 0)
        {
            const char16_t c = run.Read();
            --layout.visible;
            // Control characters other than tab use up a visible place but draw nothing and do not
            // move the pen.
            if (c < 32 && c != 9)
                continue;
            const ZpGlyph& glyph = *font.GetGlyph(c);
            if (glyph.mask && !glyph.mask->IsEmpty())
            {
                const int64_t gx = int64_t(layout.x) + glyph.left;
                const int64_t gy = int64_t(layout.y) + layout.ascent - font.GetAscent() + glyph.top;
                const int64_t gr = gx + glyph.mask->GetWidth() - 1, gb = gy + glyph.mask->GetHeight() - 1;
                // A glyph whose box leaves the 32-bit range is skipped, yet the pen still advances
                // past it.
                if (gx >= INT32_MIN && gy >= INT32_MIN && gr <= INT32_MAX && gb <= INT32_MAX)
                    DrawAlphaMaskT(int32_t(gx), int32_t(gy), int32_t(gr), int32_t(gb), *glyph.mask, 0, 0, op, false);
            }
            int64_t advance = int64_t(glyph.advanceX) + font.GetSpaceBetweenChars();
            if ((c == 32 || c == 9) && layout.blanks > 0)
            {
                // Dividing what is left by the blanks still to come spends the remainder exactly:
                // 7 over 3 blanks gives 2, 2 and 3.
                const int32_t share = layout.remainder / layout.blanks;
                advance += share;
                layout.remainder -= share;
                --layout.blanks;
            }
            layout.x = int32_t(std::clamp<int64_t>(int64_t(layout.x) + layout.gap + advance, INT32_MIN, INT32_MAX));
            layout.y = int32_t(std::clamp<int64_t>(int64_t(layout.y) + glyph.advanceY, INT32_MIN, INT32_MAX));
        }
        // False means the next line would start below the rectangle, so the rest is not drawn.
        if (!layout.NextLine())
            break;
        ++layout.lineIndex;
    }
}

template <class TOperator>
void ZpBitmap::AlignedTextOutT(int32_t left, int32_t top, int32_t right, int32_t bottom, const ZpString& text,
                               ZpGlyphSource* font, uint8_t flags, const TOperator& op)
{
    if (!font)
        return;
    // Lives only for this call; the layout merely points to it.
    ZpTextRun run{text, font, 0};
    DrawTextLayoutT(ZpTextLayout::Start(left, top, right, bottom, &run, flags), op);
}
