// The analyzer's graphs: post-processing and display units, the column readings, peak labels at the
// right frequency, the golden pictures of curves with fills, peak labels and colour strips and of
// the sonogram, and the sonogram's history (an editor without height keeps nothing).
#include "gui/graphs/zp_graph_editor_fixture.h"

#include "dsp/kernels/zp_smoothing_kernel.h"
#include "gui/analyzer/zp_analyzer_graphs.h"
#include "gui/controls/zp_static_axis.h"

#include <cmath>

namespace {

constexpr int kN = ZpSpectralAnalyzer::kPoints;
const double kLogLow = std::log10(20.0), kLogHigh = std::log10(20000.0);

// A magnitude of db decibels.
float Db(double db)
{
    return float(std::pow(10.0, db / 20.0));
}

// A bump of height db at display point at, width in points, over a floor.
void AddBump(float* d, double at, double width, double db)
{
    for (int k = 0; k < kN; ++k)
    {
        const double x = (k - at) / width;
        d[k] = std::max(d[k], Db(db - 40.0 * x * x));
    }
}

class ZpAnalyzerGraphsTest : public ZpGraphEditorTest
{
protected:
    void SetUp() override
    {
        ZpGraphEditorTest::SetUp();
        engine.Setup(48000.0, 4096, 20000);
        engine.settings.slope = 0.0;
        engine.settings.normalize = false;
        engine.floorDb = -60.0;
    }
    // An editor over 20 Hz .. 20 kHz and -60 .. 0 dB with axes.
    void MakeAnalyzerEditor(int32_t width, int32_t height)
    {
        MakeEditor(width, height);
        editor->mXMinimum = kLogLow;
        editor->mXMaximum = kLogHigh;
        editor->mYMinimum = -60.0;
        editor->mYMaximum = 0.0;
        editor->mXAxisRenderer = &frequencyAxis;
        editor->mYAxisRenderer = &levelAxis;
    }
    void TearDown() override
    {
        if (editor != nullptr)
            editor->mXAxisRenderer = editor->mYAxisRenderer = nullptr;
        ZpGraphEditorTest::TearDown();
    }

    ZpSpectralAnalyzerAdvancedEngine engine;
    ZpAxisRendererFrequencyLog frequencyAxis{kLogLow, kLogHigh};
    ZpAxisRendererVolumedBValues levelAxis{-60.0, 0.0, 10.0, true};
};

// A sonogram whose spectra come from the test.
class ScriptedSonogram : public ZpSonogramGraph
{
public:
    using ZpSonogramGraph::ZpSonogramGraph;
    void GetData(float* out) override { std::copy(next, next + kN, out); }
    float next[kN] = {};
};

} // namespace

TEST_F(ZpAnalyzerGraphsTest, PostProcessingTiltsScalesAndSmoothsAndDisplayValuesRunFromFloorToZeroDb)
{
    ZpSpectrumCurveGraph graph(engine, static_cast<const float*>(nullptr));
    float d[kN];
    // Slope 3 dB per octave: point 0 unchanged, the last point 3 dB x log2(1000) x 1023/1024 up.
    std::fill(d, d + kN, 1.0f);
    engine.settings.slope = 3.0;
    engine.settings.gain = -6.0;
    graph.PostProcess(d);
    EXPECT_NEAR(20.0 * std::log10(d[0]), -6.0, 1e-4);
    EXPECT_NEAR(20.0 * std::log10(d[kN - 1]), -6.0 + 3.0 * std::log2(1000.0) * 1023.0 / 1024.0, 1e-3);
    // Smoothing spreads an impulse and keeps a flat curve flat; the maximum-preserving form keeps
    // the impulse's height.
    engine.settings.slope = 0.0;
    engine.settings.gain = 0.0;
    ZpSmoothingKernel kernel(10.0);
    graph.smoothing = &kernel;
    for (const bool maximized : {false, true})
    {
        engine.settings.maximizedSmoothing = maximized;
        std::fill(d, d + kN, 0.5f);
        graph.PostProcess(d);
        EXPECT_NEAR(d[0], 0.5f, 1e-5) << maximized;
        EXPECT_NEAR(d[500], 0.5f, 1e-5) << maximized;
        std::fill(d, d + kN, 0.0f);
        d[500] = 1.0f;
        graph.PostProcess(d);
        EXPECT_GT(d[505], 0.0f) << maximized;
        if (maximized)
            EXPECT_NEAR(d[500], 1.0f, 1e-5);
        else
            EXPECT_LT(d[500], 0.5f);
    }
    // Display units: 0 dB reads 1, the floor 0, silence and non-finite values far below.
    const float in[6] = {1.0f, Db(-60.0), Db(-30.0), 0.0f, NAN, INFINITY};
    float all[kN] = {}, values[kN] = {};
    std::copy(in, in + 6, all);
    graph.ToDisplayValues(all, values);
    EXPECT_NEAR(values[0], 1.0f, 1e-5);
    EXPECT_NEAR(values[1], 0.0f, 1e-5);
    EXPECT_NEAR(values[2], 0.5f, 1e-5);
    for (int k = 3; k < 6; ++k)
        EXPECT_NEAR(values[k], (-200.0 + 60.0) / 60.0, 1e-5) << k;
}

TEST_F(ZpAnalyzerGraphsTest, ColumnsReadLinearlyNearbyOrTheMaximumOfTheirPoints)
{
    MakeAnalyzerEditor(600, 200);
    Show();
    ZpSpectrumCurveGraph graph(engine, static_cast<const float*>(nullptr));
    float v[kN] = {};
    v[600] = 1.0f;
    // Zoomed far in (< 1 point a pixel): linear between neighbours.
    editor->mXFrom = 0.5, editor->mXTo = 0.6;
    graph.SetupInterpolator(*editor);
    EXPECT_NEAR(graph.Interpolate(v, 599.5 / 1023.0), 0.5f, 1e-4);
    // Full view, 1024 points over 521 pixels: the larger of two neighbours.
    editor->mXFrom = 0.0, editor->mXTo = 1.0;
    graph.SetupInterpolator(*editor);
    EXPECT_EQ(graph.Interpolate(v, 599.2 / 1023.0), 1.0f);
    EXPECT_EQ(graph.Interpolate(v, 601.2 / 1023.0), 0.0f);
    // About 25 points a column (a 41-pixel plot): the maximum within 12 points keeps the narrow peak.
    editor->SetSize(120, 200);
    editor->Relayout();
    Pump();
    graph.SetupInterpolator(*editor);
    EXPECT_EQ(graph.Interpolate(v, 611.0 / 1023.0), 1.0f);
    EXPECT_EQ(graph.Interpolate(v, 580.0 / 1023.0), 0.0f);
}

TEST_F(ZpAnalyzerGraphsTest, PeakLabelsSitAtTheToneFrequencyLoudestFirstAtMostFour)
{
    MakeAnalyzerEditor(500, 240);
    float spectrum[kN];
    std::fill(spectrum, spectrum + kN, Db(-55.0));
    // Tones centred on display points 300 and 700, 20 dB apart, and three more of which the
    // quietest falls out of the four labels; one at 500 with a louder right neighbour.
    spectrum[300] = Db(-3.0), spectrum[299] = spectrum[301] = Db(-15.0);
    spectrum[700] = Db(-23.0), spectrum[699] = spectrum[701] = Db(-35.0);
    spectrum[500] = Db(-10.0), spectrum[501] = Db(-12.0), spectrum[499] = spectrum[502] = Db(-30.0);
    spectrum[900] = Db(-12.0), spectrum[100] = Db(-18.0);
    ZpSpectrumCurveGraph graph(engine, spectrum);
    graph.showPeaks = true;
    graph.showColorValues = false;
    editor->AddGraph(&graph, false);
    Show();
    ZpBitmap buffer;
    Capture(buffer);
    ASSERT_EQ(graph.peakCount, 4);
    const int32_t order[4] = {300, 500, 900, 100};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(graph.peakPoints[i], order[i]) << i;
    const float* f = engine.GetMainMap().frequency;
    // A symmetric peak reads its own point's frequency; one with a louder right neighbour reads
    // between the two points.
    EXPECT_NEAR(graph.peakFrequencies[0], f[300], f[300] * 1e-6);
    EXPECT_GT(graph.peakFrequencies[1], f[500] * 1.0001);
    EXPECT_LT(graph.peakFrequencies[1], std::sqrt(double(f[500]) * f[501]));
    EXPECT_NEAR(ZpInterpolatePeakFrequency(engine.GetMainMap(), graph.values, 700), f[700], f[700] * 1e-6);
}

TEST_F(ZpAnalyzerGraphsTest, CurvesWithFillsPeakLabelsAndColourStripsMatchTheGolden)
{
    MakeAnalyzerEditor(520, 260);
    engine.settings.colors[0] = 0x00000000u;
    float average[kN], maximum[kN];
    for (int k = 0; k < kN; ++k)
    {
        // A falling noise floor with bumps at about 100 Hz, 1 kHz and 6 kHz.
        average[k] = Db(-35.0 - 15.0 * k / kN + 3.0 * std::sin(k * 0.37));
        maximum[k] = Db(-30.0 - 12.0 * k / kN + 2.0 * std::sin(k * 0.23));
    }
    AddBump(average, 0.23 * 1023, 4.0, -6.0);
    AddBump(average, 0.566 * 1023, 3.0, -18.0);
    AddBump(average, 0.826 * 1023, 6.0, -26.0);
    AddBump(maximum, 0.566 * 1023, 8.0, -10.0);
    ZpSpectrumCurveGraph first(engine, average), second(engine, maximum);
    first.mOwnColor = ZpColor(172, 0, 0, 255); // blue
    first.showPeaks = true;
    first.colorRow = 0;
    second.mOwnColor = ZpColor(0, 0, 172, 255); // red
    second.fill = false;
    second.colorRow = 1;
    second.mOpacity = 0.8f;
    editor->AddGraph(&second, false);
    editor->AddGraph(&first, false);
    Show();
    ZpBitmap buffer;
    Capture(buffer);
    EXPECT_EQ(first.peakCount, 3);
    ZpExpectGoldenIn(buffer, "analyzer", "analyzer_curves");
}

TEST_F(ZpAnalyzerGraphsTest, SonogramFillsFromTheTopThenScrollsAndMatchesTheGolden)
{
    MakeAnalyzerEditor(400, 150);
    engine.settings.colors[0] = 0xFF000000u;
    ScriptedSonogram sonogram(engine, engine.mainAnalysis);
    editor->AddGraph(&sonogram, false);
    // Nothing is queued before the first paint gives the history its rows.
    sonogram.OnSpectrum(engine.mainAnalysis);
    EXPECT_EQ(sonogram.GetPendingCount(), 0);
    Show();
    const int32_t rows = editor->GetPlotRect().bottom - editor->GetPlotRect().top + 1;
    ASSERT_EQ(sonogram.GetRowCount(), rows);
    // A tone gliding upwards over a noise floor, one spectrum per line; the queue holds 256.
    const int32_t lines = rows + 40;
    for (int32_t line = 0; line < lines; ++line)
    {
        std::fill(sonogram.next, sonogram.next + kN, Db(-50.0 + 8.0 * std::sin(line * 0.2)));
        AddBump(sonogram.next, 200.0 + 5.0 * line, 6.0, -3.0 - (line % 30));
        sonogram.OnSpectrum(engine.mainAnalysis);
    }
    EXPECT_EQ(sonogram.GetPendingCount(), lines);
    editor->Invalidate();
    ZpBitmap buffer;
    Capture(buffer);
    EXPECT_EQ(sonogram.GetPendingCount(), 0);
    EXPECT_EQ(sonogram.GetWritePosition(), lines - rows) << "wrapped once";
    ZpExpectGoldenIn(buffer, "analyzer", "analyzer_sonogram");
    for (int32_t i = 0; i < 300; ++i)
        sonogram.OnSpectrum(engine.mainAnalysis);
    EXPECT_EQ(sonogram.GetPendingCount(), ZpSonogramGraph::kMaxPending) << "the rest dropped";
    editor->Invalidate();
    Capture(buffer);
    EXPECT_EQ(sonogram.GetWritePosition(), (lines + ZpSonogramGraph::kMaxPending) % rows);
    // A new height restarts the image from the top with empty rows.
    editor->SetSize(400, 120);
    editor->Relayout();
    Capture(buffer);
    EXPECT_EQ(sonogram.GetRowCount(), editor->GetPlotRect().bottom - editor->GetPlotRect().top + 1);
    EXPECT_EQ(sonogram.GetWritePosition(), 0);
    sonogram.ClearHistory();
    EXPECT_EQ(sonogram.GetRowCount(), 0);
}

TEST_F(ZpAnalyzerGraphsTest, SonogramWithoutHeightKeepsAndDrawsNothing)
{
    MakeAnalyzerEditor(300, 120);
    ScriptedSonogram sonogram(engine, engine.mainAnalysis);
    editor->AddGraph(&sonogram, false);
    Show();
    ASSERT_GT(sonogram.GetRowCount(), 0);
    sonogram.OnSpectrum(engine.mainAnalysis);
    // Folded down to nothing: the paint neither keeps rows nor divides by their count.
    editor->SetSize(300, 0);
    editor->Relayout();
    ZpBitmap buffer;
    Capture(buffer);
    ZpDrawer drawer;
    sonogram.Paint(*editor, drawer);
    EXPECT_LE(editor->GetPlotRect().bottom - editor->GetPlotRect().top + 1, 0);
    editor->SetSize(300, 120);
    editor->Relayout();
    Capture(buffer);
    EXPECT_GT(sonogram.GetRowCount(), 0);
}

// Two tones a third apart in one curve and one a step away in a second curve, under an opaque
// sonogram: every label is drawn above the sonogram, inside the plot, and none meets another.
TEST_F(ZpAnalyzerGraphsTest, PeakLabelsOfCloseTonesDoNotOverlapAndLieAboveTheSonogram)
{
    MakeAnalyzerEditor(420, 220);
    engine.settings.colors[0] = 0xFF000000u;
    const float* f = engine.GetMainMap().frequency;
    auto pointOf = [&](double hz) {
        int32_t best = 1;
        for (int32_t k = 1; k < kN - 1; ++k)
            if (std::abs(std::log(f[k] / hz)) < std::abs(std::log(f[best] / hz)))
                best = k;
        return best;
    };
    float first[kN], second[kN];
    std::fill(first, first + kN, Db(-55.0));
    std::fill(second, second + kN, Db(-55.0));
    AddBump(first, pointOf(278.0), 1.5, -6.0);
    AddBump(first, pointOf(330.0), 1.5, -8.0);
    AddBump(second, pointOf(300.0), 1.5, -7.0);
    ZpSpectrumCurveGraph a(engine, first), b(engine, second);
    for (ZpSpectrumCurveGraph* g : {&a, &b})
    {
        g->showPeaks = true;
        g->showColorValues = false;
        g->mOwnColor = ZpColor(172, 0, 0, 255);
    }
    ScriptedSonogram sonogram(engine, engine.mainAnalysis);
    ZpPeakLabelsGraph labels;
    labels.Add(a);
    labels.Add(b);
    editor->AddGraph(&labels, false);
    editor->AddGraph(&sonogram, false);
    editor->AddGraph(&a, false);
    editor->AddGraph(&b, false);
    Show();
    // The sonogram's history filled with a loud floor: it covers the plot.
    for (int32_t line = 0; line < 300; ++line)
    {
        std::fill(sonogram.next, sonogram.next + kN, Db(-2.0));
        sonogram.OnSpectrum(engine.mainAnalysis);
    }
    editor->Invalidate();
    ZpBitmap buffer;
    Capture(buffer);
    ASSERT_GE(a.peakCount, 2);
    ASSERT_GE(b.peakCount, 1);
    std::vector<ZpRect> boxes;
    for (ZpSpectrumCurveGraph* g : {&a, &b})
        for (int32_t r = 0; r < std::min(g->peakCount, 2); ++r)
            if (g->peakBoxes[r].right >= g->peakBoxes[r].left)
                boxes.push_back(g->peakBoxes[r]);
    // The three tones' labels all find a place.
    EXPECT_EQ(boxes.size(), 3u);
    const ZpRect& plot = editor->GetPlotRect();
    const ZpColor sonogramColor =
        buffer.GetPixel(editor->GetOriginX() + plot.right - 2, editor->GetOriginY() + plot.bottom - 2);
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        const ZpRect& r = boxes[i];
        EXPECT_TRUE(r.left >= plot.left && r.top >= plot.top && r.right <= plot.right && r.bottom <= plot.bottom)
            << i << ": (" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
        const ZpColor corner = buffer.GetPixel(editor->GetOriginX() + r.left, editor->GetOriginY() + r.top);
        EXPECT_FALSE(corner.r == sonogramColor.r && corner.g == sonogramColor.g && corner.b == sonogramColor.b)
            << i << ": under the sonogram";
        for (size_t j = i + 1; j < boxes.size(); ++j)
        {
            const ZpRect& s = boxes[j];
            EXPECT_FALSE(r.left <= s.right && s.left <= r.right && r.top <= s.bottom && s.top <= r.bottom) << i << " meets " << j;
        }
    }
}
