/*
 * Renders the vibrato by reading each channel's delay line at a distance that an LFO table moves,
 * with an optional tremolo on what was read. Init sizes the lines for the sample rate, Prepare
 * turns settings into an LFO increment and a depth target, and Process runs Channel for each
 * channel. The channels start a block from the same LFO phase and depth, so they glide alike. Init
 * must come before Prepare, which divides by the sample rate.
 */
#include "products/zp_vibrato/zp_vibrato_processor.h"

#include "dsp/kernels/zp_signal_shapes.h"

#include <cmath>

void ZpVibratoProcessor::Init(int32_t channels, double sampleRate)
{
    mChannels = channels < 0 ? 0 : (channels > kMaxChannels ? kMaxChannels : channels);
    mSampleRate = sampleRate;
    // Truncated: 48000 Hz gives 217.69, so 217, and lines of 2 x 217 + 39 = 473 samples. The read
    // offset swings over twice the depth; the margin is room beyond that.
    mMaxDepth = sampleRate > 0.0 ? static_cast<int32_t>(sampleRate * kDepthPerRate) : 0;
    const int32_t length = 2 * mMaxDepth + ZpAudioFilters::Vibrato<float>::kSincMargin;
    for (int32_t c = 0; c < mChannels; c++)
    {
        ZpAudioFilters::Vibrato<float>& line = mLines[c];
        line.Margin = ZpAudioFilters::Vibrato<float>::kSincMargin;
        line.HalfLength = length / 2.0;
        line.Resize(length);
        line.Sinc = true;
        line.Center = mMaxDepth;
        line.Clear();
    }
    mTarget = 0.0;
    // Zero marks a depth not yet started; Prepare then jumps to the target instead of gliding.
    mSweep = 0.0;
}

bool ZpVibratoProcessor::Prepare(const ZpVibratoSettings& settings)
{
    // Taken before the settings change, because GetLatency depends on the sinc switch as well as
    // the depth.
    const int32_t latency = GetLatency();
    if (!TakeSettings(*this, mSettings, settings))
        return false;
    mIncrement = settings.rate / mSampleRate;
    const double d = mSampleRate * kDepthPerRate * settings.depth;
    // The floor of 1 keeps a prepared depth from being mistaken for the zero that marks a fresh
    // start.
    mTarget = std::fmax(1.0, std::fmin(d, static_cast<double>(mMaxDepth)));
    if (mSweep == 0.0)
    {
        mSweep = mTarget;
        mStep = 0.0;
    }
    else
        mStep = std::fmax(-0.01, std::fmin(0.01, mTarget - mSweep));
    return GetLatency() != latency;
}

void ZpVibratoProcessor::Process(const float* const* inputs, float* const* outputs, int32_t count)
{
    ZpVibratoRamps ramps;
    ramps.tremolo = mSettings.tremolo;
    ramps.tremoloPhase = mSettings.tremoloPhase;
    Process(inputs, outputs, count, ramps);
}

template <bool kSinc, bool kTremolo>
void ZpVibratoProcessor::Channel(int32_t k, const float* in, float* out, int32_t count, const ZpVibratoRamps& ramps,
                                 double& depth, double& step)
{
    const double pd = mSettings.phaseDifference;
    const bool invert = mSettings.tremoloInvert;
    // For a negative difference the added term keeps the start from going below zero up to k = 8:
    // at -0.25, channel 3 gets 2 - 0.75 = 1.25. It shifts all channels equally, so their spacing
    // holds.
    double phase = mPhase + (pd < 0.0 ? -8.0 * pd : 0.0) + k * pd;
    double td = ramps.tremolo, tp = ramps.tremoloPhase;
    depth = mSweep;
    step = mStep;
    const double target = mTarget, increment = mIncrement;
    ZpAudioFilters::Vibrato<float>& line = mLines[k];
    for (int32_t i = 0; i < count; i++)
    {
        // An LFO value of 1 gives offset 0, and -1 gives -2 x depth.
        const double offset = (ZpSignalTableValue(mLfo, phase) - 1.0) * depth;
        Glide(depth, step, target);
        phase += increment;
        double y = kSinc ? line.ReadSincAt(offset) : line.ReadCubicAt(offset);
        if constexpr (kTremolo)
        {
            const double v = (ZpSignalTableValue(mLfo, phase + tp) + 1.0) * 0.5;
            // With td 0.5 the gain runs from 0.5 at v = 0 to 1 at v = 1, and inverted from 1 down
            // to 0.5.
            y *= invert ? 1.0 - td * v : 1.0 + td * (v - 1.0);
            td += ramps.tremoloStep;
            tp += ramps.tremoloPhaseStep;
        }
        // Saved before the output is written, since both may be the same buffer.
        const float x = in[i];
        out[i] = static_cast<float>(y);
        line.Write(x);
    }
}

void ZpVibratoProcessor::Process(const float* const* inputs, float* const* outputs, int32_t count,
                                 const ZpVibratoRamps& ramps)
{
    if (!(mSampleRate > 0.0) || count <= 0)
        return;
    // The step counts too, or a fade-in starting at zero would be skipped.
    const bool tremolo = std::abs(ramps.tremolo) >= 1e-50 || std::abs(ramps.tremoloStep) >= 1e-50;
    ProcessChannels(count, [&](int32_t k, double& depth, double& step) {
        if (mSettings.sinc)
            tremolo ? Channel<true, true>(k, inputs[k], outputs[k], count, ramps, depth, step)
                    : Channel<true, false>(k, inputs[k], outputs[k], count, ramps, depth, step);
        else
            tremolo ? Channel<false, true>(k, inputs[k], outputs[k], count, ramps, depth, step)
                    : Channel<false, false>(k, inputs[k], outputs[k], count, ramps, depth, step);
    });
}
