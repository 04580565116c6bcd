#pragma once
// Where style packs come from: the named pack of a style folder and the module's own pack.

#include "core/zp_string.h"
#include "core/zp_string_list.h"

// The extension of style packs, and the file name of a module's own pack.
inline constexpr const char* kZpStylePackExtension = "zprf";
inline constexpr const char* kZpModuleStylePackName = "zpstyle.zprf";
// The name of the module's own pack among the module's resources.
inline constexpr const char* kZpModuleStyleResource = "zpstyle.zprf";

// The style names (pack file names without their extension) of the packs in the folder, sorted
// ignoring case; folders and other files are not listed.
void ZpListStylePacks(const ZpString& directory, ZpStringList& names);

// Chooses a pack of the folder: the requested name when the folder's listing holds it, else
// "Default", else the first listed pack. A requested name is compared only with listed names, so a
// name with separators or ".." never leaves the folder. Answers the pack's path and sets selected
// to the name chosen; throws "No styles are available. Please reinstall the software." when the
// folder holds no pack (selected is then "Default").
ZpString ZpFindStylePack(const ZpString& directory, const ZpString& requested, ZpString& selected);

// The files that may hold a module's own pack, in the order they are tried: beside the library
// file, then in each data folder. The process's current directory is never among them.
void ZpModuleStylePackPaths(const ZpString& modulePath, const ZpStringList& dataFolders, ZpStringList& paths);
