// Drawing primitives with arbitrary operations, colours, clip rectangles and coordinates (integers
// over the whole int32 range, reals up to the largest finite doubles): no primitive may read or
// write outside its bitmaps, overflow, convert an unrepresentable real, hang or leak.
#include "graphics/zp_alpha_mask.h"
#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer_to_bitmap.h"

#include "core/zp_exception.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

// Undefined behaviour is a finding: stop at the first report.
extern "C" const char* __ubsan_default_options()
{
    // The sanitizer runtime looks this function up by its exact name, so it needs C linkage.
    // Without halt_on_error a report would be printed and the run would go on as if nothing had
    // been found.
    return "halt_on_error=1:print_stacktrace=1";
}

namespace {

// Turns the input into typed values. Only Byte() moves the position and every other reader is
// built on it, so the bounds check there covers them all. The bytes belong to the caller and must
// outlive the reader.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size)
        : mData(data)
        , mSize(size)
    {
    }

    bool AtEnd() const { return mPos >= mSize; }

    uint8_t Byte()
    {
        // Past the end this yields 0 and the position stays put, so a step that runs out of input
        // still completes with zeros.
        return mPos < mSize ? mData[mPos++] : 0;
    }

    uint32_t Word()
    {
        // Lowest byte first: 01 02 00 00 gives 0x0201 = 513. The cast to unsigned comes before the
        // shift because a promoted int would overflow when a large byte is shifted by 24.
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(Byte()) << (8 * i);
        return v;
    }

    // Near the bitmap most of the time, else anywhere in the int32 range or at its ends.
    int32_t Coordinate()
    {
        // The low three bits pick the range and five of their eight values fall to the signed
        // byte, -128 to 127. Bit 3 matters only in mode 1, where it picks the end of the range.
        // Mode byte 9 followed by 5 gives 2147483647 - 5 = 2147483642. The offset always points
        // inwards, so the sum itself cannot overflow.
        const uint8_t mode = Byte();
        switch (mode & 7)
        {
        case 0:
            return int32_t(Word());
        case 1:
            return (mode & 8) ? std::numeric_limits<int32_t>::max() - int32_t(Byte())
                              : std::numeric_limits<int32_t>::min() + int32_t(Byte());
        case 2:
            return int32_t(int16_t(Byte() | (Byte() << 8)));
        default:
            return int32_t(int8_t(Byte()));
        }
    }

    // Small reals with fractions, huge finite ones, infinities and NaN.
    double Real()
    {
        const uint8_t mode = Byte();
        switch (mode & 7)
        {
        case 0:
        {
            // Any 64-bit pattern is allowed here, which is how infinities and NaN arise. memcpy
            // reinterprets the bits without breaking the aliasing rules.
            uint64_t bits = uint64_t(Word()) | (uint64_t(Word()) << 32);
            double v;
            std::memcpy(&v, &bits, sizeof(v));
            return v;
        }
        case 1:
            // Dividing by 1 to 256 keeps the value finite and avoids a zero divisor. Mode byte 9
            // followed by 1 gives minus half the largest double.
            return (mode & 8 ? -1.0 : 1.0) * std::numeric_limits<double>::max() / double(1 + Byte());
        case 2:
            // The second part adds a fraction in steps of 1/256: -2 and 128 give -1.5.
            return double(int32_t(Word())) + double(Byte()) / 256.0;
        default:
            return double(int8_t(Byte())) + double(Byte()) / 256.0;
        }
    }

    // The four values are not sorted, so inverted rectangles reach the primitives as well.
    ZpRect Rect() { return ZpRect(Coordinate(), Coordinate(), Coordinate(), Coordinate()); }
    ZpColor Color() { return ZpColor::FromARGB(Word()); }
    // 0 and 17 included: operations outside 1 to 16 draw nothing.
    ZpColorOp Op() { return ZpColorOp(Byte() % 18); }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

// Makes a bitmap of 1 to 12 pixels a side, small enough for most target rectangles to exceed it.
void makeSource(ZpBitmap& source, Reader& in)
{
    const int32_t w = 1 + in.Byte() % 12, h = 1 + in.Byte() % 12;
    source.Create(ZpSize{w, h}, (in.Byte() & 1) != 0);
    const uint32_t seed = in.Word();
    // The product wraps modulo 2^32, so one word of input fills all channels of the whole picture.
    // Pixel (1, 2) gets seed * (31 + 34 + 1) = seed * 66, and the + 1 gives pixel (0, 0) the seed
    // itself rather than 0.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            source.PixelAt(x, y) = ZpColor::FromARGB(seed * uint32_t(x * 31 + y * 17 + 1));
}

void makeMask(ZpAlphaMask& mask, Reader& in)
{
    // Up to 40 pixels a side spans up to three 16-pixel tiles, so drawing has to cross tile
    // borders.
    const int32_t w = 1 + in.Byte() % 40, h = 1 + in.Byte() % 40;
    mask.Create(w, h);
    const uint8_t step = in.Byte();
    // Diagonals where x + y is a multiple of 4 are never written and stay holes, which breaks each
    // row into short runs. Elsewhere the value wraps at 256: step 10 at (15, 2) gives 10 * 16 * 3
    // = 480, stored as 224.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (((x + y) & 3) != 0)
                mask.SetValue(x, y, uint8_t(step * (x + 1) * (y + 1)));
    // Runs are built only after the last write because SetValue does not update them. Half of the
    // inputs leave them out, so masks with and without runs are both drawn.
    if (in.Byte() & 1)
        mask.BuildRuns();
}

// The drawer's helpers built on the primitives, and changes of the source.
void helpers(ZpDrawer& d, ZpBitmap& source, Reader& in)
{
    switch (in.Byte() % 5)
    {
    case 0:
    {
        const ZpRect r = in.Rect();
        const ZpColor a = in.Color(), b = in.Color();
        d.FillRectangleMirroredGradient(r, a, b, in.Byte() % 3, in.Op());
        break;
    }
    case 1:
    {
        const ZpRect r = in.Rect();
        const ZpRect s = in.Rect();
        const int32_t mode = in.Byte() % 5;
        try
        {
            d.DrawByFillMode(r, source, s, mode, in.Byte(), in.Op());
        }
        catch (const ZpException&)
        {
            // Mode 4 is refused.
        }
        break;
    }
    case 2:
    {
        const ZpRect r = in.Rect();
        const ZpRect s = in.Rect();
        const int32_t cw = in.Coordinate(), ch = in.Coordinate();
        const int32_t m0 = in.Byte() % 4, m1 = in.Byte() % 4, m2 = in.Byte() % 4;
        d.DrawNinePart(r, source, s, cw, ch, m0, m1, m2, in.Byte(), in.Op());
        break;
    }
    case 3:
    {
        const int32_t a = in.Coordinate(), b = in.Coordinate(), c = in.Coordinate();
        if (in.Byte() & 1)
            d.DrawHorizontalLine(a, b, c, in.Color(), in.Op());
        else
            d.DrawVerticalLine(a, b, c, in.Color(), in.Op());
        break;
    }
    default:
        ZpDrawerToZpBitmap::UpdateBitmap(source);
        break;
    }
}

// The order of the reads is the input format. A read added or moved here shifts the meaning of all
// later bytes, so saved inputs would no longer replay the same drawing.
void run(Reader& in)
{
    ZpBitmap target(ZpSize{1 + in.Byte() % 48, 1 + in.Byte() % 48}, (in.Byte() & 1) != 0);
    target.Fill(in.Color());
    ZpBitmap source;
    makeSource(source, in);
    ZpAlphaMask mask;
    makeMask(mask, in);
    ZpDrawerToZpBitmap bitmapDrawer(&target, (in.Byte() & 1) != 0);
    // The bitmap's drawer itself, or an offset view onto it as controls draw through.
    const uint8_t view = in.Byte();
    // Bit 1 of view lets the origin reach the ends of the int32 range, where adding it to a
    // coordinate could overflow; otherwise it is -128 to 127. Both origins are read even when bit
    // 0 selects the plain drawer, so that bit does not shift the bytes that follow.
    const int32_t originX = (view & 2) ? in.Coordinate() : int32_t(int8_t(in.Byte()));
    const int32_t originY = (view & 2) ? in.Coordinate() : int32_t(int8_t(in.Byte()));
    ZpDrawer offsetView(&bitmapDrawer, originX, originY);
    ZpDrawer& d = (view & 1) ? offsetView : static_cast<ZpDrawer&>(bitmapDrawer);
    std::vector<ZpPoint> points;
    // The step limit bounds the time of one run. The loop also stops at the end of input, since
    // further steps would only repeat primitive 0 with zeros.
    for (int step = 0; step < 64 && !in.AtEnd(); ++step)
    {
        const uint8_t primitive = in.Byte() % 24;
        switch (primitive)
        {
        case 0:
            d.SetClipRect(in.Rect());
            break;
        // The reset goes to the bitmap itself, whichever drawer d refers to.
        case 1:
            target.ResetClip();
            break;
        case 2:
        {
            const ZpRect r = in.Rect();
            d.PatBlt(r, source, in.Rect(), in.Byte(), in.Op());
            break;
        }
        case 3:
        {
            const ZpRect r = in.Rect();
            const int32_t sx = in.Coordinate(), sy = in.Coordinate();
            d.BitBlt(r, source, sx, sy, in.Byte(), in.Op());
            break;
        }
        case 4:
        {
            const ZpRect r = in.Rect();
            const int32_t mx = in.Coordinate(), my = in.Coordinate();
            d.DrawAlphaMask(r, mask, mx, my, in.Color(), in.Op());
            break;
        }
        case 5:
        {
            const ZpRect r = in.Rect();
            d.StretchBlt(r, source, in.Rect(), in.Byte(), in.Op());
            break;
        }
        case 6:
        {
            const ZpRect r = in.Rect();
            d.StretchBltH(r, source, in.Rect(), in.Byte(), in.Op());
            break;
        }
        case 7:
        {
            const ZpRect r = in.Rect();
            d.StretchBltV(r, source, in.Rect(), in.Byte(), in.Op());
            break;
        }
        case 8:
        {
            const ZpRect r = in.Rect();
            const ZpRect s = in.Rect();
            const int32_t fit = in.Byte();
            d.StretchBltBorders(r, source, s, fit, in.Byte(), in.Op());
            break;
        }
        case 9:
            d.MoveTo(ZpPoint{in.Coordinate(), in.Coordinate()});
            break;
        case 10:
        {
            // The start is whatever position the drawer holds, so this also covers a line with no
            // MoveTo before it.
            const ZpPoint p{in.Coordinate(), in.Coordinate()};
            d.LineTo(p, in.Color(), in.Op());
            break;
        }
        case 11:
            d.MoveToPrecise(ZpPointF{in.Real(), in.Real()});
            break;
        case 12:
        {
            const ZpPointF p{in.Real(), in.Real()};
            d.LineToPrecise(p, in.Color(), in.Op());
            break;
        }
        case 13:
        {
            const ZpRect r = in.Rect();
            d.Rectangle(r, in.Color(), in.Op());
            break;
        }
        case 14:
        {
            const ZpRect r = in.Rect();
            d.FillRectangle(r, in.Color(), in.Op());
            break;
        }
        case 15:
        {
            const ZpRect r = in.Rect();
            const ZpColor a = in.Color(), b = in.Color();
            d.FillRectangleGradient(r, a, b, in.Byte() % 3, in.Op());
            break;
        }
        case 16:
        {
            const ZpRect r = in.Rect();
            // The radius may be negative or far larger than the rectangle.
            const int32_t radius = in.Coordinate();
            d.RoundRectangle(r, radius, in.Color(), in.Op());
            break;
        }
        case 17:
        {
            const ZpRect r = in.Rect();
            const int32_t radius = in.Coordinate();
            d.FillRoundRectangle(r, radius, in.Color(), in.Op());
            break;
        }
        case 18:
        {
            const int32_t x = in.Coordinate(), y = in.Coordinate(), radius = in.Coordinate();
            d.Circle(x, y, radius, in.Color(), in.Op());
            break;
        }
        case 19:
        {
            const int32_t x = in.Coordinate(), y = in.Coordinate(), radius = in.Coordinate();
            d.FillCircle(x, y, radius, in.Color(), in.Op());
            break;
        }
        case 20:
        case 21:
        {
            // At least one point, so data() refers to a real element, and a single point is tried
            // too. Both primitives read the same bytes, so changing only the primitive byte from
            // 20 to 21 fills the same outline.
            points.resize(1 + in.Byte() % 12);
            for (ZpPoint& p : points)
                p = ZpPoint{in.Coordinate(), in.Coordinate()};
            const ZpColor c = in.Color();
            const ZpColorOp op = in.Op();
            if (primitive == 20)
                d.PolyLine(points.data(), int32_t(points.size()), c, op);
            else
                d.FillPolygon(points.data(), int32_t(points.size()), c, op);
            break;
        }
        case 22:
        {
            const ZpPoint p{in.Coordinate(), in.Coordinate()};
            // Either point may lie outside the bitmap, so reading and writing are both tried
            // there.
            d.SetPixel(p, d.GetPixel(ZpPoint{in.Coordinate(), in.Coordinate()}));
            break;
        }
        default:
            helpers(d, source, in);
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Empty input is allowed: the reader yields zeros, which makes a 1 by 1 target, and no step
    // runs.
    if (size > 4096)
        return 0;
    Reader in(data, size);
    run(in);
    return 0;
}
