/*
 * Reads a style pack and answers a GUI's questions about colours, metrics, control sizes, fonts,
 * cursors and frames from it. The pack in mPack holds the images and font files and is also the
 * root of the XML definition. ReadDefinition turns that definition into plain member arrays, and
 * the getters further down use those arrays without parsing anything again. A change to the
 * definition, such as one by ApplyConfiguration, therefore shows only after the definition is read
 * again. The usual order is LoadResources, optionally ApplyConfiguration, then Initialize; without
 * a loaded pack, Initialize searches the module and the style folders for one.
 */
#include "gui/styles/zp_base_style.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_library.h"
#include "core/zp_module.h"
#include "core/zp_path.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/styles/zp_drawer_using_style.h"
#include "gui/styles/zp_style_packs.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_control.h"
#include "io/zp_module_resources.h"
#include "io/zp_resource_library.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <cmath>

namespace ZpStyleValues {

// A missing or blank attribute gives the fallback, but text from which no number can be read gives
// 0, and both are clamped too. With fallback 12 and range 0 to 100, an absent value gives 12,
// "abc" gives 0 and "500" gives 100.
int32_t ReadInt(const ZpXmlItem& item, const char* name, int32_t fallback, int32_t low, int32_t high)
{
    ZpString text = item.GetAttribute(ZpString(name), ZpString());
    text.Trim();
    if (text.IsEmpty())
        return std::clamp(fallback, low, high);
    int32_t used = 0;
    const int64_t value = text.ToInteger(10, &used);
    if (used == 0)
        return std::clamp(0, low, high);
    // The clamp works on 64 bits before the cast, so 5000000000 ends at the upper limit instead of
    // wrapping to an unrelated 32-bit number.
    return int32_t(std::clamp<int64_t>(value, low, high));
}

double ReadReal(const ZpXmlItem& item, const char* name, double fallback, double low, double high)
{
    ZpString text = item.GetAttribute(ZpString(name), ZpString());
    text.Trim();
    double value = text.IsEmpty() ? fallback : text.ToDouble();
    // This test has to come before the clamp: NaN compares false with both limits, so std::clamp
    // would hand it back unchanged.
    if (!std::isfinite(value))
        value = fallback;
    return std::clamp(value, low, high);
}

// Accepts exactly six or eight hex digits after trimming, in either case and without a prefix;
// anything else gives the fallback. Six digits get an alpha of FF.
ZpColor ParseColor(const ZpString& source, ZpColor fallback)
{
    ZpString text = source;
    text.Trim();
    const int32_t length = text.GetLength();
    if (length != 6 && length != 8)
        return fallback;
    uint32_t value = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t c = text[i];
        uint32_t digit;
        if (c >= u'0' && c <= u'9')
            digit = uint32_t(c - u'0');
        else if (c >= u'a' && c <= u'f')
            digit = uint32_t(c - u'a' + 10);
        else if (c >= u'A' && c <= u'F')
            digit = uint32_t(c - u'A' + 10);
        else
            return fallback;
        value = value << 4 | digit;
    }
    if (length == 6)
        value = value << 8 | 0xFF;
    // The constructor takes the digit pairs in the order third, second, first, fourth. "FF8000"
    // becomes 0xFF8000FF, so the arguments are 0x00, 0x80, 0xFF and 0xFF.
    return ZpColor(uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24), uint8_t(value));
}

ZpColor ReadColor(const ZpXmlItem& item, const char* name, ZpColor fallback)
{
    const ZpString text = item.GetAttribute(ZpString(name), ZpString());
    return text.IsEmpty() ? fallback : ParseColor(text, fallback);
}

ZpColor ReadRequiredColor(const ZpXmlItem& item, const char* name)
{
    // Only the presence of the attribute is required. Malformed text raises no error and yields a
    // default ZpColor.
    return ParseColor(item.GetRequiredAttribute(ZpString(name)), ZpColor());
}

// Returns how many sizes were tried: 1 when the first is accepted, 0 when the height is below one
// or a value is not finite, in which case the font's size is not touched. A height of 2.0 that is
// refused each time is tried seven times, down to about 1.06, before the loop ends.
int32_t SetFontSize(ZpFont& font, double height, double width)
{
    // A size the face refuses is tried smaller, both ways, until the height is below one pixel.
    int32_t tries = 0;
    while (height >= 1.0 && std::isfinite(height) && std::isfinite(width))
    {
        ++tries;
        try
        {
            font.SetPixelSize(height, width);
            break;
        }
        catch (const ZpException&)
        {
            height *= 0.9;
            width *= 0.9;
        }
    }
    return tries;
}

} // namespace ZpStyleValues

using namespace ZpStyleValues;

namespace {

constexpr int32_t kMetricMax = 4096;
// 64 MiB, or 67108864 bytes. It limits the inflated size of a compressed font resource.
constexpr int64_t kMaxFontFileSize = 64 << 20;
constexpr int32_t kFirstSizedType = 3; // "empty", "nobackground" and "window" have no sizes

ZpString concat(const char* a, const ZpString& b)
{
    ZpString result(a);
    result.Append(b);
    return result;
}

int32_t scaled(int32_t value, double factor)
{
    // Clamping happens in double because casting a double outside the int32_t range is undefined.
    // The cast drops the fraction: 13 at factor 1.5 is 19.5 and becomes 19.
    return int32_t(std::clamp(double(value) * factor, -double(ZpBaseStyle::kMaxDesignSize) * ZpBaseStyle::kMaxResize,
                              double(ZpBaseStyle::kMaxDesignSize) * ZpBaseStyle::kMaxResize));
}

// Shared by all styles in the process, so the system fonts are rescanned at most once from here,
// and only when a definition names a face.
bool sScannedFonts = false;

} // namespace

ZpBaseStyle::ZpBaseStyle()
{
    ZpRegisterSTMLContent();
}

ZpBaseStyle::~ZpBaseStyle() = default;

void ZpBaseStyle::LoadResources(ZpStream& stream)
{
    // The new pack is filled aside and stored only once it has loaded, so an exception leaves the
    // current pack in place. The member arrays keep their old values until ReadDefinition runs.
    auto pack = std::make_unique<ZpResourceLibrary>();
    pack->LoadFromStream(stream);
    mPack = std::move(pack);
}

void ZpBaseStyle::SaveResources(ZpStream& stream)
{
    GetResources().SaveToStream(stream);
}

void ZpBaseStyle::SaveResourcesToFile(const ZpString& path)
{
    try
    {
        // Fetched before the file stream is made, so a style without a pack fails before the
        // target path is touched. That failure is reported with the general message below as well.
        ZpResourceLibrary& pack = GetResources();
        ZpSafeFileStream file(path);
        pack.SaveToStream(file);
        // Reached only when the whole pack has been written; an exception while writing skips it.
        file.Commit();
    }
    catch (const ZpException&)
    {
        ZpThrow("Error saving specified style definition.");
    }
}

ZpResourceLibrary& ZpBaseStyle::GetResources() const
{
    if (mPack == nullptr)
        ZpThrow("Style resources have not been loaded.");
    return *mPack;
}

ZpXmlItem& ZpBaseStyle::GetDefinition() const
{
    // The pack is itself the root XML element, so an attribute set through this reference is set
    // on the pack.
    return GetResources();
}

// Needs a loaded pack and changes only its definition; the colours and factors in use follow at
// the next ReadDefinition. The two kinds of setting treat absence differently: a missing main
// colour leaves the definition's colour alone, while a missing resize factor is written as 1.0.
void ZpBaseStyle::ApplyConfiguration(const ZpXmlItem& configuration)
{
    ZpXmlItem& definition = GetDefinition();
    for (int32_t i = 0; i < 4; ++i)
    {
        const ZpString name = concat("maincolor", ZpString::FromInteger(i));
        const ZpString value = configuration.GetAttribute(name, ZpString());
        if (!value.IsEmpty())
            definition.SetAttribute(name, value);
    }
    definition.SetAttribute(ZpString("ResizeX"),
                            ZpString::FromDouble(ReadReal(configuration, "ResizeX", 1.0, kMinResize, kMaxResize), 12));
    definition.SetAttribute(ZpString("ResizeY"),
                            ZpString::FromDouble(ReadReal(configuration, "ResizeY", 1.0, kMinResize, kMaxResize), 12));
}

void ZpBaseStyle::SaveConfiguration(ZpXmlItem& configuration)
{
    ZpXmlItem& definition = GetDefinition();
    for (int32_t i = 0; i < 4; ++i)
    {
        const ZpString name = concat("maincolor", ZpString::FromInteger(i));
        configuration.SetAttribute(name, definition.GetRequiredAttribute(name));
    }
    // The factors come from the members, so these are the clamped values last read by
    // ReadDefinition, while the colours above come straight from the definition.
    configuration.SetAttribute(ZpString("ResizeX"), ZpString::FromDouble(mResizeX, 12));
    configuration.SetAttribute(ZpString("ResizeY"), ZpString::FromDouble(mResizeY, 12));
}

void ZpBaseStyle::Initialize(ZpWindows* windows)
{
    mWindows = windows;
    if (mPack == nullptr)
        LoadModuleStylePack(); // reads the definition of the pack it keeps
    else
        ReadDefinition();
}

ZpString ZpBaseStyle::GetStyleDirectory()
{
    if (!mDirectoryOverride.IsEmpty())
        return mDirectoryOverride;
    return ZpJoinPath(ZpGetSystemPath(kZpCommonAppData), ZpString("ZpStyles"));
}

void ZpBaseStyle::GetDataFolders(ZpStringList& folders)
{
    folders.Clear();
    folders.Add(GetStyleDirectory());
}

// Tries the pack embedded in the module first, then the candidate files in list order, and stops
// at the first that can be used.
void ZpBaseStyle::LoadModuleStylePack()
{
    ZpModule* module = mModule != nullptr ? mModule : ZpGetCurrentModule();
    // Set aside so that it can be put back if no candidate works; LoadResources would otherwise
    // destroy it when it stores the first one.
    std::unique_ptr<ZpResourceLibrary> previous = std::move(mPack);
    // Each candidate must load and give a readable definition; a damaged one gives way to the next.
    auto tryCandidate = [&](auto&& load) {
        try
        {
            load();
            ReadDefinition();
            return true;
        }
        catch (const ZpException&)
        {
            // LoadResources may already have stored the pack when ReadDefinition fails, so the
            // rejected pack has to be dropped here.
            mPack.reset();
            return false;
        }
    };
    if (ZpResourceLibrary* resources = ZpGetModuleResourceLibrary(module))
    {
        if (resources->HasResource(ZpString(kZpModuleStyleResource)) && tryCandidate([&] {
                LoadResources(*resources->GetResource(ZpString(kZpModuleStyleResource))->OpenReadStream());
            }))
            return;
    }
    ZpStringList folders;
    GetDataFolders(folders);
    ZpStringList paths;
    ZpModuleStylePackPaths(module != nullptr ? module->GetPath() : ZpString(), folders, paths);
    for (int32_t i = 0; i < paths.GetCount(); ++i)
    {
        const ZpString& path = paths[i];
        if (ZpPathExists(path) && !ZpDirectoryExists(path) && tryCandidate([&] {
                ZpStdFileStream file(path, ZpStdFileStream::kRead);
                LoadResources(file);
            }))
            return;
    }
    mPack = std::move(previous);
    ZpThrowUntranslated("No style definition has been found.");
}

// The order matters. The resize factors come first because control sizes, metrics, images and
// fonts are all scaled by them, and the control sizes must be in place before the check box is
// adjusted. Metrics and images are taken afresh from the pack on each call, so reading twice does
// not scale or invert them twice.
void ZpBaseStyle::ReadDefinition()
{
    ZpXmlItem& root = GetDefinition();
    for (int32_t i = 0; i < 4; ++i)
    {
        const ZpString name = concat("maincolor", ZpString::FromInteger(i));
        // Both a missing and a malformed main colour end as opaque white.
        mMainColors[i] = ParseColor(root.GetAttribute(name, ZpString("FFFFFFFF")), ZpColor(255, 255, 255, 255));
    }
    mIconColor = ReadRequiredColor(root, "iconcolor");
    mResizeX = ReadReal(root, "ResizeX", 1.0, kMinResize, kMaxResize);
    mResizeY = ReadReal(root, "ResizeY", 1.0, kMinResize, kMaxResize);
    ReadControlSizes(root);

    for (int32_t i = 0; i < kMetricCount; ++i)
    {
        const ZpString name = ZpStyleMetricIdentifier(i);
        mMetrics[i] = ReadInt(root, name.ToUTF8String().c_str(), 0, -kMetricMax, kMetricMax);
    }
    // The check box is at least as wide as its mark.
    const int32_t checkbox = int32_t(ZpControlType::kCheckbox);
    // The mark size is in neither of the scaling lists below, so it is compared as written with a
    // default width that ReadControlSizes has already scaled. A scaled width of 12 with a mark of
    // 16 becomes 16.
    const int32_t mark = mMetrics[int32_t(ZpStyleMetric::kCheckboxiconsize)];
    mDefaultSizes[checkbox][0] = std::max(mDefaultSizes[checkbox][0], mark);
    mMinimalSizes[checkbox][0] = std::max(mMinimalSizes[checkbox][0], mark);
    mDefaultSizes[checkbox][1] = std::max(mDefaultSizes[checkbox][1], 0);
    mMinimalSizes[checkbox][1] = std::max(mMinimalSizes[checkbox][1], 0);
    // Metrics named in these two lists are scaled, widths by ResizeX and heights by ResizeY; the
    // others keep their design value. A metric added to the enum needs an entry here if it should
    // follow the resize factors.
    for (ZpStyleMetric m : {ZpStyleMetric::kVsplittersize, ZpStyleMetric::kXspaceinzpcontent,
                            ZpStyleMetric::kXborderinzpcontent, ZpStyleMetric::kWindowbordersizex,
                            ZpStyleMetric::kMaxstdiconsizex, ZpStyleMetric::kMaxstdbitmapsizex})
        mMetrics[int32_t(m)] = scaled(mMetrics[int32_t(m)], mResizeX);
    for (ZpStyleMetric m : {ZpStyleMetric::kDefaultlistboxitemheight, ZpStyleMetric::kDefaulttreeitemheight,
                            ZpStyleMetric::kHsplittersize, ZpStyleMetric::kMaxstdiconsizey,
                            ZpStyleMetric::kMaxstdbitmapsizey})
        mMetrics[int32_t(m)] = scaled(mMetrics[int32_t(m)], mResizeY);

    // With the full integer range allowed, any nonzero number switches this on, including -1. Text
    // that is not a number, such as "yes", reads as 0 and leaves it off.
    const bool invertIcons = ReadInt(root, "inverticons", 0, INT32_MIN, INT32_MAX) != 0;
    for (int32_t i = 0; i < kIconCount; ++i)
    {
        LoadPackImage(concat("icon", ZpStdIconIdentifier(i)), mIcons[i], true);
        if (invertIcons)
            mIcons[i].InvertColors();
    }
    const bool invertBitmaps = ReadInt(root, "invertbitmaps", 0, INT32_MIN, INT32_MAX) != 0;
    for (int32_t i = 0; i < kBitmapCount; ++i)
    {
        LoadPackImage(concat("bitmap", ZpStdBitmapIdentifier(i)), mBitmaps[i], true);
        if (invertBitmaps)
            mBitmaps[i].InvertColors();
    }
    ReadFonts(root);
    ReadCursors();

    ZpXmlItem* colors = root.GetOrAddSubItem(ZpString("colors"));
    // Each standard colour must be present, unlike the state factors after it, which default to
    // 1.0 and so leave alpha unchanged.
    for (int32_t i = 0; i < kColorCount; ++i)
        mColors[i] = ReadRequiredColor(*colors, ZpStdColorIdentifier(i).ToUTF8String().c_str());
    const char* factors[4] = {"disabledalpha", "focusedalpha", "highlightedalpha", "clickedalpha"};
    for (int32_t i = 0; i < 4; ++i)
        mStateFactors[i] = float(ReadReal(*colors, factors[i], 1.0, 0.0, 16.0));

    ZpXmlItem* rendering = root.GetOrAddSubItem(ZpString("contentrendering"));
    for (int32_t t = 0; t < kControlTypeCount; ++t)
    {
        ZpXmlItem* element = rendering->GetOrAddSubItem(ZpControlTypeIdentifier(t));
        // The default of -1 keeps "not given" distinct from an explicit 0 or 1. Looking up the
        // element also adds an empty one to the definition when the type has none.
        mContentRendering[t].invert = int8_t(ReadInt(*element, "invert", -1, -1, 1));
        mContentRendering[t].textShadowAlpha = uint8_t(ReadInt(*element, "textshadowalpha", 100, 0, 255));
    }
}

void ZpBaseStyle::ReadControlSizes(ZpXmlItem& root)
{
    ZpXmlItem* defaults = root.GetRequiredSubItem(ZpString("defaultcontrolsizes"));
    ZpXmlItem* minimal = root.GetRequiredSubItem(ZpString("minimalcontrolsizes"));
    const int32_t dx = ReadInt(*defaults, "x", 12, 0, kMaxDesignSize);
    const int32_t dy = ReadInt(*defaults, "y", 12, 0, kMaxDesignSize);
    const int32_t mx = ReadInt(*minimal, "x", 12, 0, kMaxDesignSize);
    const int32_t my = ReadInt(*minimal, "y", 12, 0, kMaxDesignSize);
    for (int32_t t = 0; t < kControlTypeCount; ++t)
    {
        // These types get zero sizes, and size attributes under their names are not looked at.
        if (t < kFirstSizedType)
        {
            SetTypeSizes(t, 0, 0, 0, 0);
            continue;
        }
        // One element holds the sizes of all types, so the attribute name is the type's identifier
        // followed by "x" or "y".
        const std::string id = ZpControlTypeIdentifier(t).ToUTF8String();
        const int32_t minX = ReadInt(*minimal, (id + "x").c_str(), dx, 0, kMaxDesignSize);
        const int32_t minY = ReadInt(*minimal, (id + "y").c_str(), dy, 0, kMaxDesignSize);
        const int32_t defX = ReadInt(*defaults, (id + "x").c_str(), std::max(minX, mx), 0, kMaxDesignSize);
        const int32_t defY = ReadInt(*defaults, (id + "y").c_str(), std::max(minY, my), 0, kMaxDesignSize);
        // Only the default size is scaled here; the minimal size is stored in design units.
        SetTypeSizes(t, scaled(defX, mResizeX), scaled(defY, mResizeY), minX, minY);
    }
}

void ZpBaseStyle::ReadFonts(ZpXmlItem& root)
{
    ZpXmlItem* fonts = root.GetRequiredSubItem(ZpString("fonts"));
    // Every face goes before the inflated files it reads; fonts of one file share one copy.
    for (int32_t f = 0; f < kFontCount; ++f)
    {
        mFonts[f].Unload();
        mFontData[f].Clear();
        mFontResources[f] = nullptr;
    }
    // Ascending order matters, because ReadFont looks for a shareable font file only among lower
    // indexes.
    for (int32_t f = 0; f < kFontCount; ++f)
    {
        double factor = 1.0;
        ZpXmlItem* element = fonts->FindSubItem(ZpStdFontIdentifier(f));
        // Only kLarge4 may be missing: it then uses the "large3" element at three times the size.
        // Any other missing font goes to the required lookup below.
        if (element == nullptr && f == int32_t(ZpStdFont::kLarge4))
        {
            element = fonts->GetRequiredSubItem(ZpString("large3"));
            factor = 3.0;
        }
        if (element == nullptr)
            element = fonts->GetRequiredSubItem(ZpStdFontIdentifier(f));
        ReadFont(mFonts[f], *element, factor);
    }
}

// Takes the first named system face that can be found, and otherwise the font resource given by
// "id". The font must be an element of mFonts, because its position there selects the buffer for
// its file. With a height of 20, factor 3 and ResizeY 1.5, the requested height is 90.
void ZpBaseStyle::ReadFont(ZpFont& font, ZpXmlItem& element, double factor)
{
    double height = ReadReal(element, "height", 12.0 * factor, 0.0, kMaxFontHeight) * factor * mResizeY;
    double width = ReadReal(element, "width", 0.0, 0.0, kMaxFontHeight) * factor * mResizeX;
    bool found = false;
    ZpXmlItem::Iterator faces(&element, ZpString("face"));
    while (ZpXmlItem* face = faces.Next())
    {
        const ZpString name = face->GetAttribute(ZpString("name"), ZpString());
        if (name.IsEmpty())
            continue;
        if (!sScannedFonts)
        {
            // Set before the call, so a scan that throws is not repeated for the next face.
            sScannedFonts = true;
            ZpFont::ReScanSystemFonts();
        }
        try
        {
            // A face that cannot be found throws, and the loop moves on to the next one, so the
            // order of the face elements is their order of preference.
            font.Find(name, ReadInt(*face, "bold", 0, 0, 1) != 0, ReadInt(*face, "italic", 0, 0, 1) != 0, true);
        }
        catch (const ZpException&)
        {
            continue;
        }
        // A face's own size is a design size; without one the element's size stands as it is.
        if (!face->GetAttribute(ZpString("height"), ZpString()).IsEmpty())
            height = ReadReal(*face, "height", 12.0, 0.0, kMaxFontHeight) * factor * mResizeY;
        if (!face->GetAttribute(ZpString("width"), ZpString()).IsEmpty())
            width = ReadReal(*face, "width", 0.0, 0.0, kMaxFontHeight) * factor * mResizeX;
        found = true;
        break;
    }
    if (!found)
    {
        // "id" is looked up only at this point, so it is not needed where one of the named faces
        // was found.
        ZpResourceLibrary::Resource* resource = GetResources().GetResource(element.GetRequiredAttribute(ZpString("id")));
        // The face reads its bytes while it lives: a compressed font file is inflated into memory
        // of the style's own.
        const int32_t index = int32_t(&font - mFonts);
        ZpMemoryStream& bytes = mFontData[index];
        mFontResources[index] = resource;
        int32_t shared = 0;
        // Slots filled from system faces hold null and never match. If fonts 0 and 2 name the same
        // compressed resource, font 2 stops at 0 and reads that buffer, while its own stays empty.
        while (shared < index && mFontResources[shared] != resource)
            ++shared;
        if (resource->IsCompressed() && shared < index && mFontData[shared].GetSize() > 0)
            font.LoadMemory(mFontData[shared].GetData(), int32_t(mFontData[shared].GetSize()));
        else if (resource->IsCompressed())
        {
            ZpStream* inflated = resource->OpenReadStream();
            uint8_t chunk[16384];
            int32_t n;
            while ((n = inflated->Read(chunk, int32_t(sizeof(chunk)))) > 0)
            {
                // Checked before each write, so the buffer cannot grow past the limit however far
                // a small compressed resource expands.
                if (bytes.GetSize() + n > kMaxFontFileSize)
                    ZpThrowFormat(kZpErrorStreamContent, "Font resource ({0}) is too large.", resource->GetName());
                bytes.Write(chunk, n);
            }
            // The address is taken only after the last write, since a growing buffer may move.
            font.LoadMemory(bytes.GetData(), int32_t(bytes.GetSize()));
        }
        else
        {
            // An uncompressed file is read in place without a copy, so the pack must keep these
            // bytes for as long as the face is loaded.
            ZpMemoryStream* stored = resource->GetStream();
            font.LoadMemory(stored->GetData(), int32_t(stored->GetSize()));
        }
        // Applied only to fonts from the pack; a system face was already asked for its bold or
        // italic form in Find.
        font.SetStyleTransform(ReadInt(element, "bold", 0, 0, 1) != 0, ReadInt(element, "italic", 0, 0, 1) != 0);
    }
    // Sizing comes last because it needs a loaded face, and because a found face may have replaced
    // the height and width.
    SetFontSize(font, height, width);
    font.SetSpaceBetweenChars(ReadInt(element, "spacebetweenchars", 0, -64, 256));
}

void ZpBaseStyle::ReadCursors()
{
    ZpResourceLibrary& pack = GetResources();
    for (int32_t i = 0; i < kCursorCount; ++i)
    {
        ZpResourceLibrary::Resource* resource = pack.GetResource(concat("cursor", ZpStdCursorIdentifier(i)));
        Cursor& cursor = mCursors[i];
        ZpBitmap image;
        image.LoadFromResource(*resource, false);
        ZpXmlItem& entry = *resource->GetElement();
        // The hot spot is kept inside the image: a 32 pixel wide cursor allows 0 to 31, and an
        // empty image allows only 0. The size is read here, before TakeStorage takes the pixels
        // from the local image.
        cursor.hotX = int16_t(ReadInt(entry, "hotx", 0, 0, std::max(0, image.GetWidth() - 1)));
        cursor.hotY = int16_t(ReadInt(entry, "hoty", 0, 0, std::max(0, image.GetHeight() - 1)));
        cursor.minAlpha = uint8_t(ReadInt(entry, "minalpha", 50, 0, 255));
        cursor.image.Free();
        cursor.image.TakeStorage(image);
        // The system cursor gets a bitmap of its own, or null for an empty image; GetStdCursor
        // reports the latter as null.
        mSystemCursors[i].SetImage(cursor.image.GetWidth() > 0 ? new ZpBitmap(cursor.image) : nullptr, cursor.hotX,
                                   cursor.hotY, cursor.minAlpha);
    }
}

// The returned pointer refers to a member of the style, so callers must neither delete it nor use
// it after the style is gone.
ZpCursor* ZpBaseStyle::GetStdCursor(int32_t index)
{
    ZpCursor& cursor = mSystemCursors[clampIndex(index, kCursorCount)];
    return cursor.GetImage() != nullptr ? &cursor : nullptr;
}

void ZpBaseStyle::LoadPackImage(const ZpString& name, ZpBitmap& bitmap, bool scale)
{
    bitmap.Free();
    ZpResourceLibrary& pack = GetResources();
    if (pack.HasResource(name))
        bitmap.LoadFromResource(*pack.GetResource(name), false);
    // A missing or empty image becomes a single pixel of the default colour, so icons and bitmaps
    // are at least 1 by 1 and users need no test for empty ones.
    if (bitmap.GetWidth() < 1 || bitmap.GetHeight() < 1)
    {
        bitmap.Create(ZpSize{1, 1}, false);
        bitmap.Fill(ZpColor());
    }
    // Images keep their size while both factors lie from 1.0 up to, but not including, 1.5;
    // outside that range both axes are scaled. A 24 by 24 icon stays as it is at 1.25, becomes 36
    // by 36 at 1.5, and 19 by 28 at 0.8 and 1.2.
    if (scale && (std::min(mResizeX, mResizeY) < 1.0 || std::max(mResizeX, mResizeY) + 1e-50 >= 1.5))
    {
        const ZpSize size{std::max(1, int32_t(bitmap.GetWidth() * mResizeX)),
                          std::max(1, int32_t(bitmap.GetHeight() * mResizeY))};
        bitmap.Rescale(size);
    }
}

ZpColor ZpBaseStyle::GetStdColor(int32_t index, int32_t stateBits, bool inverted) const
{
    ZpColor color = GetStdColor(index);
    float factor = 1.0f;
    // The lowest bit works the other way round from the rest: the disabled factor applies when it
    // is clear. The factors multiply, so alpha 200 with disabled 0.5, highlighted 1.5 and state
    // bits 4 gives 150.
    if ((stateBits & 1) == 0)
        factor = mStateFactors[0];
    if ((stateBits & 2) != 0)
        factor *= mStateFactors[1];
    if ((stateBits & 4) != 0)
        factor *= mStateFactors[2];
    if ((stateBits & 8) != 0)
        factor *= mStateFactors[3];
    color.a = uint8_t(std::clamp(float(color.a) * factor, 0.0f, 255.0f));
    // Only the first five colours take part in inversion. Hue and saturation stay, and the value
    // is mirrored, so 200 becomes 55.
    if (inverted && index >= 0 && index < 5)
    {
        int32_t h, s, v;
        color.GetHSV(h, s, v);
        color.SetHSV(h, s, 255 - v);
    }
    return color;
}

std::unique_ptr<ZpDrawerToZpBitmap> ZpBaseStyle::CreateDrawer(ZpBitmap* target, ZpControl& control)
{
    return std::make_unique<ZpDrawerUsingStyle>(target, &control, *this);
}

int32_t ZpBaseStyle::GetMetric(int32_t index)
{
    // An index out of range gives 0, where GetContentRendering and GetStdCursor pass theirs
    // through clampIndex.
    return index >= 0 && index < kMetricCount ? mMetrics[index] : 0;
}

const ZpBaseStyle::ContentRendering& ZpBaseStyle::GetContentRendering(int32_t type) const
{
    return mContentRendering[clampIndex(type, kControlTypeCount)];
}

int32_t ZpBaseStyle::ScaleX(int32_t value)
{
    return int32_t(double(value) * mResizeX);
}

int32_t ZpBaseStyle::ScaleY(int32_t value)
{
    return int32_t(double(value) * mResizeY);
}

void ZpBaseStyle::GetTypeDefaultSize(int32_t type, int32_t& width, int32_t& height) const
{
    width = height = 0;
    if (type < 0 || type >= kControlTypeCount)
        return;
    // The larger of the two wins, so a default of 10 with a minimum of 15 gives 15.
    width = std::max(mDefaultSizes[type][0], mMinimalSizes[type][0]);
    height = std::max(mDefaultSizes[type][1], mMinimalSizes[type][1]);
}

void ZpBaseStyle::GetTypeMinimalSize(int32_t type, int32_t& width, int32_t& height) const
{
    width = height = 0;
    if (type < 0 || type >= kControlTypeCount)
        return;
    width = mMinimalSizes[type][0];
    height = mMinimalSizes[type][1];
}

void ZpBaseStyle::SetTypeSizes(int32_t type, int32_t defaultX, int32_t defaultY, int32_t minimalX, int32_t minimalY)
{
    if (type < 0 || type >= kControlTypeCount)
        return;
    mDefaultSizes[type][0] = defaultX;
    mDefaultSizes[type][1] = defaultY;
    mMinimalSizes[type][0] = minimalX;
    mMinimalSizes[type][1] = minimalY;
}

void ZpBaseStyle::GetFrameSizes(int32_t, int32_t& x, int32_t& y)
{
    // With a zero frame, AddFrame and RemoveFrame return the size they are given.
    x = y = 0;
}

void ZpBaseStyle::GetControlFrame(ZpControl& control, int32_t& x, int32_t& y)
{
    GetFrameSizes(control.GetControlType(), x, y);
}

int32_t ZpBaseStyle::AddFrame(ZpControl& control, int32_t direction, int32_t size)
{
    int32_t x, y;
    GetControlFrame(control, x, y);
    // Direction 0 is horizontal and any other value vertical. The frame counts on both sides, so
    // 100 with a frame of 4 becomes 108.
    return size + 2 * (direction != 0 ? y : x);
}

int32_t ZpBaseStyle::RemoveFrame(ZpControl& control, int32_t direction, int32_t size)
{
    int32_t x, y;
    GetControlFrame(control, x, y);
    return size - 2 * (direction != 0 ? y : x);
}

void ZpBaseStyle::GetMinimalClientSize(ZpControl& control, int32_t& width, int32_t& height)
{
    const int32_t type = control.GetControlType();
    GetTypeMinimalSize(type, width, height);
    // An unknown type keeps the zero size from GetTypeMinimalSize; without this return the frame
    // would be subtracted from it.
    if (type < 0 || type >= kControlTypeCount)
        return;
    int32_t x, y;
    GetControlFrame(control, x, y);
    width -= 2 * x;
    height -= 2 * y;
}

void ZpBaseStyle::GetOuterSize(ZpControl& control, int32_t& width, int32_t& height)
{
    int32_t x, y;
    GetControlFrame(control, x, y);
    width += 2 * x;
    // A caption takes the place of the top frame, so only the bottom frame is added to its height.
    // A client height of 100 with a frame of 4 and a caption of 20 gives 124, against 108 without
    // a caption. ComputeControlRects must stay the reverse of this.
    if (control.GetCaptionType() != 0)
        height += y + GetCaptionHeight(control.GetControlType(), control.GetCaptionType(),
                                       false);
    else
        height += 2 * y;
}

void ZpBaseStyle::GetCaptionInset(ZpControl& control, ZpRect& rect)
{
    if (control.GetCaptionType() == 0)
        return;
    const int32_t height = GetCaptionHeight(control.GetControlType(), control.GetCaptionType(), false);
    // The caption height counts from the control's top edge, so it already covers the top frame.
    // The top never moves up and stops at bottom + 1: with bottom 9 and caption 20 it becomes 10,
    // an empty rectangle because the bottom row is inclusive.
    rect.top = std::max(rect.top, std::min(rect.bottom + 1, height));
}

void ZpBaseStyle::ComputeControlRects(ZpControl& control, ZpRect& active, ZpRect& client)
{
    ZpStyle::ComputeControlRects(control, active, client);
    // Both rectangles lie inside the type's frame (what GetOuterSize added), then below the caption.
    int32_t fx = 0, fy = 0;
    // Only the right and bottom edges of the base rectangles are kept. With a frame of 4 and a
    // caption of 20, (0, 0, 107, 123) becomes (4, 4, 103, 119) and then starts at row 20, leaving
    // 100 by 100.
    GetControlFrame(control, fx, fy);
    for (ZpRect* rect : {&active, &client})
    {
        *rect = ZpRect(fx, fy, rect->right - fx, rect->bottom - fy);
        GetCaptionInset(control, *rect);
    }
}
