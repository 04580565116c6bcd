// The analyzer's meters panel: its layout and help, the shown channel window, feeding through the
// effect while an editor is open, the LU item's readings, texts and modes, and its golden.
// (The buttons' and the scroll controls' headers declare a window enumeration that the analyzer's
// own headers declare differently: this file holds its fixture itself.)
#include "gui/controls/zp_control_content.h"
#include "gui/controls/zp_standard_controls.h"
#include "gui/controls/zp_statics.h"
#include "gui/graphs/zp_loudness_meter_item.h"
#include "gui/graphs/zp_peak_meter.h"
#include "products/zp_analyzer/zp_analyzer_effect.h"
#include "products/zp_analyzer/zp_analyzer_meters.h"
#include "gui/styles/zp_style_golden.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// ZpControlType::kWindow and kPanel (their header is the one that clashes).
constexpr int32_t kWindowType = 3;
constexpr int32_t kPanelType = 4;

std::vector<float> Sine(double hertz, double rate, size_t count, double amplitude)
{
    std::vector<float> x(count);
    for (size_t i = 0; i < count; i++)
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * hertz * static_cast<double>(i) / rate));
    return x;
}

class ZpAnalyzerMetersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZpRegisterStandardControls();
        style = ZpNewDefaultPackStyle();
        ZpSetWindows(nullptr);
        windows = new ZpWindows(style, nullptr);
        ZpSetWindows(windows);
        ws = windows->GetWindowSystem();
    }
    void TearDown() override
    {
        window.reset();
        Pump();
        ZpSetWindows(nullptr);
        delete windows;
    }
    ZpControl* MakeWindow(int32_t width, int32_t height)
    {
        window = std::make_unique<ZpControl>(nullptr, ZpString("Controls"));
        window->SetControlType(kWindowType);
        window->SetSize(width, height);
        window->SetFlag(ZpControl::kAutoSaveState, false);
        return window.get();
    }
    void Show()
    {
        window->CreateWindow(nullptr, true);
        window->ShowWindowTree();
        Pump();
    }
    void Pump()
    {
        for (int i = 0; i < 50; ++i)
            if (ws->PumpMessages() == 0)
                break;
    }
    void Capture(ZpBitmap& bitmap)
    {
        Pump();
        ASSERT_TRUE(ws->CopyWindowBitmap(window.get(), bitmap));
    }
    // The editor's panel in a window of the default editor's height.
    ZpControl* MakePanel(int32_t width = 180, int32_t height = 340)
    {
        ZpControl* root = MakeWindow(width, height);
        root->SetControlType(kPanelType);
        auto* panel = new ZpPanel(root, ZpString("panel"), false);
        panel->SetPosition(0, 4);
        panel->SetSize(width, height - 32);
        return panel;
    }
    // The text of an item's value box.
    static std::string Box(ZpControl* item)
    {
        for (int32_t i = 0; i < item->GetChildCount(); ++i)
            if (item->GetChild(i)->GetName().ToUTF8String() == "Content")
                return dynamic_cast<ZpControlContent*>(item->GetChild(i))->GetContent()->mText.ToUTF8String();
        return "(no box)";
    }

    ZpTexturedStyle* style = nullptr;
    ZpWindows* windows = nullptr;
    ZpWindowSystem* ws = nullptr;
    std::unique_ptr<ZpControl> window;
};

} // namespace

TEST_F(ZpAnalyzerMetersTest, ThePanelHoldsTheMetersInOrderWithAnHonestHelpText)
{
    ZpAnalyzerMeters meters;
    ZpControl* container = meters.CreatePanel(MakePanel());
    EXPECT_EQ(container->GetName().ToUTF8String(), "Meters");
    ASSERT_EQ(container->GetChildCount(), 5);
    EXPECT_NE(dynamic_cast<ZpPeakMeterAxis*>(container->GetChild(0)), nullptr);
    EXPECT_EQ(container->GetChild(1)->GetName().ToUTF8String(), "Peak");
    EXPECT_EQ(container->GetChild(2)->GetName().ToUTF8String(), "Spacer");
    EXPECT_NE(dynamic_cast<ZpPeakMeterAxis*>(container->GetChild(3)), nullptr);
    EXPECT_EQ(container->GetChild(4)->GetName().ToUTF8String(), "LU");
    EXPECT_EQ(meters.GetPeakMeter(), container->GetChild(1));
    EXPECT_EQ(meters.GetLoudnessMeter(), container->GetChild(4));
    EXPECT_FALSE(meters.IsAttached());
    // The integrated value is ungated: the help says so and claims no gated standard.
    const std::string help = container->GetHelpText().ToUTF8String();
    EXPECT_NE(help.find("without the gating"), std::string::npos) << help;
    for (const char* claim : {"EBU", "BS.1770-1", "according to", "specifications"})
        EXPECT_EQ(help.find(claim), std::string::npos) << claim;
}

TEST_F(ZpAnalyzerMetersTest, TheShownChannelsFollowTheChannelCount)
{
    ZpAnalyzerMeters meters;
    EXPECT_EQ(meters.GetShownChannelCount(), 8);
    meters.CreatePanel(MakePanel());
    struct Case
    {
        int32_t channels, firstBefore, shown, first;
    };
    for (const Case& c : {Case{2, 0, 2, 0}, Case{12, 7, 8, 4}, Case{6, 4, 6, 0}, Case{0, 0, 0, 0}})
    {
        meters.SetChannelCount(12);
        meters.SetFirstShownChannel(c.firstBefore);
        meters.SetChannelCount(c.channels);
        EXPECT_EQ(meters.GetShownChannelCount(), c.shown) << c.channels;
        EXPECT_EQ(meters.GetFirstShownChannel(), c.first) << c.channels;
        EXPECT_EQ(meters.GetPeakMeter()->GetChannelCount(), c.shown);
        EXPECT_EQ(meters.GetLoudnessMeter()->GetChannelCount(), c.shown);
    }
    EXPECT_TRUE(ZpPeakMeterChannelEntries(2, 2, 0).empty());
}

// Through the effect: the meters are fed only between CreateEditor and EditorClosed, and only the
// shown window of channels reaches them.
TEST_F(ZpAnalyzerMetersTest, TheEffectFeedsTheShownChannelsWhileTheEditorIsOpen)
{
    ZpAnalyzerAudioEffectPlugin product;
    product.InitProcessing(10, 48000);
    ZpAnalyzerMeters& meters = product.GetMeters();
    std::vector<std::vector<float>> buffers(10, std::vector<float>(4800, 0.0f));
    std::vector<float*> channels;
    for (auto& b : buffers)
        channels.push_back(b.data());
    // Before any editor: the audio passes, no control is touched.
    product.ProcessAudio(nullptr, channels.data(), channels.data(), 4800);
    product.CreateEditor(MakePanel());
    ASSERT_TRUE(meters.IsAttached());
    meters.SetFirstShownChannel(2);
    ZpLoudnessMeterItem* lu = meters.GetLoudnessMeter();
    lu->SetMode(ZpLoudnessMeter::kMomentary);
    // A sine on channel 1 (not shown), then on channel 3 (the second shown one).
    buffers[1] = Sine(1000.0, 48000.0, 4800, 0.5);
    channels[1] = buffers[1].data();
    for (int32_t k = 0; k < 5; k++)
        product.ProcessAudio(nullptr, channels.data(), channels.data(), 4800);
    product.ProcessUpdate();
    EXPECT_EQ(Box(lu), "silence");
    buffers[3] = buffers[1];
    for (int32_t k = 0; k < 5; k++)
        product.ProcessAudio(nullptr, channels.data(), channels.data(), 4800);
    product.ProcessUpdate();
    EXPECT_NEAR(ZpLoudnessMeter::ToLoudness(lu->GetValue()), 20.0 * std::log10(0.5) + 23.0 - 3.0103, 0.1);
    EXPECT_GT(lu->GetMeter().GetWindow(1, 0).GetMeanSquare(), 0.0);
    // Skipped blocks count as silence.
    product.SkipSamples(48000);
    product.ProcessUpdate();
    EXPECT_EQ(Box(lu), "silence");
    product.EditorClosed(nullptr);
    EXPECT_FALSE(meters.IsAttached());
    EXPECT_EQ(meters.GetLoudnessMeter(), nullptr);
    product.ProcessAudio(nullptr, channels.data(), channels.data(), 4800);
    product.ProcessUpdate();
}

TEST_F(ZpAnalyzerMetersTest, TheLoudnessItemReadsItsModeAndFormatsLU)
{
    ZpAnalyzerMeters meters;
    meters.CreatePanel(MakePanel());
    meters.Attach(meters.GetContainer());
    meters.Initialize(2, 48000.0);
    ZpLoudnessMeterItem* lu = meters.GetLoudnessMeter();
    EXPECT_EQ(lu->GetMode(), ZpLoudnessMeter::kShortTerm);
    // -23 dBFS stereo reads 0.0 LU; the bar sits at 36 / 54 of the scale.
    const std::vector<float> x = Sine(1000.0, 48000.0, 4 * 48000, std::pow(10.0, -23.0 / 20.0));
    float* channels[2] = {const_cast<float*>(x.data()), const_cast<float*>(x.data())};
    for (size_t at = 0; at < x.size(); at += 512)
        meters.Feed(channels, 2, static_cast<int32_t>(std::min<size_t>(512, x.size() - at)));
    meters.UpdateDisplay();
    EXPECT_EQ(Box(lu), "0.0");
    lu->GetBarRange().Update();
    EXPECT_NEAR(lu->GetBarRange().mTo, 36.0 / 54.0, 0.003);
    // A mode change keeps every measurement; the box's reset restarts the integration only.
    for (int32_t mode : {ZpLoudnessMeter::kIntegrated, ZpLoudnessMeter::kMomentary, ZpLoudnessMeter::kShortTerm})
    {
        lu->SetMode(mode);
        lu->UpdateDisplay();
        EXPECT_EQ(Box(lu), "0.0") << mode;
    }
    lu->ResetMaximum();
    lu->SetMode(ZpLoudnessMeter::kIntegrated);
    lu->UpdateDisplay();
    EXPECT_EQ(Box(lu), "silence");
    lu->GetBarRange().Update();
    EXPECT_EQ(lu->GetBarRange().mTo, 0.0);
    struct Text
    {
        double power;
        const char* text;
    };
    for (const Text& t : {Text{0.0, "silence"}, Text{1e-13, "silence"}, Text{1e-12, "-97.7"}, Text{std::pow(10.0, -2.2309), "0.0"},
                          Text{std::pow(10.0, -1.2309), "10.0"}, Text{std::pow(10.0, -3.5309), "-13.0"}})
        EXPECT_EQ(ZpLoudnessMeterItem::FormatValue(t.power).ToUTF8String(), t.text) << t.power;
    const std::vector<ZpLoudnessModeEntry> entries = ZpLoudnessModeEntries(ZpLoudnessMeter::kIntegrated);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_STREQ(entries[2].caption, "Integrated loudness");
    EXPECT_STREQ(entries[2].help, "Infinite integration, doesn't employ gating");
    EXPECT_EQ(entries[2].icon, 48);
    EXPECT_EQ(entries[0].icon, 47);
    EXPECT_EQ(entries[1].id, 101);
}

// The panel after 4 s of a -23 dBFS stereo sine: 0.0 LU, peaks at -23 dB.
TEST_F(ZpAnalyzerMetersTest, Golden)
{
    ZpAnalyzerMeters meters;
    ZpControl* container = meters.CreatePanel(MakePanel());
    meters.Attach(container);
    meters.Initialize(2, 48000.0);
    const std::vector<float> x = Sine(1000.0, 48000.0, 4 * 48000, std::pow(10.0, -23.0 / 20.0));
    for (size_t at = 0; at < x.size(); at += 480)
    {
        float* block[2] = {const_cast<float*>(x.data()) + at, const_cast<float*>(x.data()) + at};
        meters.Feed(block, 2, 480);
    }
    Show();
    meters.UpdateDisplay();
    ZpBitmap buffer;
    Capture(buffer);
    ZpExpectGoldenIn(buffer, "products", "analyzer_meters");
}
