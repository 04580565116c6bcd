#include "gui/lists/files/zp_file_icons.h"

#include "graphics/zp_bitmap.h"

#include <windows.h>
#include <shellapi.h>

bool ZpLoadShellIcon(const ZpString& path, bool directory, ZpBitmap& bitmap, int32_t size)
{
    ZpString shellPath = path;
    if (directory && !shellPath.IsEmpty() && shellPath[shellPath.GetLength() - 1] != u'/')
        shellPath.AppendChar(u'/');
    shellPath.ReplaceChar(u'/', ZpString::FromText("\\"));
    SHFILEINFOW info{};
    UINT flags = SHGFI_ICON;
    if (size <= 24)
        flags |= SHGFI_SMALLICON;
    if (SHGetFileInfoW(reinterpret_cast<LPCWSTR>(shellPath.GetWideText()), 0, &info, sizeof(info), flags) == 0 ||
        info.hIcon == nullptr)
        return false;
    ZpBitmap icon;
    const bool loaded = icon.LoadFromIcon(info.hIcon);
    DestroyIcon(info.hIcon);
    if (loaded)
        bitmap.Assign(icon);
    return loaded;
}
