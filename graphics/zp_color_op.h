#pragma once
// The sixteen colour operations and their pixel operators.
//
// Every raster routine of ZpBitmap is a template over an operator; the drawer picks the instance
// for an operation once per call (ZpDispatchColorOp), so no pixel loop branches on the operation.
//
// Shared arithmetic, all integer, channels c of blue, green, red (D destination, X the colour or
// source pixel):
//   weight  w = ((C.a + 1) * coverage) >> 8 (solid)   w = ((S.a + 1) * g) >> 8 (source, g global alpha)
//   mix(v)    = (v * w + D.c * (255 - w)) >> 8        (full weight on 255 gives 254)
// Only Copy and Overlay write the destination alpha.
#include "core/zp_string.h"
#include "graphics/zp_color.h"
#include "graphics/zp_raster_kernels.h"

#include <cstdint>
#include <type_traits>

enum class ZpColorOp : int32_t
{
    None = 0,
    Alphablend = 1,         // mix(X.c)
    Modulate = 2,           // mix(((D.c + 1) * X.c) >> 8)
    Copy = 3,               // pixel = (X.b, X.g, X.r, w)
    Overlay = 4,            // D.a == 0: pixel = (X, w); else mix(X.c), D.a = min(255, D.a + w)
    Color = 5,              // mix(N.c), N = hue of X with saturation and value of D
    Invert = 6,             // mix(255 - D.c)
    Add = 7,                // min(255, D.c + (((X.c + 1) * w) >> 8))
    Subtract = 8,           // max(0, D.c - (((X.c + 1) * w) >> 8))
    Lighten = 9,            // value raised by ((maxX + 1) * w) >> 8, channel ratios kept
    Darken = 10,            // value lowered by ((256 - maxX) * w) >> 8, channel ratios kept
    Difference = 11,        // mix(max(0, X.c - D.c))
    IncContrast = 12,       // mix(clamp(127 + ((4335 - 16 X.c) * (D.c - 127)) / 255))
    DecContrast = 13,       // mix(127 + (X.c * (D.c - 127)) / 255)
    LightenByContrast = 14, // s = ((X.c + 1) * w) >> 8; s == 255 ? 255 : min(255, D.c * 255 / (255 - s))
    DarkenByContrast = 15,  // s = ((256 - X.c) * w) >> 8; s == 255 ? 0 : clamp((D.c - s) * 255 / (255 - s))
    AddAndOverflow = 16,    // (D.c + X.c) mod 256, no weight at all
};

inline constexpr int32_t kZpColorOpCount = 17;

// The operations' texts are the library's identifier set of colour operations (ZpIdentifierSet::
// ColorOp): the identifier of an operation ("None" .. "AddAndOverflow"; "" outside the set).
const char* ZpGetColorOpIdentifier(ZpColorOp op) noexcept;
// Parses an operation's identifier, case and accents ignored: an empty text gives Alphablend, an
// unknown one throws "Invalid ZpColorOp identifier to parse ({0}).".
ZpColorOp ZpParseColorOp(const ZpString& text);

namespace ZpPixelOps {

inline constexpr uint32_t Mix(uint32_t v, uint32_t d, uint32_t w)
{
    return (v * w + d * (255 - w)) >> 8;
}
inline constexpr uint32_t Max3(uint32_t a, uint32_t b, uint32_t c)
{
    uint32_t m = a > b ? a : b;
    return m > c ? m : c;
}
inline constexpr int32_t Clamp255(int32_t v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Hue rebuild of the "Color" operation: N has the hue of the colour and saturation and value of d.
inline ZpColor ColorWithHue(ZpColor d, int32_t hue)
{
    int32_t h, s, v;
    d.GetHSV(h, s, v);
    ZpColor n = d;
    n.SetHSV(hue, s, v);
    return n;
}

// One channel rule of the channel-separable operations.
template <ZpColorOp kOp>
inline constexpr uint32_t Channel(uint32_t d, uint32_t x, uint32_t w)
{
    if constexpr (kOp == ZpColorOp::Alphablend || kOp == ZpColorOp::Overlay)
        return Mix(x, d, w);
    else if constexpr (kOp == ZpColorOp::Modulate)
        return Mix(((d + 1) * x) >> 8, d, w);
    else if constexpr (kOp == ZpColorOp::Invert)
        return Mix(255 - d, d, w);
    else if constexpr (kOp == ZpColorOp::Add)
    {
        uint32_t v = d + (((x + 1) * w) >> 8);
        return v > 255 ? 255 : v;
    }
    else if constexpr (kOp == ZpColorOp::Subtract)
    {
        uint32_t a = ((x + 1) * w) >> 8;
        return d > a ? d - a : 0;
    }
    else if constexpr (kOp == ZpColorOp::Difference)
        return Mix(x > d ? x - d : 0, d, w);
    else if constexpr (kOp == ZpColorOp::IncContrast)
        return Mix(uint32_t(Clamp255(127 + ((4335 - 16 * int32_t(x)) * (int32_t(d) - 127)) / 255)), d, w);
    else if constexpr (kOp == ZpColorOp::DecContrast)
        return Mix(uint32_t(Clamp255(127 + (int32_t(x) * (int32_t(d) - 127)) / 255)), d, w);
    else if constexpr (kOp == ZpColorOp::LightenByContrast)
    {
        uint32_t s = ((x + 1) * w) >> 8;
        if (s == 255)
            return 255;
        uint32_t v = (d * 255) / (255 - s);
        return v > 255 ? 255 : v;
    }
    else if constexpr (kOp == ZpColorOp::DarkenByContrast)
    {
        int32_t s = int32_t(((256 - x) * w) >> 8);
        if (s == 255)
            return 0;
        return uint32_t(Clamp255(((int32_t(d) - s) * 255) / (255 - s)));
    }
    else if constexpr (kOp == ZpColorOp::AddAndOverflow)
        return (d + x) & 255;
    else
        static_assert(kOp == ZpColorOp::Alphablend, "operation has no channel rule");
}

// The whole per-pixel rule of an operation with colour (or source pixel) x at weight w.
// hue is the hue of x, read only by "Color".
template <ZpColorOp kOp>
inline void Apply(ZpColor& d, ZpColor x, uint32_t w, int32_t hue)
{
    if constexpr (kOp == ZpColorOp::Copy)
        d = ZpColor(x.b, x.g, x.r, uint8_t(w));
    else if constexpr (kOp == ZpColorOp::Overlay)
    {
        if (d.a == 0)
            d = ZpColor(x.b, x.g, x.r, uint8_t(w));
        else
        {
            d.b = uint8_t(Mix(x.b, d.b, w));
            d.g = uint8_t(Mix(x.g, d.g, w));
            d.r = uint8_t(Mix(x.r, d.r, w));
            uint32_t a = d.a + w;
            d.a = uint8_t(a > 255 ? 255 : a);
        }
    }
    else if constexpr (kOp == ZpColorOp::Color)
    {
        ZpColor n = ColorWithHue(d, hue);
        d.b = uint8_t(Mix(n.b, d.b, w));
        d.g = uint8_t(Mix(n.g, d.g, w));
        d.r = uint8_t(Mix(n.r, d.r, w));
    }
    else if constexpr (kOp == ZpColorOp::Lighten || kOp == ZpColorOp::Darken)
    {
        uint32_t vd = Max3(d.r, d.g, d.b);
        uint32_t vx = Max3(x.r, x.g, x.b);
        uint32_t v;
        if constexpr (kOp == ZpColorOp::Lighten)
        {
            v = vd + (((vx + 1) * w) >> 8);
            v = v > 255 ? 255 : v;
        }
        else
        {
            uint32_t t = ((256 - vx) * w) >> 8;
            v = vd > t ? vd - t : 0;
        }
        if (vd == 0)
            d.b = d.g = d.r = uint8_t(v);
        else
        {
            d.b = uint8_t((d.b * v) / vd);
            d.g = uint8_t((d.g * v) / vd);
            d.r = uint8_t((d.r * v) / vd);
        }
    }
    else
    {
        d.b = uint8_t(Channel<kOp>(d.b, x.b, w));
        d.g = uint8_t(Channel<kOp>(d.g, x.g, w));
        d.r = uint8_t(Channel<kOp>(d.r, x.r, w));
    }
}

} // namespace ZpPixelOps

class ZpBitmap;

// Applies one colour to a pixel with a coverage 0..255 (255: the pixel lies fully inside the
// shape). The routines hand only pixels inside the clip rectangle; the operator never clips.
template <ZpColorOp kOp>
class ZpSolidOperator
{
public:
    static constexpr ZpColorOp kOperation = kOp;
    // The pixel rule ignores the position: rows that follow each other in memory may be painted
    // as one span.
    static constexpr bool kSpanIgnoresPosition = true;

    explicit ZpSolidOperator(ZpColor color)
        : mColor(color)
    {
        if constexpr (kOp == ZpColorOp::Color)
            mHue = ZpColorHue(color);
    }

    ZpColor GetColor() const { return mColor; }

    // The pixel rule; x and y are unused (they exist for position-dependent operators).
    void Apply(ZpColor& d, int32_t /*x*/, int32_t /*y*/, uint32_t coverage) const
    {
        if constexpr (kOp == ZpColorOp::AddAndOverflow)
        {
            d.b = uint8_t(d.b + mColor.b);
            d.g = uint8_t(d.g + mColor.g);
            d.r = uint8_t(d.r + mColor.r);
        }
        else
            ZpPixelOps::Apply<kOp>(d, mColor, ((mColor.a + 1u) * coverage) >> 8, mHue);
    }

    // Coverage 255 on count pixels of one row starting at column x of row y.
    void ApplySpan(ZpColor* d, int32_t x, int32_t y, int32_t count) const
    {
        if constexpr (kOp == ZpColorOp::Copy)
            ZpGetRasterKernels().fillSolid(d, mColor, count);
        else if constexpr (kOp == ZpColorOp::Alphablend)
            ZpGetRasterKernels().blendSolid(d, mColor, mColor.a, count);
        else
            for (int32_t i = 0; i < count; ++i)
                Apply(d[i], x + i, y, 255);
    }

    // The interface of the pixel operator: pixel (x, y) of a bitmap; spare is not read.
    void operator()(ZpBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage, int32_t spare = 0) const;

private:
    ZpColor mColor;
    int32_t mHue = 0;
};

// Applies a source pixel S to a destination pixel, weighted by S.a and the global alpha g.
// Copy writes (S.b, S.g, S.r, ((S.a + 1) * g) >> 8); AddAndOverflow adds S's colour bytes modulo 256.
template <ZpColorOp kOp>
class ZpSourceOperator
{
public:
    static constexpr ZpColorOp kOperation = kOp;

    explicit ZpSourceOperator(uint8_t globalAlpha)
        : mAlpha(globalAlpha)
    {
    }
    // From a colour word whose alpha byte is the global alpha.
    static ZpSourceOperator FromWord(uint32_t word) { return ZpSourceOperator(uint8_t(word >> 24)); }

    uint8_t GetAlpha() const { return mAlpha; }

    void Apply(ZpColor& d, ZpColor s) const
    {
        if constexpr (kOp == ZpColorOp::AddAndOverflow)
        {
            d.b = uint8_t(d.b + s.b);
            d.g = uint8_t(d.g + s.g);
            d.r = uint8_t(d.r + s.r);
        }
        else
        {
            int32_t hue = 0;
            if constexpr (kOp == ZpColorOp::Color)
                hue = ZpColorHue(s);
            ZpPixelOps::Apply<kOp>(d, s, ((s.a + 1u) * mAlpha) >> 8, hue);
        }
    }

    // count pixels of one row from s to d.
    void ApplyRow(ZpColor* d, const ZpColor* s, int32_t count) const
    {
        if constexpr (kOp == ZpColorOp::Copy)
            ZpGetRasterKernels().copyAlpha(d, s, mAlpha, count);
        else if constexpr (kOp == ZpColorOp::Alphablend)
            ZpGetRasterKernels().blendSource(d, s, mAlpha, count);
        else if constexpr (kOp == ZpColorOp::AddAndOverflow)
            ZpGetRasterKernels().addWrap(d, s, count);
        else
            for (int32_t i = 0; i < count; ++i)
                Apply(d[i], s[i]);
    }

    // The interface of the pixel operator; the source bitmap and position are not read.
    void operator()(ZpBitmap& bitmap, int32_t x, int32_t y, ZpColor source, const ZpBitmap* sourceBitmap, float sourceX,
                    float sourceY) const;

private:
    uint8_t mAlpha;
};

// Alternates two colours: pixel (x, y) uses the first when x + y is even. Each channel becomes
// (E.c * E.a + D.c * (255 - E.a)) >> 8; the coverage is ignored and D.a is kept.
class ZpCheckerOperator
{
public:
    ZpCheckerOperator(ZpColor first, ZpColor second)
        : mColors{first, second}
    {
    }

    void Apply(ZpColor& d, int32_t x, int32_t y, uint32_t /*coverage*/) const
    {
        const ZpColor& e = mColors[uint32_t(x + y) & 1];
        d.b = uint8_t(ZpPixelOps::Mix(e.b, d.b, e.a));
        d.g = uint8_t(ZpPixelOps::Mix(e.g, d.g, e.a));
        d.r = uint8_t(ZpPixelOps::Mix(e.r, d.r, e.a));
    }
    void ApplySpan(ZpColor* d, int32_t x, int32_t y, int32_t count) const
    {
        for (int32_t i = 0; i < count; ++i)
            Apply(d[i], x + i, y, 255);
    }
    void operator()(ZpBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage, int32_t spare = 0) const;

private:
    ZpColor mColors[2];
};

template <ZpColorOp kOp>
using ZpColorOpConstant = std::integral_constant<ZpColorOp, kOp>;

// Calls f(ZpColorOpConstant<op>{}) for an operation 1..16 and returns true; returns false and
// calls nothing for 0 and every value outside 0..16. The drawer selects a routine instance with it:
//   ZpDispatchColorOp(op, [&](auto k) { bitmap.CircleT(c, r, ZpSolidOperator<k.value>(color)); });
template <class F>
bool ZpDispatchColorOp(ZpColorOp op, F&& f)
{
    switch (op)
    {
    case ZpColorOp::Alphablend:
        f(ZpColorOpConstant<ZpColorOp::Alphablend>{});
        return true;
    case ZpColorOp::Modulate:
        f(ZpColorOpConstant<ZpColorOp::Modulate>{});
        return true;
    case ZpColorOp::Copy:
        f(ZpColorOpConstant<ZpColorOp::Copy>{});
        return true;
    case ZpColorOp::Overlay:
        f(ZpColorOpConstant<ZpColorOp::Overlay>{});
        return true;
    case ZpColorOp::Color:
        f(ZpColorOpConstant<ZpColorOp::Color>{});
        return true;
    case ZpColorOp::Invert:
        f(ZpColorOpConstant<ZpColorOp::Invert>{});
        return true;
    case ZpColorOp::Add:
        f(ZpColorOpConstant<ZpColorOp::Add>{});
        return true;
    case ZpColorOp::Subtract:
        f(ZpColorOpConstant<ZpColorOp::Subtract>{});
        return true;
    case ZpColorOp::Lighten:
        f(ZpColorOpConstant<ZpColorOp::Lighten>{});
        return true;
    case ZpColorOp::Darken:
        f(ZpColorOpConstant<ZpColorOp::Darken>{});
        return true;
    case ZpColorOp::Difference:
        f(ZpColorOpConstant<ZpColorOp::Difference>{});
        return true;
    case ZpColorOp::IncContrast:
        f(ZpColorOpConstant<ZpColorOp::IncContrast>{});
        return true;
    case ZpColorOp::DecContrast:
        f(ZpColorOpConstant<ZpColorOp::DecContrast>{});
        return true;
    case ZpColorOp::LightenByContrast:
        f(ZpColorOpConstant<ZpColorOp::LightenByContrast>{});
        return true;
    case ZpColorOp::DarkenByContrast:
        f(ZpColorOpConstant<ZpColorOp::DarkenByContrast>{});
        return true;
    case ZpColorOp::AddAndOverflow:
        f(ZpColorOpConstant<ZpColorOp::AddAndOverflow>{});
        return true;
    default:
        return false;
    }
}

// Expands M(op) for the sixteen operations (explicit instantiation lists).
#define ZP_FOR_EACH_COLOR_OP(M)                                                                                        \
    M(ZpColorOp::Alphablend)                                                                                           \
    M(ZpColorOp::Modulate)                                                                                             \
    M(ZpColorOp::Copy)                                                                                                 \
    M(ZpColorOp::Overlay)                                                                                              \
    M(ZpColorOp::Color)                                                                                                \
    M(ZpColorOp::Invert)                                                                                               \
    M(ZpColorOp::Add)                                                                                                  \
    M(ZpColorOp::Subtract)                                                                                             \
    M(ZpColorOp::Lighten)                                                                                              \
    M(ZpColorOp::Darken)                                                                                               \
    M(ZpColorOp::Difference)                                                                                           \
    M(ZpColorOp::IncContrast)                                                                                          \
    M(ZpColorOp::DecContrast)                                                                                          \
    M(ZpColorOp::LightenByContrast)                                                                                    \
    M(ZpColorOp::DarkenByContrast)                                                                                     \
    M(ZpColorOp::AddAndOverflow)
