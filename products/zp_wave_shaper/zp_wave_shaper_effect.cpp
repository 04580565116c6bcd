/*
 * Shapes each sample's magnitude through an editable curve and mixes the result with the dry
 * signal. Editing or loading replaces or marks the curve under the processing lock, and Update
 * prepares the evaluator from it. ProcessAudio picks the mode once per block, and ProcessMode
 * applies Shape either with fixed gains or with gains that move across the block. Shape reads the
 * prepared evaluator, so a changed curve is not heard until Update has run.
 */
#include "products/zp_wave_shaper/zp_wave_shaper_effect.h"

#include "products/zp_wave_shaper/zp_wave_shaper_editor.h"

#include "io/zp_xml_item.h"
#include "io/zp_xml_serializer.h"
#include "products/common/zp_channel_loop.h"
#include "products/common/zp_unit_envelope.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kModes[4] = {"Linear", "Squared", "Cubic", "Logarithmic"};
const char* const kDryWetHelp =
    "<name>Dry/wet</name> defines how powerful the effect is, thus this is the ratio between dry and wet signals.";
const char* const kInputHelp = "<name>Input gain</name> defines power modification applied on the incoming signal.";
const char* const kOutputHelp = "<name>Output gain</name> defines power modification applied on the output signal.";
const char* const kModeHelp =
    "<name>Mode</name> defines the way the waveshaping graph is understood. There is no comparison in sound, however "
    "first modes have lower CPU consumption than the latter. Also the units on the waveshaping graph are correct for "
    "squared mode only.";

// Turns the natural logarithm into base 2, so that the logarithmic mode's last step undoes its
// exp2.
constexpr double kLn2 = 0.69314718055994530942;

// Amplitude gain: 6 dB gives about 1.995, and the records' limits of -24 and 24 dB give about
// 0.063 and 15.8.
double DbToGain(double db)
{
    return std::pow(10.0, 0.05 * db);
}

} // namespace

ZpWaveShaperAudioEffectPlugin::ZpWaveShaperAudioEffectPlugin()
{
    using P = ZpEffectParameter;
    P::SetupFloat(mRecords[kDryWet], "Dry/wet", "Depth", kDryWetHelp, 0.0, 1.0, 0.5, ZpString(),
                  &ZpAudioEffectPlugin::PercentText);
    P::SetupFloat(mRecords[kInputGain], "Input gain", "gain", kInputHelp, -24.0, 24.0, 0.0, "{+0.2} dB");
    P::SetupFloat(mRecords[kOutputGain], "Output gain", "outputgain", kOutputHelp, -24.0, 24.0, 0.0, "{+0.2} dB");
    P::SetupEnumeration(mRecords[kMode], "Mode", "shapingmode", kModes, 4, kSquared);
    mRecords[kMode].mDescription = kModeHelp;
    mRecords[kDryWet].mFlags = 0x41;
    mRecords[kInputGain].mFlags = 0x21;
    mRecords[kOutputGain].mFlags = 0x21;
    mRecords[kMode].mFlags = 0x61;
    mDescription.mRecords = mRecords;
    mDescription.mRecordCount = kRecordCount;
    mDescription.mFlags0 |= 0x04;
    // Gives the effect a valid curve before any state is loaded or an editor opened.
    SetDefaultCurve(mCurve);
}

void ZpWaveShaperAudioEffectPlugin::SetDefaultCurve(ZpEnvelope& curve)
{
    curve.points.Clear();
    curve.Reset(0.0, 1.0);
}

int32_t ZpWaveShaperAudioEffectPlugin::InitProcessing(int32_t channelCount, int32_t sampleRate)
{
    // A negative count becomes 0, which leaves the channel loops with nothing to do.
    mChannels = std::clamp(channelCount, 0, 128);
    mRate = sampleRate;
    return 0;
}

void ZpWaveShaperAudioEffectPlugin::Update()
{
    if (mRate <= 0)
        return;
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    // Prepared again only for a changed curve: a host's edit of a gain or the mode, under the
    // processing lock, allocates nothing.
    if (mCurveChanged)
    {
        // The fallback replaces mCurve itself, so the editor and a later store see the identity
        // too. The second Prepare stands outside the try and relies on the default curve being one
        // the evaluator accepts.
        try
        {
            mComputer.Prepare(mCurve);
        }
        catch (...)
        {
            // A point type the evaluator does not know: the curve falls back to the identity.
            SetDefaultCurve(mCurve);
            mComputer.Prepare(mCurve);
        }
        // Cleared under the same lock and only after a successful Prepare, so a failure leaves the
        // curve due for another attempt.
        mCurveChanged = false;
    }
    // These serve blocks in which nothing moves; a block with a moving gain works from the dB
    // records instead.
    mInputGain = DbToGain(mRecords[kInputGain].mReal.mValue);
    mOutputGain = DbToGain(mRecords[kOutputGain].mReal.mValue);
}

void ZpWaveShaperAudioEffectPlugin::CreateEditor(void* panel)
{
    auto* parent = static_cast<ZpControl*>(panel);
    if (parent == nullptr)
        return;
    // The editor is built and placed in the panel before the lock is taken, so audio waits just
    // for the pointer to be set. This class does not delete the editor; EditorClosed merely
    // forgets it.
    auto* editor = new ZpWaveShaperEditor(parent, *this);
    parent->SetClientLayoutControl(editor);
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    mEditor = editor;
}

void ZpWaveShaperAudioEffectPlugin::EditorClosed(void*)
{
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    mEditor = nullptr;
}

void ZpWaveShaperAudioEffectPlugin::CurveChanged()
{
    // The host is called before this method takes the lock. The mark gets a lock scope of its own,
    // closed before Update takes the lock again.
    CallHost(1, nullptr);
    {
        ZpOptionalLockGuard guard(GetLockReference(), -1);
        mCurveChanged = true;
    }
    Update();
}

// Maps the magnitude into the curve's range, reads the curve, undoes the mapping and restores the
// sign. With the identity curve the wet signal therefore equals the input up to 1 in each mode:
// squared takes 0.25 to 0.5 and back to 0.25, cubic takes 0.125 to 0.5 and back to 0.125.
template <int M>
float ZpWaveShaperAudioEffectPlugin::Shape(double x, double d, double gi, double go)
{
    const double g = x * gi;
    const double m = std::abs(g);
    // The pre-map sends 0..1 onto 0..1; beyond 1 (and for NaN) the curve holds its last level.
    double p = M == kLinear ? m : (M == kSquared ? std::sqrt(m) : (M == kCubic ? std::pow(m, 0.3333333333333333)
                                                                                : std::exp2(m) - 1.0));
    p = p < 1.0 ? p : 1.0;
    // Successive samples jump back and forth along the curve, so the evaluator is repositioned
    // before each read.
    mComputer.Rewind(p);
    // Segments between points within the unit square may still bend out of it: held to 0..1, the
    // post-maps stay finite.
    double c = mComputer.GetValue(p);
    // Written so that a NaN fails the first comparison and becomes 0.
    c = c > 0.0 ? (c < 1.0 ? c : 1.0) : 0.0;
    const double q = M == kLinear ? c : (M == kSquared ? c * c : (M == kCubic ? c * c * c : std::log(c + 1.0) / kLn2));
    const double wet = g < 0.0 ? -q : q;
    // The output gain scales dry and wet together, and the dry part is not limited to 1. With the
    // identity curve, g = 2, d = 0.5 and go = 1 give 0.5 x 2 + 0.5 x 1 = 1.5.
    return static_cast<float>(go * ((1.0 - d) * g + d * wet));
}

template <int M>
void ZpWaveShaperAudioEffectPlugin::ProcessMode(float** inputs, float** outputs, int32_t count)
{
    double d = 0.0, dd = 0.0;
    const bool depthMoves = mRecords[kDryWet].GetRamp(count, &d, &dd);
    // The records' previous values are the dB values of the last block (the shell sets them to the
    // current ones after a load or a reset).
    ZpRelaxed<double>& inUsed = mRecords[kInputGain].mReal.mPrevious;
    // References, because storing the new dB values below must update the records themselves.
    ZpRelaxed<double>& outUsed = mRecords[kOutputGain].mReal.mPrevious;
    const double inDb = mRecords[kInputGain].mReal.mValue;
    const double outDb = mRecords[kOutputGain].mReal.mValue;
    const bool inMoves = std::abs(inDb - inUsed) >= 1e-50;
    const bool outMoves = std::abs(outDb - outUsed) >= 1e-50;
    // Samples form the outer loop because the channels share the gains and the mix; going channel
    // by channel would need the ramps restarted for each one.
    if (depthMoves || inMoves || outMoves)
    {
        // Sample-major: each gain moves linearly from the previous block's to the new one, reached
        // one sample after the last.
        const double gi0 = DbToGain(inUsed), gi1 = DbToGain(inDb);
        const double go0 = DbToGain(outUsed), go1 = DbToGain(outDb);
        // From 0 to 6 dB over 100 samples the gain steps by about 0.00995: the last sample uses
        // 1.985, and the next block starts at 1.995.
        const double dgi = (gi1 - gi0) / count, dgo = (go1 - go0) / count;
        double gi = gi0, go = go0;
        for (int32_t i = 0; i < count; i++)
        {
            for (int32_t c = 0; c < mChannels; c++)
                if (inputs[c] != nullptr && outputs[c] != nullptr)
                    outputs[c][i] = Shape<M>(inputs[c][i], d, gi, go);
            gi += dgi;
            go += dgo;
            d += dd;
        }
        // Without this the next block would repeat the same ramp from the old gain. The members
        // below are set as well, since the steady path reads them.
        inUsed = inDb;
        outUsed = outDb;
        mInputGain = gi1;
        mOutputGain = go1;
        return;
    }
    for (int32_t c = 0; c < mChannels; c++)
    {
        const float* in = inputs[c];
        float* out = outputs[c];
        if (in == nullptr || out == nullptr)
            continue;
        for (int32_t i = 0; i < count; i++)
            out[i] = Shape<M>(in[i], d, mInputGain, mOutputGain);
    }
}

ZP_BLOCK_CODE void ZpWaveShaperAudioEffectPlugin::ProcessAudio(ZpHostTimeInfo*, float** inputs, float** outputs,
                                                               int32_t count)
{
    if (inputs == nullptr || outputs == nullptr || count <= 0)
        return;
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    // Nothing of the input stays in the product: a non-finite block needs no clearing.
    const ZpNonFiniteGuard finite(inputs, outputs, mChannels, count, [] {});
    // The mode is a template argument, so it is tested once per block rather than per sample.
    // Squared also takes any value not listed.
    switch (mRecords[kMode].mEnumeration.mValue)
    {
    case kLinear: ProcessMode<kLinear>(inputs, outputs, count); break;
    case kCubic: ProcessMode<kCubic>(inputs, outputs, count); break;
    case kLogarithmic: ProcessMode<kLogarithmic>(inputs, outputs, count); break;
    default: ProcessMode<kSquared>(inputs, outputs, count); break;
    }
}

bool ZpWaveShaperAudioEffectPlugin::StoreParameters(ZpXmlItem* item)
{
    const bool result = ZpAudioEffectPlugin::StoreParameters(item);
    if (item == nullptr)
        return result;
    ZpXmlItem* graph = item->GetOrAddSubItem("graph");
    // Emptied first, so storing twice into the same item does not add a second curve to the first.
    graph->ClearContent();
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    ZpXmlSerializer store(true, graph);
    mCurve.Serialize(store);
    return result;
}

bool ZpWaveShaperAudioEffectPlugin::LoadParameters(ZpXmlItem* item)
{
    if (item == nullptr)
        return false;
    // Read into a local curve before the lock is taken, so parsing does not hold up audio. Fewer
    // than two points cannot form a segment, and the identity takes their place.
    ZpEnvelope curve = ZpLoadUnitSquareEnvelope(*item, "graph");
    if (curve.GetCount() < 2)
        SetDefaultCurve(curve);
    {
        ZpOptionalLockGuard guard(GetLockReference(), -1);
        mCurve = curve;
        // Replaced and marked under one lock, so Update cannot find the new curve without its
        // mark. The base class loads the records after that.
        mCurveChanged = true;
    }
    return ZpAudioEffectPlugin::LoadParameters(item);
}

extern "C" intptr_t ZpWaveShaperAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    return ZpProductInterface<ZpWaveShaperAudioEffectPlugin>(effect, code, arguments);
}
