/*
 * Squares positions of a square-root amplitude scale before formatting them as volumes, so that
 * 0.5 becomes amplitude 0.25; both graph text callbacks share that one conversion.
 */
#include "products/common/zp_level_texts.h"

#include "core/zp_display_text.h"
#include "gui/graphs/zp_envelope_graph.h"

ZpString ZpFormatSquaredVolume(double value)
{
    return ZpFormatVolume(value * value);
}

ZpString ZpSquaredLevelText(ZpGraphEditor&, double value)
{
    return ZpFormatSquaredVolume(value);
}

ZpString ZpSquaredPointText(ZpEnvelopeGraph&, const ZpEnvelopePoint& point)
{
    ZpString text("In : ");
    text.Append(ZpFormatSquaredVolume(point.x));
    text.AppendText("\nOut : ");
    text.Append(ZpFormatSquaredVolume(point.y));
    return text;
}
