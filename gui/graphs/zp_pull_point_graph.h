#pragma once
// A graph of a few points, each with a horizontal width bar (the equalizer's bands): a left drag
// moves a point (Ctrl: finer and relative, Shift keeps X, Alt keeps Y), a drag beside a point or
// the wheel over it changes its width, a double click switches it on or off.
//
// ZpPullPointGraph<ZpPullPointList<Point>> is the graph; Point derives from ZpPullPoint and may
// hide its marker image, marker colour, width text, extra checks and XML with its own.

#include "core/zp_event.h"
#include "core/zp_list.h"
#include "core/zp_map.h"
#include "graphics/zp_color.h"
#include "gui/graphs/zp_graph_editor.h"
#include "io/zp_xml_serializer.h"

#include <cstdint>

class ZpBitmap;
class ZpSynchronizer;

struct ZpPullPoint
{
    // Positions inside the list's ranges.
    double x = 0.0;
    double y = 0.0;
    // A disabled point is drawn faint, without a width bar or width handle.
    bool enabled = true;
    // 0..1: the bar's half-length runs from the marker radius + 10 to + 50 pixels.
    double width = 0.5;

    // Marker of the point shown as number index + 1; null: a numbered disc of radius 5.
    ZpBitmap* GetMarkerImage(int32_t /*index*/) const { return nullptr; }
    // Alpha 0: the inverted graph colour.
    ZpColor GetMarkerColor(int32_t /*index*/) const { return ZpColor(0, 0, 0, 0); }
    // Label of a width drag.
    ZpString GetWidthText() const;
    // Checks of the point's own fields after the common clamping.
    void ValidateFields() {}
    // "x", "y", "width" and "enabled"; a missing or non-finite number keeps the field.
    void Serialize(ZpXmlSerializer& serializer);
};

// Most points a document may bring into a list; further elements are ignored.
constexpr int32_t kZpMaximumPullPoints = 256;

template <class Point>
class ZpPullPointList : public ZpList<Point, 2>
{
public:
    using PointType = Point;

    // Clamps every point into the ranges and width into 0..1 (non-finite values to the minimum),
    // then the point type's own checks.
    void Validate()
    {
        for (Point* p : *this)
        {
            p->x = ClampFinite(p->x, mXMinimum, mXMaximum);
            p->y = ClampFinite(p->y, mYMinimum, mYMaximum);
            p->width = ClampFinite(p->width, 0.0, 1.0);
            p->ValidateFields();
        }
    }
    // The points as "point" children; loading replaces the list (at most kZpMaximumPullPoints).
    void Serialize(ZpXmlSerializer& serializer)
    {
        serializer.SerializeList(*this, ZpString::FromText("point"), true);
        if (!serializer.IsStoring())
            this->RemoveFrom(kZpMaximumPullPoints);
        Validate();
    }
    // The points as "point" children; loading reads them in order into the existing points and
    // never changes their number.
    void SerializeInPlace(ZpXmlSerializer& serializer)
    {
        serializer.SerializeListInPlace(*this, ZpString::FromText("point"));
        Validate();
    }

    double mXMinimum = 0.0, mXMaximum = 1.0;
    double mYMinimum = 0.0, mYMaximum = 1.0;

private:
    static double ClampFinite(double v, double lo, double hi)
    {
        if (!(v >= lo)) // below, or NaN
            return lo;
        return v > hi ? hi : v;
    }
};

// The gestures, hit tests and painting of every pull-point graph; the point list and its point type
// come from ZpPullPointGraph.
class ZpPullPointGraphBase : public ZpGraph
{
public:
    // Flag bits above those of ZpGraph.
    static constexpr uint32_t kDraggingPoint = 1u << 4;
    static constexpr uint32_t kDraggingWidth = 1u << 5;
    static constexpr uint32_t kChangePending = 1u << 6;
    // Set: a change event on every step of a drag; clear: one at the release.
    static constexpr uint32_t kContinuousNotify = 1u << 7;
    // The width handle was grabbed left of its point.
    static constexpr uint32_t kLeftSide = 1u << 8;

    using PointEvent = ZpEvent<ZpOnItemParams<int>, ZpHandlerNoAdditionals>;
    using PointFormatter = ZpString (*)(ZpGraphEditor& editor, ZpPullPointGraphBase& graph, const ZpPullPoint& point);

    ~ZpPullPointGraphBase() override;

    void Paint(ZpGraphEditor& editor, ZpDrawer& drawer) override;
    int32_t OnEvent(ZpGraphEditor& editor, const ZpSystemEvent& event) override;
    int32_t GetCursor(ZpGraphEditor& editor, int32_t x, int32_t y, int32_t extra) override;
    void AddHelp(ZpXmlItem& help) override;
    void OnViewChanged(ZpGraphEditor& editor) override;

    // Hit tests in control coordinates against the view of the last change; -1 or null for none.
    int32_t HitPoint(ZpGraphEditor& editor, int32_t x, int32_t y);
    ZpPullPoint* GetPointAt(ZpGraphEditor& editor, int32_t x, int32_t y);
    int32_t HitWidthHandle(ZpGraphEditor& editor, int32_t x, int32_t y, bool recordSide);
    // Without continuous notification records the pending change, else posts it when changed.
    void MarkChanged(bool changed, int32_t index);

    // Unrounded control pixel of a value and back.
    double XToPixel(double x) const { return (x - mXStart) * mKx + mXOrigin; }
    double YToPixel(double y) const { return (y - mYStart) * mKy + mYOrigin; }
    double PixelToX(double px) const { return (px - mXOrigin) * mUx + mXStart; }
    double PixelToY(double py) const { return (py - mYOrigin) * mUy + mYStart; }

    int32_t GetHitRadius() const { return mHitRadius; }
    int32_t GetDraggedPoint() const { return mDraggedPoint; }
    int32_t GetDraggedWidth() const { return mDraggedWidth; }

    // Text of the drag label of a point; null: the editor's X and Y texts.
    PointFormatter mPointFormatter = nullptr;
    // An owner's variable: the pressed index on a left press, -1 at the release.
    int32_t* mActiveIndex = nullptr;
    // Guards the points while they are painted or changed; not owned.
    ZpSynchronizer* mListLock = nullptr;
    // Right button pressed and released on the same point.
    PointEvent mPointRightClickEvent;
    // A point was moved, resized or switched.
    PointEvent mPointChangeEvent;
    // Deleted with the graph when owned.
    ZpHeldPointer mHeld;

protected:
    ZpPullPointGraphBase() = default;

    virtual int32_t GetPointCount() const = 0;
    virtual ZpPullPoint* GetPoint(int32_t index) const = 0;
    virtual int32_t IndexOfPoint(const ZpPullPoint* point) const = 0;
    virtual ZpBitmap* GetMarkerImage(int32_t index) const = 0;
    virtual ZpColor GetMarkerColor(int32_t index) const = 0;
    virtual ZpString GetWidthText(int32_t index) const = 0;
    virtual void ValidatePoints() = 0;

private:
    void ResetPress();
    void PostChange(int32_t index);
    bool MovePointerBack(ZpGraphEditor& editor, int32_t x, int32_t y);

    int32_t mDraggedPoint = -1;
    int32_t mDraggedWidth = -1;
    int32_t mLastX = 0, mLastY = 0;
    int32_t mRightPressed = -1;
    int32_t mHitRadius = 5;
    int32_t mPendingIndex = 0;
    // View cache of the last OnViewChanged.
    double mXStart = 0.0, mKx = 1.0, mUx = 1.0, mXOrigin = 0.0;
    double mYStart = 0.0, mKy = -1.0, mUy = -1.0, mYOrigin = 0.0;
    double mRanges[4] = {0.0, 1.0, 0.0, 1.0};
};

template <class List>
class ZpPullPointGraph : public ZpPullPointGraphBase, public List
{
public:
    using Point = typename List::PointType;

    void GetRange(double& xMinimum, double& xMaximum, double& yMinimum, double& yMaximum) override
    {
        xMinimum = this->mXMinimum, xMaximum = this->mXMaximum;
        yMinimum = this->mYMinimum, yMaximum = this->mYMaximum;
    }
    bool SaveState(ZpXmlItem& item) override
    {
        ZpXmlSerializer serializer(true, &item);
        List::Serialize(serializer);
        return true;
    }
    void LoadState(ZpXmlItem& item) override
    {
        ZpXmlSerializer serializer(false, &item);
        List::Serialize(serializer);
    }

protected:
    int32_t GetPointCount() const override { return List::GetCount(); }
    ZpPullPoint* GetPoint(int32_t index) const override { return List::operator[](index); }
    int32_t IndexOfPoint(const ZpPullPoint* point) const override
    {
        for (int32_t i = 0; i < List::GetCount(); ++i)
            if (static_cast<const ZpPullPoint*>(List::operator[](i)) == point)
                return i;
        return -1;
    }
    ZpBitmap* GetMarkerImage(int32_t index) const override { return List::operator[](index)->GetMarkerImage(index); }
    ZpColor GetMarkerColor(int32_t index) const override { return List::operator[](index)->GetMarkerColor(index); }
    ZpString GetWidthText(int32_t index) const override { return List::operator[](index)->GetWidthText(); }
    void ValidatePoints() override { List::Validate(); }
};
