#pragma once
// FFT pitch detection, 50 .. 2000 Hz: a reader that cuts mono samples into overlapping Hann-windowed
// frames and transforms them, the phase-vocoder analysis of a frame's spectrum (true frequency per
// bin, fundamental bin by peak isolation, harmonic product and a sub-octave check) and the detector
// that joins the two and keeps the last accepted pitch. No allocation after construction.

#include "dsp/analyzer/zp_frequency_analyzer.h"
#include "dsp/analyzer/zp_signal_window.h"

#include <atomic>
#include <cstdint>

class ZpAudioFFTReader
{
public:
    static constexpr int32_t kMaxFrame = 32768;

    ZpAudioFFTReader();
    ZpAudioFFTReader(const ZpAudioFFTReader&) = delete;
    ZpAudioFFTReader& operator=(const ZpAudioFFTReader&) = delete;
    virtual ~ZpAudioFFTReader() = default;

    // Collects mono samples; completes any number of frames. A frame is analysed when N samples are
    // collected, then the last (int)(N x overlap) samples stay for the next frame, so successive
    // frames start N - keep samples apart (the hop).
    void AddSamples(const float* samples, int32_t count);
    // Drops the collected samples (the next frame starts empty).
    void ClearFrame() { mFill = 0; }

    // Overlap 0 .. 0.999 (clamped); takes effect for the frames that follow.
    void SetOverlap(double overlap);
    double GetOverlap() const { return mOverlap; }
    int32_t GetFrameSize() const { return mFrameSize; }
    // Samples between the start of this frame and the next: N - (int)(N x overlap), at least 1.
    int32_t GetHop() const;

protected:
    // Spectrum of a frame: N/2 (real, imaginary) pairs from bin 0 (the packed layout, so the pair
    // of bin 0 holds bin 0 and bin N/2); hop: samples since the previous frame, 0 for the first.
    virtual void ProcessFrame(int32_t frameSize, const float* spectrum, int32_t hop);

    float mSamples[kMaxFrame];
    float mWork[kMaxFrame];
    int32_t mFill = 0;
    int32_t mFrameSize = 4096;
    double mOverlap = 0.0;
    int32_t mSinceFrame = -1; // samples taken since the last frame; -1 before the first
    ZpSignalWindow mWindow;
    ZpRealFFT mFFT;
};

template <int N>
class ZpPitchFFTBase;

template <>
class ZpPitchFFTBase<4096>
{
public:
    static constexpr int32_t kSize = 4096;
    static constexpr int32_t kBins = kSize / 2;
    static constexpr double kMinFrequency = 50.0;
    static constexpr double kMaxFrequency = 2000.0;

    // Overlap factor N / hop; the bin range from the rate (the minimum bin is at least 1, since the
    // packed spectrum holds bin N/2 in the pair of bin 0); clears the phase history.
    void Setup(double overlapFactor, int32_t rate, int32_t frameSize);
    // Phases and true frequencies of bins first .. end-1 (other true frequencies hold 0), the
    // magnitudes of all bins.
    void ComputeTrueFrequencies(int32_t frameSize, const float* spectrum, int32_t first, int32_t end);
    // The fundamental's bin, or -1 for silence (largest magnitude below 1).
    int32_t FindFundamentalBin(int32_t frameSize);
    // Peak isolation over w[0 .. count): scanning from bin 1, at every strict local maximum
    // w[i - 1] < w[i] > w[i + 1] (i < count - 1) the strictly falling flanks on both sides (the left
    // one down to bin 1) are set to lowest and the scan goes on where the right flank ended. lowest
    // is at most every value of w (or NaN). Without branches on the values; flags: count bytes of
    // work.
    static void IsolatePeaks(float* w, int32_t count, float lowest, uint8_t* flags);
    // Overlap factor of the next analysis; the expected phase step follows.
    void SetOverlapFactor(double overlapFactor);
    void ClearPhases();

    double GetOverlapFactor() const { return mOverlapFactor; }
    int32_t GetMinimumBin() const { return mMinimumBin; }
    int32_t GetMaximumBin() const { return mMaximumBin; }
    double GetBinWidth() const { return mBinWidth; }
    const float* GetMagnitudes() const { return mMagnitude; }
    const double* GetTrueFrequencies() const { return mTrueFrequency; }

protected:
    double mOverlapFactor = 2.0;
    int32_t mMinimumBin = 4;
    int32_t mMaximumBin = 185;
    float mMagnitude[kBins] = {};
    float mPhase[kBins] = {};
    float mWorkBins[kBins] = {};
    uint8_t mWorkFlags[kBins] = {};
    double mTrueFrequency[kBins] = {};
    double mPreviousPhase[kBins] = {};
    double mExpectedPhaseStep = 3.141592653589793;
    double mBinWidth = 44100.0 / 4096.0;
};

class ZpPitchDetectorFFT : public ZpAudioFFTReader, public ZpPitchFFTBase<4096>
{
public:
    // Frame size 4096, overlap 0.5, threshold off.
    ZpPitchDetectorFFT();

    // Pitch 0, rate truncated, analysis set up for the current overlap; before the first samples
    // and whenever the rate changes.
    void SetSampleRate(double rate);
    // Last accepted fundamental in Hz; 0 when none since SetSampleRate. Written by the thread that
    // analyses, readable from any other.
    double GetPitch() const { return mPitch.load(std::memory_order_relaxed); }
    int32_t GetSampleRate() const { return mSampleRate; }

    // Level gate: a frame counts only when its largest magnitude reaches (N/2) x threshold; off
    // when 0 or below.
    double threshold = -1.0;

    // A detected fundamental counts only when its peak (its bin or a neighbour, a local maximum of
    // the magnitudes within the detection range) reaches this many
    // times the frame's mean magnitude (12 dB): the largest of white noise's bins over the range
    // stands about 3 times above their mean, a tone hundreds of times; a tone below the range
    // leaves there only its leakage and the transform's rounding, far below the mean it makes.
    static constexpr double kNoiseMargin = 4.0;

protected:
    void ProcessFrame(int32_t frameSize, const float* spectrum, int32_t hop) override;

private:
    bool PeakStandsAboveNoise(int32_t frameSize, int32_t bin) const;

    int32_t mSampleRate = 44100;
    std::atomic<double> mPitch{0.0};
};
