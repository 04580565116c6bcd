/*
 * The fonts folder is fixed, and paths go to FreeType as UTF-8.
 */
#include "graphics/zp_font_platform_internal.h"

ZpString ZpGetFontsFolder()
{
    return ZpString("/usr/share/fonts");
}

std::string ZpFontPathForFreeType(const ZpString& path)
{
    return path.ToUTF8String();
}
