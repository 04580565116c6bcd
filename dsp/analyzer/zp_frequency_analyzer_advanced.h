#pragma once
// The audio side of the analyzer that products embed: its settings, the two analyses (main and
// second channel), feeding by channel mode, reset and the prefilter curve. The graphs and windows
// build on it in the GUI layers.

#include "dsp/analyzer/zp_analyzer_settings.h"
#include "dsp/analyzer/zp_frequency_analyzer.h"

class ZpSpectralAnalyzerAdvancedEngine : public ZpSpectralAnalyzer
{
public:
    ZpSpectralAnalyzerAdvancedEngine();
    ~ZpSpectralAnalyzerAdvancedEngine() override;

    // The product's processing lock; none (the default) locks nothing. Set before InitProcessing.
    void SetOwnerLock(ZpSynchronizer* lock) { mOwnerLock = lock; }
    ZpSynchronizer* GetOwnerLock() const { return mOwnerLock; }

    // Under the owner lock: the settings are clamped, the engine set up for the rate and (full) the
    // analyses configured, with the averaging rings made before the lock is taken; the prefilter
    // curve is recomputed. Not on the audio thread, nor inside the owner lock where a block would
    // wait for the allocations.
    void InitProcessing(double hostRate, bool full);
    // Audio thread, inside the owner lock: never allocates. Fed only while the analyzer or the
    // sonogram is on, a display exists and Freeze is off.
    void AddSamples(const float* const* channels, int count, int channelCount);
    void AddSilence(int count);
    void ResetAnalyses();
    // Multiplies a display spectrum by the prefilter curve when it is active.
    void ApplyPrefilter(float* spectrum) override;

    // Whether a graph editor shows the analysis (set by the GUI); nothing is fed without one.
    void SetDisplayPresent(bool present) { mDisplayPresent = present; }
    bool IsActive(int type) const { return type >= 0 && type < kTypes && mActive[type]; }
    int GetActiveChannelMode() const { return mActiveChannelMode; }
    bool IsPrefilterActive() const { return mPrefilterActive; }
    const float* GetPrefilterCurve() const { return mPrefilterCurve; }

    ZpAnalyzerSettings settings;
    Analysis mainAnalysis;
    Analysis secondAnalysis;

protected:
    // The prefilter envelope in dB at x = log10 of the frequency; flat at 0 dB unless overridden.
    virtual double PrefilterEnvelopeDb(double x) const;
    virtual bool PrefilterEnvelopeIsFlat() const { return true; }

private:
    bool IsFed() const;
    static AnalysisConfig ConfigFor(const ZpAnalyzerSettings& s);

    ZpSynchronizer* mOwnerLock = nullptr;
    bool mDisplayPresent = false;
    bool mActive[kTypes] = {};
    int mActiveChannelMode = kZpAnalyzerMix;
    bool mPrefilterActive = false;
    float mPrefilterCurve[kPoints] = {};
    static constexpr int kMixChunk = 1024;
    float mMix[kMixChunk] = {};
};
