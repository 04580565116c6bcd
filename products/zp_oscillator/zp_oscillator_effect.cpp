/*
 * Plays a periodic waveform on every output channel and mixes the input in. Notes, pitch bend and
 * piano clicks end in Update, which turns the pitch settings into one phase increment per channel;
 * ProcessAudio then reads the waveform and moves the phases on by these increments. InitProcessing
 * has to supply the sample rate first, as Update does nothing without one. Increments, phases and
 * the piano pointers are shared between block, MIDI and editor code and change under the
 * processing lock.
 */
#include "products/zp_oscillator/zp_oscillator_effect.h"

#include "core/zp_display_text.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_piano.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/zp_control_invalidator.h"
#include "io/zp_xml_item.h"
#include "plugin/framework/zp_settings_document.h"
#include "products/common/zp_channel_loop.h"
#include "products/common/zp_modulation_family.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Lower end of the Frequency range and at the same time its off mark, so a fixed frequency of
// exactly 20 Hz cannot be chosen.
const double kFrequencyOff = std::log10(20.0);

const char* const kDryHelp = "<name>Dry</name> defines input signal volume.";
const char* const kWetHelp = "<name>Wet</name> defines output volume, thus volume of the generated signal.";
const char* const kOctavesHelp = "<name>Octaves</name> defines global pitch change in octaves.";
const char* const kSemitonesHelp = "<name>Semitones</name> defines global pitch change in semitones.";
const char* const kCentsHelp = "<name>Cents</name> defines global pitch change in cents of a semitone.";
const char* const kPitchHelp = "<name>Pitch</name> defines global pitch change, not limited to any units. It can be "
                               "manipulated using MIDI pitch-bend controller.";
const char* const kWidthHelp =
    "<name>Width</name> defines pitch difference between the channels. It expands the stereo image, or makes the "
    "sound of a track recorded twice and panned hard left and right.";
const char* const kFrequencyHelp = "<name>Frequency</name> overrides frequency defined by note using piano editor.";

} // namespace

// ---------------------------------------------------------------- MIDI

void ZpOscillatorAudioEffectPlugin::MIDIProcessorType::ProcessNote(int32_t delta, double time, int32_t channel,
                                                                   int32_t note, double velocity, bool on)
{
    // A note-off reaches the base class alone; the pitch stays at the last note played.
    if (!on)
    {
        ZpMIDIProcessorBase::ProcessNote(delta, time, channel, note, velocity, on);
        return;
    }
    // Only the pitch follows the note: the tone sounds with or without held notes.
    mPlugin->SetNoteIndex(note);
    mPlugin->RepaintPiano();
}

void ZpOscillatorAudioEffectPlugin::MIDIProcessorType::ProcessPitchBend(int32_t delta, double time, int32_t channel,
                                                                        double bend)
{
    ZpMIDIProcessorBase::ProcessPitchBend(delta, time, channel, bend);
    {
        // The guard's scope ends before Update, which takes the same lock itself.
        ZpOptionalLockGuard guard(mPlugin->GetLockReference(), -1);
        // Stored in semitones, because Update adds it to a semitone sum: a bend of 0.5 raises the
        // pitch by one semitone.
        mPlugin->mPitchBend = 2.0 * bend;
    }
    mPlugin->Update();
}

// ---------------------------------------------------------------- the effect

ZpOscillatorAudioEffectPlugin::ZpOscillatorAudioEffectPlugin()
{
    ZpEffectParameter* r = mRecords;
    ZpEffectParameter::SetupFloat(r[kDry], "Dry", "Dry", kDryHelp, 0.0, 1.0, 0.0, ZpString(),
                                  &ZpAudioEffectPlugin::SquareRootAmplitudeText);
    // The default sqrt(0.5) stands for an amplitude of 0.5, while Dry starts at 0: a new instance
    // plays the tone without the input.
    ZpEffectParameter::SetupFloat(r[kWet], "Wet", "Wet", kWetHelp, 0.0, 1.0, std::sqrt(0.5), ZpString(),
                                  &ZpAudioEffectPlugin::SquareRootAmplitudeText);
    ZpEffectParameter::SetupInteger(r[kOctaves], "Octaves", "Octaves", -3, 3, 0);
    r[kOctaves].mDescription = kOctavesHelp;
    r[kOctaves].mDisplayPattern = "{+0}";
    ZpEffectParameter::SetupInteger(r[kSemitones], "Semitones", "Semitones", -12, 12, 0);
    r[kSemitones].mDescription = kSemitonesHelp;
    r[kSemitones].mDisplayPattern = "{+0}";
    ZpEffectParameter::SetupFloat(r[kCents], "Cents", "Cents", kCentsHelp, -100.0, 100.0, 0.0, "{+0.1}");
    ZpEffectParameter::SetupFloat(r[kPitch], "Pitch", "Pitch", kPitchHelp, -24.0, 24.0, 0.0, "{+0.02} semitones");
    ZpEffectParameter::SetupFloat(r[kWidth], "Width", "Width", kWidthHelp, -12.0, 12.0, 0.0, "{0.02} semitones");
    // The default is the off mark, so a new instance follows the note.
    ZpEffectParameter::SetupFloat(r[kFrequency], "Frequency", "Frequency", kFrequencyHelp, kFrequencyOff,
                                  std::log10(20000.0), kFrequencyOff, ZpString(), &FrequencyText);
    // The gains are square roots of amplitudes; nothing here is randomised.
    r[kDry].mCurve = 1;
    r[kWet].mCurve = 1;
    // Dry and Wet go without the update flag: ProcessAudio hands their records to the gain helpers
    // in each block, and no increment depends on them.
    r[kDry].mFlags = kZpParameterExposed;
    r[kWet].mFlags = kZpParameterExposed;
    r[kOctaves].mFlags = kZpParameterExposed | kZpParameterCallsUpdate;
    r[kSemitones].mFlags = kZpParameterExposed | kZpParameterCallsUpdate;
    for (int32_t k : {kCents, kPitch, kWidth, kFrequency})
        r[k].mFlags = kZpParameterExposed | kZpParameterCallsUpdate | kZpParameterTransitions;
    r[kFrequency].mTextToValue = &ZpReadLogFrequencyText;
    // The description holds addresses of this object's own members, so the effect has to stay
    // where it was built; a copied description would still point at the source object's records.
    mDescription.mRecords = mRecords;
    mDescription.mRecordCount = kRecordCount;
    mSpecial[0].mKind = 0;
    mSpecial[0].mText1 = "Shape";
    mSpecial[0].mPointer1 = &mGenerator;
    mSpecial[0].mPointer2 = &mSignalEditor;
    mDescription.mSpecialRecords = mSpecial;
    mDescription.mSpecialCount = 1;
    mDescription.mMIDIListener = &mMIDI;
    mDescription.mFlags0 = static_cast<uint8_t>(mDescription.mFlags0 | 0x04);
}

ZpOscillatorAudioEffectPlugin::~ZpOscillatorAudioEffectPlugin() = default;

void ZpOscillatorAudioEffectPlugin::CreateEditor(void* panel)
{
    auto* parent = static_cast<ZpControl*>(panel);
    if (parent == nullptr)
        return;
    // The controls are made while blocks go on; only what a block reaches (the piano to repaint on
    // a note) is published under the processing lock.
    auto* layout = new ZpLayoutVertical(parent);
    auto* piano = new ZpPiano(parent, ZpString("piano"));
    layout->AddControl(piano);
    piano->SetLayoutSpace(0u);
    // The piano writes the raw note directly and bypasses SetNoteIndex. Hence the event connected
    // next: without OnEditorChange the increments would keep the old pitch after a click.
    piano->BindNoteVariable(&mNoteIndex.mRaw);
    piano->GetPianoEvent().Connect(this, &ZpOscillatorAudioEffectPlugin::OnEditorChange);
    piano->SetScrollPosition(200);
    auto invalidator = std::make_unique<ZpControlInvalidator>(piano);
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    mPiano = piano;
    mPianoInvalidator = std::move(invalidator);
}

void ZpOscillatorAudioEffectPlugin::EditorClosed(void* /*panel*/)
{
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    // Cleared under the lock that RepaintPiano holds while it uses the invalidator, so a MIDI note
    // cannot catch it half destroyed.
    mPianoInvalidator.reset();
    mPiano = nullptr;
    mSignalEditor = nullptr;
}

void ZpOscillatorAudioEffectPlugin::OnEditorChange(const ZpOnNotifyParams&)
{
    CallHost(1, nullptr);
    Update();
}

void ZpOscillatorAudioEffectPlugin::RepaintPiano()
{
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    // Null while no editor is open; a note then changes the pitch and nothing is repainted.
    if (mPianoInvalidator != nullptr)
        mPianoInvalidator->Invalidate();
}

bool ZpOscillatorAudioEffectPlugin::IsFrequencyOff(double value)
{
    // The negated comparison makes NaN count as off, since every ordered comparison with NaN is
    // false. Update then falls back to the note instead of computing a NaN frequency.
    return !(std::abs(value - kFrequencyOff) >= 1e-6);
}

ZpString ZpOscillatorAudioEffectPlugin::FrequencyText(const ZpEffectParameter& /*parameter*/, double value, void*)
{
    if (IsFrequencyOff(value))
        return ZpTranslate("Disabled");
    return ZpFormatFrequencyLog(value);
}

int32_t ZpOscillatorAudioEffectPlugin::InitProcessing(int32_t channelCount, int32_t sampleRate)
{
    // The phase and increment arrays have kMaxChannels entries, and this bound keeps the channel
    // loops inside them. The increments depend on both values set here and stay as they were until
    // the next Update.
    mChannels = std::clamp(channelCount, 0, kMaxChannels);
    mSampleRate = sampleRate;
    std::fill(std::begin(mPhase), std::end(mPhase), 0.0);
    return 0;
}

void ZpOscillatorAudioEffectPlugin::SetNoteIndex(int32_t note)
{
    {
        ZpOptionalLockGuard guard(GetLockReference(), -1);
        mNoteIndex = std::clamp(note, 0, 127);
    }
    Update();
}

void ZpOscillatorAudioEffectPlugin::Update()
{
    // The increments are divided by the rate; a rate of 0 would make them infinite.
    if (mSampleRate < 1)
        return;
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    const ZpEffectParameter* r = mRecords;
    // Sum of the offsets in semitones. One octave up, two semitones down and 50 cents give 12 - 2
    // + 0.5 = 10.5.
    const double a = r[kSemitones].mInteger.mValue + mPitchBend + 12.0 * r[kOctaves].mInteger.mValue +
                     0.01 * r[kCents].mReal.mValue + r[kPitch].mReal.mValue;
    const double w = r[kWidth].mReal.mValue;
    const int32_t c = std::max(mChannels, 1);
    // The ratio between neighbouring channels; one channel has no neighbour.
    const double d = c > 1 ? std::pow(2.0, (w / (c - 1)) / 12.0) : 1.0;
    // Equal temperament around note 69 at 440 Hz: the default note 72 gives 440 * 2^(3/12), about
    // 523.25 Hz.
    double f = 440.0 * std::pow(2.0, (mNoteIndex - 69) / 12.0);
    // A fixed frequency replaces the note alone; the offsets in a and the width still shift it
    // below.
    if (!IsFrequencyOff(r[kFrequency].mReal.mValue))
        f = std::pow(10.0, r[kFrequency].mReal.mValue);
    // Pitch of channel 0, from which the others step upwards by d. In stereo a width of 2 puts
    // channel 0 at a - 1 and channel 1 two semitones higher, at a + 1. With one channel c / 2 is 0
    // and the width drops out.
    const double g = a - (w / c) * (c / 2);
    // Increments are cycles per sample: 480 Hz at a rate of 48000 gives 0.01.
    mIncrement[0] = std::pow(2.0, g / 12.0) * f / mSampleRate;
    for (int32_t i = 1; i < kMaxChannels; i++)
        mIncrement[i] = mIncrement[i - 1] * d;
    // Without a width the increments are equal, but the phases may still stand apart from an
    // earlier width. Taking over channel 0's phase makes the channels identical again.
    if (std::abs(w) < 1e-50)
        for (int32_t i = 1; i < kMaxChannels; i++)
            mPhase[i] = mPhase[0];
}

void ZpOscillatorAudioEffectPlugin::RestartTransport(double samplePosition)
{
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    const bool known = samplePosition >= 0.0 && std::isfinite(samplePosition);
    for (int32_t i = 0; i < kMaxChannels; i++)
    {
        // Phase the tone would have had it run at the present increment from position 0: position
        // 250 at 0.01 cycles per sample is 2.5 cycles, so the phase is 0.5.
        const double phase = known ? std::fmod(samplePosition * mIncrement[i], 1.0) : 0.0;
        // An infinite product makes fmod return NaN; the channel then starts at phase 0.
        mPhase[i] = std::isfinite(phase) && phase >= 0.0 ? phase : 0.0;
    }
}

ZP_BLOCK_CODE void ZpOscillatorAudioEffectPlugin::ProcessAudio(ZpHostTimeInfo* /*time*/, float** inputs,
                                                               float** outputs, int32_t count)
{
    if (outputs == nullptr || count <= 0)
        return;
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    const int32_t channels = std::clamp(mChannels, 0, kMaxChannels);
    // Only the oscillators' phases carry over, and they are kept finite.
    const ZpNonFiniteGuard finite(inputs, outputs, channels, count, [] {});
    for (int32_t i = 0; i < channels; i++)
    {
        // A channel without a buffer is skipped before its phase is read, so that phase stands
        // still.
        float* out = outputs[i];
        if (out == nullptr)
            continue;
        double phase = mPhase[i];
        const double increment = mIncrement[i];
        for (int32_t j = 0; j < count; j++)
        {
            out[j] = mGenerator.GetValue(phase);
            // The phase may pass 1 inside a block, so GetValue has to accept values beyond one
            // period; wrapping waits until the block's end.
            phase += increment;
        }
        // The table's period is one cycle.
        phase = std::fmod(phase, 1.0);
        mPhase[i] = std::isfinite(phase) ? phase : 0.0;
    }
    // Wet is applied while the outputs hold the tone alone; after the dry mix it would scale the
    // input as well.
    double factor = 1.0;
    ApplyGain(mRecords[kWet], outputs, channels, count, &factor);
    MixGain(mRecords[kDry], inputs, outputs, channels, count, &factor, true);
}

void ZpOscillatorAudioEffectPlugin::StoreAdditional(const StoreContext& context)
{
    ZpXmlItem* item = context.mItem;
    if (item == nullptr)
        return;
    if (context.mStore)
    {
        // Without the processing lock: the note is a relaxed number and the shape is stored under
        // its own lock, so that no block waits for the serialisation.
        item->SetAttributeInt("NoteIndex", mNoteIndex);
        mGenerator.Store(item->GetOrAddSubItem("Shape"));
        return;
    }
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    // A note far outside the MIDI range makes an infinite increment (from about note 12300 on) and
    // silence: it is held to the nearest MIDI note; a text without a number keeps the default.
    const int64_t note = ZpSettingsDocument::ReadInteger(*item, "NoteIndex", kDefaultNote, INT64_MIN, INT64_MAX);
    // Clamped while still 64 bits wide, because narrowing first could wrap a huge number into the
    // valid range. 300 becomes 127 and -5 becomes 0. The loaded note reaches the increments with
    // the next Update.
    mNoteIndex = static_cast<int32_t>(std::clamp<int64_t>(note, 0, 127));
    mGenerator.Load(item->GetOrAddSubItem("Shape"));
}

extern "C" intptr_t ZpOscillatorAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    return ZpProductInterface<ZpOscillatorAudioEffectPlugin>(effect, code, arguments);
}
