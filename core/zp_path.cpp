#include "core/zp_path.h"

#include "core/zp_path_internal.h"

#include <vector>

namespace {

bool isSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

int32_t findLastSeparator(const ZpString& path)
{
    const int32_t backslash = path.FindReverse(u'\\');
    return backslash >= 0 ? backslash : path.FindReverse(u'/');
}

// Collects the pieces of ZpString::Split.
struct Pieces
{
    std::vector<ZpString> items;
    void Add(const ZpString& piece) { items.push_back(piece); }
};

// The relative part starts with a ".." step: "../x", "..\x" or exactly "..".
bool startsWithParentStep(const ZpString& relative)
{
    if (relative.GetLength() < 2 || relative[0] != u'.' || relative[1] != u'.')
        return false;
    return relative.GetLength() == 2 || isSeparator(relative[2]);
}

// The base is "../" or ends with "/../": stepping back from it would lose the step.
bool endsWithParentComponent(const ZpString& base)
{
    const int32_t n = base.GetLength();
    if (n < 3 || base[n - 1] != u'/' || base[n - 2] != u'.' || base[n - 3] != u'.')
        return false;
    return n == 3 || isSeparator(base[n - 4]);
}

} // namespace

bool ZpIsAbsolutePath(const ZpString& path)
{
    const int32_t n = path.GetLength();
    if (n >= 2 && path[1] == u':')
        return true;
    // UNC and device paths: \\server\share, \\?\C:\x, \\.\device.
    if (n >= 2 && isSeparator(path[0]) && isSeparator(path[1]))
        return true;
    return n >= 1 && isSeparator(path[0]) && ZpSystemHasSingleRoot();
}

ZpString ZpJoinPath(const ZpString& base, const ZpString& relative)
{
    if (base.IsEmpty())
        return relative;
    if (relative.IsEmpty())
        return base;
    ZpString b = base;
    if (!isSeparator(b[b.GetLength() - 1]))
        b.AppendChar(u'/');
    ZpString r = relative;
    if (isSeparator(r[0]))
        r = r.Mid(1);
    while (b.GetLength() > 1 && startsWithParentStep(r) && !endsWithParentComponent(b))
    {
        r = r.Mid(3);
        // Cut after the separator in front of the base's last component.
        const int32_t start = b.GetLength() - 2;
        int32_t cut = -1;
        for (int32_t i = start; i >= 0; --i)
        {
            if (isSeparator(b[i]))
            {
                cut = i;
                break;
            }
        }
        b = cut >= 0 ? b.Mid(0, cut + 1) : ZpString();
    }
    return b.Concat(r);
}

ZpString ZpRelativePath(const ZpString& path, const ZpString& base)
{
    if (path.CompareNoCase(base) == 0)
        return ZpString();
    Pieces pathPieces;
    Pieces basePieces;
    path.Split(u'/', pathPieces);
    base.Split(u'/', basePieces);
    size_t common = 0;
    while (common < pathPieces.items.size() && common < basePieces.items.size() &&
           pathPieces.items[common].CompareNoCase(basePieces.items[common]) == 0)
        ++common;
    if (common == 0)
        return path;
    ZpString result;
    for (size_t i = common; i < basePieces.items.size(); ++i)
        result = ZpJoinPath(result, "..");
    for (size_t i = common; i < pathPieces.items.size(); ++i)
        result = ZpJoinPath(result, pathPieces.items[i]);
    return result;
}

ZpString ZpNormalizePath(const ZpString& path)
{
    if (path.IsEmpty())
        return path;
    ZpString result = path;
    if (!ZpIsAbsolutePath(path))
    {
        const ZpString current = ZpGetCurrentDirectory();
        if (isSeparator(path[0]))
        {
            // From the root of the current drive.
            result = (current.GetLength() >= 2 && current[1] == u':') ? current.Mid(0, 2).Concat(path) : path;
        }
        else
        {
            result = current;
            result.AppendChar(u'/');
            result.Append(path);
        }
    }
    result.ReplaceChar(u'\\', "/");
    const int32_t n = result.GetLength();
    // One trailing slash goes, but the system root "/" (and a bare "//") stays.
    if (n > 0 && result[n - 1] == u'/' && !(n == 1 || (n == 2 && result[0] == u'/')))
        result = result.Mid(0, n - 1);
    return result;
}

ZpString ZpExtractDirectory(const ZpString& path)
{
    const int32_t separator = findLastSeparator(path);
    return separator < 0 ? ZpString() : path.Mid(0, separator);
}

ZpString ZpGetFileName(const ZpString& path)
{
    const int32_t separator = findLastSeparator(path);
    return separator < 0 ? path : path.Mid(separator + 1);
}

ZpString ZpGetFileTitle(const ZpString& path)
{
    const ZpString name = ZpGetFileName(path);
    const int32_t dot = name.FindReverse(u'.');
    return dot < 0 ? name : name.Mid(0, dot);
}

ZpString ZpGetFileExtension(const ZpString& path)
{
    const ZpString name = ZpGetFileName(path);
    const int32_t dot = name.FindReverse(u'.');
    return dot < 0 ? ZpString() : name.Mid(dot + 1);
}

ZpString ZpAddExtension(const ZpString& path, const ZpString& extension)
{
    ZpString result = path;
    result.AppendChar(u'.');
    result.Append(extension);
    return result;
}

ZpString ZpRemoveExtension(const ZpString& path)
{
    const ZpString extension = ZpGetFileExtension(path);
    if (extension.IsEmpty())
        return path;
    return path.Mid(0, path.GetLength() - extension.GetLength() - 1);
}

ZpString ZpChangeExtension(const ZpString& path, const ZpString& extension)
{
    int32_t separator = findLastSeparator(path);
    if (separator < 0)
        separator = 0;
    const int32_t dot = path.FindReverse(u'.');
    ZpString result;
    if (dot >= 0 && dot >= separator)
        result = path.Mid(0, dot + 1);
    else
    {
        result = path;
        result.AppendChar(u'.');
    }
    result.Append(extension);
    return result;
}

ZpString ZpGetCurrentDirectory()
{
    return ZpNormalizePath(ZpGetSystemCurrentDirectory());
}
