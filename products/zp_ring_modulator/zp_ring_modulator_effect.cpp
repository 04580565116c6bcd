/*
 * Copies the input to the output, then multiplies the output in place by one or two periodic
 * shapes, each blended with the unmodulated signal by a depth. Update turns the frequency records
 * into phase steps per sample, which stay zero until a sample rate is set, and ProcessAudio picks
 * the separate or the combined path. The phases are the state that runs from block to block:
 * processing and skipping advance them, and RestartTransport derives them afresh from the host's
 * position. StoreAdditional saves and restores the drawn shapes, and CreateEditor hands the same
 * generators to their editors.
 */
#include "products/zp_ring_modulator/zp_ring_modulator_effect.h"

#include "core/zp_formatter.h"
#include "io/zp_xml_item.h"
#include "products/common/zp_channel_loop.h"
#include "products/common/zp_modulation_family.h"

#include <algorithm>
#include <cmath>

namespace {

// Every sample gets this offset before it is modulated, so that silence stays out of the denormals.
constexpr double kOffset = 1e-15;

const char* const kModulateHelp =
    "When <name>Modulate checkbox</name> is enabled, source signal is modulated by signal compounding from all "
    "enabled oscillators. Otherwise each oscillator modifies the signal separately.";
const char* const kEnableHelp = "<name>Enable checkbox</name> enables or disables the oscillator.";
const char* const kDepthHelp =
    "<name>Depth</name> defines how powerful the oscillator is, thus this is the ratio between dry and wet signals.";
const char* const kFrequencyHelp = "<name>Frequency</name> defines speed of the tremolo low frequency oscilltor.";
const char* const kPhaseHelp = "<name>Phase</name> defines phase difference between channels, so this is quite a "
                               "cool way to accomplish some kind of stereo expansion.";

// Fills the pattern's {0} with n, so "depth{0}" with 1 gives "depth1". Identifiers count
// oscillators from 0, while captions are given k + 1.
ZpString Numbered(const char* pattern, int32_t n)
{
    ZpFormatter formatter{ZpString(pattern)};
    formatter.AddString(ZpString::FromInteger(n));
    return formatter.GetText();
}

} // namespace

ZpRingModulatorAudioEffectPlugin::ZpRingModulatorAudioEffectPlugin()
{
    constexpr uint8_t kShown = kZpParameterExposed | kZpParameterRandom;
    ZpEffectParameter::SetupBoolean(mRecords[kModulate], "Modulate oscillators", "modulate", false);
    mRecords[kModulate].mDescription = kModulateHelp;
    mRecords[kModulate].mFlags = kShown | kZpParameterCallsUpdate;
    // RecordOf steps by the distance between the two sections, 5 records, so RecordOf(1, kDepth0)
    // is 3 + 5 = 8, which is kDepth1. Both groups must therefore keep the same fields in the same
    // order.
    for (int32_t k = 0; k < kOscillators; k++)
    {
        ZpEffectParameter& section = mRecords[RecordOf(k, kSection0)];
        section.mKind = kZpParameterSection;
        section.mName = Numbered("Oscillator {0}", k + 1);
        section.mDescription = ZpConcat("<name>", section.mName) +
                               ZpString(" panel</name> provides parameters of an oscillator used by ring modulator.");
        section.mSection.mSwitch = nullptr;
        section.mSection.mSwitchDefault = 0;
        section.mSection.mColumns = 1;
        section.mSection.mIcon = nullptr;
        // Exposed so that the oscillator's parameters carry its name ("Depth (Oscillator 2)"); a
        // section without a switch is no parameter itself.
        section.mFlags = kZpParameterExposed | (k == 1 ? kZpParameterMainContainer : 0);

        ZpEffectParameter& enable = mRecords[RecordOf(k, kEnable0)];
        // Only the first oscillator is on by default, so a new instance takes the separate path.
        ZpEffectParameter::SetupBoolean(enable, "Enable", Numbered("enable{0}", k), k == 0);
        enable.mDescription = kEnableHelp;
        enable.mFlags = kShown;

        ZpEffectParameter::SetupFloat(mRecords[RecordOf(k, kDepth0)], "Depth", Numbered("depth{0}", k), kDepthHelp,
                                      0.0, 1.0, 1.0, ZpString(), &ZpAudioEffectPlugin::PercentText);
        mRecords[RecordOf(k, kDepth0)].mFlags = kShown;
        // The value is the base-10 logarithm of the frequency in Hz: 2 to 4 spans 100 Hz to 10
        // kHz, and the default 3 is 1000 Hz.
        ZpEffectParameter::SetupFloat(mRecords[RecordOf(k, kFrequency0)], "Frequency", Numbered("frequency{0}", k),
                                      kFrequencyHelp, 2.0, 4.0, 3.0, ZpString(), &ZpLogFrequencyText);
        // The audio code reads mIncrement and not this record, so a change has to pass through
        // Update. Depth and phase are read from their records in each block.
        mRecords[RecordOf(k, kFrequency0)].mFlags = kShown | kZpParameterCallsUpdate;
        ZpEffectParameter::SetupFloat(mRecords[RecordOf(k, kPhase0)], "Phase", Numbered("phase{0}", k), kPhaseHelp,
                                      0.0, 1.0, 0.1, ZpString(), &ZpPhaseText);
        mRecords[RecordOf(k, kPhase0)].mFlags = kShown | kZpParameterTransitions;
    }
    PublishRecords();
}

void ZpRingModulatorAudioEffectPlugin::Update()
{
    // Without a rate there is nothing to divide by; the old steps stay as they are.
    if (mRate < 1)
        return;
    // Phases count in cycles, so the step is Hz divided by the rate: a value of 3 at 48000 gives
    // 1000 / 48000, about 0.0208, or one cycle in 48 samples.
    for (int32_t k = 0; k < kOscillators; k++)
        mIncrement[k] = std::pow(10.0, mRecords[RecordOf(k, kFrequency0)].mReal.mValue) / mRate;
}

ZP_BLOCK_CODE void ZpRingModulatorAudioEffectPlugin::ProcessAudio(ZpHostTimeInfo*, float** inputs, float** outputs,
                                                                  int32_t count)
{
    if (outputs == nullptr || count <= 0)
        return;
    const int32_t channels = std::max(mChannels, 0);
    // Nothing of the input stays in the product: a non-finite block needs no clearing.
    const ZpNonFiniteGuard finite(inputs, outputs, channels, count, [] {});
    // The modulation stages work in place on the outputs, so the dry signal has to be there first.
    // A host that passes the same buffer for both needs no copy.
    ZpForEachChannel(inputs, outputs, channels, count, [count](int32_t, const float* in, float* out) {
        if (in != out)
            std::copy_n(in, count, out);
    });
    const bool on0 = mRecords[kEnable0].mBoolean.mValue != 0;
    const bool on1 = mRecords[kEnable1].mBoolean.mValue != 0;
    // The combined path needs both oscillators on. With just one, its mean depth would mix in the
    // depth of the oscillator that is off, so the separate path handles that case with the
    // oscillator's own depth.
    if (mRecords[kModulate].mBoolean.mValue != 0 && on0 && on1)
        ModulateCombined(outputs, channels, count);
    else
    {
        if (on0)
            ModulateSeparately(0, outputs, channels, count);
        // Works on what the first oscillator left in the outputs, so with both on the two gains
        // multiply: (1 - d0 + d0 g0)(1 - d1 + d1 g1), apart from the tiny offset.
        if (on1)
            ModulateSeparately(1, outputs, channels, count);
    }
}

void ZpRingModulatorAudioEffectPlugin::ModulateSeparately(int32_t k, float** outputs, int32_t channels,
                                                          int32_t count)
{
    double start = 0.0;
    double step = 0.0;
    mRecords[RecordOf(k, kDepth0)].GetRamp(count, &start, &step);
    const double offset = mRecords[RecordOf(k, kPhase0)].mReal.mValue;
    const ZpSignalGenerator& generator = mGenerators[k];
    // Each channel starts from this same phase, which is why mPhase moves on once, after the
    // channel loop, and not inside it.
    const double phase = mPhase[k];
    const double increment = mIncrement[k];
    for (int32_t c = 0; c < channels; c++)
    {
        float* out = outputs[c];
        if (out == nullptr)
            continue;
        // Channel c leads the first by c times the offset: with 0.1, the third channel runs 0.2
        // cycles ahead. The sum is not wrapped, so GetValue is handed phases beyond one cycle.
        const double channelPhase = phase + c * offset;
        for (int32_t i = 0; i < count; i++)
        {
            // The phase is computed from the sample index instead of being summed up, so rounding
            // errors don't build up over the block.
            const double g = generator.GetValue(channelPhase + i * increment);
            const double x = out[i] + kOffset;
            const double d = start + i * step;
            // At depth 0 the sample passes, at depth 1 it becomes x g. With d = 0.5 and g = -1 the
            // two halves cancel to 0.
            out[i] = static_cast<float>(x * (1.0 - d) + x * d * g);
        }
    }
    mPhase[k] = ZpWrapPhase(phase + count * increment);
}

void ZpRingModulatorAudioEffectPlugin::ModulateCombined(float** outputs, int32_t channels, int32_t count)
{
    double start0 = 0.0, step0 = 0.0, start1 = 0.0, step1 = 0.0;
    mRecords[kDepth0].GetRamp(count, &start0, &step0);
    mRecords[kDepth1].GetRamp(count, &start1, &step1);
    // The mean of two linear ramps is itself linear, so one start and one step are enough:
    // constant depths of 1.0 and 0.5 modulate at 0.75.
    const double start = (start0 + start1) * 0.5;
    const double step = (step0 + step1) * 0.5;
    const double offset0 = mRecords[kPhase0].mReal.mValue;
    const double offset1 = mRecords[kPhase1].mReal.mValue;
    for (int32_t c = 0; c < channels; c++)
    {
        float* out = outputs[c];
        if (out == nullptr)
            continue;
        const double p0 = mPhase[0] + c * offset0;
        const double p1 = mPhase[1] + c * offset1;
        for (int32_t i = 0; i < count; i++)
        {
            // The shapes are added, not averaged, so two values of 0.8 give a gain of 1.6 at full
            // depth.
            const double g = mGenerators[0].GetValue(p0 + i * mIncrement[0]) +
                             mGenerators[1].GetValue(p1 + i * mIncrement[1]);
            const double x = out[i] + kOffset;
            const double d = start + i * step;
            out[i] = static_cast<float>(x * (1.0 - d) + x * d * g);
        }
    }
    // Both phases advance only now, because the loop above reads mPhase afresh for every channel.
    for (int32_t k = 0; k < kOscillators; k++)
        mPhase[k] = ZpWrapPhase(mPhase[k] + count * mIncrement[k]);
}

void ZpRingModulatorAudioEffectPlugin::RestartTransport(double samplePosition)
{
    // Counting from phase 0 at position 0 makes the result depend on position and step alone, so
    // the same place in the song gets the same phase. The steps must already come from Update.
    for (int32_t k = 0; k < kOscillators; k++)
        mPhase[k] = ZpPhaseAtPosition(0.0, mIncrement[k], samplePosition);
}

void ZpRingModulatorAudioEffectPlugin::SkipSamples(int32_t count)
{
    // Same advance as a processed block of this length, so the oscillators continue where they
    // would have been.
    for (int32_t k = 0; k < kOscillators; k++)
        mPhase[k] = ZpWrapPhase(mPhase[k] + count * mIncrement[k]);
}

void ZpRingModulatorAudioEffectPlugin::CreateEditor(void* panel)
{
    // "signaleditor{0}" with k, captioned "Oscillator {0} shape" with k + 1.
    static const ZpLfoShapeEditorText kTexts[kOscillators] = {
        {"signaleditor0", "<name>Oscillator 1 shape</name> defines shape of an oscillator.", "Oscillator 1 shape"},
        {"signaleditor1", "<name>Oscillator 2 shape</name> defines shape of an oscillator.", "Oscillator 2 shape"},
    };
    // In the order of kTexts: entry k of both arrays belongs to oscillator k. The pointers lead to
    // the generators that ProcessAudio reads, not to copies.
    ZpSignalGenerator* const generators[kOscillators] = {&mGenerators[0], &mGenerators[1]};
    mPanel.Create(panel, generators, kTexts, kOscillators);
}

void ZpRingModulatorAudioEffectPlugin::StoreAdditional(const StoreContext& context)
{
    if (context.mItem == nullptr)
        return;
    for (int32_t k = 0; k < kOscillators; k++)
    {
        // "Shape0" and "Shape1" name the stored items, so changing the pattern would cut off saved
        // states from their shapes.
        const ZpString name = Numbered("Shape{0}", k);
        // Storing creates the sub-item when it is absent; loading goes through the shared helper
        // with the same name.
        if (context.mStore)
            mGenerators[k].Store(context.mItem->GetOrAddSubItem(name));
        else
            ZpLoadModulationShape(mGenerators[k], *context.mItem, name, name);
    }
}

extern "C" intptr_t ZpRingModulatorAudioEffectPluginInterface(void* effect, int32_t code,
                                                              ZpPluginArguments* arguments)
{
    return ZpProductInterface<ZpRingModulatorAudioEffectPlugin>(effect, code, arguments);
}
