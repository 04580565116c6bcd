// Drawing figures: a full editor frame, glyphs per second with a warm cache, PNG encoding, and PNG
// decoding of a 1024 x 1024 RGBA image paired with libpng's own reader on the same bytes (both
// sides interleaved in one process, zp_bench_pair.h).
#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "graphics/zp_font.h"
#include "graphics/zp_text_layout.h"
#include "io/zp_stream.h"

#include "bench/zp_bench_pair.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Loads the face first and then sets its pixel size. The caller owns the font and must keep it
// alive while it draws, since the drawers get a bare pointer.
std::unique_ptr<ZpFont> loadFont(double size)
{
    auto font = std::make_unique<ZpFont>();
    ZpFontDescriptor d;
    d.SetFilePath(ZpString(kFontPath));
    font->LoadFile(d);
    font->SetPixelSize(size, 0);
    return font;
}

// Fills an opaque picture with a pattern that varies from pixel to pixel. Red stays in 40..89,
// green in 45..84 and blue in 50..81, so no channel overflows its byte. At x = 10, y = 20 the
// colour is 40, 55, 80.
void makeBackground(ZpBitmap& b, int32_t w, int32_t h)
{
    b.Create(ZpSize{w, h}, true);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.PixelAt(x, y) = ZpColor(uint8_t(40 + (x * 3 + y) % 50), uint8_t(45 + (x + y * 2) % 40),
                                      uint8_t(50 + ((x ^ y) & 31)), 255);
}

const char* const kLabels[] = {"Gain",    "-12.5 dB", "Frequency", "1.25 kHz", "Q",      "0.71",   "Attack", "12 ms",
                               "Release", "250 ms",   "Mix",       "100 %",    "Output", "Bypass", "Low",    "High"};

// One frame of typical editor drawing: background blit, panels with rounded rectangles, knob arcs
// as lines, and a few hundred short labels.
void BM_EditorFrame(benchmark::State& state)
{
    ZpBitmap background, frame;
    makeBackground(background, 450, 520);
    frame.Create(ZpSize{450, 520}, true);
    std::unique_ptr<ZpFont> font = loadFont(11);
    ZpDrawerToZpBitmap d(&frame);
    d.SetTextShadowAlpha(80);
    const std::vector<ZpString> labels(std::begin(kLabels), std::end(kLabels));
    // Warm the glyph cache as a running editor has it.
    for (const ZpString& s : labels)
        d.AlignedTextOut(font.get(), ZpRect(0, 0, 100, 20), s, 0, ZpColor(255, 255, 255, 255), ZpColorOp::Alphablend);
    int64_t runs = 0;
    for (auto _ : state)
    {
        // The rectangle's right and bottom edges are inclusive, so 449 and 519 cover all 450 x 520
        // pixels. The plain copy wipes the previous frame. Without it, the blended panels would
        // pile up from one iteration to the next.
        d.BitBlt(ZpRect(0, 0, 449, 519), background, 0, 0, 255, ZpColorOp::Copy);
        for (int32_t panel = 0; panel < 12; ++panel)
        {
            // Three columns by four rows. The last panel starts at 304, 392 and ends at 444, 512,
            // still inside the frame.
            const int32_t x = 8 + (panel % 3) * 148, y = 8 + (panel / 3) * 128;
            const ZpRect r(x, y, x + 140, y + 120);
            d.FillRoundRectangle(r, 6, ZpColor(30, 30, 36, 180), ZpColorOp::Alphablend);
            d.RoundRectangle(r, 6, ZpColor(120, 130, 140, 255), ZpColorOp::Alphablend);
            d.FillRectangleGradient(ZpRect(x + 4, y + 4, x + 136, y + 20), ZpColor(80, 80, 90, 255),
                                    ZpColor(40, 40, 50, 255), 2, ZpColorOp::Alphablend);
            for (int32_t k = 0; k < 4; ++k)
            {
                const double cx = x + 20 + k * 33, cy = y + 60;
                d.FillCircle(int32_t(cx), int32_t(cy), 12, ZpColor(70, 70, 80, 255), ZpColorOp::Alphablend);
                d.MoveToPrecise(ZpPointF{cx, cy});
                // The angle differs by knob and by panel, so the pointers are drawn at many
                // slopes. Their length of 11 ends just within the circle's radius of 12.
                const double a = 0.7 + k * 0.9 + panel * 0.1;
                d.LineToPrecise(ZpPointF{cx + 11 * std::cos(a), cy + 11 * std::sin(a)}, ZpColor(0, 200, 255, 255),
                                ZpColorOp::Alphablend);
            }
            for (int32_t t = 0; t < 25; ++t)
            {
                // Cells are 33 pixels apart across and 14 down, four to a row, so the 25 labels
                // fill six rows and begin a seventh. The index t + panel shifts the sequence of
                // texts from one panel to the next.
                const ZpRect lr(x + 4 + (t % 4) * 33, y + 24 + (t / 4) * 14, x + 4 + (t % 4) * 33 + 32,
                                y + 24 + (t / 4) * 14 + 13);
                d.AlignedTextOut(font.get(), lr, labels[size_t(t + panel) % labels.size()], kZpTextCentre,
                                 ZpColor(230, 230, 230, 255), ZpColorOp::Alphablend);
                ++runs;
            }
        }
        // Makes the compiler treat the frame's pixels as read, so the drawing cannot be dropped as
        // unused.
        benchmark::ClobberMemory();
    }
    // 12 panels of 25 labels give 300 runs per frame.
    state.counters["text_runs_per_frame"] = double(runs) / double(state.iterations());
}
BENCHMARK(BM_EditorFrame)->Unit(benchmark::kMillisecond);

void BM_GlyphsWarmCache(benchmark::State& state)
{
    ZpBitmap frame;
    frame.Create(ZpSize{600, 40}, true);
    frame.Fill(ZpColor(0, 0, 0, 255));
    std::unique_ptr<ZpFont> font = loadFont(12);
    ZpDrawerToZpBitmap d(&frame);
    const ZpString text("The quick brown fox jumps over the lazy dog 0123456789");
    // Draws the text once before the timing, so the glyphs are already cached when the loop
    // starts. The loop does not clear the frame, so it times text drawing alone.
    d.AlignedTextOut(font.get(), ZpRect(0, 0, 599, 39), text, kZpTextSingleLine, ZpColor(255, 255, 255, 255),
                     ZpColorOp::Alphablend);
    for (auto _ : state)
        d.AlignedTextOut(font.get(), ZpRect(0, 0, 599, 39), text, kZpTextSingleLine, ZpColor(255, 255, 255, 255),
                         ZpColorOp::Alphablend);
    // Counts all 54 characters of the text, spaces included.
    state.SetItemsProcessed(int64_t(state.iterations()) * text.GetLength());
}
BENCHMARK(BM_GlyphsWarmCache);

// A 1024 x 1024 RGBA image with smooth areas and noise, written by the library at level 9.
const std::vector<uint8_t>& pngFile()
{
    // Built on the first call and kept, so the decode and encode benches share the same bytes.
    // Both call it ahead of their timed loops.
    static std::vector<uint8_t> bytes = [] {
        ZpBitmap b(ZpSize{1024, 1024}, false);
        uint32_t seed = 1;
        for (int32_t y = 0; y < 1024; ++y)
            for (int32_t x = 0; x < 1024; ++x)
            {
                seed = seed * 1664525u + 1013904223u;
                // The top three bits of the generator give noise of 0 to 7. Near the right and
                // bottom edges the sum passes 255 and wraps: x = 1023 gives 255, and noise of 1
                // turns that into 0. Alpha falls from 255 at the top and left edges to 0 at the
                // far corner.
                const uint8_t noise = uint8_t(seed >> 29);
                b.PixelAt(x, y) = ZpColor(uint8_t(x / 4 + noise), uint8_t(y / 4 + noise), uint8_t((x + y) / 8),
                                          uint8_t(255 - ((x * y) >> 12)));
            }
        ZpMemoryStream stream;
        b.SavePNG(stream);
        const uint8_t* data = stream.GetData();
        // Copies the bytes out, because the stream that holds them ends with this function.
        return std::vector<uint8_t>(data, data + stream.GetSize());
    }();
    return bytes;
}

// Our decoder (libpng behind the library's stream callbacks, into a new bitmap) against libpng's
// own simplified reader decoding the same bytes into a new BGRA buffer, interleaved in every
// iteration; both must give the same pixels.
void BM_PngDecode1024VsLibpng(benchmark::State& state)
{
    const std::vector<uint8_t>& file = pngFile();
    ZpBitmap ours;
    std::vector<uint8_t> reference;
    const auto runOurs = [&] {
        ZpMemoryStream stream;
        stream.AttachBuffer(file.data(), int32_t(file.size()));
        ours.LoadPNG(stream);
        benchmark::DoNotOptimize(ours.GetPixels());
    };
    const auto runReference = [&] {
        png_image image;
        std::memset(&image, 0, sizeof(image));
        // The simplified reader requires a zeroed structure with its version set before the first
        // call.
        image.version = PNG_IMAGE_VERSION;
        // A failure in the first run leaves reference empty, and the size check below then ends
        // the bench.
        if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
            return;
        // The format must be set before the size is computed, since PNG_IMAGE_SIZE depends on it:
        // 1024 * 1024 * 4 = 4194304 bytes. BGRA is also the order the comparison with the bitmap's
        // pixels expects.
        image.format = PNG_FORMAT_BGRA;
        reference.assign(PNG_IMAGE_SIZE(image), 0);
        png_image_finish_read(&image, nullptr, reference.data(), 0, nullptr);
        benchmark::DoNotOptimize(reference.data());
    };
    runOurs();
    runReference();
    // Checked once, before any timing. The palette and size tests come first, so memcmp runs only
    // on two buffers of four bytes per pixel and equal length.
    if (ours.IsPalette() || reference.size() != size_t(ours.GetWidth()) * size_t(ours.GetHeight()) * 4 ||
        std::memcmp(reference.data(), ours.GetPixels(), reference.size()) != 0)
    {
        state.SkipWithError("the two decoders gave different pixels");
        return;
    }
    ZpBench::TimePair(state, runOurs, runReference);
    state.counters["file_kB"] = double(file.size()) / 1024.0;
}
BENCHMARK(BM_PngDecode1024VsLibpng)->Unit(benchmark::kMillisecond);

void BM_PngEncode1024(benchmark::State& state)
{
    // The picture to encode is decoded from the shared file, in a scope of its own, so the input
    // stream is gone before the timing begins.
    ZpBitmap b;
    {
        ZpMemoryStream stream;
        stream.AttachBuffer(pngFile().data(), int32_t(pngFile().size()));
        b.LoadPNG(stream);
    }
    for (auto _ : state)
    {
        // A new stream for each pass, so every encoding starts with empty output and includes the
        // growth of its buffer.
        ZpMemoryStream out;
        b.SavePNG(out);
        benchmark::DoNotOptimize(out.GetData());
    }
}
BENCHMARK(BM_PngEncode1024)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
