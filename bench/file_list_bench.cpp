// A file list over a folder of 5,000 files with the default style pack on the headless window
// system: loading the folder (listing, filtering, sorting) and drawing the first page, in
// microseconds; beside it, a plain directory listing of the same folder through the C++ library,
// timed in the same run, and the ratio of the two.
#include "gui/lists/files/zp_file_list_box.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/zp_window_system_headless.h"
#include "gui/window/zp_windows.h"
#include "io/zp_stream.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kFiles = 5000;

const std::vector<uint8_t>& PackBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream in(ZP_DEFAULT_STYLE_PACK_PATH, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

// The folder, made once: every fifth file has another extension, so the filter has work.
const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        std::filesystem::path p = std::filesystem::temp_directory_path() / "zp_bench_file_list";
        std::filesystem::remove_all(p);
        std::filesystem::create_directories(p);
        for (int32_t i = 0; i < kFiles; ++i)
            std::ofstream(p / ("Preset " + std::to_string((i * 7919) % kFiles) + (i % 5 == 0 ? ".txt" : ".xml")));
        return p;
    }();
    return folder;
}

struct Scene
{
    Scene()
    {
        auto* style = new ZpTexturedStyle;
        ZpMemoryStream stream;
        stream.AttachBuffer(PackBytes().data(), int32_t(PackBytes().size()));
        style->LoadResources(stream);
        ws = new ZpWindowSystemHeadless;
        windows = std::make_unique<ZpWindows>(style, ws);
        ZpSetWindows(windows.get());
        window = std::make_unique<ZpControl>(nullptr, ZpString("bench"));
        window->SetSize(320, 420);
        window->SetFlag(ZpControl::kAutoSaveState, false);
        list = new ZpFileListBox(window.get(), ZpString("files"), false, true);
        list->SetPosition(10, 10);
        list->SetSize(300, 400);
        window->CreateWindow(nullptr, true);
        window->ShowWindowTree();
        ws->PumpMessages();
        auto* filter = new ZpFileFilter;
        filter->description = ZpString("XML");
        filter->extensions.Add(ZpString("xml"));
        filters.Add(filter);
    }
    ~Scene()
    {
        window.reset();
        ZpSetWindows(nullptr);
    }
    ZpWindowSystemHeadless* ws;
    std::unique_ptr<ZpWindows> windows;
    std::unique_ptr<ZpControl> window;
    ZpFileListBox* list = nullptr;
    ZpFileFilterList filters;
};

// The reference: the names of the folder listed and sorted by the C++ library.
double PlainListingMicroseconds()
{
    const int32_t runs = 20;
    size_t count = 0;
    auto start = std::chrono::steady_clock::now();
    for (int32_t r = 0; r < runs; ++r)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Folder()))
            if (entry.is_regular_file() && entry.path().extension() == ".xml")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        count += names.size();
    }
    benchmark::DoNotOptimize(count);
    std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / runs;
}

void BM_FileListLoadAndDraw(benchmark::State& state)
{
    Scene scene;
    const ZpString path = ZpString::FromUTF8(Folder().generic_string());
    const double reference = PlainListingMicroseconds();
    int64_t loads = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        scene.list->LoadDirectory(path, &scene.filters);
        scene.ws->UpdateWindow(scene.window.get());
        ++loads;
    }
    std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    if (scene.list->GetItemCount() != kFiles - kFiles / 5)
        state.SkipWithError("the list does not hold the filtered files");
    const double perLoad = elapsed.count() / double(std::max<int64_t>(loads, 1));
    state.counters["files"] = scene.list->GetItemCount();
    state.counters["us_per_load"] = perLoad;
    state.counters["plain_listing_us"] = reference;
    state.counters["ratio"] = perLoad / reference;
}
BENCHMARK(BM_FileListLoadAndDraw)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
