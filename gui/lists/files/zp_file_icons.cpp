#include "gui/lists/files/zp_file_icons.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "graphics/zp_bitmap.h"
#include "gui/window/values/zp_value_enum.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

#include <vector>

namespace
{

bool IsDriveOnly(const ZpString& path)
{
    return path.GetLength() == 2 && path[1] == u':';
}

// The folder part before the last backslash, or before the last slash when there is none; empty
// when the path has neither.
ZpString ParentOf(const ZpString& path)
{
    int32_t cut = path.FindReverse(u'\\');
    if (cut < 0)
        cut = path.FindReverse(u'/');
    if (cut < 0)
        return ZpString();
    // The root of a single-root system keeps its slash.
    return path.Mid(0, cut == 0 ? 1 : cut);
}

bool SamePath(const ZpString& a, const ZpString& b)
{
    return a.CompareNoCase(b) == 0;
}

// Reads a small file whole; false when it is missing, larger than limit or unreadable.
bool ReadSmallFile(const ZpString& path, int64_t limit, std::vector<uint8_t>& bytes)
{
    const ZpFileInfo info = ZpGetFileInfo(path);
    if (!info.exists || info.isDirectory || info.size <= 0 || info.size > limit)
        return false;
    ZpStdFileStream stream(path, ZpStdFileStream::kRead);
    bytes.resize(size_t(info.size));
    const int32_t n = stream.Read(bytes.data(), int32_t(bytes.size()));
    return n == int32_t(bytes.size());
}

uint32_t BigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// An icon from a ".directoryicon": a PNG whose header gives sides within the cap.
bool LoadDirectoryIcon(const ZpString& file, ZpBitmap& bitmap)
{
    try
    {
        std::vector<uint8_t> bytes;
        if (!ReadSmallFile(file, kZpMaxDirectoryIconBytes, bytes) || bytes.size() < 24)
            return false;
        const uint32_t width = BigEndian32(bytes.data() + 16), height = BigEndian32(bytes.data() + 20);
        if (width == 0 || height == 0 || width > uint32_t(kZpMaxDirectoryIconSide) ||
            height > uint32_t(kZpMaxDirectoryIconSide))
            return false;
        ZpMemoryStream stream;
        stream.Write(bytes.data(), int32_t(bytes.size()));
        stream.Seek(0, 0);
        ZpBitmap icon;
        icon.LoadPNG(stream);
        if (icon.IsEmpty() || icon.GetWidth() > kZpMaxDirectoryIconSide || icon.GetHeight() > kZpMaxDirectoryIconSide)
            return false;
        bitmap.Assign(icon);
        return true;
    }
    catch (const ZpException&)
    {
        return false;
    }
}

} // namespace

void ZpLoadFileIcon(const ZpString& path, ZpBitmap& bitmap, int32_t size, const ZpString& limit)
{
    const bool directory = path.IsEmpty() || IsDriveOnly(path) || ZpDirectoryExists(path);
    if (directory && ZpDirectoryAccessible(path))
    {
        // The search stays inside limit: a path outside it reads nothing.
        const bool inside = limit.IsEmpty() || SamePath(path, limit) ||
                            (path.GetLength() > limit.GetLength() &&
                             SamePath(path.Mid(0, limit.GetLength()), limit) &&
                             (path[limit.GetLength()] == u'/' || path[limit.GetLength()] == u'\\' ||
                              limit[limit.GetLength() - 1] == u'/'));
        ZpString dir = inside ? path : ZpString();
        while (!dir.IsEmpty())
        {
            ZpString candidate = ZpJoinPath(dir, ZpString::FromText(".directoryicon"));
            if (LoadDirectoryIcon(candidate, bitmap))
                return;
            if (!limit.IsEmpty() && SamePath(dir, limit))
                break;
            const ZpString parent = ParentOf(dir);
            if (parent == dir)
                break;
            dir = parent;
        }
    }
    ZpLoadShellIcon(path, directory, bitmap, size);
}

int32_t ZpReadDirectoryFont(const ZpString& folder)
{
    try
    {
        const ZpString file = ZpJoinPath(folder, ZpString::FromText(".dirsettings"));
        std::vector<uint8_t> bytes;
        if (!ReadSmallFile(file, kZpMaxDirectorySettingsBytes, bytes))
            return -1;
        ZpMemoryStream stream;
        stream.Write(bytes.data(), int32_t(bytes.size()));
        stream.Seek(0, 0);
        ZpXmlLoadLimits limits;
        limits.mMaxNodes = 256;
        limits.mMaxBytes = 64 * 1024;
        ZpXmlItem root;
        if (!root.LoadFromStream(stream, limits))
            return -1;
        if (!root.HasAttribute(ZpString::FromText("font")))
            return -1;
        try
        {
            const int32_t font = ZpParseStdFont(root.GetFoundAttribute());
            return font >= 0 && font <= int32_t(ZpStdFont::kLarge4) ? font : 0;
        }
        catch (const ZpException&)
        {
            return 0;
        }
    }
    catch (const ZpException&)
    {
        return -1;
    }
}
