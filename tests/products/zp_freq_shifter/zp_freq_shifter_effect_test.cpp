#include "products/zp_freq_shifter/zp_freq_shifter_effect.h"

#include "plugin/framework/zp_midi_processor.h"
#include "support/zp_counting_hooks.h"
#include "support/zp_product_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace {

using namespace zp_test;
using Effect = ZpFrequencyShifterAudioEffectPlugin;

std::unique_ptr<ZpAudioEffectPluginToAudioPluginAdapter> MakePlugin(int32_t rate = 44100)
{
    return MakeProductPlugin("ZpFreqShifter", &ZpFrequencyShifterAudioEffectPluginInterface, rate);
}

Effect& Product(ZpAudioEffectPluginToAudioPluginAdapter& plugin)
{
    return *static_cast<Effect*>(plugin.GetProduct());
}

// The Shift value of a shift in Hz: s = 10000 v^3.
double ShiftValue(double hertz)
{
    return std::cbrt(hertz / 10000.0);
}

// A second of a sine through the plug-in after a warm-up; the output's amplitudes at f + s and f - s.
void Shifted(ZpAudioEffectPluginToAudioPluginAdapter& plugin, int32_t rate, double hertz, double shift,
             double* upper, double* image, double* upperRight = nullptr)
{
    std::vector<float> warm = Sine(hertz, rate, 8192), warmRight = warm;
    RunBlocks(plugin, warm, warmRight, 512);
    std::vector<float> left(static_cast<size_t>(rate));
    for (size_t i = 0; i < left.size(); i++)
        left[i] = static_cast<float>(std::sin(2.0 * kPi * hertz * static_cast<double>(8192 + i) / rate));
    std::vector<float> right = left;
    RunBlocks(plugin, left, right, 512);
    *upper = Amplitude(left, hertz + shift, rate);
    *image = Amplitude(left, hertz - shift, rate);
    if (upperRight != nullptr)
        *upperRight = Amplitude(right, hertz - shift, rate);
}

// |H|^copies of the cookbook second-order low-pass (or high-pass) at Q 0.7 at a frequency.
double Prefilter(bool highPass, double cutoff, double hertz, int32_t rate, int copies)
{
    const double w = 2.0 * kPi * cutoff / rate;
    const double alpha = std::sin(w) / 1.4;
    const double cs = std::cos(w);
    const double b0 = highPass ? (1.0 + cs) / 2.0 : (1.0 - cs) / 2.0;
    const double b1 = highPass ? -(1.0 + cs) : 1.0 - cs;
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * hertz / rate);
    const std::complex<double> h =
        (b0 + b1 * z1 + b0 * z1 * z1) / ((1.0 + alpha) - 2.0 * cs * z1 + (1.0 - alpha) * z1 * z1);
    return std::pow(std::abs(h), copies);
}

} // namespace

TEST(ZpFrequencyShifterAudioEffectPlugin, ParametersKeysAndTexts)
{
    auto plugin = MakePlugin();
    ASSERT_EQ(plugin->GetParameterCount(), 10 + 20); // the framework's four multi-parameters add five host parameters each
    const char* ids[10] = {"DryWet", "Shift", "Width", "FeedBack", "FeedBackDelay", "Character", "Prefiltering",
                           "synclength__", "synctype", "Reserved"};
    for (int32_t i = 0; i < 10; i++)
        // Settings keys, the IDs of earlier versions: stored mappings still find the parameter.
        EXPECT_EQ(plugin->FindParameterIndex(ZpString(ids[i])), i) << ids[i];
    EXPECT_EQ(plugin->GetParameterValueName(1).ToUTF8String(), "0 Hz");
    EXPECT_EQ(plugin->GetParameterValueName(4).ToUTF8String(), "10 ms");
    EXPECT_EQ(plugin->GetParameterValueName(5).ToUTF8String(), "Clean");
    SetRecord(*plugin, Effect::kShift, 0.5);
    EXPECT_EQ(plugin->GetParameterValueName(1).ToUTF8String(), "1250 Hz");
    EXPECT_EQ(plugin->GetTailSize(), -1);
}

// Typed shifts in Hz back on the cubic scale, and delays in milliseconds.
TEST(ZpFrequencyShifterAudioEffectPlugin, TypedShiftAndDelayTexts)
{
    auto plugin = MakePlugin();
    struct Case
    {
        int32_t record;
        const char* text;
        double value;
    } cases[] = {{Effect::kShift, "250 Hz", ShiftValue(250.0)},
                 {Effect::kShift, "-1.25 kHz", ShiftValue(-1250.0)},
                 {Effect::kShift, "0", 0.0},
                 {Effect::kDelay, "250 ms", 0.25},
                 {Effect::kDelay, "10", 0.01}};
    for (const Case& c : cases)
    {
        const double parsed = plugin->ParseParameterValueName(c.record, ZpString::FromUTF8(c.text));
        SetRecord(*plugin, c.record, c.value);
        EXPECT_NEAR(parsed, plugin->GetParameter(c.record), 1e-9) << c.text;
        EXPECT_NEAR(plugin->ParseParameterValueName(c.record, plugin->GetParameterValueName(c.record)),
                    plugin->GetParameter(c.record), 1e-3)
            << plugin->GetParameterValueName(c.record).ToUTF8String();
    }
    const double now = plugin->GetParameter(Effect::kShift);
    EXPECT_DOUBLE_EQ(plugin->ParseParameterValueName(Effect::kShift, ZpString("up")), now);
}

// A new delay length resamples what the line holds (so a feedback tail stretches instead of
// jumping), and the line keeps its storage: no allocation when the length changes.
TEST(ZpFrequencyShifterAudioEffectPlugin, DelayLengthChangesResampleTheLine)
{
    auto plugin = MakePlugin();
    SetRecord(*plugin, Effect::kDelay, 0.01);
    SetRecord(*plugin, Effect::kFeedback, 0.5);
    std::vector<float> l = Sine(440.0, 44100, 4096), r = l;
    RunBlocks(*plugin, l, r, 256);
    EXPECT_EQ(Product(*plugin).GetDelayLength(), 441);
    {
        std::vector<float> a(256, 0.0f), b(256, 0.0f);
        ZpCountingHooks hooks;
        SetRecord(*plugin, Effect::kDelay, 0.02);
        RunBlocks(*plugin, a, b, 256);
        EXPECT_EQ(hooks.GetAllocations(), 0);
        for (float v : a)
            ASSERT_TRUE(std::isfinite(v));
    }
    EXPECT_EQ(Product(*plugin).GetDelayLength(), 882);
}

// A sine at f comes out at f + s; the image at f - s, which an analytic signal times e^(j 2 pi s t)
// would not have at all, stays small; the prefilter's own gain at f is the only other change.
TEST(ZpFrequencyShifterAudioEffectPlugin, SineMovesByTheShift)
{
    const double images[4] = {0.05, 0.05, 0.07, 0.15}; // per Character
    for (int32_t rate : {44100, 48000})
        for (int32_t character = 0; character < 4; character++)
            for (double shift : {250.0, -400.0})
            {
                auto plugin = MakePlugin(rate);
                SetRecord(*plugin, Effect::kShift, ShiftValue(shift));
                SetRecord(*plugin, Effect::kCharacter, character / 3.0);
                double upper = 0.0, image = 0.0;
                Shifted(*plugin, rate, 1000.0, shift, &upper, &image);
                const double filter = shift < 0.0 ? Prefilter(true, -shift, 1000.0, rate, 4)
                                                  : Prefilter(false, rate / 2.0 - shift, 1000.0, rate, 4);
                EXPECT_NEAR(upper, filter, 0.01) << rate << " " << character << " " << shift;
                EXPECT_LT(image, images[character]) << rate << " " << character << " " << shift;
            }
}

// Width -1 in stereo shifts the left channel up and the right one down.
TEST(ZpFrequencyShifterAudioEffectPlugin, WidthMinusOneMirrorsTheShift)
{
    auto plugin = MakePlugin(44100);
    SetRecord(*plugin, Effect::kShift, ShiftValue(300.0));
    SetRecord(*plugin, Effect::kWidth, -1.0);
    Effect& effect = Product(*plugin);
    EXPECT_NEAR(effect.GetShift(0), 300.0, 1e-9);
    EXPECT_NEAR(effect.GetShift(1), -300.0, 1e-9);
    EXPECT_NEAR(effect.GetIncrement(1), 1.0 - 300.0 / 44100.0, 1e-12);
    double upper = 0.0, image = 0.0, rightDown = 0.0;
    Shifted(*plugin, 44100, 2000.0, 300.0, &upper, &image, &rightDown);
    EXPECT_GT(upper, 0.95);
    EXPECT_GT(rightDown, 0.95);
    EXPECT_LT(image, 0.05);
}

// Shift 0 and small shifts: no prefilter up to 20 Hz; the increment of a negative shift is raised by 1.
TEST(ZpFrequencyShifterAudioEffectPlugin, SmallShiftsNeedNoPrefilter)
{
    auto plugin = MakePlugin(44100);
    Effect& effect = Product(*plugin);
    SetRecord(*plugin, Effect::kShift, -0.1);
    EXPECT_NEAR(effect.GetIncrement(0), 1.0 - 10.0 / 44100.0, 1e-12);
    EXPECT_FALSE(effect.NeedsPrefilter(0));
    SetRecord(*plugin, Effect::kShift, 0.5);
    EXPECT_TRUE(effect.NeedsPrefilter(0));
    EXPECT_NEAR(effect.GetPrefilterFrequency(0), 22050.0 - 1250.0, 1e-9);
    SetRecord(*plugin, Effect::kWidth, 0.0);
    EXPECT_EQ(effect.GetShift(1), 0.0);
    EXPECT_FALSE(effect.NeedsPrefilter(1));
}

// With feedback, the output is the response r without feedback applied to u = x + g y[n - L].
TEST(ZpFrequencyShifterAudioEffectPlugin, FeedbackImpulseRecurrence)
{
    const int32_t rate = 44100;
    const size_t n = 1500;
    for (double delay : {0.0, 0.001, 0.02})
    {
        auto dry = MakePlugin(rate);
        SetRecord(*dry, Effect::kDelay, delay);
        std::vector<float> r(n, 0.0f), rRight(n, 0.0f);
        r[0] = 1.0f;
        RunBlocks(*dry, r, rRight, 256);
        auto wet = MakePlugin(rate);
        SetRecord(*wet, Effect::kDelay, delay);
        SetRecord(*wet, Effect::kFeedback, 0.9);
        std::vector<float> settle(64, 0.0f), settleRight(64, 0.0f);
        // The feedback ramp starts from 0: a silent block first (the ring stays at the guard level).
        RunBlocks(*wet, settle, settleRight, 64);
        std::vector<float> y(n, 0.0f), yRight(n, 0.0f);
        y[0] = 1.0f;
        RunBlocks(*wet, y, yRight, 256);
        const size_t length = std::max<size_t>(1, static_cast<size_t>(rate * delay));
        std::vector<double> u(n, 0.0), ref(n, 0.0);
        for (size_t i = 0; i < n; i++)
        {
            // The ring gives y[i - L], and before the impulse the silent block's outputs (0).
            const long back = static_cast<long>(i) - static_cast<long>(length);
            u[i] = (i == 0 ? 1.0 : 0.0) + (back >= 0 ? 0.9 * ref[static_cast<size_t>(back)] : 0.0);
            double sum = 0.0;
            for (size_t k = 0; k <= i; k++)
                sum += static_cast<double>(r[k]) * u[i - k];
            ref[i] = sum;
        }
        for (size_t i = 0; i < n; i++)
            ASSERT_NEAR(y[i], ref[i], 1e-4) << delay << " " << i;
    }
}

// Faults of the design: sections above 0.49 fs at low rates, prefilter cut-offs outside (0, fs/2),
// and a tempo of 0 under synchronisation.
TEST(ZpFrequencyShifterAudioEffectPlugin, DesignsStayInsideTheBand)
{
    // The "Clean" sections (Hz, Q), each designed at min(f, 0.49 fs): b0 = (1 - alpha) / (1 + alpha).
    const double clean[8][2] = {{11629.519168, 0.089854}, {13678.52373, 0.282245}, {10391.091572, 0.365443},
                                {72.411621, 0.289566},    {14284.124297, 0.186869}, {16529.744963, 0.106929},
                                {15265.468762, 0.432385}, {222.787805, 0.342432}};
    for (int32_t rate : {22050, 32000, 44100})
    {
        auto plugin = MakePlugin(rate);
        for (int32_t k = 0; k < 8; k++)
        {
            const double w = 2.0 * kPi * std::min(clean[k][0], 0.49 * rate) / rate;
            const double alpha = std::sin(w) / (2.0 * clean[k][1]);
            EXPECT_NEAR(Product(*plugin).GetSection(k)[0], (1.0 - alpha) / (1.0 + alpha), 1e-9) << rate << " " << k;
        }
    }
    for (int32_t rate : {22050, 32000})
        for (int32_t character = 0; character < 4; character++)
        {
            auto plugin = MakePlugin(rate);
            SetRecord(*plugin, Effect::kCharacter, character / 3.0);
            SetRecord(*plugin, Effect::kShift, ShiftValue(200.0));
            std::vector<float> left = Sine(1000.0, rate, static_cast<size_t>(rate)), right = left;
            RunBlocks(*plugin, left, right, 512);
            for (float v : left)
                ASSERT_TRUE(std::isfinite(v) && std::abs(v) < 4.0f) << rate << " " << character;
        }
    // Cut-offs outside the band are held in [1 Hz, 0.49 fs].
    auto plugin = MakePlugin(8000);
    Effect& effect = Product(*plugin);
    SetRecord(*plugin, Effect::kShift, 0.9); // +7290 Hz: fs/2 - s is below 0
    EXPECT_EQ(effect.GetPrefilterFrequency(0), 1.0);
    SetRecord(*plugin, Effect::kShift, -1.0); // -10 kHz: above fs/2
    EXPECT_EQ(effect.GetPrefilterFrequency(0), 0.49 * 8000);
    std::vector<float> left = Sine(1000.0, 8000, 8000), right = left;
    RunBlocks(*plugin, left, right, 512);
    for (float v : left)
        ASSERT_TRUE(std::isfinite(v));
}

TEST(ZpFrequencyShifterAudioEffectPlugin, SyncedDelayLength)
{
    const int32_t rate = 44100;
    Effect effect;
    effect.InitProcessingAndUpdate(2, rate);
    EXPECT_EQ(effect.GetDelayLength(), 441);
    EXPECT_NE(effect.GetRecord(Effect::kDelay).mMoreFlags & 0x04, 0);
    effect.GetSync().SetEnabled(true);
    effect.Update();
    EXPECT_EQ(effect.GetRecord(Effect::kDelay).mMoreFlags & 0x04, 0);
    std::vector<float> a(512, 0.1f), b(512, 0.1f);
    float* channels[8] = {a.data(), b.data()};
    ZpHostTimeInfo time;
    time.mTempo = 120.0; // "1 / 4": a period of a beat, half of it 11025 samples
    effect.ProcessAudio(&time, channels, channels, 512);
    EXPECT_EQ(effect.GetDelayLength(), 11025);
    ZpCountingHooks hooks;
    for (double tempo : {0.0, -5.0})
    {
        time.mTempo = tempo;
        effect.ProcessAudio(&time, channels, channels, 512);
        EXPECT_EQ(effect.GetDelayLength(), 11025) << tempo;
    }
    time.mTempo = 1e-9; // capped at the lines' length, allocated before the first block
    effect.ProcessAudio(&time, channels, channels, 512);
    EXPECT_EQ(effect.GetDelayLength(), static_cast<int32_t>(rate * Effect::kMaxDelaySeconds));
    EXPECT_EQ(hooks.GetAllocations(), 0);
    for (float v : a)
        ASSERT_TRUE(std::isfinite(v));
}

TEST(ZpFrequencyShifterAudioEffectPlugin, StateRoundTrip)
{
    auto plugin = MakePlugin();
    SetRecord(*plugin, Effect::kShift, 0.3);
    SetRecord(*plugin, Effect::kCharacter, 1.0);
    Product(*plugin).GetGenerator().value = 7.0;
    Product(*plugin).GetGenerator().Update();
    const std::vector<uint8_t> first = SaveState(*plugin);
    EXPECT_NE(StateContent(first).find("<Shape"), std::string::npos);
    auto fresh = MakePlugin();
    LoadState(*fresh, first);
    EXPECT_EQ(SaveState(*fresh), first);
    EXPECT_EQ(Product(*fresh).GetGenerator().value, 7.0);
    EXPECT_EQ(Product(*fresh).GetRecord(Effect::kCharacter).mEnumeration.mValue, 3);
}

TEST(ZpFrequencyShifterAudioEffectPlugin, FiniteEverywhereWithoutAllocation)
{
    ExpectFiniteWithoutAllocation(
        {8000, 22050, 32000, 44100, 96000, 384000},
        [](int32_t rate) {
            auto plugin = MakePlugin(rate);
            SetRecord(*plugin, Effect::kShift, 0.7);
            SetRecord(*plugin, Effect::kWidth, -2.0);
            SetRecord(*plugin, Effect::kFeedback, 0.99);
            SetRecord(*plugin, Effect::kDelay, 0.0);
            return plugin;
        },
        [](auto& plugin, int32_t block) { plugin.SetParameter(0, block / 4096.0); });
}
