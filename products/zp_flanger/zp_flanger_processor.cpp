/*
 * Mixes each channel with a copy of itself read from a delay line at a distance that an LFO
 * sweeps. Init reserves the buffers, Prepare turns the settings into coefficients, line lengths
 * and a target for the sweep, and Process picks a variant of the sample loop and runs it over
 * single channels or pairs. In that loop the input passes pre-delay, low-pass, high-pass and
 * optional saturation, then enters the line together with the feedback. Prepare changes what
 * Process reads, so the two must not overlap, and both need Init first.
 */
#include "products/zp_flanger/zp_flanger_processor.h"

#include "core/zp_library.h"
#include "dsp/kernels/zp_biquad_filter.h"
#include "dsp/kernels/zp_signal_shapes.h"
#include "products/zp_flanger/zp_flanger_stages.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Added to the filter output so that a recursion fading into silence does not sink into denormal
// numbers, which are slow on many CPUs.
const double kTiny = static_cast<double>(1e-15f);

// A non-number comes back unchanged, as both comparisons are false.
double Limit(double v, double lo, double hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

void ZpFlangerProcessor::Init(int32_t channels, double sampleRate)
{
    mChannels = channels < 0 ? 0 : (channels > kMaxChannels ? kMaxChannels : channels);
    mSampleRate = sampleRate;
    // The largest range in samples, 10 ms: 441 at 44100 Hz.
    mMaxDepth = sampleRate * 0.01;
    // Room for the longest lines the settings can ask for: an edit's Prepare, under the processing
    // lock, allocates nothing.
    const int32_t center = static_cast<int32_t>(mMaxDepth) + 1;
    for (int32_t c = 0; c < mChannels; c++)
    {
        mLines[c].Reserve(2 * center + ZpAudioFilters::Vibrato<float>::kSincMargin);
        mPreDelay[c].Reserve(static_cast<int32_t>(sampleRate) + 1);
        // Prepare asks for at most half the largest range plus 18: 220 + 18 samples at 44100 Hz,
        // where this reserves 221 + 18.
        mDry[c].Reserve(center / 2 + 18);
        mLines[c].Clear();
        mPreDelay[c].Clear();
        mDry[c].Clear();
        mLowHistory[c] = History();
        mHighHistory[c] = History();
    }
    mTarget = 0.0;
    // Prepare takes a zero sweep as not yet set and jumps to its target instead of gliding there.
    mSweep = 0.0;
    mEven = 1.0;
    mSaturator.Setup(5, 0.0);
}

bool ZpFlangerProcessor::Prepare(const ZpFlangerSettings& settings)
{
    // Read before TakeSettings replaces the settings, because the result tells whether the latency
    // changed.
    const int32_t latency = GetLatency();
    if (!TakeSettings(*this, mSettings, settings))
        return false;
    const double fs = mSampleRate;
    // High-pass, Q 0.7.
    {
        const double w = 2.0 * kPi * settings.minFrequency / fs;
        const double alpha = std::sin(w) / 1.4, a0 = 1.0 + alpha, cw = std::cos(w);
        // The three feed-forward terms add up to zero apart from kTiny, which removes a constant
        // offset. The feedback terms are stored with their sign turned, since Run adds every
        // product.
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
    // Cycles per sample: 0.2 Hz at 44100 Hz takes 220500 samples for one cycle.
    mIncrement = settings.rate / fs;
    double target = fs * settings.range;
    // std::fmin drops a non-number and returns mMaxDepth, so only the comparison of target with
    // itself sends that case to 1. The target is thus at least 1 and can't be mistaken for the
    // unset sweep of 0.
    target = std::fmin(target, mMaxDepth) < 1.0 || !(target == target) ? 1.0 : std::fmin(target, mMaxDepth);
    mTarget = target;
    // A first range applies at once. Later ones are approached by at most 0.01 sample per sample,
    // as a jump of the read position would click: from 35.28 to 70.56 the step is 0.01, for a
    // remaining distance of 0.004 it is 0.004.
    if (mSweep == 0.0)
    {
        mSweep = target;
        mStep = 0.0;
    }
    else
        mStep = Limit(target - mSweep, -0.01, 0.01);
    int32_t preDelay = static_cast<int32_t>(Limit(settings.delay, 0.0, 1.0) * fs);
    // Tape mode delays the dry signal by half the current range, so that the wet read can run
    // ahead of it as well as behind: a sweep of 35.28 gives 17 samples.
    const int32_t tape = settings.mode == 1 ? static_cast<int32_t>(mSweep / 2.0) : 0;
    mDryDelayed = tape > 0 || settings.sinc;
    const int32_t margin = settings.sinc ? ZpAudioFilters::Vibrato<float>::kSincMargin
                                         : ZpAudioFilters::Vibrato<float>::kCubicMargin;
    const int32_t center = static_cast<int32_t>(mMaxDepth) + 1;
    // Two centres cover a swing of twice mMaxDepth, 884 samples for 882 at 44100 Hz; the margin is
    // the extra room of the chosen interpolation.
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

inline double ZpFlangerProcessor::Run(const Section& s, History& h, double in)
{
    // Both sections hold negated feedback coefficients, hence the plus signs. The older history
    // values have to be moved before the newer ones are overwritten.
    const double out = s.b0 * in + s.b1 * h.x1 + s.b2 * h.x2 + s.a1 * h.y1 + s.a2 * h.y2 + kTiny;
    h.x2 = h.x1;
    h.x1 = in;
    h.y2 = h.y1;
    h.y1 = out;
    return out;
}

inline double ZpFlangerProcessor::Lfo(double phase) const
{
    return ZpSignalTableValue(mLfo, phase);
}

void ZpFlangerProcessor::Process(const float* const* inputs, float* const* outputs, int32_t count)
{
    // Only the start values are filled in, from the settings last taken by Prepare.
    ZpFlangerRamps ramps;
    ramps.depth = mSettings.depth;
    ramps.jet = mSettings.jet;
    ramps.jetPhase = mSettings.jetPhase;
    ramps.feedback = mSettings.feedback;
    Process(inputs, outputs, count, ramps);
}

// kWidth channels from first on, sample by sample: each channel's steps are those of a channel
// alone and in its order (within a sample, channel first, then the next), so that a pair's two
// recursions run side by side and every channel gets the samples it would get alone.
template <bool kSinc, bool kRamps, bool kJet, bool kSaturate, int kWidth>
void ZpFlangerProcessor::Channels(int32_t first, const float* const* inputs, float* const* outputs, int32_t count,
                                  const ZpFlangerRamps& ramps, double& range, double& step)
{
    const ZpFlangerSettings& p = mSettings;
    const double pd = p.phaseDifference;
    const double s = Limit(p.saturation, 0.0, 1.0);
    const bool dryDelayed = mDryDelayed;
    const double rate = mIncrement, target = mTarget;
    // mSweep, mStep and mPhase are only read here, so the next channels start the block from the
    // same point; the values reached at its end go back through range and step.
    range = mSweep;
    step = mStep;
    double depth = ramps.depth, jet = ramps.jet, jetPhase = ramps.jetPhase, feedback = ramps.feedback;
    double wet = Limit(depth, -1.0, 1.0), dryGain = std::fmin(1.0, 2.0 - std::abs(depth));
    double loop = ZpFlangerFeedback(feedback);
    double phase[kWidth];
    const float* in[kWidth];
    float* out[kWidth];
    for (int k = 0; k < kWidth; k++)
    {
        const int32_t c = first + k;
        // For a negative difference the added 8 * |pd| keeps the later channels from falling below
        // mPhase: with pd = -0.25, channel 3 starts at 2 - 0.75 = 1.25 beyond it.
        phase[k] = mPhase + (pd < 0.0 ? -8.0 * pd : 0.0) + c * pd;
        in[k] = inputs[c];
        out[k] = outputs[c];
    }
    for (int32_t i = 0; i < count; i++)
    {
        // The range each channel reads at this sample, then its glide (the same for every channel).
        const double read = range;
        Glide(range, step, target);
        for (int k = 0; k < kWidth; k++)
        {
            const int32_t c = first + k;
            // A table value of 1 gives 0 and a value of -1 gives -2 * read, so a range of 35.28
            // swings over 70.56 samples.
            const double x = (Lfo(phase[k]) - 1.0) * read;
            phase[k] += rate;
            double gain = 1.0;
            if constexpr (kJet)
            {
                const double l = (Lfo(phase[k] + jetPhase) + 1.0) * 0.5;
                // For table values within -1..1, l is within 0..1 and the gain never exceeds 1.
                // Positive jet fades towards l and negative jet towards 1 - l: at l = 0, jet 0.5
                // gives 0.5 while jet -0.5 gives 1.
                gain = jet >= 0.0 ? 1.0 + jet * (l - 1.0) : 1.0 + jet * l;
            }
            ZpAudioFilters::Vibrato<float>& line = mLines[c];
            // The line is read before this sample is written, since the write below needs r for
            // the feedback.
            const double r = kSinc ? line.ReadSincAt(x) : line.ReadCubicAt(x);
            const float sample = in[k][i];
            const double d = mPreDelay[c].Process(sample);
            // The filters see the pre-delayed input alone; the feedback joins after them, so
            // repeats are not filtered again.
            const double f = Run(mHighPass, mHighHistory[c], Run(mLowPass, mLowHistory[c], d));
            double e = f;
            if constexpr (kSaturate)
                e = ZpFlangerSaturate(mSaturator, mEven, s, f);
            line.Write(static_cast<float>(e + static_cast<float>(loop * r)));
            // The dry path takes the unfiltered input without the pre-delay. The sample was copied
            // before the output is written, so a channel may be processed in place.
            const double dry = dryDelayed ? mDry[c].Process(sample) : sample;
            out[k][i] = static_cast<float>(wet * gain * r + dryGain * dry);
        }
        if constexpr (kRamps)
        {
            // Advanced after the sample, so the first one uses the start values. The gains derived
            // from depth and feedback have to be recomputed with them.
            depth += ramps.depthStep;
            jet += ramps.jetStep;
            jetPhase += ramps.jetPhaseStep;
            feedback += ramps.feedbackStep;
            loop = ZpFlangerFeedback(feedback);
            wet = Limit(depth, -1.0, 1.0);
            dryGain = std::fmin(1.0, 2.0 - std::abs(depth));
        }
    }
}

void ZpFlangerProcessor::Process(const float* const* inputs, float* const* outputs, int32_t count,
                                 const ZpFlangerRamps& ramps)
{
    // Written as a negation so that a sample rate that is not a number also returns; the outputs
    // are then left untouched.
    if (!(mSampleRate > 0.0) || count <= 0)
        return;
    const bool saturating = std::abs(Limit(mSettings.saturation, 0.0, 1.0)) >= 1e-50;
    // A ramp that starts at zero still needs the tremolo, so the step counts too.
    const bool jet = std::abs(ramps.jet) >= 1e-50 || std::abs(ramps.jetStep) >= 1e-50;
    const bool moving = ramps.depthStep != 0.0 || ramps.jetStep != 0.0 || ramps.jetPhaseStep != 0.0 ||
                        ramps.feedbackStep != 0.0;
    using Body = void (ZpFlangerProcessor::*)(int32_t, const float* const*, float* const*, int32_t,
                                               const ZpFlangerRamps&, double&, double&);
    // Indexed by sinc, ramps, jet, saturation (one bit each); one channel, then a pair.
    static constexpr Body kBodies[2][16] = {
#define ZP_FLANGER_BODIES(W)                                                                                         \
    {&ZpFlangerProcessor::Channels<false, false, false, false, W>, &ZpFlangerProcessor::Channels<false, false, false, true, W>, \
     &ZpFlangerProcessor::Channels<false, false, true, false, W>,  &ZpFlangerProcessor::Channels<false, false, true, true, W>,  \
     &ZpFlangerProcessor::Channels<false, true, false, false, W>,  &ZpFlangerProcessor::Channels<false, true, false, true, W>,  \
     &ZpFlangerProcessor::Channels<false, true, true, false, W>,   &ZpFlangerProcessor::Channels<false, true, true, true, W>,   \
     &ZpFlangerProcessor::Channels<true, false, false, false, W>,  &ZpFlangerProcessor::Channels<true, false, false, true, W>,  \
     &ZpFlangerProcessor::Channels<true, false, true, false, W>,   &ZpFlangerProcessor::Channels<true, false, true, true, W>,   \
     &ZpFlangerProcessor::Channels<true, true, false, false, W>,   &ZpFlangerProcessor::Channels<true, true, false, true, W>,   \
     &ZpFlangerProcessor::Channels<true, true, true, false, W>,    &ZpFlangerProcessor::Channels<true, true, true, true, W>}
        ZP_FLANGER_BODIES(1),
        ZP_FLANGER_BODIES(2),
#undef ZP_FLANGER_BODIES
    };
    // The bits follow the order of the template arguments, and both tables have to keep it: sinc
    // with jet, without ramps or saturation, is 8 + 2 = 10, the entry with true, false, true,
    // false.
    const int index = (mSettings.sinc ? 8 : 0) | (moving ? 4 : 0) | (jet ? 2 : 0) | (saturating ? 1 : 0);
    const Body one = kBodies[0][index], pair = kBodies[1][index];
    // Stays null on other processors or without SSE2, and pairs then take the scalar body.
    Body vector = nullptr;
#if defined(__x86_64__) || defined(__i386__)
    static constexpr Body kPairs[16] = {
        &ZpFlangerProcessor::PairSSE2<false, false, false, false>, &ZpFlangerProcessor::PairSSE2<false, false, false, true>,
        &ZpFlangerProcessor::PairSSE2<false, false, true, false>,  &ZpFlangerProcessor::PairSSE2<false, false, true, true>,
        &ZpFlangerProcessor::PairSSE2<false, true, false, false>,  &ZpFlangerProcessor::PairSSE2<false, true, false, true>,
        &ZpFlangerProcessor::PairSSE2<false, true, true, false>,   &ZpFlangerProcessor::PairSSE2<false, true, true, true>,
        &ZpFlangerProcessor::PairSSE2<true, false, false, false>,  &ZpFlangerProcessor::PairSSE2<true, false, false, true>,
        &ZpFlangerProcessor::PairSSE2<true, false, true, false>,   &ZpFlangerProcessor::PairSSE2<true, false, true, true>,
        &ZpFlangerProcessor::PairSSE2<true, true, false, false>,   &ZpFlangerProcessor::PairSSE2<true, true, false, true>,
        &ZpFlangerProcessor::PairSSE2<true, true, true, false>,    &ZpFlangerProcessor::PairSSE2<true, true, true, true>,
    };
    if (ZpCpuHasSSE2)
        vector = kPairs[index];
#endif
    ProcessChannelPairs(count, [&](int32_t c, int32_t width, double& range, double& step) {
        // PairFits is asked for each pair, so one block may mix vector and scalar bodies; a single
        // channel takes the scalar one.
        const Body body = width == 1 ? one : (vector != nullptr && PairFits(c, count, ramps, jet) ? vector : pair);
        (this->*body)(c, inputs, outputs, count, ramps, range, step);
    });
}

void ZpFlangerProcessor::ClearState()
{
    // Signal memory is emptied while coefficients and line sizes stay, so processing can go on
    // without another Prepare.
    ClearLines();
    for (int32_t c = 0; c < mChannels; c++)
    {
        mPreDelay[c].Clear();
        mDry[c].Clear();
        mLowHistory[c] = History();
        mHighHistory[c] = History();
    }
}
