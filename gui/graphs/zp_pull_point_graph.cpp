/*
 * Draws pull points over a graph editor and lets the pointer move, widen, enable and disable them.
 * OnViewChanged derives the factors for converting between values and pixels, which painting, hit
 * tests and drags depend on. Paint also sets mHitRadius for the hit tests. OnEvent keeps a gesture
 * alive between events in flags and dragged indices: a press selects, moves edit the point, and
 * the release posts a pending change, while kContinuousNotify posts during the drag. Event
 * handling takes the editor's tree lock first and mListLock inside it, an order to keep.
 */
#include "gui/graphs/zp_pull_point_graph.h"

#include "core/zp_display_text.h"
#include "core/zp_lock.h"
#include "core/zp_translation.h"
#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer.h"
#include "graphics/zp_drawer_clip.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <cmath>

namespace {

// Label font of the graph editors.
constexpr int32_t kLabelFont = 3;
// Marker radius in pixels where a point has no usable image.
constexpr int32_t kDefaultRadius = 5;

// Half up: floor, plus 1 from a fraction of one half.
int32_t RoundHalfUp(double v)
{
    // The fraction is measured from the floor, so halves go up for negative values too: 2.5 gives
    // 3 and -2.5 gives -2, where std::round would give -3.
    const double f = std::floor(v);
    return int32_t(f) + (v - f >= 0.5 ? 1 : 0);
}

ZpRect Intersect(const ZpRect& a, const ZpRect& b)
{
    // Rectangles that do not overlap give one whose left exceeds its right or whose top exceeds
    // its bottom.
    return ZpRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom));
}

// A finite number attribute into value; anything else leaves it.
void ReadFinite(const ZpXmlSerializer& serializer, const char* name, double& value)
{
    const ZpString text = serializer.ReadString(ZpString::FromText(name));
    if (text.IsEmpty())
        return;
    const double v = text.ToDouble();
    if (std::isfinite(v))
        value = v;
}

} // namespace

ZpString ZpPullPoint::GetWidthText() const
{
    return ZpFormatPercents(width);
}

void ZpPullPoint::Serialize(ZpXmlSerializer& serializer)
{
    // One method serves both directions. When loading, a missing attribute leaves the member as it
    // was, so the point's values before the call act as defaults.
    ZpXmlItem* item = serializer.GetElement();
    if (serializer.IsStoring())
    {
        item->SetAttributeDouble(ZpString::FromText("x"), x);
        item->SetAttributeDouble(ZpString::FromText("y"), y);
        item->SetAttributeDouble(ZpString::FromText("width"), width);
        item->SetAttribute(ZpString::FromText("enabled"), ZpString::FromText(enabled ? "1" : "0"));
        return;
    }
    ReadFinite(serializer, "x", x);
    ReadFinite(serializer, "y", y);
    ReadFinite(serializer, "width", width);
    const ZpString on = serializer.ReadString(ZpString::FromText("enabled"));
    // Stored as "1" or "0", but any nonzero integer reads as enabled.
    if (!on.IsEmpty())
        enabled = on.ToInteger() != 0;
}

ZpPullPointGraphBase::~ZpPullPointGraphBase() = default;

void ZpPullPointGraphBase::OnViewChanged(ZpGraphEditor& editor)
{
    // The unit range stands in for whatever GetRange leaves unset.
    double r[4] = {0.0, 1.0, 0.0, 1.0};
    GetRange(r[0], r[1], r[2], r[3]);
    // The full range is kept apart from the visible one, because drags with Ctrl scale their steps
    // by it.
    std::copy(r, r + 4, mRanges);
    const ZpRect& p = editor.GetPlotRect();
    mXStart = r[0] + (r[1] - r[0]) * editor.mXFrom;
    const double xSpan = r[0] + (r[1] - r[0]) * editor.mXTo - mXStart;
    // mKx is pixels per unit and mUx units per pixel. With range 0..1, a view from 0.25 to 0.75
    // and a plot 400 wide, the span is 0.5, mKx is 800 and mUx 0.00125. Both need a view and a
    // plot of nonzero extent.
    mKx = (p.right - p.left) / xSpan;
    mUx = xSpan / (p.right - p.left);
    mXOrigin = p.left;
    mYStart = r[2] + (r[3] - r[2]) * editor.mYFrom;
    const double ySpan = r[2] + (r[3] - r[2]) * editor.mYTo - mYStart;
    // Pixel rows grow downwards while values grow upwards, so both Y factors are negative and the
    // origin is the plot's bottom. A span of 1 over 200 rows gives mKy = -200 and mUy = -0.005.
    mKy = (p.top - p.bottom) / ySpan;
    mUy = -(ySpan / (p.bottom - p.top));
    mYOrigin = p.bottom;
}

// ---------------------------------------------------------------------------------------------
// Hit tests

int32_t ZpPullPointGraphBase::HitPoint(ZpGraphEditor&, int32_t x, int32_t y)
{
    ZpOptionalLockGuard guard(mListLock);
    // An enabled point wins over a disabled one under the same pixel, so a disabled index is only
    // remembered and returned when the whole list holds no enabled hit. Among enabled points the
    // lowest index wins, matching Paint, which draws it last.
    int32_t disabled = -1;
    for (int32_t i = 0; i < GetPointCount(); ++i)
    {
        const ZpPullPoint& p = *GetPoint(i);
        const int32_t px = int32_t(XToPixel(p.x)), py = int32_t(YToPixel(p.y));
        // The target is a square: with radius 5, a pointer 5 pixels off on both axes still hits
        // and 6 misses. The radius is the one Paint stored last.
        if (std::abs(px - x) > mHitRadius || std::abs(py - y) > mHitRadius)
            continue;
        if (p.enabled)
            return i;
        disabled = i;
    }
    return disabled;
}

ZpPullPoint* ZpPullPointGraphBase::GetPointAt(ZpGraphEditor& editor, int32_t x, int32_t y)
{
    const int32_t i = HitPoint(editor, x, y);
    return i >= 0 ? GetPoint(i) : nullptr;
}

int32_t ZpPullPointGraphBase::HitWidthHandle(ZpGraphEditor&, int32_t x, int32_t y, bool recordSide)
{
    ZpOptionalLockGuard guard(mListLock);
    for (int32_t i = 0; i < GetPointCount(); ++i)
    {
        const ZpPullPoint& p = *GetPoint(i);
        if (!p.enabled)
            continue;
        const int32_t px = int32_t(XToPixel(p.x)), py = int32_t(YToPixel(p.y));
        // The zone reaches 50 pixels past the marker on each side, which is as far as Paint's bar
        // extends at width 1. It does not shrink with the width, so a narrow point can still be
        // caught. Disabled points have no bar and are skipped.
        if (std::abs(py - y) <= mHitRadius && std::abs(px - x) <= mHitRadius + 50)
        {
            // The side decides later which direction of a drag widens the point. Only a press
            // records it; GetCursor asks without touching the flag.
            if (recordSide)
                SetFlag(kLeftSide, x < px);
            return i;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Notification

void ZpPullPointGraphBase::PostChange(int32_t index)
{
    mPointChangeEvent.Post(ZpGetWindows(), this, index);
}

void ZpPullPointGraphBase::MarkChanged(bool changed, int32_t index)
{
    // Without kContinuousNotify the index is only remembered, and the left release posts it once
    // for the whole drag. With the flag, each change is posted at once and nothing is left
    // pending.
    if (!HasFlag(kContinuousNotify))
    {
        mPendingIndex = index;
        SetFlag(kChangePending, changed);
    }
    else if (changed)
        PostChange(index);
}

// ---------------------------------------------------------------------------------------------
// Painting

void ZpPullPointGraphBase::Paint(ZpGraphEditor& editor, ZpDrawer& drawer)
{
    if (GetPointCount() == 0)
        return;
    ZpDrawerClip frameClip(&drawer, editor.GetFrameRect(), true);
    // Markers and bars at the plot's edges reach into the overlay margin.
    drawer.SetClipRect(Intersect(frameClip.GetSavedClip(), editor.GetOverlayRect()));

    const ZpColor c = GetColor(editor, drawer);
    // Used for markers whose own colour has zero alpha; it is built from the inverted channels of
    // the graph's colour.
    const ZpColor fallback(uint8_t(255 - c.b), uint8_t(255 - c.g), uint8_t(255 - c.r), c.a);
    const int32_t stateAlpha = drawer.GetStateAlpha();
    ZpString label;
    {
        ZpOptionalLockGuard guard(mListLock);
        ZpFont* font = drawer.GetStdFont(kLabelFont);
        // From the last point down, so that point 1 ends on top.
        for (int32_t i = GetPointCount() - 1; i >= 0; --i)
        {
            const ZpPullPoint& p = *GetPoint(i);
            // Disabled points are drawn at about a fifth of the alpha: 255 * 51 >> 8 is 50.
            const int32_t a = p.enabled ? stateAlpha : (stateAlpha * 51) >> 8;
            ZpBitmap* image = GetMarkerImage(i);
            const bool hasImage = image != nullptr && image->GetWidth() != 0 && image->GetHeight() != 0;
            const int32_t r = hasImage ? image->GetWidth() / 2 : kDefaultRadius;
            // Written for each point, so the value that stays for the hit tests is that of point
            // 0, the last one drawn.
            mHitRadius = r;
            const int32_t px = RoundHalfUp(XToPixel(p.x)), py = RoundHalfUp(YToPixel(p.y));
            // Half length of the width bar from the centre: with radius 5, width 0 gives 15
            // pixels, 0.5 gives 35 and 1 gives 55.
            const int32_t w = RoundHalfUp(p.width * 40.0 + r + 10);
            ZpColor bar = GetMarkerColor(i);
            if (bar.a == 0)
                bar = fallback;
            // Scales the marker colour's alpha by the point's. For a = 255 the inner term is 220;
            // the + 1 makes a bar alpha of 255 neutral, so the result stays 220, while 127 gives
            // 110.
            bar.a = uint8_t((int32_t(uint8_t((a * 221) >> 8)) * (bar.a + 1)) >> 8);
            if (p.enabled)
            {
                // Two arms run outwards from the marker's edge, and two taller strokes close their
                // ends.
                drawer.FillRectangle(ZpRect(px - w + 1, py - 1, px - r, py + 1), bar, ZpColorOp(1));
                drawer.FillRectangle(ZpRect(px + r, py - 1, px + w - 1, py + 1), bar, ZpColorOp(1));
                drawer.FillRectangle(ZpRect(px - w - 1, py - 3, px - w + 1, py + 3), bar, ZpColorOp(1));
                drawer.FillRectangle(ZpRect(px + w - 1, py - 3, px + w + 1, py + 3), bar, ZpColorOp(1));
            }
            if (hasImage)
            {
                const int32_t left = px - image->GetWidth() / 2, top = py - image->GetHeight() / 2;
                drawer.BitBlt(ZpRect(left, top, left + image->GetWidth() - 1, top + image->GetHeight() - 1), *image, 0,
                              0, uint8_t(std::clamp(a, 0, 255)), ZpColorOp(1));
            }
            else
            {
                drawer.FillCircle(px, py, r, bar, ZpColorOp(1));
                drawer.AlignedTextOut(font, ZpRect(px - r, py - r, px + r, py + r), ZpString::FromInteger(i + 1), 0x19,
                                      ZpColor(255, 255, 255, uint8_t(std::clamp(a, 0, 255))), ZpColorOp(1));
            }
        }
        // The list can change during a drag, so the dragged index is checked against the current
        // count before use.
        if (HasFlag(kDraggingPoint) && mDraggedPoint >= 0 && mDraggedPoint < GetPointCount())
        {
            const ZpPullPoint& p = *GetPoint(mDraggedPoint);
            label = mPointFormatter != nullptr ? mPointFormatter(editor, *this, p) : editor.FormatPoint(p.x, p.y);
        }
        else if (HasFlag(kDraggingWidth) && mDraggedWidth >= 0 && mDraggedWidth < GetPointCount())
            label = GetWidthText(mDraggedWidth);
        if (!label.IsEmpty())
            editor.DrawPointerLabel(drawer, label, ZpColor(0, 0, 0, 0));
    }
}

// ---------------------------------------------------------------------------------------------
// Gestures

void ZpPullPointGraphBase::ResetPress()
{
    // In continuous mode nothing is ever pending, so only the drag flags need clearing.
    if (!HasFlag(kContinuousNotify))
    {
        mPendingIndex = 0;
        SetFlag(kChangePending, false);
    }
    SetFlag(kDraggingPoint, false);
    SetFlag(kDraggingWidth, false);
}

bool ZpPullPointGraphBase::MovePointerBack(ZpGraphEditor& editor, int32_t x, int32_t y)
{
    ZpWindowSystem* ws = editor.GetWindowSystem();
    ZpControl* root = editor.GetRoot();
    // Without a system window the pointer cannot be moved. The width drag then takes the new
    // position as its reference, so that the same distance is not counted again at the next move.
    if (ws == nullptr || root == nullptr || !root->HasSystemWindow())
        return false;
    ws->SetCursorPosInWindow(root, ZpPoint{editor.GetOriginX() + x, editor.GetOriginY() + y});
    return true;
}

int32_t ZpPullPointGraphBase::OnEvent(ZpGraphEditor& editor, const ZpSystemEvent& event)
{
    // Hit tests and drags work in the editor's own coordinates, while the visible rectangle is
    // tested with the event's coordinates as they came.
    const int32_t x = event.x - editor.GetOriginX(), y = event.y - editor.GetOriginY();
    const bool inside = editor.GetVisibleRect().Contains(event.x, event.y);
    const bool ctrl = (event.modifiers & kZpModifierCtrl) != 0;
    const bool alt = (event.modifiers & kZpModifierAlt) != 0;
    const bool shift = (event.modifiers & kZpModifierShift) != 0;
    switch (event.type)
    {
    case ZpSystemEvent::kLeftDown:
    {
        ZpRWLockGuard tree(editor.GetTreeLock(), ZpERWLock::kWrite);
        // Runs before the inside test, so a press elsewhere also ends a drag whose release never
        // arrived.
        ResetPress();
        if (!inside)
            return 0;
        const int32_t i = HitPoint(editor, x, y);
        mDraggedPoint = i;
        mLastX = x, mLastY = y;
        if (i >= 0)
        {
            if (mActiveIndex != nullptr)
                *mActiveIndex = i;
            SetFlag(kDraggingPoint, true);
            return 1;
        }
        // The point is tried first because the width zone covers the marker as well; in the other
        // order an enabled point could not be dragged.
        const int32_t j = HitWidthHandle(editor, x, y, true);
        mDraggedWidth = j;
        if (j < 0)
            return 0;
        SetFlag(kDraggingWidth, true);
        if (mActiveIndex != nullptr)
            *mActiveIndex = j;
        return 1;
    }
    case ZpSystemEvent::kRightDown:
    {
        if (!inside)
            return 0;
        ZpRWLockGuard tree(editor.GetTreeLock(), ZpERWLock::kWrite);
        // Remembers the point, or -1, for the release to compare with.
        mRightPressed = HitPoint(editor, x, y);
        return 1;
    }
    case ZpSystemEvent::kLeftUp:
    {
        ZpRWLockGuard tree(editor.GetTreeLock(), ZpERWLock::kWrite);
        // No inside test here: a drag may end outside the editor. With mActiveIndex set, a press
        // without movement is posted too, since that index is still 0 or more.
        if (HasFlag(kChangePending))
            PostChange(mPendingIndex);
        else if (mActiveIndex != nullptr && *mActiveIndex >= 0)
            PostChange(*mActiveIndex);
        if (mActiveIndex != nullptr)
            *mActiveIndex = -1;
        if (HasFlag(kDraggingPoint) || HasFlag(kDraggingWidth))
            editor.Invalidate();
        SetFlag(kDraggingPoint, false);
        SetFlag(kDraggingWidth, false);
        return 1;
    }
    case ZpSystemEvent::kRightUp:
    {
        if (!inside)
            return 0;
        ZpRWLockGuard tree(editor.GetTreeLock(), ZpERWLock::kWrite);
        // Counts as a click only if press and release hit the same point.
        if (mRightPressed < 0 || mRightPressed != HitPoint(editor, x, y))
            return 0;
        mPointRightClickEvent.Post(ZpGetWindows(), this, mRightPressed);
        return 1;
    }
    case ZpSystemEvent::kLeftDoubleClick:
    {
        ZpRWLockGuard tree(editor.GetTreeLock(), ZpERWLock::kWrite);
        ResetPress();
        if (!inside)
            return 0;
        // HitPoint also finds disabled points, which is what lets a double click enable them
        // again.
        const int32_t i = HitPoint(editor, x, y);
        if (i < 0)
            return 0;
        {
            ZpOptionalLockGuard guard(mListLock);
            GetPoint(i)->enabled = !GetPoint(i)->enabled;
        }
        PostChange(i);
        editor.Invalidate();
        return 1;
    }
    case ZpSystemEvent::kMouseMove:
    {
        ZpRWLockGuard tree(editor.GetTreeLock(), ZpERWLock::kWrite);
        if (HasFlag(kDraggingPoint) && mDraggedPoint >= 0)
        {
            {
                ZpOptionalLockGuard guard(mListLock);
                if (mDraggedPoint < GetPointCount())
                {
                    ZpPullPoint& p = *GetPoint(mDraggedPoint);
                    if (ctrl)
                    {
                        // With Ctrl the point moves by steps instead of jumping to the pointer: 10
                        // pixels shift it by 0.005 of the full range, whatever the zoom. dy is
                        // taken the other way round because rows grow downwards.
                        const int32_t dx = x - mLastX, dy = mLastY - y;
                        if (!shift)
                            p.x += dx * 0.0005 * (mRanges[1] - mRanges[0]);
                        if (!alt)
                            p.y += dy * 0.0005 * (mRanges[3] - mRanges[2]);
                    }
                    else
                    {
                        if (!shift)
                            p.x = PixelToX(x);
                        if (!alt)
                            p.y = PixelToY(y);
                    }
                    MarkChanged(true, mDraggedPoint);
                    // Runs under the same lock as the edit, so another user of mListLock does not
                    // meet the point between the two steps.
                    ValidatePoints();
                }
            }
            editor.Invalidate();
            // Kept up to date in plain drags as well, so pressing Ctrl midway continues from the
            // current position without a jump.
            mLastX = x, mLastY = y;
            return 1;
        }
        if (HasFlag(kDraggingWidth))
        {
            {
                ZpOptionalLockGuard guard(mListLock);
                if (mDraggedWidth >= 0 && mDraggedWidth < GetPointCount())
                {
                    ZpPullPoint& p = *GetPoint(mDraggedWidth);
                    // Moving away from the point widens it on either side. On the right, 10 pixels
                    // outwards give d = -10 and add 0.05, or 0.005 with Ctrl; on the left the sign
                    // is turned first.
                    int32_t d = mLastX - x;
                    if (HasFlag(kLeftSide))
                        d = -d;
                    p.width = std::clamp(p.width - (ctrl ? 0.0005 : 0.005) * d, 0.0, 1.0);
                    MarkChanged(true, mDraggedWidth);
                    ValidatePoints();
                }
            }
            editor.Invalidate();
            // The pointer stays where the drag began, so the width can change without it travelling.
            if ((x != mLastX || y != mLastY) && !MovePointerBack(editor, mLastX, mLastY))
                mLastX = x, mLastY = y;
            return 1;
        }
        mLastX = x, mLastY = y;
        return 0;
    }
    case ZpSystemEvent::kMouseWheel:
    {
        if (!inside)
            return 0;
        ZpRWLockGuard tree(editor.GetTreeLock(), ZpERWLock::kWrite);
        ZpPullPoint* p = GetPointAt(editor, x, y);
        if (p == nullptr)
            return 0;
        // The index is looked up after ValidatePoints, while the list is still locked, and posted
        // once the lock is released.
        int32_t index = -1;
        {
            ZpOptionalLockGuard guard(mListLock);
            // Integer division counts whole steps: a delta of -240 gives -2 and takes 0.05 off the
            // width, or 0.001 with Ctrl.
            const int32_t n = event.wheelDelta / 120;
            p->width = std::clamp(p->width + n * (ctrl ? 0.0005 : 0.025), 0.0, 1.0);
            ValidatePoints();
            // No release follows a wheel step, so the change is told at once.
            index = IndexOfPoint(p);
        }
        PostChange(index);
        editor.Invalidate();
        return 1;
    }
    default:
        return 0;
    }
}

int32_t ZpPullPointGraphBase::GetCursor(ZpGraphEditor& editor, int32_t x, int32_t y, int32_t)
{
    // A running drag is asked first, so its cursor stays even when the pointer has left the
    // marker.
    if (HasFlag(kDraggingPoint))
        return 9;
    if (HasFlag(kDraggingWidth))
        return 13;
    if (HitPoint(editor, x, y) >= 0)
        return 9;
    if (HitWidthHandle(editor, x, y, false) >= 0)
        return 12;
    return 0;
}

void ZpPullPointGraphBase::AddHelp(ZpXmlItem& help)
{
    static const char* const kLines[] = {
        "<control>Left mouse button</control> can be used to drag a <i>point</i> or <i>point width</i>. Hold "
        "<control>Ctrl</control> for more accuracy. Hold <control>Shift</control> to keep X coordinate and move just "
        "with Y. Hold <control>Alt</control> to keep Y coordinate and move just with X.",
        "<control>Left mouse button double-click</control> enables or disables the point.",
        "<control>Mouse wheel</control> modifies a <i>point width</i>. Hold <control>Ctrl</control> for more "
        "accuracy.",
    };
    // Each line becomes an item of its own and goes through ZpTranslate whole, markup included.
    for (const char* line : kLines)
        help.AddSubItem(ZpString::FromText("controlitem"))->SetValue(ZpTranslate(ZpString::FromText(line)));
}
