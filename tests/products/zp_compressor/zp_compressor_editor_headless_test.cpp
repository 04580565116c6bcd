// The compressor inside the maker's full editor, on the headless window system: its content fills
// the product panel, the side-chain controls reach the effect, the custom shape shows while it is
// on, the meters run between CreateEditor and EditorClosed, and the default editor's golden.

#include "products/zp_compressor/zp_compressor_editor.h"

#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/styles/zp_style_golden.h"
#include "support/zp_caption_checks.h"
#include "support/zp_product_editor_fixture.h"

#include <string>
#include <vector>

namespace {

using C = ZpCompressorAudioEffectPlugin;

bool Inside(ZpControl* control, ZpControl* ancestor)
{
    for (; control != nullptr; control = control->GetParent())
        if (control == ancestor)
            return true;
    return false;
}

class CompressorEditorTest : public ZpProductEditorFixture
{
protected:
    CompressorEditorTest()
        : ZpProductEditorFixture("zp_compressor_editor_")
    {
    }
    void SetUp() override
    {
        ZpProductEditorFixture::SetUp();
        OpenCompressor();
    }
    void OpenCompressor()
    {
        Open([] { return ZpCreateProductPlugin("ZpCompressor", &ZpCompressorAudioEffectPluginInterface, 420, 500); });
    }
    C& Effect() { return ZpProductEditorFixture::Effect<C>(); }
    ZpCompressorEditor* Content() { return dynamic_cast<ZpCompressorEditor*>(Find("shapeeditor")); }
};

} // namespace

TEST_F(CompressorEditorTest, TheContentFillsTheProductPanelInOrderAndMeters)
{
    ZpControl* user = editor->GetUserControls();
    for (const char* name : {"sidechain", "enabled", "SideChainPlay", "highpass", "lowpass", "shapeeditor", "dBaxis",
                             "output", "gainreduction"})
    {
        ZpControl* control = ZpFindNamedControl(editor, name);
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
    EXPECT_EQ(ZpFindNamedControl(editor, "random"), nullptr) << "the compressor has no Random button";
    // Top to bottom: side-chain, graph, axis, output, gain reduction.
    editor->ShowWindowTree();
    Pump(300);
    std::vector<int32_t> tops;
    for (const char* name : {"sidechain", "shapeeditor", "dBaxis", "output", "gainreduction"})
        tops.push_back(ZpFindNamedControl(editor, name)->GetOriginY());
    for (size_t i = 1; i < tops.size(); i++)
        EXPECT_LT(tops[i - 1], tops[i]) << i;
    // The rows below share the graph's level scale: they span its plot, so their labels and bars
    // stand under the graph's own.
    const ZpRect& plot = content->GetPlotRect();
    ASSERT_LT(plot.left, plot.right);
    for (const char* name : {"dBaxis", "output", "gainreduction"})
    {
        ZpControl* row = Find(name);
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
        UseStyle(ZpNewScaledDefaultPackStyle(resize));
        OpenCompressor();
        editor->ShowWindowTree();
        Pump(300);
        ZpStatic* text = editor->GetCaptionBar()->GetCaptionStatic();
        ZpExpectCaptionButtonsOnThePanel(*editor, ZpWindowRectOf(*text), "editor");
        int32_t w = 0, h = 0;
        text->GetMinimalSizeStored(w, h);
        EXPECT_GE(text->GetWidth(), w) << "the caption text is cut";
        ZpControl* sideChain = Find("sidechain");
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
