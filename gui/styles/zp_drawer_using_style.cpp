/*
 * Forwards the queries a control makes while drawing to one style, adding what the style has to be
 * told: the control's visual state and whether its content is inverted. The state is held here and
 * shared by the colour and content alpha queries.
 */
#include "gui/styles/zp_drawer_using_style.h"

#include "gui/styles/zp_base_style.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_control.h"

// The state is copied here, so a later change in the control reaches the drawer only through
// SetVisualState.
ZpDrawerUsingStyle::ZpDrawerUsingStyle(ZpBitmap* target, ZpControl* control, ZpBaseStyle& style)
    : ZpDrawerToZpBitmap(target)
    , mControl(control)
    , mStyle(style)
    , mVisualState(control != nullptr ? control->GetVisualState() : 1)
{
    if (control != nullptr)
        SetTextShadowAlpha(style.GetContentRendering(control->GetControlType()).textShadowAlpha);
}

ZpBitmap* ZpDrawerUsingStyle::GetStdIcon(int32_t index)
{
    return &mStyle.GetStdIcon(index);
}

ZpBitmap* ZpDrawerUsingStyle::GetStdBitmap(int32_t index)
{
    return &mStyle.GetStdBitmap(index);
}

ZpFont* ZpDrawerUsingStyle::GetStdFont(int32_t index)
{
    return &mStyle.GetStdFont(index < 0 ? 0 : index);
}

void ZpDrawerUsingStyle::GetStdColor(ZpColor& color, int32_t index)
{
    // Without a control nothing is inverted.
    const bool inverted = mControl != nullptr && mControl->HasFlag(ZpControl::kContentInversion);
    color = mStyle.GetStdColor(index, mVisualState, inverted);
}

int32_t ZpDrawerUsingStyle::GetMetric(int32_t index)
{
    return mStyle.GetMetric(index);
}

int32_t ZpDrawerUsingStyle::ScaleX(int32_t value)
{
    return mStyle.ScaleX(value);
}

int32_t ZpDrawerUsingStyle::ScaleY(int32_t value)
{
    return mStyle.ScaleY(value);
}

int32_t ZpDrawerUsingStyle::GetContentAlpha()
{
    return mStyle.GetMetric(int32_t((mVisualState & 1) != 0 ? ZpStyleMetric::kAlphaenabled : ZpStyleMetric::kAlphadisabled));
}
