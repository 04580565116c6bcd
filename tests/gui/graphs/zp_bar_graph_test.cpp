// The bar graph: bars set by clicks and drags, clamped to the range, nothing below 4 pixels a bar,
// and the golden picture of an editor with axes, grid, labels and bars.
#include "zp_graph_editor_fixture.h"

#include "gui/controls/zp_static_axis.h"
#include "gui/graphs/zp_bar_graph.h"

#include <cmath>

namespace {

class ZpBarGraphTest : public ZpGraphEditorTest
{
protected:
    // An editor with a bar graph over values, count steps.
    void MakeBars(int32_t width, int32_t count, double minimum, double maximum, double base)
    {
        MakeEditor(width, 200);
        steps = count;
        bars.mValues = values;
        bars.mCount = &steps;
        bars.mMinimum = minimum;
        bars.mMaximum = maximum;
        bars.mBase = base;
        bars.mChangeEvent.Connect(&counter, &ZpNotifyCounterGraph::OnNotify);
        editor->AddGraph(&bars, false);
        Show();
    }
    // Window x of the middle of bar i; the row of value v (editor coordinates).
    int32_t BarX(int32_t i) const
    {
        const ZpRect& p = editor->GetPlotRect();
        const double w = double(p.right - p.left + 1) / steps;
        return p.left + int32_t((i + 0.5) * w);
    }
    struct ZpNotifyCounterGraph : ZpEventTarget
    {
        void OnNotify(const ZpOnNotifyParams&) { ++count; }
        int32_t count = 0;
    };

    float values[32] = {};
    int32_t steps = 0;
    ZpStepSequencerBarGraph bars;
    ZpNotifyCounterGraph counter;
};

} // namespace

TEST_F(ZpBarGraphTest, ClicksAndDragsSetTheBarsUnderThePointer)
{
    MakeBars(300, 8, 0.0, 1.0, 0.0);
    const ZpRect& p = editor->GetPlotRect();
    const int32_t H = p.bottom - p.top + 1;
    // The value under the pointer: minimum + (B - py) / kv with kv = H pixels per unit.
    const int32_t row = p.bottom - H / 4;
    Mouse(ZpSystemEvent::kLeftDown, BarX(2), row, kZpModifierLeftButton);
    EXPECT_NEAR(values[2], double(H / 4) / H, 1e-6);
    EXPECT_EQ(counter.count, 1) << "posted, delivered by the pump";
    // Dragging across bars 3 to 5, beyond the top and the bottom of the plot.
    Mouse(ZpSystemEvent::kMouseMove, BarX(3), p.top - 40, kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kMouseMove, BarX(5), p.bottom + 40, kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kLeftUp, BarX(5), p.bottom + 40);
    EXPECT_EQ(values[3], 1.0f) << "clamped to the maximum";
    EXPECT_EQ(values[4], 0.0f) << "skipped by the fast move";
    EXPECT_EQ(values[5], 0.0f) << "clamped to the minimum";
    EXPECT_EQ(counter.count, 3);
    // Moves without the button change nothing.
    Mouse(ZpSystemEvent::kMouseMove, BarX(6), row);
    EXPECT_EQ(values[6], 0.0f);
}

TEST_F(ZpBarGraphTest, IndexesTruncateTowardZeroAndOutsideClicksAreConsumed)
{
    MakeBars(300, 8, -1.0, 1.0, 0.0);
    const ZpRect& p = editor->GetPlotRect();
    const double w = double(p.right - p.left + 1) / steps;
    const int32_t y = (p.top + p.bottom) / 2 - 20;
    // Less than one bar left of the first bar: the first bar (the plot's left margin is 41 pixels).
    Mouse(ZpSystemEvent::kLeftDown, p.left - int32_t(w / 2), y, kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kLeftUp, p.left - int32_t(w / 2), y);
    EXPECT_GT(values[0], 0.0f);
    EXPECT_EQ(counter.count, 1);
    // A graph after the bars sees nothing of a press right of the last bar: the bars consume it.
    std::vector<int32_t> log;
    ZpRecordingGraph after(9, &log);
    editor->AddGraph(&after, false);
    Mouse(ZpSystemEvent::kLeftDown, p.right + 2, y, kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kLeftUp, p.right + 2, y);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(log, (std::vector<int32_t>{9})) << "only the release passes";
}

TEST_F(ZpBarGraphTest, BarsNarrowerThanFourPixelsNeitherPaintNorTakeInput)
{
    // 32 steps in about 100 pixels.
    MakeBars(150, 32, 0.0, 1.0, 0.0);
    ASSERT_LT(double(editor->GetPlotRect().right - editor->GetPlotRect().left + 1) / 32, 4.0);
    std::vector<int32_t> log;
    ZpRecordingGraph after(9, &log);
    editor->AddGraph(&after, false);
    const ZpRect& p = editor->GetPlotRect();
    Mouse(ZpSystemEvent::kLeftDown, p.left + 5, p.top + 5, kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kLeftUp, p.left + 5, p.top + 5);
    EXPECT_EQ(log, (std::vector<int32_t>{9, 9})) << "the click passes to the next graph";
    for (float v : values)
        EXPECT_EQ(v, 0.0f);
    // No steps at all.
    steps = 0;
    Mouse(ZpSystemEvent::kLeftDown, p.left + 5, p.top + 5, kZpModifierLeftButton);
    EXPECT_EQ(counter.count, 0);
    Mouse(ZpSystemEvent::kLeftUp, p.left + 5, p.top + 5);
}

TEST_F(ZpBarGraphTest, BarsGrowBothWaysFromTheBase)
{
    MakeBars(300, 4, -1.0, 1.0, 0.0);
    values[0] = 0.5f;
    values[1] = -0.5f;
    bars.mOwnColor = ZpColor(0, 0, 255, 255);
    editor->Invalidate();
    ZpBitmap buffer;
    Capture(buffer);
    const ZpRect& p = editor->GetPlotRect();
    const int32_t ox = editor->GetOriginX(), oy = editor->GetOriginY();
    const int32_t middle = (p.top + p.bottom) / 2, quarter = (p.bottom - p.top) / 4;
    auto red = [&](int32_t bar, int32_t y) { return buffer.GetPixel(ox + BarX(bar), oy + y).r; };
    const uint8_t empty = red(2, middle - quarter / 2);
    EXPECT_GT(red(0, middle - quarter / 2), empty + 20) << "positive: up from the middle";
    EXPECT_LT(red(0, middle + quarter / 2), empty + 20);
    EXPECT_GT(red(1, middle + quarter / 2), empty + 20) << "negative: down from the middle";
    EXPECT_LT(red(1, middle - quarter / 2), empty + 20);
}

TEST_F(ZpBarGraphTest, EditorWithAxesGridLabelsAndBarsMatchesTheGolden)
{
    ZpControl* root = MakeWindow(360, 420);
    root->SetControlType(int32_t(ZpControlType::kPanel));
    // Frequency by gain, both axes from renderers, right labels on.
    auto* curves = new ZpGraphEditor(root, ZpString("curves"));
    curves->SetPosition(8, 12);
    curves->SetSize(344, 180);
    ZpAxisRendererFrequencyLog frequency(std::log10(20.0), std::log10(20000.0));
    ZpAxisRendererVolumedBValues gain(-24, 24, 6, true);
    curves->mXAxisRenderer = &frequency;
    curves->mYAxisRenderer = &gain;
    curves->SetSetting(ZpGraphEditor::kRightLabels, true);
    curves->mSecondaryYMinimum = -1.0;
    curves->mSecondaryYMaximum = 1.0;
    // Steps in the default labels and grid.
    editor = new ZpGraphEditor(root, ZpString("steps"));
    editor->SetPosition(8, 228);
    editor->SetSize(344, 180);
    steps = 12;
    for (int32_t i = 0; i < steps; ++i)
        values[i] = float(std::sin(i * 0.6));
    bars.mValues = values;
    bars.mCount = &steps;
    bars.mMinimum = -1.0;
    bars.mMaximum = 1.0;
    editor->AddGraph(&bars, false);
    Show();
    ZpBitmap buffer;
    Capture(buffer);
    ZpExpectGoldenIn(buffer, "graphs", "graph_editors");
    curves->mXAxisRenderer = nullptr;
    curves->mYAxisRenderer = nullptr;
}
