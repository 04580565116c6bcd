#pragma once
// Rectangles, points and sizes of the drawing layer.
#include <cstdint>

// Rectangle with inclusive edges on all four sides: (0, 0, -1, -1) is the empty rectangle,
// left == right is one column wide. System calls that want exclusive rectangles add 1.
struct ZpRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = -1;
    int32_t bottom = -1;

    constexpr ZpRect() = default;
    constexpr ZpRect(int32_t l, int32_t t, int32_t r, int32_t b)
        : left(l)
        , top(t)
        , right(r)
        , bottom(b)
    {
    }

    constexpr bool IsEmpty() const { return right < left || bottom < top; }
    // Width and height as inclusive extents (right - left + 1), 0 for an empty rectangle.
    constexpr int64_t GetWidth() const { return right < left ? 0 : int64_t(right) - left + 1; }
    constexpr int64_t GetHeight() const { return bottom < top ? 0 : int64_t(bottom) - top + 1; }
    constexpr bool Contains(int32_t x, int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    constexpr bool operator==(const ZpRect&) const = default;
};

// The smallest rectangle holding both; an empty one adds nothing.
constexpr ZpRect ZpUnionRect(const ZpRect& a, const ZpRect& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return ZpRect(a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                  a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom);
}

struct ZpPoint
{
    int32_t x = 0;
    int32_t y = 0;
    constexpr bool operator==(const ZpPoint&) const = default;
};

// Sub-pixel point: pixel (i, j) covers the point (i, j) fully; the fraction is the share of the
// next pixel.
struct ZpPointF
{
    double x = 0.0;
    double y = 0.0;
};

struct ZpSize
{
    int32_t width = 0;
    int32_t height = 0;
    constexpr bool operator==(const ZpSize&) const = default;
};

// Two coordinates or components (event points, editor vectors).
template <class T>
struct ZpVector2DT
{
    T x{};
    T y{};
    constexpr bool operator==(const ZpVector2DT&) const = default;
};

// Rectangle in real coordinates (clip bounds of the precise line).
struct ZpRectD
{
    double left = 0.0;
    double top = 0.0;
    double right = -1.0;
    double bottom = -1.0;
};
