// Raster routines on a 450 x 520 bitmap beside memset/memcpy of the same bytes and beside
// pixman's solid fill and SRC/OVER composites. Rates are pixels per second (items_per_second).
#include "graphics/zp_bitmap.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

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

ZpBitmap& target()
{
    static ZpBitmap b(ZpSize{kWidth, kHeight}, false);
    return b;
}

void setRate(benchmark::State& state, int64_t pixelsPerIteration)
{
    state.SetItemsProcessed(state.iterations() * pixelsPerIteration);
}

void Memset(benchmark::State& state)
{
    std::vector<uint32_t> d(static_cast<size_t>(kPixels));
    for (auto _ : state)
    {
        std::memset(d.data(), 0x5A, d.size() * 4);
        benchmark::ClobberMemory();
    }
    setRate(state, kPixels);
}

void Memcpy(benchmark::State& state)
{
    std::vector<uint32_t> s(static_cast<size_t>(kPixels), 0x12345678u), d(static_cast<size_t>(kPixels));
    for (auto _ : state)
    {
        std::memcpy(d.data(), s.data(), d.size() * 4);
        benchmark::ClobberMemory();
    }
    setRate(state, kPixels);
}

template <ZpColorOp kOp>
void FillRectangle(benchmark::State& state)
{
    ZpBitmap& b = target();
    const ZpSolidOperator<kOp> op(ZpColor(30, 60, 90, kOp == ZpColorOp::Copy ? 255 : 128));
    for (auto _ : state)
    {
        b.FillRectangleT(0, 0, kWidth - 1, kHeight - 1, op);
        benchmark::ClobberMemory();
    }
    setRate(state, kPixels);
}

template <ZpColorOp kOp>
void BitBlt(benchmark::State& state)
{
    static ZpBitmap source = makeSource();
    ZpBitmap& b = target();
    const ZpSourceOperator<kOp> op(255);
    for (auto _ : state)
    {
        b.BitBltT(0, 0, kWidth - 1, kHeight - 1, source, 0, 0, op);
        benchmark::ClobberMemory();
    }
    setRate(state, kPixels);
}

void CopyRegion(benchmark::State& state)
{
    static ZpBitmap source = makeSource();
    ZpBitmap& b = target();
    for (auto _ : state)
    {
        b.CopyRegion(ZpRect(0, 0, kWidth - 1, kHeight - 1), source, ZpPoint{0, 0});
        benchmark::ClobberMemory();
    }
    setRate(state, kPixels);
}

// Anti-aliased line corner to corner: rate in touched pixels (about 2 per unit of length).
void PreciseLine(benchmark::State& state)
{
    ZpBitmap& b = target();
    const ZpSolidOperator<ZpColorOp::Alphablend> op(ZpColor(200, 100, 50, 200));
    for (auto _ : state)
    {
        b.LineToPreciseT(0.25, 0.5, kWidth - 1.5, kHeight - 1.25, op);
        benchmark::ClobberMemory();
    }
    // Steps of unit length along a diagonal of about 687 pixels, each spread over 4 pixels.
    setRate(state, 687 * 4);
}

void FillCircle(benchmark::State& state)
{
    ZpBitmap& b = target();
    const ZpSolidOperator<ZpColorOp::Alphablend> op(ZpColor(200, 100, 50, 200));
    for (auto _ : state)
    {
        b.FillCircleT(ZpPoint{225, 260}, 220, op);
        benchmark::ClobberMemory();
    }
    setRate(state, int64_t(3.14159265 * 220 * 220));
}

// ---- pixman references on the same sizes

struct PixmanImages
{
    std::vector<uint32_t> dst = std::vector<uint32_t>(size_t(kPixels));
    std::vector<uint32_t> src = std::vector<uint32_t>(size_t(kPixels));
    pixman_image_t* dstImage;
    pixman_image_t* srcImage;
    PixmanImages()
    {
        for (int i = 0; i < kPixels; ++i)
            src[size_t(i)] = uint32_t(i * 2654435761u);
        dstImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, dst.data(), kWidth * 4);
        srcImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, src.data(), kWidth * 4);
    }
    ~PixmanImages()
    {
        pixman_image_unref(dstImage);
        pixman_image_unref(srcImage);
    }
};

PixmanImages& pixman()
{
    static PixmanImages images;
    return images;
}

void PixmanSolidFill(benchmark::State& state)
{
    PixmanImages& p = pixman();
    pixman_color_t color = {0x5A00, 0x3C00, 0x1E00, 0xFFFF};
    pixman_rectangle16_t rect = {0, 0, kWidth, kHeight};
    for (auto _ : state)
    {
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, p.dstImage, &color, 1, &rect);
        benchmark::ClobberMemory();
    }
    setRate(state, kPixels);
}

void PixmanSolidOver(benchmark::State& state)
{
    PixmanImages& p = pixman();
    pixman_color_t color = {0x2D00, 0x1E00, 0x0F00, 0x8000};
    pixman_rectangle16_t rect = {0, 0, kWidth, kHeight};
    for (auto _ : state)
    {
        pixman_image_fill_rectangles(PIXMAN_OP_OVER, p.dstImage, &color, 1, &rect);
        benchmark::ClobberMemory();
    }
    setRate(state, kPixels);
}

void PixmanCompositeSrc(benchmark::State& state)
{
    PixmanImages& p = pixman();
    for (auto _ : state)
    {
        pixman_image_composite32(PIXMAN_OP_SRC, p.srcImage, nullptr, p.dstImage, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    setRate(state, kPixels);
}

void PixmanCompositeOver(benchmark::State& state)
{
    PixmanImages& p = pixman();
    for (auto _ : state)
    {
        pixman_image_composite32(PIXMAN_OP_OVER, p.srcImage, nullptr, p.dstImage, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    setRate(state, kPixels);
}

} // namespace

BENCHMARK(Memset);
BENCHMARK(Memcpy);
BENCHMARK(FillRectangle<ZpColorOp::Copy>)->Name("FillRectangle/Copy");
BENCHMARK(FillRectangle<ZpColorOp::Alphablend>)->Name("FillRectangle/Alphablend");
BENCHMARK(PixmanSolidFill);
BENCHMARK(PixmanSolidOver);
BENCHMARK(CopyRegion);
BENCHMARK(BitBlt<ZpColorOp::Copy>)->Name("BitBlt/Copy");
BENCHMARK(BitBlt<ZpColorOp::Alphablend>)->Name("BitBlt/Alphablend");
BENCHMARK(PixmanCompositeSrc);
BENCHMARK(PixmanCompositeOver);
BENCHMARK(PreciseLine);
BENCHMARK(FillCircle);

BENCHMARK_MAIN();
