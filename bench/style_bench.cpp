// The textured style with the default pack: the editor's start-up cost (loading the pack and
// reading its definition and elements), and drawing every part of a 450 x 520 editor beside the
// same rectangles drawn as plain nine-part blits (the reference ratio).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/values/zp_value_enum.h"
#include "io/zp_stream.h"

namespace {

// Measures loading the default style pack, drawing a sample editor with it, and drawing the same
// rectangles as plain nine-part blits. packBytes holds the pack in memory, and load turns it into
// a ready style. editorParts supplies the one layout that both drawing benchmarks use, so their
// times can be set against each other.
const std::vector<uint8_t>& packBytes()
{
    // The file is read on the first call and kept for the life of the program, so later loads
    // measure the style and not the disk. A file that cannot be opened gives an empty vector.
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream in(ZP_DEFAULT_STYLE_PACK_PATH, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

void load(ZpTexturedStyle& style)
{
    ZpMemoryStream stream;
    // The bytes belong to the static vector in packBytes and so outlive both the stream and the
    // style.
    stream.AttachBuffer(packBytes().data(), int32_t(packBytes().size()));
    style.LoadResources(stream);
    // The two reads take no stream of their own; they work on what LoadResources has put into the
    // style, so they come after it.
    style.ReadDefinition();
    style.ReadElements();
}

struct Part
{
    ZpControlType type;
    ZpRect rect;
};

// An editor: a captioned window, two panels, and rows of knobs, trackers, buttons and edits.
std::vector<Part> editorParts()
{
    using T = ZpControlType;
    // The right and bottom edges belong to the rectangle: 12 to 437 is 426 pixels wide. The list
    // comes to 60 parts: 2 panels, 8 columns of 6 and 10 list rows.
    std::vector<Part> parts{{T::kPanel, ZpRect(12, 36, 437, 250)}, {T::kPanel, ZpRect(12, 262, 437, 507)}};
    for (int32_t i = 0; i < 8; ++i)
    {
        // Columns are 52 pixels apart. The last begins at 388 and ends at 435, still inside the
        // panel's edge at 437.
        const int32_t x = 24 + i * 52;
        parts.push_back({T::kRotator, ZpRect(x, 48, x + 39, 99)});
        parts.push_back({T::kTracker, ZpRect(x, 112, x + 47, 127)});
        parts.push_back({T::kButton, ZpRect(x, 140, x + 47, 161)});
        parts.push_back({T::kEdit, ZpRect(x, 172, x + 47, 193)});
        parts.push_back({T::kCheckbox, ZpRect(x, 204, x + 47, 219)});
        parts.push_back({T::kProgressbar, ZpRect(x, 228, x + 47, 239)});
    }
    for (int32_t i = 0; i < 10; ++i)
        parts.push_back({T::kListbox, ZpRect(24, 274 + i * 22, 425, 293 + i * 22)});
    return parts;
}

void drawEditor(ZpTexturedStyle& style, ZpDrawerToZpBitmap& base, const std::vector<Part>& parts)
{
    // The loop below leaves the clip at the last part's rectangle, so each new frame must open it
    // to the whole window again.
    base.SetClipRect(ZpRect(0, 0, 449, 519));
    style.DrawTypeFrame(base, int32_t(ZpControlType::kWindow), 2, 450, 520, 1);
    for (const Part& p : parts)
    {
        const int32_t w = p.rect.right - p.rect.left + 1, h = p.rect.bottom - p.rect.top + 1;
        base.SetClipRect(p.rect);
        // The clip is set in window coordinates, while the cell puts its origin at the part's
        // corner. The first knob, 24,48 to 63,99, is thus drawn as 40 x 52 from 0,0.
        ZpDrawer cell(&base, p.rect.left, p.rect.top, w, h);
        switch (p.type)
        {
        case ZpControlType::kRotator: style.DrawRotator(cell, w, h, 0.6, 1); break;
        case ZpControlType::kTracker: style.DrawTracker(cell, style.tracker, ZpRect(0, 0, w - 1, h - 1), 0, 0.4, false, 1); break;
        case ZpControlType::kProgressbar:
            style.DrawTracker(cell, style.progressBar, ZpRect(0, 0, w - 1, h - 1), 0, 0.7, false, 1);
            break;
        case ZpControlType::kCheckbox: style.DrawCheckBox(cell, ZpRect(0, 0, w - 1, h - 1), 1, false, 1); break;
        default: style.DrawTypeFrame(cell, int32_t(p.type), 0, w, h, 1); break;
        }
    }
}

void BM_LoadDefaultPack(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A new style in each pass makes each load start from nothing; its destruction is timed as
        // well.
        ZpTexturedStyle style;
        load(style);
        benchmark::DoNotOptimize(&style);
    }
}
BENCHMARK(BM_LoadDefaultPack)->Unit(benchmark::kMillisecond);

void BM_DrawEditor(benchmark::State& state)
{
    ZpTexturedStyle style;
    // Loading stays outside the loop, so only drawing is timed.
    load(style);
    ZpBitmap target(ZpSize{450, 520}, false);
    ZpDrawerToZpBitmap drawer(&target);
    const std::vector<Part> parts = editorParts();
    for (auto _ : state)
    {
        drawEditor(style, drawer, parts);
        benchmark::DoNotOptimize(target.GetPixels());
    }
}
BENCHMARK(BM_DrawEditor)->Unit(benchmark::kMillisecond);

// The same rectangles as nine-part blits of a 16 x 16 image with 4-pixel corners.
void BM_NinePartReference(benchmark::State& state)
{
    ZpBitmap image(ZpSize{16, 16}, false);
    image.Fill(ZpColor(0x42, 0x3A, 0x35, 0xFF));
    ZpBitmap target(ZpSize{450, 520}, false);
    ZpDrawerToZpBitmap drawer(&target);
    std::vector<Part> parts = editorParts();
    // drawEditor paints the window frame apart from the list. Here it becomes the first part, so
    // that it lies under the others and both benchmarks cover 61 rectangles.
    parts.insert(parts.begin(), Part{ZpControlType::kWindow, ZpRect(0, 0, 449, 519)});
    for (auto _ : state)
    {
        for (const Part& p : parts)
        {
            // drawEditor sets a clip for each part too, so that cost is on both sides.
            drawer.SetClipRect(p.rect);
            drawer.DrawNinePart(p.rect, image, ZpRect(0, 0, 15, 15), 4, 4, 0, 0, 0, 255, ZpColorOp(1));
        }
        benchmark::DoNotOptimize(target.GetPixels());
    }
}
BENCHMARK(BM_NinePartReference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
