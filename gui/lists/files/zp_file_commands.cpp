#include "gui/lists/files/zp_file_commands.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_formatter.h"
#include "core/zp_path.h"
#include "core/zp_shell.h"
#include "core/zp_translation.h"

#include <cstring>

namespace
{

bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

// The name's part before its first dot, upper-cased (A-Z only).
ZpString BaseName(const ZpString& name)
{
    const int32_t dot = name.Find(u'.');
    return (dot < 0 ? name : name.Mid(0, dot)).ToUpper();
}

bool IsDeviceName(const ZpString& name)
{
    ZpString base = BaseName(name);
    base.TrimRight();
    static const char* const kNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : kNames)
        if (base == ZpString::FromText(device))
            return true;
    if (base.GetLength() == 4 && base[3] >= u'1' && base[3] <= u'9')
    {
        const ZpString stem = base.Mid(0, 3);
        return stem == ZpString::FromText("COM") || stem == ZpString::FromText("LPT");
    }
    return false;
}

// Drops trailing separators (not the single root slash).
ZpString TrimSeparators(ZpString path)
{
    while (path.GetLength() > 1 && IsSeparator(path[path.GetLength() - 1]))
        path.Delete(path.GetLength() - 1, 1);
    return path;
}

ZpString Translated(const char* text)
{
    return ZpTranslate(ZpString::FromText(text));
}

} // namespace

ZpString ZpCheckEntryName(const ZpString& typed, ZpString& name)
{
    name = typed;
    name.Trim();
    if (name.IsEmpty())
        return Translated("Please enter a name.");
    const ZpString bad = ZpFormatter(Translated("\"{0}\" cannot be used as a name. A name is one file or directory name: "
                                                "without / \\ : * ? \" < > | or control characters, not . or .., "
                                                "not a device name such as CON or LPT1, and not ending with a dot or "
                                                "a blank."))
                             .AddString(name)
                             .GetText();
    if (name == ZpString::FromText(".") || name == ZpString::FromText(".."))
        return bad;
    for (int32_t i = 0; i < name.GetLength(); ++i)
    {
        const char16_t c = name[i];
        if (c < 32 || c == 127 || (c < 128 && std::strchr("/\\:*?\"<>|", char(c)) != nullptr))
            return bad;
    }
    const char16_t last = name[name.GetLength() - 1];
    if (last == u'.' || last == u' ' || last == 0xA0)
        return bad;
    if (IsDeviceName(name))
        return bad;
    return ZpString();
}

bool ZpIsPathInside(const ZpString& path, const ZpString& root, bool orEqual)
{
    if (root.IsEmpty())
        return orEqual || !path.IsEmpty();
    ZpString p = TrimSeparators(path), r = TrimSeparators(root);
    p.ReplaceChar(u'\\', ZpString::FromText("/"));
    r.ReplaceChar(u'\\', ZpString::FromText("/"));
    if (p.CompareNoCase(r) == 0)
        return orEqual;
    if (p.GetLength() <= r.GetLength() || p.CompareNoCase(0, r, 0, r.GetLength()) != 0)
        return false;
    // The root "/" or "C:/" ends with its separator already.
    if (IsSeparator(r[r.GetLength() - 1]))
        return true;
    if (!IsSeparator(p[r.GetLength()]))
        return false;
    // No step back out of the root.
    ZpString rest = p.Mid(r.GetLength() + 1);
    rest.Insert(0, ZpString::FromText("/"));
    rest.AppendChar(u'/');
    return rest.FindNoCase(ZpString::FromText("/../")) < 0;
}

bool ZpIsVolumeRoot(const ZpString& path)
{
    const ZpString p = TrimSeparators(path);
    if (p.IsEmpty() || p == ZpString::FromText("/") || p == ZpString::FromText("\\"))
        return true;
    if (p.GetLength() == 2 && p[1] == u':')
        return true;
    // "//server/share" with nothing below.
    if (p.GetLength() > 2 && IsSeparator(p[0]) && IsSeparator(p[1]))
    {
        int32_t separators = 0;
        for (int32_t i = 2; i < p.GetLength(); ++i)
            if (IsSeparator(p[i]))
                ++separators;
        return separators <= 1;
    }
    return false;
}

ZpString ZpJoinEntryPath(const ZpString& folder, const ZpString& name)
{
    const ZpString path = ZpJoinPath(folder, name);
    ZpString parent = ZpExtractDirectory(path);
    if (parent.IsEmpty() && !path.IsEmpty() && IsSeparator(path[0]))
        parent = ZpString::FromText("/");
    if (parent.CompareNoCase(TrimSeparators(folder)) != 0 || ZpGetFileName(path) != name)
        ZpThrowFormat(kZpErrorGeneral, "The name \"{0}\" is not a name inside the folder.", name);
    return path;
}

namespace
{

void NoteLink(const ZpString& /*path*/, void* user, bool /*isDirectory*/, bool isLink)
{
    if (isLink)
        *static_cast<bool*>(user) = true;
}

} // namespace

void ZpDeleteEntry(const ZpString& path)
{
    const ZpFileInfo info = ZpGetFileInfo(path);
    if (info.isLink)
    {
        ZpDeleteLink(path);
        return;
    }
    if (!info.isDirectory)
    {
        if (!ZpMoveToRecycleBin(path))
            ZpDeleteFile(path);
        return;
    }
    // The shell's delete may walk into links: it gets only trees without any.
    bool hasLink = false;
    ZpForEachFile(path, &NoteLink, &hasLink, false);
    if (hasLink || !ZpMoveToRecycleBin(path))
        ZpDeletePath(path, false);
}

ZpContent ZpMessageContent(const ZpString& text)
{
    ZpContent content(text);
    content.Edit().mTextFlags = 8;
    return content;
}

ZpString ZpFormatTranslated(const char* pattern, const ZpString& argument)
{
    return ZpFormatter(ZpTranslate(ZpString::FromText(pattern))).AddString(argument).GetText();
}
