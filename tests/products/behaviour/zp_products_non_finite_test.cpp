// Every product through its host interfaces after a burst of NaN or infinite input: no sample the
// host gets is ever non-finite, and the product plays again once the input is finite, at rates
// from 8 kHz to 384 kHz and blocks from 1 to 8192 samples. A product whose filters, delays or
// feedback keep the burst goes silent (or non-finite) for good; one that passes the burst through
// hands the host NaN.

#include "plugin/vst2/zp_vst2_adapter.h"
#include "plugin/vst3/zp_vst3_adapter.h"
#include "products/common/zp_flanger_family.h"
#include "products/common/zp_modulator_shell.h"
#include "products/common/zp_product_factory.h"
#include "products/common/zp_reduced_shell.h"
#include "products/zp_analyzer/zp_analyzer_effect.h"
#include "products/zp_auto_pitch/zp_auto_pitch_effect.h"
#include "products/zp_autopan/zp_autopan_effect.h"
#include "products/zp_compressor/zp_compressor_effect.h"
#include "products/zp_equalizer/zp_equalizer_effect.h"
#include "products/zp_flanger/zp_flanger_effect.h"
#include "products/zp_freq_shifter/zp_freq_shifter_effect.h"
#include "products/zp_limiter/zp_limiter_effect.h"
#include "products/zp_oscillator/zp_oscillator_effect.h"
#include "products/zp_phaser/zp_phaser_effect.h"
#include "products/zp_ring_modulator/zp_ring_modulator_effect.h"
#include "products/zp_stereo_expander/zp_stereo_expander_effect.h"
#include "products/zp_tremolo/zp_tremolo_effect.h"
#include "products/zp_tuner/zp_tuner_effect.h"
#include "products/zp_utility/zp_utility_effect.h"
#include "products/zp_vibrato/zp_vibrato_effect.h"
#include "products/zp_wave_shaper/zp_wave_shaper_effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The products as their plug-in files make them (each file's CreateProductPlugin), with settings
// that reach the state a burst can spoil: the equaliser's, flanger's, shifter's and phaser's
// defaults already filter, delay and feed back.
struct Product
{
    // Used only to label failure messages. The factory gets its own name literal inside the row's
    // lambda, so an "x4" row can carry a label that differs from the product name it builds.
    const char* name;
    // A plain function pointer, so the lambdas in the table must stay without captures. It is
    // called once per host, which gives the clean and the spoilt run a plug-in from separate
    // calls.
    ZpAudioPlugin* (*make)();
    // XML that MakeProduct stores into the new plug-in. It must not be null, because its first
    // character is read to decide whether there is anything to store.
    const char* settings;
    // The shell's upsampling factor (the products that offer it), 1 for none.
    int32_t upsampling = 1;
};

template <class Shell>
ZpAudioPlugin* Make(const char* name, ZpPluginInterfaceFunction entry, ZpShellChoices choices = {})
{
    return ZpCreateProductPlugin<Shell>(name, entry, 400, 100, choices);
}

// The position of a row decides which bursts it meets in the VST2 test: nine cases per row, with
// the kind taken modulo four, start row r at kind (9 * r) % 4. Inserting a row in the middle
// therefore shifts the kinds of the rows after it.
const Product kProducts[] = {
    {"ZpAnalyzer", [] { return Make<ZpReducedShellPlugin>("ZpAnalyzer", &ZpAnalyzerAudioEffectPluginInterface); }, ""},
    {"ZpAutoPitch", [] { return Make<ZpReducedShellPlugin>("ZpAutoPitch", &ZpAutoPitchAudioEffectPluginInterface); },
     ""},
    {"ZpAutopan",
     [] { return Make<ZpMakerLayerWithoutOversampling>("ZpAutopan", &ZpAutopanAudioEffectPluginInterface); }, ""},
    {"ZpCompressor",
     [] { return Make<ZpZephaneAudioEffectPlugin>("ZpCompressor", &ZpCompressorAudioEffectPluginInterface); },
     "<settings SideChainEnable=\"1\" SideChainPlay=\"1\" SideChainMinFrequency=\"200\" SideChainMaxFrequency=\"4000\" "
     "halfgain=\"0\" amplituderatio=\"0\"/>"},
    {"ZpEqualizer",
     [] { return Make<ZpZephaneAudioEffectPlugin>("ZpEqualizer", &ZpEqualizerAudioEffectPluginInterface); }, ""},
    {"ZpFlanger", [] { return Make<ZpFlangerFamilyPlugin>("ZpFlanger", &ZpFlangerAudioEffectPluginInterface); }, ""},
    {"ZpFreqShifter",
     [] { return Make<ZpMakerLayerWithoutOversampling>("ZpFreqShifter", &ZpFrequencyShifterAudioEffectPluginInterface); },
     ""},
    {"ZpLimiter",
     [] {
         // Designated initialisers have to follow the order in which ZpShellChoices declares its
         // members; those left out keep their defaults.
         return Make<ZpReducedShellPlugin>("ZpLimiter", &ZpLimiterAudioEffectPluginInterface,
                                           ZpShellChoices{.mRandomButton = true, .mOversampling = true});
     },
     ""},
    {"ZpOscillator",
     [] { return Make<ZpModulatorShellPlugin>("ZpOscillator", &ZpOscillatorAudioEffectPluginInterface); }, ""},
    {"ZpPhaser", [] { return Make<ZpModulatorShellPlugin>("ZpPhaser", &ZpPhaserAudioEffectPluginInterface); }, ""},
    {"ZpRingModulator",
     [] { return Make<ZpModulatorShellPlugin>("ZpRingModulator", &ZpRingModulatorAudioEffectPluginInterface); }, ""},
    {"ZpStereoExpander",
     [] {
         return Make<ZpZephaneAudioEffectPlugin>("ZpStereoExpander", &ZpStereoExpanderAudioEffectPluginInterface,
                                                 ZpShellChoices{.mRandomButton = true, .mSurroundOption = false});
     },
     "<settings parameterhighpassfrequency=\"2.5\" parameterlowpassfrequency=\"3.5\" parameterdelaydepth=\"0.5\"/>"},
    {"ZpTremolo", [] { return Make<ZpMakerLayerWithoutOversampling>("ZpTremolo", &ZpTremoloAudioEffectPluginInterface); },
     ""},
    {"ZpTuner", [] { return Make<ZpMinimalShellPlugin>("ZpTuner", &ZpTunerAudioEffectPluginInterface); }, ""},
    {"ZpUtility", [] { return Make<ZpReducedShellPlugin>("ZpUtility", &ZpUtilityAudioEffectPluginInterface); }, ""},
    {"ZpVibrato", [] { return Make<ZpFlangerFamilyPlugin>("ZpVibrato", &ZpVibratoAudioEffectPluginInterface); }, ""},
    {"ZpWaveShaper",
     [] {
         return Make<ZpReducedShellPlugin>("ZpWaveShaper", &ZpWaveShaperAudioEffectPluginInterface,
                                           ZpShellChoices{.mOversampling = true});
     },
     ""},
    // The shell's up- and downsampling filters before and after the product.
    {"ZpLimiter x4",
     [] {
         // The same shell and choices as the plain limiter row, so the two rows differ in the
         // upsampling factor alone.
         return Make<ZpReducedShellPlugin>("ZpLimiter", &ZpLimiterAudioEffectPluginInterface,
                                           ZpShellChoices{.mRandomButton = true, .mOversampling = true});
     },
     "", 4},
    {"ZpWaveShaper x4",
     [] {
         return Make<ZpReducedShellPlugin>("ZpWaveShaper", &ZpWaveShaperAudioEffectPluginInterface,
                                           ZpShellChoices{.mOversampling = true});
     },
     "", 4},
};

// The plug-in is configured before a host adapter wraps it, thus before it is told a sample rate
// or a block size. The caller passes the raw pointer straight to the adapter.
ZpAudioPlugin* MakeProduct(const Product& product)
{
    ZpAudioPlugin* plugin = product.make();
    if (product.upsampling > 1)
        plugin->SetUpsampling(product.upsampling, true);
    if (product.settings[0] != 0)
    {
        ZpSettingsDocument document;
        // The length excludes the terminating zero. EXPECT_TRUE records a parse failure but does
        // not leave the function, so the row still runs.
        EXPECT_TRUE(document.ParseXml(product.settings, std::char_traits<char>::length(product.settings)));
        // The downcast is unchecked: a row that has settings must make a plug-in derived from this
        // adapter class.
        static_cast<ZpAudioEffectPluginToAudioPluginAdapter*>(plugin)->Store(document, false);
    }
    return plugin;
}

// Answers the version question with 2400, meaning a VST 2.4 host, and any other opcode with 0, the
// usual reply for a request the host does not support.
Vst2::VstIntPtr VSTCALLBACK HostCallback(Vst2::AEffect*, Vst2::VstInt32 opcode, Vst2::VstInt32, Vst2::VstIntPtr, void*,
                                         float)
{
    return opcode == Vst2::audioMasterVersion ? 2400 : 0;
}

// Runs stereo through a product in host blocks, out of place; the output starts as a non-finite
// pattern so that a channel the product leaves unwritten shows too.
class Host
{
public:
    virtual ~Host() = default;
    // Handles one host block of two channels, with n between 1 and the block size given to the
    // constructor.
    virtual void Block(float** in, float** out, int32_t n) = 0;

    // Replaces the two input vectors with the product's output. Both must have the same length,
    // since only the first is measured, and block must be positive or the loop would not advance.
    void Run(std::vector<float>* channels, int32_t block)
    {
        const size_t length = channels[0].size();
        std::vector<float> out[2] = {std::vector<float>(length), std::vector<float>(length)};
        for (size_t at = 0; at < length; at += static_cast<size_t>(block))
        {
            // The last block may be shorter. At 44100 Hz with blocks of 333, CheckBurst asks for
            // 14902 samples: 44 full blocks cover 14652, and the last one holds 250.
            const int32_t n = static_cast<int32_t>(std::min(length - at, static_cast<size_t>(block)));
            float* in[2] = {channels[0].data() + at, channels[1].data() + at};
            float* to[2] = {out[0].data() + at, out[1].data() + at};
            // The vectors were created full of zeros, which would pass the finite check as plain
            // silence; NaN makes unwritten samples count as bad.
            std::fill_n(to[0], n, std::numeric_limits<float>::quiet_NaN());
            std::fill_n(to[1], n, std::numeric_limits<float>::quiet_NaN());
            Block(in, to, n);
        }
        channels[0].swap(out[0]);
        channels[1].swap(out[1]);
    }
};

class Vst2Host : public Host
{
public:
    Vst2Host(const Product& product, int32_t rate, int32_t block)
    {
        auto* adapter = new Vst2::ZpAudioPluginVSTAdapter(&HostCallback, MakeProduct(product), 0x5A507473);
        // Only the AEffect is kept. From here on the adapter is reached through its dispatcher and
        // process function.
        mEffect = adapter->getAeffect();
        Call(Vst2::effOpen);
        // The rate travels in the float argument and the block size in the integer one. Both are
        // set while the effect is still switched off, because effMainsChanged with 1 is where it
        // prepares to process.
        Call(Vst2::effSetSampleRate, 0, nullptr, static_cast<float>(rate));
        Call(Vst2::effSetBlockSize, block);
        Call(Vst2::effMainsChanged, 1);
    }
    ~Vst2Host() override
    {
        // Mirrors the constructor: processing is switched off first, then the effect is closed. By
        // VST 2 convention effClose ends the effect's life, so mEffect must not be used
        // afterwards.
        Call(Vst2::effMainsChanged, 0);
        Call(Vst2::effClose);
    }
    // processReplacing overwrites the output. An accumulating call would add to the NaN that Run
    // put there, and the result would stay NaN.
    void Block(float** in, float** out, int32_t n) override { mEffect->processReplacing(mEffect, in, out, n); }

private:
    void Call(Vst2::VstInt32 opcode, Vst2::VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        mEffect->dispatcher(mEffect, opcode, 0, value, ptr, opt);
    }
    Vst2::AEffect* mEffect = nullptr;
};

class Vst3Host : public Host
{
public:
    Vst3Host(const Product& product, int32_t rate, int32_t block)
        : mAdapter(new ZpAudioPluginVST3Adapter(MakeProduct(product)))
    {
        // Fatal gtest assertions cannot be used in a constructor, so a failure is recorded here
        // and the set-up goes on.
        EXPECT_EQ(mAdapter->initialize(nullptr), Vst3::kResultOk);
        // The block size is the maximum promised to the plug-in, and Run never exceeds it. VST 3
        // wants this set-up before setActive, and setProcessing last.
        Vst3::Vst::ProcessSetup setup{Vst3::Vst::kRealtime, Vst3::Vst::kSample32, block, static_cast<double>(rate)};
        EXPECT_EQ(mAdapter->setupProcessing(setup), Vst3::kResultOk);
        mAdapter->setActive(true);
        mAdapter->setProcessing(true);
    }
    ~Vst3Host() override
    {
        // Undoes the constructor's steps in reverse order. The adapter is reference counted, so
        // the reference obtained with new is released, not deleted.
        mAdapter->setProcessing(false);
        mAdapter->setActive(false);
        mAdapter->terminate();
        mAdapter->release();
    }
    void Block(float** in, float** out, int32_t n) override
    {
        // Two channels, no silence flags, so neither channel is announced as silent even during
        // the burst. The inner braces set the first member of the buffer union, the 32-bit
        // pointers that match kSample32.
        Vst3::Vst::AudioBusBuffers input{2, 0, {in}};
        Vst3::Vst::AudioBusBuffers output{2, 0, {out}};
        // Value initialisation leaves the parameter changes, events and process context null, so a
        // block carries audio only.
        Vst3::Vst::ProcessData data{};
        data.numSamples = n;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        // The result is not looked at; if the adapter writes nothing, Run's NaN stays in the
        // output and CheckBurst counts it.
        mAdapter->process(data);
    }

private:
    ZpAudioPluginVST3Adapter* mAdapter;
};

enum class Burst
{
    kNaN,
    kInfinity,
    kNegativeInfinity,
    kMixed, // NaN in one channel, infinities of both signs in the other
};

const char* BurstName(Burst burst)
{
    switch (burst)
    {
    case Burst::kNaN:
        return "NaN";
    case Burst::kInfinity:
        return "+Inf";
    case Burst::kNegativeInfinity:
        return "-Inf";
    // Stands for kMixed, and would also label any kind added later without a case of its own.
    default:
        return "mixed";
    }
}

// The product runs on plain tones first, so the burst hits filters and delays already in use. With
// blocks of 333 it starts 100 samples into block 12; with blocks of 8192 it lies inside the very
// first block.
constexpr size_t kBurstAt = 4096;
// With blocks of one sample the burst spans 16 consecutive blocks; with the other sizes used here
// it fits in one.
constexpr size_t kBurstLength = 16;

// Two tones a little apart in the channels (so that the side signal is not zero), 0.5 peak.
void Signal(std::vector<float>* channels, size_t length, int32_t rate)
{
    // The result depends only on length and rate, so two calls give identical signals and the
    // burst is the sole difference between the two runs.
    for (int32_t c = 0; c < 2; c++)
    {
        channels[c].resize(length);
        const double hertz = c == 0 ? 330.0 : 445.0;
        for (size_t i = 0; i < length; i++)
            channels[c][i] = static_cast<float>(0.5 * std::sin(2.0 * 3.14159265358979323846 * hertz *
                                                                static_cast<double>(i) / rate));
    }
}

// Overwrites samples 4096 to 4111 instead of adding to them. The vectors must reach past that
// range, which the length computed in CheckBurst ensures.
void AddBurst(std::vector<float>* channels, Burst burst)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (size_t i = kBurstAt; i < kBurstAt + kBurstLength; i++)
        for (int32_t c = 0; c < 2; c++)
        {
            // NaN is the starting value, so it also covers channel 0 of the mixed burst. Channel 1
            // then alternates by index: 4096 is even and gets -Inf, 4097 gets +Inf.
            float v = nan;
            if (burst == Burst::kInfinity)
                v = inf;
            else if (burst == Burst::kNegativeInfinity)
                v = -inf;
            else if (burst == Burst::kMixed && c == 1)
                v = (i & 1) != 0 ? inf : -inf;
            channels[c][i] = v;
        }
}

// The index from must not exceed the size, as the subtraction is unsigned. If they are equal, the
// divisor of at least 1 gives 0 instead of a division by zero.
double Rms(const std::vector<float>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); i++)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(std::max<size_t>(x.size() - from, 1)));
}

// Runs the same tones through two hosts of type H, once as they are and once with the burst, and
// judges the spoilt output by the clean one. No expected level per product is needed that way.
template <class H>
void CheckBurst(const Product& product, int32_t rate, int32_t block, Burst burst)
{
    const std::string row = std::string(product.name) + " at " + std::to_string(rate) + " Hz, blocks of " +
                            std::to_string(block) + ", " + BurstName(burst) + " burst";
    // After the block that holds the burst's end, one block for the mend, then time enough for
    // the slowest product (the pitch shifter's frames, the limiter's look-ahead) to play again.
    const size_t settle = std::max<size_t>(8192, static_cast<size_t>(rate / 20));
    // Only these last samples are compared in level. The settling time before them is 50 ms but at
    // least 8192 samples: 19200 at 384 kHz, 8192 at 8 kHz, where 50 ms would be just 400.
    const size_t tail = 2048;
    // Rounds up to the number of blocks that reach the burst's end at sample 4112: 4112 blocks of
    // 1, 13 of 333, 1 of 8192.
    const size_t blocks = (kBurstAt + kBurstLength + static_cast<size_t>(block) - 1) / static_cast<size_t>(block);
    // The extra block is the one for the mend. At 44100 Hz with blocks of 8192 this gives 2 * 8192
    // + 8192 + 2048 = 26624 samples.
    const size_t length = (blocks + 1) * static_cast<size_t>(block) + settle + tail;
    std::vector<float> clean[2], spoilt[2];
    Signal(clean, length, rate);
    Signal(spoilt, length, rate);
    AddBurst(spoilt, burst);
    {
        // The braces end this host's life before the next one is built, so the two runs never
        // overlap.
        H host(product, rate, block);
        host.Run(clean, block);
    }
    {
        H host(product, rate, block);
        host.Run(spoilt, block);
    }
    for (int32_t c = 0; c < 2; c++)
    {
        // Counts over the whole run, the burst's own block included, so passing the burst on for a
        // single sample is enough to fail.
        size_t bad = 0;
        for (float v : spoilt[c])
            bad += std::isfinite(v) ? 0 : 1;
        EXPECT_EQ(bad, 0u) << row << ": non-finite samples reach the host in channel " << c;
        // The clean run's level in the last samples, within a factor of four (the spoilt run has
        // started again from silence, and a level detector or an LFO may be elsewhere in its course).
        const double expected = Rms(clean[c], length - tail);
        const double got = Rms(spoilt[c], length - tail);
        // A product whose clean output ends at or below about -80 dB has no level to recover, so
        // only the finite check applies to it.
        if (expected > 1e-4)
        {
            // A lower bound only. An unchanged tone of 0.5 peak has an RMS near 0.354, so the
            // spoilt run must exceed about 0.088. A NaN level fails here too, since comparisons
            // with NaN are false.
            EXPECT_GT(got, expected / 4.0) << row << ": silent after the burst in channel " << c << " (" << got
                                           << " where " << expected << ")";
        }
    }
}

} // namespace

TEST(ZpProductsNonFinite, Vst2EveryProductRecoversFromABurstAndNeverPassesItOn)
{
    const Burst bursts[] = {Burst::kNaN, Burst::kInfinity, Burst::kNegativeInfinity, Burst::kMixed};
    // Rotates the burst kind instead of testing every combination. A product's nine cases cover
    // all four kinds, and as nine is one more than a multiple of four, a given rate and block size
    // meets the next kind with the next product.
    size_t row = 0;
    for (const Product& product : kProducts)
        for (int32_t rate : {8000, 44100, 384000})
            for (int32_t block : {1, 333, 8192})
                CheckBurst<Vst2Host>(product, rate, block, bursts[row++ % 4]);
}

// One rate and one block size are used here. The burst begins exactly on a block boundary, 4096 =
// 8 * 512, and the run is 15360 samples, or 30 full blocks.
TEST(ZpProductsNonFinite, Vst3EveryProductRecoversFromABurstAndNeverPassesItOn)
{
    for (const Product& product : kProducts)
        for (Burst burst : {Burst::kNaN, Burst::kInfinity})
            CheckBurst<Vst3Host>(product, 44100, 512, burst);
}
