#include "gui/controls/zp_selector.h"

#include "graphics/zp_drawer.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/controls/zp_control_defaults.h"
#include "gui/window/values/zp_value.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_style.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <cmath>

namespace {

const ZpString& SelectedKey()
{
    static const ZpString key = ZpString::FromText("selected");
    return key;
}

} // namespace

ZpSelector::ZpSelector(ZpControl* parent, const ZpString& name, ZpValue* value, bool owns)
    : ZpControl(parent, name)
{
    SetControlType(int32_t(ZpControlType::kNobackground));
    SetFlag(kHot, true);
    SetFlag(kShowsPressed, true);
    if (value != nullptr && !SetItems(value))
    {
        // A refused value is the caller's, unless it was handed over.
        if (owns)
            delete value;
        return;
    }
    mOwnsValue = owns && value != nullptr;
}

ZpSelector::~ZpSelector()
{
    if (mOwnsValue)
        delete mValue;
}

int32_t ZpSelector::ValueIndex() const
{
    const int32_t count = mValue->GetValueCount();
    if (count <= 1)
        return 0;
    return int32_t(std::floor(mValue->Get01() * (count - 1) + 0.5));
}

bool ZpSelector::SetItems(ZpValue* value)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const int32_t count = value != nullptr ? value->GetValueCount() : 0;
    if (value != nullptr && (count <= 0 || count > kMaxItems))
        return false;
    mItems.clear();
    if (mOwnsValue && mValue != value)
        delete mValue;
    mOwnsValue = false;
    mValue = value;
    if (value != nullptr)
    {
        for (int32_t i = 0; i < count; ++i)
            AddItem(value->GetIndexDisplayContent(i));
        const int32_t index = ValueIndex();
        if (*mSelection != index)
            *mSelection = index;
    }
    Relayout();
    return true;
}

void ZpSelector::AddItem(const ZpContent& content)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ZpContent own = content;
    own.Edit().mAlignment = 0;
    mItems.push_back(own);
}

void ZpSelector::ApplySelection()
{
    const int32_t count = int32_t(mItems.size());
    *mSelection = count == 0 ? 0 : std::clamp(*mSelection, 0, count - 1);
    if (mValue != nullptr)
        mValue->SetIndex(*mSelection);
    Invalidate();
}

void ZpSelector::SetSelection(const ZpIndexBinding& request, bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (request.pointer != nullptr)
    {
        if (request.pointer == mSelection)
            return;
        mSelection = request.pointer;
    }
    else if (request.assign)
    {
        if (*mSelection == request.index)
            return;
        *mSelection = request.index;
    }
    else
    {
        if (mSelection == &mOwnSelection && mOwnSelection == request.index)
            return;
        mOwnSelection = request.index;
        mSelection = &mOwnSelection;
    }
    ApplySelection();
    if (notify)
        PostNotify();
}

ZpRect ZpSelector::GetItemRect(int32_t index)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    const int32_t n = int32_t(mItems.size());
    if (index < 0 || index >= n)
        return ZpRect(0, 0, -1, -1);
    const ZpRect& active = GetActiveRect();
    int32_t start = mVertical ? active.top : active.left;
    int32_t remaining = int32_t(mVertical ? active.GetHeight() : active.GetWidth());
    int32_t length = 0;
    for (int32_t k = 0; k <= index; ++k)
    {
        if (k > 0)
            start += length;
        length = remaining / (n - k);
        remaining -= length;
    }
    if (mVertical)
        return ZpRect(active.left, start, active.right, start + length - 1);
    return ZpRect(start, active.top, start + length - 1, active.bottom);
}

int32_t ZpSelector::HitTestItem(int32_t x, int32_t y)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    for (int32_t i = 0; i < int32_t(mItems.size()); ++i)
    {
        if (GetItemRect(i).Contains(x, y))
            return i;
    }
    return -1;
}

void ZpSelector::GetMinimalSize(int32_t& width, int32_t& height)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    std::unique_ptr<ZpDrawerToZpBitmap> drawer = GetStyle().CreateDrawer(nullptr, *this);
    int32_t cellWidth = 0, cellHeight = 0;
    for (const ZpContent& item : mItems)
    {
        const int32_t w = item->ComputeWidthForHeight(this, *drawer, kMaxSize);
        const int32_t h = item->ComputeHeightForWidth(this, *drawer, w);
        cellWidth = std::max(cellWidth, w);
        cellHeight = std::max(cellHeight, h);
    }
    cellWidth += 2;
    cellHeight += 2;
    const int32_t n = int32_t(mItems.size());
    width = mVertical ? cellWidth : n * cellWidth;
    height = mVertical ? n * cellHeight : cellHeight;
}

void ZpSelector::UpdateVisibleRect()
{
    Refresh();
    ZpControl::UpdateVisibleRect();
}

void ZpSelector::Refresh()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    Invalidate();
    if (mValue != nullptr)
        *mSelection = ValueIndex();
}

ZpColor ZpSelector::HighlightColor(ZpColor color)
{
    return ZpShiftBrightness(color, 40);
}

void ZpSelector::DrawContent(ZpDrawer& drawer)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    ZpColor c;
    drawer.GetStdColor(c, int32_t(ZpStdColor::kShape));
    if (HasFocus() || mBackground)
    {
        ZpColor faint = c;
        faint.a = uint8_t((c.a * 15 + 15) / 256);
        drawer.FillRectangle(GetActiveRect(), faint, ZpColorOp::Alphablend);
    }
    const int32_t selected = *mSelection;
    for (int32_t i = 0; i < int32_t(mItems.size()); ++i)
    {
        const ZpRect rect = GetItemRect(i);
        if (mGradientHighlight)
        {
            if (i == selected)
            {
                drawer.FillRectangleMirroredGradient(rect, c, HighlightColor(c), 2, ZpColorOp::Alphablend);
                SetFlag(kContentInversion, true);
                mItems[size_t(i)]->Draw(this, drawer, rect);
                SetFlag(kContentInversion, false);
                continue;
            }
        }
        else if (i == selected || i == mHover)
        {
            ZpColor fill = c;
            fill.a = uint8_t((i == selected ? 90 : 30) * (c.a + 1) / 256);
            drawer.FillRectangle(rect, fill, ZpColorOp::Alphablend);
        }
        mItems[size_t(i)]->Draw(this, drawer, rect);
    }
}

int32_t ZpSelector::OnEvent(const ZpSystemEvent& event)
{
    const int32_t x = event.x - GetOriginX(), y = event.y - GetOriginY();
    switch (event.type)
    {
    case ZpSystemEvent::kLeftDown:
        if (GetActiveRect().Contains(x, y))
        {
            const int32_t item = HitTestItem(x, y);
            if (item >= 0)
                SetSelection(ZpIndexBinding::Assign(item), true);
        }
        [[fallthrough]];
    case ZpSystemEvent::kMouseMove:
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
        const int32_t hover = HitTestItem(x, y);
        if (hover != mHover)
        {
            mHover = hover;
            Invalidate();
        }
        return 1;
    }
    case ZpSystemEvent::kMouseLeave:
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
        mHover = -1;
        Invalidate();
        return 1;
    }
    case ZpSystemEvent::kKeyDown:
        if (event.keyCode == kZpKeyLeft || event.keyCode == kZpKeyRight)
        {
            const int32_t count = int32_t(mItems.size());
            const int32_t next = *mSelection + (event.keyCode == kZpKeyRight ? 1 : -1);
            if (next >= 0 && next < count)
                SetSelection(ZpIndexBinding::Assign(next), true);
            return 1;
        }
        break;
    case ZpSystemEvent::kKeyUp:
        if (event.keyCode == kZpKeyLeft || event.keyCode == kZpKeyRight)
            return 1;
        break;
    default:
        break;
    }
    return ZpControl::OnEvent(event);
}

int32_t ZpSelector::GetCursor(int32_t, int32_t)
{
    return 4;
}

bool ZpSelector::SaveState(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    ZpControl::SaveState(item);
    item.SetAttributeInt(SelectedKey(), *mSelection);
    return true;
}

void ZpSelector::LoadState(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ZpControl::LoadState(item);
    int32_t index = *mSelection;
    if (item.HasAttribute(SelectedKey()))
        index = ZpReadXmlInteger(item.GetFoundAttribute());
    const int32_t count = int32_t(mItems.size());
    *mSelection = count == 0 ? 0 : std::clamp(index, 0, count - 1);
    if (mValue != nullptr)
        mValue->SetIndex(*mSelection);
    Invalidate();
}
