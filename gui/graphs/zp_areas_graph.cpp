/*
 * Stores, loads and paints an areas graph: named, coloured bands that span a frequency range
 * horizontally and a number of rows vertically. Serialize writes settings that differ from their
 * defaults and, when loading, resets and clamps them, so Paint can rely on their ranges. Paint
 * first works out a display row for each item, then turns rows and limits into pixels and draws
 * the enabled ones. Both hold mItemsLock throughout, because a load may replace the items on
 * another thread.
 */
#include "gui/graphs/zp_areas_graph.h"

#include "core/zp_text_utils.h"
#include "graphics/zp_drawer.h"
#include "graphics/zp_drawer_clip.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <cmath>

namespace {

// Label font of the graph editors.
constexpr int32_t kLabelFont = 3;
constexpr int32_t kMaximumRow = 16;

// Half up, kept inside the coordinates a drawer takes.
int32_t RoundHalfUp(double v)
{
    // Limits the value so that the conversion to int32_t cannot overflow. Halves go up for
    // negative numbers too: 2.5 gives 3 and -2.5 gives -2.
    v = std::clamp(v, -1e9, 1e9);
    const double f = std::floor(v);
    return int32_t(f) + (v - f >= 0.5 ? 1 : 0);
}

// Eight digits RRGGBBAA; any other length RRGGBB with alpha 255 (the digits as far as they go).
ZpColor ParseHexColor(const ZpString& text)
{
    // The colour constructor takes blue, green, red, alpha. FF800040 therefore gives blue 00,
    // green 80, red FF and alpha 40, taken from the lowest bytes upwards.
    const uint32_t v = uint32_t(uint64_t(text.ToInteger(16)));
    if (text.GetLength() == 8)
        return ZpColor(uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24), uint8_t(v));
    return ZpColor(uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 255);
}

// A decimal attribute clamped into the range; a missing one leaves value.
void ReadInteger(ZpXmlItem& item, const char* name, int32_t& value, int32_t minimum, int32_t maximum)
{
    // GetFoundAttribute returns what HasAttribute has just found, so the two must stay together.
    // Clamping happens in 64 bits before the cast, so 5000000000 becomes the maximum instead of
    // wrapping round.
    if (item.HasAttribute(ZpString::FromText(name)))
        value = int32_t(std::clamp<int64_t>(item.GetFoundAttribute().ToInteger(), minimum, maximum));
}

} // namespace

// The limits are kept as log10 of the frequency, from about 1.301 for 20 to about 4.301 for 20000.
// A new area has both at 2.0, which is 100, so it starts without width.
template <class V>
ZpAreasGraphT<V>::Item::Item()
    : mName(ZpString::FromText("Undefined"))
    , mFrom(ZpValueRef<double>::Own(2.0), std::log10(20.0), std::log10(20000.0))
    , mTo(ZpValueRef<double>::Own(2.0), std::log10(20.0), std::log10(20000.0))
{
    // Both limits can share one name because each is stored in an element of its own, Min or Max.
    mFrom.SetName(ZpString::FromText("value"));
    mTo.SetName(ZpString::FromText("value"));
}

template <class V>
const ZpContent& ZpAreasGraphT<V>::Item::GetContent(bool) const
{
    // The content is a cache of the name. Comparing the texts here means code that changes mName
    // has nothing to invalidate.
    if (mContent->mText != mName)
        mContent = ZpContent(mName);
    return mContent;
}

template <class V>
void ZpAreasGraphT<V>::Item::Serialize(ZpXmlSerializer& serializer)
{
    ZpXmlItem& item = *serializer.GetElement();
    // The elements are added when absent, also while loading, so the Load calls below have one to
    // read from.
    ZpXmlItem& min = *item.GetOrAddSubItem(ZpString::FromText("Min"));
    ZpXmlItem& max = *item.GetOrAddSubItem(ZpString::FromText("Max"));
    if (serializer.IsStoring())
    {
        mFrom.Store(min);
        mTo.Store(max);
        item.SetAttribute(ZpString::FromText("Color"), ZpColorToHexString(mColor.r, mColor.g, mColor.b, mColor.a));
        item.SetAttributeInt(ZpString::FromText("Enabled"), mFlags & kCheckMask);
        item.SetAttributeInt(ZpString::FromText("Row"), mRow);
        item.SetAttributeInt(ZpString::FromText("Height"), mHeight);
        item.SetAttribute(ZpString::FromText("Name"), mName);
        return;
    }
    // Limits outside the axis (or not numbers) come back inside it.
    mFrom.Load(min);
    mFrom.Clamp();
    mTo.Load(max);
    mTo.Clamp();
    mColor = ParseHexColor(item.GetAttribute(ZpString::FromText("Color"), ZpString()));
    // A document without this attribute gives an enabled area.
    const int64_t enabled = item.GetAttribute(ZpString::FromText("Enabled"), ZpString::FromText("1")).ToInteger();
    // Replaces the check bits and keeps the item's other flags.
    mFlags = uint8_t((mFlags & ~kCheckMask) | (enabled & kCheckMask));
    ReadInteger(item, "Row", mRow, 0, kMaximumRow);
    ReadInteger(item, "Height", mHeight, 1, kMaximumRow);
    if (item.HasAttribute(ZpString::FromText("Name")))
        mName = item.GetFoundAttribute();
}

template <class V>
void ZpAreasGraphT<V>::Serialize(ZpXmlSerializer& serializer)
{
    ZpLockGuard guard(mItemsLock);
    // Must run before SerializeList, while the old items are still in the list, so that an open
    // editor can take them over.
    if (!serializer.IsStoring() && mBeforeItemsReplaced)
        mBeforeItemsReplaced();
    serializer.SerializeList(mItems, ZpString::FromText("Item"), true);
    ZpXmlItem& item = *serializer.GetElement();
    const ZpString rowHeight = ZpString::FromText("RowHeight");
    const ZpString alpha = ZpString::FromText("Alpha");
    struct Flag
    {
        const char* name;
        bool* value;
    } flags[] = {{"FromTop", &mFromTop}, {"InvertRows", &mInvertRows}, {"MaximizeRows", &mMaximizeRows}};
    if (serializer.IsStoring())
    {
        // Defaults are left out of the document. The attribute is removed rather than skipped,
        // because the element may still carry one from an earlier store.
        if (mRowHeight == 20)
            item.RemoveAttribute(rowHeight);
        else
            item.SetAttributeInt(rowHeight, mRowHeight);
        for (const Flag& f : flags)
        {
            if (*f.value)
                item.SetAttributeInt(ZpString::FromText(f.name), 1);
            else
                item.RemoveAttribute(ZpString::FromText(f.name));
        }
        // In effect a test for exactly 0.5, as the doubles next to it are already more than 1e-17
        // away.
        if (std::abs(mAlpha - 0.5) < 1e-50)
            item.RemoveAttribute(alpha);
        else
            item.SetAttributeDouble(alpha, mAlpha);
        return;
    }
    // Drops surplus areas, so a document cannot exceed the limit that also applies to adding.
    mItems.RemoveFrom(kZpMaximumAreas);
    // Back to the default first, since a missing attribute stands for 20 and must not leave the
    // previous height.
    mRowHeight = 20;
    ReadInteger(item, "RowHeight", mRowHeight, 2, 64);
    for (const Flag& f : flags)
        *f.value = item.HasAttribute(ZpString::FromText(f.name)) && item.GetFoundAttribute().ToInteger() != 0;
    mAlpha = 0.5;
    if (item.HasAttribute(alpha))
    {
        const double a = item.GetFoundAttribute().ToDouble();
        // The finite test is needed because clamp would let a NaN through.
        mAlpha = std::isfinite(a) ? std::clamp(a, 0.0, 1.0) : 0.5;
    }
}

template <class V>
void ZpAreasGraphT<V>::Paint(ZpGraphEditor& editor, ZpDrawer& drawer)
{
    ZpLockGuard guard(mItemsLock);
    if (mItems.GetCount() == 0)
        return;
    const ZpRect& plot = editor.GetPlotRect();
    ZpDrawerClip clip(&drawer, plot, true);
    ZpFont* font = drawer.GetStdFont(kLabelFont);
    // Truncates: an opacity of 0.5 gives 127.
    const int32_t alphaByte = int32_t(mAlpha * 255.0);
    const int32_t rowPixels = drawer.ScaleY(mRowHeight);
    const int32_t gap = drawer.ScaleY(0);
    // The mirroring and shifting below work on mDisplayRow, which is set afresh on each paint, so
    // the stored rows stay unchanged.
    for (Item* item : mItems)
        item->mDisplayRow = item->mRow;

    double step = rowPixels;
    if (mInvertRows || mMaximizeRows)
    {
        int32_t end = 0, first = 0;
        bool any = false;
        for (const Item* item : mItems)
        {
            if (!item->IsEnabled())
                continue;
            // The used range runs from first up to but not including end. Disabled areas do not
            // count.
            end = std::max(end, item->mRow + item->mHeight);
            first = any ? std::min(first, item->mRow) : item->mRow;
            any = true;
        }
        if (!any)
            return;
        // Mirrors the used range onto itself. With one area at row 0, height 1, and another at row
        // 2, height 2, end is 4 and first is 0, so they move to rows 3 and 0.
        if (mInvertRows)
            for (Item* item : mItems)
                item->mDisplayRow = end + first - item->mRow - item->mHeight;
        if (mMaximizeRows)
        {
            // The lowest used row becomes 0, so that no space goes to empty rows before it.
            for (Item* item : mItems)
                item->mDisplayRow -= first;
            const int32_t n = std::max(end - first, 1);
            // Kept as a double so that leftover pixels spread over the rows. A plot 200 high with
            // 4 rows and no gap gives 50 per row.
            step = double(plot.bottom - plot.top - gap * (n - 1)) / n;
        }
    }
    int32_t base = plot.bottom;
    // Rows normally grow upwards from the bottom edge. Starting at the top with a negative step
    // makes the same formula run downwards.
    if (mFromTop)
        base = plot.top, step = -step;
    step += gap;

    const double xSpan = editor.mXTo - editor.mXFrom;
    // Drawn in list order, so a later area covers an earlier one; that is why dragging in the list
    // matters.
    for (const Item* item : mItems)
    {
        if (!item->IsEnabled())
            continue;
        // Maps the limit's 0 to 1 position through the visible part of the axis. With a plot 400
        // wide from 0 and a view from 0.25 to 0.75, a limit at 0.5 lands at 200.
        int32_t x1 = int32_t((plot.right - plot.left) * (item->mFrom.Get01() - editor.mXFrom) / xSpan + plot.left);
        int32_t x2 = int32_t((plot.right - plot.left) * (item->mTo.Get01() - editor.mXFrom) / xSpan + plot.left);
        // Both edges are rounded from the row origin and not from the band's height, so adjoining
        // rows meet without a seam.
        const int32_t lo = RoundHalfUp(item->mDisplayRow * step);
        const int32_t hi = RoundHalfUp((item->mHeight + item->mDisplayRow) * step);
        int32_t y1 = base - hi, y2 = base - lo;
        // The lower limit may be set above the upper one; the area is then drawn between them all
        // the same.
        if (x1 > x2)
            std::swap(x1, x2);
        // With a negative step the two edges come out in reverse order.
        if (y1 > y2)
            std::swap(y1, y2);
        const ZpRect band(x1, y1, x2, y2);
        ZpColor fill = item->mColor;
        // Multiplies the two alphas. Adding 1 keeps full strength exact: 127 with 255 stays 127,
        // and 127 with 0 gives 0.
        fill.a = uint8_t((alphaByte * (item->mColor.a + 1)) >> 8);
        drawer.FillRectangle(band, fill, ZpColorOp(1));
        int32_t h = 0, s = 0, v = 0;
        fill.GetHSV(h, s, v);
        // Picks a brightness far from the fill's, so that border and name stand out: 50 becomes
        // 230, 100 becomes 255, and 128 becomes 0.
        v = v < 128 ? std::min(v + 180, 255) : std::max(v - 180, 0);
        ZpColor outline = fill;
        outline.SetHSV(h, s, v);
        // Takes the graph's opacity alone, so an area whose own colour is transparent still shows
        // its border and name.
        outline.a = uint8_t(alphaByte);
        drawer.Rectangle(band, outline, ZpColorOp(1));
        drawer.AlignedTextOut(font, ZpRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1), item->mName, 9, outline, ZpColorOp(1));
    }
}

template class ZpAreasGraphT<ZpValueFrequencyLog>;
