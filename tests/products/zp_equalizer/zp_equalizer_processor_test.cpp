/*
 * Checks the equalizer's band processor from four sides: the coefficients it designs, the response
 * of the cascade it runs, the storage of bands in XML, and the soft saturation curve. The numeric
 * tests read expected values from text files and count what they read, so a missing file cannot
 * pass by comparing nothing. Tests edit GetBands() first, then call SetProcessingState or
 * UpdateFilters, and only then look at the sections, which are built from the bands at that
 * moment. SectionsResponse works on the designed coefficients, while Impulse with MeasuredDb runs
 * float samples through ProcessChannel, so design errors and processing errors show up separately.
 */
#include "products/zp_equalizer/zp_equalizer_effect.h"

#include "core/zp_exception.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Band = ZpEqualizerBands::BandPoint;
using Complex = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

// A file that fails to open is reported here and then reads as empty, which also fails the
// callers' final counts. EXPECT is used because ASSERT returns without a value and so needs a void
// function.
std::ifstream OpenReference(const char* name)
{
    const char* dir = std::getenv("ZP_TEST_DATA");
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    // The fallback is relative to the working directory.
    const std::string path = std::string(dir != nullptr ? dir : "tests/data") + "/products/zp_equalizer/" + name;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    return in;
}

// "band enabled x y q type order depth count semitones flags" of the reference file.
Band ReadBand(std::istringstream& line)
{
    // The caller has already consumed the word "band", so extraction starts at the enabled number.
    Band b;
    int enabled = 0;
    std::string flags;
    line >> enabled >> b.x >> b.y >> b.q >> b.type >> b.order >> b.harmonicsDepth >> b.harmonicsMaxCount >>
        b.harmonicsSemitones >> flags;
    b.enabled = enabled != 0;
    // A flag string shorter than ten leaves the remaining entries at Band's defaults, and
    // characters past the tenth are ignored. "1101" sets entries 0, 1 and 3, clears entry 2 and
    // touches nothing else.
    for (size_t i = 0; i < 10 && i < flags.size(); i++)
        b.harmonicEnabled[i] = flags[i] == '1' ? 1 : 0;
    return b;
}

// |H| in dB of the sections' product at hz (evaluated from their coefficients).
double SectionsResponse(const ZpEqualizerBands& p, double hz)
{
    // z1 is z^-1 on the unit circle: at a quarter of the sample rate it is -i, and z2 is -1.
    const Complex z1 = std::polar(1.0, -2.0 * kPi * hz / p.GetSampleRate()), z2 = z1 * z1;
    double magnitude = 1.0;
    for (int32_t i = 0; i < p.GetActiveSectionCount(); i++)
    {
        const double* c = p.GetSections()[i].GetCoefficients();
        // The coefficients are not stored in the usual order: c[0], c[3], c[1] are b0, b1, b2, and
        // c[4], c[2] are a1, a2 with their signs flipped, hence the subtractions in the
        // denominator. Magnitudes multiply because the sections run in series.
        magnitude *= std::abs((c[0] + c[3] * z1 + c[1] * z2) / (1.0 - c[4] * z1 - c[2] * z2));
    }
    return 20.0 * std::log10(magnitude);
}

// The impulse response of the processor's cascade (single precision between sections, as it runs).
std::vector<float> Impulse(const ZpEqualizerBands& p, int32_t length)
{
    std::vector<float> signal(static_cast<size_t>(length), 0.0f);
    signal[0] = 1.0f;
    // One zeroed state serves the whole signal, so the filters' memory carries over the block
    // borders; clearing it between blocks would cut the ringing short.
    std::vector<double> state(ZpEqualizerBands::kMaxSections * 4 + 4, 0.0);
    // In blocks of varying size, in place.
    for (int32_t at = 0, n = 1; at < length; at += n, n = n * 3 % 4093 + 1)
        p.ProcessChannel(state.data(), signal.data() + at, signal.data() + at, std::min(n, length - at));
    return signal;
}

// Sums h[n] times e^(-i 2 pi n hz / rate), the Fourier sum at a single frequency. The response
// must have died away within h, since whatever rings past its end is missing from the result.
double MeasuredDb(const std::vector<float>& h, double hz, double rate)
{
    Complex sum = 0.0, step = std::polar(1.0, -2.0 * kPi * hz / rate), w = 1.0;
    for (size_t n = 0; n < h.size(); n++)
    {
        sum += static_cast<double>(h[n]) * w;
        w *= step;
        // Repeated multiplication lets the length of w drift from 1 through rounding, so it is
        // pulled back every 1024 samples.
        if ((n & 1023) == 1023)
            w /= std::abs(w);
    }
    return 20.0 * std::log10(std::abs(sum));
}

} // namespace

// Each line holds type, rate, x, y, q and Dry/wet, then five expected coefficients in the order of
// GetCoefficients().
TEST(ZpEqualizerProcessor, SectionsMatchTheCookbookAtEveryRate)
{
    std::ifstream in = OpenReference("sections.txt");
    ZpEqualizerBands p;
    int rows = 0;
    for (std::string text; std::getline(in, text);)
    {
        std::istringstream line(text);
        Band b;
        double rate = 0.0, dryWet = 0.0, expected[5];
        line >> b.type >> rate >> b.x >> b.y >> b.q >> dryWet;
        for (double& c : expected)
            line >> c;
        ZpBiquadFilter sections[ZpEqualizerBands::kSectionsPerBand];
        int32_t count = 0;
        // SetupBand takes no rate argument, so the rate has to be set on p before the call.
        p.SetProcessingState(rate, static_cast<float>(dryWet));
        p.SetupBand(b, sections, count, dryWet);
        ASSERT_GE(count, 1) << text;
        const double* c = sections[0].GetCoefficients();
        for (int i = 0; i < 5; i++)
        {
            // The designer adds 1e-15 to every coefficient (a one-pole section keeps its zeros).
            const bool zero = expected[i] == 0.0 && (b.type == kZpEqLowPass6 || b.type == kZpEqHighPass6);
            const double want = zero ? 0.0 : expected[i] + kZpDenormalGuard;
            // The tolerance is absolute up to magnitude 1 and relative above it: 1e-12 for a
            // coefficient of 0.01, 1.9e-12 for one of -1.9.
            EXPECT_NEAR(c[i], want, 1e-12 * std::max(1.0, std::abs(want))) << text << " c" << i;
        }
        rows++;
    }
    EXPECT_EQ(rows, 1440);
}

// Each case: the bands, the rate, Dry/wet and the held band; the measured impulse response and the
// sections' product both against numpy's product of the cookbook sections.
TEST(ZpEqualizerProcessor, MeasuredResponseMatchesTheReferenceCascade)
{
    std::ifstream in = OpenReference("response.txt");
    std::unique_ptr<ZpEqualizerBands> p;
    std::vector<float> h;
    std::string name;
    int cases = 0;
    for (std::string text; std::getline(in, text);)
    {
        std::istringstream line(text);
        std::string kind;
        line >> kind;
        if (kind == "case")
        {
            double rate = 0.0, dryWet = 0.0;
            int listened = -1;
            line >> name >> rate >> dryWet >> listened;
            p = std::make_unique<ZpEqualizerBands>();
            // A new processor brings its own six bands; they are removed so that the case's "band"
            // lines make up the whole set.
            p->GetBands().clear();
            p->SetAutoListen(listened >= 0);
            p->SetListenedBand(listened);
            p->SetProcessingState(rate, static_cast<float>(dryWet));
            cases++;
        }
        else if (kind == "band")
            p->GetBands().push_back(ReadBand(line));
        else if (kind == "point")
        {
            // An empty h means the filters of this case are not built yet. Band lines arrive after
            // SetProcessingState, so UpdateFilters must run once they are all in, and the
            // 65536-sample response is then kept for the remaining points of the case.
            if (h.empty())
            {
                p->UpdateFilters();
                h = Impulse(*p, 1 << 16);
            }
            double hz = 0.0, db = 0.0;
            line >> hz >> db;
            // The single-precision signal has its floor far below the passband.
            if (db > -100.0)
            {
                EXPECT_NEAR(MeasuredDb(h, hz, p->GetSampleRate()), db, 0.001) << name << " at " << hz << " Hz";
            }
            // The double-precision product has no such floor, so it is compared further down and
            // with a tighter tolerance.
            if (db > -200.0)
            {
                EXPECT_NEAR(SectionsResponse(*p, hz), db, 1e-6) << name << " at " << hz << " Hz";
            }
        }
        else if (kind == "sections")
        {
            int count = 0;
            line >> count;
            // The count is valid only because the point lines before it have triggered
            // UpdateFilters.
            EXPECT_EQ(p->GetActiveSectionCount(), count) << name;
            // Emptying h makes the first point of the next case build its own filters and
            // response.
            h.clear();
        }
    }
    EXPECT_EQ(cases, 6);
}

TEST(ZpEqualizerProcessor, HarmonicsFollowTheirSpacingAndDepth)
{
    struct Case
    {
        double hertz, gain, depth, semitones, rate;
        // Empty lists mark the case whose values are computed in the loop instead of listed.
        std::vector<double> frequencies, gains;
    } cases[] = {
        // An octave apart at full depth, stopping before 32 kHz.
        {2000, 12, 1.0, 12, 44100, {2000, 4000, 8000, 16000}, {12, 12, 12, 12}},
        // Half the gain each time; the eleventh would be below 0.001 dB but the count ends first.
        {100, 12, 0.5, 12, 96000, {100, 200, 400, 800, 1600, 3200, 6400, 12800, 25600}, {12, 6, 3, 1.5, 0.75, 0.375, 0.1875, 0.09375, 0.046875}},
        // A fifth apart, alternating sign.
        {1000, 6, -1.0, 7, 48000, {}, {}},
    };
    for (const Case& c : cases)
    {
        ZpEqualizerBands p;
        for (Band& b : p.GetBands())
            b.enabled = false;
        Band& b = p.GetBands()[0];
        // A fresh Band is enabled, which undoes the loop above for this one band and drops its
        // preset values.
        b = Band();
        b.x = std::log10(c.hertz);
        b.y = c.gain;
        b.harmonicsDepth = c.depth;
        b.harmonicsSemitones = c.semitones;
        // This call builds the sections from the bands as they stand, so it has to follow the
        // edits.
        p.SetProcessingState(c.rate, 1.0f);
        const ZpBiquadFilter* s = p.GetSections();
        if (c.frequencies.empty())
        {
            // 1000 x 1.4983^i stays below 24 kHz for i = 0 .. 7; the gains alternate.
            ASSERT_EQ(p.GetActiveSectionCount(), 8);
            // The last harmonic kept, i = 7, lies at about 16951 Hz; i = 8 would be about 25398
            // Hz, above half of 48 kHz. Depth -1 multiplies the gain by -1 at each step, giving 6,
            // -6, 6 and so on.
            for (int32_t i = 0; i < 8; i++)
            {
                EXPECT_NEAR(s[i].GetFrequency(), 1000.0 * std::pow(2.0, 7.0 * i / 12.0), 1e-6);
                EXPECT_DOUBLE_EQ(s[i].GetGain(), (i % 2 == 0 ? 6.0 : -6.0));
            }
            continue;
        }
        // The progression ends below half the sample rate: from 2000 Hz at 44.1 kHz four sections
        // remain because 32000 exceeds 22050, and from 100 Hz at 96 kHz nine remain because 51200
        // exceeds 48000.
        ASSERT_EQ(p.GetActiveSectionCount(), static_cast<int32_t>(c.frequencies.size())) << c.hertz;
        for (size_t i = 0; i < c.frequencies.size(); i++)
        {
            EXPECT_NEAR(s[i].GetFrequency(), c.frequencies[i], 1e-9 * c.frequencies[i]) << i;
            EXPECT_NEAR(s[i].GetGain(), c.gains[i], 1e-12) << i;
        }
    }
    // A cleared flag skips its harmonic but not the progression.
    ZpEqualizerBands p;
    for (Band& b : p.GetBands())
        b.enabled = false;
    Band& b = p.GetBands()[2];
    b = Band();
    b.x = std::log10(500.0);
    b.y = 9.0;
    b.harmonicsDepth = 1.0;
    // Entry 0 belongs to the first harmonic above the band's own frequency, which has no flag
    // itself. Entry 1 is therefore 2000 Hz here, not 1000 Hz.
    b.harmonicEnabled[1] = 0;
    p.SetProcessingState(44100, 1.0f);
    ASSERT_EQ(p.GetActiveSectionCount(), 5); // 500, 1000, (2000 skipped), 4000, 8000, 16000
    // The sections are packed without gaps: with 2000 Hz left out, index 2 holds 4000 Hz.
    EXPECT_NEAR(p.GetSections()[2].GetFrequency(), 4000.0, 1e-9);
    // The measured response peaks at the harmonics of the 2 kHz band.
    ZpEqualizerBands q;
    for (Band& other : q.GetBands())
        other.enabled = false;
    q.GetBands()[0] = Band();
    q.GetBands()[0].x = std::log10(2000.0);
    q.GetBands()[0].y = 12.0;
    // q is a stored position, not Q itself, and it runs the other way: 1.0 stands for Q 0.05,
    // kDefaultQ for about 0.707, and smaller values for higher Q.
    q.GetBands()[0].q = 0.1; // narrow
    q.GetBands()[0].harmonicsDepth = 1.0;
    q.SetProcessingState(44100, 1.0f);
    const std::vector<float> h = Impulse(q, 1 << 15);
    for (double hz : {2000.0, 4000.0, 8000.0, 16000.0})
    {
        EXPECT_GT(MeasuredDb(h, hz, 44100), 11.9) << hz;
        // 1.5 times the frequency falls between two peaks an octave apart, where little gain may
        // remain. For 16 kHz that point would be 24 kHz, beyond Nyquist, so it is left out.
        if (hz * 1.5 < 22050.0)
        {
            EXPECT_LT(MeasuredDb(h, hz * 1.5, 44100), 1.0) << hz;
        }
    }
}

// At the low rates the bands' own 20 kHz already lies above Nyquist, so this covers the limit on
// the base frequency as well as the one on harmonics.
TEST(ZpEqualizerProcessor, NoSectionAtOrAboveNyquistAtAnyRate)
{
    for (double rate : {8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0})
        for (int32_t type = 0; type < kZpEqTypeCount; type++)
        {
            ZpEqualizerBands p;
            for (Band& b : p.GetBands())
            {
                b.enabled = true;
                b.type = type;
                b.x = ZpEqualizerRanges::kMaxX; // 20 kHz
                b.y = 12.0;
                b.harmonicsDepth = 1.0;
                b.order = 2;
            }
            p.SetProcessingState(rate, 1.0f);
            // Without at least one section the loop below would check nothing, so a band above
            // Nyquist has to be moved down rather than dropped.
            ASSERT_GT(p.GetActiveSectionCount(), 0);
            for (int32_t i = 0; i < p.GetActiveSectionCount(); i++)
                EXPECT_LT(p.GetSections()[i].GetFrequency(), rate / 2.0) << rate << " type " << type;
            const std::vector<float> h = Impulse(p, 4096);
            for (float v : h)
                ASSERT_TRUE(std::isfinite(v)) << rate << " type " << type;
        }
}

TEST(ZpEqualizerProcessor, DryWetScalesOnlyTheBandGains)
{
    // Builds a processor with a single band at 10^3 = 1000 Hz. Where the result is dereferenced
    // inside an expression, the temporary pointer keeps the processor alive until that whole
    // expression ends.
    auto make = [](int32_t type, float dryWet) {
        auto p = std::make_unique<ZpEqualizerBands>();
        for (Band& b : p->GetBands())
            b.enabled = false;
        Band& b = p->GetBands()[1];
        b = Band();
        b.x = 3.0;
        b.y = 12.0;
        b.type = type;
        p->SetProcessingState(48000, dryWet);
        return p;
    };
    // +12 dB at half Dry/wet sounds as +6 dB at the centre.
    EXPECT_NEAR(SectionsResponse(*make(kZpEqPeak, 0.5f), 1000.0), 6.0, 1e-9);
    EXPECT_NEAR(SectionsResponse(*make(kZpEqPeak, 1.0f), 1000.0), 12.0, 1e-9);
    // Pass, band-pass and notch bands keep their full shape.
    for (int32_t type : {kZpEqLowPass, kZpEqHighPass6, kZpEqBandPass, kZpEqNotch})
        for (double hz : {100.0, 990.0, 5000.0})
            EXPECT_NEAR(SectionsResponse(*make(type, 0.5f), hz), SectionsResponse(*make(type, 1.0f), hz), 1e-12)
                << type << " " << hz;
    // At 0 there is no section: the signal passes unchanged.
    auto bypass = make(kZpEqLowPass, 0.0f);
    EXPECT_EQ(bypass->GetActiveSectionCount(), 0);
    // The output starts at 9.0, so the comparison also shows that ProcessChannel copies the input
    // across when there are no sections.
    std::vector<float> in = {0.5f, -0.25f, 1.5f, 0.0f}, out(4, 9.0f);
    std::vector<double> state(ZpEqualizerBands::kMaxSections * 4 + 4, 0.0);
    bypass->ProcessChannel(state.data(), in.data(), out.data(), 4);
    EXPECT_EQ(out, in);
}

TEST(ZpEqualizerProcessor, HoldingABandWithAutoListenRebuildsTheFilters)
{
    ZpEqualizerBands p;
    for (int32_t i = 0; i < 6; i++)
    {
        Band& b = p.GetBands()[static_cast<size_t>(i)];
        b.enabled = true;
        b.y = 6.0;
        b.type = i == 4 ? kZpEqLowPass : kZpEqPeak;
        // Order 3 gives the low pass 3 + 1 = 4 sections, while the peaks still take one each.
        b.order = 3;
    }
    p.SetProcessingState(44100, 1.0f);
    EXPECT_EQ(p.GetActiveSectionCount(), 9); // five peaks, one low pass of four sections
    // Without auto listen a held point changes nothing.
    p.SetListenedBand(1);
    EXPECT_EQ(p.GetActiveSectionCount(), 9);
    p.SetListenedBand(-1);
    p.SetAutoListen(true);
    EXPECT_EQ(p.GetActiveSectionCount(), 9);
    // Pressing band 2: only its contribution, H - 1 at the level it adds.
    p.SetListenedBand(1);
    ASSERT_EQ(p.GetActiveSectionCount(), 1);
    const double f = std::pow(10.0, p.GetBands()[1].x);
    EXPECT_NEAR(SectionsResponse(p, f), 6.0, 0.01);
    // Far from its centre a normal peak returns to 0 dB, but H - 1 fades to silence, so a level
    // below -20 dB shows that the dry signal is gone.
    EXPECT_LT(SectionsResponse(p, f * 30.0), -20.0);
    // The low pass band is heard as its own four sections.
    p.SetListenedBand(4);
    EXPECT_EQ(p.GetActiveSectionCount(), 4);
    // Releasing restores every band.
    p.SetListenedBand(-1);
    EXPECT_EQ(p.GetActiveSectionCount(), 9);
}

TEST(ZpEqualizerProcessor, ResetAndRandomizeKeepTheRanges)
{
    ZpEqualizerBands p;
    // This is a reference to the live bands, so the loops below see what RandomizeBands writes.
    const auto& bands = p.GetBands();
    ASSERT_EQ(bands.size(), 6u);
    // Neighbouring bands differ by a factor of about 2.371, an equal step of 0.375 in x.
    const double hertz[6] = {47.43, 112.47, 266.70, 632.46, 1499.79, 3556.56}; // "about 47, 112, 267, 632, 1500, 3557"
    for (size_t i = 0; i < 6; i++)
    {
        EXPECT_NEAR(std::pow(10.0, bands[i].x), hertz[i], 0.01) << i;
        EXPECT_EQ(bands[i].enabled, i == 3);
        EXPECT_EQ(bands[i].y, i == 3 ? 0.0 : (i % 2 == 0 ? 6.0 : -6.0));
        EXPECT_EQ(bands[i].q, ZpEqualizerRanges::kDefaultQ);
    }
    EXPECT_NEAR(ZpEqualizerRanges::QFromValue(ZpEqualizerRanges::kDefaultQ), 1.0 / std::sqrt(2.0), 1e-12);
    for (int round = 0; round < 50; round++)
    {
        // The results are random, so only their limits are checked, over 50 rounds to reach more
        // of the range.
        p.RandomizeBands(1.0);
        for (const Band& b : bands)
        {
            EXPECT_GE(b.x, ZpEqualizerRanges::kMinX);
            EXPECT_LE(b.x, ZpEqualizerRanges::kMaxX);
            EXPECT_LE(std::abs(b.y), 24.0);
            EXPECT_GE(b.q, 0.0);
            EXPECT_LE(b.q, 1.0);
            EXPECT_GE(b.type, 0);
            EXPECT_LE(b.type, 8);
        }
    }
}

TEST(ZpEqualizerProcessor, TypeNamesShowTheSlope)
{
    struct Case
    {
        int32_t type, sections;
        const char* text;
    } cases[] = {{kZpEqLowPass, 4, "LowPass (48 dB/oct)"}, {kZpEqLowPass6, 2, "LowPass (12 dB/oct)"},
                 {kZpEqHighPass, 1, "HighPass (12 dB/oct)"}, {kZpEqPeak, 3, "Peak"}, {kZpEqNotch, 2, "Notch"},
                 {kZpEqHighShelf, 1, "HighShelf"}, {9, 1, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(ZpFormatFilterTypeName(c.type, c.sections, " ").ToUTF8String(), c.text);
    EXPECT_EQ(ZpEqualizerTypeFromIdentifier("BandPass"), kZpEqBandPass);
    // Identifiers are case-sensitive, and one that is not recognised falls back to the peak type.
    EXPECT_EQ(ZpEqualizerTypeFromIdentifier("bandpass"), kZpEqPeak);
    EXPECT_EQ(ZpEqualizerTypeFromIdentifier("Bogus"), kZpEqPeak);
}

// ---------------------------------------------------------------- band storage

namespace {

std::unique_ptr<ZpXmlItem> ParseItem(const std::string& text)
{
    auto item = std::make_unique<ZpXmlItem>();
    ZpMemoryStream stream;
    stream.Write(text.data(), static_cast<int32_t>(text.size()));
    // Writing leaves the position at the end of the data, so it must go back to the start before
    // loading.
    stream.Seek(0, kZpSeekBegin);
    EXPECT_TRUE(item->LoadFromStream(stream)) << text;
    return item;
}

} // namespace

TEST(ZpEqualizerProcessor, BandsRoundTripThroughTheirElements)
{
    ZpEqualizerBands p;
    Band& b = p.GetBands()[2];
    b.x = 3.25;
    b.y = -7.125;
    b.enabled = false;
    b.q = 0.3;
    b.type = kZpEqBandPass;
    b.order = 2;
    b.harmonicsDepth = -0.5;
    b.harmonicsMaxCount = 4;
    b.harmonicsSemitones = 7.5;
    b.harmonicEnabled[6] = 0;
    ZpXmlItem graph("Graph");
    p.StoreBands(graph);
    ASSERT_EQ(graph.GetSubItemCount(), 6);
    ZpXmlItem* point = graph.GetSubItem(2);
    EXPECT_EQ(point->GetAttribute("type", "").ToUTF8String(), "BandPass");
    EXPECT_EQ(point->GetAttribute("enabled", "").ToUTF8String(), "0");
    EXPECT_EQ(point->GetAttribute("Order", "").ToUTF8String(), "2");
    // Band 3 still has its defaults, and attributes that equal the default are left out of the
    // element.
    EXPECT_FALSE(graph.GetSubItem(3)->HasAttribute("enabled"));
    EXPECT_FALSE(graph.GetSubItem(3)->HasAttribute("Order"));
    EXPECT_FALSE(graph.GetSubItem(3)->HasAttribute("Harmonics.MaxCount"));
    ZpEqualizerBands q;
    q.ReadBands(graph);
    const Band& r = q.GetBands()[2];
    EXPECT_NEAR(r.x, 3.25, 1e-12);
    EXPECT_NEAR(r.y, -7.125, 1e-12);
    EXPECT_FALSE(r.enabled);
    EXPECT_NEAR(r.q, 0.3, 1e-5); // the Q is stored with 6 decimals
    EXPECT_EQ(r.type, kZpEqBandPass);
    EXPECT_EQ(r.order, 2);
    EXPECT_EQ(r.harmonicsDepth, -0.5);
    EXPECT_EQ(r.harmonicsMaxCount, 4);
    EXPECT_EQ(r.harmonicsSemitones, 7.5);
    EXPECT_EQ(r.harmonicEnabled[6], 0);
    EXPECT_EQ(r.harmonicEnabled[5], 1);
    // Storing what was read must reproduce the same text, so repeated saving and loading does not
    // shift the values, even for the rounded Q.
    ZpXmlItem again("Graph");
    q.StoreBands(again);
    for (int32_t i = 0; i < 6; i++)
        for (int32_t a = 0; a < graph.GetSubItem(i)->GetAttributeCount(); a++)
            EXPECT_EQ(again.GetSubItem(i)->GetAttributeAt(a).mValue, graph.GetSubItem(i)->GetAttributeAt(a).mValue);
}

TEST(ZpEqualizerProcessor, BandReaderHoldsEveryFieldInItsRange)
{
    // Three points change only bands 1 .. 3; hostile numbers are held in range.
    auto graph = ParseItem(
        "<Graph><point x=\"5.0\" y=\"99\" q=\"0.001\" type=\"LowPass\" Order=\"1000000\"/>"
        "<point x=\"nan\" y=\"24\" type=\"Peak\" Harmonics.Depth=\"5\" Harmonics.MaxCount=\"500\" "
        "Harmonics.Semitones=\"0.0001\"><Harmonics Item0=\"1\" Item1=\"1\" Item2=\"1\" Item4=\"1\"/></point>"
        "<point x=\"2\" y=\"-1e300\" type=\"Bogus\" Order=\"-5\" Harmonics.MaxCount=\"-3\" "
        "Harmonics.Semitones=\"1e9\" Harmonics.Depth=\"-1e300\"/></Graph>");
    ZpEqualizerBands p;
    // A copy, not a reference, because ReadBands is about to run on the same processor.
    const Band before = p.GetBands()[4];
    p.ReadBands(*graph);
    const auto& bands = p.GetBands();
    EXPECT_EQ(bands[0].x, ZpEqualizerRanges::kMaxX);
    EXPECT_EQ(bands[0].y, 24.0);
    EXPECT_EQ(bands[0].q, 1.0);
    EXPECT_EQ(bands[0].order, ZpEqualizerRanges::kMaxOrder);
    // NaN fails every ordered comparison, so it needs a defined result of its own: the lower end
    // of the range.
    EXPECT_EQ(bands[1].x, ZpEqualizerRanges::kMinX);
    EXPECT_EQ(bands[1].harmonicsDepth, 1.0);
    EXPECT_EQ(bands[1].harmonicsMaxCount, 10);
    EXPECT_EQ(bands[1].harmonicsSemitones, 1.0);
    EXPECT_EQ(bands[1].q, 1.0); // no "q": Q 0 held to 0.05
    EXPECT_EQ(bands[1].harmonicEnabled[2], 1);
    EXPECT_EQ(bands[1].harmonicEnabled[3], 0); // Item3 missing: harmonic 4 off
    EXPECT_EQ(bands[2].type, kZpEqPeak);
    EXPECT_EQ(bands[2].y, -24.0);
    EXPECT_EQ(bands[2].order, 0);
    EXPECT_EQ(bands[2].harmonicsMaxCount, 0);
    EXPECT_EQ(bands[2].harmonicsSemitones, 48.0);
    EXPECT_EQ(bands[2].harmonicsDepth, -1.0);
    EXPECT_EQ(bands[4].x, before.x);
    EXPECT_EQ(bands[4].y, before.y);
    // No stored state makes more sections than there are slots, nor a gain beyond the range.
    ZpEqualizerBands all;
    auto many = ParseItem("<Graph>" + [] {
        std::string points;
        for (int i = 0; i < 6; i++)
            points += i % 2 == 0 ? "<point x=\"2\" y=\"24\" type=\"HighPass\" Order=\"99\"/>"
                                 : "<point x=\"1.4\" y=\"24\" type=\"Peak\" Harmonics.Depth=\"3\" "
                                   "Harmonics.Semitones=\"1\" Harmonics.MaxCount=\"20\"/>";
        return points;
    }() + "</Graph>");
    all.ReadBands(*many);
    for (Band& b : all.GetBands())
        b.enabled = true;
    all.SetProcessingState(192000, 1.0f);
    EXPECT_LE(all.GetActiveSectionCount(), ZpEqualizerBands::kMaxSections);
    // Order 99 is held to the maximum, which gives each high pass 11 sections. Each peak has its
    // own frequency plus 10 harmonics, the limit for MaxCount 20; semitone steps from 25 Hz end
    // near 45 Hz, far below Nyquist. Six bands of 11 make 66.
    EXPECT_EQ(all.GetActiveSectionCount(), 3 * 11 + 3 * 11);
    for (int32_t i = 0; i < all.GetActiveSectionCount(); i++)
        EXPECT_LE(std::abs(all.GetSections()[i].GetGain()), 24.0) << i;
    // A harmonic child without its "value" fails the read, and the bands stay as they were.
    auto broken = ParseItem("<Graph><point x=\"3\"><Harmonics><Item0/></Harmonics></point></Graph>");
    // The broken point carries x = 3 ahead of its faulty child, while this band holds 2 from the
    // read above. Finding 2 again shows that nothing was written before the whole graph had been
    // read.
    const double x = all.GetBands()[0].x;
    EXPECT_THROW(all.ReadBands(*broken), ZpException);
    EXPECT_EQ(all.GetBands()[0].x, x);
}

TEST(ZpEqualizerProcessor, SoftSaturationFollowsItsCurveAndStaysBounded)
{
    std::ifstream in = OpenReference("saturation.txt");
    int rows = 0;
    for (std::string text; std::getline(in, text);)
    {
        std::istringstream line(text);
        std::string kind;
        double c = 0.0, y = 0.0, out = 0.0;
        line >> kind >> c >> y >> out;
        // The file also holds other kinds of lines; only the "curve" lines are compared and
        // counted.
        if (kind != "curve")
            continue;
        // The file lists c before y, but Saturate takes the sample first and the amount second.
        // The tolerance is close to the resolution of a float, growing with results above 1.
        EXPECT_NEAR(ZpEqualizerPluginProcessor::Saturate(static_cast<float>(y), c), out,
                    2e-7 * std::max(1.0, std::abs(out)))
            << text;
        rows++;
    }
    EXPECT_EQ(rows, 147);
    // Fully wet, over-range samples saturate to +-1: never amplified, never of the other sign.
    for (float y : {1.0f, 1.5f, 3.0f, 1e6f})
    {
        EXPECT_EQ(ZpEqualizerPluginProcessor::Saturate(y, 1.0), 1.0f) << y;
        EXPECT_EQ(ZpEqualizerPluginProcessor::Saturate(-y, 1.0), -1.0f) << y;
    }
    // 1/64 is exact in binary, so the steps accumulate no error and the loop reaches 0 and 1
    // exactly.
    for (float y = -1.0f; y <= 1.0f; y += 1.0f / 64)
    {
        const float s = ZpEqualizerPluginProcessor::Saturate(y, 1.0);
        EXPECT_LE(std::abs(s), 1.0f) << y;
        EXPECT_GE(s * y, 0.0f) << y;
    }
}
