#pragma once
// Text layout in one font: lines broken inside a rectangle, measured by the glyph advances and
// placed by the alignment flags; also the measure of a text (total height, widest line, lines).
#include "core/zp_string.h"
#include "graphics/zp_alpha_mask.h"
#include "graphics/zp_font.h"

#include <cstdint>

// What text layout and drawing need of a font: metrics and a glyph (advance, offsets, 8-bit
// coverage mask) per 16-bit character. The names are those of ZpFont, which plugs in through
// ZpFontGlyphSource (or by deriving from this interface).
class ZpGlyphSource
{
public:
    virtual ~ZpGlyphSource() = default;
    virtual int32_t GetAscent() const = 0;            // pixels above the baseline
    virtual int32_t GetLineHeight() const = 0;        // pixels from one line's top to the next
    virtual int32_t GetSpaceBetweenChars() const = 0; // pixels added to every advance
    // Never null; a character the font cannot load gives zero advances and no mask.
    virtual ZpGlyph* GetGlyph(uint16_t character) = 0;
};

// A ZpFont seen as a glyph source.
class ZpFontGlyphSource : public ZpGlyphSource
{
public:
    explicit ZpFontGlyphSource(ZpFont& font)
        : mFont(font)
    {
    }
    int32_t GetAscent() const override { return mFont.GetAscent(); }
    int32_t GetLineHeight() const override { return mFont.GetLineHeight(); }
    int32_t GetSpaceBetweenChars() const override { return mFont.GetSpaceBetweenChars(); }
    ZpGlyph* GetGlyph(uint16_t character) override { return mFont.GetGlyph(character); }

private:
    ZpFont& mFont;
};

// The text being laid out: characters, their font and the next character to read.
struct ZpTextRun
{
    ZpString text;
    ZpGlyphSource* font = nullptr;
    int32_t position = 0;

    bool HasMore() const { return position < text.GetLength(); }
    // 8-bit literals widen by sign extension (0x80..0xFF become 0xFF80..0xFFFF).
    char16_t Read() { return text.GetChar(position++); }
};

// Alignment flags.
enum : uint8_t
{
    kZpTextCentre = 0x01, // with kZpTextRight: justify lines broken by the width
    kZpTextRight = 0x02,
    kZpTextJustify = 0x03,
    kZpTextBottom = 0x04,     // block's bottom on the rectangle's bottom
    kZpTextVCentre = 0x08,    // block centred vertically (before kZpTextBottom)
    kZpTextSingleLine = 0x10, // no word wrap; the text ends at its first newline
};

// A plain value: Start fills it, the text drawer takes it by value and walks its lines. Blanks
// are space and tab; codes 32 and below break lines; other codes below 32 are not measured.
struct ZpTextLayout
{
    int32_t x = 0;          // left edge of the current line
    int32_t y = 0;          // top edge of the current line
    int32_t ascent = 0;     // line top to baseline (height - 1 for a line that read nothing)
    int32_t width = 0;      // sum of the advances of the measured characters
    int32_t height = 0;     // largest line height met on the line
    int32_t heightCopy = 0; // the same; 0 tells a line that read no character
    int32_t visible = 0;    // characters the drawer walks
    int32_t consumed = 0;   // characters the line takes: visible plus a break character ending it
    uint8_t ended = 0;      // ended at a newline or at the end of the text
    uint8_t exhausted = 0;  // ended at the end of the text
    ZpTextRun* run = nullptr;
    int32_t blanks = 0;    // blanks still to receive justification space
    int32_t remainder = 0; // justification pixels still to spread over them
    int32_t gap = 0;       // justification pixels after every drawn character
    int32_t left = 0, top = 0, right = -1, bottom = -1;
    int32_t nextY = 0;
    int32_t rectWidth = 0;
    int32_t rectHeight = 0;
    int32_t nextStart = 0;
    int32_t totalHeight = 0;
    int32_t widest = 0;
    int32_t lineCount = 0;
    int32_t lineIndex = 0;
    uint8_t flags = 0;

    // Lays the run out from its first character. Afterwards the totals describe the whole text and
    // the current line is the first one, placed, with the run positioned at its first character.
    // Always ends: a line that takes no character (its first character wider than the rectangle,
    // or no text left) ends the layout.
    static ZpTextLayout Start(int32_t left, int32_t top, int32_t right, int32_t bottom, ZpTextRun* run, uint8_t flags);

    // Measures the line that starts at the run's position (word wrap). The run's position moves.
    void MeasureLine();
    // Measures the single line of flag kZpTextSingleLine from the run's position.
    void MeasureSingleLine();
    // Sets x (and the justification amounts) of the measured line; its top becomes lineTop.
    void PlaceLine(int32_t lineTop);
    // Moves to the next line after the current one was drawn; false when no line follows inside
    // the rectangle (the next top lies below bottom) or the lines are done.
    bool NextLine();
};
