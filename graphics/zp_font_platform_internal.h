#pragma once
// Platform side of the font code: where the system keeps its fonts and how FreeType wants a path.
#include "core/zp_string.h"

#include <string>

// The system's fonts folder; empty when the system names none.
ZpString ZpGetFontsFolder();
// The path in the form FreeType's file functions open (UTF-8 natively, the ANSI code page under
// win32).
std::string ZpFontPathForFreeType(const ZpString& path);
