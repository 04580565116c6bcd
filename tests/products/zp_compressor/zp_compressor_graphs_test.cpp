// The compressor's curve and level graphs in a graph editor with the square-root amplitude axes,
// against the law and in golden pictures.
#include "products/zp_compressor/zp_compressor_graphs.h"

#include "gui/controls/zp_static_axis.h"
#include "gui/graphs/zp_graph_editor_fixture.h"
#include "products/zp_compressor/zp_compressor_effect.h"
#include "support/zp_product_fixture.h"

#include <cmath>
#include <functional>

namespace {

using C = ZpCompressorAudioEffectPlugin;

class ZpCompressorGraphsTest : public ZpGraphEditorTest
{
protected:
    void SetUp() override
    {
        ZpGraphEditorTest::SetUp();
        plugin = ZpMakeProduct("ZpCompressor", &ZpCompressorAudioEffectPluginInterface);
    }
    void TearDown() override
    {
        ZpGraphEditorTest::TearDown();
        plugin.reset();
    }
    C& Compressor() { return ZpProductOf<C>(*plugin); }
    // The editor with both axes in dB on the square-root scale and the two graphs, shown.
    void ShowGraphs(int32_t extraHeight = 0, const std::function<void(ZpControl*)>& addBelow = {})
    {
        MakeEditor(280, 280);
        if (addBelow)
        {
            editor->GetParent()->SetSize(296, 328 + extraHeight);
            addBelow(editor->GetParent());
        }
        editor->mXAxisRenderer = &xAxis;
        editor->mYAxisRenderer = &yAxis;
        editor->SetXFormatter(&ZpCompressorSquareLevelText);
        editor->SetYFormatter(&ZpCompressorSquareLevelText);
        shape = std::make_unique<ZpCompressorShapeGraph>(Compressor());
        level = std::make_unique<ZpCompressorLevelGraph>(Compressor());
        level->mOwnColor = ZpColor(0, 0, 255, 255);
        editor->AddGraph(shape.get(), true);
        editor->AddGraph(level.get(), false);
        Show();
    }
    void Load(const std::string& records)
    {
        ZpLoadProductXml(*plugin, "<settings halfgain=\"0\" amplituderatio=\"0\" " + records + "/>");
    }

    std::unique_ptr<ZpProductAdapter> plugin;
    ZpAxisRendererVolumedB xAxis{0};
    ZpAxisRendererVolumedB yAxis{0};
    std::unique_ptr<ZpCompressorShapeGraph> shape;
    std::unique_ptr<ZpCompressorLevelGraph> level;
};

} // namespace

// Column by column the curve's top edge lies where the level function puts it: the diagonal up to
// the threshold's column and flatter beyond; with Maximize it reaches the top right corner.
TEST_F(ZpCompressorGraphsTest, CurveFollowsTheLevelFunction)
{
    for (const char* settings : {"", "parametermaximize=\"1\" parameterratio=\"4\" parameterkneemodeEnum=\"Soft\""})
    {
        Load(settings);
        ShowGraphs();
        ZpBitmap buffer;
        Capture(buffer);
        const ZpRect& p = editor->GetPlotRect();
        const int32_t ox = editor->GetOriginX(), oy = editor->GetOriginY();
        // The same editor without the curve.
        shape->SetFlag(ZpGraph::kVisible, false);
        editor->Invalidate();
        ZpBitmap bare;
        Capture(bare);
        shape->SetFlag(ZpGraph::kVisible, true);
        auto same = [&](int32_t x, int32_t y) {
            const ZpColor a = buffer.GetPixel(x, y), b = bare.GetPixel(x, y);
            return a.r == b.r && a.g == b.g && a.b == b.b;
        };
        int32_t checked = 0;
        for (int32_t column = p.left + 4; column <= p.right - 4; column += 9)
        {
            const double u = editor->XFromPixel(column);
            const double y = std::sqrt(Compressor().LevelAt(u * u));
            const int32_t row = editor->PixelFromY(y);
            // Nothing of the curve two rows above its value; the curve or its fill at and below it.
            EXPECT_TRUE(same(ox + column, oy + row - 2)) << settings << " column " << column;
            EXPECT_FALSE(same(ox + column, oy + row + 2)) << settings << " column " << column;
            checked++;
        }
        EXPECT_GT(checked, 20);
        ZpExpectGoldenIn(buffer, "products", std::string("compressor_curve") + (*settings != 0 ? "_maximize" : ""));
        editor->mXAxisRenderer = editor->mYAxisRenderer = nullptr;
        window.reset();
        Pump();
    }
    // The middle of the axis is the default threshold (0.5, about -12 dB): below it the diagonal.
    Load("");
    EXPECT_NEAR(std::sqrt(Compressor().LevelAt(0.2 * 0.2)), 0.2, 1e-12);
    EXPECT_LT(std::sqrt(Compressor().LevelAt(0.8 * 0.8)), 0.8);
}

// Unlinked stereo: one level line per channel at the square root of its envelope; the curve is
// hidden while the custom shape is on.
TEST_F(ZpCompressorGraphsTest, LevelLinesMarkEachDetectorAndTheCurveHidesForTheCustomShape)
{
    Load("parameterlinkchannels=\"0\" parameterattack=\"0\" parameterrelease=\"0\" parameterrmslength=\"0\"");
    std::vector<float> left(256, 0.6f), right(256, 0.15f);
    ZpRunStereo(*plugin, left, right, 256);
    ShowGraphs();
    ZpBitmap buffer;
    Capture(buffer);
    const ZpRect& p = editor->GetPlotRect();
    const int32_t ox = editor->GetOriginX(), oy = editor->GetOriginY();
    const int32_t middle = oy + p.top + 3; // above the curve
    for (double e : {0.6, 0.15})
    {
        const int32_t column = editor->PixelFromX(std::sqrt(e));
        EXPECT_GT(buffer.GetPixel(ox + column, middle).r, buffer.GetPixel(ox + column + 3, middle).r + 40) << e;
    }
    ZpExpectGoldenIn(buffer, "products", "compressor_levels_unlinked");

    Load("parametercustomshape=\"1\"");
    editor->Invalidate();
    ZpBitmap hidden;
    Capture(hidden);
    // The fill below the curve is gone.
    const int32_t column = p.left + (p.right - p.left) / 2;
    const ZpColor before = buffer.GetPixel(ox + column, oy + p.bottom - 3);
    const ZpColor after = hidden.GetPixel(ox + column, oy + p.bottom - 3);
    EXPECT_GT(before.r + before.g + before.b, after.r + after.g + after.b + 30);
    editor->mXAxisRenderer = editor->mYAxisRenderer = nullptr;
}

TEST_F(ZpCompressorGraphsTest, AxisAndPointTextsAreVolumesOfTheSquares)
{
    MakeEditor(100, 100);
    EXPECT_EQ(ZpCompressorSquareLevelText(*editor, 0.5).ToUTF8String(), "-12.0 dB");
    EXPECT_EQ(ZpCompressorSquareLevelText(*editor, 0.0).ToUTF8String(), "silence");
    ZpEnvelopeGraph graph;
    EXPECT_EQ(ZpCompressorPointText(graph, ZpEnvelopePoint(0.5, std::sqrt(0.5))).ToUTF8String(),
              "In : -12.0 dB\nOut : -6.02 dB");
}

// The output and gain-reduction meters below the curve: a -3.5 dBFS sine compressed by 4 : 1 above
// -12 dB, then the plain gain stage, whose reduction meter stays empty.
TEST_F(ZpCompressorGraphsTest, MetersShowTheOutputLevelsAndTheGainReduction)
{
    Load("parameterratio=\"4\"");
    C& c = Compressor();
    c.SetMetering(true);
    std::vector<float> left(8192), right(8192);
    for (size_t i = 0; i < left.size(); i++)
        left[i] = right[i] = static_cast<float>(0.67 * std::sin(0.05 * static_cast<double>(i)));
    ZpRunStereo(*plugin, left, right, 256);
    ZpCompressorOutputMeter* output = nullptr;
    ZpCompressorReductionMeter* reduction = nullptr;
    ShowGraphs(44, [&](ZpControl* root) {
        // The plot spans x 8 + 38 .. about 8 + 258 of the window (the editor's margins).
        auto* axis = new ZpStaticAxis(root, ZpString("dBaxis"), &xAxis);
        axis->SetPosition(8, 322);
        axis->SetSize(280, 18);
        output = new ZpCompressorOutputMeter(root, ZpString("output"), false);
        output->SetPosition(8, 344);
        output->SetSize(280, 8);
        reduction = new ZpCompressorReductionMeter(root, ZpString("gainreduction"), false);
        reduction->SetPosition(8, 356);
        reduction->SetSize(280, 8);
    });
    output->Refresh(c);
    reduction->Refresh(c);
    // The fast level holds the compressed peaks (below the input's 0.67); the reduction is
    // sqrt(gain / R2) of the envelope.
    EXPECT_GT(c.GetFastLevelValue(), std::sqrt(0.3));
    EXPECT_LT(c.GetFastLevelValue(), std::sqrt(0.67));
    EXPECT_LT(c.GetGainReductionValue(), 0.99);
    ZpBitmap buffer;
    Capture(buffer);
    ZpExpectGoldenIn(buffer, "products", "compressor_meters");
    const int32_t rx = reduction->GetOriginX(), ry = reduction->GetOriginY() + 4;
    const int32_t rightEnd = reduction->GetWidth() - 12, leftEnd = 12;
    EXPECT_GT(buffer.GetPixel(rx + rightEnd, ry).r, buffer.GetPixel(rx + leftEnd, ry).r + 40);

    Load("parameterratio=\"1\"");
    ZpRunStereo(*plugin, left, right, 256);
    reduction->Refresh(c);
    EXPECT_EQ(c.GetGainReductionValue(), 2.0);
    ZpBitmap plain;
    Capture(plain);
    EXPECT_EQ(plain.GetPixel(rx + rightEnd, ry).r, plain.GetPixel(rx + leftEnd, ry).r);
    editor->mXAxisRenderer = editor->mYAxisRenderer = nullptr;
}
