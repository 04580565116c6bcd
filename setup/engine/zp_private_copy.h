#pragma once
// A file that is checked and then run must be the same bytes in both steps: the check is made on a
// copy in a new folder of the user's temporary folder that only the user can reach, and that copy
// is what runs.

#include "core/zp_string.h"

// Copies file into a new private folder of the temporary folder and returns the copy's path (same
// file name). Throws when the copy cannot be made.
ZpString ZpPrivateCopy(const ZpString& file);
