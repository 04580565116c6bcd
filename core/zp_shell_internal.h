#pragma once

#include "core/zp_string.h"

#include <cstdint>
#include <vector>

// Platform side of the shell helpers.
// Whether the path names a program this system starts directly.
bool ZpSystemIsProgram(const ZpString& path);
// Starts the program with the arguments in the working directory; false when it cannot start.
bool ZpSystemStartProgram(const ZpString& program, const std::vector<ZpString>& arguments,
                          const ZpString& workingDirectory, bool wait, int32_t& exitCode);
// Opens a document or an address with the system's handler.
bool ZpSystemShellOpen(const ZpString& target, const ZpString& workingDirectory, bool wait, int32_t& exitCode);
uint32_t ZpSystemRegisterClipboardFormat(const ZpString& name);
// Moves the file or folder to the recycle bin; false without one.
bool ZpSystemRecycle(const ZpString& path);
