/*
 * Runs the audio side of the analyzer: InitProcessing turns the settings into an engine set-up, a
 * prefilter curve and configured analyses, and AddSamples then routes each block to one or both of
 * them. The channel mode and active types are copied from the settings at a full set-up, so
 * feeding follows what was configured rather than later edits. The owner lock keeps set-up and
 * reset apart from a block that holds the same lock.
 */
#include "dsp/analyzer/zp_frequency_analyzer_advanced.h"

#include "dsp/kernels/zp_vector_kernels.h"

#include <algorithm>
#include <cmath>

ZpSpectralAnalyzerAdvancedEngine::ZpSpectralAnalyzerAdvancedEngine()
{
    std::fill(std::begin(mPrefilterCurve), std::end(mPrefilterCurve), 1.0f);
}

ZpSpectralAnalyzerAdvancedEngine::~ZpSpectralAnalyzerAdvancedEngine() = default;

double ZpSpectralAnalyzerAdvancedEngine::PrefilterEnvelopeDb(double) const
{
    return 0.0;
}

void ZpSpectralAnalyzerAdvancedEngine::InitProcessing(double hostRate, bool full)
{
    // The averaging rings are made first, from the settings as they will read, and only put in
    // place under the owner lock: a block waits for the set-up, not for the allocations.
    RingStock stock;
    // Works on a clamped copy, because the live settings are clamped only under the lock.
    // Left-and-right mode feeds two analyses, so the stock then needs two sets of rings.
    if (full)
    {
        ZpAnalyzerSettings next = settings;
        next.Clamp();
        if (next.enabled || next.sonogramEnabled)
        {
            const AnalysisConfig config = ConfigFor(next);
            PrepareRings(stock, hostRate, next.GetFFTSize(), config);
            if (next.channelMode == kZpAnalyzerLeftAndRight)
                PrepareRings(stock, hostRate, next.GetFFTSize(), config);
        }
    }
    // Declared after the stock and so destroyed before it: the lock is released first, and the
    // replaced rings left in the stock are freed outside it.
    ZpOptionalLockGuard guard(mOwnerLock);
    settings.Clamp();
    Setup(hostRate, settings.GetFFTSize(), 20000);
    floorDb = settings.resolutiondB;
    const bool on = settings.enabled || settings.sonogramEnabled;
    if (on)
    {
        mPrefilterActive = !(settings.prefilterDepth > 1e-20 && PrefilterEnvelopeIsFlat());
        if (mPrefilterActive)
        {
            const double low = std::log10(20.0);
            const double step = (std::log10(20000.0) - low) / kPoints;
            for (int k = 0; k < kPoints; ++k)
            {
                const double db = PrefilterEnvelopeDb(low + k * step);
                // 0.115129255 is ln(10)/20, turning dB into a natural exponent. A positive
                // envelope attenuates: 6 dB at depth 1 gives exp(-0.691), about 0.50.
                const double gain = std::exp(-db * settings.prefilterDepth * 0.115129255);
                // The cap keeps the value within float range; an infinite or NaN gain leaves its
                // point unchanged.
                mPrefilterCurve[k] = std::isfinite(gain) ? static_cast<float>(std::min(gain, 1e30)) : 1.0f;
            }
        }
    }
    if (!full)
        return;
    const AnalysisConfig config = ConfigFor(settings);
    for (int t = 0; t < kTypes; ++t)
        mActive[t] = settings.enabled && settings.processors[t].enabled;
    mActiveChannelMode = settings.channelMode;
    if (on)
    {
        ConfigureAnalysis(mainAnalysis, config, &stock);
        if (mActiveChannelMode == kZpAnalyzerLeftAndRight)
            ConfigureAnalysis(secondAnalysis, config, &stock);
    }
}

ZpSpectralAnalyzerAdvancedEngine::AnalysisConfig ZpSpectralAnalyzerAdvancedEngine::ConfigFor(
    const ZpAnalyzerSettings& s)
{
    AnalysisConfig config;
    config.averageLength = s.averageLength;
    config.overlapFraction = s.GetOverlapFraction();
    config.superResolution = s.superResolution;
    config.logMagnitudes = true;
    for (int t = 0; t < kTypes; ++t)
        config.processorEnabled[t] = s.enabled && s.processors[t].enabled;
    // Type 0, the sliding average, also runs for the sonogram alone; mActive leaves that case out,
    // so IsActive(0) then stays false.
    if (s.sonogramEnabled)
        config.processorEnabled[0] = true;
    return config;
}

bool ZpSpectralAnalyzerAdvancedEngine::IsFed() const
{
    return (settings.enabled || settings.sonogramEnabled) && mDisplayPresent && !settings.freeze;
}

void ZpSpectralAnalyzerAdvancedEngine::AddSamples(const float* const* channels, int count, int channelCount)
{
    if (!IsFed() || channels == nullptr || count <= 0 || channelCount <= 0 || channels[0] == nullptr)
        return;
    // With a single channel the mode is ignored and only the main analysis is fed.
    if (channelCount == 1 || channels[1] == nullptr)
    {
        FeedAnalysis(mainAnalysis, channels[0], count);
        return;
    }
    switch (mActiveChannelMode)
    {
    case kZpAnalyzerLeft:
        FeedAnalysis(mainAnalysis, channels[0], count);
        break;
    case kZpAnalyzerRight:
        FeedAnalysis(mainAnalysis, channels[1], count);
        break;
    case kZpAnalyzerLeftAndRight:
        FeedAnalysis(mainAnalysis, channels[0], count);
        FeedAnalysis(secondAnalysis, channels[1], count);
        break;
    default:
        // The mix goes through the fixed mMix buffer, so nothing is allocated: 2500 samples pass
        // as 1024, 1024 and 452.
        for (int at = 0; at < count; at += kMixChunk)
        {
            const int chunk = std::min(kMixChunk, count - at);
            VectorMix(mMix, channels[0] + at, 0.5f, channels[1] + at, 0.5f, chunk);
            FeedAnalysis(mainAnalysis, mMix, chunk);
        }
        break;
    }
}

void ZpSpectralAnalyzerAdvancedEngine::AddSilence(int count)
{
    if (!IsFed() || count <= 0)
        return;
    FeedSilence(mainAnalysis, count);
    if (mActiveChannelMode == kZpAnalyzerLeftAndRight)
        FeedSilence(secondAnalysis, count);
}

void ZpSpectralAnalyzerAdvancedEngine::ResetAnalyses()
{
    ZpOptionalLockGuard guard(mOwnerLock);
    ResetAnalysis(mainAnalysis);
    ResetAnalysis(secondAnalysis);
}

void ZpSpectralAnalyzerAdvancedEngine::ApplyPrefilter(float* spectrum)
{
    if ((settings.enabled || settings.sonogramEnabled) && mPrefilterActive)
        VectorMultiply(spectrum, spectrum, mPrefilterCurve, kPoints);
}
