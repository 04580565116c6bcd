// The equalizer inside the maker's full editor, on the headless window system: the content and its
// order, the band point gestures through the window's dispatch (drag, wheel, double and right
// click) reaching the bands, the host and the curve, auto listen while a point is held, the reset,
// and the default editor's golden.

#include "products/zp_equalizer/zp_equalizer_editor.h"

#include "gui/controls/zp_buttons.h"
#include "gui/styles/zp_style_golden.h"
#include "plugin/editor/zp_editor_prompts.h"
#include "gui/controls/zp_value_controls.h"
#include "products/zp_equalizer/zp_equalizer_band_table.h"
#include "products/zp_equalizer/zp_equalizer_band_window.h"
#include "products/zp_equalizer/zp_equalizer_effect.h"
#include "support/zp_product_editor_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using E = ZpEqualizerAudioEffectPlugin;
using R = ZpEqualizerRanges;
constexpr int32_t kFirstBandValue = 3; // the band values follow the three records
constexpr int32_t kKinds = 7;

bool Inside(ZpControl* control, ZpControl* ancestor)
{
    for (; control != nullptr; control = control->GetParent())
        if (control == ancestor)
            return true;
    return false;
}

// What the host hears of: the last value sent for each parameter.
class HostRecorder final : public ZpAudioPluginAdapter
{
public:
    void SendAutomation(int32_t index, double value) override { sent[index] = value; }
    void GenerateMIDIEvent(int32_t, const uint8_t*) override {}
    std::map<int32_t, double> sent;
};

// Records the band windows the editor runs, without running them.
struct ModalRecorder : ZpEditorPrompts
{
    int32_t RunModal(ZpControl& window, ZpControl*) override
    {
        auto* band = dynamic_cast<ZpEqualizerBandWindow*>(&window);
        bands.push_back(band != nullptr ? band->GetBand() : -1);
        return 0;
    }
    std::vector<int> bands;
};

class EqualizerEditorTest : public ZpProductEditorFixture
{
protected:
    EqualizerEditorTest()
        : ZpProductEditorFixture("zp_equalizer_editor_")
    {
    }
    void SetUp() override
    {
        ZpProductEditorFixture::SetUp();
        Open([] { return ZpCreateProductPlugin("ZpEqualizer", &ZpEqualizerAudioEffectPluginInterface, 450, 520); },
             [this](ZpZephaneAudioEffectPlugin& made) { made.mHostAdapter = &host; });
        editor->ShowWindowTree();
        Pump(300);
        ASSERT_NE(Content(), nullptr);
    }
    E& Effect() { return ZpProductEditorFixture::Effect<E>(); }
    ZpEqualizerBands::BandPoint& Band(int32_t i) { return Effect().GetProcessor().GetBands()[static_cast<size_t>(i)]; }
    ZpEqualizerEditor* Content() { return dynamic_cast<ZpEqualizerEditor*>(Find("Graph")); }
    // The pixel of a band point, in the graph editor's coordinates.
    int32_t X(double x) { return static_cast<int32_t>(Content()->GetBandGraph().XToPixel(x)); }
    int32_t Y(double y) { return static_cast<int32_t>(Content()->GetBandGraph().YToPixel(y)); }
    void Mouse(int32_t type, int32_t x, int32_t y, uint8_t modifiers = 0, int32_t wheel = 0)
    {
        ZpEqualizerEditor* content = Content();
        ZpSystemEvent event;
        event.type = type;
        event.x = content->GetOriginX() + x;
        event.y = content->GetOriginY() + y;
        event.wheelDelta = wheel;
        event.modifiers = modifiers;
        editor->DispatchEvent(event);
        Pump(20);
    }
    int32_t Value(int32_t band, int32_t kind) const { return kFirstBandValue + band * kKinds + kind; }

    HostRecorder host;
};

} // namespace

TEST_F(EqualizerEditorTest, TheContentSitsInTheProductPanelInOrder)
{
    ZpControl* user = editor->GetUserControls();
    for (const char* name : {"Graph", "Areas", "AutoListen", "Analyzer", "Sonogram", "Pause", "editors", "bandtable",
                             "freq4", "type4"})
    {
        ZpControl* control = ZpFindNamedControl(editor, name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_TRUE(Inside(control, user)) << name;
    }
    ZpEqualizerEditor* content = Content();
    EXPECT_EQ(Effect().GetEditor(), content);
    // "Reset" is a button of the Bands panel's caption.
    ZpControl* reset = ZpFindNamedControl(content->GetBandsPanel(), "Reset");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->GetParent()->GetName(), ZpString("CaptionPanel"));
    EXPECT_LT(content->GetOriginY(), content->GetBandsPanel()->GetOriginY()) << "the graph above the Bands panel";
    // The analyzer's graphs first, then the band points, the curve and the areas, on the top layer.
    const int32_t n = content->GetGraphCount();
    ASSERT_GE(n, 4);
    EXPECT_EQ(content->GetGraph(n - 3), &content->GetBandGraph());
    EXPECT_EQ(content->GetGraph(n - 2), &content->GetResponseGraph());
    EXPECT_EQ(content->GetGraph(n - 1), &Effect().GetAreas());
    for (int32_t i = n - 3; i < n; i++)
        EXPECT_TRUE(content->GetGraph(i)->HasFlag(ZpGraph::kTopLayer)) << i;
    // Axes over the equalizer's ranges.
    EXPECT_DOUBLE_EQ(content->mXMinimum, R::kMinX);
    EXPECT_DOUBLE_EQ(content->mYMaximum, 24.0);
    EXPECT_EQ(content->FormatY(-6.0), ZpString("-6.00 dB"));

    plugin->DestroyEditor();
    EXPECT_EQ(Effect().GetEditor(), nullptr);
}

TEST_F(EqualizerEditorTest, DraggingABandMovesItTellsTheHostAndTheCurveFollows)
{
    // Band 4 (index 3) is the enabled one at 0 dB.
    const double x0 = Band(3).x;
    const int32_t px = X(x0), py = Y(0.0);
    const int32_t tx = X(3.5), ty = Y(12.0);
    Mouse(ZpSystemEvent::kLeftDown, px, py, kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kMouseMove, (px + tx) / 2, (py + ty) / 2, kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kMouseMove, tx, ty, kZpModifierLeftButton);
    // While it is dragged the sections already follow; the host hears of it at the release.
    ZpEqualizerResponseGraph& curve = Content()->GetResponseGraph();
    curve.TakeSnapshot();
    EXPECT_NEAR(curve.EvaluateResponse(Band(3).x), Band(3).y, 1e-6);
    EXPECT_TRUE(host.sent.empty());
    Mouse(ZpSystemEvent::kLeftUp, tx, ty);
    Pump(50);

    EXPECT_NEAR(Band(3).x, 3.5, 0.02);
    EXPECT_NEAR(Band(3).y, 12.0, 0.3);
    ASSERT_TRUE(host.sent.count(Value(3, 1)));
    ASSERT_TRUE(host.sent.count(Value(3, 2)));
    EXPECT_NEAR(host.sent[Value(3, 1)], (Band(3).x - R::kMinX) / (R::kMaxX - R::kMinX), 1e-12);
    EXPECT_NEAR(host.sent[Value(3, 2)], (Band(3).y + 24.0) / 48.0, 1e-12);
    EXPECT_EQ(host.sent.count(Value(3, 0)), 0u) << "only the moved values are sent";
    curve.TakeSnapshot();
    EXPECT_NEAR(curve.EvaluateResponse(Band(3).x), Band(3).y, 1e-6) << "a peak's gain at its centre";
    EXPECT_LT(curve.EvaluateResponse(x0), 1.5) << "two octaves below the new centre";
}

TEST_F(EqualizerEditorTest, WheelDoubleAndRightClickOnAPoint)
{
    ModalRecorder opened;
    ZpSetEditorPrompts(&opened);
    const int32_t px = X(Band(3).x), py = Y(Band(3).y);

    // The wheel widens the band: a lower Q, told to the host at once.
    const double q0 = Band(3).q;
    Mouse(ZpSystemEvent::kMouseWheel, px, py, 0, 240);
    Pump(50);
    EXPECT_NEAR(Band(3).q, q0 + 0.05, 1e-12);
    ASSERT_TRUE(host.sent.count(Value(3, 3)));
    EXPECT_NEAR(host.sent[Value(3, 3)], Band(3).q, 1e-12);

    // A double click switches the band off: no section is left.
    Mouse(ZpSystemEvent::kLeftDoubleClick, px, py, kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kLeftUp, px, py);
    Pump(50);
    EXPECT_FALSE(Band(3).enabled);
    EXPECT_EQ(host.sent[Value(3, 0)], 0.0);
    EXPECT_EQ(Effect().GetProcessor().GetActiveSectionCount(), 0);

    // The right button pressed and released on a point opens its band window; beside it, nothing.
    Mouse(ZpSystemEvent::kRightDown, px, py, kZpModifierRightButton);
    Mouse(ZpSystemEvent::kRightUp, px, py);
    Mouse(ZpSystemEvent::kRightDown, px + 40, py + 40, kZpModifierRightButton);
    Mouse(ZpSystemEvent::kRightUp, px + 40, py + 40);
    Pump(50);
    ZpSetEditorPrompts(nullptr);
    EXPECT_EQ(opened.bands, std::vector<int>{3});
}

TEST_F(EqualizerEditorTest, HoldingAPointWithAutoListenPlaysThatBandAlone)
{
    ZpEqualizerPluginProcessor& processor = Effect().GetProcessor();
    Band(1).enabled = true; // -6 dB at 112 Hz beside band 4
    Band(3).y = 6.0;
    processor.UpdateFilters();
    Content()->GetAutoListenButton()->Click(2, 2);
    Pump(20);
    ASSERT_TRUE(processor.GetAutoListen());
    ASSERT_EQ(processor.GetActiveSectionCount(), 2);

    const int32_t px = X(Band(3).x), py = Y(Band(3).y);
    Mouse(ZpSystemEvent::kLeftDown, px, py, kZpModifierLeftButton);
    EXPECT_EQ(processor.GetListenedBand(), 3);
    // Only band 4 sounds, as what it adds: its 6 dB at its centre, next to nothing far from it.
    ASSERT_EQ(processor.GetActiveSectionCount(), 1);
    EXPECT_NEAR(ZpEqualizerResponseGraph::Response(processor.GetSections(), 1, Band(3).x), 6.0, 1e-6);
    EXPECT_LT(ZpEqualizerResponseGraph::Response(processor.GetSections(), 1, R::kMinX), -20.0);
    Mouse(ZpSystemEvent::kLeftUp, px, py);
    EXPECT_EQ(processor.GetListenedBand(), -1);
    EXPECT_EQ(processor.GetActiveSectionCount(), 2) << "the release brings every band back";
}

TEST_F(EqualizerEditorTest, ResetRestoresTheBandsAndKeepsAutoListen)
{
    ZpEqualizerPluginProcessor& processor = Effect().GetProcessor();
    processor.SetAutoListen(true);
    for (int32_t i = 0; i < 6; i++)
    {
        Band(i).enabled = true;
        Band(i).y = 3.0;
    }
    auto* reset = dynamic_cast<ZpButton*>(ZpFindNamedControl(Content()->GetBandsPanel(), "Reset"));
    ASSERT_NE(reset, nullptr);
    reset->Click(2, 2);
    Pump(20);
    EXPECT_TRUE(processor.GetAutoListen());
    EXPECT_TRUE(Content()->GetAutoListenButton()->IsSwitched());
    for (int32_t i = 0; i < 6; i++)
    {
        EXPECT_EQ(Band(i).enabled, i == 3) << i;
        EXPECT_DOUBLE_EQ(Band(i).y, i == 3 ? 0.0 : (i % 2 == 0 ? 6.0 : -6.0)) << i;
    }
    EXPECT_EQ(processor.GetActiveSectionCount(), 1);

    // A new editor shows the switch as it is.
    plugin->DestroyEditor();
    ASSERT_TRUE(plugin->EnsureEditor());
    editor = ZpPluginEditor::Of(*plugin);
    ASSERT_NE(Content(), nullptr);
    EXPECT_TRUE(Content()->GetAutoListenButton()->IsSwitched());
}

TEST_F(EqualizerEditorTest, TheDrawnCurveIsTheEvaluatedResponseClippedAt24dB)
{
    // What the curve adds to the picture: a capture with it against one without, the points hidden.
    ZpEqualizerEditor* content = Content();
    content->GetBandGraph().SetFlag(ZpGraph::kVisible, false);
    auto capture = [&](bool curve) {
        content->GetResponseGraph().SetFlag(ZpGraph::kVisible, curve);
        content->Invalidate();
        Pump(100);
        ZpBitmap bitmap;
        EXPECT_TRUE(windows->GetWindowSystem()->CopyWindowBitmap(editor, bitmap));
        return bitmap;
    };
    // The topmost row of the column (editor coordinates) that the curve changed, or -1.
    auto topChanged = [&](ZpBitmap& with, ZpBitmap& without, int32_t column) {
        const int32_t x = content->GetOriginX() + column;
        for (int32_t y = content->GetOriginY(); y < content->GetOriginY() + content->GetHeight(); y++)
        {
            const ZpColor a = with.GetPixel(x, y), b = without.GetPixel(x, y);
            if (a.r != b.r || a.g != b.g || a.b != b.b)
                return y - content->GetOriginY();
        }
        return -1;
    };
    Band(0).enabled = true;
    Band(0).y = -9.0;
    Band(4).enabled = true;
    Band(4).y = 30.0; // held at +24 dB, its harmonics an octave apart at the same gain
    Band(4).harmonicsDepth = 1.0;
    Effect().GetProcessor().UpdateFilters();
    ZpBitmap with = capture(true), without = capture(false);
    // At every column the curve sits on the row of the evaluated response, held within +-24 dB (the
    // lines to the neighbouring columns may reach a row higher).
    ZpEqualizerBandGraph& points = content->GetBandGraph();
    ZpEqualizerResponseGraph& curve = content->GetResponseGraph();
    const ZpRect& plot = content->GetPlotRect();
    int32_t columns = 0, clipped = 0;
    for (int32_t column = plot.left + 1; column <= plot.right; column += 5, columns++)
    {
        auto row = [&](int32_t c) {
            return points.YToPixel(std::clamp(curve.EvaluateResponse(points.PixelToX(c)), -24.0, 24.0));
        };
        const double db = std::clamp(curve.EvaluateResponse(points.PixelToX(column)), -24.0, 24.0);
        clipped += db == 24.0 ? 1 : 0;
        const double top = std::min({row(column - 1), row(column), row(column + 1), points.YToPixel(0.0)});
        EXPECT_NEAR(topChanged(with, without, column), top, 1.2) << column << ": " << db << " dB";
    }
    EXPECT_GT(columns, 90);
    EXPECT_GT(clipped, 5) << "the harmonics reach the top of the plot";
}

TEST_F(EqualizerEditorTest, TheSpectrumOfTheOutputLiesBehindTheCurve)
{
    // White noise through a +12 dB band at 5 kHz: the analyzer's curve has the same bump.
    Band(3).x = std::log10(5000.0);
    Band(3).y = 12.0;
    Effect().GetProcessor().BandsChanged();
    Effect().GetAnalyzer().settings.enabled = true;
    Effect().InitProcessing(2, 44100);
    Effect().Update();
    std::vector<float> left(512), right(512);
    uint32_t seed = 1;
    for (int32_t block = 0; block < 172; block++)
    {
        for (size_t i = 0; i < left.size(); i++)
        {
            seed = seed * 1664525u + 1013904223u;
            left[i] = right[i] = static_cast<float>(static_cast<int32_t>(seed) / 2147483648.0 * 0.25);
        }
        float* channels[2] = {left.data(), right.data()};
        Effect().ProcessAudio(nullptr, channels, channels, static_cast<int32_t>(left.size()));
    }
    Effect().ProcessUpdate();
    Pump(200);
    ZpBitmap buffer;
    ASSERT_TRUE(windows->GetWindowSystem()->CopyWindowBitmap(editor, buffer));
    ZpExpectGoldenIn(buffer, "products", "equalizer_editor_noise");
}

// A panel larger than the product's default editor size sets the editor's size: the editor fits a
// 1280 x 1024 screen, and under the product's panel come the parameter rows and the multi-parameter
// strip with no empty band between them.
TEST_F(EqualizerEditorTest, TheEditorFitsTheScreenWithNoBandUnderThePanel)
{
    EXPECT_LE(editor->GetWidth(), 1280);
    EXPECT_LE(editor->GetHeight(), 1024);
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    editor->GetMinimalSizeStored(minWidth, minHeight);
    EXPECT_EQ(editor->GetHeight(), minHeight);
    EXPECT_GT(minHeight, editor->ScaleHeight(520)) << "the panel alone is taller than the default size";
    // Under the product's panel: the three parameter rows and the multi-parameter strip, in far
    // less than the default editor height that used to be kept free there.
    ZpControl* below = ZpFindNamedControl(editor, "PluginParametersContainer");
    ASSERT_NE(below, nullptr);
    int32_t w = 0;
    int32_t h = 0;
    below->GetMinimalSizeStored(w, h);
    EXPECT_LT(below->GetHeight(), editor->ScaleHeight(520) / 2);
    EXPECT_LT(below->GetHeight() - h, editor->ScaleHeight(40));
}

TEST_F(EqualizerEditorTest, TheDefaultEditorMatchesTheGolden)
{
    ZpBitmap buffer;
    ASSERT_TRUE(windows->GetWindowSystem()->CopyWindowBitmap(editor, buffer));
    ZpExpectGoldenIn(buffer, "products", "equalizer_editor");
}

// The band table shows a dragged band's frequency and gain while the point moves, before the
// release: what its trackers draw is their content, rebuilt from the band.
TEST_F(EqualizerEditorTest, TheBandTableFollowsADragWhileItMoves)
{
    ZpEqualizerBandTable* table = Content()->GetBandTable();
    ASSERT_NE(table, nullptr);
    auto drawn = [](ZpControlValue* tracker) {
        ZpString text = tracker->GetContent()->mText;
        return text.Trim().ToUTF8String();
    };
    const std::string gainBefore = drawn(table->GetGainTracker(3));
    const std::string frequencyBefore = drawn(table->GetFrequencyTracker(3));
    const int32_t px = X(Band(3).x), py = Y(0.0);
    const int32_t tx = X(3.5), ty = Y(12.0);
    Mouse(ZpSystemEvent::kLeftDown, px, py, kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kMouseMove, (px + tx) / 2, (py + ty) / 2, kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kMouseMove, tx, ty, kZpModifierLeftButton);
    Pump(50);
    const std::string gain = drawn(table->GetGainTracker(3));
    EXPECT_NE(gain, gainBefore);
    EXPECT_EQ(gain, table->GetGainTracker(3)->GetValue()->GetDisplayText().Trim().ToUTF8String());
    EXPECT_NE(drawn(table->GetFrequencyTracker(3)), frequencyBefore);
    Mouse(ZpSystemEvent::kLeftUp, tx, ty);
}
