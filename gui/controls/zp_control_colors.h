#pragma once
// Colour arithmetic that several standard controls share.

#include "graphics/zp_color.h"

#include <cstdint>

// The colour with its largest channel m moved by amount toward the middle (m + amount below 128,
// m - amount from 128 on) and the other channels scaled alike (integer division); black becomes a
// grey of amount. Alpha is kept.
ZpColor ZpShiftBrightness(ZpColor color, int32_t amount);
