#include "products/zp_flanger/zp_flanger_processor.h"

#include "dsp/kernels/zp_biquad_filter.h"
#include "dsp/kernels/zp_signal_shapes.h"
#include "products/zp_flanger/zp_flanger_stages.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
const double kTiny = static_cast<double>(1e-15f);

double Limit(double v, double lo, double hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

void ZpFlangerProcessor::Init(int32_t channels, double sampleRate)
{
    mChannels = channels < 0 ? 0 : (channels > kMaxChannels ? kMaxChannels : channels);
    mSampleRate = sampleRate;
    mMaxDepth = sampleRate * 0.01;
    for (int32_t c = 0; c < mChannels; c++)
    {
        mLines[c].Clear();
        mPreDelay[c].Clear();
        mDry[c].Clear();
        mLowHistory[c] = History();
        mHighHistory[c] = History();
    }
    mTarget = 0.0;
    mRange = 0.0;
    mEven = 1.0;
    mSaturator.Setup(5, 0.0);
}

bool ZpFlangerProcessor::Prepare(const ZpFlangerSettings& settings)
{
    if (!(mSampleRate > 0.0))
        return false;
    const int32_t latency = GetLatency();
    if (mPrepared && settings.sinc != mSettings.sinc)
        Init(mChannels, mSampleRate);
    mPrepared = true;
    mSettings = settings;
    const double fs = mSampleRate;
    // High-pass, Q 0.7.
    {
        const double w = 2.0 * kPi * settings.minFrequency / fs;
        const double alpha = std::sin(w) / 1.4, a0 = 1.0 + alpha, cw = std::cos(w);
        mHighPass.b0 = (1.0 + cw) / 2.0 / a0 + kTiny;
        mHighPass.b2 = mHighPass.b0;
        mHighPass.b1 = -(1.0 + cw) / a0 + kTiny;
        mHighPass.a1 = 2.0 * cw / a0 + kTiny;
        mHighPass.a2 = -(1.0 - alpha) / a0 + kTiny;
    }
    {
        ZpBiquadFilter lowPass;
        lowPass.Design(kZpBiquadLowPass, 0.0, ZpFlangerLowPassFrequency(settings.maxFrequency, fs), fs, 0.7);
        const double* c = lowPass.GetCoefficients(); // b0, b2, -a2, b1, -a1
        mLowPass.b0 = c[0];
        mLowPass.b2 = c[1];
        mLowPass.a2 = c[2];
        mLowPass.b1 = c[3];
        mLowPass.a1 = c[4];
    }
    mRate = settings.rate / fs;
    double target = fs * settings.range;
    target = std::fmin(target, mMaxDepth) < 1.0 || !(target == target) ? 1.0 : std::fmin(target, mMaxDepth);
    mTarget = target;
    if (mRange == 0.0)
    {
        mRange = target;
        mStep = 0.0;
    }
    else
        mStep = Limit(target - mRange, -0.01, 0.01);
    int32_t preDelay = static_cast<int32_t>(Limit(settings.delay, 0.0, 1.0) * fs);
    const int32_t tape = settings.mode == 1 ? static_cast<int32_t>(mRange / 2.0) : 0;
    mDryDelayed = tape > 0 || settings.sinc;
    const int32_t margin = settings.sinc ? ZpAudioFilters::Vibrato<float>::kSincMargin
                                         : ZpAudioFilters::Vibrato<float>::kCubicMargin;
    const int32_t center = static_cast<int32_t>(mMaxDepth) + 1;
    const int32_t length = 2 * center + margin;
    for (int32_t c = 0; c < mChannels; c++)
    {
        mPreDelay[c].Resize(preDelay);
        ZpAudioFilters::Vibrato<float>& line = mLines[c];
        line.Margin = margin;
        line.HalfLength = length / 2.0;
        line.Resize(length);
        line.Center = center;
        line.Sinc = settings.sinc;
        mDry[c].Resize(tape + (settings.sinc ? 18 : 1));
    }
    return GetLatency() != latency;
}

double ZpFlangerProcessor::Run(const Section& s, History& h, double in)
{
    const double out = s.b0 * in + s.b1 * h.x1 + s.b2 * h.x2 + s.a1 * h.y1 + s.a2 * h.y2 + kTiny;
    h.x2 = h.x1;
    h.x1 = in;
    h.y2 = h.y1;
    h.y1 = out;
    return out;
}

double ZpFlangerProcessor::Lfo(double phase) const
{
    return ZpSignalTableValue(mLfo, phase);
}

void ZpFlangerProcessor::Process(const float* const* inputs, float* const* outputs, int32_t count)
{
    if (!(mSampleRate > 0.0) || count <= 0)
        return;
    const ZpFlangerSettings& p = mSettings;
    const double pd = p.phaseDifference;
    const double base = pd < 0.0 ? -8.0 * pd : 0.0;
    const double s = Limit(p.saturation, 0.0, 1.0);
    const bool saturating = std::fabs(s) >= 1e-50;
    const bool jetActive = std::fabs(p.jet) >= 1e-50;
    const double feedback = ZpFlangerFeedback(p.feedback);
    const double wet = Limit(p.depth, -1.0, 1.0), dryGain = std::fmin(1.0, 2.0 - std::fabs(p.depth));
    double range = mRange, step = mStep;
    for (int32_t c = 0; c < mChannels; c++)
    {
        double phase = mPhase + base + c * pd;
        range = mRange;
        step = mStep;
        ZpAudioFilters::Vibrato<float>& line = mLines[c];
        const float* in = inputs[c];
        float* out = outputs[c];
        for (int32_t i = 0; i < count; i++)
        {
            const double x = (Lfo(phase) - 1.0) * range;
            phase += mRate;
            if (step != 0.0)
            {
                range += step;
                if ((step > 0.0 && range >= mTarget) || (step <= 0.0 && range < mTarget))
                {
                    range = mTarget;
                    step = 0.0;
                }
            }
            double gain = 1.0;
            if (jetActive)
            {
                const double l = (Lfo(phase + p.jetPhase) + 1.0) * 0.5;
                gain = p.jet >= 0.0 ? 1.0 + p.jet * (l - 1.0) : 1.0 + p.jet * l;
            }
            const double r = p.sinc ? line.ReadSincAt(x) : line.ReadCubicAt(x);
            const float sample = in[i];
            const double d = mPreDelay[c].Process(sample);
            const double f = Run(mHighPass, mHighHistory[c], Run(mLowPass, mLowHistory[c], d));
            const double e = saturating ? ZpFlangerSaturate(mSaturator, mEven, s, f) : f;
            line.Write(static_cast<float>(e + static_cast<float>(feedback * r)));
            const double dry = mDryDelayed ? mDry[c].Process(sample) : sample;
            out[i] = static_cast<float>(wet * gain * r + dryGain * dry);
        }
    }
    mRange = range;
    mStep = step;
    Skip(count);
}

void ZpFlangerProcessor::Skip(int32_t count)
{
    mPhase = std::fmod(mPhase + count * mRate, 1.0);
}

bool ZpFlangerProcessor::IsSilent() const
{
    return ZpAudioFilters::AllBelow(mLines, mChannels, 1e-20f);
}
