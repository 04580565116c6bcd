#pragma once
// Spectrum analysis engine: audio is decimated, cut into overlapping frames, windowed, transformed and
// turned into natural-log magnitudes that block processors combine; the display reads 1024 points
// spaced logarithmically from 20 Hz to 20 kHz in linear magnitude.

#include "core/zp_lock.h"
#include "dsp/analyzer/zp_biquad_chain.h"
#include "dsp/analyzer/zp_signal_window.h"

#include <memory>
#include <vector>

struct IppsFFTSpec_R_32f;

// Real FFT of size n (a power of two) over the library transform, unscaled, in the packed layout
// [R0, R(n/2), R1, I1, R2, I2 ...].
class ZpRealFFT
{
public:
    ZpRealFFT() = default;
    ~ZpRealFFT();
    ZpRealFFT(const ZpRealFFT&) = delete;
    ZpRealFFT& operator=(const ZpRealFFT&) = delete;

    // No-op when n is unchanged; n must be a power of two from 2 to 2^20 (else throws ZpException).
    void SetSize(int n);
    int GetSize() const { return mSize; }
    void Forward(float* data);
    // In-place inverse, then the results times gain (and 1/n when normalize is on).
    void Inverse(float* data);

    bool normalize = true;
    float gain = 1.0f;

private:
    int mSize = 0;
    int mOrder = 0;
    float mInverseSize = 1.0f;
    IppsFFTSpec_R_32f* mSpec = nullptr;
    std::vector<unsigned char> mBuffer;
};

template <class Sample, int kPoints>
class ZpSpectralAnalyzerT;

template <>
class ZpSpectralAnalyzerT<float, 1024>
{
public:
    static constexpr int kPoints = 1024;
    static constexpr int kLevels = 5;
    static constexpr int kTypes = 4;
    static constexpr float kLogFloor = -23.02585f; // ln 1e-10
    static constexpr float kEmptyPeak = -400.0f;
    static constexpr int kMaxSize = 16384;

    // Rings of the sliding average made before the owner's lock is taken: ConfigureAnalysis takes
    // them in place of allocating, and the rings they replace go with the stock.
    struct RingStock
    {
        std::vector<std::vector<std::vector<float>>> rings;
    };

    // Combines the successive log spectra of one level.
    class BlockProcessor
    {
    public:
        virtual ~BlockProcessor() = default;
        virtual void Setup(int history, int n, const double* spectraPerSecond) = 0;
        // The same, taking what it would allocate from the stock where it finds it there.
        virtual void SetupFrom(int history, int n, const double* spectraPerSecond, RingStock* stock)
        {
            (void)stock;
            Setup(history, n, spectraPerSecond);
        }
        virtual void Reset() = 0;
        // Both work on min(count, bins) values.
        virtual void Add(const float* spectrum, int count) = 0;
        virtual void Get(float* out, int count) const = 0;
        int GetBinCount() const { return static_cast<int>(bins.size()); }

    protected:
        std::vector<float> bins;
    };
    class BlockProcessorAverage;
    class BlockProcessorAverageInfinite;
    class BlockProcessorMaximum;
    class BlockProcessorMaximumInfinite;
    // 1 average since reset, 2 maximum with fall-off, 3 maximum since reset, anything else the
    // sliding average.
    static std::unique_ptr<BlockProcessor> CreateBlockProcessor(int type);

    class Analysis;
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnSpectrum(Analysis& analysis) { (void)analysis; }
    };

    struct AnalysisConfig
    {
        double averageLength = 0.1;
        double overlapFraction = 0.5; // 0 <= f < 1
        bool superResolution = false;
        bool logMagnitudes = true;
        bool processorEnabled[kTypes] = {true, false, false, false};
    };

    // Display points to FFT bins. Points above the Nyquist frequency read 0.
    class FrequencyMap
    {
    public:
        // count points at the centres of equal logarithmic cells from fMin to fMax.
        void Setup(int n, double rate, double fMin, double fMax, int count);
        // The given point frequencies.
        void SetupPoints(int n, double rate, const float* points, int count);
        // src holds n/2 magnitudes; dst gets count values.
        void MapSpectrum(const float* src, float* dst) const;

        float frequency[kPoints] = {};
        float binPosition[kPoints] = {};
        int count = 0;
        int validCount = 0; // points below the Nyquist frequency
        double fMin = 0.0, fMax = 0.0;
        int fftSize = 1;
        double rate = 0.0;

    private:
        int mBandStart[kPoints + 1] = {};
        int mFirstBand = 0; // first point that takes the maximum of a band
    };

    // One analysed signal with its own buffers; everything is guarded by lock.
    class Analysis
    {
    public:
        Analysis();
        ~Analysis();
        Analysis(const Analysis&) = delete;
        Analysis& operator=(const Analysis&) = delete;

        ZpLock lock;
        double averageLength = 0.1;
        int overlapSamples = 0;
        bool superResolution = false;
        bool logMagnitudes = true;
        std::vector<Listener*> listeners;
        // Last analysed magnitudes of a level (n/2 values; natural logs with logMagnitudes), null
        // for a level not in use.
        const float* GetMagnitudes(int level = 0) const
        {
            return level >= 0 && level < kLevels && !mLevels[level].magnitudes.empty() ? mLevels[level].magnitudes.data()
                                                                                         : nullptr;
        }
        int GetSize() const { return mSize; }
        bool HasProcessor(int level, int type) const;

    private:
        friend class ZpSpectralAnalyzerT<float, 1024>;
        struct Level
        {
            std::vector<float> frame;
            int fill = 0;
            std::vector<float> magnitudes; // n/2
            std::vector<float> carry;      // n: the low-passed new part on its way to the next level
            std::unique_ptr<BlockProcessor> processors[kTypes];
            ZpBiquadFilterState down[3]; // low pass before the 2:1 step to the next level
            int downPhase = 0;
        };
        Level mLevels[kLevels];
        int mSize = 0; // FFT size the buffers were made for; 0 = not configured
        std::vector<float> mWork;      // n
        std::vector<float> mScratch;   // n: filtered new part of a frame / a decimated chunk
        std::vector<float> mReadout;   // n/2
        std::vector<float> mDeharmonize; // n/2
        float mLocal[kPoints] = {};
        ZpBiquadFilterState mDecimationState[3];
        int mDecimationPhase = 0;
    };

    ZpSpectralAnalyzerT();
    virtual ~ZpSpectralAnalyzerT();
    ZpSpectralAnalyzerT(const ZpSpectralAnalyzerT&) = delete;
    ZpSpectralAnalyzerT& operator=(const ZpSpectralAnalyzerT&) = delete;

    // Rate, decimation, FFT, window and maps. n is rounded to a power of two in 256 .. 16384. Every
    // analysis must be configured again afterwards (until then it ignores input).
    void Setup(double hostRate, int n, int maxFrequency);
    // Allocates the analysis's buffers and processors (the rings of a stock given taken instead);
    // not on the audio thread.
    void ConfigureAnalysis(Analysis& analysis, const AnalysisConfig& config, RingStock* stock = nullptr);
    // Adds to the stock the rings that ConfigureAnalysis(config) makes for one analysis after
    // Setup(hostRate, n); reads nothing of the analyzer.
    static void PrepareRings(RingStock& stock, double hostRate, int n, const AnalysisConfig& config);
    // Audio thread: never allocates.
    void FeedAnalysis(Analysis& analysis, const float* samples, int count);
    void FeedSilence(Analysis& analysis, int count);
    // out gets kPoints linear magnitudes; a type that is not enabled gives zeros.
    virtual void GetSpectrum(Analysis& analysis, float* out, int type, double deharmonize);
    virtual void ApplyPrefilter(float* spectrum) { (void)spectrum; }
    void ResetAnalysis(Analysis& analysis);

    static void Deharmonize(float* x, float* scratch, int count, double amount);
    // The points of a display spectrum to label: k in 2 .. kPoints-3 above a tenth of the maximum and
    // above both neighbours on each side, loudest first, at most kMaxPeaks. Returns their number.
    static constexpr int kMaxPeaks = 4;
    static int FindPeaks(const float* spectrum, int peaks[kMaxPeaks]);

    double GetSampleRate() const { return mSampleRate; }
    double GetHostRate() const { return mHostRate; }
    int GetDecimation() const { return mDecimation; }
    int GetSize() const { return mFFT.GetSize(); }
    const FrequencyMap& GetMainMap() const { return mMainMap; }
    const FrequencyMap& GetLevelMap(int level) const { return mLevelMaps[level]; }
    const ZpSignalWindow& GetWindow() const { return mWindow; }
    double floorDb = -120.0;

    static constexpr int kLevelStart[kLevels] = {613, 408, 203, 0, 0};
    static constexpr int kLevelEnd[kLevels] = {1023, 818, 613, 408, 203};
    static constexpr int kFadePoints[kLevels + 1] = {1023, 818, 613, 408, 203, 0};

private:
    void AnalyzeFrame(Analysis& a, int level);
    void AppendToLevel(Analysis& a, int level, const float* samples, int count);
    void SetupLevel(Analysis& a, int level, int history, double fps, RingStock* stock);
    static void CrossfadeLevel(int level, float* buffer);
    void Transform(Analysis& a, int level);

    double mSampleRate = 44100.0;
    double mHostRate = 44100.0;
    int mDecimation = 1;
    ZpRealFFT mFFT;
    ZpSignalWindow mWindow;
    float mWindowCorrection = 1.0f;
    FrequencyMap mMainMap;
    FrequencyMap mLevelMaps[kLevels];
    ZpBiquadFilterFloat mDecimationFilter[3];
    ZpBiquadFilterFloat mLevelFilter[3]; // 2:1 low pass at 0.2 of a level's rate
};

using ZpSpectralAnalyzer = ZpSpectralAnalyzerT<float, 1024>;
