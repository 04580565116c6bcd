/*
 * Runs each block through a saturator or a plain copy, then optionally a generator of the 2nd to
 * 5th harmonic, and finally the output gain. Update turns mode, threshold and input gain into the
 * state that ProcessAudio works from, so a change of these three reaches the sound only after
 * Update has run. Dry/wet and the even term are instead read as ramps in each block, and the
 * harmonic amounts once per block. Update and ProcessAudio hold the same lock, which also covers
 * setting and clearing the editor pointer.
 */
#include "products/zp_limiter/zp_limiter_effect.h"

#include "core/zp_exception.h"
#include "products/zp_limiter/zp_limiter_editor.h"

#include "io/zp_xml_item.h"
#include "products/common/zp_channel_loop.h"

#include <algorithm>
#include <cmath>

namespace {

// The position is the mode number: Update passes 0 to 6 on to the saturator as its shape and
// treats the last entry as off, so the order must stay in step with kDisabledMode.
const char* const kModes[8] = {"Soft 1", "Soft 2", "Soft 3", "Soft 4", "Clip 1", "Clip 2", "Clip 3", "Disabled"};

const char* const kGainHelp = "<name>Gain</name> defines input gain.";
const char* const kDryWetHelp = "<name>Dry/wet</name> defines ratio between dry and wet signals. 100% means fully "
                                "processed, 0% means no processing at all.";
const char* const kThresholdHelp =
    "<name>Threshold</name> determines minimal signal level, when the effect starts to apply. By lowering the "
    "threshold you increase loudness and also distortion.";
const char* const kOutputGainHelp = "<name>Output gain</name> defines gain applied on the output.";
const char* const kEvenHelp =
    "<name>Even harmonics</name> determines amount of even harmonics added to the signal in addition to the main "
    "saturation. Amount of the harmonics is dependent on the saturation signal, unlike the full harmonic control in "
    "<reference>harmonics</reference> panel, which is completely independent on actual saturation processing.";
const char* const kModeHelp = "<name>Mode</name> defines limiting shape. In disabled mode the whole saturation unit "
                              "is disabled leaving only the harmonics processor.";
const char* const kHarmonicsHelp =
    "<name>Harmonics panel</name> provides generator of additional harmonics. This processing is applied after the "
    "saturation. It is well known phenomenon, that transistors and digital shaping devices generate only odd "
    "harmonics (3rd, 5th), while tubes, tapes and other nonlinear analog devices create also even harmonics (2nd, "
    "4th).";
const char* const kHarmonicsGainHelp =
    "<name>Gain</name> defines input gain when the harmonics control is enabled. It may come handy as the character "
    "of each harmonic depends on the input level and also the clipper being the last module in the plugin could "
    "cause hard digital distortion if overdriven by generated harmonics.";
const char* const kHarmonicHelp[4] = {
    "<name>2nd</name> controls amount of 2nd harmonic typical for tubes.",
    "<name>3rd</name> controls amount of 3rd harmonic typical for transistors.",
    "<name>4th</name> controls amount of 4th harmonic typical for tubes.",
    "<name>5th</name> controls amount of 5th harmonic typical for transistors."};

constexpr uint8_t kEnabledBit = 0x04; // second flag byte
// An even term up to this size counts as none: a still block then skips it, and it does not by
// itself cause the block to be held to full scale.
constexpr double kEvenEpsilon = 0.00001;

} // namespace

ZpLimiterAudioEffectPlugin::ZpLimiterAudioEffectPlugin()
{
    using P = ZpEffectParameter;
    P::SetupFloat(mRecords[kGain], "Gain", "gain", kGainHelp, -24.0, 24.0, 0.0, "{+0.2} dB");
    P::SetupFloat(mRecords[kOutputGain], "Output gain", "OutputGain", kOutputGainHelp, -24.0, 24.0, 0.0, "{+0.2} dB");
    P::SetupFloat(mRecords[kDryWet], "Dry/wet", "depth", kDryWetHelp, 0.0, 1.0, 1.0, ZpString(),
                  &ZpAudioEffectPlugin::PercentText);
    // The record holds the square root of the amplitude, so the default 0.8 stands for 0.64, about
    // -3.9 dB. The minimum is tiny but not 0, so the squared threshold stays positive.
    P::SetupFloat(mRecords[kThreshold], "Threshold", "threshold", kThresholdHelp, 1e-40, 1.0, 0.8, ZpString(),
                  &ZpAudioEffectPlugin::SquareRootAmplitudeText);
    P::SetupFloat(mRecords[kEvenHarmonics], "Even harmonics", "evenharmonics", kEvenHelp, 0.0, 5.0, 0.5, ZpString(),
                  &ZpAudioEffectPlugin::PercentText);
    P::SetupEnumeration(mRecords[kMode], "Mode", "mode", kModes, 8, 0);
    mRecords[kMode].mDescription = kModeHelp;
    P& section = mRecords[kHarmonics];
    section.mKind = kZpParameterSection;
    section.mName = "Harmonics";
    section.mKey = "Harmonics";
    section.mDescription = kHarmonicsHelp;
    // The section's switch is tied to mHarmonicsOn, which ProcessAudio tests before it adds
    // harmonics.
    section.mSection = P::Section{&mHarmonicsOn, 0, 0, nullptr};
    P::SetupFloat(mRecords[kHarmonicsGain], "Gain", "HGain", kHarmonicsGainHelp, -24.0, 24.0, 0.0, "{+0.2} dB");
    const char* names[4] = {"2nd", "3rd", "4th", "5th"};
    const char* keys[4] = {"H2", "H3", "H4", "H5"};
    // The four amounts must stay consecutive from kH2 in this order, because AddHarmonics finds
    // them by the same offset.
    for (int32_t h = 0; h < 4; h++)
        P::SetupFloat(mRecords[kH2 + h], names[h], keys[h], kHarmonicHelp[h], -1.0, 1.0, 0.0, ZpString(),
                      &ZpAudioEffectPlugin::PercentText);
    // The common value goes in first and the lines below replace it for single records. Moved
    // after them, this loop would wipe those out.
    for (P& r : mRecords)
        r.mFlags = 0x61;
    mRecords[kGain].mFlags = 0x21;
    mRecords[kOutputGain].mFlags = 0x01;
    mRecords[kDryWet].mFlags = 0x43;
    mRecords[kThreshold].mFlags = 0x6b;
    mRecords[kEvenHarmonics].mFlags = 0x41;
    mRecords[kHarmonicsGain].mFlags = 0x21;
    // Relies on the harmonics records being the last in the table: a record appended behind them
    // would join the group too.
    for (int32_t i = kHarmonicsGain; i < kRecordCount; i++)
        mRecords[i].mGroupText = "Harmonics";
    mDescription.mRecords = mRecords;
    mDescription.mRecordCount = kRecordCount;
    // The same mode and threshold as the defaults above, with the threshold squared as in Update,
    // so the saturator is set up even before the first Update.
    mSaturator.Setup(0, 0.8 * 0.8);
}

// The record's flag decides which field is read: the pending value if it interpolates, else the
// plain one. Callers get a single number without a ramp, so what they derive from it moves in
// steps.
double ZpLimiterAudioEffectPlugin::StageValue(int32_t index) const
{
    const ZpEffectParameter& r = mRecords[index];
    return (r.mFlags & kZpParameterInterpolating) != 0 ? r.mReal.mPending : r.mReal.mValue;
}

int32_t ZpLimiterAudioEffectPlugin::InitProcessing(int32_t channelCount, int32_t sampleRate)
{
    // A negative count becomes 0, which leaves the channel loops of the processing empty.
    mChannels = std::clamp(channelCount, 0, 128);
    mRate = sampleRate;
    return 0;
}

// Marks Threshold and Even harmonics as enabled just while a saturating mode is chosen. The bit of
// Threshold stands for both, so the two must be changed together. Going from mode 0 to 3 changes
// nothing and makes no host call; going to Disabled clears both bits and makes one.
void ZpLimiterAudioEffectPlugin::SyncEnabledBits()
{
    const bool on = mRecords[kMode].mEnumeration.mValue < kDisabledMode;
    if (((mRecords[kThreshold].mMoreFlags & kEnabledBit) != 0) == on)
        return;
    for (int32_t index : {kThreshold, kEvenHarmonics})
        mRecords[index].mMoreFlags = static_cast<uint8_t>(on ? mRecords[index].mMoreFlags | kEnabledBit
                                                             : mRecords[index].mMoreFlags & ~kEnabledBit);
    CallHost(2, nullptr);
}

void ZpLimiterAudioEffectPlugin::ParameterChanged(int32_t index)
{
    if (index == kMode)
        SyncEnabledBits();
}

void ZpLimiterAudioEffectPlugin::Update()
{
    // Without a sample rate from InitProcessing nothing is derived, and no repaint is requested.
    if (mRate <= 0)
        return;
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    const int32_t mode = std::clamp(mRecords[kMode].mEnumeration.mValue.Load(), 0, kDisabledMode);
    mSaturationOn = mode < kDisabledMode;
    const double threshold = StageValue(kThreshold);
    // In the disabled mode, 7, the saturator still gets the valid shape 6, while mSaturationOn
    // keeps it out of the signal path. Squaring undoes the square-root scale of the record: 0.5
    // sets 0.25.
    mSaturator.Setup(static_cast<unsigned>(std::min(mode, 6)), threshold * threshold);
    // Decibels to a linear factor: 6 dB gives 1.995, -24 dB gives 0.063.
    mInputGain = std::pow(10.0, StageValue(kGain) / 20.0);
    // Update may run on the thread of a host's automation: the repaint request is safe from any.
    if (mEditor != nullptr)
        mEditor->RequestRepaint();
}

void ZpLimiterAudioEffectPlugin::CreateEditor(void* panel)
{
    auto* parent = static_cast<ZpControl*>(panel);
    if (parent == nullptr)
        return;
    // The editor is built and laid out before the lock is taken, which then covers only the
    // pointer assignment.
    auto* editor = new ZpLimiterEditor(parent, *this);
    parent->SetClientLayoutControl(editor);
    {
        ZpOptionalLockGuard guard(GetLockReference(), -1);
        mEditor = editor;
    }
    // Called once the guard above is gone, since Update takes the lock itself; it requests the new
    // editor's first repaint.
    Update();
}

// Only forgets the pointer and deletes nothing. The lock matters because Update tests and uses
// mEditor while holding it, so the pointer cannot vanish between the two.
void ZpLimiterAudioEffectPlugin::EditorClosed(void*)
{
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    mEditor = nullptr;
}

// Requests a repaint without recalculating anything, which lets the level line follow mLevel while
// no parameter changes.
void ZpLimiterAudioEffectPlugin::ProcessUpdate()
{
    ZpGuardEntry("ZpLimiterAudioEffectPlugin::ProcessUpdate", [&]() {
        if (mEditor != nullptr)
            mEditor->RequestRepaint();
    });
}

// Below the knee the transfer is one multiply: a run of samples that all stay below it goes through
// the vector lanes, and only a run holding a sample at or above the knee takes the curve. With
// Dry/wet w and the even term v constant, every sample is then mixed as the moving case mixes it,
// with the same operations in the same order.
void ZpLimiterAudioEffectPlugin::SaturateStill(const ZpSaturator& s, const float* in, float* out, int32_t count,
                                               double g, double w, double v, bool even)
{
    // The run length bounds what one loud sample costs: 64 curve evaluations at most, not a whole
    // block. A count of 150 is handled as runs of 64, 64 and 22.
    constexpr int32_t kRun = 64;
    const double knee = s.GetAmount();
    const double n = s.GetNormaliser();
    const double dry = 1.0 - w;
    double a[kRun], b[kRun];
    for (int32_t i = 0; i < count; i += kRun)
    {
        const int32_t m = std::min(count - i, kRun);
        int32_t over = 0;
        for (int32_t j = 0; j < m; j++)
        {
            // The gained input of the whole run is kept in a before any output is written, so in
            // and out may be the same buffer.
            a[j] = in[i + j] * g;
            over |= std::abs(a[j]) >= knee ? 1 : 0;
        }
        if (over == 0)
            for (int32_t j = 0; j < m; j++)
                b[j] = a[j] * n;
        else
            for (int32_t j = 0; j < m; j++)
                b[j] = Transfer(s, a[j]);
        if (even)
            for (int32_t j = 0; j < m; j++)
            {
                // d is what the curve changed. Its square has the same sign for both polarities,
                // which makes the added term even. With v = 0.5 and w = 1, a = 1 and b = 0.8 give
                // 0.82, while a = -1 and b = -0.8 give -0.78.
                const double d = b[j] - a[j];
                out[i + j] = static_cast<float>((b[j] + d * d * v) * w + a[j] * dry);
            }
        else
            for (int32_t j = 0; j < m; j++)
                out[i + j] = static_cast<float>(b[j] * w + a[j] * dry);
    }
}

void ZpLimiterAudioEffectPlugin::Saturate(float** inputs, float** outputs, int32_t count)
{
    double w0 = 0.0, dw = 0.0, v0 = 0.0, dv = 0.0;
    const bool wMoves = mRecords[kDryWet].GetRamp(count, &w0, &dw);
    const bool vMoves = mRecords[kEvenHarmonics].GetRamp(count, &v0, &dv);
    const double g = mInputGain;
    const ZpSaturator& s = mSaturator;
    // While a ramp moves, the term stays on even if it starts at 0, since it may rise within the
    // block.
    const bool even = wMoves || vMoves || v0 > kEvenEpsilon;
    // Neither Dry/wet nor the even term moving (the usual case): constant mixing, in runs.
    const bool still = !wMoves && !vMoves;
    for (int32_t c = 0; c < mChannels; c++)
    {
        const float* in = inputs[c];
        float* out = outputs[c];
        if (in == nullptr || out == nullptr)
            continue;
        if (still)
        {
            SaturateStill(s, in, out, count, g, w0, even ? v0 : 0.0, even);
            continue;
        }
        // Every channel starts again from the block's first values, so all of them follow the same
        // ramp.
        double w = w0, v = v0;
        for (int32_t i = 0; i < count; i++)
        {
            const double a = in[i] * g;
            const double b = Transfer(s, a);
            const double d = b - a;
            const double wet = even ? b + d * d * v : b;
            out[i] = static_cast<float>(wet * w + a * (1.0 - w));
            w += dw;
            v += dv;
        }
    }
    // The dry part and the even term may leave full scale: then the block is held to -1..1. So is a
    // block at Dry/wet 0, whose output is the gained input.
    const double wEnd = w0 + dw * count;
    // The ramps are linear, so checking both ends covers the whole block. 1e-50 is far below the
    // spacing of doubles near 1, so this asks for exactly 1. For example, w0 = 1 with a step of
    // -0.001 over 100 samples ends at 0.9, and the block is held.
    if (std::abs(w0 - 1.0) >= 1e-50 || std::abs(wEnd - 1.0) >= 1e-50 || v0 > kEvenEpsilon ||
        v0 + dv * count > kEvenEpsilon)
        for (int32_t c = 0; c < mChannels; c++)
            if (float* out = outputs[c])
                for (int32_t i = 0; i < count; i++)
                    out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// Works in place on what the saturation stage or the copy left in outputs. Gain and amounts are
// fixed for the block, and the amounts are scaled by Dry/wet, so the harmonics fade out with it.
void ZpLimiterAudioEffectPlugin::AddHarmonics(float** outputs, int32_t count, double dryWet)
{
    const double hg = std::pow(10.0, StageValue(kHarmonicsGain) / 20.0);
    double h[4];
    int32_t order = 1;
    for (int32_t k = 0; k < 4; k++)
    {
        h[k] = dryWet * StageValue(kH2 + k);
        // Keeps the highest harmonic in use, so higher polynomials are skipped; a gap below it
        // just adds 0. With all four at 0 the order stays 1, yet the loop below still applies the
        // harmonics gain and the limit to full scale.
        if (h[k] != 0.0)
            order = k + 2;
    }
    for (int32_t c = 0; c < mChannels; c++)
    {
        float* out = outputs[c];
        if (out == nullptr)
            continue;
        for (int32_t i = 0; i < count; i++)
        {
            // The polynomials are Chebyshev's on -1..1 only: beyond full scale they grow as b^5.
            const double b = std::clamp(static_cast<float>(out[i] * hg), -1.0f, 1.0f);
            double y = b;
            if (order >= 2)
            {
                const double b2 = b * b;
                // The polynomials of order 2 and 4 are used without their constants -1 and +1, so
                // that silence stays silence. For b = 0.5 the four terms before scaling are 0.5,
                // -1, -1.5 and 0.5.
                y += h[0] * (2.0 * b2);
                if (order >= 3)
                    y += h[1] * (4.0 * b2 * b - 3.0 * b);
                if (order >= 4)
                    y += h[2] * (8.0 * b2 * b2 - 8.0 * b2);
                if (order >= 5)
                    y += h[3] * (16.0 * b2 * b2 * b - 20.0 * b2 * b + 5.0 * b);
            }
            out[i] = static_cast<float>(y);
        }
    }
}

ZP_BLOCK_CODE void ZpLimiterAudioEffectPlugin::ProcessAudio(ZpHostTimeInfo*, float** inputs, float** outputs,
                                                            int32_t count)
{
    if (inputs == nullptr || outputs == nullptr || count <= 0)
        return;
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    // Only the editor's level line carries over between blocks.
    const ZpNonFiniteGuard finite(inputs, outputs, mChannels, count,
                                  [this] { mLevel.store(0.0, std::memory_order_relaxed); });
    // Taken before Saturate asks the same record for its ramp. AddHarmonics uses this one value
    // for the whole block.
    const double dryWetStart = mRecords[kDryWet].mReal.mPrevious;
    // With saturation off, input gain, Dry/wet and the even term are all bypassed: the input is
    // copied as it is, or left alone when processing in place.
    if (mSaturationOn)
        Saturate(inputs, outputs, count);
    else
        for (int32_t c = 0; c < mChannels; c++)
            if (inputs[c] != nullptr && outputs[c] != nullptr && inputs[c] != outputs[c])
                std::copy_n(inputs[c], count, outputs[c]);
    if (mHarmonicsOn != 0)
        AddHarmonics(outputs, count, dryWetStart);
    float peak = 0.0f;
    for (int32_t c = 0; c < mChannels; c++)
        if (inputs[c] != nullptr)
            for (int32_t i = 0; i < count; i++)
                peak = std::max(peak, std::abs(inputs[c][i]));
    // Smoothing per block, not per second: four fifths new value, one fifth old. From 0, a steady
    // product of 1 gives 0.8, 0.96, 0.992. Relaxed order is enough because no other data depends
    // on this number.
    mLevel.store(0.8 * peak * mInputGain + 0.2 * mLevel.load(std::memory_order_relaxed), std::memory_order_relaxed);
    // Comes after the hold to -1..1 in Saturate, so a positive output gain can lift the result
    // above full scale.
    ZpAudioEffectPlugin::ApplyGain(mRecords[kOutputGain], outputs, mChannels, count, nullptr);
}

void ZpLimiterAudioEffectPlugin::StoreAdditional(const StoreContext& context)
{
    if (context.mItem == nullptr)
        return;
    if (context.mStore)
    {
        // Marks the gain as stored in full, so that loading this document does not double it
        // again.
        context.mItem->SetAttributeInt("halfgain", 0);
        return;
    }
    // Older documents stored half the gain; doubled, it stays within the gain's range.
    ZpEffectParameter& gain = mRecords[kGain];
    // A missing attribute reads as 1 and so counts as an older document. A stored 6 dB becomes 12
    // dB, and 20 dB stops at the maximum of 24 dB.
    if (context.mItem->GetAttribute("halfgain", "1").ToInteger(10) != 0 && std::abs(gain.mReal.mValue) >= 1e-50)
        gain.mReal.mValue = std::clamp(gain.mReal.mValue * 2.0, gain.mReal.mMinimum, gain.mReal.mMaximum);
    // Reached on loading only: brings the enabled bits in line with the mode the records now hold.
    SyncEnabledBits();
}

extern "C" intptr_t ZpLimiterAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    return ZpProductInterface<ZpLimiterAudioEffectPlugin>(effect, code, arguments);
}
