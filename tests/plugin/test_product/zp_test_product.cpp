/*
 * Builds a small stereo effect whose output is its input, delayed and scaled by gain, pan, sign
 * and MIDI state. The constructor fills the parameter records and hangs them on the description;
 * ProcessAudio reads values from the same records and from the listener that note and bend events
 * update. InitProcessing must run before the first block, because it gives the delay lines their
 * length. Saving and loading the generator and envelope goes through StoreAdditional.
 */
#include "tests/plugin/test_product/zp_test_product.h"

#include "io/zp_xml_item.h"

#include <cmath>

namespace {

const char* const kShapes[3] = {"Linear", "Soft", "Hard"};

} // namespace

int ZpTestProduct::sLive = 0;

ZpTestProduct::ZpTestProduct()
{
    ZpEffectParameter::SetupFloat(mRecords[kGain], "Gain", "Gain", "Output gain.", -24.0, 24.0, 0.0, "{+0.2} dB");
    ZpEffectParameter::SetupFloat(mRecords[kPan], "Pan", "Pan", "Balance.", -1.0, 1.0, 0.0);
    ZpEffectParameter::SetupEnumeration(mRecords[kShape], "Shape", "Shape", kShapes, 3, 0);
    ZpEffectParameter::SetupBoolean(mRecords[kInvert], "Invert", "Invert", false);
    ZpEffectParameter::SetupInteger(mRecords[kSteps], "Steps", "Steps", 1, 16, 4);
    mRecords[kLabel].mKind = kZpParameterText;
    mRecords[kLabel].mKey = "Label";
    mRecords[kSection].mKind = kZpParameterSection;
    mRecords[kSection].mName = "Tone";
    mRecords[kSection].mKey = "Tone";
    // The section's switch is a pointer to a member, as are the description's links, so they hold
    // only while this object stays at its address.
    mRecords[kSection].mSection = ZpEffectParameter::Section{&mSectionOn, 1, 1, nullptr};
    // Relies on the order of the enumeration: the records before kLabel are the five value
    // parameters. The flags are assigned, not added, so the extra flag for the gain has to follow.
    for (int32_t i = 0; i < kLabel; i++)
        mRecords[i].mFlags = kZpParameterExposed | kZpParameterRandom;
    mRecords[kGain].mFlags |= kZpParameterTransitions;
    mDescription.mRecords = mRecords;
    mDescription.mRecordCount = kRecordCount;
    mSpecial[0].mKind = 0;
    mSpecial[0].mText1 = "LFO";
    mSpecial[0].mPointer1 = &mGenerator;
    mSpecial[0].mPointer2 = &mGeneratorEditor;
    mSpecial[1].mKind = 1;
    mSpecial[1].mText1 = "Envelope";
    mSpecial[1].mPointer1 = &mADSR;
    mSpecial[1].mPointer2 = &mADSREditor;
    mDescription.mSpecialRecords = mSpecial;
    mDescription.mSpecialCount = 2;
    mADSR.Update();
    mDescription.mFlags0 |= ZpEffectDescription::kUsesHostTime;
    mDescription.mMIDIListener = &mListener;
    sLive++;
}

ZpTestProduct::~ZpTestProduct()
{
    sLive--;
}

void ZpTestProduct::StoreAdditional(const StoreContext& context)
{
    // The generator's and the envelope's own elements. The envelope keeps its time scale (samples
    // per second) out of the state: that belongs to the run, not to the settings.
    if (context.mStore)
    {
        mGenerator.Store(context.mItem->GetOrAddSubItem("Generator"));
        mADSR.Store(true, context.mItem->GetOrAddSubItem("ADSR"));
        return;
    }
    // A document without a Generator element leaves the generator as it is.
    if (ZpXmlItem* generator = context.mItem->FindSubItem("Generator"))
        mGenerator.Load(generator);
    mADSR.Store(false, context.mItem->FindSubItem("ADSR"));
}

void ZpTestProduct::Listener::ProcessNote(int32_t, double, int32_t, int32_t, double velocity, bool on)
{
    // The count is held at zero, so a stray note-off cannot cancel a later note-on.
    mHeld += on ? 1 : -1;
    if (mHeld < 0)
        mHeld = 0;
    mVelocity = mHeld > 0 ? velocity : 1.0;
}

void ZpTestProduct::Listener::ProcessPitchBend(int32_t, double, int32_t, double bend)
{
    mBend = bend;
}

int32_t ZpTestProduct::InitProcessing(int32_t channelCount, int32_t sampleRate)
{
    mChannels = channelCount;
    mRate = sampleRate;
    for (std::vector<float>& line : mDelay)
        line.assign(kLatency, 0.0f);
    mPosition = 0;
    return 0;
}

ZP_BLOCK_CODE void ZpTestProduct::ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count)
{
    if (time != nullptr)
        mLastTempo = time->mTempo;
    const double pan = mRecords[kPan].mReal.mValue;
    // A full bend of 1 gives 6 dB, a factor of about 1.995; with a velocity of 0.5 the level is
    // about 0.998.
    const double level = mListener.mVelocity * std::pow(10.0, mListener.mBend * 6.0 / 20.0);
    const double sign = mRecords[kInvert].mBoolean.mValue != 0 ? -1.0 : 1.0;
    // Lowers one side and leaves the other at 1: a pan of 0.25 gives 0.75 and 1.
    const double panGain[2] = {pan > 0.0 ? 1.0 - pan : 1.0, pan < 0.0 ? 1.0 + pan : 1.0};
    double start = 1.0, step = 0.0, factor = 1.0;
    GetGainRamp(mRecords[kGain], count, &start, &step, &factor);
    int32_t position = mPosition;
    for (int32_t c = 0; c < 2; c++)
    {
        float* out = outputs[c];
        const float* in = inputs != nullptr ? inputs[c] : nullptr;
        if (out == nullptr)
            continue;
        std::vector<float>& line = mDelay[c];
        position = mPosition;
        const double k = panGain[c] * level * sign;
        for (int32_t i = 0; i < count; i++)
        {
            const float x = in != nullptr ? in[i] : 0.0f;
            // Read before the new sample overwrites the slot, which yields the input from 32
            // samples earlier.
            const float delayed = line[static_cast<size_t>(position)];
            line[static_cast<size_t>(position)] = x;
            position = (position + 1) % kLatency;
            out[i] = static_cast<float>(delayed * k * (start + step * i));
        }
    }
    // Stored after both channels, since each starts from the same position.
    mPosition = position;
}

extern "C" intptr_t ZpTestProductAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    return ZpProductInterface<ZpTestProduct>(effect, code, arguments);
}
