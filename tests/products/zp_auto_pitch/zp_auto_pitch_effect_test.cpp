#include "products/zp_auto_pitch/zp_auto_pitch_effect.h"
#include "products/zp_auto_pitch/zp_auto_pitch_regions_sse2.h"
#include "products/zp_auto_pitch/zp_auto_pitch_shift_sse2.h"

#include "core/zp_library.h"
#include "support/zp_product_fixture.h"
#include "support/zp_product_harness.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <thread>

namespace {

using P = ZpAutoPitchAudioEffectPlugin;
using zp_test::kPi;

std::unique_ptr<ZpProductAdapter> Make(int32_t rate = 44100)
{
    return ZpMakeProduct("ZpAutoPitch", &ZpAutoPitchAudioEffectPluginInterface, rate);
}

P& Product(ZpProductAdapter& plugin)
{
    return ZpProductOf<P>(plugin);
}

void SetScale(ZpProductAdapter& plugin, bool on)
{
    for (int32_t k = 0; k < 12; k++)
        Product(plugin).GetScaleAdapter().SetValue(k, on ? 1.0 : 0.0, false);
}

// Partials of a fundamental (amplitude 1/k), optionally with a little noise so that nothing repeats.
std::vector<float> Tone(double f, int32_t rate, size_t count, int partials = 1, double noise = 0.0, uint32_t seed = 1)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<float> x(count);
    for (size_t i = 0; i < count; i++)
    {
        double v = 0.0;
        for (int k = 1; k <= partials; k++)
            v += 0.4 / k * std::sin(2.0 * kPi * f * k * static_cast<double>(i) / rate);
        x[i] = static_cast<float>(v + noise * uniform(random));
    }
    return x;
}

// Frequency of the strongest component of x[from, from + length) between low and high Hz: the
// Hann-windowed DFT's bins (spacing rate / length), parabolic interpolation on the log magnitudes.
double MeasureFrequency(const std::vector<float>& x, size_t from, size_t length, int32_t rate, double low, double high)
{
    const double spacing = static_cast<double>(rate) / static_cast<double>(length);
    const int first = static_cast<int>(low / spacing), last = static_cast<int>(high / spacing) + 1;
    std::vector<double> magnitude;
    for (int k = first; k <= last; k++)
    {
        std::complex<double> sum = 0.0;
        const std::complex<double> step = std::polar(1.0, -2.0 * kPi * k / static_cast<double>(length));
        std::complex<double> w = 1.0;
        for (size_t i = 0; i < length; i++)
        {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(length));
            sum += hann * static_cast<double>(x[from + i]) * w;
            w *= step;
            if ((i & 1023) == 1023) // keep the rotation on the unit circle
                w = std::polar(1.0, -2.0 * kPi * k * static_cast<double>(i + 1) / static_cast<double>(length));
        }
        magnitude.push_back(std::log(std::abs(sum) + 1e-30));
    }
    size_t best = 1;
    for (size_t i = 1; i + 1 < magnitude.size(); i++)
        if (magnitude[i] > magnitude[best])
            best = i;
    const double a = magnitude[best - 1], b = magnitude[best], c = magnitude[best + 1];
    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    return (first + static_cast<double>(best) + offset) * spacing;
}

// Runs left and right through a fresh plug-in in blocks; outputs replace the inputs.
void RunThrough(ZpProductAdapter& plugin, std::vector<float>& left, std::vector<float>& right, int32_t block = 512)
{
    zp_test::RunBlocks(plugin, left, right, block);
}

} // namespace

TEST(ZpAutoPitchAudioEffectPlugin, FrameSizeFollowsTheRate)
{
    const std::pair<int32_t, int32_t> cases[] = {{8000, 128},    {22050, 512},  {32000, 512},  {44100, 1024},
                                                 {48000, 1024},  {88200, 2048}, {96000, 2048}, {176400, 4096},
                                                 {192000, 4096}, {384000, 4096}};
    for (const auto& [rate, size] : cases)
        EXPECT_EQ(P::FrameSizeForRate(rate), size) << rate;
    auto plugin = Make(96000);
    EXPECT_EQ(Product(*plugin).GetLatency(), 2048);
    EXPECT_EQ(plugin->GetLatency(), 2048);
    EXPECT_EQ(Product(*plugin).GetTailSize(), 4096);
}

// Ratio 1 (no pitch class enabled), dry 0, wet 1, no formant processing: a tone with noise comes
// out as itself, N samples later, at every rate's frame size.
TEST(ZpAutoPitchAudioEffectPlugin, LatencyIsExactlyOneFrame)
{
    for (const int32_t rate : {44100, 48000, 88200, 96000, 176400, 192000})
    {
        auto plugin = Make(rate);
        SetScale(*plugin, false);
        zp_test::SetRecord(*plugin, P::kDryWet, 2.0);
        zp_test::SetRecord(*plugin, P::kKeepFormants, 0.0);
        const int32_t n = P::FrameSizeForRate(rate);
        ASSERT_EQ(plugin->GetLatency(), n) << rate;
        const std::vector<float> input = Tone(220.0, rate, static_cast<size_t>(12 * n), 4, 0.05);
        std::vector<float> left = input, right = input;
        RunThrough(*plugin, left, right);
        // Cross-correlation over lags 0 .. 2N of a part after the first frames.
        const size_t from = static_cast<size_t>(4 * n), length = static_cast<size_t>(n);
        int32_t bestLag = -1;
        double best = -1.0;
        for (int32_t lag = 0; lag <= 2 * n; lag++)
        {
            double sum = 0.0;
            for (size_t i = from; i < from + length; i++)
                sum += static_cast<double>(input[i - static_cast<size_t>(lag)]) * left[i];
            if (sum > best)
                best = sum, bestLag = lag;
        }
        EXPECT_EQ(bestLag, n) << rate;
        double energy = 0.0, error = 0.0;
        for (size_t i = from; i < from + length; i++)
        {
            energy += static_cast<double>(input[i - static_cast<size_t>(n)]) * input[i - static_cast<size_t>(n)];
            const double e = left[i] - input[i - static_cast<size_t>(n)];
            error += e * e;
        }
        EXPECT_LT(error, 1e-4 * energy) << rate;
        for (int32_t i = 0; i < n; i++)
            ASSERT_EQ(left[static_cast<size_t>(i)], 0.0f) << rate << " " << i;
    }
}

// The same stream in blocks of 1 and of 10 x N samples, in place and out of place, with the
// correction, formants and both stereo paths at work.
TEST(ZpAutoPitchAudioEffectPlugin, OutputIndependentOfTheBlockSize)
{
    for (const double width : {0.0, 30.0})
    {
        const int32_t rate = 48000, n = 1024;
        const std::vector<float> left = Tone(450.0, rate, 40000, 3, 0.01, 2),
                                 right = Tone(300.0, rate, 40000, 2, 0.01, 3);
        std::vector<float> outputs[3][2];
        const int32_t blocks[3] = {1, 10 * n, 777};
        for (int32_t b = 0; b < 3; b++)
        {
            auto plugin = Make(rate);
            zp_test::SetRecord(*plugin, P::kWidth, width);
            zp_test::SetRecord(*plugin, P::kDryWet, 1.3);
            zp_test::SetRecord(*plugin, P::kFormantShift, 2.0);
            zp_test::SetRecord(*plugin, P::kDepth, 0.8);
            Product(*plugin).ResetSmoothing(); // no ramp from the defaults in the first block
            outputs[b][0] = left;
            outputs[b][1] = right;
            std::vector<float> separate[2] = {std::vector<float>(left.size()), std::vector<float>(left.size())};
            zp_test::RunBlocks(*plugin, outputs[b][0], outputs[b][1], blocks[b], b == 2 ? separate : nullptr);
        }
        for (int32_t b = 1; b < 3; b++)
            for (int32_t c = 0; c < 2; c++)
                EXPECT_EQ(std::memcmp(outputs[0][c].data(), outputs[b][c].data(), left.size() * sizeof(float)), 0)
                    << "width " << width << " block " << blocks[b] << " channel " << c;
        double energy = 0.0;
        for (const float v : outputs[0][0])
            energy += static_cast<double>(v) * v;
        EXPECT_GT(energy, 100.0);
    }
}

// Steady tones and the frequency that comes out, measured on the second half of 1.5 seconds.
TEST(ZpAutoPitchAudioEffectPlugin, CorrectedAndDetunedFrequencies)
{
    struct Case
    {
        const char* what;
        double input;
        bool scale;
        double detune, width;
        double left, right;
    } cases[] = {
        {"chromatic, depth and speed 1", 450.0, true, 0.0, 0.0, 440.0, 440.0},
        {"chromatic below the note", 432.0, true, 0.0, 0.0, 440.0, 440.0},
        {"no pitch class", 450.0, false, 0.0, 0.0, 450.0, 450.0},
        {"detune +100 cents", 440.0, false, 100.0, 0.0, 466.1638, 466.1638},
        {"width 100 cents", 440.0, false, 0.0, 100.0, 440.0 * std::exp2(-0.5 / 12), 440.0 * std::exp2(0.5 / 12)},
    };
    for (const int32_t rate : {22050, 44100, 48000, 96000})
        for (const Case& c : cases)
        {
            auto plugin = Make(rate);
            SetScale(*plugin, c.scale);
            zp_test::SetRecord(*plugin, P::kDepth, 1.0);
            zp_test::SetRecord(*plugin, P::kSpeed, 1.0);
            zp_test::SetRecord(*plugin, P::kDetune, c.detune);
            zp_test::SetRecord(*plugin, P::kWidth, c.width);
            const size_t count = static_cast<size_t>(rate);
            std::vector<float> left = Tone(c.input, rate, count), right = left;
            RunThrough(*plugin, left, right);
            const size_t length = static_cast<size_t>(rate / 2);
            const double l = MeasureFrequency(left, count - length, length, rate, c.left - 12.0, c.left + 12.0);
            const double r = MeasureFrequency(right, count - length, length, rate, c.right - 12.0, c.right + 12.0);
            EXPECT_NEAR(l, c.left, 0.3) << c.what << " at " << rate;
            EXPECT_NEAR(r, c.right, 0.3) << c.what << " at " << rate;
            if (!c.scale)
            {
                EXPECT_EQ(Product(*plugin).GetCorrectionRatio(), 1.0) << c.what;
            }
        }
}

TEST(ZpAutoPitchAudioEffectPlugin, DisplayValuesFollowTheCorrection)
{
    auto plugin = Make();
    P& p = Product(*plugin);
    EXPECT_EQ(p.mDisplayDetectedNote, 48.0);
    EXPECT_EQ(p.mDisplayTargetNote, 48);
    EXPECT_FALSE(p.HasCorrection());
    zp_test::SetRecord(*plugin, P::kDepth, 1.0);
    zp_test::SetRecord(*plugin, P::kSpeed, 1.0);
    std::vector<float> left = Tone(450.0, 44100, 44100), right = left;
    RunThrough(*plugin, left, right);
    EXPECT_TRUE(p.HasCorrection());
    EXPECT_NEAR(p.mDisplayDetectedNote, 57.0 + 12.0 * std::log2(450.0 / 440.0), 0.01);
    EXPECT_EQ(p.mDisplayTargetNote, 57);
    EXPECT_NEAR(p.mDisplayOutputNote, 57.0, 1e-9);
    EXPECT_NEAR(p.GetCorrectionRatio(), 440.0 / 450.0, 2e-4);
    // Only A# and B allowed: 450 Hz (A + 39 cents) goes up to A#.
    SetScale(*plugin, false);
    p.GetScaleAdapter().SetValue(10, 1.0, false);
    p.GetScaleAdapter().SetValue(11, 1.0, false);
    RunThrough(*plugin, left, right);
    EXPECT_EQ(p.mDisplayTargetNote, 58);
}

// Dry/wet 0 is the dry signal only, 1 both at full level, through both stereo paths.
TEST(ZpAutoPitchAudioEffectPlugin, DryOnlyIsTheDelayedInput)
{
    for (const double width : {0.0, -40.0})
    {
        auto plugin = Make(44100);
        zp_test::SetRecord(*plugin, P::kDryWet, 0.0);
        zp_test::SetRecord(*plugin, P::kWidth, width);
        const std::vector<float> l = Tone(330.0, 44100, 20000, 3, 0.1, 4), r = Tone(200.0, 44100, 20000, 2, 0.1, 5);
        std::vector<float> left = l, right = r;
        RunThrough(*plugin, left, right, 300);
        for (size_t i = 4096; i < l.size(); i++)
        {
            ASSERT_NEAR(left[i], l[i - 1024], 1e-4) << i;
            ASSERT_NEAR(right[i], r[i - 1024], 1e-4) << i;
        }
    }
}

// One channel: no step between channels to compute (the spread formula divides by n - 1).
TEST(ZpAutoPitchAudioEffectPlugin, OneChannelTakesTheDetuneOnly)
{
    auto plugin = Make();
    P& p = Product(*plugin);
    p.GetRecord(P::kDetune).mReal.mValue = 50.0;
    p.GetRecord(P::kWidth).mReal.mValue = 60.0;
    p.InitProcessing(1, 44100);
    std::feclearexcept(FE_ALL_EXCEPT);
    p.Update();
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_INVALID), 0);
    EXPECT_NEAR(p.GetProcessor(0).mPitchFactor, std::exp2(0.5 / 12.0), 1e-12);
    for (int32_t c = 1; c < P::kChannels; c++)
        EXPECT_TRUE(std::isfinite(p.GetProcessor(c).mPitchFactor)) << c;
    // Two channels: detune -/+ half the width.
    p.InitProcessing(2, 44100);
    p.Update();
    EXPECT_NEAR(p.GetProcessor(0).mPitchFactor, std::exp2(0.2 / 12.0), 1e-12);
    EXPECT_NEAR(p.GetProcessor(1).mPitchFactor, std::exp2(0.8 / 12.0), 1e-12);
    // Three: d - w/3 x (3 div 2), then steps of w / 2.
    p.InitProcessing(3, 44100);
    p.Update();
    EXPECT_NEAR(p.GetProcessor(0).mPitchFactor, std::exp2((0.5 - 0.2) / 12.0), 1e-12);
    EXPECT_NEAR(p.GetProcessor(2).mPitchFactor, std::exp2((0.5 - 0.2 + 0.6) / 12.0), 1e-12);
}

// Work buffers are sized when processing is set up: no block allocates, the first after a rate
// change included.
TEST(ZpAutoPitchAudioEffectPlugin, NoAllocationWhileProcessing)
{
    auto plugin = Make(44100);
    P& p = Product(*plugin);
    std::vector<float> left = Tone(440.0, 192000, 48000, 3), right = Tone(300.0, 192000, 48000, 2);
    for (const int32_t rate : {192000, 22050, 96000})
        for (const double width : {0.0, 20.0})
        {
            p.InitProcessing(2, rate);
            p.GetRecord(P::kWidth).mReal.mValue = width;
            p.Update();
            ZpCountingHooks hooks;
            for (size_t at = 0; at + 4096 <= left.size(); at += 4096)
            {
                float* in[8] = {left.data() + at, right.data() + at};
                p.ProcessAudio(nullptr, in, in, 4096);
            }
            EXPECT_EQ(hooks.GetAllocations(), 0) << rate << " " << width;
        }
    auto framed = Make(48000);
    std::vector<float> l = Tone(440.0, 48000, 24000), r = l;
    EXPECT_EQ(ZpAllocationsAfterFirstBlock(*framed, l, r, 256), 0);
}

TEST(ZpAutoPitchAudioEffectPlugin, FiniteAtEveryRateAndBlockSize)
{
    for (const int32_t rate : {8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 384000})
        for (const int32_t block : {1, 37, 4096})
        {
            const bool inPlace = block != 37;
            auto plugin = Make(rate);
            zp_test::SetRecord(*plugin, P::kDryWet, 1.0);
            zp_test::SetRecord(*plugin, P::kFormantShift, -5.0);
            zp_test::SetRecord(*plugin, P::kWidth, block == 37 ? 70.0 : 0.0);
            const size_t count = static_cast<size_t>(std::max(rate / 8, 9000));
            std::vector<float> left = Tone(300.0, rate, count, 5, 0.3), right = Tone(900.0, rate, count, 2);
            // A burst, then silence.
            std::fill(left.begin() + static_cast<std::ptrdiff_t>(count / 2), left.end(), 0.0f);
            std::fill(right.begin() + static_cast<std::ptrdiff_t>(count / 2), right.end(), 0.0f);
            std::vector<float> separate[2] = {std::vector<float>(count), std::vector<float>(count)};
            zp_test::RunBlocks(*plugin, left, right, block, inPlace ? nullptr : separate);
            for (size_t i = 0; i < count; i++)
                ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]) && std::abs(left[i]) < 10.0f)
                    << rate << " block " << block << " at " << i;
            // The silence after the burst marks the channels silent.
            EXPECT_TRUE(Product(*plugin).GetPhaseMemory(0).mSilent) << rate;
        }
}

// A silent frame marks the channel; the next sounding frame starts from zero phases.
TEST(ZpAutoPitchAudioEffectPlugin, SilenceRestartsThePhases)
{
    auto plugin = Make();
    P& p = Product(*plugin);
    std::vector<float> left = Tone(440.0, 44100, 20000), right = left;
    RunThrough(*plugin, left, right);
    EXPECT_FALSE(p.GetPhaseMemory(0).mSilent);
    double sum = 0.0;
    for (const double v : p.GetPhaseMemory(0).mPhase)
        sum += std::abs(v);
    EXPECT_GT(sum, 0.0);
    std::vector<float> quiet(8192, 0.0f), quiet2 = quiet;
    RunThrough(*plugin, quiet, quiet2);
    EXPECT_TRUE(p.GetPhaseMemory(0).mSilent);
    // One frame of a tone: the memory is cleared before the new phases are written, so bins the
    // tone's regions do not reach stay at 0.
    std::vector<float> tone = Tone(440.0, 44100, 256), tone2 = tone;
    RunThrough(*plugin, tone, tone2, 256);
    EXPECT_FALSE(p.GetPhaseMemory(0).mSilent);
}

TEST(ZpAutoPitchAudioEffectPlugin, RecordsRangesDefaultsAndTexts)
{
    auto plugin = Make();
    P& p = Product(*plugin);
    struct Row
    {
        int32_t record;
        const char* key;
        const char* name;
        double minimum, maximum, value;
        bool update;
        double shown;
        const char* text;
    } rows[] = {
        {P::kDepth, "AutoTuneDepth", "Depth", 0, 1, 0.5, false, 0.25, "25.0%"},
        {P::kSpeed, "AutoTuneSpeed", "Speed", 0, 1, 0.5, false, 1.0, "100.0%"},
        {P::kDetune, "Detune", "Detune", -100, 100, 0, true, 12.34, "+12.3 cents"},
        {P::kDryWet, "DryWet", "Dry/wet", 0, 2, 2, true, 1.5, "100.00% wet, 50.00% dry"},
        {P::kWidth, "Width", "Width", -100, 100, 0, true, -40.0, "-40.0 cents"},
        {P::kKeepFormants, "KeepFormants", "Keep formants", 0, 1, 1, false, 0.5, "50.0%"},
        {P::kFormantShift, "FormantShift", "Formant shift", -12, 12, 0, false, 3.5, "+3.50 semitones"},
    };
    for (const Row& row : rows)
    {
        ZpEffectParameter& r = p.GetRecord(row.record);
        EXPECT_EQ(r.mKey.ToUTF8String(), row.key);
        EXPECT_EQ(r.mName.ToUTF8String(), row.name);
        EXPECT_EQ(r.mReal.mMinimum, row.minimum);
        EXPECT_EQ(r.mReal.mMaximum, row.maximum);
        EXPECT_EQ(r.mReal.mDefault, row.value);
        EXPECT_EQ((r.mFlags & kZpParameterCallsUpdate) != 0, row.update) << row.key;
        const int32_t index = zp_test::ExposedIndex(p, row.record);
        const double x = (row.shown - row.minimum) / (row.maximum - row.minimum);
        const ZpString text = plugin->GetParameterValueNameFrom01(index, x);
        EXPECT_EQ(text.ToUTF8String(), row.text) << row.key;
        // The text reads back to the value within its decimals (the dry/wet text holds two values).
        if (row.record != P::kDryWet)
        {
            EXPECT_NEAR(plugin->ParseParameterValueName(index, text), x, 0.06 / (row.maximum - row.minimum)) << row.key;
        }
    }
    // Dry/wet is typed in percent.
    const int32_t dryWet = zp_test::ExposedIndex(p, P::kDryWet);
    for (const auto& [text, value] : {std::pair<const char*, double>{"150", 1.5}, {"20%", 0.2}, {"100.00% wet", 1.0}})
        EXPECT_NEAR(plugin->ParseParameterValueName(dryWet, ZpString(text)), value / 2.0, 1e-12) << text;
    EXPECT_EQ(p.GetRecord(P::kAutoTuneSection).mKind, kZpParameterSection);
    EXPECT_EQ(p.GetRecord(P::kAutoTuneSection).mFlags & kZpParameterMainContainer, 0);
    EXPECT_NE(p.GetRecord(P::kEffectsSection).mFlags & kZpParameterMainContainer, 0);
    EXPECT_EQ(std::string(p.GetRecord(P::kKeepFormants).mDescription.ToUTF8String()).size(), 416u);
    // Dry/wet 1: both at full level; 0: dry only.
    EXPECT_EQ(plugin->GetParameterValueNameFrom01(zp_test::ExposedIndex(p, P::kDryWet), 0.5).ToUTF8String(),
              "100.00% wet, 100.00% dry");
    EXPECT_EQ(plugin->GetParameterValueNameFrom01(zp_test::ExposedIndex(p, P::kDryWet), 0.0).ToUTF8String(),
              "0.00% wet, 100.00% dry");
}

// The twelve pitch classes as on/off parameters after the records, in the section "Scale".
TEST(ZpAutoPitchAudioEffectPlugin, ScaleParameters)
{
    auto plugin = Make();
    P& p = Product(*plugin);
    P::AutomationAdapterType& scale = p.GetScaleAdapter();
    const char* names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    const int32_t first = scale.mFirstIndex;
    ASSERT_EQ(scale.mParameterCount, 12);
    ASSERT_GE(plugin->GetParameterCount(), first + 12);
    for (int32_t k = 0; k < 12; k++)
    {
        EXPECT_EQ(scale.GetName(k).ToUTF8String(), names[k]);
        EXPECT_EQ(scale.GetID(k).ToUTF8String(), std::string("Scale ") + names[k]);
        EXPECT_EQ(plugin->GetParameter(first + k), 1.0);
        EXPECT_EQ(plugin->GetParameterDefaultValue(first + k), 0.5);
    }
    plugin->SetParameter(first + 3, 0.4);
    EXPECT_FALSE(p.GetScaleFlag(3));
    EXPECT_EQ(plugin->GetParameter(first + 3), 0.0);
    EXPECT_EQ(scale.GetValueName(3).ToUTF8String(), "Off");
    EXPECT_EQ(scale.GetValueName(4).ToUTF8String(), "On");
    EXPECT_EQ(scale.GetValueNameFrom01(0, 0.51).ToUTF8String(), "On");
    EXPECT_EQ(scale.GetValueNameFrom01(0, 0.5).ToUTF8String(), "Off");
    EXPECT_EQ(scale.ParseValueName(0, ZpString("1")), 1.0);
    EXPECT_EQ(scale.ParseValueName(0, ZpString("7")), 1.0);
    EXPECT_EQ(scale.ParseValueName(0, ZpString("0")), 0.0);
    EXPECT_EQ(scale.ParseValueName(0, ZpString("On")), 0.0); // read as an integer
    plugin->SetParameter(first + 3, 0.6);
    EXPECT_TRUE(p.GetScaleFlag(3));
}

TEST(ZpAutoPitchAudioEffectPlugin, ScaleTypesAtRoots)
{
    auto plugin = Make();
    P& p = Product(*plugin);
    struct Case
    {
        int32_t type, root;
        const char* flags;
    } cases[] = {{0, 5, "111111111111"}, {1, 0, "101011010101"}, {1, 2, "011010110101"},
                 {2, 9, "101011010101"}, {3, 0, "101010010100"}, {3, 7, "001010010101"}};
    for (const Case& c : cases)
    {
        p.mScaleType = c.type;
        p.ApplyScale(c.root);
        std::string flags;
        for (int32_t k = 0; k < 12; k++)
            flags += p.GetScaleFlag(k) ? '1' : '0';
        EXPECT_EQ(flags, c.flags) << c.type << " at " << c.root;
        EXPECT_EQ(p.mScaleNote, c.root);
        // What the host reads agrees.
        for (int32_t k = 0; k < 12; k++)
            EXPECT_EQ(plugin->GetParameter(p.GetScaleAdapter().mFirstIndex + k), c.flags[k] == '1' ? 1.0 : 0.0);
    }
    p.ResetScale();
    for (int32_t k = 0; k < 12; k++)
        EXPECT_TRUE(p.GetScaleFlag(k));
}

// The scale's changes reach the host: for each pitch class that moved, the opposite value first and
// then the new one; classes the host set itself are not sent back.
TEST(ZpAutoPitchAudioEffectPlugin, ScaleChangesReachTheHost)
{
    struct Recording : ZpProductAdapter
    {
        using ZpProductAdapter::ZpProductAdapter;
        void SendAutomation(int32_t index, double value) override { sent.emplace_back(index, value); }
        std::vector<std::pair<int32_t, double>> sent;
    };
    Recording plugin("ZpAutoPitch", &ZpAutoPitchAudioEffectPluginInterface);
    plugin.Initialize();
    plugin.SetSampleRate(44100);
    plugin.InitProcessing();
    P& p = *static_cast<P*>(plugin.GetProduct());
    const int32_t first = p.GetScaleAdapter().mFirstIndex;
    plugin.SetParameter(first + 1, 0.0); // C# off from the host
    plugin.sent.clear();
    p.mScaleType = 3;
    p.ApplyScale(0); // pentatonic C: C# (already off), D#, F, F#, G#, A# and B go off
    const std::vector<std::pair<int32_t, double>> expected = {
        {first + 3, 1.0}, {first + 3, 0.0}, {first + 5, 1.0},  {first + 5, 0.0},  {first + 6, 1.0},  {first + 6, 0.0},
        {first + 8, 1.0}, {first + 8, 0.0}, {first + 10, 1.0}, {first + 10, 0.0}, {first + 11, 1.0}, {first + 11, 0.0}};
    EXPECT_EQ(plugin.sent, expected);
    plugin.sent.clear();
    p.SynchronizeScale(); // nothing moved since
    EXPECT_TRUE(plugin.sent.empty());
    p.ResetScale();
    EXPECT_EQ(plugin.sent.size(), 14u);
}

// The editor's scale buttons on the GUI thread while the host automates the scale from its own
// thread: what was reported to the host is kept under the processing lock on both sides (under
// ThreadSanitizer an unlocked comparison races with the host's write).
TEST(ZpAutoPitchAudioEffectPlugin, ScaleFromTheEditorWhileTheHostAutomatesIt)
{
    auto plugin = Make();
    plugin->InitProcessing();
    P& p = Product(*plugin);
    const int32_t first = p.GetScaleAdapter().mFirstIndex;
    std::atomic<bool> stop{false};
    std::atomic<int32_t> sets{0};
    std::thread host([&]() {
        for (int32_t n = 0; !stop.load(std::memory_order_acquire); n++)
        {
            plugin->SetParameter(first + n % 12, (n / 12) % 2 == 0 ? 0.0 : 1.0);
            sets.fetch_add(1, std::memory_order_release);
        }
    });
    // Every pitch class set by the host at least twice, every root applied and a reset between.
    for (int32_t round = 0; round < 24 || sets.load(std::memory_order_acquire) < 48; round++)
    {
        p.ApplyScale(round % 12);
        if (round % 6 == 5)
            p.ResetScale();
        p.SynchronizeScale();
    }
    stop.store(true, std::memory_order_release);
    host.join();
    // The host's last values and the scale agree once both have stopped.
    p.SynchronizeScale();
    for (int32_t k = 0; k < 12; k++)
        EXPECT_EQ(plugin->GetParameter(first + k), p.GetScaleFlag(k) ? 1.0 : 0.0) << k;
}

// Save, load into a fresh instance, save again: the same bytes; the scale's attributes with it.
TEST(ZpAutoPitchAudioEffectPlugin, StateRoundTrip)
{
    auto plugin = Make();
    P& p = Product(*plugin);
    zp_test::SetRecord(*plugin, P::kDetune, 33.0);
    zp_test::SetRecord(*plugin, P::kFormantShift, -2.5);
    for (const int32_t k : {1, 4, 6, 11})
        p.GetScaleAdapter().SetValue(k, 0.0, false);
    p.mScaleType = 2;
    p.ApplyScale(7);
    p.GetScaleAdapter().SetValue(0, 1.0, false);
    const std::vector<uint8_t> saved = ZpSaveProductState(*plugin);
    const std::string xml = zp_test::StateContent(saved);
    EXPECT_NE(xml.find("Scale=\"101101010110\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("ScaleType=\"2\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("ScaleNote=\"7\""), std::string::npos) << xml;
    auto fresh = Make();
    zp_test::LoadState(*fresh, saved);
    P& q = Product(*fresh);
    for (int32_t k = 0; k < 12; k++)
        EXPECT_EQ(q.GetScaleFlag(k), p.GetScaleFlag(k)) << k;
    EXPECT_EQ(q.mScaleType, 2);
    EXPECT_EQ(q.mScaleNote, 7);
    EXPECT_DOUBLE_EQ(q.GetRecord(P::kDetune).mReal.mValue, 33.0);
    EXPECT_EQ(ZpSaveProductState(*fresh), saved);
}

// A scale of another length than twelve changes no flag; out-of-range numbers are held in range.
TEST(ZpAutoPitchAudioEffectPlugin, LoadingHoldsTheScaleInRange)
{
    struct Case
    {
        const char* attributes;
        const char* flags;
        int32_t type, note;
    } cases[] = {
        {"Scale=\"10101\" ScaleType=\"7\" ScaleNote=\"-3\"", "111111111111", 3, 0},
        {"Scale=\"1010110101011\" ScaleType=\"x\" ScaleNote=\"40\"", "111111111111", 0, 11},
        {"Scale=\"000000000001\" ScaleType=\"1\" ScaleNote=\"4\"", "000000000001", 1, 4},
        {"Scale=\"1x1x1x1x1x1x\"", "101010101010", 0, 0},
        {"DryWet=\"nan\" Detune=\"1e9\" Scale=\"\"", "111111111111", 0, 0},
    };
    for (const Case& c : cases)
    {
        auto plugin = Make();
        ZpLoadProductXml(*plugin, std::string("<settings ") + c.attributes + "/>");
        P& p = Product(*plugin);
        std::string flags;
        for (int32_t k = 0; k < 12; k++)
            flags += p.GetScaleFlag(k) ? '1' : '0';
        EXPECT_EQ(flags, c.flags) << c.attributes;
        EXPECT_EQ(p.mScaleType, c.type) << c.attributes;
        EXPECT_EQ(p.mScaleNote, c.note) << c.attributes;
        EXPECT_TRUE(std::isfinite(p.GetRecord(P::kDryWet).mReal.mValue));
        EXPECT_LE(p.GetRecord(P::kDetune).mReal.mValue, 100.0);
    }
}

// Dry/wet moves per sample: from wet only (2) to both (1) over one host block, with ratio 1 (the wet
// is the input one frame later), the output over the delayed input rises along the block as the
// dry gain's ramp 0 .. 1 does, not in one step at the next block.
TEST(ZpAutoPitchAudioEffectPlugin, DryWetRampsPerSample)
{
    const int32_t rate = 44100, block = 4096;
    auto plugin = Make(rate);
    SetScale(*plugin, false);
    zp_test::SetRecord(*plugin, P::kDryWet, 2.0);
    zp_test::SetRecord(*plugin, P::kKeepFormants, 0.0);
    const int32_t n = P::FrameSizeForRate(rate);
    const std::vector<float> input = Tone(220.0, rate, static_cast<size_t>(10 * block), 4, 0.05);
    std::vector<float> left = input, right = input;
    const size_t ramped = 8 * static_cast<size_t>(block);
    for (size_t at = 0; at < left.size(); at += static_cast<size_t>(block))
    {
        if (at == ramped)
            zp_test::SetRecord(*plugin, P::kDryWet, 1.0);
        float* io[128] = {left.data() + at, right.data() + at};
        plugin->ProcessAudio(io, io, block);
    }
    // The gain of the output against the delayed input over windows of 256 samples.
    auto gain = [&](size_t from) {
        double xy = 0.0, xx = 0.0;
        for (size_t i = from; i < from + 256; i++)
        {
            const double x = input[i - static_cast<size_t>(n)];
            xy += x * left[i];
            xx += x * x;
        }
        return xy / xx;
    };
    EXPECT_NEAR(gain(ramped - 512), 1.0, 0.02);
    for (size_t q = 0; q < 8; q++)
    {
        const size_t from = ramped + q * 512;
        // The dry gain at the window's middle.
        const double expected = 1.0 + (static_cast<double>(from) + 128.0 - ramped) / block;
        EXPECT_NEAR(gain(from), expected, 0.03) << q;
    }
    EXPECT_NEAR(gain(ramped + block + 512), 2.0, 0.03);
}

namespace {

// Peaks (strictly above both neighbours on either side, bins 2 .. bins - 3) and the regions'
// boundaries (bin 1, the first lowest bin between neighbouring peaks, bins) by their definitions.
void PlainPeaksAndRegions(const std::vector<float>& m, std::vector<int32_t>& peaks, std::vector<int32_t>& bounds)
{
    const int32_t bins = static_cast<int32_t>(m.size());
    peaks.clear();
    for (int32_t k = 2; k <= bins - 3; ++k)
        if (m[k] > m[k - 2] && m[k] > m[k - 1] && m[k] > m[k + 1] && m[k] > m[k + 2])
            peaks.push_back(k);
    bounds.assign(1, 1);
    for (size_t i = 0; i + 1 < peaks.size(); ++i)
    {
        int32_t at = peaks[i] + 1;
        for (int32_t k = at + 1; k < peaks[i + 1]; ++k)
            if (m[k] < m[at])
                at = k;
        bounds.push_back(at);
    }
    if (peaks.empty())
        bounds.clear();
    bounds.push_back(bins);
}

} // namespace

TEST(ZpAutoPitchAudioEffectPlugin, PeaksAndRegionBoundaries)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto run = [](const std::vector<float>& m, std::vector<int32_t>& peaks, std::vector<int32_t>& bounds) {
        const int32_t bins = static_cast<int32_t>(m.size());
        std::vector<int32_t> p(m.size() + 4, -7), b(m.size() + 2, -7);
        std::vector<uint8_t> flags(p.size(), 9);
        const int32_t count = ZpAutoPitchFindPeaksSSE2(m.data(), bins, p.data(), flags.data());
        ZpAutoPitchFindBoundariesSSE2(m.data(), p.data(), flags.data(), count, bins, b.data());
        peaks.assign(p.begin(), p.begin() + count);
        bounds.assign(b.begin(), b.begin() + count + 1);
        for (int32_t k = 2; k <= bins - 3; ++k)
            EXPECT_EQ(flags[static_cast<size_t>(k)], std::count(peaks.begin(), peaks.end(), k)) << k;
    };
    // Worked cases: a plateau is no peak, nor is a maximum next to NaN; the first of equal lowest
    // bins bounds, and NaN in a gap is never its lowest; the two bins at either end are no peaks.
    struct Case
    {
        std::vector<float> m;
        std::vector<int32_t> peaks, bounds;
    };
    const Case cases[] = {
        {{9, 0, 1, 5, 2, 1, 1, 3, 7, 3, 0, 4}, {3, 8}, {1, 5, 12}},
        {{0, 0, 4, 4, 0, 0, 3, 0, 0}, {6}, {1, 9}},
        {{0, 0, 4, 0, 0, 6, 0, nan, 0, 5, 0, 0}, {2}, {1, 12}},
        {{0, 1, 6, 1, 2, 2, 1, 3, 8, 0, 0}, {2, 8}, {1, 3, 11}},
        {{0, 1, 6, 1, 0, nan, 0, 1, 7, 0, 0}, {2, 8}, {1, 4, 11}},
        {{5, 1, 0, 1, 5}, {}, {5}},
        {{0, 0, 1, 0, 0}, {2}, {1, 5}},
        {{6, 7, 0, 0, 0, 0, 0, 9, 8}, {}, {9}},
        {{1}, {}, {1}},
    };
    for (const Case& c : cases)
    {
        std::vector<int32_t> peaks, bounds, plainPeaks, plainBounds;
        run(c.m, peaks, bounds);
        EXPECT_EQ(peaks, c.peaks) << c.m.size();
        EXPECT_EQ(bounds, c.bounds) << c.m.size();
        PlainPeaksAndRegions(c.m, plainPeaks, plainBounds);
        EXPECT_EQ(plainPeaks, c.peaks) << c.m.size();
        EXPECT_EQ(plainBounds, c.bounds) << c.m.size();
    }
    // Noise with ties (a few levels) and NaN, every length up to 40 and a frame's 512 and 2048.
    std::mt19937 random(3);
    for (const int32_t levels : {3, 1000})
        for (int32_t bins = 1; bins <= 2048; bins = bins < 40 ? bins + 1 : (bins < 512 ? 512 : bins * 4))
            for (int round = 0; round < 20; ++round)
            {
                std::vector<float> m(static_cast<size_t>(bins));
                for (float& v : m)
                    v = random() % 50 == 0 ? nan : static_cast<float>(random() % static_cast<uint32_t>(levels));
                std::vector<int32_t> peaks, bounds, plainPeaks, plainBounds;
                run(m, peaks, bounds);
                PlainPeaksAndRegions(m, plainPeaks, plainBounds);
                ASSERT_EQ(peaks, plainPeaks) << bins << " " << levels << " " << round;
                ASSERT_EQ(bounds, plainBounds) << bins << " " << levels << " " << round;
            }
}

namespace {

constexpr double kTestPi = 3.14159265358979323846;

// The phase wrapped by whole turns as defined: for phi > 0, A = (1 - trunc(-phi / pi)) div 2 and
// phi - 2 pi A; otherwise A = (1 - trunc(phi / pi)) div 2 and phi + 2 pi A.
double PlainWrap(double phi)
{
    if (phi > 0.0)
        return phi - 2.0 * kTestPi * static_cast<double>((1 - static_cast<int64_t>(-phi / kTestPi)) / 2);
    return phi + 2.0 * kTestPi * static_cast<double>((1 - static_cast<int64_t>(phi / kTestPi)) / 2);
}

double PlainRegionPhase(const ZpAutoPitchShiftFrame& f, int32_t p, int32_t d, double source)
{
    return PlainWrap((f.c * f.trueFrequency[p] / f.width - d) * f.step + d * f.step + source);
}

// The regions' moves one bin at a time with branches, as defined; retaken counts the regions whose
// phase memory an earlier region had changed.
bool PlainMoveRegions(const ZpAutoPitchShiftFrame& f, int32_t count, int* retaken)
{
    bool reached = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t p = f.peaks[i], d = f.destinations[i], e = f.boundaries[i + 1];
        if (e + d - p < 1)
            continue;
        const int32_t s = std::max(f.boundaries[i], 1 - (d - p));
        const double source = f.memory[std::clamp(d, 0, f.bins - 1)];
        const bool same = std::memcmp(&source, &f.sources[i], sizeof(double)) == 0;
        *retaken += !same;
        const double phi = same ? f.phases[i] : PlainRegionPhase(f, p, d, source);
        for (int32_t k = s; k < e; ++k)
        {
            const int32_t j = k + d - p;
            double m = f.gain * f.magnitude[k];
            if (f.envelope != nullptr)
            {
                int32_t u = static_cast<int32_t>(f.ratio * (f.keep * j + (1.0 - f.keep) * k));
                u = std::max(std::min(u, f.bins - 1), 0);
                m *= std::min(4.0, static_cast<double>(f.envelope[u]) / f.envelope[k]);
            }
            if (m > f.best[j])
            {
                f.best[j] = m;
                f.newPhase[j] = phi + f.phase[k] - f.phase[p];
            }
        }
        reached = true;
    }
    return reached;
}

} // namespace

TEST(ZpAutoPitchAudioEffectPlugin, RegionMovesWorkedCase)
{
    // Two regions moved towards each other meet at bin 3: the larger magnitude wins there, NaN
    // never; the new phases keep the bins' offsets to their peaks; bins no region reaches keep their
    // values. No regions: nothing moves.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> magnitude = {9, 1, 6, 2, nan, 7, 3, 5, 4};
    std::vector<float> phase(9);
    for (size_t k = 0; k < phase.size(); ++k)
        phase[k] = 0.125f * static_cast<float>(k);
    const std::vector<int32_t> peaks = {2, 5}, boundaries = {1, 4, 8}, destinations = {3, 4};
    std::vector<double> sources = {0.0, 0.0}, phases = {0.5, -0.25}, memory(9, 0.0), best(9, 0.0), newPhase(9, 7.0);
    ZpAutoPitchShiftFrame f;
    f.magnitude = magnitude.data();
    f.phase = phase.data();
    f.peaks = peaks.data();
    f.boundaries = boundaries.data();
    f.destinations = destinations.data();
    f.sources = sources.data();
    f.phases = phases.data();
    f.memory = memory.data();
    f.best = best.data();
    f.newPhase = newPhase.data();
    f.bins = 9;
    EXPECT_TRUE(ZpAutoPitchMoveRegionsSSE2(f, 2));
    // Region 0: bins 1 .. 3 to 2 .. 4; region 1: bins 4 .. 7 to 3 .. 6.
    EXPECT_EQ(best, (std::vector<double>{0, 0, 1, 6, 7, 3, 5, 0, 0}));
    EXPECT_EQ(newPhase, (std::vector<double>{7, 7, 0.375, 0.5, -0.25, -0.125, 0.0, 7, 7}));
    EXPECT_FALSE(ZpAutoPitchMoveRegionsSSE2(f, 0));
}

TEST(ZpAutoPitchAudioEffectPlugin, RegionLanesHaveThePlainBits)
{
    // The regions' phases and moves against the plain definitions, bit for bit: noise frames with
    // NaN and ties, peaks and regions as the analysis finds them, destinations by ratios up and
    // down and by random offsets (overlaps, in place, so that regions read phases earlier ones
    // wrote), the plain shift, the formant shift with a = r = 1 and with other amounts and ratios
    // (u above and below j, held to the bins), phases far beyond a turn.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    struct Shape
    {
        bool formants;
        double keep, ratio;
    };
    const Shape shapes[] = {{false, 0.0, 1.0}, {true, 1.0, 1.0}, {true, 0.4, 1.3}, {true, 1.0, 0.8}, {true, 0.0, 2.0}};
    int moved = 0, retaken = 0;
    for (const int32_t bins : {9, 64, 512, 2048})
        for (const double c : {0.5, 0.97, 1.0, 1.03, 1.5, 2.0, -1.0})
            for (const Shape& shape : shapes)
                for (int round = 0; round < 3; ++round)
                {
                    const size_t n = static_cast<size_t>(bins);
                    std::vector<float> magnitude(n), phase(n), envelope(n);
                    std::vector<double> frequency(n);
                    for (size_t k = 0; k < n; ++k)
                    {
                        magnitude[k] = random() % 40 == 0 ? nan : static_cast<float>(random() % 8) + unit(random);
                        phase[k] = (unit(random) * 2.0f - 1.0f) * static_cast<float>(kTestPi);
                        envelope[k] = random() % 40 == 0
                                          ? nan
                                          : std::ldexp(unit(random) + 0.01f, -static_cast<int>(random() % 4));
                        frequency[k] = (static_cast<double>(k) + unit(random) - 0.5) * 11.7;
                    }
                    frequency[n / 2] = 1e13; // a phase of many turns
                    std::vector<int32_t> peaks(n + 4), boundaries(n + 2);
                    std::vector<uint8_t> flags(n);
                    const int32_t count = ZpAutoPitchFindPeaksSSE2(magnitude.data(), bins, peaks.data(), flags.data());
                    ZpAutoPitchFindBoundariesSSE2(magnitude.data(), peaks.data(), flags.data(), count, bins,
                                                  boundaries.data());
                    // c < 0: random offsets of -3 .. 3 bins.
                    std::vector<int32_t> destinations(n);
                    int32_t regions = 0;
                    for (; regions < count; ++regions)
                    {
                        const int32_t p = peaks[static_cast<size_t>(regions)];
                        const int32_t d = c > 0.0 ? static_cast<int32_t>(std::floor(c * p + 0.5))
                                                  : p + static_cast<int32_t>(random() % 7) - 3;
                        if (boundaries[static_cast<size_t>(regions) + 1] + d - p > bins)
                            break;
                        destinations[static_cast<size_t>(regions)] = d;
                    }
                    std::vector<double> memory(n), sources(n), phases(n), wantPhases(n);
                    for (double& v : memory)
                        v = random() % 50 == 0 ? 3e12 : (unit(random) * 6.0 - 3.0) * kTestPi;
                    for (int32_t i = 0; i < regions; ++i)
                        sources[static_cast<size_t>(i)] =
                            memory[static_cast<size_t>(std::clamp(destinations[static_cast<size_t>(i)], 0, bins - 1))];
                    ZpAutoPitchShiftFrame f;
                    f.magnitude = magnitude.data();
                    f.phase = phase.data();
                    f.envelope = shape.formants ? envelope.data() : nullptr;
                    f.trueFrequency = frequency.data();
                    f.peaks = peaks.data();
                    f.boundaries = boundaries.data();
                    f.destinations = destinations.data();
                    f.sources = sources.data();
                    f.c = c > 0.0 ? c : 1.0;
                    f.width = 11.71875;
                    f.step = 2.0 * kTestPi / 4.0;
                    f.keep = shape.keep;
                    f.ratio = shape.ratio;
                    f.bins = bins;
                    f.wrap = &PlainWrap;
                    f.phases = phases.data();
                    ZpAutoPitchRegionPhasesSSE2(f, regions);
                    for (int32_t i = 0; i < regions; ++i)
                    {
                        const size_t at = static_cast<size_t>(i);
                        wantPhases[at] = PlainRegionPhase(f, peaks[at], destinations[at], sources[at]);
                        ASSERT_EQ(std::memcmp(&phases[at], &wantPhases[at], sizeof(double)), 0) << bins << " " << i;
                    }
                    // Upward and random shifts write the memory in place, downward ones a copy.
                    const bool inPlace = c >= 1.0 || c < 0.0;
                    std::vector<double> best(n, 0.0), wantBest(n, 0.0), copy(memory), wantCopy(memory);
                    std::vector<double> wantMemory(memory);
                    f.best = best.data();
                    f.newPhase = inPlace ? memory.data() : copy.data();
                    f.memory = memory.data();
                    const bool reached = ZpAutoPitchMoveRegionsSSE2(f, regions);
                    ZpAutoPitchShiftFrame plain = f;
                    plain.best = wantBest.data();
                    plain.newPhase = inPlace ? wantMemory.data() : wantCopy.data();
                    plain.memory = wantMemory.data();
                    plain.phases = wantPhases.data();
                    EXPECT_EQ(reached, PlainMoveRegions(plain, regions, &retaken));
                    moved += reached;
                    for (size_t j = 0; j < n; ++j)
                    {
                        ASSERT_EQ(std::memcmp(&best[j], &wantBest[j], sizeof(double)), 0)
                            << bins << " " << c << " " << j;
                        ASSERT_EQ(std::memcmp(&memory[j], &wantMemory[j], sizeof(double)), 0) << bins << " " << j;
                        ASSERT_EQ(std::memcmp(&copy[j], &wantCopy[j], sizeof(double)), 0) << bins << " " << j;
                    }
                }
    // The cases reach the moves and the phases taken again.
    EXPECT_GT(moved, 100);
    EXPECT_GT(retaken, 10);
}
