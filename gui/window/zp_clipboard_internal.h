#pragma once

#include "core/zp_string.h"

namespace ZpLibraryInternals {

// Throws the translated message followed by the system's description of the failure.
[[noreturn]] void ZpThrowClipboardError(const char* message, const ZpString& systemText);

} // namespace ZpLibraryInternals
