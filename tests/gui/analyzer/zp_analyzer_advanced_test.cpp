// The embedded analyzer's display: which graphs show for which settings, their colours and strip
// rows, the settings element through XML text, the spectrum exchange through the clipboard (whole
// spectra only), the strip of buttons and the editor made from XML.
#include "gui/graphs/zp_graph_editor_fixture.h"

#include "gui/analyzer/zp_analyzer_advanced.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/zp_xml_clipboard.h"
#include "core/zp_shell.h"
#include "gui/controls/zp_buttons.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Exercises ZpSpectralAnalyzerAdvanced together with its graph editor, clipboard exchange and
// button strip, inside the window of the graph editor fixture. Most tests write the public
// settings, call InitProcessing to carry them into the engine and the graphs, and then read flags,
// colours, axes or spectra back. Where a spectrum is needed, samples are fed in blocks of 512
// first. Window and analyzer have separate lifetimes, so several tests close the window explicitly
// while the analyzer still exists.
constexpr int kN = ZpSpectralAnalyzer::kPoints;
constexpr double kPi = 3.14159265358979323846;

class ZpSpectralAnalyzerAdvancedTest : public ZpGraphEditorTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the analyzer's controls are then registered before a
        // test builds an analyzergraph element from XML.
        ZpGraphEditorTest::SetUp();
        ZpRegisterAnalyzerControls();
    }
    // An analyzer graph in a window, attached to analyzer.
    ZpAnalyzerGraphEditor* MakeAnalyzerEditor(ZpSpectralAnalyzerAdvanced& analyzer)
    {
        ZpControl* root = MakeWindow(420, 260);
        root->SetControlType(int32_t(ZpControlType::kPanel));
        ZpAnalyzerGraphEditor* e = analyzer.CreateGraphEditor(root);
        e->SetPosition(8, 12);
        e->SetSize(400, 210);
        return e;
    }
    // One second of a sine of f Hz at amplitude a into the analyzer, in blocks of 512.
    static void Feed(ZpSpectralAnalyzerAdvanced& analyzer, double f, double a, double rate)
    {
        std::vector<float> left(512), right(512);
        const float* channels[2] = {left.data(), right.data()};
        // Only whole blocks are fed: at 48000 Hz that is 93 blocks or 47616 samples, slightly less
        // than the second.
        for (int block = 0; block < int(rate) / 512; ++block)
        {
            for (int i = 0; i < 512; ++i)
            {
                // The time runs on across blocks. Restarting it for each one would break the phase
                // every 512 samples and spread the line over the spectrum.
                const double t = (block * 512 + i) / rate;
                left[size_t(i)] = right[size_t(i)] = float(a * std::sin(2.0 * kPi * f * t));
            }
            analyzer.AddSamples(channels, 512, 2);
        }
    }
    // Writes under the clipboard format the analyzer pastes from, with a root name of the caller's
    // choice, so that damaged texts and foreign roots can be offered without a source analyzer.
    static void PutOnClipboard(const char* root, const ZpString& text)
    {
        ZpXmlItem item{ZpString{root}};
        item.SetValue(text);
        ZpSaveXmlToClipboard(ZpRegisterClipboardFormat(ZpString("ZpAnalyzerResults")), item);
    }
};

} // namespace

TEST_F(ZpSpectralAnalyzerAdvancedTest, GraphsShowForTheEnabledTypesChannelsSonogramAndComparison)
{
    ZpSpectralAnalyzerAdvanced analyzer;
    struct Case
    {
        bool enabled, sonogram, comparison;
        int channelMode;
        bool types[4];
        // Shown: main types 0..3, second types 0..3, comparison, sonogram.
        const char* shown;
    };
    // In the third case types 0 and 1 are enabled but the analyzer as a whole is not, so the
    // curves stay hidden and only the sonogram shows. One analyzer serves all the cases, so graphs
    // shown by an earlier case must also be hidden again.
    const Case cases[] = {
        {true, false, false, kZpAnalyzerMix, {true, false, false, false}, "1000 0000 0 0"},
        {true, false, false, kZpAnalyzerLeftAndRight, {true, false, true, true}, "1011 1011 0 0"},
        {false, true, false, kZpAnalyzerLeftAndRight, {true, true, false, false}, "0000 0000 0 1"},
        {false, false, true, kZpAnalyzerMix, {true, false, false, false}, "0000 0000 1 0"},
    };
    for (const Case& c : cases)
    {
        analyzer.settings.enabled = c.enabled;
        analyzer.settings.sonogramEnabled = c.sonogram;
        analyzer.settings.comparisonEnable = c.comparison;
        analyzer.settings.channelMode = c.channelMode;
        for (int t = 0; t < 4; ++t)
            analyzer.settings.processors[t].enabled = c.types[t];
        analyzer.InitProcessing(48000.0, true);
        std::string shown;
        // Indices 0 to 3 are the main curves and 4 to 7 the second channel's, with a space between
        // the groups to match the expected text.
        for (int i = 0; i < 8; ++i)
            shown += std::string(i == 4 ? " " : "") + (analyzer.GetGraph(i % 4, i >= 4)->HasFlag(ZpGraph::kVisible) ? "1" : "0");
        shown += analyzer.GetComparisonGraph().HasFlag(ZpGraph::kVisible) ? " 1" : " 0";
        shown += analyzer.GetSonogram().HasFlag(ZpGraph::kVisible) ? " 1" : " 0";
        EXPECT_EQ(shown, c.shown) << c.shown;
    }
    // The sonogram alone still computes type 0 of the main analysis.
    EXPECT_TRUE(analyzer.mainAnalysis.HasProcessor(0, 0));
}

TEST_F(ZpSpectralAnalyzerAdvancedTest, DisplaySettingsGiveColoursStripRowsOpacityAndTheDbRange)
{
    ZpSpectralAnalyzerAdvanced analyzer;
    ZpAnalyzerGraphEditor* graph = MakeAnalyzerEditor(analyzer);
    ZpAnalyzerSettings& s = analyzer.settings;
    s.channelMode = kZpAnalyzerLeftAndRight;
    s.resolutiondB = -90;
    s.alpha = 0.5;
    // Type 1 is disabled and type 3 is shown without colour values, so neither takes a strip row.
    // Types 0 and 2 use rows 0 to 3 for their two channels, which leaves row 4 for the comparison.
    for (int t = 0; t < 4; ++t)
    {
        s.processors[t].enabled = t != 1;
        s.processors[t].showColorValues = t != 3;
    }
    s.processors[0].overrideColor = false;
    s.processors[2].color = 0xFFC02000u; // bright: the second channel darker
    s.processors[3].color = 0xFF200040u; // dark: the second channel lighter
    s.comparisonEnable = true;
    s.comparison.showColorValues = true;
    analyzer.InitProcessing(44100.0, true);
    // Rows in graph order, main then second of each type, shown graphs only; the comparison on
    // the next row without taking it.
    EXPECT_EQ(analyzer.GetGraph(0, false)->colorRow, 0);
    EXPECT_EQ(analyzer.GetGraph(2, false)->colorRow, 2);
    EXPECT_EQ(analyzer.GetGraph(2, true)->colorRow, 3);
    EXPECT_EQ(analyzer.GetComparisonGraph().colorRow, 4);
    // With overrideColor off the graph's own colour keeps alpha 0, which stands for the colour of
    // the style.
    EXPECT_EQ(analyzer.GetGraph(0, false)->mOwnColor.a, 0) << "the style colour";
    int32_t h = 0, sat = 0, v = 0, h2 = 0, sat2 = 0, v2 = 0;
    ZpColor::FromARGB(s.processors[2].color).GetHSV(h, sat, v);
    analyzer.GetGraph(2, true)->mOwnColor.GetHSV(h2, sat2, v2);
    // The second channel differs from the main one by a step of 64 in value, downwards for a
    // bright colour and upwards for a dark one, so that the two stay distinguishable.
    EXPECT_EQ(v2, v - 64);
    ZpColor::FromARGB(s.processors[3].color).GetHSV(h, sat, v);
    analyzer.GetGraph(3, true)->mOwnColor.GetHSV(h2, sat2, v2);
    EXPECT_EQ(v2, v + 64);
    EXPECT_EQ(analyzer.GetGraph(3, false)->mOwnColor.r, 0x20);
    EXPECT_FLOAT_EQ(analyzer.GetGraph(2, true)->mOpacity, 0.5f);
    EXPECT_FLOAT_EQ(analyzer.GetSonogram().mOpacity, 0.5f);
    EXPECT_EQ(graph->mYMinimum, -90.0);
    EXPECT_EQ(graph->mYMaximum, 0.0);
    // The horizontal axis is held as the logarithm of the frequency, so its limits are compared as
    // log10 of Hz.
    EXPECT_EQ(graph->mXMinimum, std::log10(20.0));
    EXPECT_EQ(analyzer.floorDb, -90.0);
    // The curves, the sonogram, the comparison and the pass of their peak labels.
    EXPECT_EQ(graph->GetGraphCount(), 11);
    Show();
    ZpBitmap buffer;
    Capture(buffer);
}

TEST_F(ZpSpectralAnalyzerAdvancedTest, SettingsGoThroughXmlTextAndHostileValuesAreClamped)
{
    ZpSpectralAnalyzerAdvanced first;
    first.settings.slope = -4.5;
    first.settings.fftSizeIndex = 4;
    first.settings.overlap = 8;
    first.settings.smoothness = 0.05;
    first.settings.comparisonEnable = true;
    // The values rise from point to point, so a shifted or truncated spectrum would fail the
    // comparison of bytes below.
    for (int k = 0; k < kN; ++k)
        first.settings.comparisonSpectrum[k] = float(k) * 0.001f;
    ZpXmlItem state{ZpString{"Analyzer"}};
    // The first argument selects the direction: true writes the settings into the item, false
    // reads them from it.
    first.StoreSettings(true, state);
    ZpMemoryStream text;
    state.SaveToStream(text, false, ZpString("utf-8"));
    // Writing leaves the stream at its end; loading has to begin at the start.
    text.Seek(0, kZpSeekBegin);
    ZpXmlItem loaded;
    ASSERT_TRUE(loaded.LoadFromStream(text));
    ZpSpectralAnalyzerAdvanced second;
    // The second analyzer is already running with its defaults, so loading must set it up again
    // and not just store the numbers.
    second.InitProcessing(48000.0, true);
    EXPECT_TRUE(second.StoreSettings(false, loaded));
    EXPECT_EQ(second.settings.slope, -4.5);
    EXPECT_EQ(second.GetSize(), 16384) << "set up again with the loaded FFT size";
    // An overlap of 8 moves the window on by an eighth of its length, so 14336 of the 16384
    // samples are shared with the next one.
    EXPECT_EQ(second.mainAnalysis.overlapSamples, 16384 * 7 / 8);
    EXPECT_EQ(second.GetSmoothingKernel().GetRadius(), 51) << "0.05 x 1024 points";
    EXPECT_TRUE(second.GetComparisonGraph().HasFlag(ZpGraph::kVisible));
    EXPECT_EQ(std::memcmp(second.settings.comparisonSpectrum, first.settings.comparisonSpectrum, sizeof(float) * kN), 0);
    // Hostile numbers reach neither the engine nor the display unchecked.
    ZpXmlItem hostile{ZpString{"Analyzer"}};
    hostile.SetAttribute(ZpString("Overlap"), ZpString("100000"));
    hostile.SetAttribute(ZpString("ResolutiondB"), ZpString("0"));
    hostile.SetAttribute(ZpString("Smoothness"), ZpString("1e300"));
    hostile.SetAttribute(ZpString("FFTSize"), ZpString("3000"));
    second.StoreSettings(false, hostile);
    EXPECT_LE(second.settings.overlap, ZpAnalyzerSettings::kMaxOverlap);
    EXPECT_LE(second.settings.resolutiondB, ZpAnalyzerSettings::kMaxResolutiondB);
    EXPECT_LE(second.GetSmoothingKernel().GetRadius(), kN);
    // 3000 is no power of two; the analyzer ends up with 4096 points instead of taking the number
    // as given.
    EXPECT_EQ(second.GetSize(), 4096);
}

TEST_F(ZpSpectralAnalyzerAdvancedTest, ASpectrumCopiedInOneAnalyzerIsTheComparisonInAnother)
{
    ZpSpectralAnalyzerAdvanced source, target;
    source.SetDisplayPresent(true);
    source.InitProcessing(48000.0, true);
    Feed(source, 1000.0, 0.5, 48000.0);
    float expected[kN];
    // No samples arrive between this read and CopySpectrum, so the copied spectrum has to equal
    // this one bit for bit.
    source.GetSpectrum(source.mainAnalysis, expected, 0, 0.0);
    // A silent spectrum could match an untouched target, so there must be a real peak before the
    // comparison means anything.
    ASSERT_GT(*std::max_element(expected, expected + kN), 0.1f);
    ASSERT_TRUE(source.CopySpectrum());
    // The target runs at another sample rate; the points are still expected to arrive unchanged,
    // without conversion.
    target.InitProcessing(44100.0, true);
    ASSERT_FALSE(target.settings.comparisonEnable);
    target.OnComparePaste(ZpOnClickParams{});
    EXPECT_TRUE(target.settings.comparisonEnable);
    EXPECT_TRUE(target.GetComparisonGraph().HasFlag(ZpGraph::kVisible));
    EXPECT_EQ(std::memcmp(target.settings.comparisonSpectrum, expected, sizeof(expected)), 0);

    // A short text, a damaged one and a foreign root: only whole spectra are taken, under any root.
    float before[kN];
    std::memcpy(before, target.settings.comparisonSpectrum, sizeof(before));
    // Comparison is switched off first because an accepted paste turns it on; the flag then shows
    // whether either of the two bad texts was taken.
    target.settings.comparisonEnable = false;
    const ZpString whole = ZpEncodeSpectrum(expected);
    PutOnClipboard("ZpAnalyzerSpectrum", whole.Mid(0, whole.GetLength() - 8));
    target.OnComparePaste(ZpOnClickParams{});
    // Two characters are replaced and the length stays the same, so checking the length alone
    // would not reject this text.
    ZpString damaged = whole.Mid(0, 100) + ZpString("zz") + whole.Mid(102);
    PutOnClipboard("ZpAnalyzerSpectrum", damaged);
    target.OnComparePaste(ZpOnClickParams{});
    EXPECT_FALSE(target.settings.comparisonEnable);
    EXPECT_EQ(std::memcmp(target.settings.comparisonSpectrum, before, sizeof(before)), 0);
    float other[kN];
    for (int k = 0; k < kN; ++k)
        other[k] = k == 7 ? -1.0f : 0.25f;
    PutOnClipboard("Something", ZpEncodeSpectrum(other));
    target.OnComparePaste(ZpOnClickParams{});
    EXPECT_TRUE(target.settings.comparisonEnable);
    EXPECT_EQ(target.settings.comparisonSpectrum[0], 0.25f);
    EXPECT_EQ(target.settings.comparisonSpectrum[7], 0.0f) << "negative values read as 0";

    // With every type disabled nothing is copied.
    for (auto& p : source.settings.processors)
        p.enabled = false;
    EXPECT_FALSE(source.CopySpectrum());
    target.OnComparePaste(ZpOnClickParams{});
    // The refused copy must not clear or overwrite the clipboard: pasting again still brings the
    // 0.25 of the spectrum put there above.
    EXPECT_EQ(target.settings.comparisonSpectrum[0], 0.25f) << "the clipboard kept the last text";
}

TEST_F(ZpSpectralAnalyzerAdvancedTest, ControlPanelHoldsTheButtonsAndTheTogglesSwitchTheAnalyzer)
{
    for (const bool clipboard : {true, false})
    {
        ZpSpectralAnalyzerAdvanced analyzer;
        analyzer.clipboardButtons = clipboard;
        analyzer.InitProcessing(48000.0, true);
        ZpControl* root = MakeWindow(500, 80);
        root->SetControlType(int32_t(ZpControlType::kPanel));
        // The layout is attached to the parent before the panel is created, and the count below
        // checks that every child created was also entered in it.
        new ZpLayoutSide(root, ZpLayoutSide::kLeft);
        analyzer.CreateControlPanel(root, false);
        std::string names;
        for (int32_t i = 0; i < root->GetChildCount(); ++i)
            names += root->GetChild(i)->GetName().ToUTF8String() + " ";
        EXPECT_EQ(names, clipboard ? "Analyzer Sonogram Settings Pause Reset Copy Paste "
                                   : "Analyzer Sonogram Settings Pause Reset ");
        EXPECT_EQ(int32_t(root->GetLayouts()[0]->GetControls().size()), root->GetChildCount());
        if (!clipboard)
        {
            // The window goes first, while the analyzer that its buttons act on still exists; the
            // analyzer ends with this pass of the loop.
            window.reset();
            continue;
        }
        Show();
        auto* button = static_cast<ZpButton*>(root->GetChild(0));
        // Four pixels in from the corner puts the click inside the button.
        const int32_t x = button->GetOriginX() + 4, y = button->GetOriginY() + 4;
        button->Click(x, y);
        Pump();
        EXPECT_FALSE(analyzer.settings.enabled);
        EXPECT_FALSE(analyzer.GetGraph(0, false)->HasFlag(ZpGraph::kVisible)) << "re-initialised";
        button->Click(x, y);
        Pump();
        EXPECT_TRUE(analyzer.settings.enabled);
        EXPECT_TRUE(analyzer.GetGraph(0, false)->HasFlag(ZpGraph::kVisible));
        // Child 3 is Pause, by the order of names checked above; inserting a button before it
        // would shift this index.
        auto* pause = static_cast<ZpButton*>(root->GetChild(3));
        pause->Click(pause->GetOriginX() + 4, pause->GetOriginY() + 4);
        Pump();
        EXPECT_TRUE(analyzer.settings.freeze);
        window.reset();
    }
}

TEST_F(ZpSpectralAnalyzerAdvancedTest, XmlMadeEditorAttachesAndEitherSideMayEndFirst)
{
    ZpControl* root = MakeWindow(420, 260);
    ZpXmlItem item(ZpString("panel"));
    item.AddSubItem(ZpString("analyzergraph"))->SetAttribute(ZpString("id"), ZpString("Spectrum"));
    ZpControl::LoadChildren(root, item, false);
    // The cast gives null if the element was made into another kind of control, which the
    // assertion below catches before the pointer is used.
    auto* graph = dynamic_cast<ZpAnalyzerGraphEditor*>(root->GetChild(0));
    ASSERT_NE(graph, nullptr);
    {
        // The inner block ends the analyzer while the window and its editor live on; the second
        // half of the test takes the opposite order.
        ZpSpectralAnalyzerAdvanced analyzer;
        ZpAttachAnalyzerGraph(graph, analyzer);
        EXPECT_EQ(graph->GetAnalyzer(), &analyzer);
        // The curves, the sonogram, the comparison and the pass of their peak labels.
    EXPECT_EQ(graph->GetGraphCount(), 11);
        analyzer.InitProcessing(48000.0, true);
        Show();
    }
    // The analyzer ended first: the editor paints without its graphs.
    EXPECT_EQ(graph->GetGraphCount(), 0);
    EXPECT_EQ(graph->GetAnalyzer(), nullptr);
    // The repaint is forced after the analyzer has gone, so an editor still holding one of its
    // graphs would use it here.
    graph->Invalidate();
    Pump();
    ZpSpectralAnalyzerAdvanced later;
    ZpAttachAnalyzerGraph(graph, later);
    window.reset();
    EXPECT_EQ(later.GetGraphEditor(), nullptr) << "the editor ended first";
}

TEST_F(ZpSpectralAnalyzerAdvancedTest, AtEveryRateTheAxisRunsTo20kHzAndPointsAboveNyquistLieAtTheFloor)
{
    for (const double rate : {32000.0, 44100.0, 96000.0})
    {
        ZpSpectralAnalyzerAdvanced analyzer;
        ZpAnalyzerGraphEditor* graph = MakeAnalyzerEditor(analyzer);
        analyzer.InitProcessing(rate, true);
        // White-ish noise fills every bin below Nyquist.
        std::vector<float> block(512);
        const float* channels[1] = {block.data()};
        uint32_t seed = 1;
        for (int n = 0; n < int(rate) / 512; ++n)
        {
            for (float& x : block)
            {
                // The unsigned arithmetic wraps at 32 bits by definition, and the fixed seed gives
                // the same noise on each run.
                seed = seed * 1664525u + 1013904223u;
                // Read as signed and scaled, the values lie between -0.5 and 0.5.
                x = float(int32_t(seed)) * (0.5f / 2147483648.0f);
            }
            analyzer.AddSamples(channels, 512, 1);
        }
        EXPECT_EQ(graph->mXMinimum, std::log10(20.0)) << rate;
        EXPECT_EQ(graph->mXMaximum, std::log10(20000.0)) << rate;
        ZpSpectrumCurveGraph& curve = *analyzer.GetGraph(0, false);
        // The returned maximum is not used; the call stands before the conversion of the curve's
        // data into the display values checked below.
        curve.GetMaximum();
        curve.ToDisplayValues(curve.data, curve.values);
        const float* f = analyzer.GetMainMap().frequency;
        int above = 0;
        for (int k = 0; k < kN; ++k)
        {
            if (f[k] > rate / 2.0)
            {
                ++above;
                EXPECT_LE(curve.values[k], 0.0f) << rate << " point " << k;
            }
            else if (f[k] < rate / 2.0 * 0.9)
            {
                // Points from 90 percent of Nyquist up to Nyquist are left unchecked; at 32000 Hz
                // that is the band from 14400 to 16000 Hz.
                EXPECT_GT(curve.values[k], 0.0f) << rate << " point " << k;
            }
        }
        // The axis ends at 20 kHz, so points above Nyquist exist only for rates under 40000: at
        // 32000 Hz they start above 16000 Hz, while at 44100 Hz Nyquist is 22050 Hz, beyond the
        // axis. This also keeps the floor check from passing without having met a point.
        EXPECT_EQ(above > 0, rate < 40000.0) << rate;
        window.reset();
    }
}
