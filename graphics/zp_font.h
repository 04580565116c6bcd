#pragma once
// Fonts: installed faces found by family and style, a FreeType face at a size, and its glyph cache
// of 8-bit coverage masks. A font and its cache have no lock: one thread uses a font at a time.
// What fonts share (FreeType's library, opening and closing faces, the installed-font list) is
// locked, so that fonts on different threads can load and render at once.
#include "core/zp_object.h"
#include "core/zp_string.h"
#include "graphics/zp_alpha_mask.h"

#include <cstdint>
#include <vector>

struct FT_FaceRec_;

// One rendered character, owned by its font's cache.
struct ZpGlyph
{
    ZpGlyph() = default;
    ZpGlyph(const ZpGlyph&) = delete;
    ZpGlyph& operator=(const ZpGlyph&) = delete;
    ~ZpGlyph() { delete mask; }

    uint8_t valid = 0;    // 1 once rendering was attempted, also after a FreeType error
    int32_t advanceX = 0; // pen advance in pixels
    int32_t advanceY = 0;
    int32_t left = 0;            // pen position to the mask's left column
    int32_t top = 0;             // top of the line (ascent above the baseline) to the mask's top row
    ZpAlphaMask* mask = nullptr; // owns; null for a character without pixels
};

// The identity of one installed face.
class ZpFontDescriptor : public ZpObject
{
public:
    static constexpr uint8_t kItalic = 1;
    static constexpr uint8_t kBold = 2;

    ZpFontDescriptor() = default;
    ~ZpFontDescriptor() override = default;

    // Family = the face's family name, followed by " " and the style name unless that is
    // "regular", "italic" or "bold" (ignoring case and accents); style bits 0 and 1 from the
    // face's italic and bold flags, the other bits kept.
    virtual void ReadFaceInfo(FT_FaceRec_* face);

    const ZpString& GetFilePath() const { return mFilePath; }
    const ZpString& GetFamilyName() const { return mFamilyName; }
    uint8_t GetStyleFlags() const { return mStyleFlags; }
    bool IsItalic() const { return (mStyleFlags & kItalic) != 0; }
    bool IsBold() const { return (mStyleFlags & kBold) != 0; }
    void SetFilePath(const ZpString& path) { mFilePath = path; }

protected:
    ZpString mFilePath; // empty for a face loaded from memory
    ZpString mFamilyName;
    uint8_t mStyleFlags = 0;
};

// A FreeType face at one size with its glyph cache (64 buckets by the low six bits of the
// character, each sorted by character; no eviction).
class ZpFont : public ZpFontDescriptor
{
public:
    ZpFont();
    ZpFont(const ZpFont&) = delete;
    ZpFont& operator=(const ZpFont&) = delete;
    ~ZpFont() override;

    // Deletes every cached glyph; the glyph count becomes 0.
    virtual void ClearCache();
    // ClearCache, then closes the face and frees memory the font owns.
    virtual void Unload();
    // FindSystemFont, LoadFile of the descriptor found, SetStyleTransform(bold, italic).
    virtual void Find(const ZpString& name, bool bold, bool italic, bool anyStyle);
    // Opens face 0 of the descriptor's file. Throws code 256 "Invalid file contents. " followed by
    // "Unknown font file format." or "Invalid font file format."; the font is then empty.
    virtual void LoadFile(const ZpFontDescriptor& descriptor);
    // Opens face 0 of a font in memory that the caller keeps alive while the face is loaded. The
    // data is untrusted: a damaged font is refused like a damaged file, never read out of bounds.
    virtual void LoadMemory(const void* data, int32_t size);
    // Synthetic styles for what the face lacks: a shear of 0.25 for italic, a horizontal stretch of
    // 1.25 for bold. Clears the cache.
    virtual void SetStyleTransform(bool bold, bool italic);
    // Both values >= 0: points at 72 dots per inch (width 0 = the height); either negative: pixel
    // sizes -width x -height. Throws "Unable to accept required font size." (metrics unchanged).
    virtual void SetPixelSize(double height, double width);
    // Renders one character into out (zero metrics and no mask when FreeType cannot load it).
    virtual void RenderGlyph(uint16_t character, ZpGlyph& out);
    // The cached glyph, rendered on first use; never null.
    virtual ZpGlyph* GetGlyph(uint16_t character);

    // The installed face of that family (case and accents ignored) with that style; with anyStyle
    // the family's first face when no face has it. Scans the fonts folder on first use. Throws
    // "Font {0} was not found in the system." or "... with correct styles.".
    static ZpFontDescriptor* FindSystemFont(const ZpString& name, bool bold, bool italic, bool anyStyle);
    // Lists every font file below the fonts folder (the system's, or the one set below), sorted by
    // family, faces of one family by style flags (regular, italic, bold, bold italic), then path.
    // The new list replaces the previous one, whose descriptors are deleted.
    static void ReScanSystemFonts();
    // Scans once, then returns the installed-font list (valid until the next scan).
    static const std::vector<ZpFontDescriptor*>& GetInstalledFonts();
    // The folder scanned in place of the system's fonts folder (tests; empty: the system's). Takes
    // effect on the next scan.
    static void SetSystemFontFolder(const ZpString& folder);

    bool IsLoaded() const { return mFace != nullptr; }
    int32_t GetAscent() const { return mAscent; }
    int32_t GetDescent() const { return mDescent; }
    int32_t GetLineHeight() const { return mLineHeight; }
    int32_t GetSpaceBetweenChars() const { return mSpaceBetweenChars; }
    void SetSpaceBetweenChars(int32_t pixels) { mSpaceBetweenChars = pixels; }
    double GetHeight() const { return mHeight; }
    double GetWidth() const { return mWidth; }
    // Glyphs rendered since the cache was last cleared.
    int32_t GetGlyphCount() const { return mGlyphCount; }

    // Text measures of one line, by glyph advance plus the extra spacing per character; control
    // characters below 32 other than the tab have no width. The range is [start, start + count) of
    // the text, clipped to it (count < 0: to the end).
    // The width of the range.
    int32_t GetTextWidth(const ZpString& text, int32_t start = 0, int32_t count = -1);
    // How many characters of the range fit into width when lines break at characters up to 32:
    // the walk ends at a line feed or at the first character that would pass the width. When it
    // ended early after a break candidate, the answer ends with that candidate (the blank or line
    // feed included) and used is the width before it; otherwise it is the characters walked and
    // their width. used may be null.
    int32_t GetFitCount(const ZpString& text, int32_t start, int32_t count, int32_t width, int32_t* used);
    // The number of leading characters of the range whose advances all end at or before x; the
    // walk stops at a line feed. used (may be null) receives their width.
    int32_t GetIndexAtX(const ZpString& text, int32_t start, int32_t count, int32_t x, int32_t* used);
    // The advance of one character as the measures count it.
    int32_t GetCharAdvance(char16_t character)
    {
        return character < 32 && character != 9 ? 0 : GetGlyph(character)->advanceX + mSpaceBetweenChars;
    }

private:
    struct CacheEntry
    {
        uint16_t character;
        ZpGlyph* glyph; // owns
    };
    static constexpr int32_t kBuckets = 64;

    void OpenFace(const char* path, const void* data, int32_t size);
    // FindSystemFont under the caller's hold of the font lock.
    static ZpFontDescriptor* FindInstalled(const ZpString& name, bool bold, bool italic, bool anyStyle);

    FT_FaceRec_* mFace = nullptr; // owns
    void* mOwnedMemory = nullptr; // owns (Free hook)
    double mHeight = 0.0;
    double mWidth = 0.0;
    std::vector<CacheEntry> mCache[kBuckets];
    int32_t mGlyphCount = 0;
    int32_t mAscent = 0;
    int32_t mDescent = 0;
    int32_t mLineHeight = 0;
    int32_t mSpaceBetweenChars = 0;
};
