/*
 * Drives the equalizer through the adapter a host would use and checks what comes out: parameter
 * values and texts, saved states, tail length and processed audio. Tests make their plug-ins with
 * MakePlugin, set host values from 0 to 1 with SetParameter, and look behind the adapter through
 * Product and Bands to see what those values did. States go out through SaveState and come back
 * through Store or LoadXml, so a round trip can be compared byte by byte. Audio goes through
 * RunBlocks, which cuts a signal into blocks and leaves the result in the buffers it was given, so
 * a test that reuses them must fill them again first.
 */
#include "products/zp_equalizer/zp_equalizer_effect.h"

#include "io/zp_xml_item.h"
#include "plugin/framework/zp_effect_adapter.h"
#include "support/zp_counting_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Band = ZpEqualizerBands::BandPoint;
constexpr double kPi = 3.14159265358979323846;
// Kind k of band b, both counted from 0, has the index kFirstBand + 7 * b + k. The gain (kind 2)
// of the band shown as 4 (b = 3) is therefore 3 + 21 + 2 = 26.
constexpr int32_t kFirstBand = 3; // the band values follow the three records

std::unique_ptr<ZpAudioEffectPluginToAudioPluginAdapter> MakePlugin(int32_t rate = 44100)
{
    auto plugin = std::make_unique<ZpAudioEffectPluginToAudioPluginAdapter>("ZpEqualizer",
                                                                            &ZpEqualizerAudioEffectPluginInterface);
    plugin->Initialize();
    plugin->SetSampleRate(rate);
    return plugin;
}

// The cast is unchecked. It holds because MakePlugin builds the adapter from the equalizer's own
// interface; an adapter around another product must not be passed here.
ZpEqualizerAudioEffectPlugin& Product(ZpAudioEffectPluginToAudioPluginAdapter& plugin)
{
    return *static_cast<ZpEqualizerAudioEffectPlugin*>(plugin.GetProduct());
}

// Gives the processor's own vector, not a copy. It reaches fields that no parameter covers, such
// as order and harmonicEnabled. A test that writes such a field and then needs the filters to
// follow sets a parameter afterwards.
std::vector<Band>& Bands(ZpAudioEffectPluginToAudioPluginAdapter& plugin)
{
    return Product(plugin).GetProcessor().GetBands();
}

// Store works in both directions: true writes the plug-in into the document, false reads the
// document into the plug-in.
std::vector<uint8_t> SaveState(ZpAudioEffectPluginToAudioPluginAdapter& plugin)
{
    ZpSettingsDocument document;
    plugin.Store(document, true);
    return document.Save();
}

// A failed ASSERT_TRUE returns from this helper only. The calling test runs on with the plug-in
// still in its earlier state, so later failures there may come from the text not parsing.
void LoadXml(ZpAudioEffectPluginToAudioPluginAdapter& plugin, const std::string& xml)
{
    ZpSettingsDocument document;
    ASSERT_TRUE(document.ParseXml(xml.data(), xml.size())) << xml;
    plugin.Store(document, false);
}

// Stereo blocks of count samples through the plug-in, in place or into the second pair (which
// must be as long) and copied back; allocates nothing.
void RunBlocks(ZpAudioEffectPluginToAudioPluginAdapter& plugin, std::vector<float>& left, std::vector<float>& right,
         int32_t block, bool inPlace, std::vector<float>* outLeft = nullptr, std::vector<float>* outRight = nullptr)
{
    std::vector<float> ownLeft, ownRight;
    // Buffers are made here only for an out-of-place run without a second pair. The test that
    // counts allocations passes both outLeft and outRight, so its runs skip this branch. Only
    // outLeft is tested, so the two must be given together.
    if (!inPlace && outLeft == nullptr)
    {
        ownLeft.resize(left.size());
        ownRight.resize(right.size());
        outLeft = &ownLeft;
        outRight = &ownRight;
    }
    for (size_t at = 0; at < left.size(); at += static_cast<size_t>(block))
    {
        // The last block may be shorter: 2048 samples in blocks of 333 give six full blocks and
        // one of 50.
        const int32_t n = static_cast<int32_t>(std::min(left.size() - at, static_cast<size_t>(block)));
        // Only the first two channel pointers are set; the other entries of both arrays stay null.
        float* in[128] = {left.data() + at, right.data() + at};
        float* out[128] = {};
        if (!inPlace)
        {
            out[0] = outLeft->data() + at;
            out[1] = outRight->data() + at;
        }
        plugin.ProcessAudio(in, inPlace ? in : out, n);
    }
    if (!inPlace)
    {
        // Copying back lets callers read the result from left and right in both modes. It also
        // overwrites their input, so a second run needs fresh samples.
        std::copy(outLeft->begin(), outLeft->end(), left.begin());
        std::copy(outRight->begin(), outRight->end(), right.begin());
    }
}

} // namespace

TEST(ZpEqualizerAudioEffectPlugin, ParametersAndTheirTexts)
{
    auto plugin = MakePlugin();
    // The records and the six bands' values, then the framework's twenty multi-parameters.
    ASSERT_EQ(plugin->GetParameterCount(), 3 + 42 + 20);
    EXPECT_EQ(plugin->GetParameterName(0).ToUTF8String(), "Dry/wet");
    EXPECT_EQ(plugin->GetParameterID(0).ToUTF8String(), "Dry/wet");
    // The lookup also accepts names that differ from the ID: "depth" finds "Dry/wet", and
    // "SoftSaturation" finds "Soft saturation" without its space.
    EXPECT_EQ(plugin->FindParameterIndex("depth"), 0);
    EXPECT_EQ(plugin->GetParameterName(1).ToUTF8String(), "Gain");
    EXPECT_EQ(plugin->GetParameterID(2).ToUTF8String(), "Soft saturation");
    EXPECT_EQ(plugin->FindParameterIndex("SoftSaturation"), 2);
    EXPECT_EQ(plugin->GetParameterValueName(0).ToUTF8String(), "100.0%");
    EXPECT_EQ(plugin->GetParameterValueName(1).ToUTF8String(), "0.00 dB");
    // A bare number is read in the unit of the display, so "25" means 25% and gives 0.25. The gain
    // spans -24 to +24 dB, so -12 dB becomes (-12 + 24) / 48 = 0.25.
    EXPECT_NEAR(plugin->ParseParameterValueName(0, "25"), 0.25, 1e-12);
    EXPECT_NEAR(plugin->ParseParameterValueName(2, "50.0%"), 0.5, 1e-12);
    EXPECT_NEAR(plugin->ParseParameterValueName(1, "-12 dB"), 0.25, 1e-12);
    const char* names[7] = {"Enable 4", "Frequency 4", "Gain 4", "Q 4", "Type 4", "Harmonics 4",
                            "Harmonics semitones 4"};
    for (int32_t kind = 0; kind < 7; kind++)
    {
        // Band 4 in the texts is index 3, so the seven values checked here have the indices 24 to
        // 30.
        const int32_t index = kFirstBand + 3 * 7 + kind;
        EXPECT_EQ(plugin->GetParameterNameWithoutSection(index).ToUTF8String(), names[kind]);
        EXPECT_EQ(plugin->GetParameterID(index).ToUTF8String(), names[kind]);
        EXPECT_EQ(plugin->GetParameterSection(index).ToUTF8String(), "Equalizer band 4");
    }
    // These are the defaults of a new plug-in. The frequency sits in the middle of a logarithmic
    // range from 20 Hz to 20 kHz, and the square root of 20 * 20000 is about 632.
    EXPECT_EQ(plugin->GetParameterValueName(kFirstBand + 21).ToUTF8String(), "On");
    EXPECT_EQ(plugin->GetParameterValueName(kFirstBand + 22).ToUTF8String(), "632 Hz");
    EXPECT_EQ(plugin->GetParameterValueName(kFirstBand + 24).ToUTF8String(), "0.707107");
    EXPECT_EQ(plugin->GetParameterValueName(kFirstBand + 27).ToUTF8String(), "12.00");
}

// Every band value: what the host sets reaches the band, reads back, and its text parses back.
TEST(ZpEqualizerAudioEffectPlugin, BandValuesAutomateAndTheirTextsRoundTrip)
{
    auto plugin = MakePlugin();
    struct Case
    {
        // Kinds count from 0 in the order enable, frequency, gain, Q, type, harmonics depth,
        // harmonics semitones. The fields array in the loop must keep the same order.
        int32_t kind;
        // The host's value from 0 to 1. Gain is 48 * v - 24, so 0.75 gives 12 dB; harmonics depth
        // is 2 * v - 1, so 0.25 gives -0.5; the type counts in eighths, so 0.55 * 8 = 4.4 gives
        // type 4. The Q runs backwards: 1 is the lowest Q, 0.05, and 0 the highest, 20.
        double v;
        double field; // the band field the value gives
        const char* text;
    } cases[] = {
        {0, 1.0, 1, "On"},
        {0, 0.2, 0, "Off"},
        {1, 0.5, 0.5 * (ZpEqualizerRanges::kMinX + ZpEqualizerRanges::kMaxX), "632 Hz"},
        {1, 1.0, ZpEqualizerRanges::kMaxX, "20.0 kHz"},
        {2, 0.75, 12.0, "+12.00 dB"},
        {2, 0.0, -24.0, "-24.00 dB"},
        {3, 1.0, 1.0, "0.050000"},
        {3, 0.0, 0.0, "20.000000"},
        {4, 0.55, 4, "HighPass (12 dB/oct)"},
        {4, 1.0, 8, "Notch"},
        {5, 0.25, -0.5, "-50%"},
        {5, 1.0, 1.0, "100%"},
        {6, 1.0, 48.0, "48.00"},
        {6, 0.0, 1.0, "1.00"},
    };
    for (int32_t band = 0; band < 6; band++)
        for (const Case& c : cases)
        {
            const int32_t index = kFirstBand + band * 7 + c.kind;
            plugin->SetParameter(index, c.v);
            const Band& b = Bands(*plugin)[static_cast<size_t>(band)];
            const double fields[7] = {b.enabled ? 1.0 : 0.0, b.x, b.y, b.q, double(b.type), b.harmonicsDepth,
                                      b.harmonicsSemitones};
            EXPECT_NEAR(fields[c.kind], c.field, 1e-12) << band << " kind " << c.kind;
            const std::string text = plugin->GetParameterValueName(index).ToUTF8String();
            EXPECT_EQ(text, c.text) << band << " kind " << c.kind;
            EXPECT_EQ(plugin->GetParameterValueNameFrom01(index, c.v).ToUTF8String(), c.text);
            // The text is rounded, so parsing it need not return the exact value: "632 Hz" lies
            // slightly below the true middle of the range. The check after the second SetParameter
            // therefore compares texts and not numbers.
            const double back = plugin->ParseParameterValueName(index, ZpString::FromUTF8(text));
            plugin->SetParameter(index, back);
            EXPECT_EQ(plugin->GetParameterValueName(index).ToUTF8String(), text) << band << " kind " << c.kind;
        }
    // The type text counts the band's sections; the text of a bare value shows one.
    plugin->SetParameter(kFirstBand + 2 * 7 + 4, 3.0 / 8);
    // The order counts the sections beyond the first, each worth 12 dB per octave: order 3 makes
    // four sections and 48 dB. No parameter carries it, which is why the text made from a bare
    // value below shows a single section.
    Bands(*plugin)[2].order = 3;
    EXPECT_EQ(plugin->GetParameterValueName(kFirstBand + 2 * 7 + 4).ToUTF8String(), "LowPass (48 dB/oct)");
    EXPECT_EQ(plugin->GetParameterValueNameFrom01(kFirstBand + 2 * 7 + 4, 3.0 / 8).ToUTF8String(),
              "LowPass (12 dB/oct)");
    // A value from the host rebuilds the filters.
    plugin->SetParameter(kFirstBand + 5 * 7, 1.0);
    plugin->SetParameter(kFirstBand + 5 * 7 + 4, 0.0);
    // The last enable case in the loop left every band off, so only band 6, just switched on, is
    // counted here. Switching it off has to lower the number.
    const int32_t sections = Product(*plugin).GetProcessor().GetActiveSectionCount();
    plugin->SetParameter(kFirstBand + 5 * 7, 0.0);
    EXPECT_LT(Product(*plugin).GetProcessor().GetActiveSectionCount(), sections);
}

// A band edited in the editor (GUI thread) while the host automates every band value from its own
// thread: the values last sent to the host are compared and kept under the processing lock on
// both sides (under ThreadSanitizer an unlocked comparison races with the host's write).
TEST(ZpEqualizerAudioEffectPlugin, BandEditsWhileTheHostAutomatesTheBands)
{
    auto plugin = MakePlugin();
    plugin->InitProcessing();
    const int32_t count = 6 * 7;
    std::atomic<bool> stop{false};
    // Counts the values the host thread has finished setting. The edit loop goes on for at least
    // 24 edits, four for each band, and until 84 sets are done, so the two threads overlap even
    // when the host thread starts late.
    std::atomic<int32_t> sets{0};
    std::thread host([&]() {
        for (int32_t n = 0; !stop.load(std::memory_order_acquire); n++)
        {
            // Runs through the 42 band values in turn and changes the number after each full pass:
            // n = 0 to 41 sends 0.25, n = 42 to 83 sends 0.75. Each pass thus brings a real change
            // to every value.
            plugin->SetParameter(kFirstBand + n % count, (n / count) % 2 == 0 ? 0.25 : 0.75);
            sets.fetch_add(1, std::memory_order_release);
        }
    });
    // Every band edited over and over until the host has set every value twice.
    for (int32_t round = 0; round < 24 || sets.load(std::memory_order_acquire) < 2 * count; round++)
        Product(*plugin).BandEdited(round % 6);
    stop.store(true, std::memory_order_release);
    // The thread uses the plug-in and both atomics by reference, so it must end before they go out
    // of scope. Destroying a std::thread that was not joined would also end the program.
    host.join();
}

TEST(ZpEqualizerAudioEffectPlugin, StateRoundTripIntoAFreshInstanceIsIdentical)
{
    auto first = MakePlugin();
    first->SetParameter(0, 0.8);
    first->SetParameter(1, 0.6);
    first->SetParameter(2, 0.3);
    for (int32_t band = 0; band < 6; band++)
    {
        // The formulas stay within 0 to 1 for all six bands (the largest, for band 6, are 0.85,
        // 0.90 and 1.0) and differ from band to band, so bands stored in the wrong order would be
        // noticed.
        first->SetParameter(kFirstBand + band * 7, band % 2 == 0 ? 1.0 : 0.0);
        first->SetParameter(kFirstBand + band * 7 + 1, 0.1 + 0.15 * band);
        first->SetParameter(kFirstBand + band * 7 + 2, 0.05 + 0.17 * band);
        first->SetParameter(kFirstBand + band * 7 + 4, band / 5.0);
    }
    // These two fields and auto listen are not among the band parameters, so comparing parameters
    // alone would miss them if they were lost from the state.
    Bands(*first)[1].harmonicEnabled[3] = 0;
    Bands(*first)[4].order = 5;
    Product(*first).GetProcessor().SetAutoListen(true);
    const std::vector<uint8_t> saved = SaveState(*first);
    auto second = MakePlugin();
    ZpSettingsDocument document;
    ASSERT_TRUE(document.Load(saved.data(), saved.size()));
    EXPECT_NE(document.ToXml().find("<Graph><point "), std::string::npos);
    // This attribute marks a state whose gains are read as they stand. Without it the reader
    // doubles them, and the round trip below would fail.
    EXPECT_EQ(document.GetText("halfgain").ToUTF8String(), "0");
    second->Store(document, false);
    EXPECT_EQ(SaveState(*second), saved);
    // The Q is stored with six decimals.
    for (int32_t i = 0; i < first->GetParameterCount(); i++)
        EXPECT_NEAR(second->GetParameter(i), first->GetParameter(i), 1e-7) << i;
    EXPECT_EQ(Bands(*second)[1].harmonicEnabled[3], 0);
    EXPECT_EQ(Bands(*second)[4].order, 5);
    EXPECT_TRUE(Product(*second).GetProcessor().GetAutoListen());
    // The analyzer starts off with alpha 0.5, and its element travels with the state.
    EXPECT_FALSE(Product(*second).GetAnalyzer().settings.enabled);
    EXPECT_EQ(Product(*second).GetAnalyzer().settings.alpha, 0.5);
    EXPECT_NE(document.ToXml().find("<Analyzer "), std::string::npos);
    // Both analyzer settings differ from the defaults checked just above, so the checks cannot
    // pass merely because the old values were kept.
    LoadXml(*second, "<settings halfgain=\"0\"><Analyzer Enabled=\"1\" Alpha=\"0.25\"/></settings>");
    EXPECT_TRUE(Product(*second).GetAnalyzer().settings.enabled);
    EXPECT_EQ(Product(*second).GetAnalyzer().settings.alpha, 0.25);
}

TEST(ZpEqualizerAudioEffectPlugin, OlderThreeBandStatesAreReadInHertzAndDoubled)
{
    auto plugin = MakePlugin();
    // No "halfgain": the three bands are set, then every gain is doubled (within +-24 dB).
    LoadXml(*plugin, "<settings parameterhighfreq=\"8000\" parameterhighgain=\"3\" parameterhighshelf=\"1\" "
                     "parameterhighq=\"0.5\" parameterlowfreq=\"1000\" parameterlowgain=\"-4\" "
                     "parametermidfreq=\"250\" parametermiddlegain=\"15\"/>");
    // A reference to the live vector, so the checks after the later loads see the newly read
    // bands.
    const std::vector<Band>& b = Bands(*plugin);
    // The three older bands land on fixed places: low on index 0, mid on index 3 and high on index
    // 5.
    EXPECT_EQ(b[0].type, kZpEqPeak);
    EXPECT_NEAR(b[0].x, 3.0, 1e-12); // 1000 means 1 kHz
    EXPECT_EQ(b[0].y, -8.0);
    // The text has no Q for the low band; it then reads as 1.
    EXPECT_NEAR(ZpEqualizerRanges::QFromValue(b[0].q), 1.0, 1e-9);
    // In a new plug-in only band 4 is on, so reading the older values is what switched this band
    // on.
    EXPECT_TRUE(b[0].enabled);
    EXPECT_EQ(b[5].type, kZpEqHighShelf);
    EXPECT_NEAR(b[5].x, std::log10(8000.0), 1e-12);
    EXPECT_EQ(b[5].y, 6.0);
    EXPECT_NEAR(ZpEqualizerRanges::QFromValue(b[5].q), 0.5, 1e-9);
    EXPECT_EQ(b[3].type, kZpEqPeak);
    EXPECT_NEAR(b[3].x, std::log10(250.0), 1e-12);
    EXPECT_EQ(b[3].y, 24.0); // 15 doubled is held at 24
    EXPECT_EQ(b[1].y, -12.0); // the other bands keep theirs, doubled
    EXPECT_EQ(b[2].y, 12.0);
    // Frequencies outside the band range and unreadable numbers are held in it.
    LoadXml(*plugin, "<settings parameterhighfreq=\"100000\" parameterlowfreq=\"-5\" parametermidfreq=\"x\" "
                     "halfgain=\"0\"/>");
    EXPECT_EQ(b[5].x, ZpEqualizerRanges::kMaxX);
    EXPECT_EQ(b[0].x, ZpEqualizerRanges::kMinX);
    EXPECT_EQ(b[3].x, ZpEqualizerRanges::kMinX);
    // The text names this band's frequency but no gain. A missing gain reads as 0; the 6 dB from
    // the first load is not kept.
    EXPECT_EQ(b[5].y, 0.0);
    // A "Graph" without "halfgain" is an older state too: its gains are doubled and held.
    LoadXml(*plugin, "<settings><Graph><point x=\"3\" y=\"20\"/><point x=\"3\" y=\"-7\"/></Graph></settings>");
    // 20 doubled is 40, held at 24; the -7 of the second point becomes -14 and needs no limit.
    EXPECT_EQ(b[0].y, 24.0);
    EXPECT_EQ(b[1].y, -14.0);
    // With "halfgain" 0 the gains read as they stand.
    LoadXml(*plugin, "<settings halfgain=\"0\"><Graph><point x=\"3\" y=\"20\"/></Graph></settings>");
    EXPECT_EQ(b[0].y, 20.0);
}

TEST(ZpEqualizerAudioEffectPlugin, BadStateLeavesThePluginAsItWas)
{
    auto plugin = MakePlugin();
    // Moves one gain away from its default, to 19.2 dB, so that falling back to the defaults would
    // not pass for keeping the state.
    plugin->SetParameter(kFirstBand + 2, 0.9);
    const std::vector<uint8_t> before = SaveState(*plugin);
    // Malformed documents never reach the plug-in.
    for (const char* xml : {"<settings halfgain=\"0\"><Graph><point x=\"3\" y=\"1\"></Graph></settings>",
                            "<settings halfgain=\"0\"><Graph><point x=\"3\"/></Grph></settings>"})
    {
        // The first text never closes its point, and the second closes Graph under another name.
        ZpSettingsDocument document;
        EXPECT_FALSE(document.ParseXml(xml, std::strlen(xml))) << xml;
    }
    // The saved state with a band the equalizer cannot read (a harmonic without its value): the
    // bands stay as they were, and the framework's own attributes read back the same.
    ZpSettingsDocument bad;
    ASSERT_TRUE(bad.Load(before.data(), before.size()));
    ZpXmlItem* graph = bad.GetRoot().FindSubItem("Graph");
    ASSERT_NE(graph, nullptr);
    graph->RemoveAllSubItems();
    ZpXmlItem* point = graph->AddSubItem("point");
    // The frequency is readable and the fault comes only in the nested harmonic. A reader that
    // wrote into the live bands as it went along would leave this 2 behind, and the comparison
    // below would show it.
    point->SetAttribute("x", "2");
    point->AddSubItem("Harmonics")->AddSubItem("Item1");
    plugin->Store(bad, false);
    EXPECT_EQ(SaveState(*plugin), before);
    // Processing goes on afterwards.
    std::vector<float> left(256, 0.5f), right(256, 0.5f);
    RunBlocks(*plugin, left, right, 256, true);
    EXPECT_TRUE(std::isfinite(left[255]));
}

TEST(ZpEqualizerAudioEffectPlugin, TailFollowsTheSections)
{
    auto plugin = MakePlugin();
    EXPECT_EQ(plugin->GetTailSize(), 2 * 1024); // the one default band
    for (int32_t band = 0; band < 6; band++)
        plugin->SetParameter(kFirstBand + band * 7, 1.0);
    // The tail is 1024 samples for each active section plus 1024 more: six bands with one section
    // each give 7 * 1024.
    EXPECT_EQ(plugin->GetTailSize(), 7 * 1024);
    plugin->SetParameter(kFirstBand + 4, 3.0 / 8); // band 1 low pass
    Bands(*plugin)[0].order = 2;
    // Writing the order directly does not count the sections again, so the same type is set once
    // more to have the filters rebuilt. Order 2 means three sections in band 1; with the five
    // other bands that makes eight, and a tail of 9 * 1024.
    plugin->SetParameter(kFirstBand + 4, 3.0 / 8);
    EXPECT_EQ(plugin->GetTailSize(), 9 * 1024);
}

TEST(ZpEqualizerAudioEffectPlugin, DryWetZeroPassesTheSignalApartFromGain)
{
    for (double gain : {0.5, 0.625}) // 0 dB, +6 dB
    {
        auto plugin = MakePlugin(48000);
        for (int32_t band = 0; band < 6; band++)
        {
            // All six bands are on, each with another type, so any filtered signal leaking into
            // the dry path would show.
            plugin->SetParameter(kFirstBand + band * 7, 1.0);
            plugin->SetParameter(kFirstBand + band * 7 + 4, band / 8.0);
        }
        plugin->SetParameter(0, 0.0);
        plugin->SetParameter(1, gain);
        std::vector<float> left(2048), right(2048);
        for (size_t i = 0; i < left.size(); i++)
        {
            // A sweep on the left and a steady tone at half the level on the right, so swapped or
            // mixed channels cannot match.
            left[i] = static_cast<float>(0.5 * std::sin(0.01 * i * i));
            right[i] = static_cast<float>(0.25 * std::cos(0.3 * i));
        }
        const std::vector<float> inLeft = left, inRight = right;
        RunBlocks(*plugin, left, right, 512, false); // the first block ramps the gain in
        // The run above wrote its output over both buffers. The same input is put back, and the
        // second run starts with the gain already settled.
        left = inLeft;
        right = inRight;
        RunBlocks(*plugin, left, right, 512, false);
        // The gain value turned into a factor: 0.625 * 48 - 24 = 6 dB, and 10^(6 / 20) is about
        // 1.995.
        const double k = std::pow(10.0, (gain * 48.0 - 24.0) / 20.0);
        for (size_t i = 0; i < left.size(); i++)
        {
            ASSERT_NEAR(left[i], inLeft[i] * k, 1e-6) << i;
            ASSERT_NEAR(right[i], inRight[i] * k, 1e-6) << i;
        }
    }
}

TEST(ZpEqualizerAudioEffectPlugin, SaturationHarmonicsMatchTheFourierSeriesOfItsCurve)
{
    // Without the variable the path is relative, so the test then has to be started from the
    // directory that holds tests/data.
    const char* dir = std::getenv("ZP_TEST_DATA");
    std::ifstream in(std::string(dir != nullptr ? dir : "tests/data") + "/products/zp_equalizer/saturation.txt");
    ASSERT_TRUE(in.good());
    int rows = 0;
    for (std::string text; std::getline(in, text);)
    {
        std::istringstream line(text);
        std::string kind;
        double c = 0.0, amplitude = 0.0, db = 0.0;
        int k = 0;
        // A row holds its kind, the saturation value, the amplitude of the sine, the number of the
        // harmonic and its expected level in dB. Rows of other kinds are skipped.
        line >> kind >> c >> amplitude >> k >> db;
        if (kind != "harmonic")
            continue;
        auto plugin = MakePlugin();
        plugin->SetParameter(kFirstBand + 3 * 7, 0.0); // no band
        plugin->SetParameter(2, c);
        // The period is a whole number of samples, so each harmonic fits a whole number of times
        // into the measured window and none spills into another.
        const int32_t period = 256;
        std::vector<float> left(period * 8), right(period * 8);
        for (size_t i = 0; i < left.size(); i++)
            left[i] = right[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * static_cast<double>(i) / period));
        // 333 does not divide the period, so the block borders fall at changing places in the wave
        // and a jump at a border would disturb the harmonics.
        RunBlocks(*plugin, left, right, 333, true);
        // A Fourier sum at one frequency, that of harmonic k. It covers the second half of the
        // signal only, which leaves the first four periods for the start to settle.
        std::complex<double> sum = 0.0;
        for (int32_t i = 0; i < period * 4; i++) // the last four periods
            sum += static_cast<double>(left[static_cast<size_t>(period * 4 + i)]) *
                   std::polar(1.0, -2.0 * kPi * k * i / period);
        // A sine of amplitude A adds up to A * 1024 / 2 over the window, so the factor 2 / 1024
        // gives A back. An amplitude of 0.5 reads as about -6.02 dB: levels are relative to 1, not
        // to the fundamental.
        const double measured = 20.0 * std::log10(std::abs(sum) * 2.0 / (period * 4));
        if (db > -100.0)
        {
            // Single-precision samples: a level far below the fundamental is known less closely.
            EXPECT_NEAR(measured, db, db > -60.0 ? 0.01 : 0.1) << text;
        }
        else
        {
            // Harmonics the table puts at -100 dB or lower count as absent. A sum of exactly zero
            // gives minus infinity and passes as well.
            EXPECT_LT(measured, -100.0) << text;
        }
        rows++;
    }
    // Fails if rows are missing or no longer parse; otherwise an empty table would pass without
    // testing anything.
    EXPECT_EQ(rows, 20);
}

TEST(ZpEqualizerAudioEffectPlugin, FiniteAtEveryRateAndBlockSizeWithoutAllocating)
{
    for (int32_t rate : {8000, 22050, 44100, 96000, 192000, 384000})
        for (bool inPlace : {true, false})
        {
            auto plugin = MakePlugin(rate);
            plugin->SetMaxBlockSize(4096);
            for (int32_t band = 0; band < 6; band++)
            {
                plugin->SetParameter(kFirstBand + band * 7, 1.0);
                // The frequencies go from 0.2 up to 1.0, which is 20 kHz. At the rates of 8000 and
                // 22050 that lies above half the sample rate, where a filter formula breaks most
                // easily.
                plugin->SetParameter(kFirstBand + band * 7 + 1, 0.2 + band * 0.16);
                plugin->SetParameter(kFirstBand + band * 7 + 2, 1.0);
                plugin->SetParameter(kFirstBand + band * 7 + 5, 1.0);
            }
            plugin->SetParameter(1, 1.0);
            plugin->SetParameter(2, 0.7);
            std::vector<float> left(4096, 0.0f), right(4096, 0.0f), outLeft(4096), outRight(4096);
            left[0] = right[7] = 1.0f;
            // Runs once ahead of the counter, so work done only on the first blocks is not
            // counted. The buffers are also made before it for that reason.
            RunBlocks(*plugin, left, right, 4096, inPlace, &outLeft, &outRight);
            // Counts from here to the end of the scope. That includes the SetParameter calls in
            // the loop, so moving a band must not allocate either.
            ZpCountingHooks hooks;
            for (int32_t block : {1, 2, 17, 64, 255, 256, 1000, 4096})
            {
                // Moves the frequency of band 2 from nearly the bottom of its range (1 / 4096) to
                // the top (4096 / 4096) as the blocks grow.
                plugin->SetParameter(kFirstBand + 7 + 1, block / 4096.0); // a band moves between blocks
                // The last run left its output in these buffers, so each block size gets its input
                // anew.
                std::fill(left.begin(), left.end(), 0.9f);
                std::fill(right.begin(), right.end(), -0.9f);
                RunBlocks(*plugin, left, right, block, inPlace, &outLeft, &outRight);
                for (size_t i = 0; i < left.size(); i++)
                    ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << rate << " block " << block;
            }
            EXPECT_EQ(hooks.GetAllocations(), 0) << rate;
        }
}

TEST(ZpEqualizerAudioEffectPlugin, SilenceAfterABurstNeverTurnsSubnormal)
{
    auto plugin = MakePlugin(44100);
    for (int32_t band = 0; band < 6; band++)
    {
        plugin->SetParameter(kFirstBand + band * 7, 1.0);
        plugin->SetParameter(kFirstBand + band * 7 + 3, 0.0); // Q 20: the longest ring
        plugin->SetParameter(kFirstBand + band * 7 + 4, band / 8.0);
    }
    std::vector<float> left(44100, 0.0f), right(44100, 0.0f);
    // A burst of 512 samples between -0.5 and about 0.44 that repeats every 17 samples; the rest
    // of the second is silent.
    for (size_t i = 0; i < 512; i++)
        left[i] = right[i] = (i * 7919 % 17) / 17.0f - 0.5f;
    RunBlocks(*plugin, left, right, 256, true);
    for (int second = 0; second < 3; second++)
    {
        // In place the output replaces the input, so without clearing, the ringing would be fed
        // back in as a new signal. The filters keep their state from second to second and go on
        // decaying.
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        RunBlocks(*plugin, left, right, 256, true);
        for (size_t i = 0; i < left.size(); i++)
            ASSERT_NE(std::fpclassify(left[i]), FP_SUBNORMAL) << second << " " << i;
    }
}

TEST(ZpEqualizerAudioEffectPlugin, AreasTravelWithTheState)
{
    auto first = MakePlugin();
    auto& areas = Product(*first).GetAreas();
    auto* bass = new ZpAreasGraphT<ZpValueFrequencyLog>::Item;
    bass->mName = ZpString("Bass");
    bass->mRow = 2;
    areas.mItems.Add(bass);
    areas.mRowHeight = 30;
    const std::vector<uint8_t> saved = SaveState(*first);
    auto second = MakePlugin();
    ZpSettingsDocument document;
    ASSERT_TRUE(document.Load(saved.data(), saved.size()));
    // Fixes the layout of the text: RowHeight is the last attribute of its element, and the first
    // area follows directly.
    EXPECT_NE(document.ToXml().find("RowHeight=\"30\"><Item "), std::string::npos) << document.ToXml();
    second->Store(document, false);
    auto& loaded = Product(*second).GetAreas();
    ASSERT_EQ(loaded.mItems.GetCount(), 1);
    EXPECT_EQ(loaded.mItems[0]->GetName(), ZpString("Bass"));
    EXPECT_EQ(loaded.mItems[0]->mRow, 2);
    // The second save must match to the byte, which also covers the area fields not checked one by
    // one above.
    EXPECT_EQ(SaveState(*second), saved);
}
