#pragma once
// Small set-up steps that the standard controls' constructors share.

#include "graphics/zp_color.h"

#include <cstdint>

class ZpControl;

// Sets the control's size to its style's default size for its control type; nothing when the
// style keeps no sizes per type.
void ZpSizeFromStyleDefault(ZpControl& control);

// The colour with its largest channel m moved by amount toward the middle (m + amount below 128,
// m - amount from 128 on) and the other channels scaled alike (integer division); black becomes a
// grey of amount. Alpha is kept.
ZpColor ZpShiftBrightness(ZpColor color, int32_t amount);
