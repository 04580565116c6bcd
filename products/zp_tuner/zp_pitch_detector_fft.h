#pragma once
// Pitch of a stream by short-time FFT: frames of 4096 samples with a Hann window every 2048
// samples; the strongest bin between 50 and 2000 Hz, refined by the phase advance of that bin
// from the previous frame (exact for a steady sine). The estimate is a single double that the
// audio thread writes and other threads read.

#include "dsp/analyzer/zp_spectrum_analyzer.h"

#include <atomic>
#include <vector>

class ZpPitchDetectorFFT
{
public:
    static constexpr int kFrame = 4096;
    static constexpr int kHop = 2048;

    ZpPitchDetectorFFT();

    // Clears the stream and the estimate (0).
    void SetSampleRate(int32_t rate);
    // Analyses every frame the samples complete; allocates nothing.
    void Process(const float* samples, int32_t count);
    // Hz; 0 until a frame gave a frequency from 50 to 2000 Hz, then the last such frequency.
    double GetEstimate() const { return mEstimate.load(std::memory_order_relaxed); }

private:
    void AnalyseFrame();

    int32_t mRate = 0;
    std::vector<float> mInput;
    int32_t mFill = 0;
    std::vector<float> mWindow;
    std::vector<float> mSpectrum;
    std::vector<float> mPreviousPhase;
    bool mHavePrevious = false;
    ZpRealFFT mFFT;
    std::atomic<double> mEstimate{0.0};
};
