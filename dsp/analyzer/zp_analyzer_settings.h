#pragma once
// The user settings of the embedded analyzer, their document form and the comparison spectrum text.
// The document lives in an XML element that the owner provides through ZpAnalyzerSettingsDocument;
// everything read from it is range-checked, so a damaged or hostile state cannot reach the audio
// thread with an unusable value.

#include "core/zp_string.h"

#include <cstdint>

// Access to the analyzer element and its children ("Prefiltering", "Processor0" .. "Processor3",
// "Comparison", "Sonogram", "Colors"); element null is the analyzer element itself.
class ZpAnalyzerSettingsDocument
{
public:
    virtual ~ZpAnalyzerSettingsDocument() = default;
    // False when the element or the attribute is missing.
    virtual bool GetAttribute(const char* element, const char* key, ZpString& value) = 0;
    virtual void SetAttribute(const char* element, const char* key, const ZpString& value) = 0;
    virtual void RemoveAttribute(const char* element, const char* key) = 0;
    // The text of a child element; false when it is missing.
    virtual bool GetText(const char* element, ZpString& text) = 0;
    virtual void SetText(const char* element, const ZpString& text) = 0;
    virtual void RemoveElement(const char* element) = 0;
};

enum ZpSpectralAnalyzerChannelMode : int
{
    kZpAnalyzerLeft = 0,
    kZpAnalyzerRight = 1,
    kZpAnalyzerMix = 2,
    kZpAnalyzerLeftAndRight = 3,
};

struct ZpAnalyzerProcessorSettings
{
    bool enabled = false;
    bool fill = false;
    bool peaks = false;
    bool showColorValues = false;
    bool overrideColor = true;
    uint32_t color = 0xFF000000u; // ARGB
};

struct ZpAnalyzerSettings
{
    static constexpr int kPoints = 1024;
    static constexpr int kFFTSizes[5] = {1024, 2048, 4096, 8192, 16384};
    static constexpr int kMaxOverlap = 32;
    static constexpr double kMaxAverageLength = 30.0;
    static constexpr int kMinResolutiondB = -200;
    static constexpr int kMaxResolutiondB = -10;
    static constexpr int kMaxPeakLabels = 4;

    // The values of a new analyzer.
    ZpAnalyzerSettings();

    bool enabled = true;
    double slope = 3.0;
    double gain = 0.0;
    double deharmonize = 0.0;
    int channelMode = kZpAnalyzerMix;
    bool normalize = true;
    bool freeze = false;
    bool superResolution = false;
    double alpha = 1.0;
    double averageLength = 0.1;
    double smoothness = 0.02;
    bool maximizedSmoothing = false;
    int resolutiondB = -60;
    int fftSizeIndex = 2;
    int overlap = 4;
    int windowType = 2;
    double prefilterDepth = 1.0;
    ZpAnalyzerProcessorSettings processors[4];
    bool comparisonEnable = false;
    ZpAnalyzerProcessorSettings comparison;
    float comparisonSpectrum[kPoints] = {};
    bool sonogramEnabled = false;
    double sonogramAlpha = 1.0;
    uint32_t colors[5] = {};

    // Brings every value into its range (non-finite numbers take the value of a new analyzer).
    void Clamp();
    // FFT size of the analysis: 2048 in super-resolution, else the size of the index.
    int GetFFTSize() const;
    // The fraction of a frame kept for the next one: 1 - 1/Overlap, within 0 .. 1 - 1/32.
    double GetOverlapFraction() const;

    // Storing omits values equal to their document default; loading gives missing values the
    // document default (or keeps them, for the keys that are always written) and clamps the result.
    // A comparison spectrum that cannot be read leaves the current one and ComparisonEnable as they
    // were; the return value tells whether everything present was read.
    void Store(ZpAnalyzerSettingsDocument& document) const;
    bool Load(ZpAnalyzerSettingsDocument& document);
};

// The 4096 bytes of 1024 little-endian floats as upper-case hexadecimal text.
ZpString ZpEncodeSpectrum(const float spectrum[ZpAnalyzerSettings::kPoints]);
// Decodes into a temporary buffer and writes spectrum only when all 1024 values were read; values
// that are not finite or negative become 0. Returns false (spectrum unchanged) for a short text or a
// character that is not a hexadecimal digit among the 8192 read.
bool ZpDecodeSpectrum(const ZpString& text, float spectrum[ZpAnalyzerSettings::kPoints]);

// Names of the enumerations; parsing ignores case, an empty text gives fallback.
extern const char* const kZpAnalyzerChannelModeNames[4];
extern const char* const kZpAnalyzerFFTSizeNames[5];
extern const char* const kZpAnalyzerWindowTypeNames[9];
int ZpParseAnalyzerName(const ZpString& text, const char* const* names, int count, int unrecognised, int fallback);
