/*
 * Checks the stereo expander against its own arithmetic: it adds a scaled, optionally filtered and
 * delayed difference of the channels to the left and takes it from the right, so the sum of both
 * stays as it was. Settings reach the plug-in as XML attributes that Attr writes and MakeExpander
 * loads, and ZpRunStereo then processes the buffers in place of their input. The tests therefore
 * copy the input first and compare afterwards. BandMagnitude gives an independent value for the
 * filter, and the last tests watch allocations during processing and during a host's edit.
 */
#include "products/zp_stereo_expander/zp_stereo_expander_effect.h"

#include "support/zp_processing_lock_probes.h"
#include "support/zp_product_fixture.h"

#include <cmath>
#include <complex>
#include <random>
#include <thread>

namespace {

using S = ZpStereoExpanderAudioEffectPlugin;
constexpr double kPi = 3.14159265358979323846;

std::unique_ptr<ZpProductAdapter> MakeExpander(const std::string& attributes, int32_t rate = 44100)
{
    auto plugin = ZpMakeProduct("ZpStereoExpander", &ZpStereoExpanderAudioEffectPluginInterface, rate);
    ZpLoadProductXml(*plugin, "<settings " + attributes + "/>");
    return plugin;
}

// The trailing space lets calls be joined with +. std::to_string writes six decimals, so small
// values are rounded: 10.5 / 44100 becomes 0.000238.
std::string Attr(const char* key, double v)
{
    return std::string("parameter") + key + "=\"" + std::to_string(v) + "\" ";
}

// The same seed repeats the same samples, so a failing run can be repeated. Use different seeds
// for the two channels: equal ones would leave no difference signal to process.
std::vector<float> Noise(size_t n, uint32_t seed)
{
    std::mt19937 g(seed);
    std::uniform_real_distribution<float> u(-0.7f, 0.7f);
    std::vector<float> v(n);
    for (float& s : v)
        s = u(g);
    return v;
}

// The analog prototypes 1/(s^2 + k s + 1) (low pass) and s^2/(s^2 + k s + 1) (high pass) through
// the bilinear transform with s = C (1 - 1/z) / (1 + 1/z), C = 1/tan(pi f/fs), at the angle w.
double BandMagnitude(double fl, double fh, double r, double fs, double w)
{
    // The limit of 0.49 fs keeps the tangent positive: 20000 Hz at a rate of 22050 is taken as
    // 10804.5 Hz, while the unlimited angle would lie past pi / 2.
    const double cl = 1.0 / std::tan(kPi * std::min(fl, 0.49 * fs) / fs);
    const double ch = 1.0 / std::tan(kPi * std::min(fh, 0.49 * fs) / fs);
    // Resonance lowers the damping: both values are 1.4 at r = 0, and at r = 1 they fall to 0.1
    // for the low pass and 0.02 for the high pass.
    const double kl = 1.4 - r * 1.3, kh = 1.4 - r * 1.38;
    // On the unit circle (1 - 1/z) / (1 + 1/z) is j tan(w / 2), so the prototypes can be evaluated
    // without computing filter coefficients.
    const std::complex<double> t(0.0, std::tan(w / 2));
    const std::complex<double> sl = cl * t, sh = ch * t;
    return std::abs(1.0 / (sl * sl + kl * sl + 1.0)) * std::abs(sh * sh / (sh * sh + kh * sh + 1.0));
}

} // namespace

TEST(ZpStereoExpanderAudioEffectPlugin, SumIsPreservedForRandomSettings)
{
    std::mt19937 g(3);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int trial = 0; trial < 12; trial++)
    {
        const int32_t rates[4] = {22050, 44100, 48000, 96000};
        // Cut-offs are log10 of Hz, from 1.3 (about 20 Hz) to 4.3 (about 20 kHz), drawn
        // independently, so the high pass may lie above the low pass. The delay goes up to 10 ms.
        const std::string settings = Attr("depth", u(g) * 2 - 1) + Attr("highpassfrequency", 1.3 + u(g) * 3) +
                                     Attr("lowpassfrequency", 1.3 + u(g) * 3) + Attr("resonancereal", u(g)) +
                                     Attr("delay", u(g) * 0.01) + Attr("delaydepth", u(g));
        auto plugin = MakeExpander(settings, rates[trial % 4]);
        std::vector<float> l = Noise(4000, 10 + trial), r = Noise(4000, 50 + trial);
        const std::vector<float> l0 = l, r0 = r;
        // The block length grows from 1 to 1068 samples over the trials, so the filter and delay
        // states are carried over many different block borders.
        ZpRunStereo(*plugin, l, r, 1 + 97 * trial, trial % 2 == 0);
        double worst = 0;
        for (size_t i = 0; i < l.size(); i++)
            worst = std::max(worst, std::abs(double(l[i]) + r[i] - (double(l0[i]) + r0[i])));
        EXPECT_LT(worst, 1e-6) << settings;
    }
}

TEST(ZpStereoExpanderAudioEffectPlugin, UnfilteredSideIsScaledAndMidUnchanged)
{
    for (double d : {0.3, -0.5, -1.0, 1.0})
    {
        auto plugin = MakeExpander(Attr("depth", d));
        EXPECT_FALSE(ZpProductOf<S>(*plugin).IsFilterEnabled());
        std::vector<float> l = Noise(1000, 1), r = Noise(1000, 2);
        const std::vector<float> l0 = l, r0 = r;
        ZpRunStereo(*plugin, l, r, 256);
        for (size_t i = 0; i < l.size(); i++)
        {
            // The side gain is 1 + 2d because both channels move by d times the difference. At
            // -0.5 the side vanishes and the output is mono; at -1 it changes sign, which swaps
            // the channels; at 1 it triples.
            EXPECT_NEAR(l[i] - r[i], (l0[i] - r0[i]) * (1 + 2 * d), 2e-6);
            EXPECT_NEAR(l[i] + r[i], l0[i] + r0[i], 2e-6);
        }
    }
    // Depth 0, delay depth 0: the input unchanged; one channel passes through.
    auto plugin = MakeExpander(Attr("depth", 0.0) + Attr("highpassfrequency", 3.0));
    std::vector<float> l = Noise(300, 3), r = Noise(300, 4);
    const std::vector<float> l0 = l;
    ZpRunStereo(*plugin, l, r, 300);
    EXPECT_EQ(l, l0);
}

// The band: a sine on the left only, depth 1: out L - in L is the band-passed sine; its amplitude
// against the analog prototypes through the bilinear transform. At 22.05 and 32 kHz a low pass at
// 20 kHz is held below Nyquist and the output stays finite.
TEST(ZpStereoExpanderAudioEffectPlugin, BandResponseAndCutOffsBelowNyquist)
{
    struct Case
    {
        int32_t rate;
        double fh, fl, r, f;
    } cases[] = {
        {44100, 200, 5000, 0.0, 1000}, {48000, 200, 5000, 0.5, 150},  {44100, 500, 2000, 0.8, 2000},
        {96000, 50, 15000, 0.2, 12000}, {22050, 100, 20000, 0.3, 5000}, {32000, 300, 20000, 0.0, 8000},
    };
    for (const Case& c : cases)
    {
        auto plugin = MakeExpander(Attr("depth", 1.0) + Attr("highpassfrequency", std::log10(c.fh)) +
                                       Attr("lowpassfrequency", std::log10(c.fl)) + Attr("resonancereal", c.r),
                                   c.rate);
        ASSERT_TRUE(ZpProductOf<S>(*plugin).IsFilterEnabled());
        // One second of input. Its second half still holds whole periods of every test frequency,
        // for example 75 of 150 Hz, and the first half gives the filters time to settle.
        const size_t n = static_cast<size_t>(c.rate);
        std::vector<float> l(n), r(n, 0.0f);
        const double w = 2 * kPi * c.f / c.rate;
        for (size_t i = 0; i < n; i++)
            l[i] = static_cast<float>(0.5 * std::sin(w * static_cast<double>(i)));
        const std::vector<float> l0 = l;
        ZpRunStereo(*plugin, l, r, 512);
        double re = 0, im = 0;
        const size_t from = n / 2;
        for (size_t i = from; i < n; i++)
        {
            ASSERT_TRUE(std::isfinite(l[i]));
            const double band = double(l[i]) - l0[i];
            // Correlating with both sine and cosine finds the amplitude whatever phase shift the
            // filters add.
            re += band * std::sin(w * static_cast<double>(i));
            im += band * std::cos(w * static_cast<double>(i));
        }
        // 2 / N turns the correlation into an amplitude, and the division by 0.5, the level of the
        // input, turns that into a gain.
        const double amplitude = 2 * std::hypot(re, im) / static_cast<double>(n - from) / 0.5;
        EXPECT_NEAR(amplitude, BandMagnitude(c.fl, c.fh, c.r, c.rate, w), 2e-3) << c.rate << " " << c.f;
    }
}

TEST(ZpStereoExpanderAudioEffectPlugin, SideDelayAndOlderResonance)
{
    // 10 samples at 44.1 kHz; depth 0: out L = L + dd (L - R) delayed.
    auto plugin = MakeExpander(Attr("depth", 0.0) + Attr("delay", 10.5 / 44100) + Attr("delaydepth", 0.5));
    EXPECT_EQ(ZpProductOf<S>(*plugin).GetDelayLength(), 10);
    std::vector<float> l = Noise(200, 5), r = Noise(200, 6);
    const std::vector<float> l0 = l, r0 = r;
    ZpRunStereo(*plugin, l, r, 37);
    for (size_t i = 0; i < l.size(); i++)
    {
        // The line starts empty, so the first 10 samples get no delayed side.
        const float v = i < 10 ? 0.0f : l0[i - 10] - r0[i - 10];
        EXPECT_NEAR(l[i], l0[i] + 0.5f * v, 1e-6) << i;
    }
    // Delay 0 gives a line of one sample.
    plugin = MakeExpander(Attr("delay", 0.0));
    EXPECT_EQ(ZpProductOf<S>(*plugin).GetDelayLength(), 1);
    plugin = MakeExpander("parameterresonance=\"0.25\"");
    // The older attribute runs the other way: 0.25 is read as 1 - 0.25.
    EXPECT_DOUBLE_EQ(ZpProductOf<S>(*plugin).GetRecord(S::kResonance).mReal.mValue, 0.75);
    const std::vector<uint8_t> saved = ZpSaveProductState(*plugin);
    auto second = MakeExpander("");
    ZpSettingsDocument document;
    ASSERT_TRUE(document.Load(saved.data(), saved.size()));
    // Store takes the document into the second plug-in here, and saving that one must then give
    // the same bytes.
    second->Store(document, false);
    EXPECT_EQ(ZpSaveProductState(*second), saved);
}

TEST(ZpStereoExpanderAudioEffectPlugin, FiniteAtEveryRate)
{
    for (int32_t rate : {8000, 11025, 22050, 32000, 192000, 384000})
    {
        // The harshest settings: both cut-offs at 20 kHz, above half the rate up to 32000 Hz, with
        // the least damping and full delay depth. The bound on the last sample also catches a
        // filter that grows but is still finite.
        auto plugin = MakeExpander(Attr("depth", 1.0) + Attr("lowpassfrequency", std::log10(20000.0)) +
                                       Attr("highpassfrequency", std::log10(20000.0)) + Attr("resonancereal", 1.0) +
                                       Attr("delaydepth", 1.0),
                                   rate);
        std::vector<float> l = Noise(8192, 7), r = Noise(8192, 8);
        ZpRunStereo(*plugin, l, r, 4096);
        for (float v : l)
            ASSERT_TRUE(std::isfinite(v)) << rate;
        EXPECT_LT(std::abs(l.back()), 100.0f) << rate;
    }
}

TEST(ZpStereoExpanderAudioEffectPlugin, NoAllocationAfterTheFirstBlock)
{
    auto plugin = MakeExpander(Attr("highpassfrequency", 2.5) + Attr("delaydepth", 0.5));
    
    std::vector<float> l(8192), r(8192);
    for (size_t i = 0; i < l.size(); i++)
        l[i] = r[i] = static_cast<float>(0.5 * std::sin(0.03 * static_cast<double>(i)));
    // 16 blocks of 512: the first may allocate, the other fifteen may not.
    EXPECT_EQ(ZpAllocationsAfterFirstBlock(*plugin, l, r, 512), 0);
}

// A host's edit of the delay on a thread of its own runs the product's Update under the processing
// lock, which every block waits for: the lines keep room for the longest delay, so that the edit
// allocates and frees nothing there; the side then lags by exactly the new length.
TEST(ZpStereoExpanderAudioEffectPlugin, AHostsDelayEditAllocatesNothingUnderTheProcessingLock)
{
    for (const int32_t rate : {44100, 192000})
    {
        auto plugin = MakeExpander(Attr("depth", 0.0) + Attr("delaydepth", 0.5), rate);
        std::vector<float> l = Noise(512, 1), r = Noise(512, 2);
        std::thread([&] { ZpRunStereo(*plugin, l, r, 256); }).join(); // blocks on an audio thread
        int32_t index = -1;
        for (int32_t i = 0; i < plugin->GetParameterCount(); i++)
            if (plugin->GetParameterNameWithoutSection(i).ToUTF8String() == "Delay")
                index = i;
        ASSERT_GE(index, 0);
        // The order matters: the last step goes from the shortest line straight to the longest,
        // where a line without spare room would have to grow.
        for (const double normalised : {1.0, 0.05, 0.72, 0.0, 1.0})
        {
            SCOPED_TRACE(std::to_string(rate) + " " + std::to_string(normalised));
            {
                // The inner scope ends the counting before the test's own vectors are built below.
                ZpAllocationsUnderLock underLock(plugin->GetProcessingLock());
                plugin->SetParameter(index, normalised);
                EXPECT_EQ(underLock.GetCount(), 0);
                EXPECT_EQ(underLock.GetFrees(), 0);
            }
            const double seconds = ZpProductOf<S>(*plugin).GetRecord(S::kDelay).mReal.mValue;
            // SetParameter took a normalised value, so the seconds are read back from the record.
            // A delay of 0 still gives one sample.
            const int32_t length = std::max(static_cast<int32_t>(rate * seconds), 1);
            ASSERT_EQ(ZpProductOf<S>(*plugin).GetDelayLength(), length);
            // Silence through the line first (it keeps its stretched past), then noise.
            std::vector<float> zl(static_cast<size_t>(length) + 64), zr = zl;
            // The silence is 64 samples longer than the line, so nothing older is left in it and
            // the first samples of noise meet a delayed side of zero.
            ZpRunStereo(*plugin, zl, zr, 256);
            std::vector<float> nl = Noise(static_cast<size_t>(length) + 300, 3), nr = Noise(nl.size(), 4);
            const std::vector<float> l0 = nl, r0 = nr;
            ZpRunStereo(*plugin, nl, nr, 256);
            for (size_t i = 0; i < nl.size(); i++)
            {
                const size_t n = static_cast<size_t>(length);
                const float v = i < n ? 0.0f : l0[i - n] - r0[i - n];
                ASSERT_NEAR(nl[i], l0[i] + 0.5f * v, 1e-6) << i;
            }
        }
    }
}
