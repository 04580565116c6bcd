#include "graphics/zp_font.h"

#include "core/zp_exception.h"
#include "core/zp_memory.h"
#include "core/zp_translation.h"
#include "graphics/zp_font_platform_internal.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_SYSTEM_H

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>
#include <system_error>

namespace {

// Glyph bitmaps larger than this on a side are treated as blanks: no real glyph at a usable size is
// that large, and a damaged font must not make the library allocate without bound.
constexpr int32_t kMaxGlyphSide = 4096;
// Sizes beyond this (in points or pixels) are refused before their 26.6 conversion can overflow.
constexpr double kMaxFontSize = 10000.0;

// FreeType's library-wide state is shared by every thread: creating and destroying the library,
// opening and closing faces (FT_New_Face, FT_Done_Face), and with them the installed-font list and
// the open-face count, run under this lock. A face belongs to one font, which one thread uses at a
// time, so sizing and rendering run unlocked, as FreeType allows. Built on first use and never
// destroyed, so that fonts destroyed during static destruction can still take it.
std::mutex& freeTypeLock()
{
    alignas(std::mutex) static unsigned char storage[sizeof(std::mutex)];
    static std::mutex* lock = new (storage) std::mutex();
    return *lock;
}

// Faces open in fonts (under freeTypeLock()). A plain integer: fonts destroyed during static
// destruction may still count down after the module object below is gone.
int32_t sOpenFaces = 0;

// Set when an allocation FreeType asked for on this thread failed; cleared by each FreeTypeCall.
// FreeType may carry on without an optional table it could not load, so a call that succeeded can
// still have lost memory: such a result is not trusted either.
thread_local bool sAllocationFailed = false;

// FreeType's memory comes from the allocator hooks. The hooks throw on failure; FreeType is C and
// expects a null pointer instead, so nothing may be thrown through it.
void* freeTypeAlloc(FT_Memory, long size)
{
    if (size <= 0)
        return nullptr;
    try
    {
        return ZpHookAllocate(size_t(size));
    }
    catch (...)
    {
        sAllocationFailed = true;
        return nullptr;
    }
}

void freeTypeFree(FT_Memory, void* block)
{
    if (block)
        ZpHookFree(block);
}

// On failure the old block stays allocated, as FreeType expects.
void* freeTypeRealloc(FT_Memory, long /*currentSize*/, long newSize, void* block)
{
    if (newSize <= 0)
        return nullptr;
    try
    {
        return ZpHookReallocate(block, size_t(newSize));
    }
    catch (...)
    {
        sAllocationFailed = true;
        return nullptr;
    }
}

// Constant-initialised and never destroyed: a face closed during static destruction, after the
// module object, still frees through it.
FT_MemoryRec_ sFreeTypeMemory = {nullptr, freeTypeAlloc, freeTypeFree, freeTypeRealloc};

// Brackets one FreeType call: afterwards Failed() tells whether FreeType ran out of memory.
struct FreeTypeCall
{
    FreeTypeCall() { sAllocationFailed = false; }
    ~FreeTypeCall() { sAllocationFailed = false; }
    bool Failed(FT_Error error) const { return sAllocationFailed || error == FT_Err_Out_Of_Memory; }
};

// The module's FreeType library and installed-font list. The library is created on first use (again
// after a failed attempt) and destroyed with the module (static destruction). A font that outlives
// it (a static object destroyed later) keeps the library alive: it is then left to the process's end
// rather than pulled from under the face.
struct FontModule
{
    FT_Library library = nullptr;
    std::vector<ZpFontDescriptor*> installed; // owns
    bool scanned = false;
    ZpString folderOverride;

    ~FontModule()
    {
        for (ZpFontDescriptor* d : installed)
            delete d;
        installed.clear();
        if (library && sOpenFaces == 0)
            FT_Done_Library(library);
    }
};

FontModule& fontModule()
{
    static FontModule module;
    return module;
}

// The library with every default module, or null when FreeType cannot be set up. Running out of
// memory throws "Out of memory." and leaves nothing behind, so that a later call tries again: a
// library missing a driver would refuse its fonts for the rest of the process. Under freeTypeLock().
FT_Library freeTypeLibrary()
{
    FontModule& module = fontModule();
    if (module.library)
        return module.library;
    FreeTypeCall call;
    FT_Library library = nullptr;
    const FT_Error error = FT_New_Library(&sFreeTypeMemory, &library);
    if (error != 0 || !library)
    {
        if (call.Failed(error))
            ZpThrowOutOfMemory();
        return nullptr;
    }
    FT_Add_Default_Modules(library);
    FT_Set_Default_Properties(library);
    if (call.Failed(0))
    {
        FT_Done_Library(library);
        ZpThrowOutOfMemory();
    }
    module.library = library;
    return library;
}

bool sameName(const ZpString& a, const char* b)
{
    return a.CompareNoCase(ZpString(b)) == 0;
}

[[noreturn]] void throwFontFormat(FT_Error error)
{
    ZpString message = ZpTranslate("Invalid file contents. ");
    message.Append(
        ZpTranslate(error == FT_Err_Unknown_File_Format ? "Unknown font file format." : "Invalid font file format."));
    throw ZpException(message, kZpErrorStreamContent);
}

// Family order, then faces of one family by style flags, then by path.
bool installedBefore(const ZpFontDescriptor* a, const ZpFontDescriptor* b)
{
    const int32_t byFamily = a->GetFamilyName().CompareNoCase(b->GetFamilyName());
    if (byFamily != 0)
        return byFamily < 0;
    if ((a->GetStyleFlags() & 3) != (b->GetStyleFlags() & 3))
        return (a->GetStyleFlags() & 3) < (b->GetStyleFlags() & 3);
    return a->GetFilePath().Compare(b->GetFilePath()) < 0;
}

void listFiles(const ZpString& folder, std::vector<ZpString>& files)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root(folder.ToU16String());
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    const fs::recursive_directory_iterator end;
    while (!error && it != end)
    {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && !typeError)
            files.push_back(ZpString::FromU16(it->path().u16string()));
        it.increment(error);
    }
    std::sort(files.begin(), files.end(), [](const ZpString& a, const ZpString& b) { return a.Compare(b) < 0; });
}

// Copies a rendered FreeType bitmap of any pixel format into a new coverage mask; null for an
// empty, oversized or unknown bitmap.
ZpAlphaMask* maskFromBitmap(const FT_Bitmap& bitmap)
{
    const int32_t width = int32_t(bitmap.width);
    const int32_t rows = int32_t(bitmap.rows);
    if (width <= 0 || rows <= 0 || width > kMaxGlyphSide || rows > kMaxGlyphSide || !bitmap.buffer)
        return nullptr;
    const int32_t pitch = bitmap.pitch;
    const int32_t magnitude = pitch < 0 ? -pitch : pitch;
    int32_t needed;
    switch (bitmap.pixel_mode)
    {
    case FT_PIXEL_MODE_GRAY:
        needed = width;
        break;
    case FT_PIXEL_MODE_MONO:
        needed = (width + 7) / 8;
        break;
    case FT_PIXEL_MODE_GRAY2:
        needed = (width + 3) / 4;
        break;
    case FT_PIXEL_MODE_GRAY4:
        needed = (width + 1) / 2;
        break;
    case FT_PIXEL_MODE_BGRA:
        needed = width * 4;
        break;
    default:
        return nullptr;
    }
    if (magnitude < needed)
        return nullptr;
    auto* mask = new ZpAlphaMask();
    try
    {
        mask->Create(width, rows);
        for (int32_t y = 0; y < rows; ++y)
        {
            // A negative pitch stores the rows bottom-up from the buffer's start.
            const uint8_t* row =
                bitmap.buffer + (pitch >= 0 ? ptrdiff_t(y) * pitch : ptrdiff_t(rows - 1 - y) * magnitude);
            for (int32_t x = 0; x < width; ++x)
            {
                uint8_t value;
                switch (bitmap.pixel_mode)
                {
                case FT_PIXEL_MODE_GRAY:
                    value = bitmap.num_grays == 256 || bitmap.num_grays < 2
                                ? row[x]
                                : uint8_t(std::min<uint32_t>(255, uint32_t(row[x]) * 255 / (bitmap.num_grays - 1u)));
                    break;
                case FT_PIXEL_MODE_MONO:
                    value = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                    break;
                case FT_PIXEL_MODE_GRAY2:
                    value = uint8_t(((row[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 85);
                    break;
                case FT_PIXEL_MODE_GRAY4:
                    value = uint8_t(((row[x >> 1] >> (4 - 4 * (x & 1))) & 15) * 17);
                    break;
                default:
                    value = row[x * 4 + 3];
                    break;
                }
                mask->SetValue(x, y, value);
            }
        }
        mask->BuildRuns();
    }
    catch (...)
    {
        delete mask;
        throw;
    }
    return mask;
}

} // namespace

// ---------------------------------------------------------------- ZpFontDescriptor

void ZpFontDescriptor::ReadFaceInfo(FT_FaceRec_* face)
{
    mFamilyName = ZpString::FromUTF8(face->family_name ? face->family_name : "");
    if (face->style_name && face->style_name[0])
    {
        const ZpString style = ZpString::FromUTF8(face->style_name);
        if (!sameName(style, "regular") && !sameName(style, "italic") && !sameName(style, "bold"))
        {
            mFamilyName.AppendChar(u' ');
            mFamilyName.Append(style);
        }
    }
    mStyleFlags = uint8_t((mStyleFlags & ~3) | ((face->style_flags & FT_STYLE_FLAG_ITALIC) ? kItalic : 0) |
                          ((face->style_flags & FT_STYLE_FLAG_BOLD) ? kBold : 0));
}

// ---------------------------------------------------------------- ZpFont

ZpFont::ZpFont() = default;

ZpFont::~ZpFont()
{
    Unload();
}

void ZpFont::ClearCache()
{
    mGlyphCount = 0;
    for (std::vector<CacheEntry>& bucket : mCache)
    {
        for (CacheEntry& entry : bucket)
            delete entry.glyph;
        std::vector<CacheEntry>().swap(bucket);
    }
}

void ZpFont::Unload()
{
    ClearCache();
    if (mFace)
    {
        std::lock_guard<std::mutex> guard(freeTypeLock());
        FT_Done_Face(mFace);
        mFace = nullptr;
        --sOpenFaces;
    }
    if (mOwnedMemory)
    {
        ZpHookFree(mOwnedMemory);
        mOwnedMemory = nullptr;
    }
}

void ZpFont::Find(const ZpString& name, bool bold, bool italic, bool anyStyle)
{
    // The path is taken under the lock: a scan on another thread may replace the descriptor.
    ZpFontDescriptor descriptor;
    {
        std::lock_guard<std::mutex> guard(freeTypeLock());
        descriptor.SetFilePath(FindInstalled(name, bold, italic, anyStyle)->GetFilePath());
    }
    LoadFile(descriptor);
    SetStyleTransform(bold, italic);
}

void ZpFont::OpenFace(const char* path, const void* data, int32_t size)
{
    Unload();
    {
        std::lock_guard<std::mutex> guard(freeTypeLock());
        FT_Library library = freeTypeLibrary();
        if (!library)
            throwFontFormat(FT_Err_Invalid_Library_Handle);
        FT_Face face = nullptr;
        FT_Error error;
        FreeTypeCall call;
        if (path)
            error = FT_New_Face(library, path, 0, &face);
        else if (!data || size <= 0)
            error = FT_Err_Invalid_Stream_Operation;
        else
            error = FT_New_Memory_Face(library, static_cast<const FT_Byte*>(data), FT_Long(size), 0, &face);
        if (error != 0 || !face || call.Failed(error))
        {
            if (face)
                FT_Done_Face(face);
            if (call.Failed(error))
                ZpThrowOutOfMemory();
            throwFontFormat(error != 0 ? error : FT_Err_Invalid_File_Format);
        }
        mFace = face;
        ++sOpenFaces;
    }
    ReadFaceInfo(mFace);
    mAscent = mDescent = mLineHeight = 0;
}

void ZpFont::LoadFile(const ZpFontDescriptor& descriptor)
{
    const ZpString path = descriptor.GetFilePath();
    const std::string native = ZpFontPathForFreeType(path);
    OpenFace(native.c_str(), nullptr, 0);
    mFilePath = path;
}

void ZpFont::LoadMemory(const void* data, int32_t size)
{
    OpenFace(nullptr, data, size);
    mFilePath = ZpString();
}

void ZpFont::SetStyleTransform(bool bold, bool italic)
{
    ClearCache();
    if (!mFace)
        return;
    const bool addItalic = italic && !IsItalic();
    const bool addBold = bold && !IsBold();
    FT_Matrix matrix;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    if (addItalic)
    {
        mStyleFlags |= kItalic;
        matrix.xx = addBold ? 81920 : 0x10000;
        matrix.xy = 16384;
        if (addBold)
            mStyleFlags |= kBold;
        FT_Set_Transform(mFace, &matrix, nullptr);
    }
    else if (addBold)
    {
        mStyleFlags |= kBold;
        matrix.xx = 81920;
        matrix.xy = 0;
        FT_Set_Transform(mFace, &matrix, nullptr);
    }
}

void ZpFont::SetPixelSize(double height, double width)
{
    ClearCache();
    // Sizes that do not fit FreeType's 26.6 numbers (or are not numbers) are refused like any size
    // FreeType refuses; their conversion to integers would be undefined.
    const bool representable = height == height && width == width && height > -kMaxFontSize && height < kMaxFontSize &&
                               width > -kMaxFontSize && width < kMaxFontSize;
    FT_Error error = 1;
    FreeTypeCall call;
    if (mFace && representable)
    {
        if (height >= 0 && width >= 0)
            error = FT_Set_Char_Size(mFace, FT_F26Dot6(width * 64), FT_F26Dot6(height * 64), 0, 0);
        else
            error = FT_Set_Pixel_Sizes(mFace, FT_UInt(int32_t(-width) < 0 ? 0 : int32_t(-width)),
                                       FT_UInt(int32_t(-height) < 0 ? 0 : int32_t(-height)));
    }
    if (call.Failed(error))
        ZpThrowOutOfMemory();
    if (error != 0 || !mFace->size || mFace->size->metrics.height <= 0)
        ZpThrow("Unable to accept required font size.");
    const FT_Size_Metrics& metrics = mFace->size->metrics;
    mAscent = int32_t(metrics.ascender / 64);
    mDescent = int32_t(-(metrics.descender / 64));
    const int32_t lineHeight = int32_t(metrics.height / 64);
    mLineHeight = std::max(lineHeight, mAscent + mDescent);
    mHeight = height;
    mWidth = width;
}

void ZpFont::RenderGlyph(uint16_t character, ZpGlyph& out)
{
    out.valid = 1;
    out.advanceX = out.advanceY = out.left = out.top = 0;
    delete out.mask;
    out.mask = nullptr;
    if (!mFace)
        return;
    // A character FreeType cannot load is a blank; one it lacked the memory for is an error, so that
    // the blank is not cached in place of the glyph.
    FreeTypeCall call;
    const FT_Error error = FT_Load_Char(mFace, character, FT_LOAD_RENDER);
    if (call.Failed(error))
        ZpThrowOutOfMemory();
    if (error != 0)
        return;
    const FT_GlyphSlot slot = mFace->glyph;
    out.mask = maskFromBitmap(slot->bitmap);
    out.advanceX = int32_t(slot->advance.x / 64);
    out.advanceY = int32_t(slot->advance.y / 64);
    out.left = slot->bitmap_left;
    out.top = mAscent - slot->bitmap_top;
}

ZpGlyph* ZpFont::GetGlyph(uint16_t character)
{
    std::vector<CacheEntry>& bucket = mCache[character & (kBuckets - 1)];
    auto it = std::lower_bound(bucket.begin(), bucket.end(), character,
                               [](const CacheEntry& e, uint16_t c) { return e.character < c; });
    if (it != bucket.end() && it->character == character && it->glyph)
        return it->glyph;
    auto* glyph = new ZpGlyph();
    try
    {
        RenderGlyph(character, *glyph);
        it = bucket.insert(it, CacheEntry{character, glyph});
    }
    catch (...)
    {
        delete glyph;
        throw;
    }
    ++mGlyphCount;
    return glyph;
}

// ---------------------------------------------------------------- installed fonts

namespace {

// Lists the faces below the fonts folder into a new list that replaces the module's, so that a
// scan after the first does not list every face twice. Under freeTypeLock().
void scanSystemFonts(FontModule& module)
{
    module.scanned = true;
    std::vector<ZpFontDescriptor*> installed;
    try
    {
        FT_Library library = freeTypeLibrary();
        const ZpString folder = module.folderOverride.IsEmpty() ? ZpGetFontsFolder() : module.folderOverride;
        std::vector<ZpString> files;
        if (library && !folder.IsEmpty())
            listFiles(folder, files);
        installed.reserve(files.size());
        for (const ZpString& file : files)
        {
            const std::string native = ZpFontPathForFreeType(file);
            FT_Face face = nullptr;
            FreeTypeCall call;
            const FT_Error error = FT_New_Face(library, native.c_str(), 0, &face);
            if (call.Failed(error))
            {
                // Ends the scan like any other allocation failure, not as a skipped file.
                if (face)
                    FT_Done_Face(face);
                ZpThrowOutOfMemory();
            }
            if (error != 0 || !face)
                continue;
            ZpFontDescriptor* descriptor = nullptr;
            try
            {
                descriptor = new ZpFontDescriptor();
                descriptor->SetFilePath(file);
                descriptor->ReadFaceInfo(face);
                FT_Done_Face(face);
                face = nullptr;
                installed.push_back(descriptor);
            }
            catch (...)
            {
                if (face)
                    FT_Done_Face(face);
                delete descriptor;
                throw;
            }
        }
    }
    catch (const ZpException&)
    {
    }
    catch (...)
    {
        ZpReportUnexpectedException("ZpFont::ReScanSystemFonts");
    }
    std::stable_sort(installed.begin(), installed.end(), installedBefore);
    installed.swap(module.installed);
    for (ZpFontDescriptor* d : installed)
        delete d;
}

} // namespace

void ZpFont::SetSystemFontFolder(const ZpString& folder)
{
    std::lock_guard<std::mutex> guard(freeTypeLock());
    fontModule().folderOverride = folder;
}

void ZpFont::ReScanSystemFonts()
{
    std::lock_guard<std::mutex> guard(freeTypeLock());
    scanSystemFonts(fontModule());
}

const std::vector<ZpFontDescriptor*>& ZpFont::GetInstalledFonts()
{
    std::lock_guard<std::mutex> guard(freeTypeLock());
    FontModule& module = fontModule();
    if (!module.scanned)
        scanSystemFonts(module);
    return module.installed;
}

ZpFontDescriptor* ZpFont::FindSystemFont(const ZpString& name, bool bold, bool italic, bool anyStyle)
{
    std::lock_guard<std::mutex> guard(freeTypeLock());
    return FindInstalled(name, bold, italic, anyStyle);
}

ZpFontDescriptor* ZpFont::FindInstalled(const ZpString& name, bool bold, bool italic, bool anyStyle)
{
    FontModule& module = fontModule();
    if (!module.scanned)
        scanSystemFonts(module);
    const std::vector<ZpFontDescriptor*>& list = module.installed;
    // Bisection for any face of the family, then back to the family's first face.
    int64_t lo = 0, hi = int64_t(list.size()) - 1, found = -1;
    while (lo <= hi)
    {
        const int64_t mid = lo + (hi - lo) / 2;
        const int32_t c = list[size_t(mid)]->GetFamilyName().CompareNoCase(name);
        if (c == 0)
        {
            found = mid;
            break;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    if (found < 0)
        ZpThrowFormat(kZpErrorGeneral, "Font {0} was not found in the system.", name);
    while (found > 0 && list[size_t(found - 1)]->GetFamilyName().CompareNoCase(name) == 0)
        --found;
    for (size_t i = size_t(found); i < list.size() && list[i]->GetFamilyName().CompareNoCase(name) == 0; ++i)
        if (list[i]->IsBold() == bold && list[i]->IsItalic() == italic)
            return list[i];
    if (anyStyle)
        return list[size_t(found)];
    ZpThrowFormat(kZpErrorGeneral, "Font {0} was not found in the system with correct styles.", name);
}

// ---------------------------------------------------------------------------------------------
// Line measures

namespace
{

void clipRange(const ZpString& text, int32_t& start, int32_t& end, int32_t count)
{
    const int32_t length = text.GetLength();
    start = std::clamp(start, 0, length);
    end = count < 0 || count > length - start ? length : start + count;
}

} // namespace

int32_t ZpFont::GetTextWidth(const ZpString& text, int32_t start, int32_t count)
{
    int32_t end = 0;
    clipRange(text, start, end, count);
    int64_t x = 0;
    for (int32_t i = start; i < end; ++i)
        x += GetCharAdvance(text.GetChar(i));
    return int32_t(std::min<int64_t>(x, INT32_MAX));
}

int32_t ZpFont::GetFitCount(const ZpString& text, int32_t start, int32_t count, int32_t width, int32_t* used)
{
    int32_t end = 0;
    clipRange(text, start, end, count);
    int64_t x = 0;
    int32_t candidate = -1;
    int64_t candidateWidth = 0;
    int32_t i = start;
    bool reachedEnd = true;
    for (; i < end; ++i)
    {
        const char16_t c = text.GetChar(i);
        if (c <= 32)
        {
            candidate = i + 1 - start;
            candidateWidth = x;
            if (c == 10)
            {
                ++i;
                reachedEnd = i >= end;
                break;
            }
            if (c < 32 && c != 9)
                continue;
        }
        const int32_t advance = GetCharAdvance(c);
        if (x + advance > width)
        {
            reachedEnd = false;
            break;
        }
        x += advance;
    }
    int32_t result = i - start;
    if (!reachedEnd && candidate >= 0)
    {
        result = candidate;
        x = candidateWidth;
    }
    if (used != nullptr)
        *used = int32_t(std::min<int64_t>(x, INT32_MAX));
    return result;
}

int32_t ZpFont::GetIndexAtX(const ZpString& text, int32_t start, int32_t count, int32_t x, int32_t* used)
{
    int32_t end = 0;
    clipRange(text, start, end, count);
    int64_t walked = 0;
    int32_t i = start;
    for (; i < end; ++i)
    {
        const char16_t c = text.GetChar(i);
        if (c == 10)
            break;
        const int32_t advance = GetCharAdvance(c);
        if (walked + advance > x)
            break;
        walked += advance;
    }
    if (used != nullptr)
        *used = int32_t(walked);
    return i - start;
}
