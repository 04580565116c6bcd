// Fonts against the DejaVu faces of fonts-dejavu-core: family and style names as fc-scan reports
// them, metrics as PIL's FreeType binding reports them (tests/data/graphics/gen_font_*.py), the
// lookup rules, the glyph cache, and damaged font data.
#include "graphics/zp_font.h"
#include "support/zp_counting_hooks.h"
#include "zp_image_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

using namespace zp_image_test;

namespace {

// Used both as the system font folder and as the base of fontPath, so a face looked up by name and
// one opened by file come from the same directory. The tests that expect 22 installed faces depend
// on what this directory holds.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu";

// Constructed before the font module and destroyed after it: its face must stay valid to the end.
ZpFont sStaticFont;

std::string fontPath(const std::string& file)
{
    return std::string(kDejaVu) + "/" + file;
}

// One face stands for the whole package: if DejaVuSans.ttf reads but another face is absent, the
// tests that need that face fail instead of being skipped.
bool fontsPresent()
{
    std::vector<uint8_t> bytes;
    return ReadFileBytes(fontPath("DejaVuSans.ttf"), bytes);
}

class FontTest : public testing::Test
{
protected:
    // The skip returns from SetUp before the folder is set, and the body of the test does not run.
    // The folder is a static setting of ZpFont, so it is set again before each test.
    void SetUp() override
    {
        if (!fontsPresent())
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        ZpFont::SetSystemFontFolder(ZpString(kDejaVu));
    }

    static ZpFontDescriptor descriptor(const std::string& file)
    {
        ZpFontDescriptor d;
        d.SetFilePath(ZpString::FromUTF8(fontPath(file)));
        return d;
    }

    // Cuts at the last slash of either kind, so "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    // gives "DejaVuSans.ttf"; a path without a slash comes back whole.
    static std::string fileOf(const ZpFontDescriptor* d)
    {
        const std::string path = d->GetFilePath().ToUTF8String();
        const size_t slash = path.find_last_of("/\\");
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }

    // Returns the text of the exception, or an empty string when the lookup succeeds. A case that
    // expects a message therefore also fails if a face is found.
    static std::string lookupError(const char* name, bool bold, bool italic, bool anyStyle)
    {
        try
        {
            ZpFont::FindSystemFont(ZpString::FromUTF8(name), bold, italic, anyStyle);
        }
        catch (const ZpException& e)
        {
            return e.GetMessage().ToUTF8String();
        }
        return "";
    }
};

} // namespace

TEST_F(FontTest, InstalledFacesAgreeWithFcScan)
{
    const std::vector<ZpFontDescriptor*>& installed = ZpFont::GetInstalledFonts();
    std::ifstream table(DataPath("graphics/dejavu_faces.txt"));
    std::string line;
    int checked = 0;
    while (std::getline(table, line))
    {
        std::vector<std::string> f;
        std::istringstream fields(line);
        std::string part;
        // getline yields no part after a trailing separator, so a row whose last field is empty
        // splits into four parts and stops at the size check below, before f[4] is read.
        while (std::getline(fields, part, '|'))
            f.push_back(part);
        ASSERT_EQ(f.size(), 5u) << line;
        SCOPED_TRACE(f[0]);
        const ZpFontDescriptor* found = nullptr;
        for (const ZpFontDescriptor* d : installed)
            if (fileOf(d) == f[0])
                found = d;
        // Must be an ASSERT, which leaves the test, because found is dereferenced below.
        ASSERT_NE(found, nullptr);
        std::string lower = f[2];
        for (char& c : lower)
            c = char(std::tolower(c));
        // The styles regular, italic and bold leave the family name plain; any other style becomes
        // part of it. "DejaVu Sans" with "Book" is listed as "DejaVu Sans Book", while "DejaVu
        // Serif" with "Bold" stays "DejaVu Serif". The lookup test relies on these joined names.
        const std::string family =
            lower == "regular" || lower == "italic" || lower == "bold" ? f[1] : f[1] + " " + f[2];
        EXPECT_EQ(found->GetFamilyName().ToUTF8String(), family);
        EXPECT_EQ(found->IsItalic(), std::stoi(f[3]) > 0);
        EXPECT_EQ(found->IsBold(), std::stoi(f[4]) >= 200);
        ++checked;
    }
    // A table that cannot be opened gives no rows and no failure in the loop; this count catches
    // that.
    EXPECT_EQ(checked, 22);
    // Sorted by family without regard to case, families contiguous.
    for (size_t i = 1; i < installed.size(); ++i)
        EXPECT_LE(installed[i - 1]->GetFamilyName().CompareNoCase(installed[i]->GetFamilyName()), 0);
}

TEST_F(FontTest, LookupByFamilyAndStyle)
{
    // anyStyle decides what happens when the family exists but the style does not: "DejaVu Serif"
    // in bold and italic gives the first face of the family when it is true and throws when it is
    // false.
    struct Case
    {
        const char* name;
        bool bold, italic, anyStyle;
        const char* file; // null: the lookup throws
    };
    const Case cases[] = {
        {"DejaVu Serif", true, false, false, "DejaVuSerif-Bold.ttf"},
        {"dejavu serif", false, true, false, "DejaVuSerif-Italic.ttf"},
        {"DÉJÀVU SERIF", false, true, false, "DejaVuSerif-Italic.ttf"}, // accents folded
        {"DejaVu Serif", true, true, true, "DejaVuSerif-Italic.ttf"},   // first face of the family
        {"DejaVu Serif", true, true, false, nullptr},
        {"DejaVu Sans Bold Oblique", true, true, false, "DejaVuSans-BoldOblique.ttf"},
        {"DejaVu Sans Book", false, false, false, "DejaVuSans.ttf"},
        // Only the bold face carries the plain family name.
        {"DejaVu Sans", false, false, true, "DejaVuSans-Bold.ttf"},
        {"DejaVu Sans", false, false, false, nullptr},
        {"DejaVu Sans Mono Book", false, false, false, "DejaVuSansMono.ttf"},
        {"DejaVu Math TeX Gyre", false, false, false, "DejaVuMathTeXGyre.ttf"},
        {"DejaVu Math TeX Gyre", false, false, true, "DejaVuMathTeXGyre.ttf"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.file)
            EXPECT_EQ(fileOf(ZpFont::FindSystemFont(ZpString::FromUTF8(c.name), c.bold, c.italic, c.anyStyle)), c.file);
        else
            EXPECT_EQ(lookupError(c.name, c.bold, c.italic, c.anyStyle),
                      std::string("Font ") + c.name + " was not found in the system with correct styles.");
    }
    // An unknown family has a message of its own, without the words about styles, even when any
    // style is accepted. "DejaVu" shows that the start of a family name is not a match.
    EXPECT_EQ(lookupError("No Such Face", false, false, true), "Font No Such Face was not found in the system.");
    EXPECT_EQ(lookupError("DejaVu", false, false, true), "Font DejaVu was not found in the system.");
}

TEST_F(FontTest, MetricsAgreeWithPIL)
{
    std::ifstream table(DataPath("graphics/dejavu_metrics.txt"));
    std::string file;
    int size, ascent, descent, advanceM, advanceSpace;
    int checked = 0;
    // Extraction stops at the end of the table or at the first field that is not a number where
    // one is due. The row count after the loop tells a full read from an early stop.
    while (table >> file >> size >> ascent >> descent >> advanceM >> advanceSpace)
    {
        SCOPED_TRACE(file + " " + std::to_string(size));
        ZpFont font;
        font.LoadFile(descriptor(file));
        font.SetPixelSize(size, 0);
        EXPECT_EQ(font.GetAscent(), ascent);
        EXPECT_EQ(font.GetDescent(), descent);
        // The table has no column for the line height, so it is only bounded from below here and
        // then compared between the two ways of giving the size.
        EXPECT_GE(font.GetLineHeight(), ascent + descent);
        EXPECT_EQ(font.GetGlyph('M')->advanceX, advanceM);
        EXPECT_EQ(font.GetGlyph(' ')->advanceX, advanceSpace);
        // A pixel size gives the same metrics as the same number of points at 72 dpi.
        ZpFont pixels;
        pixels.LoadFile(descriptor(file));
        // The sign selects the unit: a row with size 12 loads the face twice, once at 12 points
        // and once at -12, meaning 12 pixels.
        pixels.SetPixelSize(-size, 0);
        EXPECT_EQ(pixels.GetAscent(), ascent);
        EXPECT_EQ(pixels.GetLineHeight(), font.GetLineHeight());
        ++checked;
    }
    EXPECT_EQ(checked, 27);
}

TEST_F(FontTest, GlyphsAreRenderedOnceAndCached)
{
    ZpFont font;
    font.LoadFile(descriptor("DejaVuSans.ttf"));
    font.SetPixelSize(12, 0);
    ZpGlyph* a = font.GetGlyph('A');
    EXPECT_EQ(font.GetGlyphCount(), 1);
    // Compares pointers, not contents: the second request must return the very same glyph object,
    // and the count must not grow.
    EXPECT_EQ(font.GetGlyph('A'), a);
    EXPECT_EQ(font.GetGlyphCount(), 1);
    ASSERT_NE(a->mask, nullptr);
    EXPECT_EQ(a->valid, 1);
    EXPECT_GT(a->advanceX, 0);
    EXPECT_TRUE(a->mask->HasRuns());
    // The glyph sits on the baseline: its mask ends at the ascent.
    EXPECT_EQ(a->top + a->mask->GetHeight(), font.GetAscent());
    // Characters sharing a bucket (same low six bits) stay apart.
    ZpGlyph* b = font.GetGlyph(uint16_t('A' + 64));
    ZpGlyph* c = font.GetGlyph(uint16_t('A' + 128));
    EXPECT_NE(b, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(font.GetGlyph('A'), a);
    EXPECT_EQ(font.GetGlyphCount(), 3);
    // A blank has an advance and no mask.
    ZpGlyph* space = font.GetGlyph(' ');
    EXPECT_EQ(space->mask, nullptr);
    EXPECT_GT(space->advanceX, 0);
    // A new size empties the cache.
    font.SetPixelSize(20, 0);
    EXPECT_EQ(font.GetGlyphCount(), 0);
    // The glyph is requested again because the cache was emptied; the pointers taken at the
    // earlier size are not used after the size change.
    EXPECT_NE(font.GetGlyph('A')->mask, nullptr);
}

TEST_F(FontTest, SyntheticStyles)
{
    ZpFont font;
    font.LoadFile(descriptor("DejaVuSans.ttf"));
    font.SetPixelSize(40, 0);
    const int32_t plain = font.GetGlyph('M')->advanceX;
    font.SetStyleTransform(true, false);
    EXPECT_TRUE(font.IsBold());
    EXPECT_FALSE(font.IsItalic());
    const int32_t bold = font.GetGlyph('M')->advanceX;
    // The cast avoids integer division, which would turn 44 / 35 into 1. Advances are whole
    // numbers, so the tolerance leaves room for rounding: with a plain advance of 35, one unit
    // moves the ratio by about 0.03. A plain glyph left in the cache after the style change would
    // give 1.0 and fail.
    EXPECT_NEAR(double(bold) / plain, 1.25, 0.05);
    // A face that has the style keeps its transform.
    ZpFont real;
    real.LoadFile(descriptor("DejaVuSans-Bold.ttf"));
    real.SetPixelSize(40, 0);
    const int32_t before = real.GetGlyph('M')->advanceX;
    real.SetStyleTransform(true, false);
    EXPECT_EQ(real.GetGlyph('M')->advanceX, before);
    // Find applies the transform for what the face lacks.
    ZpFont found;
    // The only face listed under this name is upright. Accepting any style lets the lookup return
    // it although italic was asked for, and the transform then supplies the slant.
    found.Find(ZpString("DejaVu Sans Book"), false, true, true);
    EXPECT_TRUE(found.IsItalic());
}

TEST_F(FontTest, RefusedSizes)
{
    ZpFont empty;
    // With no face loaded, a size is refused whether it is given in points or in pixels.
    for (double size : {12.0, -12.0})
        EXPECT_THROW(empty.SetPixelSize(size, 0), ZpException);
    ZpFont font;
    font.LoadFile(descriptor("DejaVuSans.ttf"));
    font.SetPixelSize(12, 0);
    const int32_t ascent = font.GetAscent();
    // The last value is NaN, for which every ordered comparison is false, so a range check written
    // only as "size > limit" would let it through.
    for (double size : {1e12, -1e12, 0.0 / 0.0})
    {
        try
        {
            font.SetPixelSize(size, 0);
            // Records the failure without leaving the test, so the remaining sizes are still
            // tried.
            ADD_FAILURE() << size;
        }
        catch (const ZpException& e)
        {
            EXPECT_EQ(e.GetMessage().ToUTF8String(), "Unable to accept required font size.");
        }
        // A refused size must leave the font as it was at size 12. No glyph has been requested in
        // this test, so the cache count stays at zero.
        EXPECT_EQ(font.GetAscent(), ascent);
        EXPECT_EQ(font.GetGlyphCount(), 0);
    }
}

TEST_F(FontTest, DamagedFontDataIsRefusedOrHarmless)
{
    std::vector<uint8_t> good;
    ASSERT_TRUE(ReadFileBytes(fontPath("DejaVuSansMono.ttf"), good));
    ZpFont font;
    try
    {
        std::vector<uint8_t> text(4000, 'x');
        font.LoadMemory(text.data(), int32_t(text.size()));
        FAIL() << "text loaded as a font";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8String(), "Invalid file contents. Unknown font file format.");
        EXPECT_EQ(e.GetCode(), 256);
    }
    // The same font object goes through all the refusals that follow, so a failed load must leave
    // it unloaded and still able to take another call.
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_THROW(font.LoadMemory(nullptr, 100), ZpException);
    EXPECT_THROW(font.LoadMemory(good.data(), 0), ZpException);
    EXPECT_THROW(font.LoadMemory(good.data(), -5), ZpException);
    try
    {
        font.LoadFile(descriptor("NoSuchFont.ttf"));
        FAIL();
    }
    catch (const ZpException& e)
    {
        // A file that is not there is reported with the same code as contents that are not a font.
        EXPECT_EQ(e.GetCode(), 256);
    }

    // Cut and scrambled copies: each is refused with code 256 or renders without a fault.
    std::vector<std::vector<uint8_t>> damaged;
    // The iterator arithmetic needs the source file to be at least as long as the largest cut,
    // 200000 bytes.
    for (size_t cut : {12u, 100u, 1000u, 20000u, 200000u})
        damaged.emplace_back(good.begin(), good.begin() + long(cut));
    // The fixed seed makes the damage the same in each run, so a failing index can be reproduced.
    // The seed is carried on from copy to copy, which gives each copy its own damage.
    uint32_t seed = 12345;
    for (int k = 0; k < 12; ++k)
    {
        std::vector<uint8_t> copy = good;
        for (int i = 0; i < 40; ++i)
        {
            // Unsigned arithmetic wraps by definition. The first step gives 3554416254: shifted
            // right by 8 and reduced modulo 600 it selects byte 438, and its top byte, 211, is the
            // value written there.
            seed = seed * 1103515245u + 12345u;
            // Table directory and the first tables, where the offsets and counts live.
            copy[(seed >> 8) % (k < 6 ? 600u : 60000u)] = uint8_t(seed >> 24);
        }
        damaged.push_back(copy);
    }
    for (size_t i = 0; i < damaged.size(); ++i)
    {
        SCOPED_TRACE(i);
        // Declared inside the loop so that the font is also destroyed once per damaged input,
        // whether loading failed, sizing failed or glyphs were rendered.
        ZpFont f;
        try
        {
            f.LoadMemory(damaged[i].data(), int32_t(damaged[i].size()));
            f.SetPixelSize(14, 0);
            for (uint16_t ch = 32; ch < 256; ++ch)
                f.GetGlyph(ch);
        }
        catch (const ZpException& e)
        {
            // Damage can pass the load and show up only when the size is set, so that message is
            // accepted as well.
            EXPECT_TRUE(e.GetCode() == 256 || e.GetMessage().ToUTF8String() == "Unable to accept required font size.")
                << e.GetMessage();
        }
    }
}

TEST_F(FontTest, FreeTypeMemoryComesFromTheHooks)
{
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(fontPath("DejaVuSans.ttf"), bytes));
    {
        ZpFont warm; // the module's FreeType library exists before the hooks are counted
        warm.LoadMemory(bytes.data(), int32_t(bytes.size()));
    }
    // Counting starts after the warm-up font is gone, so the blocks counted belong to the font in
    // the scope below.
    ZpCountingHooks hooks;
    {
        ZpFont font;
        font.LoadMemory(bytes.data(), int32_t(bytes.size()));
        // The font itself only allocates its family name; the face's records and tables are
        // FreeType's.
        const int64_t afterLoad = hooks.GetAllocations();
        // The allocation count only grows, while the live count falls as blocks are freed. Both
        // are checked so that a load that bypassed the hooks cannot pass the final check with zero
        // live blocks.
        EXPECT_GE(afterLoad, 20);
        EXPECT_GT(hooks.GetLive(), 10);
        font.SetPixelSize(15, 0);
        for (char c : std::string("Wave"))
            EXPECT_NE(font.GetGlyph(uint16_t(c))->mask, nullptr);
        EXPECT_GT(hooks.GetAllocations(), afterLoad);
    }
    // Has to come after the inner scope, whose end destroys the font and closes its face.
    EXPECT_EQ(hooks.GetLive(), 0);
}

// Every allocation of loading a font, sizing it and rendering glyphs fails in turn, inside FreeType
// or in the font: each run reports "Out of memory." and leaves no block behind.
TEST_F(FontTest, FailedAllocationsLeaveNothingBehind)
{
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(fontPath("DejaVuSans.ttf"), bytes));
    {
        ZpFont warm;
        warm.LoadMemory(bytes.data(), int32_t(bytes.size()));
    }
    for (bool fromFile : {false, true})
    {
        SCOPED_TRACE(fromFile ? "file" : "memory");
        int32_t otherMessages = 0;
        const int64_t allocations = ZpCountingHooks::RunWithFailures([&] {
            try
            {
                // The font lives inside the try block, so it is destroyed before the handler runs,
                // and its blocks are returned even when loading stopped halfway.
                ZpFont font;
                if (fromFile)
                    font.LoadFile(descriptor("DejaVuSans.ttf"));
                else
                    font.LoadMemory(bytes.data(), int32_t(bytes.size()));
                font.SetPixelSize(15, 0);
                for (char c : std::string("Wave g!"))
                    font.GetGlyph(uint16_t(c));
            }
            catch (const ZpException& e)
            {
                if (e.GetMessage().ToUTF8String() != "Out of memory.")
                    ++otherMessages;
                // Passed on so that RunWithFailures sees the run fail; the handler is here only to
                // count messages other than the expected one.
                throw;
            }
        });
        // Shows that there were allocations to fail; with none, the check on messages would pass
        // without testing anything.
        EXPECT_GT(allocations, 20);
        EXPECT_EQ(otherMessages, 0);
    }
}

// A glyph FreeType could not allocate for is an error, not a blank kept in the cache.
TEST_F(FontTest, AGlyphWithoutMemoryIsNotCachedAsBlank)
{
    ZpFont font;
    font.LoadFile(descriptor("DejaVuSans.ttf"));
    font.SetPixelSize(15, 0);
    font.GetGlyph('W'); // FreeType's glyph loader has grown
    font.ClearCache();
    int64_t failures = 1;
    // failures starts at 1 only to enter the loop. Each round fails the next allocation in order:
    // if the glyph needed three, rounds 1 to 3 would throw and round 4 would finish with no
    // failure and end the loop. The cap of 1000 prevents an endless loop, and the check after it
    // tells the two endings apart.
    for (int64_t n = 1; failures != 0 && n < 1000; ++n)
    {
        SCOPED_TRACE(n);
        bool threw = false;
        {
            ZpCountingHooks hooks;
            hooks.FailAt(n);
            try
            {
                font.GetGlyph('a');
            }
            catch (const ZpException& e)
            {
                threw = true;
                EXPECT_EQ(e.GetMessage().ToUTF8String(), "Out of memory.");
            }
            failures = hooks.GetFailures();
        }
        // An injected failure must surface as an exception, and without one the glyph must render.
        EXPECT_EQ(threw, failures != 0);
        // Requested again on the same font, with the hooks out of scope. A blank stored by the
        // failed attempt would come back here with a null mask.
        ASSERT_NE(font.GetGlyph('a')->mask, nullptr);
        // Without this the next round would find the glyph in the cache, allocate nothing and end
        // the loop too early.
        font.ClearCache();
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(FontTest, ARescanReplacesTheInstalledList)
{
    ZpFont::ReScanSystemFonts();
    const size_t count = ZpFont::GetInstalledFonts().size();
    EXPECT_EQ(count, 22u);
    ZpFont::ReScanSystemFonts();
    ZpFont::ReScanSystemFonts();
    // Fetched after the last rescan, so no descriptor pointer is held across a replacement of the
    // list.
    const std::vector<ZpFontDescriptor*>& installed = ZpFont::GetInstalledFonts();
    EXPECT_EQ(installed.size(), count);
    std::set<std::string> paths;
    // insert reports false for a path already in the set, so a face that an earlier scan left
    // behind is named in the failure.
    for (const ZpFontDescriptor* d : installed)
        EXPECT_TRUE(paths.insert(d->GetFilePath().ToUTF8String()).second) << "listed twice: " << fileOf(d);
    EXPECT_EQ(fileOf(ZpFont::FindSystemFont(ZpString("DejaVu Serif"), true, false, false)), "DejaVuSerif-Bold.ttf");
}

TEST_F(FontTest, FontsOnTwoThreadsLoadAndRenderAtOnce)
{
    // Each thread opens, sizes, renders and closes fonts of its own while the other does the same
    // and looks faces up; every glyph equals the one rendered on a single thread.
    const ZpString text = ZpString::FromUTF8("Quick brown fox, 0123456789 \xC3\x80\xC3\x89\xC3\x8E\xC3\x95\xC3\x9C");
    using Glyphs = std::vector<std::vector<int32_t>>;
    // With byName the file argument is not used, which is why null may be passed with it. Glyphs
    // are flattened to their advance, offsets and mask values, since each font has glyph objects
    // of its own and pointers could not be compared.
    const auto render = [&](const char* file, bool byName) {
        ZpFont font;
        if (byName)
            font.Find(ZpString("DejaVu Serif"), true, false, false);
        else
            font.LoadFile(descriptor(file));
        font.SetPixelSize(15, 0);
        Glyphs out;
        for (int32_t i = 0; i < text.GetLength(); ++i)
        {
            const ZpGlyph* g = font.GetGlyph(uint16_t(text[i]));
            std::vector<int32_t> values{g->advanceX, g->left, g->top};
            if (g->mask)
                for (int32_t y = 0; y < g->mask->GetHeight(); ++y)
                    for (int32_t x = 0; x < g->mask->GetWidth(); ++x)
                        values.push_back(g->mask->GetValue(x, y));
            out.push_back(values);
        }
        return out;
    };
    const Glyphs sans = render("DejaVuSans.ttf", false), serif = render(nullptr, true);
    // If the two faces rendered alike, a thread that received the other's glyphs would go
    // unnoticed.
    ASSERT_NE(sans, serif);
    std::atomic<int> mismatches{0};
    // The started thread loads the sans face by file while the calling thread finds the serif face
    // by name, so both ways of opening a font overlap. Differences go into an atomic counter,
    // which is checked once both are done.
    const auto work = [&](bool second) {
        for (int round = 0; round < 12; ++round)
        {
            if (render(second ? "DejaVuSans.ttf" : nullptr, !second) != (second ? sans : serif))
                ++mismatches;
            if (!ZpFont::FindSystemFont(ZpString("DejaVu Sans Mono Book"), false, false, false))
                ++mismatches;
        }
    };
    std::thread other(work, true);
    work(false);
    // Joined before the counter is read, so the rounds of both threads are included.
    other.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(FontTest, AFontThatOutlivesTheModuleClosesItsFaceSafely)
{
    sStaticFont.LoadFile(descriptor("DejaVuSans.ttf"));
    sStaticFont.SetPixelSize(12, 0);
    EXPECT_NE(sStaticFont.GetGlyph('x')->mask, nullptr);
    // The face closes at process exit, after the module object (checked by the sanitizers).
}
