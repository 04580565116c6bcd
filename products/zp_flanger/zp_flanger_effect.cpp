/*
 * Describes the flanger's parameters to the framework and carries their values to mProcessor along
 * two paths. Records flagged kZpParameterCallsUpdate go through Update, which gathers them with
 * Settings and hands them to Prepare under a lock. Depth, feedback, jet and jet phase lack that
 * flag and are read as ramps in each ProcessAudio block instead. InitProcessing has to come first,
 * since Update does nothing until a sample rate is known.
 */
#include "products/zp_flanger/zp_flanger_effect.h"

#include "core/zp_display_text.h"
#include "io/zp_xml_item.h"
#include "products/common/zp_channel_loop.h"
#include "products/common/zp_flanger_family.h"
#include "products/common/zp_modulation_family.h"

#include <algorithm>
#include <cmath>

namespace {

// The position is the value: Settings copies the index into the mode and Prepare tests it for 1,
// so Tape has to stay second. The constructor passes the count, 2, by hand.
const char* const kModes[] = {"Default", "Tape"};

const char* const kModeHelp =
    "<name>Mode</name> determines the way flange effect is performed. Default mode works by mixing slightly "
    "variably delayed signal with the original. Tape mode, also known as through-null, delays the input signal "
    "appropriately as well. It simulates the original way flanging was performed using 2 tapes, tampering one with "
    "fingers.";
const char* const kDepthHelp =
    "<name>Depth</name> defines how powerful the effect is. Note that it also affects the amount of dry signal.";
const char* const kRangeHelp = "<name>Range</name> defines flanging frequency delay line size.";
const char* const kRateHelp = "<name>Rate</name> defines speed of the flanger low frequency oscillator.";
const char* const kFeedbackHelp =
    "<name>Feedback</name> determines how much of the signal is returned to the input after the delay time.";
const char* const kPhaseDifferenceHelp =
    "<name>Phase difference</name> defines phase difference between particular channels. This is very simple and "
    "often practical way to accomplish some kind of stereo expansion.";
const char* const kDelayHelp = "<name>Delay</name> defines delay applied on the flanging signal.";
const char* const kMinHelp = "<name>Min frequency</name> defines minimal flanging signal frequency.";
const char* const kMaxHelp = "<name>Max frequency</name> defines maximal flanging signal frequency.";
const char* const kJetHelp = "<name>Jet</name> defines how powerful additional tremolo effect is. It affects which "
                             "part of the flaging signal is passed.";
const char* const kJetPhaseHelp =
    "<name>Jet phase</name> defines phase offset of the tremolo generator to the flange shape generator.";
const char* const kSaturationHelp = "<name>Saturation</name> defines amount of saturation applied on the flanging signal.";

ZpString MillisecondsText(const ZpEffectParameter& /*parameter*/, double value, void*)
{
    return ZpFormatTimeMs(value);
}

} // namespace

ZpFlangerAudioEffectPlugin::ZpFlangerAudioEffectPlugin()
{
    // The framework's defaults: shown, randomised, and a change runs Update.
    constexpr uint8_t kDefault = kZpParameterExposed | kZpParameterRandom | kZpParameterCallsUpdate;
    // Without kZpParameterCallsUpdate a change of these records does not run Update; ProcessAudio
    // picks the value up at the next block. A record given these flags needs a ramp there, or its
    // edits would not be heard until something else runs Update.
    constexpr uint8_t kPerBlock = kZpParameterExposed | kZpParameterRandom;
    ZpEffectParameter::SetupEnumeration(mRecords[kMode], "Mode", "Mode", kModes, 2, 0);
    mRecords[kMode].mDescription = kModeHelp;
    mRecords[kMode].mFlags = kDefault | kZpParameterStandardFont;
    // Beyond 1 in size the depth adds no more wet signal but takes the dry away: 1.5 is full wet
    // with half the dry, 2 is wet alone. A negative depth inverts the wet part.
    ZpEffectParameter::SetupFloat(mRecords[kDepth], "Depth", "Depth", kDepthHelp, -2.0, 2.0, 1.0,
                                  "{0.02}% wet, {1.02}% dry", &DepthText);
    mRecords[kDepth].mFlags = kPerBlock | kZpParameterStandardFont;
    // Held in seconds; Prepare multiplies by the sample rate, so the default 0.0008 is 35.28
    // samples at 44100 Hz. The maximum of 0.01 matches mMaxDepth in the processor's Init, which
    // sizes the lines and limits the range, so raising it here alone changes nothing.
    ZpEffectParameter::SetupFloat(mRecords[kRange], "Range", "Range2", kRangeHelp, 0.0, 0.01, 0.0008, ZpString(),
                                  &MillisecondsText);
    mRecords[kRange].mFlags = kDefault | kZpParameterStandardFont;
    mRecords[kRange].mCurve = 1;
    // Held as log10 of the frequency, so that equal steps of the value are equal ratios: -2 is
    // 0.01 Hz, and the default comes back as 0.2 Hz from the pow in Settings.
    ZpEffectParameter::SetupFloat(mRecords[kRate], "Rate", "Rate", kRateHelp, -2.0, std::log10(20.0), std::log10(0.2),
                                  ZpString(), &ZpLogFrequencyText);
    mRecords[kRate].mFlags = kDefault | kZpParameterStandardFont;
    ZpEffectParameter::SetupFloat(mRecords[kFeedback], "Feedback", "Feedback", kFeedbackHelp, -1.0, 1.0, 0.0,
                                  ZpString(), &ZpAudioEffectPlugin::PercentText);
    mRecords[kFeedback].mFlags = kPerBlock | kZpParameterStandardFont;
    ZpEffectParameter::SetupFloat(mRecords[kPhaseDifference], "Phase difference", "phasediff", kPhaseDifferenceHelp,
                                  -1.0, 1.0, 0.0, ZpString(), &ZpPhaseText);
    mRecords[kPhaseDifference].mFlags = kDefault | kZpParameterTransitions;
    ZpEffectParameter::SetupFloat(mRecords[kDelay], "Delay", "Delay", kDelayHelp, 0.0, 0.02, 0.0, ZpString(),
                                  &MillisecondsText);
    mRecords[kDelay].mFlags = kDefault | kZpParameterTransitions;
    ZpEffectParameter::SetupFloat(mRecords[kMinFrequency], "Min frequency", "MinFreq", kMinHelp, std::log10(20.0),
                                  std::log10(20000.0), std::log10(40.0), ZpString(), &ZpLogFrequencyText);
    // kZpParameterRandom is left out here and for the maximum, so randomising keeps the band that
    // feeds the delay line.
    mRecords[kMinFrequency].mFlags = kZpParameterExposed | kZpParameterCallsUpdate | kZpParameterTransitions;
    ZpEffectParameter::SetupFloat(mRecords[kMaxFrequency], "Max frequency", "MaxFreq", kMaxHelp, std::log10(20.0),
                                  std::log10(20000.0), std::log10(20000.0), ZpString(), &ZpLogFrequencyText);
    mRecords[kMaxFrequency].mFlags = kZpParameterExposed | kZpParameterCallsUpdate | kZpParameterTransitions;
    ZpEffectParameter::SetupFloat(mRecords[kJet], "Jet", "TremoloDepth", kJetHelp, -1.0, 1.0, 0.0, ZpString(),
                                  &ZpAudioEffectPlugin::PercentText);
    mRecords[kJet].mFlags = kPerBlock;
    ZpEffectParameter::SetupFloat(mRecords[kJetPhase], "Jet phase", "TremoloPhase", kJetPhaseHelp, 0.0, 1.0, 0.0,
                                  ZpString(), &ZpPhaseText);
    mRecords[kJetPhase].mFlags = kPerBlock;
    ZpEffectParameter::SetupFloat(mRecords[kSaturation], "Saturation", "Saturation", kSaturationHelp, 0.0, 1.0, 0.0,
                                  ZpString(), &ZpAudioEffectPlugin::PercentText);
    mRecords[kSaturation].mFlags = kDefault;
    PublishDelayLineRecords(kSync);
}

ZpString ZpFlangerAudioEffectPlugin::DepthText(const ZpEffectParameter& /*parameter*/, double value, void*)
{
    const double wet = std::clamp(value, -1.0, 1.0);
    // Dry stays at 1 up to a depth of 1 in size, then falls linearly to 0 at 2. The processor's
    // Channels computes the same two gains, so a change of either formula has to be made in both
    // places.
    const double dry = std::min(1.0, 2.0 - std::abs(value));
    ZpString text = ZpString::FromDouble(wet * 100.0, 2);
    text.AppendText("% wet, ");
    text.Append(ZpString::FromDouble(dry * 100.0, 2));
    text.AppendText("% dry");
    return text;
}

int32_t ZpFlangerAudioEffectPlugin::InitProcessing(int32_t channelCount, int32_t sampleRate)
{
    mChannels = std::clamp(channelCount, 0, ZpFlangerProcessor::kMaxChannels);
    mRate = sampleRate;
    // Reserves and clears the buffers only; filters, line lengths and the LFO increment are set
    // when Update runs Prepare.
    mProcessor.Init(mChannels, sampleRate);
    return 0;
}

ZpFlangerSettings ZpFlangerAudioEffectPlugin::Settings() const
{
    ZpFlangerSettings s;
    s.mode = mRecords[kMode].mEnumeration.mValue;
    s.depth = mRecords[kDepth].mReal.mValue;
    s.range = mRecords[kRange].mReal.mValue;
    // The rate and both corner frequencies are logarithms in the records and leave here in Hz; the
    // other values pass in the unit of their record.
    s.rate = std::pow(10.0, mRecords[kRate].mReal.mValue);
    s.feedback = mRecords[kFeedback].mReal.mValue;
    s.phaseDifference = mRecords[kPhaseDifference].mReal.mValue;
    s.delay = mRecords[kDelay].mReal.mValue;
    s.minFrequency = std::pow(10.0, mRecords[kMinFrequency].mReal.mValue);
    s.maxFrequency = std::pow(10.0, mRecords[kMaxFrequency].mReal.mValue);
    s.jet = mRecords[kJet].mReal.mValue;
    s.jetPhase = mRecords[kJetPhase].mReal.mValue;
    s.saturation = mRecords[kSaturation].mReal.mValue;
    s.sinc = ZpReadSincSetting(mSinc);
    return s;
}

void ZpFlangerAudioEffectPlugin::Update()
{
    // Prepare divides by the sample rate, so edits made before InitProcessing wait in the records.
    if (mRate < 1)
        return;
    // Prepare resizes the delay lines and replaces the coefficients that Process reads, so the
    // lock is taken before it.
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    mProcessor.Prepare(Settings());
    ZpUpdateSyncedRate(*this, mSync, mRecords[kRate]);
}

ZP_BLOCK_CODE void ZpFlangerAudioEffectPlugin::ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs,
                                                            int32_t count)
{
    ProcessBlock(
        time, inputs, outputs, count, [this] { mProcessor.ClearState(); },
        [&] {
            ZpFlangerRamps ramps;
            // Each ramp is a start value and a step that the processor adds after every sample;
            // the step comes back through the last argument. Saturation has no ramp because it
            // reaches the processor through Prepare.
            ramps.depth = ZpRampOf(mRecords[kDepth], count, ramps.depthStep);
            ramps.jet = ZpRampOf(mRecords[kJet], count, ramps.jetStep);
            ramps.jetPhase = ZpRampOf(mRecords[kJetPhase], count, ramps.jetPhaseStep);
            ramps.feedback = ZpRampOf(mRecords[kFeedback], count, ramps.feedbackStep);
            mProcessor.Process(inputs, outputs, count, ramps);
        });
}

void ZpFlangerAudioEffectPlugin::StoreAdditional(const StoreContext& context)
{
    if (!StoreShape(context, "shape"))
        return;
    // Older documents kept the range as a share of 25 ms; held in the record's range.
    if (context.mItem->HasAttribute("parameterRange"))
    {
        const double range = context.mItem->GetFoundAttribute().ToDouble() * 0.04;
        // std::clamp would return a non-number unchanged, as its comparisons are all false, so
        // this check comes first; a value that fails it leaves the record as it is.
        if (std::isfinite(range))
            mRecords[kRange].mReal.mValue = std::clamp(range, mRecords[kRange].mReal.mMinimum,
                                                       mRecords[kRange].mReal.mMaximum);
    }
}

extern "C" intptr_t ZpFlangerAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    return ZpProductInterface<ZpFlangerAudioEffectPlugin>(effect, code, arguments);
}
