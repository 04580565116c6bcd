/*
 * Checks how a style gets its pack, turns it into usable values and writes it back. The tests
 * follow the order a style needs: load resources, apply a configuration if there is one, then read
 * the definition, after which colours, metrics, sizes and fonts can be queried; Initialize does
 * the finding and reading in one call. The folder tests build small trees of packs under a
 * temporary root and check which file is chosen and what survives a failure. The packs come from
 * the default one of the build, whole, altered or cut short, except in the last test, which takes
 * its input from the environment.
 */
#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_library.h"
#include "core/zp_module.h"
#include "core/zp_path.h"
#include "gui/styles/zp_base_style.h"
#include "gui/styles/zp_style_packs.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/values/zp_value_enum.h"
#include "io/zp_module_resources.h"
#include "io/zp_resource_library.h"
#include "io/zp_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// The tests are written with UTF-8 std::string literals; this and u8 convert at the border, so
// that a failed comparison prints readable text.
ZpString zp(const std::string& text)
{
    return ZpString::FromUTF8(text);
}

std::string u8(const ZpString& text)
{
    return text.ToUTF8String();
}

// The default pack that the build writes beside the test programs.
std::vector<uint8_t> defaultPackBytes()
{
    // Without the variable the current directory is searched. A missing file gives an empty
    // vector, which the callers have to notice.
    const char* binary = std::getenv("ZP_BINARY_DIR");
    std::ifstream in(std::string(binary != nullptr ? binary : ".") + "/zpstyle.zprf", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The assertion leaves only this helper, not the calling test, so after a failure the test goes on
// with a style that has no resources.
void loadDefault(ZpBaseStyle& style)
{
    // Declared before the stream, so the attached buffer outlives it.
    const std::vector<uint8_t> bytes = defaultPackBytes();
    ASSERT_GT(bytes.size(), 12u) << "the build writes zpstyle.zprf into the build folder";
    ZpMemoryStream stream;
    stream.AttachBuffer(bytes.data(), int32_t(bytes.size()));
    style.LoadResources(stream);
}

// Returns a text that no expected message equals when nothing is thrown, so a missing exception
// fails the comparison. Exceptions other than ZpException pass through to the test framework.
std::string messageOf(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const ZpException& e)
    {
        return u8(e.GetMessage());
    }
    return "(no exception)";
}

// A fresh folder below the system's temporary folder, removed afterwards.
class ZpStyleFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The random number in the name keeps runs at the same time, or the remains of an aborted
        // run, from sharing a folder.
        std::random_device device;
        mRoot = ZpJoinPath(ZpGetSystemPath(kZpTemporaryFolder), zp("zp_styles_" + std::to_string(device())));
        ZpCreatePath(mRoot);
    }
    void TearDown() override { ZpDeletePath(mRoot, false); }

    ZpString At(const std::string& relative) const { return ZpJoinPath(mRoot, zp(relative)); }
    void Write(const std::string& relative, const std::vector<uint8_t>& bytes) const
    {
        // Creates the parent folders first, so a test can write "styles/Blue.zprf" without
        // preparing "styles".
        ZpCreatePath(ZpExtractDirectory(At(relative)));
        ZpStdFileStream file(At(relative), ZpStdFileStream::kWrite | ZpStdFileStream::kCreate);
        if (!bytes.empty())
            file.Write(bytes.data(), int32_t(bytes.size()));
    }

    ZpString mRoot;
};

} // namespace

// ReadDefinition has to follow loading: the getters checked here answer from the values it works
// out of the pack. FromARGB takes the alpha in the top byte, so 0xFF1B1D21 is an opaque colour.
TEST(ZpBaseStyle, DefaultPackReadsWithItsLook)
{
    ZpBaseStyle style;
    loadDefault(style);
    style.ReadDefinition();
    EXPECT_EQ(style.GetMainColor(0), ZpColor::FromARGB(0xFF1B1D21));
    EXPECT_EQ(style.GetMainColor(3), ZpColor::FromARGB(0xFF3FA9F5));
    EXPECT_EQ(style.GetStdColor(int32_t(ZpStdColor::kText)), ZpColor::FromARGB(0xFFE6E8EB));
    EXPECT_EQ(style.GetMetric(int32_t(ZpStyleMetric::kCheckboxiconsize)), 16);
    int32_t w = 0, h = 0;
    style.GetTypeDefaultSize(int32_t(ZpControlType::kButton), w, h);
    EXPECT_EQ(w, 72);
    EXPECT_EQ(h, 22);
    // Every font comes from the embedded face and renders.
    for (int32_t f = 0; f < ZpBaseStyle::kFontCount; ++f)
        EXPECT_GT(style.GetStdFont(f).GetGlyph(u'A')->advanceX, 0) << f;
    const ZpBaseStyle::Cursor& arrow = style.GetStdCursorRecord(int32_t(ZpStdCursor::kArrow));
    EXPECT_EQ(arrow.image.GetWidth(), 32);
    EXPECT_EQ(arrow.hotX, 1);
    // Disabled text halves its alpha.
    EXPECT_EQ(style.GetStdColor(int32_t(ZpStdColor::kText), 0, false).a, 127);
}

TEST(ZpBaseStyle, ScalingAndConfigurationRoundTrip)
{
    ZpBaseStyle style;
    loadDefault(style);
    ZpXmlItem configuration(zp("StyleConfiguration"));
    // Colour attributes are written red, green, blue, alpha, so FF0000FF is opaque red, which
    // FromARGB spells 0xFFFF0000 below.
    configuration.SetAttribute(zp("maincolor3"), zp("FF0000FF"));
    configuration.SetAttribute(zp("ResizeX"), zp("1.5"));
    configuration.SetAttribute(zp("ResizeY"), zp("0.5"));
    style.ApplyConfiguration(configuration);
    style.ReadDefinition();
    // Scaled values are cut, not rounded: 5 * 1.5 = 7.5 gives 7 and 5 * 0.5 = 2.5 gives 2.
    EXPECT_EQ(style.ScaleX(5), 7);
    EXPECT_EQ(style.ScaleY(5), 2);
    EXPECT_EQ(style.GetMainColor(3), ZpColor::FromARGB(0xFFFF0000));
    int32_t w = 0, h = 0;
    style.GetTypeDefaultSize(int32_t(ZpControlType::kButton), w, h);
    // 72 * 1.5 = 108. The height would come to 22 * 0.5 = 11.
    EXPECT_EQ(w, 108);
    EXPECT_EQ(h, 18); // the minimal height 18 is not scaled and wins
    ZpXmlItem saved(zp("StyleConfiguration"));
    style.SaveConfiguration(saved);
    EXPECT_EQ(u8(saved.GetAttribute(zp("maincolor3"), ZpString())), "FF0000FF");
    // Compared as a number because the spelling of the saved factor is not what matters, while the
    // colour above must come back as the same text.
    EXPECT_DOUBLE_EQ(saved.GetAttribute(zp("ResizeX"), ZpString()).ToDouble(), 1.5);
}

// Puts values into the loaded tree that would overflow, turn negative or become infinite, then
// expects ReadDefinition to bring them into range. The chained FindSubItem calls are not checked
// for null, so they rely on the default pack having these elements.
TEST(ZpBaseStyle, HostileNumbersAreClamped)
{
    ZpBaseStyle style;
    loadDefault(style);
    ZpXmlItem& root = style.GetResources();
    root.SetAttribute(zp("ResizeX"), zp("1e300"));
    root.SetAttribute(zp("ResizeY"), zp("-5"));
    // Far above the largest int32_t, 2147483647, so converting before clamping would not give a
    // usable number.
    root.SetAttribute(zp("deflayoutspace"), zp("99999999999999"));
    root.FindSubItem(zp("fonts"))->FindSubItem(zp("normal"))->SetAttribute(zp("height"), zp("1e9"));
    root.FindSubItem(zp("defaultcontrolsizes"))->SetAttribute(zp("panelx"), zp("2147483647"));
    // Beyond the range of a double, whose largest value is about 1.8e308.
    root.FindSubItem(zp("colors"))->SetAttribute(zp("disabledalpha"), zp("1e999"));
    style.ReadDefinition();
    EXPECT_EQ(style.GetResizeX(), ZpBaseStyle::kMaxResize);
    EXPECT_EQ(style.GetResizeY(), ZpBaseStyle::kMinResize);
    EXPECT_EQ(style.GetMetric(0), 4096);
    int32_t w = 0, h = 0;
    style.GetTypeDefaultSize(int32_t(ZpControlType::kPanel), w, h);
    // The design size is limited before it is scaled, so the result is four times the limit and
    // not an overflowed product of 2147483647.
    EXPECT_EQ(w, ZpBaseStyle::kMaxDesignSize * 4);
    // A NaN would fail this comparison too, since it compares false with everything.
    EXPECT_LE(style.GetStateFactor(0), 16.0f);
    EXPECT_GT(style.GetStdFont(0).GetGlyph(u'A')->advanceX, 0);
}

namespace {

// A face that refuses every size.
class ZpRefusingFont : public ZpFont
{
public:
    // Counts before throwing, so refused attempts are included and can be compared with the number
    // that SetFontSize returns.
    void SetPixelSize(double, double) override
    {
        ++calls;
        ZpThrow("Unable to accept required font size.");
    }
    int32_t calls = 0;
};

} // namespace

// SetFontSize keeps trying smaller heights after a refusal and must stop by itself. Starting at 12
// it makes 24 attempts, at exactly 1 a single one and at 0.5 none. A width of 500 does not prolong
// the loop, and the product 1e300 * 1e300, which is infinity, is not tried at all.
TEST(ZpBaseStyle, RefusedFontSizesEndOnceTheHeightIsBelowOnePixel)
{
    const struct
    {
        double height, width;
        int32_t tries;
    } cases[] = {{12.0, 0.0, 24}, {12.0, 500.0, 24}, {0.5, 40.0, 0}, {1e300 * 1e300, 0.0, 0}, {1.0, 1.0, 1}};
    for (const auto& c : cases)
    {
        // A new font for each case, so the count starts at zero.
        ZpRefusingFont font;
        EXPECT_EQ(ZpStyleValues::SetFontSize(font, c.height, c.width), c.tries) << c.height << " " << c.width;
        EXPECT_EQ(font.calls, c.tries);
    }
}

TEST(ZpBaseStyle, AFaceWithoutItsOwnHeightIsScaledOnce)
{
    // The folder must be set and scanned before ReadDefinition, which looks up "DejaVu Sans" by
    // name.
    ZpFont::SetSystemFontFolder(zp("/usr/share/fonts/truetype/dejavu"));
    ZpFont::ReScanSystemFonts();
    ZpBaseStyle style;
    loadDefault(style);
    ZpXmlItem& root = style.GetResources();
    root.SetAttribute(zp("ResizeY"), zp("1.5"));
    ZpXmlItem* fonts = root.FindSubItem(zp("fonts"));
    // Without its own element "large4" has to take the fallback that is checked at the end.
    fonts->FindSubItem(zp("large4"))->Remove();
    ZpXmlItem* large3 = fonts->FindSubItem(zp("large3"));
    large3->SetAttribute(zp("height"), zp("20"));
    large3->AddSubItem(zp("face"))->SetAttribute(zp("name"), zp("DejaVu Sans"));
    style.ReadDefinition();
    // The font folder is a static setting shared by the whole process, so it is reset as soon as
    // the definition has been read; later tests would otherwise inherit it.
    ZpFont::SetSystemFontFolder(ZpString());
    EXPECT_TRUE(style.GetStdFont(int32_t(ZpStdFont::kLarge3)).IsLoaded());
    // 20 * 1.5 = 30.
    EXPECT_DOUBLE_EQ(style.GetStdFont(int32_t(ZpStdFont::kLarge3)).GetHeight(), 30.0);
    // "large4" falls back to "large3" three times as high.
    EXPECT_DOUBLE_EQ(style.GetStdFont(int32_t(ZpStdFont::kLarge4)).GetHeight(), 90.0);
}

TEST(ZpBaseStyle, NoPackAndDamagedPacks)
{
    ZpBaseStyle style;
    EXPECT_EQ(messageOf([&] { style.GetResources(); }), "Style resources have not been loaded.");
    loadDefault(style);
    // A damaged pack keeps the previous one.
    std::vector<uint8_t> bytes = defaultPackBytes();
    bytes[8] = 0xFF; // payload length far beyond the file
    ZpMemoryStream stream;
    stream.AttachBuffer(bytes.data(), int32_t(bytes.size()));
    // LoadResources may replace the held tree only once the new pack has been read completely; the
    // two checks below would fail if it cleared the old one first.
    EXPECT_THROW(style.LoadResources(stream), ZpException);
    EXPECT_TRUE(style.HasResources());
    EXPECT_NO_THROW(style.ReadDefinition());
}

TEST_F(ZpStyleFolderTest, DefaultPackLoadsThroughTheModuleResources)
{
    // This program embeds the module resources of a deliverable.
    ASSERT_NE(ZpEmbeddedResourcePack.data, nullptr);
    // Registration comes before ZpLoadGlobalResources, which then makes the embedded pack
    // available as a library of this module.
    ZpRegisterModuleResources();
    ZpModule module;
    module.SetPath(At("lib/Product.dll"));
    ZpLoadGlobalResources(&module);
    ZpResourceLibrary* resources = ZpGetModuleResourceLibrary(&module);
    ASSERT_NE(resources, nullptr);
    ASSERT_TRUE(resources->HasResource(zp(kZpModuleStyleResource)));
    ZpBaseStyle style;
    style.SetModule(&module);
    // Neither this folder nor "lib" exists, so no pack file can be found and the look must come
    // from the module's resources.
    style.SetStyleDirectoryOverride(At("nothing here"));
    style.Initialize(nullptr);
    EXPECT_EQ(style.GetMainColor(3), ZpColor::FromARGB(0xFF3FA9F5));
    EXPECT_GT(style.GetStdFont(0).GetGlyph(u'A')->advanceX, 0);
}

TEST_F(ZpStyleFolderTest, SaveErrorsAreSaveErrorsAndKeepThePreviousFile)
{
    const std::vector<uint8_t> pack = defaultPackBytes();
    Write("saved.zprf", pack);
    ZpBaseStyle empty;
    // A style without resources has nothing to write. The failure carries the same message as the
    // unwritable path below, and must happen before the existing file is touched.
    EXPECT_EQ(messageOf([&] { empty.SaveResourcesToFile(At("saved.zprf")); }),
              "Error saving specified style definition.");
    ZpBaseStyle style;
    loadDefault(style);
    EXPECT_EQ(messageOf([&] { style.SaveResourcesToFile(At("no folder/saved.zprf")); }),
              "Error saving specified style definition.");
    // The earlier file is intact, and a good save reads back.
    ZpBaseStyle reader;
    {
        // The inner scope closes the file before the same path is written again.
        ZpStdFileStream file(At("saved.zprf"), ZpStdFileStream::kRead);
        reader.LoadResources(file);
    }
    // Changing one colour shows that the second read gets the new file and not the old contents.
    style.GetResources().SetAttribute(zp("maincolor1"), zp("102030FF"));
    style.SaveResourcesToFile(At("saved.zprf"));
    ZpStdFileStream file(At("saved.zprf"), ZpStdFileStream::kRead);
    reader.LoadResources(file);
    reader.ReadDefinition();
    EXPECT_EQ(reader.GetMainColor(1), ZpColor::FromARGB(0xFF102030));
}

TEST_F(ZpStyleFolderTest, TexturedStyleSelectsFromItsFolderAndSavesTheFallbackName)
{
    std::vector<uint8_t> pack = defaultPackBytes();
    // Both packs hold the same bytes, so the choice between them shows in the selected name, not
    // in the colours.
    Write("styles/Default.zprf", pack);
    Write("styles/Night.zprf", pack);
    ZpTexturedStyle style;
    style.SetStyleDirectoryOverride(At("styles"));
    ZpXmlItem configuration(zp("StyleConfiguration"));
    configuration.SetAttribute(zp("Style"), zp("Night"));
    configuration.SetAttribute(zp("maincolor3"), zp("00FF00FF"));
    // Applying the configuration already selects the pack by name; Initialize then reads it, and
    // the configured colour must win over the one in the pack.
    style.ApplyConfiguration(configuration);
    EXPECT_EQ(u8(style.GetSelectedStyleName()), "Night");
    style.Initialize(nullptr);
    EXPECT_EQ(style.GetMainColor(3), ZpColor::FromARGB(0xFF00FF00));
    // A name with a path in it is not followed, so the style falls back to Default and saves that
    // name, not the requested one.
    configuration.SetAttribute(zp("Style"), zp("../../Night"));
    style.ApplyConfiguration(configuration);
    ZpXmlItem saved(zp("StyleConfiguration"));
    style.Initialize(nullptr);
    style.SaveConfiguration(saved);
    EXPECT_EQ(u8(saved.GetAttribute(zp("Style"), ZpString())), "Default");
    // A damaged named pack leaves the loaded one in place.
    Write("styles/Night.zprf", std::vector<uint8_t>(pack.begin(), pack.begin() + 40));
    configuration.SetAttribute(zp("Style"), zp("Night"));
    // The pack was cut to 40 bytes, so selecting it throws. The Default pack loaded before must
    // remain usable, which the second Initialize confirms.
    EXPECT_THROW(style.ApplyConfiguration(configuration), ZpException);
    EXPECT_TRUE(style.HasResources());
    EXPECT_NO_THROW(style.Initialize(nullptr));
}

TEST_F(ZpStyleFolderTest, NamedDefaultThenFirstPack)
{
    const std::vector<uint8_t> pack = defaultPackBytes();
    Write("styles/Default.zprf", pack);
    Write("styles/Blue.zprf", pack);
    Write("styles/notes.txt", pack);
    Write("zpstyle.zprf", pack); // outside the folder
    ZpString selected;
    // The name matches regardless of case, and selected gets the spelling of the file, "Blue", not
    // of the request.
    EXPECT_EQ(u8(ZpFindStylePack(At("styles"), zp("blue"), selected)), u8(At("styles/Blue.zprf")));
    EXPECT_EQ(u8(selected), "Blue");
    const struct
    {
        // "../zpstyle" would reach a pack that does exist one level up, and "Blue.zprf" fails
        // because the extension is not part of a style name. All rows must end at Default.
        const char* requested;
    } refused[] = {{"Missing"}, {"../zpstyle"}, {"styles/Blue"}, {""}, {"Blue.zprf"}};
    for (const auto& c : refused)
    {
        EXPECT_EQ(u8(ZpFindStylePack(At("styles"), zp(c.requested), selected)), u8(At("styles/Default.zprf")))
            << c.requested;
        EXPECT_EQ(u8(selected), "Default");
    }
    ZpDeleteFile(At("styles/Default.zprf"));
    ZpDeleteFile(At("styles/Blue.zprf"));
    Write("styles/beta.zprf", pack);
    Write("styles/Alpha.zprf", pack);
    Write("styles/my.style.zprf", pack);
    // With Default gone the first pack by name is taken. Alpha was written after beta, so the
    // order of creation does not decide.
    EXPECT_EQ(u8(ZpFindStylePack(At("styles"), zp("gone"), selected)), u8(At("styles/Alpha.zprf")));
    EXPECT_EQ(u8(selected), "Alpha");
    // Only the last extension is removed from the file name, so a style name may contain a dot.
    EXPECT_EQ(u8(ZpFindStylePack(At("styles"), zp("MY.STYLE"), selected)), u8(At("styles/my.style.zprf")));
    EXPECT_EQ(u8(selected), "my.style");
    ZpCreatePath(At("empty"));
    EXPECT_EQ(messageOf([&] { ZpFindStylePack(At("empty"), zp("Default"), selected); }),
              "No styles are available. Please reinstall the software.");
    // selected held "my.style" before the call, so it is set even when the search throws.
    EXPECT_EQ(u8(selected), "Default");
}

TEST_F(ZpStyleFolderTest, ModulePackBesideTheLibraryThenDataFoldersNeverTheCurrentDirectory)
{
    const std::vector<uint8_t> pack = defaultPackBytes();
    ZpModule module;
    module.SetPath(At("lib/Product.dll"));
    ZpCreatePath(At("lib"));
    ZpCreatePath(At("data"));
    ZpStringList folders;
    folders.Add(At("data"));
    ZpStringList paths;
    // Lists candidates without checking that they exist: neither file has been written yet. The
    // library's own folder comes first, then the data folders.
    ZpModuleStylePackPaths(module.GetPath(), folders, paths);
    ASSERT_EQ(paths.GetCount(), 2);
    EXPECT_EQ(u8(paths[0]), u8(At("lib/zpstyle.zprf")));
    EXPECT_EQ(u8(paths[1]), u8(At("data/zpstyle.zprf")));

    // Only in the current directory: not found.
    Write("cwd/zpstyle.zprf", pack);
    // The current directory belongs to the whole process. The expectations in between do not leave
    // the test, so it is restored even when one fails.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(u8(At("cwd"))));
    {
        ZpBaseStyle style;
        style.SetModule(&module);
        style.SetStyleDirectoryOverride(At("data"));
        EXPECT_EQ(messageOf([&] { style.Initialize(nullptr); }), "No style definition has been found.");
        EXPECT_FALSE(style.HasResources());
    }
    std::filesystem::current_path(previous);

    // A damaged pack beside the library gives way to the data folder's.
    std::vector<uint8_t> damaged = pack;
    // Half a pack can be opened but not read, so Initialize has to move on to the next candidate
    // instead of passing the error to the caller.
    damaged.resize(damaged.size() / 2);
    Write("lib/zpstyle.zprf", damaged);
    Write("data/zpstyle.zprf", pack);
    ZpBaseStyle style;
    style.SetModule(&module);
    style.SetStyleDirectoryOverride(At("data"));
    EXPECT_NO_THROW(style.Initialize(nullptr));
    EXPECT_EQ(style.GetMainColor(3), ZpColor::FromARGB(0xFF3FA9F5));
}

// Driven by zp_style_pack_interop.py: loads the pack that an independent writer made, checks it,
// and saves it again for that reader.
TEST(ZpStylePackInterop, LoadsAndSavesThePackOfTheIndependentWriter)
{
    const char* in = std::getenv("ZP_STYLE_PACK_IN");
    const char* out = std::getenv("ZP_STYLE_PACK_OUT");
    // Both variables are needed; an ordinary run of the test program skips this test.
    if (in == nullptr || out == nullptr)
        GTEST_SKIP() << "run by zp_style_pack_interop.py";
    ZpBaseStyle style;
    ZpStdFileStream source(zp(in), ZpStdFileStream::kRead);
    style.LoadResources(source);
    style.ReadDefinition();
    EXPECT_EQ(style.GetMainColor(3), ZpColor::FromARGB(0xFFC04000));
    EXPECT_EQ(style.GetStdCursorRecord(int32_t(ZpStdCursor::kCross)).hotX, 16);
    EXPECT_GT(style.GetStdFont(0).GetGlyph(u'W')->advanceX, 0);
    ZpStdFileStream target(zp(out), ZpStdFileStream::kWrite | ZpStdFileStream::kCreate);
    // Saved without changes, so the other side can compare the result with what it wrote.
    style.SaveResources(target);
}
