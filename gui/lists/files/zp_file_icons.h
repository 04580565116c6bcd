#pragma once
// Icons of files and folders for the file controls, and the two small files through which a folder
// dresses itself: ".directoryicon" (a PNG icon for the folder and the folders below it) and
// ".dirsettings" (an XML document whose root element's "font" names the standard font of the
// folder's row). Both come from browsed folders and are untrusted: sizes are capped and every
// parser error leaves the default.

#include "core/zp_string.h"

#include <cstdint>

class ZpBitmap;

// Caps on the folder files: bytes of either file, pixels of either side of an icon.
constexpr int64_t kZpMaxDirectoryIconBytes = 256 * 1024;
constexpr int32_t kZpMaxDirectoryIconSide = 256;
constexpr int64_t kZpMaxDirectorySettingsBytes = 16 * 1024;

// The icon of a file or folder into bitmap (size in pixels; 24 or less asks for the small shell
// icon). A folder takes the nearest ".directoryicon" from itself upward, the search ending with
// limit (when not empty: folders above limit are never read) or at the path's first component;
// damaged or oversized files are skipped. Otherwise the system shell's icon, where there is a
// shell. The bitmap stays as it was when nothing is found.
void ZpLoadFileIcon(const ZpString& path, ZpBitmap& bitmap, int32_t size, const ZpString& limit = ZpString());

// The ZpStdFont index named by the ".dirsettings" of folder; -1 when the folder has none, it is
// too large or malformed or has no "font"; an unknown identifier gives 0 ("normal").
int32_t ZpReadDirectoryFont(const ZpString& folder);

// The shell's icon (zp_file_icons_win32.cpp; false without a shell).
bool ZpLoadShellIcon(const ZpString& path, bool directory, ZpBitmap& bitmap, int32_t size);
