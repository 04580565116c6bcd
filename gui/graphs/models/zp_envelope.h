#pragma once
// The editable curve of the library: control points over an X and a Y range, their list
// operations and their XML form. No control or window: the framework, the products and the audio
// side use it as well as the graphs. Not synchronised: the owners serialise use.

#include "core/zp_list.h"
#include "core/zp_string.h"

#include <cstdint>

class ZpXmlSerializer;

// Types of the segment that starts at a point.
enum ZpEnvelopePointType : int32_t
{
    kZpEnvelopeMode1 = 0,   // quadratic, curvature c
    kZpEnvelopeMode2 = 1,   // fourth order, curvature c
    kZpEnvelopeMode3 = 2,   // exponential, curvature c
    kZpEnvelopeFree1 = 3,   // quadratic Bezier, cx and c
    kZpEnvelopeSmooth1 = 4, // cubic, slopes of the neighbouring segments
    kZpEnvelopeSmooth2 = 5, // cubic, slopes of the neighbouring secants
    kZpEnvelopeStairs = 6,  // c sets the stair count
    kZpEnvelopePulses = 7,  // c sets the pulse count
};

// Flag bits of a point type.
inline constexpr uint32_t kZpEnvelopeTypeUsesCX = 1;
inline constexpr uint32_t kZpEnvelopeTypeUsesC = 2;
inline constexpr uint32_t kZpEnvelopeTypeSmooth = 4;

// Point flags.
inline constexpr uint8_t kZpPointLockX = 0x01;
inline constexpr uint8_t kZpPointLockY = 0x02;
inline constexpr uint8_t kZpPointLockSides = 0x04;
inline constexpr uint8_t kZpPointProportional = 0x08;
inline constexpr uint8_t kZpPointSelected = 0x10;
inline constexpr uint8_t kZpPointLocked = 0x40;
inline constexpr uint8_t kZpPointDefaultFlags = kZpPointLockSides | kZpPointProportional;

inline constexpr int32_t kZpEnvelopePointTypeCount = 8;
inline constexpr int32_t kZpEnvelopeSmoothingTypeCount = 2;

// Name ("Mode 1" .. "Pulses"), flags and description of a point type; null and 0 outside 0..7.
const char* ZpEnvelopePointTypeName(int32_t type);
uint32_t ZpEnvelopePointTypeFlags(int32_t type);
const char* ZpEnvelopePointTypeDescription(int32_t type);
// Name ("Mode 1", "Mode 2") and description of a smoothing type; null outside 0..1.
const char* ZpEnvelopeSmoothingTypeName(int32_t type);
const char* ZpEnvelopeSmoothingTypeDescription(int32_t type);
// Stair or pulse count of a curvature: max(1, 64 c^2 rounded half up).
int32_t ZpEnvelopeStepCount(double c);

struct ZpEnvelopePoint
{
    double x = 0.0;
    double y = 0.0;
    uint8_t flags = kZpPointDefaultFlags;
    double cx = 0.0;       // horizontal curvature, -1..1 (Bezier)
    double c = 0.0;        // curvature, -1..1; the count of stairs and pulses
    double SmoothX1 = 0.0; // share 0..1 of the left half of the smoothing area
    double SmoothX2 = 0.0; // share 0..1 of the right half (SmoothX1 under lock sides)
    int32_t Type = kZpEnvelopeMode2;
    int32_t SmoothingType = 0;

    ZpEnvelopePoint() = default;
    ZpEnvelopePoint(double px, double py)
        : x(px)
        , y(py)
    {
    }

    // Neither moved nor deleted by the list operations that keep the list valid.
    bool IsXFixed() const { return (flags & (kZpPointLockX | kZpPointLocked)) != 0; }
    // Every curvature value that the type uses lies within 1e-20 of 0.
    bool IsLinear() const;
    // Short text of the curve: "35%", "10% x -20%", "6 stairs", "1 pulse", or empty.
    ZpString GetCurvatureText() const;

    // One point as attributes of the serializer's element; loading clamps c and cx to -1..1 and
    // the smoothing shares to 0..1, and reads a non-finite number as the field's default.
    void Serialize(ZpXmlSerializer& serializer);
};

class ZpEnvelope
{
public:
    ZpEnvelope() = default;
    ZpEnvelope(double minX, double maxX, double minY, double maxY)
        : minx(minX)
        , maxx(maxX)
        , miny(minY)
        , maxy(maxY)
    {
    }
    // Copies are made point by point, each point a new record.
    ZpEnvelope(const ZpEnvelope& other);
    ZpEnvelope& operator=(const ZpEnvelope& other);
    // Exchanges the points and settings with other's, allocating nothing.
    void Swap(ZpEnvelope& other) noexcept;

    ZpList<ZpEnvelopePoint> points; // owned, ascending x
    double minx = 0.0, maxx = 1.0;
    double miny = 0.0, maxy = 1.0;
    bool DrawingMode = false;
    bool SnapToGridX = false;
    bool SnapToGridY = false;

    int32_t GetCount() const { return points.GetCount(); }
    ZpEnvelopePoint& operator[](int32_t index) const { return *points[index]; }
    // Appends a new point (default fields) and returns it.
    ZpEnvelopePoint& AddPoint(double x, double y);
    // Copies the points (as new records) from another envelope; ranges and flags stay.
    void CopyPointsFrom(const ZpEnvelope& other);

    // Appends a point at minx with the first level and one at maxx with the last, both flags 0x0D.
    void Reset(double firstLevel, double lastLevel);
    // Clamps every point into the ranges (NaN positions to minx and levels to miny, other fields
    // to their ranges or defaults), orders the points and separates every point that is neither
    // X-locked nor locked from its neighbours by at least 1e-10, removing points that cannot be
    // placed inside the X range. Never fails.
    void Normalize();
    // Stable ascending order of x; at equal x a point with both X and Y locked goes after one
    // without.
    void Sort();
    // Maps the levels of every point but the first from lo..hi (their lowest and highest level)
    // onto miny..maxy: y = miny + (y - lo) (maxy - miny) / (hi - lo). Nothing with fewer than two
    // points or a flat list.
    void FitLevelsToRange();
    // Removes every point whose x and y equal (within 1e-50) those of the point before it.
    void RemoveDuplicates();
    // Index of the first point right of x, minus 1; the count when no point lies right of x.
    int32_t FindSegment(double x) const;
    void GetSmoothingBounds(int32_t index, double* left, double* right) const;
    void GetSmoothingArea(int32_t index, double* start, double* end) const;
    int32_t CountSelected() const;
    void SelectAll();
    void DeselectAll();
    // Removes, from the last to the first, every selected point that has neither X nor Y locked.
    void DeleteSelected();
    bool IsFlatAt(double level) const;
    // Value of the curve at x (a temporary computer); throws "Invalid control point type.".
    double GetValueAt(double x) const;

    // Stores or loads the flags and the points ("Point" children); loading normalises.
    void Serialize(ZpXmlSerializer& serializer);
    // Storing appends one child named name per point; loading (clearing the list first when clear is
    // set) appends a new point per child of that name, in document order.
    void SerializePoints(ZpXmlSerializer& serializer, const ZpString& name, bool clear);
};
