#include "products/zp_phaser/zp_phaser_effect.h"

#include "core/zp_display_text.h"
#include "io/zp_xml_item.h"
#include "products/common/zp_channel_loop.h"

#include <algorithm>
#include <cmath>

namespace {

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
    mRecords[kDepth].mFlags = kShown | kZpParameterStandardFont;
    ZpEffectParameter::SetupFloat(mRecords[kMinFrequency], "Min frequency", "MinFreq", kMinHelp, 2.0, 4.0,
                                  std::log10(400.0), ZpString(), &ZpLogFrequencyText);
    mRecords[kMinFrequency].mFlags = kUpdates;
    ZpEffectParameter::SetupFloat(mRecords[kMaxFrequency], "Max frequency", "MaxFreq", kMaxHelp, 2.0, 4.0,
                                  std::log10(1600.0), ZpString(), &ZpLogFrequencyText);
    mRecords[kMaxFrequency].mFlags = kUpdates;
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
    ClearState();
    return 0;
}

void ZpPhaserAudioEffectPlugin::Update()
{
    if (mRate < 1)
        return;
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    mLower = 2.0 * std::pow(10.0, mRecords[kMinFrequency].mReal.mValue) / mRate;
    mUpper = 2.0 * std::pow(10.0, mRecords[kMaxFrequency].mReal.mValue) / mRate;
    mIncrement = std::pow(10.0, mRecords[kRate].mReal.mValue) / mRate;
    const double feedback = mRecords[kFeedback].mReal.mValue;
    mFeedbackGain = std::clamp(feedback * feedback, 0.0, kMaxFeedbackGain);
    const int32_t stages = std::clamp(mRecords[kMode].mInteger.mValue.Load(), 1, kMaxStages);
    if (stages > mStages)
        for (Channel& channel : mChannelState)
            std::fill(channel.stages + std::max(mStages, 0), channel.stages + stages, 0.0);
    mStages = stages;
    const double difference = mRecords[kPhaseDifference].mReal.mValue;
    mOffsets[0] = 0.0;
    for (int32_t k = 1; k < kMaxChannels; k++)
        mOffsets[k] = mOffsets[k - 1] + difference + 1.0;
    mJoinPending = true;
    ZpUpdateSyncedRate(*this, mSync, mRecords[kRate]);
}

void ZpPhaserAudioEffectPlugin::ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count)
{
    if (!StartBlock(time, outputs, count))
        return;
    const ZpNonFiniteGuard finite(inputs, outputs, std::clamp(mChannels, 0, kMaxChannels), count,
                                  [this] { ClearState(); });
    double start = 0.0;
    double step = 0.0;
    mRecords[kDepth].GetRamp(count, &start, &step);
    const int32_t channels = std::clamp(mChannels, 0, kMaxChannels);
    const double lower = mLower;
    const double span = mUpper - mLower;
    const double feedback = mFeedbackGain;
    const int32_t stages = mStages;
    // After a change of settings the wet signal's jump at the block start fades out over the
    // first joined samples; the dry signal passes untouched.
    const int32_t joined = mJoinPending && count >= 32 ? std::clamp(count / 2, 16, 128) : 0;
    mJoinPending = false;
    for (int32_t c = 0; c < channels; c++)
    {
        float* out = outputs[c];
        const float* in = inputs != nullptr ? inputs[c] : nullptr;
        if (out == nullptr)
            continue;
        Channel& channel = mChannelState[c];
        const double phase = mOffsets[c] + mPhase;
        double jump = 0.0;
        double wet = 0.0;
        double previous = channel.last;
        for (int32_t i = 0; i < count; i++)
        {
            const double dry = in != nullptr ? in[i] : 0.0;
            const double x = dry + kOffset;
            const double t = mGenerator.GetValue(phase + i * mIncrement);
            const double w = lower + (t + 1.0) * 0.5 * span;
            const double a = (1.0 - w) / (1.0 + w);
            double u = x + feedback * channel.feedback;
            for (int32_t s = 0; s < stages; s++)
            {
                const double v = channel.stages[s] - a * u;
                channel.stages[s] = u + a * v;
                u = v;
            }
            channel.feedback = u;
            if (i < joined)
            {
                if (i == 0)
                    jump = 2.0 * channel.last - channel.previous - u;
                u += jump * (1.0 - static_cast<double>(i) / joined);
            }
            previous = wet;
            wet = u;
            const double d = start + i * step;
            out[i] = static_cast<float>(dry * (1.0 - d) + u * d);
        }
        channel.previous = count >= 2 ? previous : channel.last;
        channel.last = wet;
    }
    mPhase = ZpWrapPhase(mPhase + count * mIncrement);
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
        channel.feedback = 0.0;
        std::fill(channel.stages, channel.stages + std::clamp(mStages, 0, kMaxStages), 0.0);
    }
}

extern "C" intptr_t ZpPhaserAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    return ZpProductInterface<ZpPhaserAudioEffectPlugin>(effect, code, arguments);
}
