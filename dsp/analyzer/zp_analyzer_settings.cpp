/*
 * Defines the analyzer settings' defaults and limits and moves them to and from a document of
 * elements and text attributes. Store and Load pass matching lists of keys through Codec, whose
 * storing flag decides the direction, so a key or default changed in one must be changed in the
 * other. Load writes straight into the object and ends with Clamp, which brings parsed numbers
 * into range. The comparison spectrum travels separately, as hexadecimal text made by
 * ZpEncodeSpectrum and read by ZpDecodeSpectrum.
 */
#include "dsp/analyzer/zp_analyzer_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

// In these three tables the position of a name is the setting's value, while the document stores
// the name itself. Reordering changes what an index means, and renaming makes stored documents
// unrecognised. The sizes are repeated in Clamp and in the Name calls of Store and Load.
const char* const kZpAnalyzerChannelModeNames[4] = {"Left", "Right", "Mix", "Left and right"};
const char* const kZpAnalyzerFFTSizeNames[5] = {"1024", "2048", "4096", "8192", "16384"};
const char* const kZpAnalyzerWindowTypeNames[9] = {"Rectangular", "Hamming", "Hann",   "Blackman", "Cosine",
                                                   "Lanczos",     "Bartlett", "Gauss", "Kaiser"};

namespace {

// Entry 2 is also the starting color of the comparison.
constexpr uint32_t kProcessorColors[4] = {0xFF0000ACu, 0xFF00AC00u, 0xFFAC0000u, 0xFFAC00ACu};

// Document defaults where they differ from a new analyzer.
constexpr int kDocumentOverlap = 2;
constexpr double kDocumentSmoothness = 0.01;
constexpr double kDocumentSonogramAlpha = 0.5;

// Text made only of blanks becomes empty, which the parsers below treat as no value.
std::string Trimmed(const ZpString& text)
{
    std::string s = text.ToUTF8String();
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// A finite number that fills the whole text, else fallback.
double ParseDouble(const ZpString& text, double fallback)
{
    // from_chars ignores the locale, so the decimal point is the same everywhere, but it does not
    // accept a leading plus, which is skipped here. "+3.5" gives 3.5, "3.5dB" stops before the end
    // and gives the fallback, and "inf" parses but is turned away as not finite.
    const std::string s = Trimmed(text);
    const char* begin = s.data();
    if (!s.empty() && *begin == '+')
        ++begin;
    double value = 0.0;
    const auto result = std::from_chars(begin, s.data() + s.size(), value);
    if (s.empty() || result.ec != std::errc() || result.ptr != s.data() + s.size() || !std::isfinite(value))
        return fallback;
    return value;
}

// Follows the rules of ParseDouble for whole numbers: "2.5" and a value too large for int both
// give the fallback.
int ParseInt(const ZpString& text, int fallback)
{
    const std::string s = Trimmed(text);
    const char* begin = s.data();
    if (!s.empty() && *begin == '+')
        ++begin;
    int value = 0;
    const auto result = std::from_chars(begin, s.data() + s.size(), value);
    if (s.empty() || result.ec != std::errc() || result.ptr != s.data() + s.size())
        return fallback;
    return value;
}

// Reads one to eight hexadecimal digits without a prefix: "FF00" gives 0x0000FF00, while "0xFF"
// fails at the x. On failure color is left untouched, which KeptColor relies on to keep the
// current one.
bool ParseColor(const ZpString& text, uint32_t& color)
{
    const std::string s = Trimmed(text);
    uint32_t value = 0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value, 16);
    if (s.empty() || s.size() > 8 || result.ec != std::errc() || result.ptr != s.data() + s.size())
        return false;
    color = value;
    return true;
}

ZpString FormatDouble(double value)
{
    char text[40];
    // Twelve significant digits keep 0.1 as "0.1"; a value that needs more digits comes back
    // slightly rounded. to_chars writes no terminator, so the length is passed on.
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 12);
    return ZpString::FromText(text, static_cast<int32_t>(result.ptr - text));
}

ZpString FormatInt(int value)
{
    return ZpString::FromInteger(value);
}

double ClampFinite(double value, double low, double high, double fallback)
{
    // std::clamp would let NaN through, because every comparison with it is false, and would turn
    // an infinity into a limit. Both get the fallback instead.
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

// Reading and writing of one element's keys with the table's default rules.
class Codec
{
public:
    Codec(ZpAnalyzerSettingsDocument& document, bool storing) : mDocument(document), mStoring(storing) {}

    // "Omitted" keys: removed when equal to the default, the default when missing.
    void Double(const char* element, const char* key, double& value, double fallback)
    {
        if (mStoring)
        {
            // The comparison is exact. Removing the key matters because the document may still
            // hold a value from an earlier Store, which Load would otherwise bring back.
            if (value == fallback)
                mDocument.RemoveAttribute(element, key);
            else
                mDocument.SetAttribute(element, key, FormatDouble(value));
            return;
        }
        ZpString text;
        value = mDocument.GetAttribute(element, key, text) ? ParseDouble(text, fallback) : fallback;
    }
    void Int(const char* element, const char* key, int& value, int fallback)
    {
        if (mStoring)
        {
            if (value == fallback)
                mDocument.RemoveAttribute(element, key);
            else
                mDocument.SetAttribute(element, key, FormatInt(value));
            return;
        }
        ZpString text;
        value = mDocument.GetAttribute(element, key, text) ? ParseInt(text, fallback) : fallback;
    }
    // Goes through Int, so the document holds 1 or 0. When reading, any other nonzero number
    // counts as true, and a word such as "true" is malformed and gives the fallback.
    void Bool(const char* element, const char* key, bool& value, bool fallback)
    {
        int v = value ? 1 : 0;
        Int(element, key, v, fallback ? 1 : 0);
        value = v != 0;
    }
    // Reading separates two cases: a missing or blank key gives fallback, while text that matches
    // no name gives unrecognised. For WindowType these are 2 and 0, so no key means Hann and an
    // unknown name means Rectangular.
    void Name(const char* element, const char* key, int& value, const char* const* names, int count, int fallback,
              int unrecognised)
    {
        if (mStoring)
        {
            // The range check also keeps names[value] inside the table when the settings were not
            // clamped before storing.
            if (value == fallback || value < 0 || value >= count)
                mDocument.RemoveAttribute(element, key);
            else
                mDocument.SetAttribute(element, key, ZpString::FromText(names[value]));
            return;
        }
        ZpString text;
        value = mDocument.GetAttribute(element, key, text)
                    ? ZpParseAnalyzerName(text, names, count, unrecognised, fallback)
                    : fallback;
    }
    // "Kept" keys: always written; a missing or malformed value leaves the current one.
    void KeptBool(const char* element, const char* key, bool& value)
    {
        if (mStoring)
        {
            // Written whatever the value, because these keys have no document default: when one is
            // missing, the result depends on the object being loaded into.
            mDocument.SetAttribute(element, key, FormatInt(value ? 1 : 0));
            return;
        }
        ZpString text;
        if (mDocument.GetAttribute(element, key, text))
            value = ParseInt(text, value ? 1 : 0) != 0;
    }
    void KeptColor(const char* element, const char* key, uint32_t& value)
    {
        if (mStoring)
        {
            mDocument.SetAttribute(element, key, ZpString::FromHex8(static_cast<int32_t>(value)));
            return;
        }
        ZpString text;
        if (mDocument.GetAttribute(element, key, text))
            ParseColor(text, value);
    }
    // withEnabled is false for the comparison, whose on/off state is kept in the ComparisonEnable
    // key.
    void Appearance(const char* element, ZpAnalyzerProcessorSettings& p, bool withEnabled)
    {
        if (withEnabled)
            KeptBool(element, "Enabled", p.enabled);
        KeptBool(element, "Fill", p.fill);
        KeptBool(element, "Peaks", p.peaks);
        KeptBool(element, "ShowColorValues", p.showColorValues);
        KeptBool(element, "OverrideColor", p.overrideColor);
        KeptColor(element, "Color", p.color);
    }

private:
    ZpAnalyzerSettingsDocument& mDocument;
    bool mStoring;
};

} // namespace

ZpAnalyzerSettings::ZpAnalyzerSettings()
{
    for (int i = 0; i < 4; ++i)
    {
        // Only the first processor starts enabled, and the others start with a color override.
        // Since the appearance keys are kept ones, these are also the values a new object has
        // after loading a document without them.
        processors[i].enabled = i == 0;
        processors[i].fill = i == 0;
        processors[i].peaks = i == 0;
        processors[i].showColorValues = i == 0;
        processors[i].overrideColor = i != 0;
        processors[i].color = kProcessorColors[i];
    }
    comparison.color = kProcessorColors[2];
    colors[0] = 0x00000000u;
    colors[1] = 0x80000000u;
    colors[2] = 0xFF0000FFu;
    colors[3] = 0xFF00FF00u;
    colors[4] = 0xFFFF0000u;
}

void ZpAnalyzerSettings::Clamp()
{
    // Supplies the replacements for non-finite values. These are the defaults of a new analyzer,
    // which differ in places from the document defaults that Load uses.
    const ZpAnalyzerSettings fresh;
    // A finite value moves to the nearest limit, so a slope of 30 becomes 24, while NaN becomes
    // the fresh slope.
    slope = ClampFinite(slope, -24.0, 24.0, fresh.slope);
    gain = ClampFinite(gain, -96.0, 96.0, fresh.gain);
    deharmonize = ClampFinite(deharmonize, 0.0, 1.0, fresh.deharmonize);
    channelMode = std::clamp(channelMode, 0, 3);
    alpha = ClampFinite(alpha, 0.0, 1.0, fresh.alpha);
    averageLength = ClampFinite(averageLength, 0.0, kMaxAverageLength, fresh.averageLength);
    smoothness = ClampFinite(smoothness, 0.0, 1.0, fresh.smoothness);
    // 0 dB would leave the display no range at all.
    resolutiondB = std::clamp(resolutiondB, kMinResolutiondB, kMaxResolutiondB);
    fftSizeIndex = std::clamp(fftSizeIndex, 0, 4);
    overlap = std::clamp(overlap, 1, kMaxOverlap);
    windowType = std::clamp(windowType, 0, 8);
    prefilterDepth = ClampFinite(prefilterDepth, 0.0, 4.0, fresh.prefilterDepth);
    sonogramAlpha = ClampFinite(sonogramAlpha, 0.0, 1.0, fresh.sonogramAlpha);
    // ZpDecodeSpectrum applies the same rule to points it reads; this loop covers spectra set by
    // other means.
    for (float& v : comparisonSpectrum)
        if (!std::isfinite(v) || v < 0.0f)
            v = 0.0f;
}

int ZpAnalyzerSettings::GetFFTSize() const
{
    // Super resolution fixes the size at 2048 and ignores the chosen index. The index is clamped
    // again because the field can be set without a call to Clamp.
    return superResolution ? 2048 : kFFTSizes[std::clamp(fftSizeIndex, 0, 4)];
}

double ZpAnalyzerSettings::GetOverlapFraction() const
{
    // An overlap of 1 gives 0 and 2 gives 0.5. The lower limit of 1 also prevents a division by
    // zero.
    return 1.0 - 1.0 / std::clamp(overlap, 1, kMaxOverlap);
}

void ZpAnalyzerSettings::Store(ZpAnalyzerSettingsDocument& document) const
{
    // The codec reads and writes through the same references; storing leaves the values alone.
    ZpAnalyzerSettings copy = *this;
    Codec codec(document, true);
    codec.KeptBool(nullptr, "Enabled", copy.enabled);
    // From here on, the last number of a Double, Bool or Int call is the document default. A slope
    // of 3.0 is left out here, and Load turns the missing key into 3.0 again; with different
    // numbers in the two methods the setting would change on a round trip.
    codec.Double(nullptr, "Slope", copy.slope, 3.0);
    codec.Double(nullptr, "Gain", copy.gain, 0.0);
    codec.Double(nullptr, "Deharmonize", copy.deharmonize, 0.0);
    codec.Name(nullptr, "AnalyzerChannelMode", copy.channelMode, kZpAnalyzerChannelModeNames, 4, 2, 2);
    codec.Bool(nullptr, "Normalize", copy.normalize, true);
    codec.Bool(nullptr, "Freeze", copy.freeze, false);
    codec.Bool(nullptr, "SuperResolution", copy.superResolution, false);
    codec.Double(nullptr, "Alpha", copy.alpha, 1.0);
    codec.Double(nullptr, "AverageLength", copy.averageLength, 0.1);
    codec.Double(nullptr, "Smoothness", copy.smoothness, kDocumentSmoothness);
    codec.Bool(nullptr, "MaximizedSmoothing", copy.maximizedSmoothing, false);
    codec.Int(nullptr, "ResolutiondB", copy.resolutiondB, -60);
    codec.Name(nullptr, "FFTSize", copy.fftSizeIndex, kZpAnalyzerFFTSizeNames, 5, 2, 2);
    codec.Int(nullptr, "Overlap", copy.overlap, kDocumentOverlap);
    codec.Name(nullptr, "WindowType", copy.windowType, kZpAnalyzerWindowTypeNames, 9, 2, 0);
    codec.Double("Prefiltering", "Depth", copy.prefilterDepth, 1.0);
    for (int i = 0; i < 4; ++i)
    {
        // Builds "Processor0" to "Processor3" with its closing zero. Adding to '0' works for a
        // single digit only.
        const char element[] = {'P', 'r', 'o', 'c', 'e', 's', 's', 'o', 'r', static_cast<char>('0' + i), 0};
        codec.Appearance(element, copy.processors[i], true);
    }
    codec.Bool(nullptr, "ComparisonEnable", copy.comparisonEnable, false);
    // With the comparison off, the whole element goes, spectrum and appearance included. A later
    // Load then leaves the spectrum and appearance of its target object as they are.
    if (comparisonEnable)
    {
        document.SetText("Comparison", ZpEncodeSpectrum(comparisonSpectrum));
        codec.Appearance("Comparison", copy.comparison, false);
    }
    else
        document.RemoveElement("Comparison");
    codec.KeptBool("Sonogram", "Enabled", copy.sonogramEnabled);
    codec.Double("Sonogram", "Alpha", copy.sonogramAlpha, kDocumentSonogramAlpha);
    for (int i = 0; i < 5; ++i)
    {
        const char key[] = {'C', 'o', 'l', 'o', 'r', static_cast<char>('0' + i), 0};
        codec.KeptColor("Colors", key, copy.colors[i]);
    }
}

// Returns false only when the comparison is enabled in the document but its spectrum is missing or
// cannot be decoded. Other malformed keys quietly take their default or keep the current value,
// and the remaining keys are loaded in either case.
bool ZpAnalyzerSettings::Load(ZpAnalyzerSettingsDocument& document)
{
    Codec codec(document, false);
    codec.KeptBool(nullptr, "Enabled", enabled);
    codec.Double(nullptr, "Slope", slope, 3.0);
    codec.Double(nullptr, "Gain", gain, 0.0);
    codec.Double(nullptr, "Deharmonize", deharmonize, 0.0);
    codec.Name(nullptr, "AnalyzerChannelMode", channelMode, kZpAnalyzerChannelModeNames, 4, 2, 2);
    codec.Bool(nullptr, "Normalize", normalize, true);
    codec.Bool(nullptr, "Freeze", freeze, false);
    codec.Bool(nullptr, "SuperResolution", superResolution, false);
    codec.Double(nullptr, "Alpha", alpha, 1.0);
    codec.Double(nullptr, "AverageLength", averageLength, 0.1);
    codec.Double(nullptr, "Smoothness", smoothness, kDocumentSmoothness);
    codec.Bool(nullptr, "MaximizedSmoothing", maximizedSmoothing, false);
    codec.Int(nullptr, "ResolutiondB", resolutiondB, -60);
    // Zero is replaced by the default here because Clamp would only move it to the nearest limit.
    if (resolutiondB == 0)
        resolutiondB = -60;
    codec.Name(nullptr, "FFTSize", fftSizeIndex, kZpAnalyzerFFTSizeNames, 5, 2, 2);
    codec.Int(nullptr, "Overlap", overlap, kDocumentOverlap);
    codec.Name(nullptr, "WindowType", windowType, kZpAnalyzerWindowTypeNames, 9, 2, 0);
    codec.Double("Prefiltering", "Depth", prefilterDepth, 1.0);
    for (int i = 0; i < 4; ++i)
    {
        const char element[] = {'P', 'r', 'o', 'c', 'e', 's', 's', 'o', 'r', static_cast<char>('0' + i), 0};
        codec.Appearance(element, processors[i], true);
    }
    bool whole = true;
    // Read into a local so that comparisonEnable changes only once the spectrum is known to be
    // good. When decoding fails, the previous enable state, spectrum and appearance all stay in
    // place.
    bool comparisonWanted = comparisonEnable;
    codec.Bool(nullptr, "ComparisonEnable", comparisonWanted, false);
    if (comparisonWanted)
    {
        ZpString text;
        if (document.GetText("Comparison", text) && ZpDecodeSpectrum(text, comparisonSpectrum))
        {
            comparisonEnable = true;
            codec.Appearance("Comparison", comparison, false);
        }
        else
            whole = false;
    }
    else
        comparisonEnable = false;
    codec.KeptBool("Sonogram", "Enabled", sonogramEnabled);
    codec.Double("Sonogram", "Alpha", sonogramAlpha, kDocumentSonogramAlpha);
    for (int i = 0; i < 5; ++i)
    {
        const char key[] = {'C', 'o', 'l', 'o', 'r', static_cast<char>('0' + i), 0};
        codec.KeptColor("Colors", key, colors[i]);
    }
    // Comes last because the parsers check only the form of a number: a Gain of "500" is read as
    // 500 and becomes 96 here.
    Clamp();
    return whole;
}

// ---------------------------------------------------------------- spectrum text

ZpString ZpEncodeSpectrum(const float spectrum[ZpAnalyzerSettings::kPoints])
{
    static const char kDigits[] = "0123456789ABCDEF";
    constexpr int kBytes = ZpAnalyzerSettings::kPoints * 4;
    // Two digits for each byte make eight characters per point.
    std::string text(static_cast<std::size_t>(kBytes) * 2, '0');
    std::size_t at = 0;
    for (int i = 0; i < ZpAnalyzerSettings::kPoints; ++i)
    {
        uint32_t bits = 0;
        // Copying the bits, instead of printing the number, lets each value return exactly. memcpy
        // is the permitted way to view a float as an integer.
        std::memcpy(&bits, &spectrum[i], 4);
        for (int b = 0; b < 4; ++b) // little-endian
        {
            // Shifting makes the byte order independent of the machine. 1.0f has the bits
            // 0x3F800000, so its bytes come out as 00, 00, 80, 3F and its text is "0000803F".
            const unsigned byte = (bits >> (8 * b)) & 0xFFu;
            text[at++] = kDigits[byte >> 4];
            text[at++] = kDigits[byte & 15u];
        }
    }
    return ZpString::FromText(text.data(), static_cast<int32_t>(text.size()));
}

namespace {

// Accepts both cases, although ZpEncodeSpectrum writes upper case only; -1 marks a character that
// is not a digit.
int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

} // namespace

bool ZpDecodeSpectrum(const ZpString& text, float spectrum[ZpAnalyzerSettings::kPoints])
{
    constexpr int kDigitsNeeded = ZpAnalyzerSettings::kPoints * 8;
    // Longer text is accepted and the rest ignored. The text is not trimmed, so a leading blank
    // makes the decoding fail.
    if (text.GetLength() < kDigitsNeeded)
        return false;
    // Decoded into a local array first, so that a bad digit halfway leaves the caller's spectrum
    // unchanged. Load depends on this.
    float decoded[ZpAnalyzerSettings::kPoints];
    int32_t at = 0;
    for (float& value : decoded)
    {
        uint32_t bits = 0;
        for (int b = 0; b < 4; ++b)
        {
            // The two reads are separate statements because both advance at; within one expression
            // their order would not be fixed.
            const int high = HexValue(text[at++]);
            const int low = HexValue(text[at++]);
            if (high < 0 || low < 0)
                return false;
            // Reverses the encoder: for "0000803F" the third pair gives 128 << 16 and the fourth
            // 63 << 24, together 0x3F800000, which is 1.0.
            bits |= static_cast<uint32_t>(high * 16 + low) << (8 * b);
        }
        std::memcpy(&value, &bits, 4);
        // An unusable number costs only its own point, whereas a character that is not a digit
        // fails the whole text.
        if (!std::isfinite(value) || value < 0.0f)
            value = 0.0f;
    }
    std::memcpy(spectrum, decoded, sizeof(decoded));
    return true;
}

int ZpParseAnalyzerName(const ZpString& text, const char* const* names, int count, int unrecognised, int fallback)
{
    const std::string s = Trimmed(text);
    if (s.empty())
        return fallback;
    const ZpString trimmed = ZpString::FromUTF8(s);
    // The index of the first matching name is returned, so " hann " gives 2 in the window table.
    for (int i = 0; i < count; ++i)
        if (trimmed.CompareNoCase(ZpString::FromText(names[i])) == 0)
            return i;
    return unrecognised;
}
