/*
 * Asks the shell for the fonts folder and converts wide paths to the ANSI code page; both
 * functions return an empty string on failure.
 */
#include "graphics/zp_font_platform_internal.h"

#include "core/zp_platform_win32.h"

#include <shlobj.h>

ZpString ZpGetFontsFolder()
{
    wchar_t folder[MAX_PATH + 1] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_FONTS, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK)
        return ZpString();
    return ZpString(reinterpret_cast<const char16_t*>(folder));
}

std::string ZpFontPathForFreeType(const ZpString& path)
{
    ZpString text = path;
    const wchar_t* wide = reinterpret_cast<const wchar_t*>(text.GetWideText());
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminating null: "a.ttf" gives 6, cut to 5 below; 1 is an empty path, 0
    // a failure.
    if (size <= 1)
        return std::string();
    std::string narrow(size_t(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow.data(), size, nullptr, nullptr);
    narrow.resize(size_t(size - 1));
    return narrow;
}
