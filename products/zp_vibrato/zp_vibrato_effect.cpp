/*
 * Turns the vibrato's records and its LFO shape into settings and ramps for the delay-line
 * processor. Update converts the records under the processing lock and points the processor at the
 * shape's own table or at its integral. ProcessAudio reads the tremolo records itself for each
 * block, so a change of those needs no Update. Shape changes from different threads meet in one
 * atomic mark, and the integral is made later, by Update or by a block, while realistic shapes are
 * on. Update does nothing until InitProcessing has given it a rate of at least 1.
 */
#include "products/zp_vibrato/zp_vibrato_effect.h"

#include "io/zp_xml_item.h"
#include "products/common/zp_channel_loop.h"
#include "products/common/zp_flanger_family.h"
#include "products/common/zp_modulation_family.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kDepthHelp = "<name>Depth</name> defines how powerful the effect is.";
const char* const kRateHelp = "<name>Rate</name> defines speed of the vibrato low frequency oscillator.";
const char* const kPhaseDifferenceHelp =
    "<name>Phase difference</name> defines phase difference between particular channels. This is very simple and "
    "often practical way to accomplish some kind of stereo expansion.";
const char* const kTremoloHelp = "<name>Tremolo</name> defines how powerful additional tremolo effect is.";
const char* const kTremoloPhaseHelp =
    "<name>Tremolo phase</name> defines phase offset of the tremolo generator to the flange shape generator.";
const char* const kInvertHelp = "<name>Invert tremolo phase</name> inverts the resulting tremolo shape.";
const char* const kRealisticHelp =
    "<name>Simulate realistic shapes</name> enables advanced processing which tries approximate response of real "
    "vibrato. This is unfortunately not possible with digital signals, only synthesizers can do that when "
    "generating the sound.";

} // namespace

ZpVibratoAudioEffectPlugin::ZpVibratoAudioEffectPlugin()
{
    // The framework's defaults: shown, randomised, and a change runs Update.
    constexpr uint8_t kDefault = kZpParameterExposed | kZpParameterRandom | kZpParameterCallsUpdate;
    // For records that ProcessAudio reads anew on each block: without the update flag, moving them
    // does not rebuild the processor's settings. A record given these flags must be read there, or
    // its changes wait for some other Update.
    constexpr uint8_t kPerBlock = kZpParameterExposed | kZpParameterRandom;
    ZpEffectParameter::SetupFloat(mRecords[kDepth], "Depth", "depth", kDepthHelp, 0.0, 1.0, 0.4, ZpString(),
                                  &ZpAudioEffectPlugin::PercentText);
    mRecords[kDepth].mFlags = kDefault;
    // The record holds the base-10 logarithm of the rate, so -2 is 0.01 Hz, the top is 20 Hz and
    // the default 4 Hz. Update raises 10 to it; the limits and that conversion have to change
    // together.
    ZpEffectParameter::SetupFloat(mRecords[kRate], "Rate", "rate", kRateHelp, -2.0, std::log10(20.0), std::log10(4.0),
                                  ZpString(), &ZpLogFrequencyText);
    mRecords[kRate].mFlags = kDefault;
    ZpEffectParameter::SetupFloat(mRecords[kPhaseDifference], "Phase difference", "phasediff", kPhaseDifferenceHelp,
                                  -1.0, 1.0, 0.0, ZpString(), &ZpPhaseText);
    mRecords[kPhaseDifference].mFlags = kDefault | kZpParameterTransitions;
    ZpEffectParameter::SetupFloat(mRecords[kTremolo], "Tremolo", "tremolodepth", kTremoloHelp, 0.0, 1.0, 0.0,
                                  ZpString(), &ZpAudioEffectPlugin::PercentText);
    mRecords[kTremolo].mFlags = kPerBlock;
    ZpEffectParameter::SetupFloat(mRecords[kTremoloPhase], "Tremolo phase", "TremoloPhase", kTremoloPhaseHelp, 0.0,
                                  1.0, 0.0, ZpString(), &ZpPhaseText);
    mRecords[kTremoloPhase].mFlags = kPerBlock;
    ZpEffectParameter::SetupBoolean(mRecords[kTremoloInvert], "Invert tremolo phase", "tremoloinvert", false);
    // SetupBoolean is given no help text, unlike SetupFloat, so the description is assigned after
    // it.
    mRecords[kTremoloInvert].mDescription = kInvertHelp;
    mRecords[kTremoloInvert].mFlags = kPerBlock;
    ZpEffectParameter::SetupBoolean(mRecords[kRealistic], "Simulate realistic shapes", "ClassicMode", false);
    mRecords[kRealistic].mDescription = kRealisticHelp;
    mRecords[kRealistic].mFlags = kDefault;
    // The panel's change hook only marks the shape: the panel tells the host and runs Update.
    mPanel.SetChangeHook([this] { mShapeChanged = true; });
    // The records from kSync on are not set up above; this call gets the index where that group
    // starts.
    PublishDelayLineRecords(kSync);
}

int32_t ZpVibratoAudioEffectPlugin::InitProcessing(int32_t channelCount, int32_t sampleRate)
{
    // The processor has lines for kMaxChannels channels at most, and a negative count becomes 0.
    mChannels = std::clamp(channelCount, 0, ZpVibratoProcessor::kMaxChannels);
    mRate = sampleRate;
    mProcessor.Init(mChannels, sampleRate);
    // Makes the integral due again even when the shape itself did not change.
    mShapeChanged = true;
    return 0;
}

void ZpVibratoAudioEffectPlugin::Update()
{
    // Prepare divides by the rate, so without one there is nothing to compute yet.
    if (mRate < 1)
        return;
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    // The integral must be current before its table is handed over. With the switch off the mark
    // stays set, so turning the switch on later still integrates the latest shape.
    if (mRecords[kRealistic].mBoolean.mValue != 0)
    {
        IntegrateChangedShape();
        mActive = &mRealisticShape;
    }
    else
        mActive = &mGenerator;
    mProcessor.SetTable(mActive->GetTable());
    ZpVibratoSettings s;
    s.depth = mRecords[kDepth].mReal.mValue;
    s.rate = std::pow(10.0, mRecords[kRate].mReal.mValue);
    s.phaseDifference = mRecords[kPhaseDifference].mReal.mValue;
    // ProcessAudio passes its own ramps for the tremolo's depth and phase; these two values are
    // what the Process overload without ramps would use.
    s.tremolo = mRecords[kTremolo].mReal.mValue;
    s.tremoloPhase = mRecords[kTremoloPhase].mReal.mValue;
    s.tremoloInvert = mRecords[kTremoloInvert].mBoolean.mValue != 0;
    s.sinc = ZpReadSincSetting(mSinc);
    mProcessor.Prepare(s);
    ZpUpdateSyncedRate(*this, mSync, mRecords[kRate]);
}

// The plain load keeps the usual case, no change, free of an atomic write on each block. The
// exchange clears the mark before the table is read: a change that arrives during the integration
// sets it again and is picked up next time, whereas clearing it afterwards would lose that change.
void ZpVibratoAudioEffectPlugin::IntegrateChangedShape()
{
    // On a host's audio thread too: the integral of the shape's table allocates nothing, and while
    // another thread renders the shape the old integral stays and the mark with it.
    if (mShapeChanged.load(std::memory_order_relaxed) && mShapeChanged.exchange(false) &&
        !mRealisticShape.TryIntegrateTableOf(mGenerator, true))
        mShapeChanged = true;
}

ZP_BLOCK_CODE void ZpVibratoAudioEffectPlugin::ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs,
                                                            int32_t count)
{
    ProcessBlock(
        time, inputs, outputs, count, [this] { mProcessor.ClearLines(); },
        [&] {
            // The shape's automation renders the table without Update: its integral follows here.
            if (mActive == &mRealisticShape)
                IntegrateChangedShape();
            ZpVibratoRamps ramps;
            // Each call returns the value for the block's first sample and fills in the step per
            // sample, which Channel adds after each sample.
            ramps.tremolo = ZpRampOf(mRecords[kTremolo], count, ramps.tremoloStep);
            ramps.tremoloPhase = ZpRampOf(mRecords[kTremoloPhase], count, ramps.tremoloPhaseStep);
            // The invert switch is read per block, without Update.
            mProcessor.SetTremoloInvert(mRecords[kTremoloInvert].mBoolean.mValue != 0);
            mProcessor.Process(inputs, outputs, count, ramps);
        });
}

void ZpVibratoAudioEffectPlugin::ParameterChanged(int32_t index)
{
    // A negative index stands for the shape rather than a record. Marking is enough, since the
    // next block integrates before it renders.
    if (index < 0)
        mShapeChanged = true;
}

void ZpVibratoAudioEffectPlugin::ShapeChanged()
{
    // The mark has to be set before Update, which integrates a marked shape only.
    mShapeChanged = true;
    CallHost(1, nullptr);
    Update();
}

void ZpVibratoAudioEffectPlugin::StoreAdditional(const StoreContext& context)
{
    // Only marks the shape; the integral waits for the next Update or block.
    if (StoreShape(context, "shape"))
        mShapeChanged = true;
}

extern "C" intptr_t ZpVibratoAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    return ZpProductInterface<ZpVibratoAudioEffectPlugin>(effect, code, arguments);
}
