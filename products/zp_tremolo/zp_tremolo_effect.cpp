/*
 * Multiplies each channel by a gain taken from one low frequency oscillator. Update turns the rate
 * and phase difference records into a phase increment and a table of channel offsets. ProcessAudio
 * combines these with the depth and the invert switch, which it reads in each block, and then
 * moves the common phase on. StoreAdditional keeps the meaning of documents that lack the invert
 * switch.
 */
#include "products/zp_tremolo/zp_tremolo_effect.h"

#include "io/zp_xml_item.h"
#include "products/common/zp_channel_loop.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kDepthHelp =
    "<name>Depth</name> defines how powerful the effect is, thus this is the ratio between dry and wet signals.";
const char* const kRateHelp = "<name>Rate</name> defines speed of the tremolo low frequency oscillator.";
const char* const kPhaseDifferenceHelp =
    "<name>Phase difference</name> defines phase difference between particular channels. This is very simple and "
    "often practical way to accomplish some kind of stereo expansion.";
const char* const kInvertHelp = "<name>Invert tremolo phase</name> inverts the resulting shape.";

} // namespace

ZpTremoloAudioEffectPlugin::ZpTremoloAudioEffectPlugin()
    : ZpPhasedLfoEffect(kZpSignalGraphEditor)
{
    constexpr uint8_t kShown = kZpParameterExposed | kZpParameterRandom;
    ZpEffectParameter::SetupFloat(mRecords[kDepth], "Depth", "depth", kDepthHelp, 0.0, 1.0, 0.4, ZpString(),
                                  &ZpAudioEffectPlugin::PercentText);
    mRecords[kDepth].mFlags = kShown;
    // The record holds log10 of the frequency in Hz: -2 is 0.01 Hz and the default log10(4) is 4
    // Hz. Code that needs Hz must raise 10 to the value, as Update does.
    ZpEffectParameter::SetupFloat(mRecords[kRate], "Rate", "rate", kRateHelp, -2.0, std::log10(20.0),
                                  std::log10(4.0), ZpString(), &ZpLogFrequencyText);
    // Update caches values derived from the rate and the phase difference, so both records carry
    // this flag; depth and invert are read directly in ProcessAudio.
    mRecords[kRate].mFlags = kShown | kZpParameterCallsUpdate;
    ZpEffectParameter::SetupFloat(mRecords[kPhaseDifference], "Phase difference", "phasediff", kPhaseDifferenceHelp,
                                  -1.0, 1.0, 0.0, ZpString(), &ZpPhaseText);
    mRecords[kPhaseDifference].mFlags = kShown | kZpParameterCallsUpdate | kZpParameterTransitions;
    ZpEffectParameter::SetupBoolean(mRecords[kInvert], "Invert tremolo phase", "invert", false);
    mRecords[kInvert].mDescription = kInvertHelp;
    mRecords[kInvert].mFlags = kShown;
    SetupSync(kSync);
    PublishSyncedRecords();
}

void ZpTremoloAudioEffectPlugin::Update()
{
    // Without a sample rate the increment below would divide by zero.
    if (mRate < 1)
        return;
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    // In cycles per sample: 4 Hz at 48000 samples per second gives about 0.0000833.
    mIncrement = std::pow(10.0, mRecords[kRate].mReal.mValue) / mRate;
    const double difference = mRecords[kPhaseDifference].mReal.mValue;
    mOffsets[0] = 0.0;
    for (int32_t k = 1; k < kMaxChannels; k++)
    {
        // Each channel is shifted against the one before it. A difference of -0.25 gives 0, 0.75,
        // 0.5, 0.25, 0 and so on; positive differences are not wrapped, so 0.25 reaches 1.75 in
        // the eighth channel.
        const double offset = mOffsets[k - 1] + difference;
        mOffsets[k] = offset < 0.0 ? offset + 1.0 : offset;
    }
    ZpUpdateSyncedRate(*this, mSync, mRecords[kRate]);
}

ZP_BLOCK_CODE void ZpTremoloAudioEffectPlugin::ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs,
                                                            int32_t count)
{
    if (!StartBlock(time, outputs, count))
        return;
    double start = 0.0;
    double step = 0.0;
    mRecords[kDepth].GetRamp(count, &start, &step);
    const bool invert = mRecords[kInvert].mBoolean.mValue != 0;
    // mOffsets has kMaxChannels entries, and the loop below indexes it by channel.
    const int32_t channels = std::clamp(mChannels, 0, kMaxChannels);
    // Nothing of the input stays in the product: a non-finite block needs no clearing.
    const ZpNonFiniteGuard finite(inputs, outputs, channels, count, [] {});
    ZpForEachChannel(inputs, outputs, channels, count, [&](int32_t c, const float* in, float* out) {
        const double phase = mPhase + mOffsets[c];
        for (int32_t i = 0; i < count; i++)
        {
            const double r = (mGenerator.GetValue(phase + i * mIncrement) + 1.0) * 0.5;
            const double d = start + i * step;
            // With a depth of 0.4 the plain gain is 1 at r = 1 and 0.6 at r = 0; the inverted gain
            // swaps these two ends.
            const double gain = invert ? 1.0 - r * d : 1.0 - (1.0 - r) * d;
            out[i] = static_cast<float>(gain * in[i]);
        }
    });
    // Moved once, after the channel loop, because every channel must start the block from the same
    // phase.
    mPhase = ZpWrapPhase(mPhase + count * mIncrement);
}

void ZpTremoloAudioEffectPlugin::SkipSamples(int32_t count)
{
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    ZpPhasedLfoEffect::SkipSamples(count);
}

void ZpTremoloAudioEffectPlugin::StoreAdditional(const StoreContext& context)
{
    if (!StoreShape(context, "shape"))
    {
        // Stored: the document knows the invert switch.
        if (context.mItem != nullptr)
            context.mItem->SetAttribute("noinvert", "1");
        // Loading tests only whether the attribute is present, not its value.
        return;
    }
    // Documents from before the invert switch meant the inverted swing.
    if (!context.mItem->HasAttribute("noinvert"))
        mRecords[kInvert].mBoolean.mValue = 1;
}

extern "C" intptr_t ZpTremoloAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    return ZpProductInterface<ZpTremoloAudioEffectPlugin>(effect, code, arguments);
}
