/*
 * Answers for a control without frame or caption: both rectangles cover it whole, and any point
 * within its shown size can move it.
 */
#include "gui/window/zp_style.h"

#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/window/zp_control.h"

void ZpStyle::ComputeControlRects(ZpControl& control, ZpRect& active, ZpRect& client)
{
    ZpSize size = control.GetShownSize();
    // For 100 by 20 pixels this gives 0, 0, 99, 19.
    active = ZpRect(0, 0, size.width - 1, size.height - 1);
    client = active;
}

std::unique_ptr<ZpDrawerToZpBitmap> ZpStyle::CreateDrawer(ZpBitmap* target, ZpControl&)
{
    return std::make_unique<ZpDrawerToZpBitmap>(target);
}

bool ZpStyle::IsInCaption(ZpControl& control, int32_t x, int32_t y)
{
    // Without a caption bar the whole window is its move area.
    ZpSize size = control.GetShownSize();
    return x >= 0 && y >= 0 && x < size.width && y < size.height;
}

bool ZpStyle::ContainsPoint(ZpControl& control, int32_t x, int32_t y)
{
    const ZpRect& r = control.GetVisibleRect();
    return r.Contains(x - control.GetOriginX(), y - control.GetOriginY());
}

ZpStyle& ZpGetFallbackStyle()
{
    // Created on first use and not deleted, so the reference stays valid during static
    // destruction.
    static ZpStyle* style = new ZpStyle;
    return *style;
}
