/*
 * Checks that analyzer settings survive a trip through a document and that bad document text
 * cannot bring in bad values. MapDocument stands in for the document: Store writes text into its
 * two maps, the tests read or overwrite entries there, and Load reads them back. Missing or
 * malformed entries must end in defaults or bounded values. The comparison curve takes its own
 * path as hexadecimal text, which the tests check against the separate encoder Hex and which must
 * be decoded whole or not at all.
 */
#include "dsp/analyzer/zp_analyzer_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>

namespace {

// A document of named elements with attributes and text, as the plug-in state's XML gives it.
class MapDocument : public ZpAnalyzerSettingsDocument
{
public:
    // Element name, then key, then value. The empty element name holds the top-level attributes.
    std::map<std::string, std::map<std::string, std::string>> attributes;
    std::map<std::string, std::string> texts;

    // A null element means the top level. The mapping is needed because a std::string must not be
    // built from a null pointer.
    static std::string Element(const char* element) { return element != nullptr ? element : ""; }
    bool GetAttribute(const char* element, const char* key, ZpString& value) override
    {
        // Uses find instead of the index operator, so a lookup adds no entry. On false, value is
        // left as the caller had it.
        const auto e = attributes.find(Element(element));
        if (e == attributes.end())
            return false;
        const auto a = e->second.find(key);
        if (a == e->second.end())
            return false;
        value = ZpString::FromUTF8(a->second);
        return true;
    }
    void SetAttribute(const char* element, const char* key, const ZpString& value) override
    {
        // Kept as UTF-8, so tests can compare with plain literals. A second write to the same key
        // replaces the first.
        attributes[Element(element)][key] = value.ToUTF8String();
    }
    void RemoveAttribute(const char* element, const char* key) override
    {
        // Removing from an unknown element adds nothing, and an absent key is ignored.
        const auto e = attributes.find(Element(element));
        if (e != attributes.end())
            e->second.erase(key);
    }
    bool GetText(const char* element, ZpString& text) override
    {
        // Unlike the attribute calls, the text calls take no null element: the name becomes a
        // std::string directly.
        const auto t = texts.find(element);
        if (t == texts.end())
            return false;
        text = ZpString::FromUTF8(t->second);
        return true;
    }
    void SetText(const char* element, const ZpString& text) override { texts[element] = text.ToUTF8String(); }
    void RemoveElement(const char* element) override
    {
        // An element can have text, attributes or both, so both maps are cleared.
        texts.erase(element);
        attributes.erase(element);
    }
    // Creates the key with an empty text when it is absent. Checks that a key was omitted
    // therefore use count instead.
    std::string& Top(const char* key) { return attributes[""][key]; }
};

// Writes the bytes in memory order, high digit first. On a little-endian machine 2.0f (0x40000000)
// gives 00000040.
std::string Hex(const float* values, int count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < count; ++i)
    {
        // Unsigned, so that b >> 4 stays within 0 to 15 as an index into digits.
        unsigned char bytes[4];
        std::memcpy(bytes, &values[i], 4);
        for (unsigned char b : bytes)
        {
            text += digits[b >> 4];
            text += digits[b & 15];
        }
    }
    return text;
}

} // namespace

TEST(ZpAnalyzerSettingsTest, RoundTripOmitsDefaultsAndKeepsEveryValue)
{
    ZpAnalyzerSettings a;
    MapDocument fresh;
    ZpAnalyzerSettings().Store(fresh);
    // A new analyzer differs from the document defaults only in Overlap, Smoothness, sonogram Alpha.
    EXPECT_EQ(fresh.Top("Overlap"), "4");
    EXPECT_EQ(fresh.Top("Smoothness"), "0.02");
    EXPECT_EQ(fresh.attributes["Sonogram"]["Alpha"], "1");
    EXPECT_EQ(fresh.attributes[""].count("Slope"), 0u);
    EXPECT_EQ(fresh.attributes[""].count("FFTSize"), 0u);
    // The colour is expected even from untouched settings, as eight characters.
    EXPECT_EQ(fresh.attributes["Processor2"]["Color"].size(), 8u);

    // The fractions here are exact in binary, so the loaded doubles can be compared with
    // EXPECT_EQ.
    a.slope = -4.5;
    a.gain = 12.25;
    a.deharmonize = 0.75;
    a.channelMode = kZpAnalyzerLeftAndRight;
    a.normalize = false;
    a.superResolution = true;
    a.alpha = 0.5;
    a.averageLength = 2.5;
    a.smoothness = 0.125;
    a.resolutiondB = -90;
    a.fftSizeIndex = 4;
    a.overlap = 8;
    a.windowType = 8;
    a.prefilterDepth = 0.5;
    a.processors[3].enabled = true;
    a.processors[3].color = 0xFF123456u;
    a.comparisonEnable = true;
    a.comparison.fill = true;
    for (int i = 0; i < ZpAnalyzerSettings::kPoints; ++i)
        a.comparisonSpectrum[i] = static_cast<float>(i) * 0.001f;
    a.sonogramEnabled = true;
    a.sonogramAlpha = 0.25;
    a.colors[4] = 0x80FF00FFu;
    MapDocument document;
    a.Store(document);
    EXPECT_EQ(document.Top("AnalyzerChannelMode"), "Left and right");
    EXPECT_EQ(document.Top("FFTSize"), "16384");
    EXPECT_EQ(document.Top("WindowType"), "Kaiser");
    // 1024 points of 4 bytes, two digits per byte: 1024 * 4 * 2 = 8192.
    EXPECT_EQ(document.texts["Comparison"].size(), 8192u);

    ZpAnalyzerSettings b;
    ASSERT_TRUE(b.Load(document));
    EXPECT_EQ(b.slope, -4.5);
    EXPECT_EQ(b.gain, 12.25);
    EXPECT_EQ(b.deharmonize, 0.75);
    EXPECT_EQ(b.channelMode, 3);
    EXPECT_FALSE(b.normalize);
    EXPECT_TRUE(b.superResolution);
    // The size in use differs from the stored FFTSize text, 16384, while fftSizeIndex still comes
    // back as 4.
    EXPECT_EQ(b.GetFFTSize(), 2048);
    EXPECT_EQ(b.alpha, 0.5);
    EXPECT_EQ(b.averageLength, 2.5);
    EXPECT_EQ(b.smoothness, 0.125);
    EXPECT_EQ(b.resolutiondB, -90);
    EXPECT_EQ(b.fftSizeIndex, 4);
    EXPECT_EQ(b.overlap, 8);
    EXPECT_EQ(b.windowType, 8);
    EXPECT_EQ(b.prefilterDepth, 0.5);
    EXPECT_TRUE(b.processors[3].enabled);
    EXPECT_EQ(b.processors[3].color, 0xFF123456u);
    EXPECT_TRUE(b.comparisonEnable);
    EXPECT_TRUE(b.comparison.fill);
    // Bitwise equality is possible because the curve is finite and not negative; decoding turns
    // other values into 0.
    EXPECT_EQ(std::memcmp(a.comparisonSpectrum, b.comparisonSpectrum, sizeof(a.comparisonSpectrum)), 0);
    EXPECT_TRUE(b.sonogramEnabled);
    EXPECT_EQ(b.sonogramAlpha, 0.25);
    EXPECT_EQ(b.colors[4], 0x80FF00FFu);

    // A document without the keys gives the document defaults.
    ZpAnalyzerSettings c;
    MapDocument empty;
    c.Load(empty);
    // The constructor's overlap is 4 but a missing key reads as 2, which is why Store has to write
    // the 4 of a new analyzer.
    EXPECT_EQ(c.overlap, 2);
    EXPECT_EQ(c.smoothness, 0.01);
    EXPECT_EQ(c.sonogramAlpha, 0.5);
    EXPECT_TRUE(c.enabled); // kept
}

TEST(ZpAnalyzerSettingsTest, LoadedNumbersAreRangeChecked)
{
    struct Case
    {
        const char* key;
        const char* text;
    } cases[] = {
        {"Overlap", "0"},         {"Overlap", "-5"},         {"Overlap", "1000000"},   {"Overlap", "x"},
        {"AverageLength", "1e300"}, {"AverageLength", "nan"}, {"AverageLength", "-1"}, {"AverageLength", "inf"},
        {"ResolutiondB", "0"},    {"ResolutiondB", "5"},     {"ResolutiondB", "-99999"}, {"ResolutiondB", "abc"},
        {"Slope", "1e308"},       {"Gain", "-inf"},          {"Deharmonize", "7"},      {"Alpha", "-2"},
        {"Smoothness", "nan"},    {"Smoothness", "50"},      {"AnalyzerChannelMode", "Middle"},
        {"FFTSize", "3000"},      {"WindowType", "Triangle"}, {"Slope", "3.0abc"},
    };
    for (const auto& c : cases)
    {
        // Each case gets a new document with a single key, so all other fields take their defaults
        // and the same bounds fit every case.
        MapDocument document;
        document.Top(c.key) = c.text;
        ZpAnalyzerSettings s;
        s.Load(document);
        // Names the key and text in a failure message, since the checks below are shared by all
        // cases.
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        EXPECT_GE(s.overlap, 1);
        EXPECT_LE(s.overlap, ZpAnalyzerSettings::kMaxOverlap);
        const double fraction = s.GetOverlapFraction();
        EXPECT_GE(fraction, 0.0);
        EXPECT_LT(fraction, 1.0);
        EXPECT_TRUE(std::isfinite(s.averageLength));
        EXPECT_GE(s.averageLength, 0.0);
        EXPECT_LE(s.averageLength, ZpAnalyzerSettings::kMaxAverageLength);
        // Strictly negative: 0 is refused as well as 5.
        EXPECT_LT(s.resolutiondB, 0);
        EXPECT_GE(s.resolutiondB, ZpAnalyzerSettings::kMinResolutiondB);
        // For slope, gain, prefilterDepth and sonogramAlpha, being finite is the only demand made
        // here.
        for (double v : {s.slope, s.gain, s.deharmonize, s.alpha, s.smoothness, s.prefilterDepth, s.sonogramAlpha})
            EXPECT_TRUE(std::isfinite(v));
        EXPECT_GE(s.deharmonize, 0.0);
        EXPECT_LE(s.deharmonize, 1.0);
        EXPECT_GE(s.alpha, 0.0);
        EXPECT_LE(s.alpha, 1.0);
        EXPECT_LE(s.smoothness, 1.0);
        EXPECT_GE(s.channelMode, 0);
        EXPECT_LE(s.channelMode, 3);
    }
    // Malformed numbers give the document default; names follow the table's fallbacks.
    MapDocument document;
    document.Top("AverageLength") = "nan";
    document.Top("ResolutiondB") = "0";
    document.Top("Slope") = "3.0abc";
    document.Top("FFTSize") = "3000";
    document.Top("WindowType") = "Triangle";
    document.Top("AnalyzerChannelMode") = "left";
    ZpAnalyzerSettings s;
    s.Load(document);
    EXPECT_EQ(s.averageLength, 0.1);
    // An out-of-range 0 gives the default of -60, not the nearest allowed value.
    EXPECT_EQ(s.resolutiondB, -60);
    EXPECT_EQ(s.slope, 3.0);
    // An unknown size falls back to index 2, while the unmatched window and channel names fall
    // back to 0.
    EXPECT_EQ(s.fftSizeIndex, 2);
    EXPECT_EQ(s.windowType, 0);
    EXPECT_EQ(s.channelMode, 0);
}

TEST(ZpAnalyzerSettingsTest, SpectrumTextIsTheSameComparison)
{
    float spectrum[ZpAnalyzerSettings::kPoints];
    // Spreads the values over many exponents: i = 0 gives 1, i = 39 gives 40 * 2^-39, i = 41 gives
    // 42 / 2 = 21. All are positive and finite, so decoding must return them unchanged.
    for (int i = 0; i < ZpAnalyzerSettings::kPoints; ++i)
        spectrum[i] = std::ldexp(static_cast<float>(i + 1), -(i % 40));
    const ZpString text = ZpEncodeSpectrum(spectrum);
    // Little-endian bytes in upper-case pairs, as an independent encoder writes them.
    EXPECT_EQ(text.ToUTF8String(), Hex(spectrum, ZpAnalyzerSettings::kPoints));
    float decoded[ZpAnalyzerSettings::kPoints] = {};
    ASSERT_TRUE(ZpDecodeSpectrum(text, decoded));
    EXPECT_EQ(std::memcmp(spectrum, decoded, sizeof(spectrum)), 0);
    // Lower-case digits read too.
    std::string lower = text.ToUTF8String();
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_TRUE(ZpDecodeSpectrum(ZpString::FromUTF8(lower), decoded));
    EXPECT_EQ(std::memcmp(spectrum, decoded, sizeof(spectrum)), 0);
}

TEST(ZpAnalyzerSettingsTest, DamagedComparisonLeavesTheCurrentOne)
{
    float current[ZpAnalyzerSettings::kPoints];
    for (float& v : current)
        v = 0.5f;
    float values[ZpAnalyzerSettings::kPoints];
    for (float& v : values)
        v = 2.0f;
    // The pattern 00000040 repeated 1024 times; the bad texts are cut from it.
    const std::string good = Hex(values, ZpAnalyzerSettings::kPoints);
    // Short, odd or with a foreign character: nothing is written.
    for (const std::string& bad : {std::string(), good.substr(0, 8190), good.substr(0, 4096),
                                   good.substr(0, 4000) + "ZZ" + good.substr(4002)})
    {
        // Starts at 0.5 while the text encodes 2, so a partial write would show. The ZZ text has
        // the full length and its first 4000 characters hold 500 good values, yet none of them may
        // be stored.
        float target[ZpAnalyzerSettings::kPoints];
        std::memcpy(target, current, sizeof(target));
        EXPECT_FALSE(ZpDecodeSpectrum(ZpString::FromUTF8(bad), target)) << bad.size();
        EXPECT_EQ(std::memcmp(target, current, sizeof(target)), 0);
    }
    // Not finite or negative values become 0.
    values[0] = std::numeric_limits<float>::quiet_NaN();
    values[1] = std::numeric_limits<float>::infinity();
    values[2] = -1.0f;
    values[3] = -0.0f;
    float target[ZpAnalyzerSettings::kPoints];
    // The four extra characters lie past the 8192 that are needed, and decoding still succeeds.
    ASSERT_TRUE(ZpDecodeSpectrum(ZpString::FromUTF8(Hex(values, ZpAnalyzerSettings::kPoints) + "00FF"), target));
    // EXPECT_EQ treats -0.0f and 0.0f as equal, so the sign of the zero is not checked.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(target[i], 0.0f) << i;
    // The neighbour of the replaced values keeps its own value.
    EXPECT_EQ(target[4], 2.0f);

    // A loaded state with a truncated comparison keeps the current curve and ComparisonEnable.
    MapDocument document;
    document.Top("ComparisonEnable") = "1";
    // 100 characters are only 12 and a half values.
    document.texts["Comparison"] = good.substr(0, 100);
    ZpAnalyzerSettings s;
    std::memcpy(s.comparisonSpectrum, current, sizeof(current));
    // A comparison text that cannot be decoded makes Load return false, and the requested
    // ComparisonEnable is not taken over.
    EXPECT_FALSE(s.Load(document));
    EXPECT_FALSE(s.comparisonEnable);
    EXPECT_EQ(std::memcmp(s.comparisonSpectrum, current, sizeof(current)), 0);
}
