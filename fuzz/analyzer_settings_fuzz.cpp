// The analyzer's settings loader and comparison text on arbitrary input: whatever a state holds,
// the loaded settings are in range, the comparison is finite and non-negative, and the engine set
// up from them analyses a block without crashing.
#include "dsp/analyzer/zp_frequency_analyzer_advanced.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

namespace {

// Only these names are passed on; a line with another key is dropped.
const char* const kKeys[] = {"Enabled",     "Slope",         "Gain",       "Deharmonize", "AnalyzerChannelMode",
                             "Normalize",   "Freeze",        "SuperResolution", "Alpha",  "AverageLength",
                             "Smoothness",  "MaximizedSmoothing", "ResolutiondB", "FFTSize", "Overlap",
                             "WindowType",  "ComparisonEnable"};

// Lines "key=value" set attributes of the analyzer element; the rest of the input is the comparison.
class Document : public ZpAnalyzerSettingsDocument
{
public:
    std::map<std::string, std::string> values;
    std::string comparison;
    bool GetAttribute(const char* element, const char* key, ZpString& value) override
    {
        // Input attributes are stored as "/" plus the key, so a lookup succeeds only for a null or
        // empty element name.
        const auto found = values.find(std::string(element != nullptr ? element : "") + "/" + key);
        if (found == values.end())
            return false;
        value = ZpString::FromUTF8(found->second);
        return true;
    }
    void SetAttribute(const char*, const char*, const ZpString&) override {}
    void RemoveAttribute(const char*, const char*) override {}
    // Reports text for any element, even when the comparison is empty, so the loader's text
    // parsing also meets an empty string.
    bool GetText(const char*, ZpString& text) override
    {
        text = ZpString::FromUTF8(comparison);
        return true;
    }
    void SetText(const char*, const ZpString&) override {}
    void RemoveElement(const char*) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    Document document;
    size_t line = 0;
    while (line < input.size())
    {
        // The last line may lack a newline; find then returns npos and the minimum turns it into
        // the input's end.
        const size_t end = std::min(input.find('\n', line), input.size());
        const std::string_view text = input.substr(line, end - line);
        const size_t equals = text.find('=');
        // The first line without an equals sign, even a blank one, starts the comparison, which
        // runs to the end of the input. "Slope=3", "Gain=2", "0.5 0.6" on three lines give two
        // attributes and the comparison "0.5 0.6".
        if (equals == std::string_view::npos)
        {
            document.comparison = std::string(input.substr(line));
            break;
        }
        const std::string key(text.substr(0, equals));
        // A repeated key keeps its last value, and further equals signs stay part of the value.
        for (const char* known : kKeys)
            if (key == known)
                document.values[std::string("/") + known] = std::string(text.substr(equals + 1));
        line = end + 1;
    }
    ZpSpectralAnalyzerAdvancedEngine analyzer;
    analyzer.settings.Load(document);
    const ZpAnalyzerSettings& s = analyzer.settings;
    // The range tests are written as negated conditions so that a NaN, for which every comparison
    // is false, also aborts.
    if (!(s.overlap >= 1 && s.overlap <= ZpAnalyzerSettings::kMaxOverlap) || !(s.resolutiondB < 0) ||
        !(s.averageLength >= 0 && s.averageLength <= ZpAnalyzerSettings::kMaxAverageLength) ||
        !std::isfinite(s.slope) || !std::isfinite(s.gain))
        std::abort();
    for (float v : s.comparisonSpectrum)
        if (!std::isfinite(v) || v < 0.0f)
            std::abort();
    analyzer.SetDisplayPresent(true);
    // The input size picks one of seven rates from 48000 to 192000; a size of 9 gives 96000.
    analyzer.InitProcessing(48000.0 + static_cast<double>(size % 7) * 24000.0, true);
    float block[777] = {};
    block[0] = 1.0f;
    const float* channels[2] = {block, block};
    // Both channels share a block with a single impulse at its start, so the engine receives one
    // every 777 frames.
    for (int i = 0; i < 3; ++i)
        analyzer.AddSamples(channels, 777, 2);
    analyzer.AddSilence(123);
    float out[ZpSpectralAnalyzer::kPoints];
    // The spectrum's values are not checked; this call is here to run the analysis and output path
    // with the loaded settings.
    analyzer.GetSpectrum(analyzer.mainAnalysis, out, 0, s.deharmonize);
    return 0;
}
