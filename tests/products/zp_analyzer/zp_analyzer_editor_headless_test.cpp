// The analyzer's editor panel: the graph with its strip of buttons beside the meters, fed while the
// editor is open and forgotten when it closes; the settings window opened from the strip's
// "Settings" button with scripted input, its edits reaching the product's parameters and state
// (Cancel none of them); and the golden of the panel with a test signal analysed.
#include "gui/lists/dialogs/zp_dialogs_fixture.h"

#include "gui/analyzer/zp_analyzer_settings_window.h"
#include "gui/controls/zp_statics.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/graphs/zp_graph_editor.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"
#include "products/zp_analyzer/zp_analyzer_effect.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

ZpControl* Find(ZpControl* control, const char* name)
{
    for (int32_t i = 0; i < control->GetChildCount(); ++i)
    {
        ZpControl* child = control->GetChild(i);
        if (child->GetName().ToUTF8String() == name)
            return child;
        if (ZpControl* found = Find(child, name))
            return found;
    }
    return nullptr;
}

// The programme of the test: 100 Hz, 1 kHz and 5 kHz tones at -12, -18 and -30 dBFS over white
// noise at -50 dBFS (a fixed generator), the same on both channels.
std::vector<float> TestSignal(double rate, size_t count)
{
    std::vector<float> x(count);
    uint32_t state = 12345u;
    for (size_t i = 0; i < count; ++i)
    {
        const double t = double(i) / rate;
        state = state * 1664525u + 1013904223u;
        const double noise = (double(state >> 8) / double(1u << 24) - 0.5) * 2.0 * std::pow(10.0, -50.0 / 20.0);
        x[i] = float(std::pow(10.0, -12.0 / 20.0) * std::sin(2.0 * kPi * 100.0 * t) +
                     std::pow(10.0, -18.0 / 20.0) * std::sin(2.0 * kPi * 1000.0 * t) +
                     std::pow(10.0, -30.0 / 20.0) * std::sin(2.0 * kPi * 5000.0 * t) + noise);
    }
    return x;
}

class ZpAnalyzerEditorTest : public ZpDialogsTest
{
protected:
    void TearDown() override
    {
        product.EditorClosed(nullptr);
        root.reset();
        ZpDialogsTest::TearDown();
    }
    // The product's panel in a window of the default editor's size below a 32-pixel header.
    ZpControl* OpenEditor(int32_t width = 700, int32_t height = 560)
    {
        root = std::make_unique<ZpControl>(nullptr, ZpString("Editor"));
        root->SetControlType(int32_t(ZpControlType::kPanel));
        root->SetSize(width, height);
        root->SetFlag(ZpControl::kAutoSaveState, false);
        root->SetFlag(ZpControl::kMoveToScreenCenter, false);
        auto* panel = new ZpPanel(root.get(), ZpString("panel"), false);
        panel->SetPosition(0, 4);
        panel->SetSize(width, height - 32);
        product.CreateEditor(panel);
        root->CreateWindow(nullptr, true);
        root->ShowWindowTree();
        Pump();
        return panel;
    }
    void Play(double seconds)
    {
        const std::vector<float> x = TestSignal(48000.0, size_t(seconds * 48000.0));
        std::vector<float> out(512);
        for (size_t at = 0; at + 512 <= x.size(); at += 512)
        {
            float* in[2] = {const_cast<float*>(x.data()) + at, const_cast<float*>(x.data()) + at};
            float* outs[2] = {out.data(), out.data()};
            product.ProcessAudio(nullptr, in, outs, 512);
        }
    }
    std::string State()
    {
        ZpXmlItem item{ZpString("settings")};
        product.StoreAdditional({true, &item});
        ZpMemoryStream text;
        item.SaveToStream(text, false, ZpString("utf-8"));
        return std::string(reinterpret_cast<const char*>(text.GetData()), size_t(text.GetSize()));
    }

    ZpAnalyzerAudioEffectPlugin product;
    std::unique_ptr<ZpControl> root;
};

} // namespace

TEST_F(ZpAnalyzerEditorTest, TheGraphWithItsStripFillsWhatTheMetersLeaveUntilTheEditorCloses)
{
    product.InitProcessing(2, 48000);
    ZpControl* panel = OpenEditor();
    ZpAnalyzerGraphEditor* graph = product.GetAnalyzer().GetGraphEditor();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetName().ToUTF8String(), "Graph");
    EXPECT_EQ(graph->GetParent(), panel);
    // The strip: five buttons, no clipboard pair.
    std::vector<std::string> names;
    for (int32_t i = 0; i < graph->GetChildCount(); ++i)
        if (dynamic_cast<ZpButton*>(graph->GetChild(i)) != nullptr)
            names.push_back(graph->GetChild(i)->GetName().ToUTF8String());
    EXPECT_EQ(names, (std::vector<std::string>{"Analyzer", "Sonogram", "Settings", "Pause", "Reset"}));
    // The meters on the right, the graph in the rest of the panel.
    ZpControl* meters = Find(panel, "Meters");
    ASSERT_NE(meters, nullptr);
    EXPECT_EQ(meters->GetOffsetX() + meters->GetWidth(), panel->GetWidth());
    EXPECT_LT(graph->GetWidth(), panel->GetWidth() - meters->GetWidth() + 1);
    EXPECT_GT(graph->GetWidth(), 400);

    // Fed while open: the analysis and the meters see the signal.
    Play(1.0);
    product.ProcessUpdate();
    float spectrum[ZpAnalyzerSettings::kPoints] = {};
    product.GetAnalyzer().GetSpectrum(product.GetAnalyzer().mainAnalysis, spectrum, 0, 0.0);
    float peak = 0.0f;
    for (float v : spectrum)
        peak = std::max(peak, v);
    EXPECT_GT(peak, 0.1f);

    // Closed: the analyzer forgets the graph (no feeding without a display).
    product.EditorClosed(nullptr);
    EXPECT_EQ(product.GetAnalyzer().GetGraphEditor(), nullptr);
    EXPECT_EQ(graph->GetGraphCount(), 0);
    product.GetAnalyzer().ResetAnalyses();
    Play(0.5);
    product.ProcessUpdate();
    product.GetAnalyzer().GetSpectrum(product.GetAnalyzer().mainAnalysis, spectrum, 0, 0.0);
    peak = 0.0f;
    for (float v : spectrum)
        peak = std::max(peak, v);
    EXPECT_LT(peak, 1e-6f);
}

// An editor may build its new panel before it closes the old one: that close leaves the new
// panel's graph and meters attached.
TEST_F(ZpAnalyzerEditorTest, TheCloseOfAnOlderPanelLeavesTheNewOneAttached)
{
    product.InitProcessing(2, 48000);
    ZpControl* first = OpenEditor();
    auto* second = new ZpPanel(root.get(), ZpString("second"), false);
    second->SetSize(700, 528);
    product.CreateEditor(second);
    ZpAnalyzerGraphEditor* graph = product.GetAnalyzer().GetGraphEditor();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetParent(), second);
    product.EditorClosed(first);
    EXPECT_EQ(product.GetAnalyzer().GetGraphEditor(), graph);
    EXPECT_TRUE(product.GetMeters().IsAttached());
    EXPECT_GT(graph->GetGraphCount(), 0);
    product.EditorClosed(second);
    EXPECT_EQ(product.GetAnalyzer().GetGraphEditor(), nullptr);
    EXPECT_FALSE(product.GetMeters().IsAttached());
}

TEST_F(ZpAnalyzerEditorTest, TheSettingsButtonOpensTheWindowWhoseEditsReachTheParametersAndTheState)
{
    product.InitProcessing(2, 48000);
    OpenEditor();
    ZpControl* settings = Find(product.GetAnalyzer().GetGraphEditor(), "Settings");
    ASSERT_NE(settings, nullptr);
    const std::string before = State();
    auto inWindow = [this](const char* name) -> ZpControl* {
        auto* window = dynamic_cast<ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings*>(ws->GetActiveWindow());
        EXPECT_NE(window, nullptr) << "no settings window";
        return window != nullptr ? Find(window, name) : nullptr;
    };
    bool plain = false;
    auto edits = [&] {
        // The strip opens the short form: no Enable button.
        plain = inWindow("enabled") == nullptr;
        ClickOn(inWindow("normalize"));
        // A press at the left end of the Averaging slider and a release there: 0 s.
        ZpControl* averaging = inWindow("Averaging");
        const int32_t x = averaging->GetOriginX() + 1;
        const int32_t y = averaging->GetOriginY() + averaging->GetHeight() / 2;
        ws->InjectMouse(averaging->GetRoot(), ZpSystemEvent::kLeftDown, x, y);
        ws->InjectMouse(averaging->GetRoot(), ZpSystemEvent::kMouseMove, x - 40, y, kZpModifierLeftButton);
        ws->InjectMouse(averaging->GetRoot(), ZpSystemEvent::kLeftUp, x - 40, y);
    };

    // Cancel: nothing of it stays.
    Script({edits, [&] { ClickOn(inWindow("cancelbutton")); }});
    ClickOn(settings);
    Pump();
    EXPECT_TRUE(plain);
    EXPECT_EQ(State(), before);
    EXPECT_DOUBLE_EQ(product.RecordValue(ZpAnalyzerAudioEffectPlugin::kAverageLength), 0.1);

    // OK: the analyzer, its parameter and the state keep the edits, also after a new set-up.
    Script({edits, [&] { ClickOn(inWindow("okbutton")); }});
    ClickOn(settings);
    Pump();
    EXPECT_FALSE(product.GetAnalyzer().settings.normalize);
    EXPECT_DOUBLE_EQ(product.RecordValue(ZpAnalyzerAudioEffectPlugin::kAverageLength), 0.0);
    product.InitProcessing(2, 48000);
    EXPECT_DOUBLE_EQ(product.GetAnalyzer().settings.averageLength, 0.0);
    const std::string after = State();
    EXPECT_NE(after.find("Normalize=\"0\""), std::string::npos) << after;
    EXPECT_NE(after.find("AverageLength=\"0\""), std::string::npos) << after;
}

TEST_F(ZpAnalyzerEditorTest, APrefilterCurveSurvivesTheStateAndAnUnusableOneReadsFlat)
{
    product.InitProcessing(2, 48000);
    ZpEnvelope& curve = product.GetAnalyzer().prefilter;
    curve.AddPoint(3.0, -24.0);
    curve.Sort();
    ZpXmlItem item{ZpString("settings")};
    product.StoreAdditional({true, &item});
    ZpAnalyzerAudioEffectPlugin other;
    other.StoreAdditional({false, &item});
    other.InitProcessing(2, 48000);
    EXPECT_EQ(other.GetAnalyzer().prefilter.GetCount(), 3);
    EXPECT_NEAR(other.GetAnalyzer().prefilter.GetValueAt(3.0), -24.0, 1e-9);
    EXPECT_TRUE(other.GetAnalyzer().IsPrefilterActive());

    // A curve of one point: flat again, the prefilter off.
    ZpXmlItem* prefiltering = item.FindSubItem(ZpString("Prefiltering"));
    ASSERT_NE(prefiltering, nullptr);
    for (int32_t k = 0; k < 2; ++k)
        prefiltering->FindSubItem(ZpString("Point"))->Remove();
    other.StoreAdditional({false, &item});
    other.InitProcessing(2, 48000);
    EXPECT_EQ(other.GetAnalyzer().prefilter.GetCount(), 2);
    EXPECT_FALSE(other.GetAnalyzer().IsPrefilterActive());
}

TEST_F(ZpAnalyzerEditorTest, Golden)
{
    product.InitProcessing(2, 48000);
    OpenEditor();
    product.GetAnalyzer().settings.processors[2].enabled = true;
    product.GetAnalyzer().settings.processors[0].peaks = true;
    product.ApplyAnalyzerParameters(true);
    Play(2.0);
    product.ProcessUpdate();
    Pump();
    ZpBitmap buffer;
    ASSERT_TRUE(ws->CopyWindowBitmap(root.get(), buffer));
    ZpExpectGoldenIn(buffer, "products", "analyzer_editor");
}
