#pragma once

#include "core/zp_string.h"

// Platform side of the path helpers.
// The current directory as the system gives it (not normalised).
ZpString ZpGetSystemCurrentDirectory();
// Whether a path that starts with one separator is absolute on this system (a single-root system)
// or relative to the current drive.
bool ZpSystemHasSingleRoot();
