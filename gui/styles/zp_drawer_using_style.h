#pragma once
// The drawer a control draws through: the software rasteriser, answering the style queries
// (standard icons, bitmaps, fonts, colours, metrics, scaling) from a style for one control in one
// visual state.

#include "graphics/zp_drawer_to_bitmap.h"

class ZpBaseStyle;
class ZpControl;

class ZpDrawerUsingStyle : public ZpDrawerToZpBitmap
{
public:
    // The visual state starts as the control's (enabled when there is no control); the text
    // shadow is the style's for the control's type.
    ZpDrawerUsingStyle(ZpBitmap* target, ZpControl* control, ZpBaseStyle& style);

    ZpBitmap* GetStdIcon(int32_t index) override;
    ZpBitmap* GetStdBitmap(int32_t index) override;
    // Index -1: the normal font.
    ZpFont* GetStdFont(int32_t index) override;
    // The style colour scaled for the visual state, inverted with the control's content.
    void GetStdColor(ZpColor& color, int32_t index) override;
    int32_t GetMetric(int32_t index) override;
    int32_t ScaleX(int32_t value) override;
    int32_t ScaleY(int32_t value) override;
    int32_t GetVisualState() override { return mVisualState; }
    void SetVisualState(int32_t state) { mVisualState = state; }
    // Metric "alphaenabled" for an enabled state, else "alphadisabled".
    int32_t GetContentAlpha() override;

private:
    ZpControl* mControl;
    ZpBaseStyle& mStyle;
    int32_t mVisualState;
};
