#pragma once
// What the flanger's and the vibrato's processors share: channels of modulated lines read at
// offsets one LFO phase sweeps (channel k shifted by k x the phase difference), a swept amount (the
// flanger's range, the vibrato's depth) that glides from block to block towards its target, and
// the block's end, which keeps the glide and moves the phase on.

#include "products/common/zp_delay_line.h"

#include <cmath>
#include <cstdint>

class ZpSweptLines
{
public:
    static constexpr int32_t kMaxChannels = 8;

    // The LFO's one-period table (8192 + 1 floats, values in -1 .. 1); the owner keeps it alive.
    explicit ZpSweptLines(const float* lfoTable) : mLfo(lfoTable) {}

    // The LFO moved on by count samples, as a block would.
    void Skip(int32_t count) { mPhase = std::fmod(mPhase + count * mIncrement, 1.0); }
    // Every line holds silence (below 1e-20).
    bool IsSilent() const { return ZpAudioFilters::AllBelow(mLines, mChannels, 1e-20f); }
    // The lines back to silence, their lengths kept.
    void ClearLines()
    {
        for (int32_t c = 0; c < mChannels; c++)
            mLines[c].Clear();
    }
    double GetPhase() const { return mPhase; }
    void SetPhase(double phase) { mPhase = phase; }
    double* PhaseAddress() { return &mPhase; }
    // LFO cycles per sample (tempo synchronisation replaces it per block).
    double GetIncrement() const { return mIncrement; }
    double* IncrementAddress() { return &mIncrement; }
    const ZpAudioFilters::Vibrato<float>& GetLine(int32_t channel) const { return mLines[channel]; }

protected:
    // The start of a processor's Prepare: false before Init gave a positive rate. A change of the
    // read (sinc or cubic) starts over as Init does, since the lines change their layout; then the
    // settings are the processor's.
    template <class Processor, class Settings>
    bool TakeSettings(Processor& processor, Settings& held, const Settings& settings)
    {
        if (!(mSampleRate > 0.0))
            return false;
        if (mPrepared && settings.sinc != held.sinc)
            processor.Init(mChannels, mSampleRate);
        mPrepared = true;
        held = settings;
        return true;
    }
    // body(channel, sweep, step) for every channel; the sweep and step the bodies leave are the
    // next block's. Then the block's end.
    template <class Body>
    void ProcessChannels(int32_t count, Body&& body)
    {
        double sweep = mSweep, step = mStep;
        for (int32_t c = 0; c < mChannels; c++)
            body(c, sweep, step);
        mSweep = sweep;
        mStep = step;
        Skip(count);
    }

    // As ProcessChannels, with body(first, width, sweep, step) given the channels in pairs (width
    // 2) and a last odd one alone (width 1).
    template <class Body>
    void ProcessChannelPairs(int32_t count, Body&& body)
    {
        double sweep = mSweep, step = mStep;
        int32_t c = 0;
        for (; c + 1 < mChannels; c += 2)
            body(c, 2, sweep, step);
        for (; c < mChannels; c++)
            body(c, 1, sweep, step);
        mSweep = sweep;
        mStep = step;
        Skip(count);
    }

    // One sample of the glide: the sweep moves by step and, once it reaches or passes the target,
    // stays there (step 0).
    static void Glide(double& sweep, double& step, double target)
    {
        if (step != 0.0)
        {
            sweep += step;
            if ((step > 0.0 && sweep >= target) || (step <= 0.0 && sweep < target))
            {
                sweep = target;
                step = 0.0;
            }
        }
    }

    const float* mLfo;
    int32_t mChannels = 0;
    double mSampleRate = 0.0;
    double mPhase = 0.0;
    double mIncrement = 0.0; // cycles per sample
    double mSweep = 0.0, mTarget = 0.0, mStep = 0.0;
    bool mPrepared = false;
    ZpAudioFilters::Vibrato<float> mLines[kMaxChannels];
};
