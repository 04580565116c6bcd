#pragma once
// Texts of graph editors whose axes use the square-root amplitude scale (a position u stands for
// the amplitude u^2): the axis and value texts, and the "In" and "Out" text of a point.

#include "core/zp_string.h"

class ZpEnvelopeGraph;
class ZpGraphEditor;
struct ZpEnvelopePoint;

// The volume of the square of the value ("-12.0 dB" for 0.5, "silence" for 0).
ZpString ZpFormatSquaredVolume(double value);
ZpString ZpSquaredLevelText(ZpGraphEditor& editor, double value);
// "In : " and "Out : " with the volumes of x^2 and y^2, on two lines.
ZpString ZpSquaredPointText(ZpEnvelopeGraph& graph, const ZpEnvelopePoint& point);
