/*
 * Pans the first two channels between left and right with a low frequency oscillator, and copies
 * further channels through unchanged. Update turns the logarithmic rate into a phase step per
 * sample; ProcessAudio advances the phase by that step and carries it from block to block in
 * mPhase. The oscillator's value times the depth says which side gives up signal and how much of
 * it the other side receives.
 */
#include "products/zp_autopan/zp_autopan_effect.h"

#include "io/zp_xml_item.h"
#include "products/common/zp_channel_loop.h"

#include <algorithm>
#include <cmath>

namespace {

// Added to both samples of the pair before mixing, so that digital silence enters the products as
// a tiny normal float instead of zero.
constexpr double kOffset = 1e-15;

const char* const kDepthHelp = "<name>Depth</name> determines how powerful the effect is, thus this is the ratio "
                               "between dry and wet signals.";
const char* const kRateHelp = "<name>Rate</name> determines speed of the autopan low frequency oscillator.";
const char* const kPanLawHelp =
    "<name>Pan law</name> defines how the panner compensates loss of gain when the signal is panned. 0dB means no "
    "compensation. 6dB means 0dB in center and 6dB in extreme left or extreme right.";

} // namespace

ZpAutopanAudioEffectPlugin::ZpAutopanAudioEffectPlugin()
    : ZpPhasedLfoEffect(kZpSignalEditorEditor)
{
    constexpr uint8_t kShown = kZpParameterExposed | kZpParameterRandom;
    ZpEffectParameter::SetupFloat(mRecords[kDepth], "Depth", "depth", kDepthHelp, 0.0, 1.0, 0.4, ZpString(),
                                  &ZpAudioEffectPlugin::PercentText);
    mRecords[kDepth].mFlags = kShown;
    // The value is the base 10 logarithm of the frequency: -2 is 0.01 Hz, the top is 20 Hz and the
    // default is 4 Hz.
    ZpEffectParameter::SetupFloat(mRecords[kRate], "Rate", "rate", kRateHelp, -2.0, std::log10(20.0),
                                  std::log10(4.0), ZpString(), &ZpLogFrequencyText);
    mRecords[kRate].mFlags = kShown | kZpParameterCallsUpdate;
    ZpEffectParameter::SetupFloat(mRecords[kPanLaw], "Pan law", "panlaw2", kPanLawHelp, -12.0, 12.0, 6.0,
                                  "{+0.2} dB");
    mRecords[kPanLaw].mFlags = kShown | kZpParameterTransitions;
    SetupSync(kSync);
    PublishSyncedRecords();
}

void ZpAutopanAudioEffectPlugin::Update()
{
    // Without a sample rate the division below has no meaning, so the previous step stays.
    if (mRate < 1)
        return;
    mIncrement = std::pow(10.0, mRecords[kRate].mReal.mValue) / mRate;
    ZpUpdateSyncedRate(*this, mSync, mRecords[kRate]);
}

ZP_BLOCK_CODE void ZpAutopanAudioEffectPlugin::ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs,
                                                            int32_t count)
{
    if (!StartBlock(time, outputs, count))
        return;
    const int32_t channels = std::max(mChannels, 0);
    // Nothing of the input stays in the product: a non-finite block needs no clearing.
    const ZpNonFiniteGuard finite(inputs, outputs, channels, count, [] {});
    // A null output is skipped, a missing input gives silence, and a channel processed in place is
    // left as it is.
    auto copy = [&](int32_t c) {
        float* out = outputs[c];
        const float* in = inputs != nullptr ? inputs[c] : nullptr;
        if (out == nullptr)
            return;
        if (in == nullptr)
            std::fill_n(out, count, 0.0f);
        else if (in != out)
            std::copy_n(in, count, out);
    };
    if (channels < 2)
    {
        for (int32_t c = 0; c < channels; c++)
            copy(c);
        return;
    }
    for (int32_t c = 2; c < channels; c++)
        copy(c);
    // The pair is read from the outputs once a missing input has become silence there.
    copy(0);
    copy(1);
    float* left = outputs[0];
    float* right = outputs[1];
    if (left == nullptr || right == nullptr)
        return;
    // At full pan one side holds a + b, 6 dB up for equal channels, hence the 6 subtracted: a law
    // of 6 gives c = 1, a law of 0 about 0.501.
    const double c = std::pow(10.0, (mRecords[kPanLaw].mReal.mValue - 6.0) * 0.05);
    double start = 0.0;
    double step = 0.0;
    mRecords[kDepth].GetRamp(count, &start, &step);
    double phase = mPhase;
    for (int32_t i = 0; i < count; i++)
    {
        const double e = mGenerator.GetValue(phase) * (start + i * step);
        phase += mIncrement;
        const double m = std::abs(e);
        // The gain runs linearly from 1 in the centre to c at the extreme: e = 0.5 with c = 0.501
        // gives about 0.75.
        const double h = c * m + (1.0 - m);
        const double a = left[i] + kOffset;
        const double b = right[i] + kOffset;
        // Positive e moves the share e of left into right, negative e the reverse; before h the
        // pair's sum is unchanged.
        if (e >= 0.0)
        {
            left[i] = static_cast<float>(a * (1.0 - e) * h);
            right[i] = static_cast<float>((b + a * e) * h);
        }
        else
        {
            left[i] = static_cast<float>((a + b * m) * h);
            right[i] = static_cast<float>(b * (1.0 - m) * h);
        }
    }
    mPhase = ZpWrapPhase(phase);
}

void ZpAutopanAudioEffectPlugin::StoreAdditional(const StoreContext& context)
{
    if (!StoreShape(context, "Shape"))
        return;
    // The older pan law counted from the 6 dB law.
    if (context.mItem->HasAttribute("parameterpanlaw"))
    {
        const double older = context.mItem->GetFoundAttribute().ToDouble();
        ZpEffectParameter& law = mRecords[kPanLaw];
        // An older 0 becomes 6, and an older 10 is held at 12. The finite check matters because
        // clamp would let NaN through.
        if (std::isfinite(older))
            law.mReal.mValue = std::clamp(older + 6.0, law.mReal.mMinimum, law.mReal.mMaximum);
    }
}

extern "C" intptr_t ZpAutopanAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    return ZpProductInterface<ZpAutopanAudioEffectPlugin>(effect, code, arguments);
}
