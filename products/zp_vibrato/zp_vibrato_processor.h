#pragma once
// The vibrato's signal path: each channel is read from a short line at 20 + (1 - E) x depth samples
// behind its input, E the LFO's value (-1 .. 1), so the pitch bends by the delay's slope; an optional
// tremolo scales the read by a second LFO read at a phase offset. All channels share one LFO phase,
// channel k shifted by k x the phase difference. The depth glides at most 0.01 samples per sample.
// Init allocates (line sizes); Process never does.

#include "products/common/zp_swept_lines.h"

#include <cstdint>

struct ZpVibratoSettings
{
    double depth = 0.4;           // 0 .. 1 of the largest depth (200 samples at 44100 Hz)
    double rate = 4.0;            // Hz
    double phaseDifference = 0.0; // periods per channel
    double tremolo = 0.0;         // 0 .. 1
    double tremoloPhase = 0.0;    // periods
    bool tremoloInvert = false;
    bool sinc = false;
};

// Per-block linear ramps of the tremolo's depth and phase: start and step per sample.
struct ZpVibratoRamps
{
    double tremolo = 0.0, tremoloStep = 0.0;
    double tremoloPhase = 0.0, tremoloPhaseStep = 0.0;
};

class ZpVibratoProcessor : public ZpSweptLines
{
public:
    // Samples of the largest depth per sample of the rate: 200 at 44100 Hz.
    static constexpr double kDepthPerRate = 0.0045351473922902496;

    // The LFO's one-period table (8192 + 1 floats, values in -1 .. 1); the owner keeps it alive and
    // may point the processor at another table (the integrated shape) between blocks.
    explicit ZpVibratoProcessor(const float* lfoTable) : ZpSweptLines(lfoTable) {}
    void SetTable(const float* lfoTable) { mLfo = lfoTable; }
    // Read per block (the switch does not prepare anything).
    void SetTremoloInvert(bool invert) { mSettings.tremoloInvert = invert; }

    // Sizes and clears the lines (2 M + 39 samples, M the largest depth) and zeroes the depth.
    void Init(int32_t channels, double sampleRate);
    // A change of the read (sinc or cubic) starts over as Init does. Returns true when the latency
    // changed (the host is to be told).
    bool Prepare(const ZpVibratoSettings& settings);
    // inputs may equal outputs. Without ramps the settings' tremolo depth and phase hold.
    void Process(const float* const* inputs, float* const* outputs, int32_t count);
    void Process(const float* const* inputs, float* const* outputs, int32_t count, const ZpVibratoRamps& ramps);

    // (18 with the sinc read) + the current depth, truncated.
    int32_t GetLatency() const { return static_cast<int32_t>((mSettings.sinc ? 18.0 : 0.0) + mSweep); }
    int32_t GetTailSize() const { return mChannels > 0 ? mLines[0].GetLength() : 0; }
    int32_t GetMaxDepth() const { return mMaxDepth; }
    double GetDepth() const { return mSweep; }

private:
    template <bool kSinc, bool kTremolo>
    void Channel(int32_t k, const float* in, float* out, int32_t count, const ZpVibratoRamps& ramps, double& depth,
                 double& step);

    ZpVibratoSettings mSettings;
    int32_t mMaxDepth = 0;
};
