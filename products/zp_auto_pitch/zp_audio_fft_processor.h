#pragma once
// Block-wise short-time FFT engine: a stream of samples becomes overlapping Hann-windowed frames,
// each frame's spectrum (packed real layout) goes to ProcessSpectrum, and the modified frames are
// overlap-added back into a stream delayed by exactly one frame, whatever the caller's block size.
// All buffers are fixed arrays; the transform and the window are sized by ApplyFrameSize, so that
// Process allocates nothing.

#include "core/zp_object.h"
#include "dsp/analyzer/zp_frequency_analyzer.h"
#include "dsp/analyzer/zp_signal_window.h"

#include <cstdint>

class ZpAudioFFTProcessor : public ZpObject
{
public:
    static constexpr int32_t kMaxFrame = 32768;

    // Frame size 1024, overlap 8, Hann window, no synthesis window.
    ZpAudioFFTProcessor();
    ZpAudioFFTProcessor(const ZpAudioFFTProcessor&) = delete;
    ZpAudioFFTProcessor& operator=(const ZpAudioFFTProcessor&) = delete;
    ~ZpAudioFFTProcessor() override = default;

    // Streams count samples; output and input may be the same buffer. The first N output samples
    // after Reset are the silence of the delay.
    void Process(float* output, const float* input, int32_t count);

    // Window and transform for the frame size when it changed (allocates; not on the audio
    // thread), then Reset.
    virtual void ApplyFrameSize();
    // Empties the input and the output accumulator.
    virtual void Reset();
    // A frame's spectrum: N values, [R0, R(N/2), R1, I1, ...]; modified in place.
    virtual void ProcessSpectrum(int32_t frameSize, float* spectrum);
    virtual void FrameProcessed() {}

    // A power of two from 2 to kMaxFrame (others are ignored); then ApplyFrameSize.
    void SetFrameSize(int32_t frameSize);
    int32_t GetFrameSize() const { return mFrameSize; }
    // Hop = N / overlap; at least 1, at most N.
    void SetOverlap(int32_t overlap);
    int32_t GetOverlap() const { return mOverlap; }
    int32_t GetHop() const { return mFrameSize / mOverlap; }
    // Input samples that complete the next frame.
    int32_t GetSamplesToFrame() const { return mFrameSize - mFill; }
    // The frame is windowed again after the inverse transform; the output gain follows.
    void SetSynthesisWindow(bool on) { mSynthesisWindow = on; }
    bool HasSynthesisWindow() const { return mSynthesisWindow; }
    const ZpSignalWindow& GetWindow() const { return mWindow; }

private:
    // One full frame through the transform into the accumulator; count samples owed to output.
    void ProcessFrame(float* output, int32_t count);

    float mInput[kMaxFrame];
    int32_t mFill = 0;
    float mOutput[2 * kMaxFrame];
    int32_t mReadPosition = 0;
    int32_t mFrameSize = 1024;
    float mSpectrum[kMaxFrame];
    ZpRealFFT mFFT;
    int32_t mOverlap = 8;
    ZpSignalWindow mWindow;
    bool mSynthesisWindow = false;
};
