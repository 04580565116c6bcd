// Opening the test product's full editor (the tree built, laid out in the default style pack and
// painted once) and switching its preset slot, each beside opening the product's parameters panel
// alone (the adapter's own editor) in the same run; "ratio" is ours over the panel's. The editor's
// goal: open in under 100 ms.
#include "gui/styles/stml/zp_stml.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/zp_window_system_headless.h"
#include "gui/window/zp_windows.h"
#include "io/zp_stream.h"
#include "plugin/editor/zp_plugin_editor.h"
#include "plugin/framework/zp_maker_plugin.h"
#include "tests/plugin/test_product/zp_test_product.h"

#include "zp_bench_pair.h"

#include <fstream>
#include <iterator>
#include <memory>

namespace {

// Sets up a headless window system with two instances of the test product, one with the editor
// builder and one without, and times both. Open takes either instance through a new editor, a
// paint and its messages, and Pump drains what is left. ReportPairs builds one Scene for both
// comparisons and combines their results, while BM_FullEditorOpen builds its own. A Scene
// registers its windows globally, so two must not be alive together.
struct Scene
{
    Scene()
    {
        // A local static, so the file is read once however many Scenes are built, and the bytes
        // outlive every stream attached to them.
        static const std::vector<uint8_t> pack = [] {
            std::ifstream in(ZP_DEFAULT_STYLE_PACK_PATH, std::ios::binary);
            return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }();
        ZpRegisterSTMLContent();
        auto* style = new ZpTexturedStyle;
        ZpMemoryStream stream;
        stream.AttachBuffer(pack.data(), int32_t(pack.size()));
        style->LoadResources(stream);
        ws = new ZpWindowSystemHeadless;
        windows = std::make_unique<ZpWindows>(style, ws);
        ZpSetWindows(windows.get());
        full = MakePlugin(true);
        panel = MakePlugin(false);
    }
    ~Scene()
    {
        // Both plug-ins go while the windows are still registered, and the messages they leave are
        // pumped before the global pointer is cleared. The windows member is destroyed only after
        // this body.
        full.reset();
        panel.reset();
        Pump();
        ZpSetWindows(nullptr);
    }
    static std::unique_ptr<ZpZephaneAudioEffectPlugin> MakePlugin(bool fullEditor)
    {
        auto plugin =
            std::make_unique<ZpZephaneAudioEffectPlugin>("ZpTestProduct", &ZpTestProductAudioEffectPluginInterface);
        plugin->Initialize("Zephane", 450, 300);
        if (fullEditor)
            plugin->SetEditorBuilder(&ZpPluginEditor::Build);
        return plugin;
    }
    void Pump()
    {
        // Stops at the first pass that handles nothing; the limit of 50 keeps a window that posts
        // messages endlessly from hanging the run.
        for (int i = 0; i < 50; ++i)
            if (ws->PumpMessages() == 0)
                break;
    }
    // A new tree, its window, its layout and its first paint.
    void Open(ZpZephaneAudioEffectPlugin& plugin)
    {
        // Without this, EnsureEditor could keep the existing tree and the timing would miss the
        // build.
        plugin.DestroyEditor();
        plugin.EnsureEditor();
        ZpControl* editor = plugin.GetEditorControl();
        editor->ShowWindowTree();
        ws->UpdateWindow(editor);
        Pump();
    }

    ZpWindowSystemHeadless* ws = nullptr;
    std::unique_ptr<ZpWindows> windows;
    std::unique_ptr<ZpZephaneAudioEffectPlugin> full;
    std::unique_ptr<ZpZephaneAudioEffectPlugin> panel;
};

bool ReportPairs()
{
    Scene scene;
    const int rounds = 15;
    const ZpBench::PairResult open =
        ZpBench::RunPair([&] { scene.Open(*scene.full); }, [&] { scene.Open(*scene.panel); }, rounds, 3);
    bool ok = ZpBench::ReportPair("full editor open", "parameters panel open", open, {1, 1e3, "ms"},
                                  ZpPluginEditor::Of(*scene.full) != nullptr);
    // mOurs is in seconds: 0.042 prints as 42.00 ms and meets the 0.1 limit. A missed goal is only
    // printed; it does not change ok.
    std::printf("full editor open: %.2f ms (goal < 100 ms%s)\n", open.mOurs * 1e3, open.mOurs < 0.1 ? "" : ", MISSED");
    // Opened once more so that the pointer taken next belongs to a live editor. It stays valid
    // during the rounds because the reference side reopens only the panel.
    scene.Open(*scene.full);
    ZpPluginEditor* editor = ZpPluginEditor::Of(*scene.full);
    int slot = 0;
    const ZpBench::PairResult switching = ZpBench::RunPair(
        [&] {
            // Alternates 1, 0, 1, so each call asks for a different slot than the call before.
            slot ^= 1;
            editor->SelectSlot(slot);
            scene.ws->UpdateWindow(editor);
            scene.Pump();
        },
        [&] { scene.Open(*scene.panel); }, rounds, 5);
    // ok comes last in the expression so that this pair is reported even when the first one
    // failed.
    ok = ZpBench::ReportPair("slot switch", "parameters panel open", switching, {1, 1e3, "ms"},
                             scene.full->GetCurrentSlot() == slot) &&
         ok;
    return ok;
}

void BM_FullEditorOpen(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        scene.Open(*scene.full);
}
BENCHMARK(BM_FullEditorOpen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return ZpBench::RunPairsAndBenchmarks(argc, argv, ReportPairs);
}
