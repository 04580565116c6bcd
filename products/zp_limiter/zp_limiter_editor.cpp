/*
 * Shows the limiter's transfer curve and a level line by handing two graphs and one axis renderer
 * to the graph editor base. The constructor registers these members by address and the destructor
 * takes them back. Both graphs fetch their values from the plug-in while painting and keep no copy
 * between paints, so a repaint request is enough to bring them up to date.
 */
#include "products/zp_limiter/zp_limiter_editor.h"

#include "core/zp_display_text.h"
#include "core/zp_translation.h"
#include "graphics/zp_drawer.h"
#include "graphics/zp_drawer_clip.h"
#include "products/zp_limiter/zp_limiter_effect.h"

#include <algorithm>
#include <cmath>

namespace {

ZpString LevelText(ZpGraphEditor&, double value)
{
    return ZpFormatVolume(value);
}

} // namespace

// Labels sit at their fraction of the maximum. With 1.5, 0 dB lands at 1 / 1.5 = 0.667 and +3 dB
// (1.413) at 0.942, while +6 dB (1.995) gets no label.
ZpAxisRendererVolumedBLinear::ZpAxisRendererVolumedBLinear(double maximum)
{
    AddLabel(0.0, ZpString("silence"));
    for (int32_t dB : {-24, -18, -12, -9, -6, -3, 0, 3, 6})
    {
        const double level = std::pow(10.0, dB / 20.0);
        if (level < maximum)
            AddLabel(level / maximum, ZpFormatVolume(level));
    }
}

void ZpLimiterEditor::TransferGraph::GetRange(double& xMinimum, double& xMaximum, double& yMinimum, double& yMaximum)
{
    xMinimum = yMinimum = 0.0;
    xMaximum = yMaximum = kMaximumLevel;
}

void ZpLimiterEditor::TransferGraph::Paint(ZpGraphEditor& editor, ZpDrawer& drawer)
{
    // The saturator is set up under the plug-in lock; a copy draws outside it.
    ZpSaturator saturator;
    bool on = true;
    {
        ZpOptionalLockGuard guard(mOwner.GetLockReference(), -1);
        saturator = mOwner.GetSaturator();
        on = mOwner.GetRecord(ZpLimiterAudioEffectPlugin::kMode).mEnumeration.mValue <
             ZpLimiterAudioEffectPlugin::kDisabledMode;
    }
    const ZpRect& p = editor.GetPlotRect();
    if (p.right <= p.left || p.bottom <= p.top)
        return;
    ZpDrawerClip clip(&drawer, p, true);
    const ZpColor line = GetColor(editor, drawer);
    // The floor keeps the division in rowOf finite when the visible range has no height.
    const double span = std::max(1e-9, editor.mYTo - editor.mYFrom);
    // Rows grow downwards, so the fraction is taken off the bottom. The + 1 counts both edge rows:
    // with rows 0 to 99 and a view of 0..1, fraction 0 gives row 99 and 0.5 gives row 49.
    auto rowOf = [&](double y) {
        return p.bottom - (editor.YToFraction(y) - editor.mYFrom) * (double(p.bottom) - p.top + 1) / span;
    };
    double previous = 0.0;
    for (int32_t column = p.left; column <= p.right; column++)
    {
        const double a = editor.XFromFraction(editor.XFromPixel(column));
        // The curve is the saturator alone, without input gain or Dry/wet. In the disabled mode it
        // is the diagonal.
        const double y = on ? ZpLimiterAudioEffectPlugin::Transfer(saturator, std::max(a, 0.0)) : a;
        const double row = rowOf(y);
        // The first column has no predecessor and only leaves its row for the next one.
        if (column > p.left)
        {
            drawer.MoveToPrecise(ZpPointF{double(column - 1) + 0.5, previous});
            drawer.LineToPrecise(ZpPointF{double(column) + 0.5, row}, line, ZpColorOp(1));
        }
        previous = row;
    }
}

void ZpLimiterEditor::LevelLineGraph::Paint(ZpGraphEditor& editor, ZpDrawer& drawer)
{
    const double value = mOwner.GetLevel();
    const double fraction = editor.XToFraction(value);
    // Written as a negation so that a NaN fraction also returns here.
    if (!(fraction >= editor.mXFrom && fraction <= editor.mXTo))
        return;
    const ZpRect& p = editor.GetPlotRect();
    ZpDrawerClip clip(&drawer, p, true);
    const ZpColor color = GetColor(editor, drawer);
    const int32_t x = editor.PixelFromX(fraction);
    drawer.DrawVerticalLine(x, p.top, p.bottom, color, ZpColorOp(1));
    // With mGlow at 3 this draws two columns on each side: an alpha of 255 fades to 127, then 85.
    for (int32_t d = 1; d < mGlow; d++)
    {
        ZpColor faded = color;
        faded.a = static_cast<uint8_t>(color.a / (d + 1));
        drawer.DrawVerticalLine(x - d, p.top, p.bottom, faded, ZpColorOp(1));
        drawer.DrawVerticalLine(x + d, p.top, p.bottom, faded, ZpColorOp(1));
    }
}

ZpLimiterEditor::ZpLimiterEditor(ZpControl* panel, ZpLimiterAudioEffectPlugin& owner)
    : ZpGraphEditor(panel, ZpString("shapeeditor"))
    , mTransfer(owner)
    , mLevel(owner)
    , mAxis(kMaximumLevel)
{
    AddGraph(&mTransfer, true);
    AddGraph(&mLevel, false);
    SetXFormatter(&LevelText);
    SetYFormatter(&LevelText);
    mXAxisRenderer = mYAxisRenderer = &mAxis;
    SetMinimalClientSize(180, 180);
    SetHelpText(ZpTranslate(ZpString("<name>Signal graph</name> shows the transfer curve of the limiter: on the X axis "
                                     "you read the input level, on the Y axis the output level. The vertical line "
                                     "shows the current input level.")));
}

ZpLimiterEditor::~ZpLimiterEditor()
{
    // The graphs and the renderer are members: the editor forgets them before they go.
    RemoveAllGraphs();
    mXAxisRenderer = mYAxisRenderer = nullptr;
}
