#pragma once
// Oversampling of one channel: a Kaiser-windowed sinc low-pass applied by FFT overlap-add in high
// quality, a four-point cubic interpolator with a second-order low-pass otherwise.

#include "dsp/kernels/zp_biquad_filter.h"

#include <cstdint>
#include <vector>

struct IppsFFTSpec_R_32f;

// Linear-phase FIR low-pass of at most 513 or 2049 taps with its spectrum for the convolution.
class ZpFirKernel
{
public:
    // capacity 513 (block 512, FFT 1024) or 2049 (block 2048, FFT 4096)
    explicit ZpFirKernel(int32_t capacity);
    ZpFirKernel(const ZpFirKernel&) = delete;
    ZpFirKernel& operator=(const ZpFirKernel&) = delete;
    ~ZpFirKernel();

    // Windowed sinc of cut-off fc at rate fs: an odd number of taps, at most the capacity, centred
    // at index capacity / 2 (taps beyond the half length are 0). A transition width above 0 limits
    // the tap count from the stop-band attenuation.
    void Design(float cutOff, float sampleRate, int32_t requestedTaps, double transitionWidth, bool window);
    // The taps zero-padded to the FFT size and transformed (unscaled, packed), plus 1e-15.
    void PrepareSpectrum();

    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetTapCount() const { return mTapCount; }
    int32_t GetBlockSize() const { return mBlock; }
    const float* GetTaps() const { return mTaps.data(); }
    const float* GetSpectrum() const { return mSpectrum.data(); }
    const float* GetWindow() const { return mWindow.data(); }
    double GetAttenuation() const { return mAttenuation; }

    // In place: data (2 x block floats) forward, times the kernel spectrum, inverse scaled by 1/(2B).
    void Convolve(float* data) const;

private:
    int32_t mCapacity;
    int32_t mTapCount;
    int32_t mBlock;
    std::vector<float> mTaps;
    std::vector<float> mWindow;
    float mWindowSum = 0.0f;
    float mWindowSquares = 0.0f;
    double mAttenuation = 170.0;
    IppsFFTSpec_R_32f* mFFT = nullptr; // owns
    mutable std::vector<uint8_t> mWork;
    std::vector<float> mSpectrum;
};

// Streaming overlap-add convolution in blocks of B samples; the output lags by B samples plus the
// kernel's own delay of capacity / 2. Fixed memory: nothing is allocated per block.
class ZpFirConvolution
{
public:
    explicit ZpFirConvolution(int32_t block);

    // Clears the tail and the queued samples; the output restarts with B zeros.
    void Reset();
    // out[i] = the convolution of the input stream delayed by B; in and out may be the same.
    static void Process(const ZpFirKernel& kernel, ZpFirConvolution& state, const float* in, float* out, int32_t n);

private:
    int32_t mBlock;
    int32_t mPosition = 0;
    std::vector<float> mInput;  // B samples being collected
    std::vector<float> mOutput; // B samples of the last block's result being handed out
    std::vector<float> mTail;   // B samples that overlap into the next block
    std::vector<float> mWork;   // 2B
};

// One channel slot's oversampling state.
class ZpOversamplingChannel
{
public:
    ZpOversamplingChannel();
    ZpOversamplingChannel(const ZpOversamplingChannel&) = delete;
    ZpOversamplingChannel& operator=(const ZpOversamplingChannel&) = delete;

    // Designs the filters for host rate, factor and quality and resets every filter state.
    void Setup();
    // Grows the buffers for blocks of up to count host samples (not on the audio thread).
    void Reserve(int32_t count);
    // Fills the up buffer with count x factor samples and clears the work buffer. A null input
    // counts as silence.
    void Upsample(const float* input, int32_t count);
    // Filters the work buffer and writes (or adds) count samples.
    void Downsample(float* output, int32_t count, bool add);

    // Extra latency of this channel in host samples (the filters' delay).
    int32_t GetLatency() const;

    float* GetUpBuffer() { return mUp.data(); }
    float* GetWorkBuffer() { return mWork.data(); }

    int32_t mHostRate = 44100;
    int32_t mFactor = 1;
    bool mHighQuality = true;
    bool mBiquadOn = true;

    bool UsesLongFilter() const { return mLongFilter; }
    const ZpFirKernel& GetKernel() const { return mLongFilter ? mKernel2049 : mKernel513; }

private:
    void Grow(int32_t samples);
    void RunLowPass(float* data, int32_t count);

    std::vector<float> mUp;
    std::vector<float> mWork;
    float mHistory[3] = {0.0f, 0.0f, 0.0f};
    ZpFirKernel mKernel513;
    ZpFirConvolution mUp513;
    ZpFirConvolution mDown513;
    ZpFirKernel mKernel2049;
    ZpFirConvolution mUp2049;
    ZpFirConvolution mDown2049;
    bool mLongFilter = false;
    ZpBiquadFilter mLowPass;
    double mLowPassState[4] = {0.0, 0.0, 0.0, 0.0}; // x[n-1], x[n-2], y[n-1], y[n-2]
};
