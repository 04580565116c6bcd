// The equalizer's band table and band window on the headless window system, driven by injected
// mouse and keys: every edit reaches the band and the host (as automation of the band values),
// the filters follow at once, the views follow changes made elsewhere (host automation, a loaded
// state), the window's type buttons, order and harmonic boxes, and the goldens of both views.

#include "products/zp_equalizer/zp_equalizer_band_table.h"
#include "products/zp_equalizer/zp_equalizer_table_script.h"

#include "core/zp_display_text.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/styles/zp_style_golden.h"
#include "gui/window/zp_window_system_headless.h"
#include "gui/window/zp_windows.h"
#include "plugin/framework/zp_maker_plugin.h"
#include "plugin/framework/zp_settings_document.h"
#include "products/common/zp_product_factory.h"
#include "support/zp_app_data_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Band = ZpEqualizerBands::BandPoint;
using R = ZpEqualizerRanges;

// What the host hears of the plug-in's parameters.
class HostRecorder final : public ZpAudioPluginAdapter
{
public:
    void SendAutomation(int32_t index, double value) override { sent.push_back({index, value}); }
    void GenerateMIDIEvent(int32_t, const uint8_t*) override {}
    struct Sent
    {
        int32_t index;
        double value;
    };
    std::vector<Sent> sent;
};

class BandViewsTest : public ZpAppDataFolderFixture
{
protected:
    BandViewsTest()
        : ZpAppDataFolderFixture("zp_equalizer_band_views_")
    {
    }
    void SetUp() override
    {
        ZpAppDataFolderFixture::SetUp();
        ZpRegisterSTMLContent();
        ZpSetWindows(nullptr);
        ws = new ZpWindowSystemHeadless;
        windows = new ZpWindows(ZpNewDefaultPackStyle(), ws);
        ZpSetWindows(windows);
        ws->SetIdleLimit(300);
        plugin.reset(dynamic_cast<ZpZephaneAudioEffectPlugin*>(
            ZpCreateProductPlugin("ZpEqualizer", &ZpEqualizerAudioEffectPluginInterface, 450, 520)));
        ASSERT_NE(plugin, nullptr);
        plugin->SetSampleRate(44100);
        plugin->SetMaxBlockSize(512);
        plugin->SetChannelCounts(2, 2);
        plugin->mHostAdapter = &host;
        first = Effect().GetProcessor().GetAutomation().mFirstIndex;
    }
    void TearDown() override
    {
        main.reset();
        plugin->mHostAdapter = nullptr;
        plugin.reset();
        ZpSetWindows(nullptr);
        delete windows;
        ZpAppDataFolderFixture::TearDown();
    }
    ZpEqualizerAudioEffectPlugin& Effect() { return *static_cast<ZpEqualizerAudioEffectPlugin*>(plugin->GetProduct()); }
    Band& BandAt(int32_t b) { return Effect().GetProcessor().GetBands()[static_cast<size_t>(b)]; }
    int32_t Sections() { return Effect().GetProcessor().GetActiveSectionCount(); }
    // The host index of a band value (kind 0..6).
    int32_t Index(int32_t band, int32_t kind) const { return first + band * 7 + kind; }
    // The last value the host heard for index; NaN when none.
    double Heard(int32_t index) const
    {
        for (auto it = host.sent.rbegin(); it != host.sent.rend(); ++it)
            if (it->index == index)
                return it->value;
        return std::nan("");
    }

    // The table in a window of its own, shown.
    ZpEqualizerBandTable* ShowTable()
    {
        main = std::make_unique<ZpControl>(nullptr, ZpString("eqhost"));
        main->SetFlag(ZpControl::kAutoSaveState, false);
        main->SetFlag(ZpControl::kMoveToScreenCenter, false);
        auto* table = new ZpEqualizerBandTable(main.get(), Effect());
        main->SetClientLayoutControl(table);
        main->SetSize(460, 220);
        main->CreateWindow(nullptr, true);
        main->ShowWindowTree();
        Pump();
        return table;
    }
    int32_t Pump()
    {
        int32_t total = 0;
        for (int i = 0; i < 20; ++i)
        {
            const int32_t n = ws->PumpMessages();
            total += n;
            if (n == 0)
                break;
        }
        return total;
    }
    void Script(std::vector<std::function<void()>> steps)
    {
        mSteps.assign(steps.begin(), steps.end());
        ws->SetIdleHandler([this] {
            if (mSteps.empty())
                return false;
            auto step = mSteps.front();
            mSteps.pop_front();
            step();
            return true;
        });
    }
    // pump false: the click ends a modal loop, which must see its end message itself.
    void ClickOn(ZpControl* control, bool pump = true)
    {
        const int32_t x = control->GetOriginX() + control->GetWidth() / 2;
        const int32_t y = control->GetOriginY() + control->GetHeight() / 2;
        ws->InjectMouse(control->GetRoot(), ZpSystemEvent::kLeftDown, x, y);
        ws->InjectMouse(control->GetRoot(), ZpSystemEvent::kLeftUp, x, y);
        if (pump)
            Pump();
    }
    void Key(ZpControl* focus, int32_t key)
    {
        EXPECT_TRUE(focus->SetFocus()) << focus->GetName().ToUTF8String();
        ws->InjectKey(focus->GetRoot(), ZpSystemEvent::kKeyDown, key);
        ws->InjectKey(focus->GetRoot(), ZpSystemEvent::kKeyUp, key);
        Pump();
    }
    std::string Shown(ZpControlValue* control) { return control->GetValue()->GetDisplayText().ToUTF8String(); }

    ZpWindowSystemHeadless* ws = nullptr;
    ZpWindows* windows = nullptr;
    HostRecorder host;
    std::unique_ptr<ZpZephaneAudioEffectPlugin> plugin;
    std::unique_ptr<ZpControl> main;
    std::deque<std::function<void()>> mSteps;
    int32_t first = 0;
};

constexpr int32_t kEnable = 0, kFrequency = 1, kGain = 2, kQ = 3, kType = 4, kDepth = 5;

} // namespace

TEST_F(BandViewsTest, TheQValueShowsAndReadsTheQ)
{
    ZpEqualizerValueQ value(ZpValueRef<double>::Own(R::kDefaultQ));
    EXPECT_EQ(value.GetDisplayText().ToUTF8String(), "0.71");
    // Typed Q values through v = ((Q - 20) / 19.95)^4, held within 0..1.
    struct Case
    {
        const char* text;
        double q;
    } cases[] = {{"0.7071", 0.7071}, {"20", 20.0}, {"0.05", 0.05}, {"3.5", 3.5}, {"100", 20.0}, {"0", 0.05}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(value.SetDisplayText(ZpString(c.text))) << c.text;
        const double v = std::min(1.0, std::pow((c.q - 20.0) / 19.95, 4.0));
        EXPECT_NEAR(value.GetNumber(), v, 1e-12) << c.text;
        EXPECT_NEAR(R::QFromValue(value.GetNumber()), c.q, 1e-9) << c.text;
    }
    const double before = value.GetNumber();
    EXPECT_FALSE(value.SetDisplayText(ZpString("wide")));
    EXPECT_EQ(value.GetNumber(), before);
}

TEST_F(BandViewsTest, TableEditsReachTheBandTheHostAndTheFilters)
{
    ZpEqualizerBandTable* table = ShowTable();
    // Band 4 is the one enabled band of the defaults.
    ASSERT_TRUE(BandAt(3).enabled);
    EXPECT_TRUE(table->GetEnableButton(3)->IsSwitched());
    EXPECT_FALSE(table->GetEnableButton(1)->IsSwitched());
    const int32_t sections = Sections();
    ASSERT_GT(sections, 0);

    // Switching band 4 off with the mouse: the host hears 0 for its enable value, no section stays.
    ClickOn(table->GetEnableButton(3));
    Pump();
    EXPECT_FALSE(BandAt(3).enabled);
    EXPECT_EQ(Heard(Index(3, kEnable)), 0.0);
    EXPECT_EQ(Sections(), 0);
    // And band 2 on.
    ClickOn(table->GetEnableButton(1));
    Pump();
    EXPECT_TRUE(BandAt(1).enabled);
    EXPECT_EQ(Heard(Index(1, kEnable)), 1.0);
    EXPECT_EQ(Sections(), 1);

    // Keys on the trackers: one step of the gain, the frequency to its top, the harmonics depth to
    // its left end (-1, the harmonics alternate in sign).
    const double gain = BandAt(1).y;
    Key(table->GetGainTracker(1), kZpKeyRight);
    Pump();
    EXPECT_NEAR(BandAt(1).y, gain + 48.0 / 1000, 1e-9);
    EXPECT_NEAR(Heard(Index(1, kGain)), (BandAt(1).y + 24.0) / 48.0, 1e-12);
    Key(table->GetFrequencyTracker(1), 35); // End
    Pump();
    EXPECT_DOUBLE_EQ(BandAt(1).x, R::kMaxX);
    EXPECT_DOUBLE_EQ(Heard(Index(1, kFrequency)), 1.0);
    EXPECT_EQ(Shown(table->GetFrequencyTracker(1)), "20.0 kHz");
    Key(table->GetHarmonicsTracker(1), 36); // Home
    Pump();
    EXPECT_DOUBLE_EQ(BandAt(1).harmonicsDepth, -1.0);
    EXPECT_DOUBLE_EQ(Heard(Index(1, kDepth)), 0.0);
    EXPECT_EQ(Shown(table->GetHarmonicsTracker(1)), "-100.0%");
    Key(table->GetQTracker(1), 36);
    Pump();
    EXPECT_DOUBLE_EQ(BandAt(1).q, 0.0);
    EXPECT_EQ(Shown(table->GetQTracker(1)), "20.00");
    EXPECT_DOUBLE_EQ(Heard(Index(1, kQ)), 0.0);

    // Only the values that moved were sent: one gain step sends the gain alone.
    host.sent.clear();
    Key(table->GetGainTracker(1), kZpKeyLeft);
    Pump();
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].index, Index(1, kGain));
}

TEST_F(BandViewsTest, TheTableFollowsHostAutomationAndLoadedStates)
{
    ZpEqualizerBandTable* table = ShowTable();
    ASSERT_EQ(table->GetShownType(2), kZpEqPeak);
    // The host moves band 3's type and gain; the framework's editor refresh brings them to the table.
    plugin->SetParameter(Index(2, kType), 7.0 / 8);
    plugin->SetParameter(Index(2, kGain), 0.75);
    EXPECT_EQ(BandAt(2).type, kZpEqBandPass);
    plugin->DeliverEditorUpdates();
    Pump();
    EXPECT_EQ(table->GetShownType(2), kZpEqBandPass);
    EXPECT_EQ(Shown(table->GetGainTracker(2)), "+12.00 dB");
    // A host change does not echo back to the host, not even with the band's next edit here.
    EXPECT_TRUE(std::isnan(Heard(Index(2, kGain))));
    Key(table->GetQTracker(2), kZpKeyRight);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].index, Index(2, kQ));

    // A loaded state: the table shows its bands after the refresh.
    const std::string xml = "<settings halfgain=\"0\"><Graph><point x=\"3\" y=\"-7\"/></Graph></settings>";
    ZpSettingsDocument loaded;
    ASSERT_TRUE(loaded.ParseXml(xml.data(), xml.size()));
    plugin->Store(loaded, false);
    EXPECT_DOUBLE_EQ(BandAt(0).x, 3.0);
    plugin->DeliverEditorUpdates();
    Pump();
    EXPECT_EQ(Shown(table->GetFrequencyTracker(0)), "1000 Hz");
    EXPECT_EQ(Shown(table->GetGainTracker(0)), "-7.00 dB");

    // Random settings: every row shows its band afterwards.
    plugin->GenerateRandomSettings(1.0);
    plugin->DeliverEditorUpdates();
    Pump();
    for (int32_t band = 0; band < 6; band++)
    {
        EXPECT_EQ(Shown(table->GetFrequencyTracker(band)), ZpFormatFrequencyLog(BandAt(band).x).ToUTF8String());
        EXPECT_EQ(table->GetShownType(band), BandAt(band).type) << band;
        EXPECT_EQ(table->GetEnableButton(band)->IsSwitched(), BandAt(band).enabled) << band;
    }
}

TEST_F(BandViewsTest, TheWindowsTypeButtonChoosesTheTypeAndEndsTheWindow)
{
    ZpEqualizerBandTable* table = ShowTable();
    // Order 1 first (24 dB/oct), then LowPass6: its caption counts two first-order sections.
    BandAt(2).order = 1;
    BandAt(2).enabled = true;
    Effect().GetProcessor().UpdateFilters();
    std::string title, orderText, caption;
    Script({[&] {
        auto* window = dynamic_cast<ZpEqualizerBandWindow*>(ws->GetActiveWindow());
        ASSERT_NE(window, nullptr);
        title = window->GetCaption().ToUTF8String();
        EXPECT_TRUE(window->GetTypeButton(kZpEqPeak)->IsSwitched());
        EXPECT_EQ(window->GetTypeCaption(kZpEqLowPass6).ToUTF8String(),
                  "<tr><td autosize=1><img number=0><td><b>LowPass<p><i>(12 dB/oct)");
        EXPECT_EQ(window->GetTypeCaption(kZpEqLowPass).ToUTF8String(),
                  "<tr><td autosize=1><img number=0><td><b>LowPass<p><i>(24 dB/oct)");
        orderText = Shown(window->GetOrderSwitcher());
        host.sent.clear();
        ClickOn(window->GetTypeButton(kZpEqLowPass6), false);
    }});
    table->OpenBandWindow(2);
    EXPECT_EQ(title, "Band 3 settings");
    EXPECT_EQ(orderText, "24 dB/oct");
    EXPECT_EQ(BandAt(2).type, kZpEqLowPass6);
    EXPECT_EQ(BandAt(2).order, 1);
    EXPECT_DOUBLE_EQ(Heard(Index(2, kType)), 5.0 / 8);
    EXPECT_EQ(Sections(), 1 + 2) << "band 4 and the two first-order sections";
    EXPECT_EQ(table->GetShownType(2), kZpEqLowPass6) << "the table's type button follows";
    EXPECT_EQ(ws->GetActiveWindow(), main.get());
}

TEST_F(BandViewsTest, TheWindowsControlsEditTheBandAndFollowTheHost)
{
    // Band 4 at 2 kHz with depth 1: harmonics at 4, 8 and 16 kHz (32 kHz is past Nyquist).
    plugin->SetParameter(Index(3, kFrequency), (std::log10(2000.0) - R::kMinX) / (R::kMaxX - R::kMinX));
    plugin->SetParameter(Index(3, kGain), 0.75);
    plugin->SetParameter(Index(3, kDepth), 1.0);
    ASSERT_EQ(Sections(), 4);
    main = std::make_unique<ZpControl>(nullptr, ZpString("eqhost"));
    main->SetFlag(ZpControl::kAutoSaveState, false);
    main->SetFlag(ZpControl::kMoveToScreenCenter, false);
    main->SetSize(200, 100);
    main->CreateWindow(nullptr, true);
    main->ShowWindowTree();
    Pump();

    int32_t sentForBox = -1;
    std::string frequencyText, orderText, semitonesText;
    int32_t result = -1;
    Script({[&] {
                auto* window = dynamic_cast<ZpEqualizerBandWindow*>(ws->GetActiveWindow());
                ASSERT_NE(window, nullptr);
                // Clearing box "0" drops the first harmonic at once and sends nothing.
                host.sent.clear();
                ClickOn(window->GetHarmonicBox(0));
                Pump();
                sentForBox = static_cast<int32_t>(host.sent.size());

                EXPECT_EQ(BandAt(3).harmonicEnabled[0], 0);
                EXPECT_EQ(Sections(), 3);
                // The order switcher's increase button; the semitones tracker one step down.
                ClickOn(window->GetOrderSwitcher()->GetIncreaseButton());
                Key(window->GetSemitonesTracker(), kZpKeyLeft);
                Key(window->GetMaxCountTracker(), 36); // Home: one harmonic
                Pump();
                // The host moves the frequency while the window is open.
                plugin->SetParameter(Index(3, kFrequency), 0.0);
                plugin->DeliverEditorUpdates();
                Pump();
                frequencyText = Shown(window->GetFrequencyTracker());
                orderText = Shown(window->GetOrderSwitcher());
                semitonesText = Shown(window->GetSemitonesTracker());
            },
            [&] {
                ws->InjectKey(ws->GetActiveWindow(), ZpSystemEvent::kKeyDown, kZpKeyEscape);
                ws->InjectKey(ws->GetActiveWindow(), ZpSystemEvent::kKeyUp, kZpKeyEscape);
            }});
    result = ZpEqualizerBandWindow::Open(Effect(), 3, main.get());
    EXPECT_NE(result, 1) << "Escape is no type choice";
    EXPECT_EQ(sentForBox, 0);
    EXPECT_EQ(BandAt(3).order, 1);
    EXPECT_EQ(orderText, "24 dB/oct");
    EXPECT_NEAR(BandAt(3).harmonicsSemitones, 12.0 - 47.0 / 1000, 1e-9);
    EXPECT_NEAR(Heard(Index(3, 6)), (BandAt(3).harmonicsSemitones - 1.0) / 47.0, 1e-12);
    EXPECT_EQ(semitonesText, "11.95");
    EXPECT_EQ(BandAt(3).harmonicsMaxCount, 1);
    EXPECT_EQ(frequencyText, "20.0 Hz");
    EXPECT_DOUBLE_EQ(BandAt(3).x, R::kMinX);
}

TEST_F(BandViewsTest, TheTableAndTheWindowMatchTheirGoldens)
{
    BandAt(1).enabled = true;
    BandAt(1).type = kZpEqLowShelf;
    BandAt(4).type = kZpEqHighPass;
    BandAt(4).order = 1;
    BandAt(5).type = kZpEqNotch;
    ShowTable();
    ZpBitmap buffer;
    ASSERT_TRUE(ws->CopyWindowBitmap(main.get(), buffer));
    ZpExpectGoldenIn(buffer, "products", "equalizer_band_table");

    ZpEqualizerBandWindow window(Effect(), 4, main.get());
    window.ShowWindowTree();
    Pump();
    ASSERT_TRUE(ws->CopyWindowBitmap(&window, buffer));
    ZpExpectGoldenIn(buffer, "products", "equalizer_band_window");
}

// The table's scripted window: what the Win32 run under real X input must trace too
// (tests/win32/equalizer_table_x_input.sh).
TEST_F(BandViewsTest, TheTableScriptTracesWhatTheWin32RunMustTrace)
{
    ZpEqualizerTableScript script(ZpGetWindows()->GetStyle());
    Pump();
    for (const ZpPoint p : {script.GetEnablePoint(), script.GetGainPoint()})
    {
        ws->InjectMouseAtScreen(ZpSystemEvent::kMouseMove, p.x, p.y);
        ws->InjectMouseAtScreen(ZpSystemEvent::kLeftDown, p.x, p.y);
        Pump();
        ws->InjectMouseAtScreen(ZpSystemEvent::kLeftUp, p.x, p.y);
        Pump();
    }
    ws->InjectKey(script.GetWindow(), ZpSystemEvent::kKeyDown, 'Q');
    EXPECT_EQ(ws->RunMessageLoop(), 0);
    if (std::getenv("ZP_PRINT_TRACE") != nullptr)
        std::printf("%s", script.GetTrace().c_str());
    std::ifstream expected(std::string(std::getenv("ZP_TEST_DATA")) + "/products/zp_equalizer/band_table_x_input.trace");
    std::stringstream text;
    text << expected.rdbuf();
    EXPECT_EQ(script.GetTrace(), text.str());
    EXPECT_TRUE(script.GetEffect().GetProcessor().GetBands()[1].enabled);
}
