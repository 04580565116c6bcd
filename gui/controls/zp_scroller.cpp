#include "gui/controls/zp_scroller.h"

#include "core/zp_lock.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/controls/zp_control_content.h"
#include "gui/controls/zp_control_helpers.h"
#include "gui/controls/zp_scroll_bar.h"
#include "gui/controls/zp_statics.h"
#include "gui/window/layouts/zp_layout_corner.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_style.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <cmath>

ZpScroller::ZpScroller(ZpControl* parent, const ZpString& name, int32_t bars, int32_t controlType)
    : ZpControl(parent, name)
{
    SetFlag(kTabStop, false);
    SetFlag(kPassive, true);
    SetControlType(controlType);
    auto* corner = new ZpLayoutCorner(this);
    // The corner's spacing is the style's scroller spacing; a layout adds its own space to the
    // style's general one.
    ZpStyle& style = GetStyle();
    corner->SetLayoutSpace(style.GetMetric(int32_t(ZpStyleMetric::kScrollerlayoutspace)) -
                           style.GetMetric(ZpStyle::kMetricLayoutSpace));
    mHorizontal = new ZpScrollBar(this, ZpString("hscrollbar"), 1, 0, 100, 0, 10, 1);
    mHorizontal->SetIncrease(kBarIncrease);
    mVertical = new ZpScrollBar(this, ZpString("vscrollbar"), 0, 0, 100, 0, 10, 1);
    mVertical->SetIncrease(kBarIncrease);
    corner->GetEdge(3).AddControl(mHorizontal);
    corner->GetEdge(2).AddControl(mVertical);
    mHorizontal->GetNotifyEvent().Connect(this, &ZpScroller::OnBarMoved);
    mVertical->GetNotifyEvent().Connect(this, &ZpScroller::OnBarMoved);
    mHorizontal->SetVisible((bars & kHorizontalBar) != 0);
    mVertical->SetVisible((bars & kVerticalBar) != 0);
    mContainer = new ZpContainer(this, ZpString("container"));
    mContainer->SetControlType(int32_t(ZpControlType::kEmpty));
    SetFlag(kFitChildren, false);
    ZpApplyTypeDefaultSize(*this);
}

void ZpScroller::LoadFromXml(ZpXmlItem& item)
{
    ZpControl::LoadFromXml(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (item.HasAttribute(ZpString("hscrollbar")))
        mHorizontal->SetVisible(ZpReadXmlInteger(item.GetFoundAttribute()) != 0);
    if (item.HasAttribute(ZpString("vscrollbar")))
        mVertical->SetVisible(ZpReadXmlInteger(item.GetFoundAttribute()) != 0);
}

void ZpScroller::GetMinimalSize(int32_t& width, int32_t& height)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    int32_t w = 0, h = 0;
    mContainer->GetMinimalSizeStored(w, h);
    width = mHorizontal->IsVisible() ? 0 : w;
    height = mVertical->IsVisible() ? 0 : h;
}

void ZpScroller::UpdateVisibleRect()
{
    ZpControl::UpdateVisibleRect();
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const bool horizontal = mHorizontal->IsVisible(), vertical = mVertical->IsVisible();
    if (!horizontal && !vertical)
        return;
    const ZpRect client = GetClientRect();
    const int32_t wv = std::max(client.right - client.left + 1, 0), hv = std::max(client.bottom - client.top + 1, 0);
    int32_t mw = 0, mh = 0;
    mContainer->GetMinimalSizeStored(mw, mh);
    const int32_t wc = std::max(mw, wv), hc = std::max(mh, hv);
    int32_t x = 0, y = 0, width = wv, height = hv;
    if (horizontal)
    {
        if (wv < wc)
            mHorizontal->SetRange(0, wc, mHorizontal->GetPosition(), wv, false);
        else
            mHorizontal->ResetRange(false);
        x = -mHorizontal->GetPosition();
        width = wc;
    }
    if (vertical)
    {
        if (hv < hc)
            mVertical->SetRange(0, hc, mVertical->GetPosition(), hv, false);
        else
            mVertical->ResetRange(false);
        y = -mVertical->GetPosition();
        height = hc;
    }
    mContainer->SetPosition(0, 0);
    mContainer->SetScrollOffset(x, y);
    mContainer->SetSize(width, height);
}

void ZpScroller::Repaint()
{
    mContainer->ComputeMinimalSizes();
    Relayout();
}

int32_t ZpScroller::OnEvent(const ZpSystemEvent& event)
{
    if (event.type == ZpSystemEvent::kMouseWheel)
        return mVertical->OnEvent(event);
    return ZpControl::OnEvent(event);
}

ZpViewer::ZpViewer(ZpControl* parent, const ZpString& name, const ZpContent& content, bool fit)
    : ZpScroller(parent, name, kVerticalBar, int32_t(ZpControlType::kPanel))
{
    new ZpLayoutOccupyBorder(this, kBorder, kBorder, kBorder, kBorder);
    mText = new ZpStaticMultiLine(GetContainer(), ZpString("static"));
    mText->SetContent(content);
    mText->SetLayoutRatio(100, 100);
    mText->SetMinimalClientSize(kMinimalTextWidth, 0);
    mText->SetFlag(kPlastic, true);
    GetContainer()->SetClientLayoutControl(mText);
    if (!fit)
        return;
    const ZpRect area = GetScreenWorkArea(GetRoot());
    const ZpSize size =
        FitContent(*this, content, ZpSize{area.right - area.left + 1, area.bottom - area.top + 1});
    mText->SetMinimalClientSize(size.width, size.height);
    SetMinimalClientSize(size.width, size.height);
}

ZpSize ZpViewer::FitContent(ZpControl& control, const ZpContent& content, ZpSize workArea)
{
    const int32_t W = std::max(workArea.width / 2, 1), H = std::max(workArea.height / 2, 1);
    std::unique_ptr<ZpDrawerToZpBitmap> drawer = control.GetStyle().CreateDrawer(nullptr, control);
    ZpSize size = content->ComputeSize(&control, *drawer);
    if (size.width > W)
    {
        const int32_t h1 = content->ComputeHeightForWidth(&control, *drawer, W);
        if (h1 > H)
            return ZpSize{W, H};
        size = ZpSize{W, h1};
    }
    const double block = std::sqrt(double(size.height) * double(size.width) * double(W) / double(H));
    const int32_t width = std::max(ZpTruncToInt32(block), W / 4);
    return ZpSize{width, content->ComputeHeightForWidth(&control, *drawer, width)};
}
