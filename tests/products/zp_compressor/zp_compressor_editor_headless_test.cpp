// The compressor inside the maker's full editor, on the headless window system: its content fills
// the product panel, the side-chain controls reach the effect, the custom shape shows while it is
// on, the meters run between CreateEditor and EditorClosed, and the default editor's golden.

#include "products/zp_compressor/zp_compressor_editor.h"

#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/styles/zp_style_golden.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"
#include "plugin/editor/zp_plugin_editor.h"
#include "products/common/zp_product_factory.h"
#include "support/zp_app_data_folder.h"
#include "support/zp_caption_checks.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using C = ZpCompressorAudioEffectPlugin;

ZpControl* FindNamed(ZpControl* control, const char* name)
{
    if (control->GetName() == ZpString(name))
        return control;
    for (int32_t i = 0; i < control->GetChildCount(); i++)
        if (ZpControl* found = FindNamed(control->GetChild(i), name))
            return found;
    return nullptr;
}

bool Inside(ZpControl* control, ZpControl* ancestor)
{
    for (; control != nullptr; control = control->GetParent())
        if (control == ancestor)
            return true;
    return false;
}

class CompressorEditorTest : public ZpAppDataFolderFixture
{
protected:
    CompressorEditorTest()
        : ZpAppDataFolderFixture("zp_compressor_editor_")
    {
    }
    void SetUp() override
    {
        ZpAppDataFolderFixture::SetUp();
        ZpRegisterSTMLContent();
        Open(ZpNewDefaultPackStyle());
    }
    // The plug-in and its editor on a window manager of that style.
    void Open(ZpStyle* style)
    {
        plugin.reset();
        ZpSetWindows(nullptr);
        delete windows;
        windows = new ZpWindows(style, nullptr);
        ZpSetWindows(windows);
        plugin.reset(dynamic_cast<ZpZephaneAudioEffectPlugin*>(
            ZpCreateProductPlugin("ZpCompressor", &ZpCompressorAudioEffectPluginInterface, 420, 500)));
        ASSERT_NE(plugin, nullptr);
        plugin->SetSampleRate(44100);
        plugin->SetMaxBlockSize(512);
        plugin->SetChannelCounts(2, 2);
        ASSERT_TRUE(plugin->EnsureEditor());
        editor = ZpPluginEditor::Of(*plugin);
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override
    {
        plugin.reset();
        ZpSetWindows(nullptr);
        delete windows;
        ZpAppDataFolderFixture::TearDown();
    }
    C& Effect() { return *static_cast<C*>(plugin->GetProduct()); }
    ZpCompressorEditor* Content() { return dynamic_cast<ZpCompressorEditor*>(FindNamed(editor, "shapeeditor")); }
    void Pump(int32_t ms)
    {
        ZpWindowSystem* ws = windows->GetWindowSystem();
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms))
        {
            ws->PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    ZpWindows* windows = nullptr;
    std::unique_ptr<ZpZephaneAudioEffectPlugin> plugin;
    ZpPluginEditor* editor = nullptr;
};

} // namespace

TEST_F(CompressorEditorTest, TheContentFillsTheProductPanelInOrderAndMeters)
{
    ZpControl* user = editor->GetUserControls();
    for (const char* name : {"sidechain", "enabled", "SideChainPlay", "highpass", "lowpass", "shapeeditor", "dBaxis",
                             "output", "gainreduction"})
    {
        ZpControl* control = FindNamed(editor, name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_TRUE(Inside(control, user)) << name;
    }
    ZpCompressorEditor* content = Content();
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->GetGraphCount(), 3);
    EXPECT_NE(dynamic_cast<ZpCompressorShapeGraph*>(content->GetGraph(0)), nullptr);
    EXPECT_EQ(content->GetGraph(1), &content->GetCustomShapeGraph());
    EXPECT_NE(dynamic_cast<ZpCompressorLevelGraph*>(content->GetGraph(2)), nullptr);
    EXPECT_TRUE(Effect().IsMetering());
    EXPECT_EQ(FindNamed(editor, "random"), nullptr) << "the compressor has no Random button";
    // Top to bottom: side-chain, graph, axis, output, gain reduction.
    editor->ShowWindowTree();
    Pump(300);
    std::vector<int32_t> tops;
    for (const char* name : {"sidechain", "shapeeditor", "dBaxis", "output", "gainreduction"})
        tops.push_back(FindNamed(editor, name)->GetOriginY());
    for (size_t i = 1; i < tops.size(); i++)
        EXPECT_LT(tops[i - 1], tops[i]) << i;
    // The rows below share the graph's level scale: they span its plot, so their labels and bars
    // stand under the graph's own.
    const ZpRect& plot = content->GetPlotRect();
    ASSERT_LT(plot.left, plot.right);
    for (const char* name : {"dBaxis", "output", "gainreduction"})
    {
        ZpControl* row = FindNamed(editor, name);
        EXPECT_EQ(row->GetOriginX(), content->GetOriginX() + plot.left) << name;
        EXPECT_EQ(row->GetOriginX() + row->GetWidth() - 1, content->GetOriginX() + plot.right) << name;
    }

    plugin->DestroyEditor();
    EXPECT_FALSE(Effect().IsMetering()) << "EditorClosed ends the meter publishing";
}

TEST_F(CompressorEditorTest, SideChainControlsReachTheEffectAndTheCustomShapeShowsWhileOn)
{
    ZpCompressorEditor* content = Content();
    ASSERT_NE(content, nullptr);
    content->GetEnableButton()->SetSwitched(true);
    content->GetHighPassTracker()->GetValue()->Set01(1.0);
    content->SideChainEdited();
    EXPECT_TRUE(Effect().GetSideChain().enabled);
    EXPECT_FALSE(Effect().GetSideChain().play);
    EXPECT_NEAR(Effect().GetSideChain().minFrequency, 20000.0, 1e-6);
    EXPECT_TRUE(Effect().IsHighPassActive());

    EXPECT_FALSE(content->GetCustomShapeGraph().HasFlag(ZpGraph::kVisible));
    Effect().GetRecord(C::kCustomShape).mBoolean.mValue = 1;
    Effect().Update();
    Effect().ProcessUpdate();
    EXPECT_TRUE(content->GetCustomShapeGraph().HasFlag(ZpGraph::kVisible));
    Effect().GetRecord(C::kCustomShape).mBoolean.mValue = 0;
    Effect().Update();
    Effect().ProcessUpdate();
    EXPECT_FALSE(content->GetCustomShapeGraph().HasFlag(ZpGraph::kVisible));
}

TEST_F(CompressorEditorTest, TheDefaultEditorMatchesTheGolden)
{
    editor->ShowWindowTree();
    Pump(600);
    ZpBitmap buffer;
    ASSERT_TRUE(windows->GetWindowSystem()->CopyWindowBitmap(editor, buffer));
    ZpExpectGoldenIn(buffer, "products", "compressor_editor");
}

// The caption strip on the style's caption panel at the user's scalings 0.75 and 2: the editor's
// buttons clear of its caption text, Bypass switching the effect, and the captioned side-chain panel
// with only its Help button (Close, Maximize and Minimize need a window).
TEST_F(CompressorEditorTest, TheCaptionButtonsStandOnThePanelsClearOfTheCaptionTexts)
{
    for (double resize : {0.75, 2.0})
    {
        SCOPED_TRACE(resize);
        Open(ZpNewScaledDefaultPackStyle(resize));
        editor->ShowWindowTree();
        Pump(300);
        ZpStatic* text = editor->GetCaptionBar()->GetCaptionStatic();
        ZpExpectCaptionButtonsOnThePanel(*editor, ZpWindowRectOf(*text), "editor");
        int32_t w = 0, h = 0;
        text->GetMinimalSizeStored(w, h);
        EXPECT_GE(text->GetWidth(), w) << "the caption text is cut";
        ZpControl* sideChain = FindNamed(editor, "sidechain");
        auto& style = static_cast<ZpTexturedStyle&>(sideChain->GetStyle());
        const ZpRect band = style.GetCaptionTextRect(*sideChain);
        const int32_t x = sideChain->GetOriginX(), y = sideChain->GetOriginY();
        const ZpRect inWindow(band.left + x, band.top + y, band.right + x, band.bottom + y);
        const std::vector<ZpButton*> panelButtons = ZpExpectCaptionButtonsOnThePanel(*sideChain, inWindow, "side-chain");
        ASSERT_EQ(panelButtons.size(), 1u);
        EXPECT_EQ(panelButtons[0]->GetName(), ZpString("Help"));

        ZpButton* bypass = editor->GetCaptionBar()->FindButton(ZpString("Bypass"));
        ASSERT_NE(bypass, nullptr);
        ZpClickInWindow(*static_cast<ZpWindowSystemHeadless*>(windows->GetWindowSystem()), *editor, *bypass);
        Pump(50);
        EXPECT_TRUE(plugin->mBypass.load());
    }
}
