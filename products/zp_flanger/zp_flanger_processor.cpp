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
    mSweep = 0.0;
    mEven = 1.0;
    mSaturator.Setup(5, 0.0);
}

bool ZpFlangerProcessor::Prepare(const ZpFlangerSettings& settings)
{
    const int32_t latency = GetLatency();
    if (!TakeSettings(*this, mSettings, settings))
        return false;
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
    mIncrement = settings.rate / fs;
    double target = fs * settings.range;
    target = std::fmin(target, mMaxDepth) < 1.0 || !(target == target) ? 1.0 : std::fmin(target, mMaxDepth);
    mTarget = target;
    if (mSweep == 0.0)
    {
        mSweep = target;
        mStep = 0.0;
    }
    else
        mStep = Limit(target - mSweep, -0.01, 0.01);
    int32_t preDelay = static_cast<int32_t>(Limit(settings.delay, 0.0, 1.0) * fs);
    const int32_t tape = settings.mode == 1 ? static_cast<int32_t>(mSweep / 2.0) : 0;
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
    ZpFlangerRamps ramps;
    ramps.depth = mSettings.depth;
    ramps.jet = mSettings.jet;
    ramps.jetPhase = mSettings.jetPhase;
    ramps.feedback = mSettings.feedback;
    Process(inputs, outputs, count, ramps);
}

template <bool kSinc, bool kRamps, bool kJet, bool kSaturate>
void ZpFlangerProcessor::Channel(int32_t c, const float* in, float* out, int32_t count, const ZpFlangerRamps& ramps,
                                 double& range, double& step)
{
    const ZpFlangerSettings& p = mSettings;
    const double pd = p.phaseDifference;
    double phase = mPhase + (pd < 0.0 ? -8.0 * pd : 0.0) + c * pd;
    const double s = Limit(p.saturation, 0.0, 1.0);
    const bool dryDelayed = mDryDelayed;
    const double rate = mIncrement, target = mTarget;
    range = mSweep;
    step = mStep;
    double depth = ramps.depth, jet = ramps.jet, jetPhase = ramps.jetPhase, feedback = ramps.feedback;
    double wet = Limit(depth, -1.0, 1.0), dryGain = std::fmin(1.0, 2.0 - std::fabs(depth));
    double loop = ZpFlangerFeedback(feedback);
    ZpAudioFilters::Vibrato<float>& line = mLines[c];
    ZpAudioFilters::Delay<float>& preDelay = mPreDelay[c];
    ZpAudioFilters::Delay<float>& dryLine = mDry[c];
    History& low = mLowHistory[c];
    History& high = mHighHistory[c];
    for (int32_t i = 0; i < count; i++)
    {
        const double x = (Lfo(phase) - 1.0) * range;
        phase += rate;
        if (step != 0.0)
        {
            range += step;
            if ((step > 0.0 && range >= target) || (step <= 0.0 && range < target))
            {
                range = target;
                step = 0.0;
            }
        }
        double gain = 1.0;
        if constexpr (kJet)
        {
            const double l = (Lfo(phase + jetPhase) + 1.0) * 0.5;
            gain = jet >= 0.0 ? 1.0 + jet * (l - 1.0) : 1.0 + jet * l;
        }
        const double r = kSinc ? line.ReadSincAt(x) : line.ReadCubicAt(x);
        const float sample = in[i];
        const double d = preDelay.Process(sample);
        const double f = Run(mHighPass, high, Run(mLowPass, low, d));
        double e = f;
        if constexpr (kSaturate)
            e = ZpFlangerSaturate(mSaturator, mEven, s, f);
        line.Write(static_cast<float>(e + static_cast<float>(loop * r)));
        if constexpr (kRamps)
        {
            wet = Limit(depth, -1.0, 1.0);
            dryGain = std::fmin(1.0, 2.0 - std::fabs(depth));
        }
        const double dry = dryDelayed ? dryLine.Process(sample) : sample;
        out[i] = static_cast<float>(wet * gain * r + dryGain * dry);
        if constexpr (kRamps)
        {
            depth += ramps.depthStep;
            jet += ramps.jetStep;
            jetPhase += ramps.jetPhaseStep;
            feedback += ramps.feedbackStep;
            loop = ZpFlangerFeedback(feedback);
        }
    }
}

void ZpFlangerProcessor::Process(const float* const* inputs, float* const* outputs, int32_t count,
                                 const ZpFlangerRamps& ramps)
{
    if (!(mSampleRate > 0.0) || count <= 0)
        return;
    const bool saturating = std::fabs(Limit(mSettings.saturation, 0.0, 1.0)) >= 1e-50;
    const bool jet = std::fabs(ramps.jet) >= 1e-50 || std::fabs(ramps.jetStep) >= 1e-50;
    const bool moving = ramps.depthStep != 0.0 || ramps.jetStep != 0.0 || ramps.jetPhaseStep != 0.0 ||
                        ramps.feedbackStep != 0.0;
    using Body = void (ZpFlangerProcessor::*)(int32_t, const float*, float*, int32_t, const ZpFlangerRamps&, double&,
                                               double&);
    // Indexed by sinc, ramps, jet, saturation (one bit each).
    static constexpr Body kBodies[16] = {
        &ZpFlangerProcessor::Channel<false, false, false, false>, &ZpFlangerProcessor::Channel<false, false, false, true>,
        &ZpFlangerProcessor::Channel<false, false, true, false>,  &ZpFlangerProcessor::Channel<false, false, true, true>,
        &ZpFlangerProcessor::Channel<false, true, false, false>,  &ZpFlangerProcessor::Channel<false, true, false, true>,
        &ZpFlangerProcessor::Channel<false, true, true, false>,   &ZpFlangerProcessor::Channel<false, true, true, true>,
        &ZpFlangerProcessor::Channel<true, false, false, false>,  &ZpFlangerProcessor::Channel<true, false, false, true>,
        &ZpFlangerProcessor::Channel<true, false, true, false>,   &ZpFlangerProcessor::Channel<true, false, true, true>,
        &ZpFlangerProcessor::Channel<true, true, false, false>,   &ZpFlangerProcessor::Channel<true, true, false, true>,
        &ZpFlangerProcessor::Channel<true, true, true, false>,    &ZpFlangerProcessor::Channel<true, true, true, true>,
    };
    const Body body = kBodies[(mSettings.sinc ? 8 : 0) | (moving ? 4 : 0) | (jet ? 2 : 0) | (saturating ? 1 : 0)];
    ProcessChannels(count, [&](int32_t c, double& range, double& step) {
        (this->*body)(c, inputs[c], outputs[c], count, ramps, range, step);
    });
}

void ZpFlangerProcessor::ClearState()
{
    ClearLines();
    for (int32_t c = 0; c < mChannels; c++)
    {
        mPreDelay[c].Clear();
        mDry[c].Clear();
        mLowHistory[c] = History();
        mHighHistory[c] = History();
    }
}
