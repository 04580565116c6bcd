#include "tests/products/zp_oscillator/zp_oscillator_fixture.h"

#include "support/zp_counting_hooks.h"
#include "support/zp_processing_lock_probes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace zp_test;

// Ten seconds of the left (and right) output from silence.
void Play(ZpModulatorShellPlugin& plugin, int32_t rate, std::vector<float>& left, std::vector<float>& right,
          double seconds = 10.0)
{
    left.assign(static_cast<size_t>(seconds * rate), 0.0f);
    right = left;
    RunBlocks(plugin, left, right, 512);
}

} // namespace

TEST(ZpOscillatorAudioEffectPlugin, ParametersRangesDefaultsAndTexts)
{
    auto plugin = MakeOscillator();
    // The product's eight and its shape's four, each modulator's 52 values, the four
    // multi-parameters' twenty.
    ASSERT_EQ(plugin->GetParameterCount(), 8 + 4 + 2 * 52 + 20);
    const char* ids[8] = {"Dry", "Wet", "Octaves", "Semitones", "Cents", "Pitch", "Width", "Frequency"};
    const char* texts[8] = {"silence", "-6.02 dB", "0", "0", "0.0", "0.00 semitones", "0.00 semitones", "Disabled"};
    for (int32_t i = 0; i < 8; i++)
    {
        EXPECT_EQ(plugin->GetParameterID(i).ToUTF8String(), ids[i]);
        EXPECT_EQ(plugin->GetParameterValueName(i).ToUTF8String(), texts[i]) << ids[i];
        EXPECT_EQ(Product(*plugin).GetRecord(i).mFlags & kZpParameterRandom, 0) << ids[i];
    }
    // The modulators' sections follow the product's parameters.
    EXPECT_NE(plugin->GetParameterName(8).ToUTF8String().find("Shape"), std::string::npos);
    EXPECT_EQ(plugin->GetParameterSection(12).ToUTF8String(), "LFO 1");
    EXPECT_EQ(plugin->GetParameterSection(12 + 52).ToUTF8String(), "LFO 2");
    EXPECT_NE(plugin->GetParameterSection(12 + 104).ToUTF8String().find("LFO"), 0u);
    // Wet's default is amplitude 0.5; the host's value is the square root of the record's.
    EXPECT_NEAR(plugin->GetParameter(1), std::sqrt(std::sqrt(0.5)), 1e-12);
    EXPECT_NEAR(plugin->GetParameterDefaultValue(1), std::sqrt(std::sqrt(0.5)), 1e-12);
    struct Case
    {
        int32_t record;
        double value;
        const char* text;
    } cases[] = {
        {Oscillator::kWet, std::sqrt(0.5), "-12.0 dB"}, // host value sqrt 0.5: record 0.5, gain 0.25
        {Oscillator::kOctaves, 2.0, "+2"}, // the record's pattern "{+0}", as its panel shows it
        {Oscillator::kSemitones, -7.0, "-7"},
        {Oscillator::kCents, -25.0, "-25.0"},
        {Oscillator::kCents, 12.5, "+12.5"},
        {Oscillator::kPitch, 1.5, "+1.50 semitones"},
        {Oscillator::kWidth, -3.25, "-3.25 semitones"},
        {Oscillator::kFrequency, std::log10(440.0), "440 Hz"},
        {Oscillator::kFrequency, std::log10(12345.0), "12.3 kHz"},
    };
    for (const Case& k : cases)
    {
        SetRecord(*plugin, k.record, k.value);
        const int32_t index = k.record;
        const std::string text = plugin->GetParameterValueName(index).ToUTF8String();
        EXPECT_EQ(text, k.text) << index;
        // The text reads back to the same host value.
        const double x = plugin->GetParameter(index);
        EXPECT_NEAR(plugin->ParseParameterValueName(index, ZpString::FromUTF8(text)), x, 2e-3) << text;
    }
}

TEST(ZpOscillatorAudioEffectPlugin, FrequencyTextParsesHertz)
{
    auto plugin = MakeOscillator();
    const int32_t index = Oscillator::kFrequency;
    const double span = std::log10(20000.0) - std::log10(20.0);
    EXPECT_NEAR(plugin->ParseParameterValueName(index, ZpString("440")), (std::log10(440.0) - std::log10(20.0)) / span,
                1e-12);
    EXPECT_NEAR(plugin->ParseParameterValueName(index, ZpString("1.5 kHz")),
                (std::log10(1500.0) - std::log10(20.0)) / span, 1e-12);
    // "0", a negative number or no number leave the value where it is.
    SetRecord(*plugin, Oscillator::kFrequency, std::log10(1000.0));
    const double now = plugin->GetParameter(index);
    for (const char* text : {"0", "-50", "Disabled", ""})
        EXPECT_DOUBLE_EQ(plugin->ParseParameterValueName(index, ZpString(text)), now) << text;
}

// The played frequency, measured over 10 s by zero crossings, against
// 440 x 2^((note - 69 + Semitones + 12 Octaves + Cents / 100 + Pitch + 2 bend) / 12), at four rates.
TEST(ZpOscillatorAudioEffectPlugin, PlayedFrequency)
{
    struct Case
    {
        int32_t rate;
        int32_t note; // -1: the default 72, no MIDI
        int32_t octaves;
        int32_t semitones;
        double cents;
        double pitch;
        int32_t bend; // 14-bit MIDI value, 8192 the centre
        double fixedHertz;
    } cases[] = {
        {44100, -1, 0, 0, 0.0, 0.0, 8192, 0.0},     // note 72: 523.25 Hz
        {48000, 57, 0, 0, 0.0, 0.0, 8192, 0.0},     // MIDI note 57: 220 Hz
        {22050, 45, 1, -5, 33.0, 0.0, 8192, 0.0},   // offsets together
        {96000, 81, -1, 7, -12.5, 3.37, 8192, 0.0}, // with the free pitch
        {44100, 60, 0, 0, 0.0, 1.0, 16383, 0.0},    // bend +1: two semitones on top of Pitch
        {48000, 64, 0, 0, 0.0, 0.0, 0, 0.0},        // bend -1
        {44100, 30, 0, 0, 0.0, 0.0, 12288, 0.0},    // bend +0.5 (4096 / 8191)
        {44100, 30, 0, 0, 0.0, 0.0, 8192, 440.0},   // a fixed frequency whatever the note
        {48000, 99, 1, 0, 0.0, 0.0, 8192, 440.0},   // and the offsets still apply: 880 Hz
        {96000, -1, 0, 2, 0.0, -0.5, 8192, 3000.0},
    };
    for (const Case& k : cases)
    {
        auto plugin = MakeOscillator(k.rate);
        SetRecord(*plugin, Oscillator::kOctaves, k.octaves);
        SetRecord(*plugin, Oscillator::kSemitones, k.semitones);
        SetRecord(*plugin, Oscillator::kCents, k.cents);
        SetRecord(*plugin, Oscillator::kPitch, k.pitch);
        if (k.fixedHertz > 0.0)
            SetRecord(*plugin, Oscillator::kFrequency, std::log10(k.fixedHertz));
        if (k.note >= 0)
        {
            const uint8_t on[3] = {0x91, static_cast<uint8_t>(k.note), 100};
            plugin->HostMIDIEvent(0, on);
        }
        const uint8_t bend[3] = {0xE3, static_cast<uint8_t>(k.bend & 0x7F), static_cast<uint8_t>(k.bend >> 7)};
        plugin->HostMIDIEvent(0, bend);
        const double b = k.bend < 8192 ? (k.bend - 8192) / 8192.0 : (k.bend - 8192) / 8191.0;
        const double shift = k.semitones + 12.0 * k.octaves + k.cents / 100.0 + k.pitch + 2.0 * b;
        const double expected = ExpectedFrequency(k.note >= 0 ? k.note : 72, shift, k.fixedHertz);
        std::vector<float> left, right;
        Play(*plugin, k.rate, left, right);
        EXPECT_NEAR(ZeroCrossingFrequency(left, k.rate), expected, 0.01) << k.rate << " note " << k.note;
        EXPECT_EQ(left, right);
    }
}

// A note-on moves the pitch at once without a break in the wave; a note-off changes nothing.
TEST(ZpOscillatorAudioEffectPlugin, NotesSelectThePitchOnly)
{
    const int32_t rate = 48000;
    auto plugin = MakeOscillator(rate);
    std::vector<float> left, right;
    Play(*plugin, rate, left, right, 1.0);
    const uint8_t on[3] = {0x90, 69, 1};
    const uint8_t off[3] = {0x80, 69, 0};
    plugin->HostMIDIEvent(0, on);
    plugin->HostMIDIEvent(0, off);
    EXPECT_EQ(Product(*plugin).GetNoteIndex(), 69);
    std::vector<float> after, afterRight;
    Play(*plugin, rate, after, afterRight, 10.0);
    EXPECT_NEAR(ZeroCrossingFrequency(after, rate), 440.0, 0.01);
    // The phase carries on from where the last block left it (523.25... cycles in the second).
    EXPECT_NEAR(after[0], 0.5 * std::sin(2.0 * kPi * 523.2511306011972), 1e-5);
}

// Width w in stereo: left at the centre pitch minus w / 2 semitones, right plus w / 2; back to 0 the
// right channel runs in phase with the left again.
TEST(ZpOscillatorAudioEffectPlugin, StereoWidth)
{
    for (double width : {12.0, -5.0, 0.3})
    {
        const int32_t rate = 44100;
        auto plugin = MakeOscillator(rate);
        SetRecord(*plugin, Oscillator::kWidth, width);
        std::vector<float> left, right;
        Play(*plugin, rate, left, right);
        EXPECT_NEAR(ZeroCrossingFrequency(left, rate), ExpectedFrequency(72, -width / 2.0), 0.01) << width;
        EXPECT_NEAR(ZeroCrossingFrequency(right, rate), ExpectedFrequency(72, width / 2.0), 0.01) << width;
        // Width moves smoothly to 0 over the first block; from then on both channels are one.
        SetRecord(*plugin, Oscillator::kWidth, 0.0);
        Play(*plugin, rate, left, right, 0.1);
        Play(*plugin, rate, left, right, 0.1);
        EXPECT_EQ(left, right) << width;
    }
}

// With the defaults the output is the sine at amplitude 0.5 and the input is silenced; Dry 1 and
// Wet 0 pass the input, in place too (the shell keeps a copy of the input).
TEST(ZpOscillatorAudioEffectPlugin, WetAndDryGains)
{
    const int32_t rate = 48000;
    const std::vector<float> noise = [] {
        std::vector<float> x(48000);
        uint32_t s = 7;
        for (float& v : x)
        {
            s = s * 1664525u + 1013904223u;
            v = static_cast<float>((s >> 8) * (1.0 / 16777216.0) - 0.5);
        }
        return x;
    }();
    for (bool inPlace : {false, true})
    {
        auto plugin = MakeOscillator(rate);
        std::vector<float> left = noise, right = noise;
        std::vector<float> out[2] = {left, right};
        RunBlocks(*plugin, left, right, 256, inPlace ? nullptr : out);
        for (size_t i = 0; i < left.size(); i++)
            ASSERT_NEAR(left[i], 0.5 * std::sin(2.0 * kPi * 523.2511306011972 * static_cast<double>(i) / rate), 2e-6)
                << i;
        EXPECT_NEAR(Amplitude(left, 523.2511306011972, rate), 0.5, 0.02);

        SetRecord(*plugin, Oscillator::kWet, 0.0);
        SetRecord(*plugin, Oscillator::kDry, 1.0);
        RunBlocks(*plugin, left, right, 256, inPlace ? nullptr : out); // the gain ramps
        left = noise;
        right = noise;
        RunBlocks(*plugin, left, right, 256, inPlace ? nullptr : out);
        EXPECT_EQ(left, noise) << inPlace;
        // The host's sqrt 0.5 is Dry 0.5, amplitude 0.25; Wet 0 keeps the tone out.
        SetRecord(*plugin, Oscillator::kDry, std::sqrt(0.5));
        RunBlocks(*plugin, left, right, 256, inPlace ? nullptr : out);
        left = noise;
        RunBlocks(*plugin, left, right, 256, inPlace ? nullptr : out);
        for (size_t i = 0; i < left.size(); i++)
            ASSERT_FLOAT_EQ(left[i], 0.25f * noise[i]) << i;
    }
}

// The default shape is a sine table of 8192 points read with linear interpolation: its harmonic
// distortion and noise together stay below -120 dB of the tone, at pitches from 20 Hz to 10 kHz.
TEST(ZpOscillatorAudioEffectPlugin, SineTableDistortion)
{
    ZpSignalGenerator generator;
    const int32_t rate = 48000;
    for (double hertz : {20.0, 440.0, 997.0, 3000.0, 10000.0})
    {
        // One second: whole periods of every whole frequency.
        const size_t n = static_cast<size_t>(rate);
        std::vector<double> x(n);
        for (size_t i = 0; i < n; i++)
            x[i] = generator.GetValue(std::fmod(hertz * static_cast<double>(i) / rate, 1.0));
        // The fundamental fitted by its two quadrature components; what is left is distortion.
        double s = 0.0, c = 0.0;
        for (size_t i = 0; i < n; i++)
        {
            const double w = 2.0 * kPi * hertz * static_cast<double>(i) / rate;
            s += x[i] * std::sin(w);
            c += x[i] * std::cos(w);
        }
        s *= 2.0 / n;
        c *= 2.0 / n;
        double residual = 0.0, power = 0.0;
        for (size_t i = 0; i < n; i++)
        {
            const double w = 2.0 * kPi * hertz * static_cast<double>(i) / rate;
            const double fit = s * std::sin(w) + c * std::cos(w);
            residual += (x[i] - fit) * (x[i] - fit);
            power += fit * fit;
        }
        const double db = 10.0 * std::log10(residual / power);
        EXPECT_LT(db, -120.0) << hertz;
        EXPECT_NEAR(std::hypot(s, c), 1.0, 1e-6) << hertz;
    }
}

// Before the first InitProcessing nothing is computed; afterwards one channel ignores the width.
TEST(ZpOscillatorAudioEffectPlugin, UpdateWaitsForTheRate)
{
    Oscillator effect;
    effect.GetRecord(Oscillator::kWidth).mReal.mValue = 7.0;
    effect.Update();
    EXPECT_EQ(effect.GetIncrement(0), 0.0);
    effect.InitProcessingAndUpdate(1, 44100);
    EXPECT_DOUBLE_EQ(effect.GetIncrement(0), 523.2511306011972 / 44100.0);
}

// A stored note is held to the MIDI range, so that no state makes an infinite increment (which
// plays silence, or a wave broken by a phase of NaN).
TEST(ZpOscillatorAudioEffectPlugin, StoredNoteIndexHeldToTheMidiRange)
{
    struct Case
    {
        const char* text;
        int32_t note;
    } cases[] = {{"60", 60}, {"127", 127},        {"128", 127}, {"100000", 127},
                 {"-4", 0},  {"-99999999999", 0}, {"abc", 72},  {"", 72}};
    for (const Case& k : cases)
    {
        auto plugin = MakeOscillator(44100);
        LoadXml(*plugin, std::string("<settings NoteIndex=\"") + k.text + "\"/>");
        EXPECT_EQ(Product(*plugin).GetNoteIndex(), k.note) << k.text;
        std::vector<float> left, right;
        Play(*plugin, 44100, left, right, 0.5);
        double sum = 0.0;
        for (float v : left)
        {
            ASSERT_TRUE(std::isfinite(v)) << k.text;
            sum += static_cast<double>(v) * v;
        }
        // A sine of amplitude 0.5 (note 127 is 12.5 kHz, still well below half the rate).
        EXPECT_NEAR(std::sqrt(sum / left.size()), 0.5 / std::sqrt(2.0), 0.01) << k.text;
    }
}

TEST(ZpOscillatorAudioEffectPlugin, StateRoundTrip)
{
    auto plugin = MakeOscillator();
    SetRecord(*plugin, Oscillator::kOctaves, -2);
    SetRecord(*plugin, Oscillator::kCents, 17.5);
    SetRecord(*plugin, Oscillator::kFrequency, std::log10(1234.0));
    const uint8_t on[3] = {0x90, 33, 100};
    plugin->HostMIDIEvent(0, on);
    Product(*plugin).GetGenerator().value = 3.5;
    Product(*plugin).GetGenerator().Update();
    plugin->GetModulator(1).Frequency.mReal.mValue = 0.7;
    const std::vector<uint8_t> first = SaveState(*plugin);
    const std::string xml = StateContent(first);
    for (const char* part : {"NoteIndex=\"33\"", "<Shape", "<LFOs", "<LFO0", "<LFO1"})
        EXPECT_NE(xml.find(part), std::string::npos) << part;
    auto fresh = MakeOscillator();
    LoadState(*fresh, first);
    EXPECT_EQ(SaveState(*fresh), first);
    EXPECT_EQ(Product(*fresh).GetNoteIndex(), 33);
    EXPECT_EQ(Product(*fresh).GetGenerator().value, 3.5);
    EXPECT_EQ(fresh->GetModulator(1).Frequency.mReal.mValue, 0.7);
}

// A save on a host's thread while a block holds the processing lock: the shape is stored under its
// own lock and the note read under a short hold of the processing lock, so the save runs to its end
// (every allocation made) while the block holds it, and no block waits for the serialisation.
TEST(ZpOscillatorAudioEffectPlugin, ASaveSerialisesTheShapeOutsideTheProcessingLock)
{
    auto plugin = MakeOscillator();
    int64_t save = 0;
    {
        ZpCountingHooks hooks;
        SaveState(*plugin);
        save = hooks.GetAllocations();
    }
    ASSERT_GT(save, 0);
    std::vector<uint8_t> saved;
    EXPECT_GE(ZpAllocationsWhileBlocksHoldTheLock(*plugin, save, [&] { saved = SaveState(*plugin); }), save)
        << "the save waited for the processing lock";
    EXPECT_NE(StateContent(saved).find("<Shape"), std::string::npos);
}

TEST(ZpOscillatorAudioEffectPlugin, FiniteEverywhereWithoutAllocation)
{
    ExpectFiniteWithoutAllocation(
        {8000, 22050, 32000, 44100, 96000, 384000},
        [](int32_t rate) {
            auto plugin = MakeOscillator(rate);
            SetRecord(*plugin, Oscillator::kDry, 1.0);
            SetRecord(*plugin, Oscillator::kWidth, 12.0);
            SetRecord(*plugin, Oscillator::kOctaves, 3);
            // Both modulators run: one in Pitch mode on the pitch, one in Normal mode on Wet.
            ZpLFO& pitch = plugin->GetModulator(0);
            pitch.mode = kZpLFOPitch;
            pitch.ChangeTargetParameter(0, Oscillator::kPitch);
            pitch.SwitchEnabled(true);
            ZpLFO& wet = plugin->GetModulator(1);
            wet.ChangeTargetParameter(0, Oscillator::kWet);
            wet.SwitchEnabled(true);
            return plugin;
        },
        [](auto& plugin, int32_t block) {
            plugin.SetParameter(Oscillator::kCents, block / 4096.0);
            const uint8_t on[3] = {0x90, static_cast<uint8_t>(block & 127), 100};
            plugin.HostMIDIEvent(0, on);
        });
}
