/*
 * Presents each modulator to the plug-in as a run of adapters whose values are normalised to 0..1.
 * One kind of adapter wraps a single scalar record; the other wraps the shape or the ADSR and maps
 * several values itself. A write converts the normalised value, stores it in the modulator,
 * rebuilds what depends on it, then notifies the editor and the refresh hook. Shape and envelope
 * writes take different paths by thread, so that rendering work stays out of the processing lock
 * where possible. ZpCreateLFOParameterAdapters builds the whole set from one table, whose order
 * fixes the order of the adapters.
 */
#include "products/common/zp_modulator_adapters.h"

#include "core/zp_display_text.h"
#include "core/zp_library.h"
#include "plugin/framework/zp_audio_thread.h"
#include "plugin/framework/zp_effect_adapter.h"
#include "products/common/zp_modulator.h"

#include <algorithm>
#include <cmath>

namespace {

using Record = ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter;

// The index counts from zero and the label from one: lfo 0 gives "LFO 1".
ZpString SectionOf(int32_t lfo)
{
    return ZpString("LFO ") + ZpString::FromInteger(lfo + 1);
}

// Suffixes to "Shape" and "Envelope", indexed by the adapter's value index. Their order must match
// the index cases in GetValue, TextOf and ParseValueName.
const char* const kShapeNames[4] = {"", " custom morph", " step sequencer", " smoothness"};
const char* const kADSRNames[11] = {" delay",       " attack",        " hold",      " decay",
                                    " release",     " sustain",       " smoothing", " attack shape",
                                    " decay shape", " release shape", " reserved"};

// The adapters of one modulator in their order: the record index of ZpLFO::GetRecord (-1 for the
// shape and -2 for the ADSR), the group code and what a change does.
struct Entry
{
    int32_t record;
    int32_t group;
    ZpLFORecordAdapter::Action action;
};
constexpr ZpLFORecordAdapter::Action R = ZpLFORecordAdapter::kRefresh;
constexpr ZpLFORecordAdapter::Action I = ZpLFORecordAdapter::kReinitialise;
// Table order is the order in which adapters reach the plug-in, so inserting or moving a row
// shifts the position of all adapters after it. The two special rows stand where records 5 and 23
// would come, and these numbers are not used as records here.
const Entry kEntries[39] = {
    {0, 0, ZpLFORecordAdapter::kEnabled},
    {1, 0, R},
    {2, 3, R},
    {3, 0, R},
    {4, 0, R},
    {-1, 5, R},
    {6, 10, I},
    {7, 5, I},
    {8, 5, I},
    {9, 5, I},
    {10, 5, I},
    {11, 5, I},
    {12, 9, I},
    {13, 9, I},
    {14, 6, I},
    {15, 6, I},
    {16, 6, I},
    {17, 10, R},
    {18, 5, R},
    {19, 5, R},
    {20, 5, R},
    {21, 5, R},
    {22, 5, R},
    {-2, 5, R},
    {24, 10, R},
    {25, 10, R},
    {26, 10, R},
    {27, 10, R},
    {28, 10, R},
    {29, 50, R},
    {30, 50, R},
    {31, 50, R},
    {32, 50, R},
    {33, 50, R},
    {34, 50, R},
    {35, 51, R},
    {36, 51, R},
    {37, 50, R},
    {38, 50, R},
};

} // namespace

// ---------------------------------------------------------------- ZpLFORecordAdapter

ZpLFORecordAdapter::ZpLFORecordAdapter(ZpLFO* const* lfos, int32_t count, int32_t lfo, int32_t record,
                                       int32_t groupCode, Action action, const ZpLFOAdapterHooks& hooks)
    : mGroupCode(groupCode)
    , mCount(std::clamp(count, 0, 8))
    , mLFO(lfo)
    , mRecord(record)
    , mAction(action)
    , mHooks(hooks)
{
    // The pointers are copied, so the caller's array may go away afterwards, but the modulators
    // must outlive the adapter. Slots from mCount on stay unset, hence lfo has to be below the
    // clamped count.
    for (int32_t i = 0; i < mCount; ++i)
        mLFOs[i] = lfos[i];
    mSection = SectionOf(lfo);
}

ZpEffectParameter* ZpLFORecordAdapter::GetRecord() const
{
    // The result may be null for a record number the modulator doesn't know; the methods below
    // test for it and fall back to a neutral result.
    return mLFOs[mLFO]->GetRecord(mRecord);
}

void ZpLFORecordAdapter::SetValue(int32_t, double value, bool silent)
{
    ZpEffectParameter* r = GetRecord();
    if (r == nullptr)
        return;
    const double v = Record::FromNormalised(*r, value);
    switch (r->mKind)
    {
    case kZpParameterBoolean:
        // Strictly above one half counts as on, so exactly 0.5 is off.
        r->mBoolean.mValue = v > 0.5 ? 1 : 0;
        break;
    case kZpParameterInteger:
        // Value and pending target are set together, leaving no difference between them to ramp
        // over. The cast drops any fraction.
        r->mInteger.mValue = r->mInteger.mPending = static_cast<int32_t>(v);
        break;
    default:
        // While the framework ramps the parameter the target moves, not the ramp.
        if ((r->mFlags & kZpParameterInterpolating) != 0)
            r->mReal.mPending = v;
        else
            r->mReal.mValue = v;
        break;
    }
    // These actions run over all modulators, not just this one, which is why the adapter holds the
    // whole array. Each InitProcessing call is given the modulator's own current sample rate, so
    // the rate itself does not change.
    if (mAction == kEnabled)
        for (int32_t i = 0; i < mCount; ++i)
            mLFOs[i]->mEnabledSwitch = mLFOs[i]->Enabled.mBoolean.mValue != 0;
    else if (mAction == kReinitialise)
        for (int32_t i = 0; i < mCount; ++i)
            mLFOs[i]->InitProcessing(mLFOs[i]->sampleRate);
    // Runs for silent writes too; silent only holds back the editor update below.
    if (mHooks.refresh != nullptr)
        mHooks.refresh(mHooks.data, mLFO);
    if (!silent && mPlugin != nullptr)
        mPlugin->NeedUpdateEditor(this);
}

double ZpLFORecordAdapter::GetValue(int32_t)
{
    const ZpEffectParameter* r = GetRecord();
    return r != nullptr ? Record::ToNormalised(*r, Record::ProductValue(*r)) : 0.0;
}

ZpString ZpLFORecordAdapter::GetName(int32_t)
{
    const ZpEffectParameter* r = GetRecord();
    if (r == nullptr)
        return ZpString();
    // A host lists the random source's phase and interval apart from the envelope's, as their
    // identifiers do.
    if (r == &mLFOs[mLFO]->random.PhaseShift)
        return ZpString("Randomizer phase");
    // Records are told apart by address, because their names alone would not distinguish them from
    // the envelope's.
    if (r == &mLFOs[mLFO]->random.IntervalSize)
        return ZpString("Randomizer interval size");
    return r->mName;
}

// The section and the name, which VST 2 hosts also show; the random source's phase and interval
// carry the envelope's names, so their identifiers name the randomizer instead.
ZpString ZpLFORecordAdapter::GetID(int32_t)
{
    const ZpEffectParameter* r = GetRecord();
    if (r == nullptr)
        return ZpString();
    if (r == &mLFOs[mLFO]->random.PhaseShift)
        return mSection + " Randomizer phase";
    if (r == &mLFOs[mLFO]->random.IntervalSize)
        return mSection + " Randomizer interval size";
    return mSection + " " + r->mName;
}

ZpString ZpLFORecordAdapter::GetValueName(int32_t)
{
    const ZpEffectParameter* r = GetRecord();
    return r != nullptr ? ZpLFORecordText(*r, Record::ProductValue(*r)) : ZpString();
}

ZpString ZpLFORecordAdapter::GetValueNameFrom01(int32_t, double x)
{
    const ZpEffectParameter* r = GetRecord();
    return r != nullptr ? ZpLFORecordText(*r, Record::FromNormalised(*r, x)) : ZpString();
}

double ZpLFORecordAdapter::ParseValueName(int32_t index, const ZpString& text)
{
    const ZpEffectParameter* r = GetRecord();
    if (r == nullptr)
        return 0.0;
    double v = 0.0;
    // Text that can't be parsed yields the current value, so a mistyped entry leaves the parameter
    // where it is. A parsed value is in the record's own units and still has to be normalised.
    if (!ZpLFOParseRecordText(*r, text, &v))
        return GetValue(index);
    return Record::ToNormalised(*r, v);
}

int32_t ZpLFORecordAdapter::GetType(int32_t)
{
    const ZpEffectParameter* r = GetRecord();
    return r != nullptr ? r->mKind : 1;
}

double ZpLFORecordAdapter::GetDefaultValue(int32_t)
{
    const ZpEffectParameter* r = GetRecord();
    if (r == nullptr)
        return 0.5;
    if (r->mKind == kZpParameterBoolean)
        return r->mBoolean.mDefault != 0 ? 1.0 : 0.0;
    if (r->mKind == kZpParameterInteger)
        return Record::ToNormalised(*r, r->mInteger.mDefault);
    return Record::ToNormalised(*r, r->mReal.mDefault);
}

// ---------------------------------------------------------------- ZpLFOSpecialAdapter

ZpLFOSpecialAdapter::ZpLFOSpecialAdapter(ZpLFO* lfo, int32_t lfoIndex, bool adsr, int32_t groupCode,
                                         const ZpLFOAdapterHooks& hooks)
    : mGroupCode(groupCode)
    , mLFOValue(lfo)
    , mLFOIndex(lfoIndex)
    , mADSR(adsr)
    , mHooks(hooks)
{
    // Bounds the index in SetValue and GetName. The ADSR's eleventh value, index 10, is the
    // reserved one, which never reaches the envelope.
    mParameterCount = adsr ? 11 : 4;
    mSection = SectionOf(lfoIndex);
}

// An envelope built on a host's thread before its edit takes the processing lock; listed in its
// adapter while it lives (the framework deletes it after the edit, with what the edit swapped into it).
class ZpLFOSpecialAdapter::PreparedADSR : public ZpObject
{
public:
    PreparedADSR(ZpLFOSpecialAdapter& owner, int32_t index, double x)
        : mOwner(owner)
        , mThread(std::this_thread::get_id())
        , mIndex(index)
        , mX(x)
    {
        // Copied before the edit holds the processing lock, so the live settings may change before
        // the edit arrives. SetValue therefore compares them all again before it uses this
        // envelope.
        const ZpADSR& live = owner.mLFOValue->envelope.adsr;
        for (int32_t i = 0; i <= ZpADSR::kTimeScale; i++)
            mEnvelope.settings[i] = static_cast<double>(live.settings[i]);
        mEnvelope.settings[index] = SettingOf(index, x);
        mEnvelope.Update();
        // Linked only after Update has finished, so the list never shows a half-built envelope and
        // its lock is held just for the two pointer writes.
        ZpLockGuard prepared(mOwner.mPreparedLock);
        mNext = mOwner.mPrepared;
        mOwner.mPrepared = this;
    }
    ~PreparedADSR() override
    {
        ZpLockGuard prepared(mOwner.mPreparedLock);
        // Walking the links rather than the nodes lets the head and a middle entry be removed by
        // the same assignment.
        for (PreparedADSR** at = &mOwner.mPrepared; *at != nullptr; at = &(*at)->mNext)
            if (*at == this)
            {
                *at = mNext;
                break;
            }
    }
    // The list holds this object's address, so a copy would be an envelope the list knows nothing
    // about.
    PreparedADSR(const PreparedADSR&) = delete;
    PreparedADSR& operator=(const PreparedADSR&) = delete;

    ZpLFOSpecialAdapter& mOwner;
    // FindPrepared hands out a bare pointer after releasing the list lock. Matching the thread
    // keeps a write from picking up an envelope that another thread made and may be deleting.
    const std::thread::id mThread;
    const int32_t mIndex;
    // Already clamped by PrepareValue. SetValue clamps in the same way before searching, so the
    // exact comparison in FindPrepared holds.
    const double mX;
    ZpADSR mEnvelope;
    PreparedADSR* mNext = nullptr;
};

double ZpLFOSpecialAdapter::SettingOf(int32_t index, double x)
{
    if (index <= ZpADSR::kRelease)
        return 10.0 * x * x * x * x;
    if (index <= ZpADSR::kSmoothing)
        return x;
    return 2.0 * x - 1.0;
}

std::unique_ptr<ZpObject> ZpLFOSpecialAdapter::PrepareValue(int32_t index, double value)
{
    // Null means there is nothing to prepare: the shape has its own path, and index 10 does not
    // affect the envelope. SetValue then simply builds the envelope itself.
    if (!mADSR || index < 0 || index >= 10 || !std::isfinite(value))
        return nullptr;
    return std::make_unique<PreparedADSR>(*this, index, std::clamp(value, 0.0, 1.0));
}

ZpLFOSpecialAdapter::PreparedADSR* ZpLFOSpecialAdapter::FindPrepared(int32_t index, double x)
{
    ZpLockGuard prepared(mPreparedLock);
    for (PreparedADSR* p = mPrepared; p != nullptr; p = p->mNext)
        if (p->mThread == std::this_thread::get_id() && p->mIndex == index && p->mX == x)
            return p;
    return nullptr;
}

void ZpLFOSpecialAdapter::SetValue(int32_t index, double value, bool silent)
{
    // Non-finite input has to be rejected here, since std::clamp would let a NaN through into the
    // settings.
    if (index < 0 || index >= mParameterCount || !std::isfinite(value))
        return;
    const double x = std::clamp(value, 0.0, 1.0);
    if (mADSR && index == 10)
    {
        mReserved = x; // kept here only: no change, no notification
        return;
    }
    // An adapter without a plug-in comes here on any thread, because the other shape path needs
    // the plug-in to schedule the rendering.
    if (!mADSR && (mPlugin == nullptr || !ZpIsAudioThread()))
    {
        // Off the audio thread the shape renders without the processing lock, which the blocks
        // wait for: the table is made aside and published under it (the shape's output lock).
        ZpSignalGenerator& g = mLFOValue->shape;
        g.SetAutomated(index, x);
        g.Update();
    }
    else
    {
        ZpOptionalLockGuard guard(mPlugin != nullptr ? &mPlugin->GetProcessingLock() : nullptr, -1);
        if (mADSR)
        {
            ZpADSR& adsr = mLFOValue->envelope.adsr;
            // Stored before the comparison below, so the prepared envelope is checked against the
            // settings including this write.
            adsr.settings[index] = SettingOf(index, x);
            // The envelope a host's write made aside, when it was made from these settings.
            PreparedADSR* prepared = ZpIsAudioThread() ? nullptr : FindPrepared(index, x);
            // Any setting that changed since the preparation, or a custom envelope, rules out the
            // swap, and the envelope is rebuilt under the lock instead.
            bool same = prepared != nullptr && !adsr.custom;
            for (int32_t i = 0; same && i <= ZpADSR::kTimeScale; i++)
                same = static_cast<double>(prepared->mEnvelope.settings[i]) == static_cast<double>(adsr.settings[i]);
            if (same)
                adsr.SwapBuiltSettings(prepared->mEnvelope);
            else
                adsr.Update();
        }
        else
        {
            // On the audio thread the plug-in renders the shape, as often as it allows.
            ZpSignalGenerator& g = mLFOValue->shape;
            // mPlugin can't be null here: a shape write without a plug-in took the first branch.
            if (g.SetAutomated(index, x))
                mPlugin->MarkShapeChanged(&g, this);
            // Nothing is rendered yet, so the notices are left to ShapeRendered.
            return;
        }
    }
    // The guard above has been released by now, so the notices run outside it. The editor is told
    // only while the matching editor, envelope or shape, exists; the hook is called regardless of
    // that and of silent.
    if (!silent && mPlugin != nullptr && (mADSR ? mLFOValue->adsrEditor : mLFOValue->shapeEditor) != nullptr)
        mPlugin->NeedUpdateEditor(this);
    if (mHooks.refresh != nullptr)
        mHooks.refresh(mHooks.data, mLFOIndex);
}

// Completes an audio-thread shape write, giving the notices that SetValue skipped when it returned
// early.
void ZpLFOSpecialAdapter::ShapeRendered()
{
    if (mPlugin != nullptr && mLFOValue->shapeEditor != nullptr)
        mPlugin->NeedUpdateEditor(this);
    if (mHooks.refresh != nullptr)
        mHooks.refresh(mHooks.data, mLFOIndex);
}

double ZpLFOSpecialAdapter::GetValue(int32_t index)
{
    if (mADSR)
    {
        const ZpADSR& adsr = mLFOValue->envelope.adsr;
        if (index < 0 || index > 10)
            return 0.0;
        if (index == 10)
            return mReserved;
        const double v = adsr.settings[index];
        // Two square roots undo the fourth power: 0.625 / 10 = 0.0625, then 0.25, then 0.5. The
        // clamp reports a setting beyond the range as its end, so 20 seconds reads as 1.
        if (index <= ZpADSR::kRelease)
            return std::sqrt(std::sqrt(std::clamp(v / 10.0, 0.0, 1.0)));
        if (index <= ZpADSR::kSmoothing)
            return std::clamp(v, 0.0, 1.0);
        return std::clamp((v + 1.0) * 0.5, 0.0, 1.0);
    }
    const ZpSignalGenerator& g = mLFOValue->shape;
    switch (index)
    {
    case 0:
        // The shape position spans 0..15 in the generator, so 7.5 reads as 0.5.
        return std::clamp(g.value / 15.0, 0.0, 1.0);
    case 1:
        return g.EnvelopeDepth;
    case 2:
        return g.StepDepth;
    case 3:
        return g.Smoothness;
    default:
        return 0.0;
    }
}

ZpString ZpLFOSpecialAdapter::GetName(int32_t index)
{
    if (index < 0 || index >= mParameterCount)
        return ZpString();
    return mADSR ? ZpString("Envelope") + kADSRNames[index] : ZpString("Shape") + kShapeNames[index];
}

// Formats x without touching the modulator, which lets a host ask for the text of a value it has
// not set. The formulas repeat those of SettingOf and must stay in step with it.
ZpString ZpLFOSpecialAdapter::TextOf(int32_t index, double x) const
{
    if (mADSR)
    {
        if (index <= ZpADSR::kRelease)
            return ZpFormatTimeMs(10.0 * x * x * x * x);
        if (index <= ZpADSR::kSmoothing)
            return ZpFormatPercents(x);
        if (index <= ZpADSR::kReleaseShape)
            return ZpFormatPercents(2.0 * x - 1.0);
        return ZpString::FromDouble(x, 6);
    }
    return index == 0 ? ZpFormatSignalGeneratorShape(15.0 * x) : ZpFormatPercents(x);
}

ZpString ZpLFOSpecialAdapter::GetValueName(int32_t index)
{
    return TextOf(index, GetValue(index));
}

ZpString ZpLFOSpecialAdapter::GetValueNameFrom01(int32_t index, double x)
{
    return TextOf(index, std::clamp(x, 0.0, 1.0));
}

// Each branch reverses the matching one in TextOf, then clamps, so text beyond the range lands on
// its end. For a shape, a parsed -0.5 becomes (-0.5 + 1) * 0.5 = 0.25. Unreadable text returns the
// current value.
double ZpLFOSpecialAdapter::ParseValueName(int32_t index, const ZpString& text)
{
    double v = 0.0;
    if (mADSR)
    {
        if (index <= ZpADSR::kRelease)
            return ZpParseTimeMsText(text, &v) ? std::sqrt(std::sqrt(std::clamp(v / 10.0, 0.0, 1.0))) : GetValue(index);
        if (index <= ZpADSR::kSmoothing)
            return ZpParsePercentsText(text, &v) ? std::clamp(v, 0.0, 1.0) : GetValue(index);
        if (index <= ZpADSR::kReleaseShape)
            return ZpParsePercentsText(text, &v) ? std::clamp((v + 1.0) * 0.5, 0.0, 1.0) : GetValue(index);
        return ZpReadLeadingNumber(text, &v) ? std::clamp(v, 0.0, 1.0) : GetValue(index);
    }
    if (index == 0)
        return ZpParseSignalGeneratorShapeText(text, &v) ? std::clamp(v / 15.0, 0.0, 1.0) : GetValue(index);
    return ZpParsePercentsText(text, &v) ? std::clamp(v, 0.0, 1.0) : GetValue(index);
}

void ZpLFOSpecialAdapter::Randomize(double amount)
{
    if (!mADSR)
    {
        AutomationAdapter::Randomize(amount);
        return;
    }
    if (!std::isfinite(amount))
        return;
    const double a = std::clamp(amount, 0.0, 1.0);
    {
        // One lock spans all the settings and the single Update after them, so code that takes
        // this lock never meets a partly randomised envelope.
        ZpOptionalLockGuard guard(mPlugin != nullptr ? &mPlugin->GetProcessingLock() : nullptr, -1);
        ZpADSR& adsr = mLFOValue->envelope.adsr;
        // Stops at the release shape, leaving the reserved value alone.
        for (int32_t i = 0; i <= ZpADSR::kReleaseShape; ++i)
        {
            const double r = ZpRandom() * (1.0 / 32767.0);
            // Moves the current value towards the random one by the fraction a: from 0.2 towards
            // 0.8 with a = 0.5 gives 0.5. An amount of 0 keeps the value and 1 replaces it. The
            // setting is written only afterwards, so both GetValue calls see the old one.
            const double x = std::clamp(GetValue(i) + (r - GetValue(i)) * a, 0.0, 1.0);
            // The same three mappings as in SettingOf, written out again; a change there is needed
            // here too.
            if (i <= ZpADSR::kRelease)
                adsr.settings[i] = 10.0 * x * x * x * x;
            else if (i <= ZpADSR::kSmoothing)
                adsr.settings[i] = x;
            else
                adsr.settings[i] = 2.0 * x - 1.0;
        }
        adsr.Update();
    }
    if (mPlugin != nullptr)
        mPlugin->NeedUpdateEditor(this);
    if (mHooks.refresh != nullptr)
        mHooks.refresh(mHooks.data, mLFOIndex);
}

// ---------------------------------------------------------------- creation

void ZpCreateLFOParameterAdapters(ZpAudioPlugin& plugin, ZpLFO* const* lfos, int32_t count,
                                  const ZpLFOAdapterHooks& hooks)
{
    // Eight is the size of the pointer array in ZpLFORecordAdapter, whose constructor clamps to
    // the same limit.
    count = std::clamp(count, 0, 8);
    // All adapters of one modulator come before those of the next, so the entry at table position
    // 5 of the second modulator is at 39 + 5 = 44 from the first adapter added here.
    for (int32_t lfo = 0; lfo < count; ++lfo)
        for (const Entry& e : kEntries)
        {
            // A special adapter gets only its own modulator, while a record adapter gets them all,
            // since its action may reach the others.
            if (e.record == -1 || e.record == -2)
                plugin.AddAutomationAdapter(new ZpLFOSpecialAdapter(lfos[lfo], lfo, e.record == -2, e.group, hooks));
            else
                plugin.AddAutomationAdapter(
                    new ZpLFORecordAdapter(lfos, count, lfo, e.record, e.group, e.action, hooks));
        }
    // Called once, after the last adapter is in place, so that the numbering covers the complete
    // set.
    plugin.UpdateParameterMap();
}
