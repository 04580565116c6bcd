/*
 * Draws the compressor's static curve and detector marks and runs its two bar meters. Each graph's
 * Paint takes a snapshot in a short locked block, then turns it into pixels through the graph
 * editor's visible range, so a slow paint does not hold up processing. The meters work by pointer:
 * their ranges read member variables, and Refresh rewrites those members and asks for a repaint. A
 * bar therefore changes only as often as Refresh is called.
 */
#include "products/zp_compressor/zp_compressor_graphs.h"

#include "core/zp_display_text.h"
#include "graphics/zp_drawer.h"
#include "graphics/zp_drawer_clip.h"
#include "gui/window/values/zp_value_enum.h"
#include "products/zp_compressor/zp_compressor_effect.h"

#include <algorithm>
#include <cmath>

namespace {

// The lighter colour of the fill and the level marks.
ZpColor Lighter(ZpColor c)
{
    // Integer scaling to about 100/256 of the alpha: 255 gives 25600 / 256 = 100, and 0 stays 0.
    c.a = static_cast<uint8_t>((c.a * 100 + 100) / 256);
    return c;
}

} // namespace

void ZpCompressorShapeGraph::GetRange(double& xMinimum, double& xMaximum, double& yMinimum, double& yMaximum)
{
    xMinimum = yMinimum = 0.0;
    xMaximum = yMaximum = 1.0;
}

void ZpCompressorShapeGraph::Paint(ZpGraphEditor& editor, ZpDrawer& drawer)
{
    ZpCompressorLaw law;
    {
        ZpOptionalLockGuard guard(mOwner.GetLockReference(), -1);
        if (mOwner.GetRecord(ZpCompressorAudioEffectPlugin::kCustomShape).mBoolean.mValue != 0)
            return;
        law = mOwner.GetLaw();
    }
    const ZpRect& p = editor.GetPlotRect();
    if (p.right <= p.left || p.bottom <= p.top)
        return;
    ZpDrawerClip clip(&drawer, p, true);
    const ZpColor line = GetColor(editor, drawer);
    const ZpColor fill = Lighter(line);
    // First row below the fill. The limit is p.bottom + 1, not p.bottom, because the rectangle
    // ends at base - 1 and must still reach the last row.
    const int32_t base = std::clamp(editor.PixelFromY(editor.YToFraction(0.0)), p.top, p.bottom + 1);
    double previous = 0.0;
    for (int32_t column = p.left; column <= p.right; column++)
    {
        // The axis position u is squared before it goes into the law, and the root brings the
        // result back to the axis: a level of 0.25 is drawn at 0.5. The inner maximum keeps a
        // negative level out of the root.
        const double u = editor.XFromFraction(editor.XFromPixel(column));
        const double y = std::clamp(std::sqrt(std::max(law.Level(u * u), 0.0)), 0.0, 1.0);
        // Kept fractional so the line stays smooth. With rows 0 to 99 and the full range visible,
        // a fraction of 0.5 gives 99 - 0.5 * 100 = 49. The 1e-9 floor prevents a division by zero
        // on an empty range.
        const double row = p.bottom - (editor.YToFraction(y) - editor.mYFrom) * (double(p.bottom) - p.top + 1) /
                                          std::max(1e-9, editor.mYTo - editor.mYFrom);
        if (mFill)
        {
            // Rounded down the screen, so the fill starts at or below the curve: row 49.3 fills
            // from 50.
            const int32_t top = std::clamp(static_cast<int32_t>(std::ceil(row)), p.top, p.bottom + 1);
            if (top < base)
                drawer.FillRectangle(ZpRect(column, top, column, base - 1), fill, ZpColorOp(1));
        }
        // The first column has no predecessor; it only sets previous for the next segment.
        if (column > p.left)
        {
            drawer.MoveToPrecise(ZpPointF{double(column - 1) + 0.5, previous});
            drawer.LineToPrecise(ZpPointF{double(column) + 0.5, row}, line, ZpColorOp(1));
            if (mThick)
            {
                drawer.MoveToPrecise(ZpPointF{double(column - 1) + 0.5, previous - 1.0});
                drawer.LineToPrecise(ZpPointF{double(column) + 0.5, row - 1.0}, line, ZpColorOp(1));
            }
        }
        previous = row;
    }
}

void ZpCompressorLevelGraph::Paint(ZpGraphEditor& editor, ZpDrawer& drawer)
{
    // Large enough for every case, since GetDetectorCount is capped at kMaxChannels.
    double levels[ZpCompressorAudioEffectPlugin::kMaxChannels];
    int32_t count = 0;
    {
        ZpOptionalLockGuard guard(mOwner.GetLockReference(), -1);
        const bool linked = mOwner.GetRecord(ZpCompressorAudioEffectPlugin::kLinkChannels).mBoolean.mValue != 0;
        count = linked ? 1 : mOwner.GetDetectorCount();
        for (int32_t c = 0; c < count; c++)
            levels[c] = mOwner.GetEnvelope(c);
    }
    const ZpRect& p = editor.GetPlotRect();
    ZpDrawerClip clip(&drawer, p, true);
    const ZpColor color = Lighter(GetColor(editor, drawer));
    for (int32_t c = 0; c < count; c++)
    {
        const double x = editor.XToFraction(std::sqrt(std::max(levels[c], 0.0)));
        // Written as a negated range test so that a NaN, which fails both comparisons, is skipped
        // along with marks outside the visible range.
        if (!(x >= editor.mXFrom && x <= editor.mXTo))
            continue;
        drawer.DrawVerticalLine(editor.PixelFromX(x), p.top, p.bottom, color, ZpColorOp(1));
    }
}

ZpString ZpCompressorSquareLevelText(ZpGraphEditor&, double value)
{
    return ZpFormatVolume(value * value);
}

ZpString ZpCompressorPointText(ZpEnvelopeGraph&, const ZpEnvelopePoint& point)
{
    ZpString text("In : ");
    text.Append(ZpFormatVolume(point.x * point.x));
    text.AppendText("\nOut : ");
    text.Append(ZpFormatVolume(point.y * point.y));
    return text;
}

ZpCompressorOutputMeter::ZpCompressorOutputMeter(ZpControl* parent, const ZpString& name, bool vertical)
    : ZpBarMeter(parent, name, false, vertical)
{
    mFast.mColorIndex1 = int32_t(ZpStdColor::kGreen);
    mFast.mColorIndex2 = int32_t(ZpStdColor::kRed);
    // On the square-root scale 0.9 is the amplitude 0.81, or -1.8 dB.
    mFast.mSplit = 0.9; // about -2 dB
    mFast.SetToSource(&mFastValue);
    mSlow.mColorIndex = int32_t(ZpStdColor::kHighlight);
    mSlow.SetFromSource(&mSlowMark);
    mSlow.SetToSource(&mSlowValue);
    AddRange(&mFast);
    AddRange(&mSlow);
}

ZpCompressorOutputMeter::~ZpCompressorOutputMeter()
{
    // The ranges are members and are destroyed before the ZpBarMeter base, so they must leave its
    // list here.
    RemoveRange(&mFast);
    RemoveRange(&mSlow);
}

void ZpCompressorOutputMeter::Refresh(ZpCompressorAudioEffectPlugin& owner)
{
    {
        ZpOptionalLockGuard guard(owner.GetLockReference(), -1);
        mFastValue = std::clamp(owner.GetFastLevelValue(), 0.0, 1.0);
        mSlowValue = std::clamp(owner.GetSlowLevelValue(), 0.0, 1.0);
    }
    // The mark is a strip 0.01 wide ending at the slow level: 0.6 gives 0.59 to 0.6. Near zero its
    // start stops at 0.
    mSlowMark = std::max(mSlowValue - 0.01, 0.0);
    Invalidate();
}

ZpCompressorReductionMeter::ZpCompressorReductionMeter(ZpControl* parent, const ZpString& name, bool vertical)
    : ZpBarMeter(parent, name, false, vertical)
{
    mReduction.mColorIndex = int32_t(ZpStdColor::kRed);
    // The bar runs from the value to the constant 1.0, so a value of 0.7 covers the top 0.3 of the
    // scale.
    mReduction.SetFromSource(&mValue);
    mReduction.SetToSource(&mFull);
    AddRange(&mReduction);
}

ZpCompressorReductionMeter::~ZpCompressorReductionMeter()
{
    RemoveRange(&mReduction);
}

void ZpCompressorReductionMeter::Refresh(ZpCompressorAudioEffectPlugin& owner)
{
    {
        ZpOptionalLockGuard guard(owner.GetLockReference(), -1);
        mValue = owner.GetGainReductionValue();
    }
    // 2.0 (plain gain stage) and 1.000000001 (none) lie outside the meter: nothing is drawn.
    Invalidate();
}
