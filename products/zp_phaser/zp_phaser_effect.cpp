/*
 * Sends each channel through a chain of first-order all-pass stages swept by a low-frequency
 * oscillator, feeds the chain's output back into its input and mixes the result with the dry
 * signal. Update turns the parameters into per-sample values and marks a join; ProcessAudio uses
 * up that mark, hands the channels to ProcessPair or ProcessChannel and then moves the shared
 * oscillator phase on. Both paths work on the same channel state and have to stay equal in
 * arithmetic, since the choice between them can change from block to block. Update needs the
 * sample rate from InitProcessing.
 */
#include "products/zp_phaser/zp_phaser_effect.h"

#include "core/zp_display_text.h"
#include "io/zp_xml_item.h"
#include "products/common/zp_channel_loop.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

namespace {

// Added to the chain's input so that the feedback loop settles at a tiny value in silence instead
// of decaying into denormal numbers, which are slow to compute.
constexpr double kOffset = 1e-15;

const char* const kDepthHelp =
    "<name>Dry/wet</name> defines how powerful the effect is, thus this is the ratio between dry and wet signals.";
const char* const kMinHelp = "<name>Min frequency</name> defines minimal phaser oscillator frequency.";
const char* const kMaxHelp = "<name>Max frequency</name> defines maximal phaser oscillator frequency.";
const char* const kRateHelp = "<name>Rate</name> defines rate of the phaser low-frequency oscillator, that walks "
                              "between minimal and maximal frequency.";
const char* const kFeedbackHelp = "<name>Feedback</name> defines phase signal feedback.";
const char* const kModeHelp = "<name>Mode</name> defines number of phaser delays which changes the sound character.";
const char* const kPhaseDifferenceHelp =
    "<name>Phase difference</name> defines phase difference between particular channels. This is very simple and "
    "often practical way to accomplish some kind of stereo expansion.";

// The feedback is shown as the decibels of its square, the loop's gain.
ZpString FeedbackText(const ZpEffectParameter& /*parameter*/, double value, void*)
{
    // The default 0.7 is shown as a gain of 0.49, the same square Update computes for the loop.
    return ZpFormatVolume(value * value);
}

} // namespace

ZpPhaserAudioEffectPlugin::ZpPhaserAudioEffectPlugin()
    : ZpPhasedLfoEffect(kZpSignalGraphEditor)
{
    constexpr uint8_t kShown = kZpParameterExposed | kZpParameterRandom;
    constexpr uint8_t kUpdates = kShown | kZpParameterCallsUpdate;
    ZpEffectParameter::SetupFloat(mRecords[kDepth], "Dry/wet", "Depth", kDepthHelp, 0.0, 1.0, 0.4, ZpString(),
                                  &ZpAudioEffectPlugin::PercentText);
    // Depth goes without the update flag: ProcessAudio fetches its ramp in each block and Update
    // does not read it.
    mRecords[kDepth].mFlags = kShown | kZpParameterStandardFont;
    // Both frequency limits are stored as log10 of hertz, so 2 to 4 means 100 Hz to 10 kHz.
    ZpEffectParameter::SetupFloat(mRecords[kMinFrequency], "Min frequency", "MinFreq", kMinHelp, 2.0, 4.0,
                                  std::log10(400.0), ZpString(), &ZpLogFrequencyText);
    mRecords[kMinFrequency].mFlags = kUpdates;
    ZpEffectParameter::SetupFloat(mRecords[kMaxFrequency], "Max frequency", "MaxFreq", kMaxHelp, 2.0, 4.0,
                                  std::log10(1600.0), ZpString(), &ZpLogFrequencyText);
    mRecords[kMaxFrequency].mFlags = kUpdates;
    // Also log10 of hertz: the range is 0.1 to 10 Hz and the default 2 Hz.
    ZpEffectParameter::SetupFloat(mRecords[kRate], "Rate", "rate", kRateHelp, -1.0, 1.0, std::log10(2.0), ZpString(),
                                  &ZpLogFrequencyText);
    mRecords[kRate].mFlags = kUpdates | kZpParameterStandardFont;
    ZpEffectParameter::SetupFloat(mRecords[kFeedback], "Feedback", "feedback", kFeedbackHelp, 0.0, 1.0, 0.7,
                                  ZpString(), &FeedbackText);
    mRecords[kFeedback].mFlags = kUpdates;
    ZpEffectParameter::SetupInteger(mRecords[kMode], "Mode", "delays", 1, kMaxStages, 6);
    mRecords[kMode].mDescription = kModeHelp;
    mRecords[kMode].mFlags = kUpdates;
    ZpEffectParameter::SetupFloat(mRecords[kPhaseDifference], "Phase difference", "phasediff", kPhaseDifferenceHelp,
                                  -1.0, 1.0, 0.5, ZpString(), &ZpPhaseText);
    mRecords[kPhaseDifference].mFlags = kUpdates | kZpParameterTransitions;
    SetupSync(kSync);
    PublishSyncedRecords();
}

int32_t ZpPhaserAudioEffectPlugin::InitProcessing(int32_t channelCount, int32_t sampleRate)
{
    ZpPhasedLfoEffect::InitProcessing(channelCount, sampleRate);
    // Stage memories left from an earlier run would otherwise sound in the first block.
    ClearState();
    return 0;
}

void ZpPhaserAudioEffectPlugin::Update()
{
    if (mRate < 1)
        return;
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    // Frequency as a fraction of half the sample rate: 400 Hz at 48000 gives about 0.0167. A
    // minimum above the maximum only makes the span negative, which turns the sweep round.
    mLower = 2.0 * std::pow(10.0, mRecords[kMinFrequency].mReal.mValue) / mRate;
    mUpper = 2.0 * std::pow(10.0, mRecords[kMaxFrequency].mReal.mValue) / mRate;
    mIncrement = std::pow(10.0, mRecords[kRate].mReal.mValue) / mRate;
    const double feedback = mRecords[kFeedback].mReal.mValue;
    // All-pass stages leave the amplitude alone, so this factor is the whole gain of the loop. At
    // 1 the loop would not decay, hence the upper bound.
    mFeedbackGain = std::clamp(feedback * feedback, 0.0, kMaxFeedbackGain);
    const int32_t stages = std::clamp(mRecords[kMode].mInteger.mValue.Load(), 1, kMaxStages);
    // Stages that join the chain still hold values from when they last ran, so they start from
    // zero: going from 4 to 6 clears entries 4 and 5. The stages already running keep their
    // memory, and the sound goes on.
    if (stages > mStages)
        for (Channel& channel : mChannelState)
            std::fill(channel.stages + std::max(mStages, 0), channel.stages + stages, 0.0);
    mStages = stages;
    // Offsets are in cycles and add up from channel to channel. The extra whole cycle keeps them
    // from going negative without changing the waveform's position: a difference of -0.25 gives 0,
    // 0.75 and 1.5.
    const double difference = mRecords[kPhaseDifference].mReal.mValue;
    mOffsets[0] = 0.0;
    for (int32_t k = 1; k < kMaxChannels; k++)
        mOffsets[k] = mOffsets[k - 1] + difference + 1.0;
    mJoinPending = true;
    ZpUpdateSyncedRate(*this, mSync, mRecords[kRate]);
}

ZP_BLOCK_CODE void ZpPhaserAudioEffectPlugin::ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs,
                                                           int32_t count)
{
    if (!StartBlock(time, outputs, count))
        return;
    // The feedback would carry a non-finite value from block to block, so the guard is given
    // ClearState to empty the loop.
    const ZpNonFiniteGuard finite(inputs, outputs, std::clamp(mChannels, 0, kMaxChannels), count,
                                  [this] { ClearState(); });
    double start = 0.0;
    double step = 0.0;
    mRecords[kDepth].GetRamp(count, &start, &step);
    const int32_t channels = std::clamp(mChannels, 0, kMaxChannels);
    // After a change of settings the wet signal's jump at the block start fades out over the
    // first joined samples; the dry signal passes untouched.
    const int32_t joined = mJoinPending && count >= 32 ? std::clamp(count / 2, 16, 128) : 0;
    // The mark lasts for one block: 512 samples join over 128, 64 samples over 32, and a block
    // shorter than 32 uses the mark up without a join.
    mJoinPending = false;
    const Block block{inputs, outputs, count, start, step, joined};
    for (int32_t c = 0; c < channels; c++)
    {
        if (outputs[c] == nullptr)
            continue;
        // Two channels side by side: their cascades' chains interleave.
        if (c + 1 < channels && outputs[c + 1] != nullptr && PairIsSeparate(block, c))
        {
            ProcessPair(block, c);
            // Steps over the partner, which ProcessPair has already rendered.
            c++;
        }
        else
            ProcessChannel(block, c);
    }
    // Moved on after the channel loop, because each channel derives its phase from the block's
    // starting value; doing it earlier would shift the later channels.
    mPhase = ZpWrapPhase(mPhase + count * mIncrement);
}

bool ZpPhaserAudioEffectPlugin::PairIsSeparate(const Block& block, int32_t c)
{
    // Channel by channel, the first channel's outputs are written before the second's inputs are
    // read: side by side only where neither channel's output lies over the other's input.
    if (block.inputs == nullptr)
        return true;
    const size_t n = static_cast<size_t>(block.count);
    auto apart = [n](const float* a, const float* b) {
        return a == nullptr || b == nullptr || a + n <= b || b + n <= a;
    };
    // Only the crossed combinations matter. A channel may work in place, since each input sample
    // is read before the output of the same index is written.
    return apart(block.outputs[c], block.inputs[c + 1]) && apart(block.outputs[c + 1], block.inputs[c]);
}

void ZpPhaserAudioEffectPlugin::ProcessChannel(const Block& block, int32_t c)
{
    float* out = block.outputs[c];
    const float* in = block.inputs != nullptr ? block.inputs[c] : nullptr;
    const double lower = mLower;
    const double span = mUpper - mLower;
    const double feedback = mFeedbackGain;
    const int32_t stages = mStages;
    const int32_t joined = block.joined;
    Channel& channel = mChannelState[c];
    const double phase = mOffsets[c] + mPhase;
    double jump = 0.0;
    double wet = 0.0;
    double previous = channel.last;
    for (int32_t i = 0; i < block.count; i++)
    {
        const double dry = in != nullptr ? in[i] : 0.0;
        const double x = dry + kOffset;
        // Computed from the index instead of accumulated, so rounding errors do not build up over
        // the block and the pair path gets identical values.
        const double t = mGenerator.GetValue(phase + i * mIncrement);
        // Maps -1 .. 1 linearly onto the lower and upper limit. With 400 and 1600 Hz at 48000, t =
        // 0 gives 1/24, which is 1000 Hz.
        const double w = lower + (t + 1.0) * 0.5 * span;
        // For a positive w the magnitude of a stays below 1, which keeps the stages stable; w =
        // 1/24 gives 0.92.
        const double a = (1.0 - w) / (1.0 + w);
        double u = x + feedback * channel.feedback;
        for (int32_t s = 0; s < stages; s++)
        {
            // One all-pass stage with a single memory cell. With a = 0.5 and an empty cell, an
            // input of 1 gives v = -0.5 and leaves 1 - 0.25 = 0.75, which is the next output if
            // the input is then 0. The cell needs both the old u and the new v, so u is replaced
            // last.
            const double v = channel.stages[s] - a * u;
            channel.stages[s] = u + a * v;
            u = v;
        }
        // Taken before the join correction, which therefore shapes the output but does not enter
        // the loop.
        channel.feedback = u;
        if (i < joined)
        {
            // Continues the line through the last two wet samples and measures how far the new one
            // misses it. After 0.4 and 0.5 the line expects 0.6; a u of 0.2 gives a jump of 0.4,
            // added in full here and faded to nothing by sample joined.
            if (i == 0)
                jump = 2.0 * channel.last - channel.previous - u;
            u += jump * (1.0 - static_cast<double>(i) / joined);
        }
        // The corrected samples are remembered, so the next join continues the signal as it was
        // heard.
        previous = wet;
        wet = u;
        const double d = block.start + i * block.step;
        // Mixes the plain dry sample, not x, so the offset stays out of the dry part.
        out[i] = static_cast<float>(dry * (1.0 - d) + u * d);
    }
    // In a block of one sample the local value is still the initial 0, so the sample before the
    // last is the one the previous block ended with.
    channel.previous = block.count >= 2 ? previous : channel.last;
    channel.last = wet;
}

void ZpPhaserAudioEffectPlugin::ProcessPair(const Block& block, int32_t c)
{
    // ProcessChannel's operations in their order, channel c in the low lane and c + 1 in the high
    // one: the same samples to the bit.
    float* out0 = block.outputs[c];
    float* out1 = block.outputs[c + 1];
    const float* in0 = block.inputs != nullptr ? block.inputs[c] : nullptr;
    const float* in1 = block.inputs != nullptr ? block.inputs[c + 1] : nullptr;
    const __m128d lower = _mm_set1_pd(mLower);
    const __m128d span = _mm_set1_pd(mUpper - mLower);
    const __m128d feedback = _mm_set1_pd(mFeedbackGain);
    const __m128d one = _mm_set1_pd(1.0), half = _mm_set1_pd(0.5), offset = _mm_set1_pd(kOffset);
    const int32_t stages = mStages;
    const int32_t joined = block.joined;
    Channel& first = mChannelState[c];
    Channel& second = mChannelState[c + 1];
    __m128d state[kMaxStages];
    // _mm_set_pd takes the high lane first, which is why the second channel leads here and in the
    // loads below.
    for (int32_t s = 0; s < stages; s++)
        state[s] = _mm_set_pd(second.stages[s], first.stages[s]);
    __m128d fed = _mm_set_pd(second.feedback, first.feedback);
    const __m128d last = _mm_set_pd(second.last, first.last);
    const __m128d before = _mm_set_pd(second.previous, first.previous);
    const double phase0 = mOffsets[c] + mPhase;
    const double phase1 = mOffsets[c + 1] + mPhase;
    __m128d jump = _mm_setzero_pd();
    __m128d wet = _mm_setzero_pd();
    __m128d previous = last;
    for (int32_t i = 0; i < block.count; i++)
    {
        const __m128d dry = _mm_set_pd(in1 != nullptr ? in1[i] : 0.0, in0 != nullptr ? in0[i] : 0.0);
        const __m128d x = _mm_add_pd(dry, offset);
        const double step = i * mIncrement;
        const __m128d t = _mm_set_pd(mGenerator.GetValue(phase1 + step), mGenerator.GetValue(phase0 + step));
        // The products keep ProcessChannel's order of evaluation; regrouping the factors could
        // change the last bit.
        const __m128d w = _mm_add_pd(lower, _mm_mul_pd(_mm_mul_pd(_mm_add_pd(t, one), half), span));
        const __m128d a = _mm_div_pd(_mm_sub_pd(one, w), _mm_add_pd(one, w));
        __m128d u = _mm_add_pd(x, _mm_mul_pd(feedback, fed));
        for (int32_t s = 0; s < stages; s++)
        {
            const __m128d v = _mm_sub_pd(state[s], _mm_mul_pd(a, u));
            state[s] = _mm_add_pd(u, _mm_mul_pd(a, v));
            u = v;
        }
        fed = u;
        if (i < joined)
        {
            if (i == 0)
                jump = _mm_sub_pd(_mm_sub_pd(_mm_mul_pd(_mm_set1_pd(2.0), last), before), u);
            u = _mm_add_pd(u, _mm_mul_pd(jump, _mm_set1_pd(1.0 - static_cast<double>(i) / joined)));
        }
        previous = wet;
        wet = u;
        const double d = block.start + i * block.step;
        const __m128d mixed = _mm_add_pd(_mm_mul_pd(dry, _mm_set1_pd(1.0 - d)), _mm_mul_pd(u, _mm_set1_pd(d)));
        // The two floats arrive in the lowest lanes. The first is stored directly; the second has
        // to be shuffled down, as _mm_store_ss writes lane 0.
        const __m128 samples = _mm_cvtpd_ps(mixed);
        _mm_store_ss(out0 + i, samples);
        _mm_store_ss(out1 + i, _mm_shuffle_ps(samples, samples, _MM_SHUFFLE(1, 1, 1, 1)));
    }
    // The loop worked on local copies, so stages, feedback and the last wet samples go back to
    // both channels here; unpackhi brings the high lane down for the second one.
    for (int32_t s = 0; s < stages; s++)
    {
        first.stages[s] = _mm_cvtsd_f64(state[s]);
        second.stages[s] = _mm_cvtsd_f64(_mm_unpackhi_pd(state[s], state[s]));
    }
    first.feedback = _mm_cvtsd_f64(fed);
    second.feedback = _mm_cvtsd_f64(_mm_unpackhi_pd(fed, fed));
    if (block.count < 2)
        previous = last;
    first.previous = _mm_cvtsd_f64(previous);
    second.previous = _mm_cvtsd_f64(_mm_unpackhi_pd(previous, previous));
    first.last = _mm_cvtsd_f64(wet);
    second.last = _mm_cvtsd_f64(_mm_unpackhi_pd(wet, wet));
}

void ZpPhaserAudioEffectPlugin::ClearState()
{
    for (Channel& channel : mChannelState)
        channel = Channel();
}

void ZpPhaserAudioEffectPlugin::SkipSamples(int32_t count)
{
    ZpPhasedLfoEffect::SkipSamples(count);
    for (Channel& channel : mChannelState)
    {
        // The last wet samples are kept, as a later join extrapolates from them. Clearing the
        // running stages is enough, because Update zeroes others when they are added.
        channel.feedback = 0.0;
        std::fill(channel.stages, channel.stages + std::clamp(mStages, 0, kMaxStages), 0.0);
    }
}

extern "C" intptr_t ZpPhaserAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    return ZpProductInterface<ZpPhaserAudioEffectPlugin>(effect, code, arguments);
}
