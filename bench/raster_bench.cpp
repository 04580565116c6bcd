// Raster routines on a 450 x 520 bitmap, each paired with pixman (or memset/memcpy) doing the same
// work on the same memory: the two sides run interleaved in every iteration (zp_bench_pair.h),
// the row's "ratio" counter is ours / reference, and a pair whose sides do not compute the same
// pixels reports an error. The Alphablend pairs agree within 2 per channel: pixman divides by 255
// with rounding on premultiplied colours, the library shifts by 8 on straight ones.
#include "graphics/zp_bitmap.h"

#include "bench/zp_bench_pair.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 450;
constexpr int kHeight = 520;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

ZpBitmap makeSource()
{
    ZpBitmap b(ZpSize{kWidth, kHeight}, false);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            b.PixelAt(x, y) = ZpColor(uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t((x * 7 + y) & 255));
    return b;
}

// The destination both sides draw into, and the source both read; pixman's images wrap the same
// memory (a8r8g8b8 is the byte order of ZpColor). pixman reads its OVER source premultiplied, so
// it gets a premultiplied copy of the source.
struct Images
{
    ZpBitmap target = ZpBitmap(ZpSize{kWidth, kHeight}, false);
    ZpBitmap source = makeSource();
    ZpBitmap premultiplied = ZpBitmap(ZpSize{kWidth, kHeight}, false);
    pixman_image_t* pixmanTarget;
    pixman_image_t* pixmanSource;
    pixman_image_t* pixmanPremultiplied;

    Images()
    {
        for (int64_t i = 0; i < kPixels; ++i)
        {
            const ZpColor c = source.GetPixels()[i];
            premultiplied.GetPixels()[i] = ZpColor(uint8_t((c.b * c.a + 127) / 255), uint8_t((c.g * c.a + 127) / 255),
                                                   uint8_t((c.r * c.a + 127) / 255), c.a);
        }
        pixmanTarget = wrap(target);
        pixmanSource = wrap(source);
        pixmanPremultiplied = wrap(premultiplied);
    }
    ~Images()
    {
        pixman_image_unref(pixmanTarget);
        pixman_image_unref(pixmanSource);
        pixman_image_unref(pixmanPremultiplied);
    }
    static pixman_image_t* wrap(ZpBitmap& b)
    {
        return pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, reinterpret_cast<uint32_t*>(b.GetPixels()),
                                        kWidth * 4);
    }
    // An opaque pattern, so that both sides start every checked run from the same pixels.
    void ResetTarget()
    {
        for (int64_t i = 0; i < kPixels; ++i)
            target.GetPixels()[i] = ZpColor(uint8_t(i * 7), uint8_t(i >> 3), uint8_t(i * 13 + 5), 255);
    }
    std::vector<ZpColor> Snapshot() const { return std::vector<ZpColor>(target.GetPixels(), target.GetPixels() + kPixels); }
};

Images& images()
{
    static Images i;
    return i;
}

// Runs each side once from the same start and compares the pixels (each channel within
// tolerance); on a difference the benchmark reports an error instead of a ratio.
template <class Ours, class Reference>
void pair(benchmark::State& state, Ours&& ours, Reference&& reference, int tolerance = 0)
{
    Images& im = images();
    im.ResetTarget();
    ours();
    const std::vector<ZpColor> mine = im.Snapshot();
    im.ResetTarget();
    reference();
    const ZpColor* theirs = im.target.GetPixels();
    for (int64_t i = 0; i < kPixels; ++i)
    {
        const ZpColor a = mine[size_t(i)], b = theirs[i];
        if (std::abs(a.b - b.b) > tolerance || std::abs(a.g - b.g) > tolerance || std::abs(a.r - b.r) > tolerance ||
            std::abs(a.a - b.a) > tolerance)
        {
            state.SkipWithError("the two sides computed different pixels");
            return;
        }
    }
    ZpBench::TimePair(state, ours, reference);
}

// A rectangle fill of the whole bitmap against pixman's fill of the same rectangle.
template <ZpColorOp kOp>
void fillVsPixman(benchmark::State& state, ZpColor color, pixman_op_t pixmanOp, pixman_color_t pixmanColor,
                  int tolerance)
{
    Images& im = images();
    const ZpSolidOperator<kOp> op(color);
    pixman_rectangle16_t rect = {0, 0, kWidth, kHeight};
    pair(
        state,
        [&] {
            im.target.FillRectangleT(0, 0, kWidth - 1, kHeight - 1, op);
            benchmark::ClobberMemory();
        },
        [&] {
            pixman_image_fill_rectangles(pixmanOp, im.pixmanTarget, &pixmanColor, 1, &rect);
            benchmark::ClobberMemory();
        },
        tolerance);
}

// A blit of the whole source against pixman's composite of the given source image.
template <ZpColorOp kOp>
void blitVsPixman(benchmark::State& state, pixman_op_t pixmanOp, pixman_image_t* pixmanSource, int tolerance)
{
    Images& im = images();
    const ZpSourceOperator<kOp> op(255);
    pair(
        state,
        [&] {
            im.target.BitBltT(0, 0, kWidth - 1, kHeight - 1, im.source, 0, 0, op);
            benchmark::ClobberMemory();
        },
        [&] {
            pixman_image_composite32(pixmanOp, pixmanSource, nullptr, im.pixmanTarget, 0, 0, 0, 0, 0, 0, kWidth,
                                     kHeight);
            benchmark::ClobberMemory();
        },
        tolerance);
}

void FillCopyVsPixmanSrc(benchmark::State& state)
{
    fillVsPixman<ZpColorOp::Copy>(state, ZpColor(30, 60, 90, 255), PIXMAN_OP_SRC, {0x5A00, 0x3C00, 0x1E00, 0xFFFF}, 0);
}

void FillAlphablendVsPixmanOver(benchmark::State& state)
{
    // Alpha 128 weighs the colour (90, 60, 30) by ((128 + 1) * 255) >> 8 = 128; pixman takes it
    // premultiplied by 128 / 255.
    fillVsPixman<ZpColorOp::Alphablend>(state, ZpColor(30, 60, 90, 128), PIXMAN_OP_OVER,
                                        {0x2D00, 0x1E00, 0x0F00, 0x8000}, 2);
}

void FillCopyVsMemset(benchmark::State& state)
{
    Images& im = images();
    const ZpSolidOperator<ZpColorOp::Copy> op(ZpColor(0x5A, 0x5A, 0x5A, 0x5A));
    pair(
        state,
        [&] {
            im.target.FillRectangleT(0, 0, kWidth - 1, kHeight - 1, op);
            benchmark::ClobberMemory();
        },
        [&] {
            std::memset(im.target.GetPixels(), 0x5A, size_t(kPixels) * 4);
            benchmark::ClobberMemory();
        });
}

void BitBltCopyVsPixmanSrc(benchmark::State& state)
{
    blitVsPixman<ZpColorOp::Copy>(state, PIXMAN_OP_SRC, images().pixmanSource, 0);
}

void BitBltAlphablendVsPixmanOver(benchmark::State& state)
{
    blitVsPixman<ZpColorOp::Alphablend>(state, PIXMAN_OP_OVER, images().pixmanPremultiplied, 2);
}

void CopyRegionVsMemcpy(benchmark::State& state)
{
    Images& im = images();
    pair(
        state,
        [&] {
            im.target.CopyRegion(ZpRect(0, 0, kWidth - 1, kHeight - 1), im.source, ZpPoint{0, 0});
            benchmark::ClobberMemory();
        },
        [&] {
            std::memcpy(im.target.GetPixels(), im.source.GetPixels(), size_t(kPixels) * 4);
            benchmark::ClobberMemory();
        });
}

// Without a reference: anti-aliased line corner to corner, rate in touched pixels (about 2 per
// unit of length), and a filled disc.
void PreciseLine(benchmark::State& state)
{
    ZpBitmap& b = images().target;
    const ZpSolidOperator<ZpColorOp::Alphablend> op(ZpColor(200, 100, 50, 200));
    for (auto _ : state)
    {
        b.LineToPreciseT(0.25, 0.5, kWidth - 1.5, kHeight - 1.25, op);
        benchmark::ClobberMemory();
    }
    // Steps of unit length along a diagonal of about 687 pixels, each spread over 4 pixels.
    state.SetItemsProcessed(state.iterations() * 687 * 4);
}

void FillCircle(benchmark::State& state)
{
    ZpBitmap& b = images().target;
    const ZpSolidOperator<ZpColorOp::Alphablend> op(ZpColor(200, 100, 50, 200));
    for (auto _ : state)
    {
        b.FillCircleT(ZpPoint{225, 260}, 220, op);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(3.14159265 * 220 * 220));
}

} // namespace

BENCHMARK(FillCopyVsPixmanSrc);
BENCHMARK(FillCopyVsMemset);
BENCHMARK(FillAlphablendVsPixmanOver);
BENCHMARK(BitBltCopyVsPixmanSrc);
BENCHMARK(CopyRegionVsMemcpy);
BENCHMARK(BitBltAlphablendVsPixmanOver);
BENCHMARK(PreciseLine);
BENCHMARK(FillCircle);

BENCHMARK_MAIN();
