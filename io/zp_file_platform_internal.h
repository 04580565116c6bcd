#pragma once

#include <cstdint>
#include <cstdio>

#include "core/zp_string.h"

// Platform side of the file streams (zp_file_platform_win32.cpp, zp_file_platform_posix.cpp).
namespace ZpLibraryInternals {

// Opens a file with a C mode string ("rb", "r+b", "w+b"); null on failure.
FILE* ZpOpenCFile(const ZpString& path, const char* mode);
// Creates a new file for reading and writing ("w+b"), never opening one that exists (nor following
// a link in its place); null on failure, with exists set when the name was taken.
FILE* ZpCreateNewCFile(const ZpString& path, bool& exists);
bool ZpSeekCFile(FILE* file, int64_t offset, int origin);
int64_t ZpTellCFile(FILE* file);
// Sets the file's length; the file's buffer has been flushed.
bool ZpTruncateCFile(FILE* file, int64_t length);
// Pushes the flushed bytes to the storage device.
bool ZpSyncCFile(FILE* file);
// Replaces target by source (same folder), atomically where the system allows.
bool ZpReplaceFile(const ZpString& source, const ZpString& target);
bool ZpRemoveFile(const ZpString& path);
// The calling process's identifier.
uint32_t ZpCurrentProcessId();
// Writes text to standard output in the console's form.
void ZpWriteConsoleText(const ZpString& text);

} // namespace ZpLibraryInternals
