#pragma once
// The flanger's signal path per channel: pre-delay, high-pass at the minimum and low-pass at the
// maximum frequency, optional saturation, then a modulated line fed with its own output scaled by
// the feedback, read at an offset the LFO sweeps, amplitude-modulated by a second LFO read (the
// jet) and mixed with the dry input (delayed in tape mode and for the sinc read's latency). All
// channels share one LFO phase, channel k shifted by k x the phase difference. Prepare allocates
// (line sizes); Process never does.

#include "dsp/kernels/zp_saturator.h"
#include "products/common/zp_swept_lines.h"

#include <cstdint>

struct ZpFlangerSettings
{
    int32_t mode = 0;              // 0 default, 1 tape
    double depth = 1.0;            // -2 .. 2: wet = depth in -1 .. 1, dry = min(1, 2 - |depth|)
    double range = 0.0008;         // seconds
    double rate = 0.2;             // Hz
    double feedback = 0.0;         // limited to +-0.99
    double phaseDifference = 0.0;  // cycles per channel
    double delay = 0.0;            // seconds
    double minFrequency = 40.0;    // Hz
    double maxFrequency = 20000.0; // Hz
    double jet = 0.0;              // -1 .. 1
    double jetPhase = 0.0;         // cycles
    double saturation = 0.0;       // 0 .. 1
    bool sinc = false;
};

// Per-block linear ramps of the values that move without a new preparation: start and step per
// sample of the depth, the jet, the jet phase and the feedback.
struct ZpFlangerRamps
{
    double depth = 1.0, depthStep = 0.0;
    double jet = 0.0, jetStep = 0.0;
    double jetPhase = 0.0, jetPhaseStep = 0.0;
    double feedback = 0.0, feedbackStep = 0.0;
};

class ZpFlangerProcessor : public ZpSweptLines
{
public:
    // The LFO's one-period table; it must outlive the processor.
    explicit ZpFlangerProcessor(const float* lfoTable) : ZpSweptLines(lfoTable) {}

    // Clears every line and filter history, starts the range at its next target and sets up the
    // saturator (rational curve, amount 0, even term 1).
    void Init(int32_t channels, double sampleRate);
    // Derived state from the settings; nothing before Init gave a positive rate. A change of the
    // read (sinc or cubic) starts over as Init does, since the lines change their layout. Returns
    // true when the latency changed (the host is to be told).
    bool Prepare(const ZpFlangerSettings& settings);
    // inputs may equal outputs (each input sample is read before its output is written). Without
    // ramps the settings' depth, jet, jet phase and feedback hold for the block.
    void Process(const float* const* inputs, float* const* outputs, int32_t count);
    void Process(const float* const* inputs, float* const* outputs, int32_t count, const ZpFlangerRamps& ramps);
    // Lines, delays and filter histories back to silence; the settings and the sweep kept.
    void ClearState();

    // Samples of latency: 18 with the sinc read, else 0.
    int32_t GetLatency() const { return mSettings.sinc ? 18 : 0; }
    // The LFO's rate in cycles per sample.
    double GetRate() const { return mIncrement; }
    void SetRate(double rate) { mIncrement = rate; }
    double* RateAddress() { return &mIncrement; }
    double GetRange() const { return mSweep; }
    double GetRangeTarget() const { return mTarget; }

private:
    struct Section
    {
        double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0; // a1, a2 negated: y = ... + a1 y1 + a2 y2
    };
    struct History
    {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    static double Run(const Section& s, History& h, double in);
    double Lfo(double phase) const;
    // The block of kWidth channels (one, or a pair side by side), specialised on the read and the
    // stages in use; returns the range and its step after the block.
    template <bool kSinc, bool kRamps, bool kJet, bool kSaturate, int kWidth>
    void Channels(int32_t first, const float* const* inputs, float* const* outputs, int32_t count,
                  const ZpFlangerRamps& ramps, double& range, double& step);
    // Channels<..., 2> in two SSE2 lanes, with the same operations in the same order (the same
    // result to the bit): per chunk, first the stages that do not read the line (the LFO, the
    // pre-delay, the filters, the saturation, the dry path, the ramps), then the line's loop.
    template <bool kSinc, bool kRamps, bool kJet, bool kSaturate>
    void PairSSE2(int32_t first, const float* const* inputs, float* const* outputs, int32_t count,
                  const ZpFlangerRamps& ramps, double& range, double& step);
    // True when the pair body can run channels first and first + 1 for this block: their LFO
    // phases (the jet's too) stay from 0 to well below 2^31 table steps, and the lines are sized.
    bool PairFits(int32_t first, int32_t count, const ZpFlangerRamps& ramps, bool jet) const;

    ZpFlangerSettings mSettings;
    double mMaxDepth = 0.0;
    bool mDryDelayed = false;
    Section mLowPass, mHighPass;
    History mLowHistory[kMaxChannels], mHighHistory[kMaxChannels];
    ZpSaturator mSaturator;
    double mEven = 0.0;
    ZpAudioFilters::Delay<float> mPreDelay[kMaxChannels];
    ZpAudioFilters::Delay<float> mDry[kMaxChannels];
};
