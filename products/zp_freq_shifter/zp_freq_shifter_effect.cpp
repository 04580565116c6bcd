/*
 * Shifts the spectrum of each channel by a fixed number of hertz: two all-pass chains turn the
 * signal into a pair of versions differing in phase, and these are multiplied by generator reads a
 * quarter cycle apart and summed. The sum is mixed with the dry input and also written to a delay
 * line, whose output returns to the input and is shifted again. InitProcessing must come first,
 * since it sets the rate and sizes the lines; Update then turns the parameter records into filter
 * coefficients, phase increments and the delay length, all of which ProcessAudio uses. Feedback,
 * dry/wet and the prefiltering switch bypass Update and are read afresh in each block.
 */
#include "products/zp_freq_shifter/zp_freq_shifter_effect.h"

#include "core/zp_display_text.h"
#include "dsp/kernels/zp_biquad_filter.h"
#include "io/zp_xml_item.h"
#include "plugin/framework/zp_midi_processor.h"
#include "products/common/zp_channel_loop.h"
#include "products/common/zp_modulation_family.h"

#include <algorithm>
#include <cmath>

namespace {

// Added to recursive results so that a decaying tail settles near 1e-15 instead of sinking into
// denormal numbers, which are slow to compute with.
constexpr double kOffset = 1e-15;
// Every section is designed below this fraction of the sample rate, where its design is stable.
constexpr double kHighestDesign = 0.49;

// The order is tied to the rows of kPairs: the enumeration's index picks the row in Update.
const char* const kCharacters[4] = {"Clean", "Soft", "Rough", "Ugly"};

// Per Character the eight all-pass sections (Hz, Q): 0-3 the cosine chain, 4-7 the sine chain.
constexpr double kPairs[4][8][2] = {
    {{11629.519168, 0.089854}, {13678.52373, 0.282245}, {10391.091572, 0.365443}, {72.411621, 0.289566},
     {14284.124297, 0.186869}, {16529.744963, 0.106929}, {15265.468762, 0.432385}, {222.787805, 0.342432}},
    {{3653.41648, 0.581283}, {14245.116716, 0.410442}, {90.659485, 0.26767}, {3269.131597, 0.781633},
     {5442.672761, 0.558864}, {18588.652068, 0.356319}, {313.151032, 0.308785}, {3217.662235, 0.936966}},
    {{3586.494248, 0.576997}, {13956.144219, 0.407778}, {88.003961, 0.278659}, {3450.337761, 0.764502},
     {5114.922844, 0.549216}, {18717.670741, 0.344937}, {296.397423, 0.332946}, {3492.548474, 0.966604}},
    {{3841.563842, 0.573919}, {13864.172427, 0.427956}, {202.512405, 0.237361}, {3045.122682, 0.791918},
     {4423.872157, 0.555974}, {18558.467804, 0.348683}, {592.129864, 0.440726}, {3797.800371, 0.986079}},
};

const char* const kDryWetHelp =
    "<name>Depth</name> determines how powerful the effect is, thus this is the ratio between dry and wet signals.";
const char* const kShiftHelp =
    "<name>Shift</name> defines the amount each frequency is shifted. The more you move each frequency, the more "
    "they will loose harmonic relationship and start sounding dirty and distorted.";
const char* const kFeedbackHelp =
    "<name>Feedback</name> controls how much of the output signal is sent back with some delay. As a result such "
    "signal is shifted once more every time it is fed back. This results in sequencies with constantly changing "
    "spectrum.";
const char* const kDelayHelp = "<name>Delay</name> determines the feedback delay. You can also use synchronization "
                               "below to make the delay adjust to song's tempo.";
const char* const kWidthHelp =
    "<name>Width</name> controls frequency shift between channels. It is applied as multiplicative coefficient, "
    "which means that if first channel is shifted by S, then second channel is shifted by S*Width. If you are using "
    "multichannel setup, then the next channel S*Width*Width etc. For example, if you set shift to 100Hz and width "
    "to -100% in stereo setup, then left channel is shifted by +100Hz and right one by -100Hz. Any value other than "
    "100% makes each channel shifted by different amount, which provides more sound width.";
const char* const kCharacterHelp =
    "<name>Character</name> controls a filtering system used in the plugin and determines the output sound "
    "character. There is no comparison in suond quality, you have to choose the one you like for particular audio.";
const char* const kPrefilteringHelp =
    "<name>Prefiltering</name> enables input filter, which removes frequencies which cannot be shifted, because "
    "they are too high or too low to be represented and reproducted. If these frequencies are not removed using "
    "this filter, they will present themselves as aliasing, which may or may not be desired. For cleaner results "
    "you should keep the filter enabled.";

ZpString ShiftText(const ZpEffectParameter& /*parameter*/, double value, void*)
{
    // The cubic scale gives fine control near 0 and keeps the sign: 0.5 shows 1250 Hz, -1 shows
    // -10000 Hz. Update applies the same formula and ReadShiftText inverts it, so the three must
    // change together.
    return ZpFormatFrequency(10000.0 * value * value * value);
}

// The value is in seconds, as Update multiplies it by the sample rate to get the length.
ZpString DelayText(const ZpEffectParameter& /*parameter*/, double value, void*)
{
    return ZpFormatTimeMs(value);
}

// The typed shift in Hz ("-250", "1.2 kHz") back on the cubic scale; texts without a number are
// refused.
bool ReadShiftText(const ZpEffectParameter& /*parameter*/, const ZpString& text, double* value, void*)
{
    double hertz = 0.0;
    if (!ZpParseFrequencyText(text, &hertz))
        return false;
    *value = std::cbrt(hertz / 10000.0);
    // cbrt accepts negative numbers, where pow with a fractional exponent would give NaN: -1250 Hz
    // becomes -0.5.
    return true;
}

// The typed delay in milliseconds.
bool ReadDelayText(const ZpEffectParameter& /*parameter*/, const ZpString& text, double* value, void*)
{
    return ZpParseTimeMsText(text, value);
}

// One section y = c0 x + c3 x1 + c1 x2 + c4 y1 + c2 y2 + 1e-15; state {x1, x2, y1, y2}.
inline double Section(const double* c, double* s, double x)
{
    // The coefficients are not stored in the order of the delays: c[3] and c[1] belong to x1 and
    // x2, c[4] and c[2] to y1 and y2. The feedback terms are added, so their sign is already in
    // the coefficients.
    const double y = c[0] * x + c[3] * s[0] + c[1] * s[1] + c[4] * s[2] + c[2] * s[3] + kOffset;
    // The older values move first; storing x or y before this would lose the sample still needed
    // as x2 or y2.
    s[1] = s[0];
    s[0] = x;
    s[3] = s[2];
    s[2] = y;
    return y;
}

// Only the five coefficients outlive the local filter object. The running state is kept per
// channel, which lets all channels share one set of all-pass coefficients.
void Design(double* c, int type, double frequency, double rate, double q)
{
    ZpBiquadFilter filter;
    filter.Design(type, 0.0, frequency, rate, q);
    std::copy_n(filter.GetCoefficients(), 5, c);
}

} // namespace

ZpFrequencyShifterAudioEffectPlugin::ZpFrequencyShifterAudioEffectPlugin()
    : ZpSyncedLfoEffect(kZpSignalEditorEditor)
{
    constexpr uint8_t kShown = kZpParameterExposed | kZpParameterRandom;
    // For records whose value is turned into derived state by Update. Dry/wet, feedback and
    // prefiltering do without the flag because ProcessAudio reads them itself.
    constexpr uint8_t kUpdates = kShown | kZpParameterCallsUpdate;
    ZpEffectParameter::SetupFloat(mRecords[kDryWet], "Dry/wet", "DryWet", kDryWetHelp, 0.0, 1.0, 1.0, ZpString(),
                                  &ZpAudioEffectPlugin::PercentText);
    mRecords[kDryWet].mFlags = kShown | kZpParameterStandardFont;
    ZpEffectParameter::SetupFloat(mRecords[kShift], "Shift", "Shift", kShiftHelp, -1.0, 1.0, 0.0, ZpString(),
                                  &ShiftText);
    mRecords[kShift].mTextToValue = &ReadShiftText;
    mRecords[kShift].mFlags = kUpdates | kZpParameterStandardFont | kZpParameterTransitions;
    ZpEffectParameter::SetupFloat(mRecords[kWidth], "Width", "Width", kWidthHelp, -2.0, 2.0, 1.0, ZpString(),
                                  &ZpAudioEffectPlugin::PercentText);
    mRecords[kWidth].mFlags = kUpdates | kZpParameterTransitions;
    // The range stops at 0.99 so that the delayed output never returns at full level.
    ZpEffectParameter::SetupFloat(mRecords[kFeedback], "Feedback", "FeedBack", kFeedbackHelp, 0.0, 0.99, 0.0,
                                  ZpString(), &ZpAudioEffectPlugin::PercentText);
    mRecords[kFeedback].mFlags = kShown;
    ZpEffectParameter::SetupFloat(mRecords[kDelay], "Delay", "FeedBackDelay", kDelayHelp, 0.0, 1.0, 0.01,
                                  ZpString(), &DelayText);
    mRecords[kDelay].mTextToValue = &ReadDelayText;
    mRecords[kDelay].mFlags = kUpdates;
    ZpEffectParameter::SetupEnumeration(mRecords[kCharacter], "Character", "Character", kCharacters, 4, 0);
    mRecords[kCharacter].mDescription = kCharacterHelp;
    mRecords[kCharacter].mFlags = kUpdates;
    ZpEffectParameter::SetupBoolean(mRecords[kPrefiltering], "Prefiltering", "Prefiltering", true);
    mRecords[kPrefiltering].mDescription = kPrefilteringHelp;
    mRecords[kPrefiltering].mFlags = kShown;
    // The delay follows the tempo without a phase: the phase record becomes a placeholder.
    SetupSync(kSync);
    mRecords[kSync].mSection.mColumns = 2;
    ZpEffectParameter::SetupFloat(mRecords[kReserved], "Reserved", "Reserved", ZpString(), 0.0, 0.0, 0.0);
    mRecords[kReserved].mFlags = kUpdates | kZpParameterNoPanelControl;
    // The second flag byte stays as it is.
    PublishSyncedRecords(0);
}

// Recomputes each phase from the song position and the channel's own increment instead of carrying
// on from the last block, so it relies on increments Update has already set.
void ZpFrequencyShifterAudioEffectPlugin::RestartTransport(double samplePosition)
{
    for (Channel& channel : mChannel)
        channel.phase = ZpPhaseAtPosition(0.0, channel.increment, samplePosition);
}

int32_t ZpFrequencyShifterAudioEffectPlugin::InitProcessing(int32_t channelCount, int32_t sampleRate)
{
    mChannels = std::clamp(channelCount, 0, kMaxChannels);
    mRate = sampleRate;
    // The delay lines get their longest length here, never on the audio thread.
    mDelayCapacity = std::max(1, static_cast<int32_t>(std::max(sampleRate, 1) * kMaxDelaySeconds));
    for (int32_t c = 0; c < kMaxChannels; c++)
    {
        Channel& channel = mChannel[c];
        // With an increment of 0 the generator stands still, so Update has to run again after this
        // before anything is shifted.
        channel.phase = 0.0;
        channel.increment = 0.0;
        std::fill(&channel.prefilterState[0][0], &channel.prefilterState[0][0] + kPrefilterCopies * 4, 0.0);
        std::fill(&channel.sectionState[0][0], &channel.sectionState[0][0] + kSections * 4, 0.0);
        if (c < mChannels)
        {
            // Going to the full capacity first means that SetDelayLength, which clamps to that
            // capacity, later asks only for lengths the line has already had.
            channel.delay.Resize(mDelayCapacity);
            channel.delay.Resize(1);
            channel.delay.Clear();
        }
    }
    // 0 is a length SetDelayLength can't produce, so its next call can't take the early return and
    // does resize the lines, which now have length 1.
    mDelayLength = 0;
    return 0;
}

void ZpFrequencyShifterAudioEffectPlugin::SetDelayLength(int32_t length)
{
    length = std::clamp(length, 1, mDelayCapacity);
    // With tempo sync this method is called in every block; a steady tempo ends here and leaves
    // the lines alone.
    if (length == mDelayLength)
        return;
    mDelayLength = length;
    for (int32_t c = 0; c < mChannels; c++)
        mChannel[c].delay.Resize(length);
}

void ZpFrequencyShifterAudioEffectPlugin::Update()
{
    if (mRate < 1)
        return;
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    const double rate = mRate;
    const int32_t character = std::clamp(mRecords[kCharacter].mEnumeration.mValue.Load(), 0, 3);
    // The table is in hertz, so low sample rates need the limit: at 32 kHz it is 15680 Hz, which
    // holds down the 16529.7 Hz section of the first character.
    for (int32_t k = 0; k < kSections; k++)
        Design(mSections[k], kZpBiquadAllPass, std::min(kPairs[character][k][0], kHighestDesign * rate), rate,
               kPairs[character][k][1]);
    const double v = mRecords[kShift].mReal.mValue;
    const double width = mRecords[kWidth].mReal.mValue;
    double shift = 10000.0 * v * v * v;
    for (int32_t c = 0; c < kMaxChannels; c++)
    {
        Channel& channel = mChannel[c];
        channel.shift = shift;
        double increment = shift / rate;
        // The phase counts cycles, so adding whole ones leaves the rotation unchanged while the
        // phase only moves forward: -250 Hz at 48 kHz gives -0.0052, stored as 0.9948. It is a
        // loop because width can push a shift beyond the sample rate: -80 kHz gives -1.667 and
        // needs two additions to reach 0.333.
        while (increment < 0.0)
            increment += 1.0;
        channel.increment = increment;
        channel.prefiltered = std::abs(shift) > 20.0;
        // A downward shift by S would carry everything below S through 0 Hz, so a high-pass at S
        // removes it; an upward one would carry everything above rate / 2 - S past Nyquist, so a
        // low-pass sits there. At 48 kHz, -1250 Hz gives a high-pass at 1250 Hz and +1250 Hz a
        // low-pass at 22750 Hz.
        if (channel.prefiltered)
        {
            // A cut-off outside (0, fs/2) would not make a filter: it is held inside.
            const double cutoff = shift < 0.0 ? -shift : rate / 2.0 - shift;
            channel.prefilterFrequency = std::clamp(cutoff, 1.0, kHighestDesign * rate);
            Design(channel.prefilter, shift < 0.0 ? kZpBiquadHighPass : kZpBiquadLowPass,
                   channel.prefilterFrequency, rate, 0.7);
        }
        // Scaled after use, so channel 0 keeps the plain shift and channel c gets it times width
        // to the power c. A width of 0 leaves the later channels unshifted and without a
        // prefilter.
        shift *= width;
    }
    // Equal increments alone would preserve any phase offset built up while the width differed, so
    // the channels are realigned to the first. The tolerance is finer than the spacing of doubles
    // near 1: only a width of exactly 1 passes.
    if (std::abs(width - 1.0) < 1e-50)
        for (int32_t c = 1; c < kMaxChannels; c++)
            mChannel[c].phase = mChannel[0].phase;
    // With sync on, the length comes from the tempo in ProcessAudio. A delay of 0 seconds ends up
    // as one sample through the clamp.
    if (!mSync.IsEnabled())
        SetDelayLength(static_cast<int32_t>(rate * mRecords[kDelay].mReal.mValue));
    ZpUpdateSyncedRate(*this, mSync, mRecords[kDelay]);
}

// Silences the filters and delay lines but keeps phases, increments, coefficients and the delay
// length, so processing can continue without another Update.
void ZpFrequencyShifterAudioEffectPlugin::ClearState()
{
    for (int32_t c = 0; c < kMaxChannels; c++)
    {
        Channel& channel = mChannel[c];
        std::fill(&channel.prefilterState[0][0], &channel.prefilterState[0][0] + kPrefilterCopies * 4, 0.0);
        std::fill(&channel.sectionState[0][0], &channel.sectionState[0][0] + kSections * 4, 0.0);
        channel.delay.Clear();
    }
}

ZP_BLOCK_CODE void ZpFrequencyShifterAudioEffectPlugin::ProcessAudio(ZpHostTimeInfo* time, float** inputs,
                                                                     float** outputs, int32_t count)
{
    if (outputs == nullptr || count <= 0)
        return;
    // A NaN inside the recursive sections or the feedback line would keep feeding itself, which is
    // why the guard is handed ClearState.
    const ZpNonFiniteGuard finite(inputs, outputs, mChannels, count, [this] { ClearState(); });
    // A tempo of 0 or below gives no period: the delay keeps its length.
    if (mSync.IsEnabled() && time != nullptr && time->mTempo > 0.0)
    {
        // 240 / tempo is the length of four beats in seconds: at 120 BPM, 48 kHz and a multiplier
        // of 1 the period is 96000 samples and the delay, half of it, 48000.
        const double period = mRate * 240.0 / (time->mTempo * mSync.GetRateMultiplier());
        // Capped before the cast, since converting a double too large for int32_t is undefined;
        // the half then never exceeds the capacity.
        const double half = std::min(period, 2.0 * mDelayCapacity) / 2.0;
        int32_t length = static_cast<int32_t>(half);
        if (length < 1)
            length = mDelayLength >= 1 ? mDelayLength : static_cast<int32_t>(mRate * 0.01);
        SetDelayLength(length);
    }
    // Reached when sync is on but no usable tempo has arrived since InitProcessing: the delay
    // falls back to 10 ms.
    if (mDelayLength < 1)
        SetDelayLength(static_cast<int32_t>(mRate * 0.01));
    double fbStart = 0.0, fbStep = 0.0, mixStart = 0.0, mixStep = 0.0;
    mRecords[kFeedback].GetRamp(count, &fbStart, &fbStep);
    mRecords[kDryWet].GetRamp(count, &mixStart, &mixStep);
    // Testing the step as well catches a ramp that starts at 0. The line is written even when this
    // is false, so feedback raised later finds recent output in it.
    const bool feedback = fbStart != 0.0 || fbStep != 0.0;
    const bool prefiltering = mRecords[kPrefiltering].mBoolean.mValue != 0;
    const int32_t length = mDelayLength;
    for (int32_t c = 0; c < mChannels; c++)
    {
        float* out = outputs[c];
        const float* in = inputs != nullptr ? inputs[c] : nullptr;
        Channel& channel = mChannel[c];
        ZpAudioFilters::Delay<float>& line = channel.delay;
        // A skipped channel keeps its output buffer and phase untouched.
        if (out == nullptr || line.GetLength() != length)
            continue;
        const float* ring = line.GetSamples();
        const bool filtered = prefiltering && channel.prefiltered;
        double phase = channel.phase;
        for (int32_t i = 0; i < count; i++)
        {
            // Read before out[i] is written, so a channel may be processed in place. A missing
            // input counts as silence, and the feedback tail still rings out.
            const double x = in != nullptr ? in[i] : 0.0;
            double u = x;
            // The line is read before this sample's Write, so the loop always contains at least
            // one sample of delay.
            if (feedback)
                u += (fbStart + i * fbStep) * ring[line.GetHead()];
            // The copies run in series with the same coefficients but separate states, which
            // steepens the slope.
            if (filtered)
                for (auto& state : channel.prefilterState)
                    u = Section(channel.prefilter, state, u);
            double b = u;
            for (int32_t k = 0; k < 4; k++)
                b = Section(mSections[k], channel.sectionState[k], b);
            double a = u;
            for (int32_t k = 4; k < 8; k++)
                a = Section(mSections[k], channel.sectionState[k], a);
            // With a sine shape and chains a quarter cycle apart, the two products cancel one
            // sideband and leave the other; either product alone would give both the sum and the
            // difference frequency. The phase is wrapped only after the block, so GetValue also
            // receives phases far above 1.
            const double y = a * mGenerator.GetValue(phase) + b * mGenerator.GetValue(phase + 0.25) + kOffset;
            const double m = mixStart + i * mixStep;
            // The dry part is the untouched input, without feedback or prefilter.
            out[i] = static_cast<float>((1.0 - m) * x + m * y);
            // The line gets the wet signal before the mix, so dry/wet doesn't alter the strength
            // of the feedback.
            line.Write(static_cast<float>(y));
            phase += channel.increment;
        }
        channel.phase = ZpWrapPhase(phase);
    }
}

void ZpFrequencyShifterAudioEffectPlugin::StoreAdditional(const StoreContext& context)
{
    if (context.mItem == nullptr)
        return;
    if (context.mStore)
    {
        mGenerator.Store(context.mItem->GetOrAddSubItem("Shape"));
        return;
    }
    // Without a stored shape the generator keeps its current one.
    if (ZpXmlItem* shape = context.mItem->FindSubItem("Shape"))
        mGenerator.Load(shape);
}

extern "C" intptr_t ZpFrequencyShifterAudioEffectPluginInterface(void* effect, int32_t code,
                                                                 ZpPluginArguments* arguments)
{
    return ZpProductInterface<ZpFrequencyShifterAudioEffectPlugin>(effect, code, arguments);
}
