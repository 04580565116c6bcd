#include "products/zp_vibrato/zp_vibrato_processor.h"

#include "dsp/kernels/zp_signal_shapes.h"

#include <cmath>

void ZpVibratoProcessor::Init(int32_t channels, double sampleRate)
{
    mChannels = channels < 0 ? 0 : (channels > kMaxChannels ? kMaxChannels : channels);
    mSampleRate = sampleRate;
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
    mDepth = 0.0;
}

bool ZpVibratoProcessor::Prepare(const ZpVibratoSettings& settings)
{
    if (!(mSampleRate > 0.0))
        return false;
    const int32_t latency = GetLatency();
    if (mPrepared && settings.sinc != mSettings.sinc)
        Init(mChannels, mSampleRate);
    mPrepared = true;
    mSettings = settings;
    mIncrement = settings.rate / mSampleRate;
    const double d = mSampleRate * kDepthPerRate * settings.depth;
    mTarget = std::fmax(1.0, std::fmin(d, static_cast<double>(mMaxDepth)));
    if (mDepth == 0.0)
    {
        mDepth = mTarget;
        mStep = 0.0;
    }
    else
        mStep = std::fmax(-0.01, std::fmin(0.01, mTarget - mDepth));
    return GetLatency() != latency;
}

void ZpVibratoProcessor::Process(const float* const* inputs, float* const* outputs, int32_t count)
{
    if (!(mSampleRate > 0.0) || count <= 0)
        return;
    const ZpVibratoSettings& p = mSettings;
    const double pd = p.phaseDifference;
    const double base = pd < 0.0 ? -8.0 * pd : 0.0;
    const bool tremolo = std::fabs(p.tremolo) >= 1e-50;
    double depth = mDepth, step = mStep;
    for (int32_t k = 0; k < mChannels; k++)
    {
        double phase = mPhase + base + k * pd;
        depth = mDepth;
        step = mStep;
        ZpAudioFilters::Vibrato<float>& line = mLines[k];
        const float* in = inputs[k];
        float* out = outputs[k];
        for (int32_t i = 0; i < count; i++)
        {
            const double offset = (ZpSignalTableValue(mLfo, phase) - 1.0) * depth;
            if (step != 0.0)
            {
                depth += step;
                if ((step > 0.0 && depth >= mTarget) || (step <= 0.0 && depth < mTarget))
                {
                    depth = mTarget;
                    step = 0.0;
                }
            }
            phase += mIncrement;
            double y = p.sinc ? line.ReadSincAt(offset) : line.ReadCubicAt(offset);
            if (tremolo)
            {
                const double v = (ZpSignalTableValue(mLfo, phase + p.tremoloPhase) + 1.0) * 0.5;
                y *= p.tremoloInvert ? 1.0 - p.tremolo * v : 1.0 + p.tremolo * (v - 1.0);
            }
            const float x = in[i];
            out[i] = static_cast<float>(y);
            line.Write(x);
        }
    }
    mDepth = depth;
    mStep = step;
    Skip(count);
}

void ZpVibratoProcessor::Skip(int32_t count)
{
    mPhase = std::fmod(mPhase + count * mIncrement, 1.0);
}

bool ZpVibratoProcessor::IsSilent() const
{
    return ZpAudioFilters::AllBelow(mLines, mChannels, 1e-20f);
}
