#pragma once
// Small pieces that several standard controls share: the style's default size of a control's type,
// safe conversions from real numbers, the half-up rounding of the scrolling arithmetic, and the
// common help record of a control type.

#include "core/zp_string.h"

#include <cstdint>
#include <initializer_list>

class ZpControl;
class ZpTexturedStyle;
class ZpXmlItem;

// ZpSizeFromStyleDefault, then the minimal client size 0 x 0.
void ZpApplyTypeDefaultSize(ZpControl& control);

// The control's style when it is a textured style (the standard controls draw their parts
// through its elements), else null.
ZpTexturedStyle* ZpGetTexturedStyle(ZpControl& control);

// trunc(x) saturated to the int32 range; NaN gives 0.
int32_t ZpTruncToInt32(double x);
// floor(x), plus 1 when the fraction is at least 0.5 (halves go up); saturated like ZpTruncToInt32.
int32_t ZpRoundHalfUp(double x);

// The common help record of a control type: "controlname", "control" and one "controlitem" per
// usage line, every text through the translation lookup.
void ZpAddTypeHelp(ZpXmlItem& item, const char* name, const char* text, std::initializer_list<const char*> lines);
