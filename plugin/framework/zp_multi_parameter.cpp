/*
 * Maps one value in 0 .. 1 onto several plugin parameters: a link takes the value through an
 * optional shape and a range mode, and ApplyLocked hands the result to the plugin. Changes come
 * from the host adapter, from typed text or from a switch position that AdvanceSwitch moves with
 * the samples. The links and their shape computers are shared between threads under the
 * multi-parameter lock; where the processing lock is needed too, it is taken first. Links are
 * stored by parameter key, and their indices are looked up again after a load. The MIDI mappings
 * at the end store and resolve their keys in the same way.
 */
#include "plugin/framework/zp_multi_parameter.h"

#include "core/zp_display_text.h"
#include "core/zp_exception.h"
#include "core/zp_library.h"
#include "core/zp_lock.h"
#include "core/zp_relaxed_value.h"
#include "io/zp_xml_item.h"
#include "io/zp_xml_serializer.h"
#include "plugin/framework/zp_audio_plugin.h"
#include "plugin/framework/zp_parameter_adapters.h"
#include "plugin/framework/zp_settings_document.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace {

// Indexed by the range mode number. Serialize stores that number and not the name, so the order
// must stay in step with the kZpRange values.
const char* const kRangeModes[5] = {"Up and down", "Full range", "Up only", "Down only", "Interval"};
// Unlike the range modes, these names and the ones below are themselves stored: with a changed
// spelling, settings saved under the old one load as mode 0.
const char* const kModes[3] = {"Normal", "Switch", "Trigger"};
const char* const kValueModes[2] = {"Percents", "By first parameter"};

double Load(const ZpRelaxed<double>& value)
{
    return value.Load();
}

void StoreValue(ZpRelaxed<double>& value, double v)
{
    value.Store(v);
}

// Attribute helpers of the framework's records: a value equal to its default is left out.
void WriteReal(ZpXmlItem* e, const char* name, double value, double fallback)
{
    // The limit is so small that this is an equality test for ordinary values. The attribute is
    // removed and not just skipped, since the element may still carry a value from an earlier
    // store.
    if (std::abs(value - fallback) < 1e-50)
        e->RemoveAttribute(name);
    else
        e->SetAttributeDouble(name, value);
}

void WriteFlag(ZpXmlItem* e, const char* name, bool on, bool fallback)
{
    if (on == fallback)
        e->RemoveAttribute(name);
    else
        e->SetAttribute(name, on ? "1" : "0");
}

void WriteInteger(ZpXmlItem* e, const char* name, int64_t value, int64_t fallback)
{
    if (value == fallback)
        e->RemoveAttribute(name);
    else
        e->SetAttributeInt64(name, value);
}

void WriteText(ZpXmlItem* e, const char* name, const ZpString& text)
{
    if (text.IsEmpty())
        e->RemoveAttribute(name);
    else
        e->SetAttribute(name, text);
}

bool ReadFlag(ZpXmlItem* e, const char* name, bool fallback)
{
    // Any non-zero number reads as on, not just the 1 that WriteFlag stores.
    return ZpSettingsDocument::ReadInteger(*e, name, fallback ? 1 : 0, INT32_MIN, INT32_MAX) != 0;
}

// A normalised value: missing or not finite gives the fallback, others are kept within 0 .. 1.
double ReadUnit(ZpXmlItem* e, const char* name, double fallback)
{
    return ZpSettingsDocument::ReadReal(*e, name, fallback, 0.0, 1.0);
}

void SetupUnitRecord(ZpEffectParameter& record, const char* name, double fallback)
{
    ZpEffectParameter::SetupFloat(record, name, name, "", 0.0, 1.0, fallback);
    record.mFlags = 0x61;
    record.mMoreFlags = 0x05;
}

ZpString PercentText(const ZpEffectParameter&, double value, void*)
{
    return ZpFormatPercents(value);
}

ZpString MillisecondsText(const ZpEffectParameter&, double value, void*)
{
    return ZpFormatTimeMs(value);
}

// The multi-parameters whose value text this thread makes or parses, innermost first: a first
// link that leads back to one of them reads in percents instead of asking for it again.
struct TextFrame
{
    const ZpMultiParameter* mOwner;
    const TextFrame* mOuter;
};
// One chain per thread, so a text being made on one thread does not turn another thread's text
// into percents.
thread_local const TextFrame* tTexts = nullptr;

class TextGuard
{
public:
    explicit TextGuard(const ZpMultiParameter* owner)
        : mFrame{owner, tTexts}
    {
        tTexts = &mFrame;
    }
    // The chain holds the address of mFrame, so a guard must stay where it was made and guards
    // must end in reverse order, as local variables do.
    TextGuard(const TextGuard&) = delete;
    TextGuard& operator=(const TextGuard&) = delete;
    ~TextGuard() { tTexts = mFrame.mOuter; }
    static bool Runs(const ZpMultiParameter* owner)
    {
        // The whole chain is searched and not just its head: a loop may run through others, as
        // when A asks B and B asks A again.
        for (const TextFrame* frame = tTexts; frame != nullptr; frame = frame->mOuter)
            if (frame->mOwner == owner)
                return true;
        return false;
    }

private:
    TextFrame mFrame;
};

} // namespace

// ---------------------------------------------------------------- names and the range mapping

const char* ZpRangeModeName(int32_t mode)
{
    return mode >= 0 && mode < 5 ? kRangeModes[mode] : "";
}

const char* ZpMultiParameterModeName(int32_t mode)
{
    return mode >= 0 && mode < 3 ? kModes[mode] : "";
}

const char* ZpMultiParameterValueModeName(int32_t mode)
{
    return mode >= 0 && mode < 2 ? kValueModes[mode] : "";
}

// Ignores case. An empty or unknown name gives 0, so settings without the attribute load as
// "Normal".
int32_t ZpParseMultiParameterMode(const ZpString& name)
{
    for (int32_t i = 0; i < 3; i++)
        if (!name.IsEmpty() && name.CompareNoCase(kModes[i]) == 0)
            return i;
    return 0;
}

int32_t ZpParseMultiParameterValueMode(const ZpString& name)
{
    for (int32_t i = 0; i < 2; i++)
        if (!name.IsEmpty() && name.CompareNoCase(kValueModes[i]) == 0)
            return i;
    return 0;
}

// Maps a position p of -1 .. 1 to a parameter value. c is the centre or the starting end, m the
// other end for the interval mode, and r the full width for the other modes. With all inputs in
// range the result stays within 0 .. 1.
double ZpMapRangeValue(double p, double c, double m, double r, int32_t mode, bool invert)
{
    if (invert)
        p = -p;
    // The same position as 0 .. 1 for the one-sided modes. It is taken after the inversion, so
    // inverting works alike in every mode.
    const double b = (p + 1.0) / 2.0;
    switch (mode)
    {
    case kZpRangeUpAndDown:
        // The swing is cut on both sides to the distance to the nearer end, so c stays the centre:
        // c = 0.9 and r = 1 swing by 0.1, from 0.8 to 1.
        return c + p * std::min({r / 2.0, c, 1.0 - c});
    case kZpRangeFullRange:
    {
        const double h = r / 2.0;
        // Here the width is kept and the centre gives way: c = 0.9 and r = 0.4 move the centre to
        // 0.8, so the value runs from 0.6 to 1. The test below does the same at the lower end,
        // where c = 0.1 becomes 0.2.
        double k = std::min(c, 1.0 - h);
        if (k < h)
            k = h;
        return k + p * h;
    }
    case kZpRangeUpOnly:
        // The width is cut to the room above c: c = 0.75 and r = 0.5 run from 0.75 to 1.
        return c + b * std::min(r, 1.0 - c);
    case kZpRangeDownOnly:
        return c - b * std::min(c, r);
    case kZpRangeInterval:
        // m may lie below c, and then the value falls as p rises: c = 0.8 and m = 0.2 give 0.5 at
        // the middle. The width r plays no part.
        return c + b * (m - c);
    default:
        return c;
    }
}

// ---------------------------------------------------------------- links

ZpMultiParameterItem::ZpMultiParameterItem()
{
    SetupUnitRecord(mValue, "Value", 0.5);
    SetupUnitRecord(mMaxValue, "MaxValue", 0.5);
    SetupUnitRecord(mRange, "Range", 1.0);
    for (ZpEffectParameter* record : {&mValue, &mMaxValue, &mRange})
        record->mValueToText = &PercentText;
    mShape.Reset(0.0, 1.0);
    PrepareShape();
}

// Copies the values of the records only, so their names and text callbacks stay those of this
// object. The computer is not copied but prepared again from the shape.
void ZpMultiParameterItem::CopyFrom(const ZpMultiParameterItem& other)
{
    mParameterIndex = other.mParameterIndex;
    mKey = other.mKey;
    mValue.mReal.mValue = other.mValue.mReal.mValue;
    mMaxValue.mReal.mValue = other.mMaxValue.mReal.mValue;
    mRange.mReal.mValue = other.mRange.mReal.mValue;
    mRangeMode = other.mRangeMode;
    mInvert = other.mInvert;
    mUseFirstRange = other.mUseFirstRange;
    mEnabled = other.mEnabled;
    mShapeEnabled = other.mShapeEnabled;
    mShape = other.mShape;
    mRecordedMinimum = other.mRecordedMinimum;
    mRecordedMaximum = other.mRecordedMaximum;
    mRecordedRange = other.mRecordedRange;
    mPlaceholder = other.mPlaceholder;
    PrepareShape();
}

// Swaps values and not whole records, so pointers to this link's records stay good and the records
// keep their callbacks. The computer goes along with its shape, so nothing has to be prepared
// again; Serialize relies on this while it holds the locks.
void ZpMultiParameterItem::SwapContents(ZpMultiParameterItem& other) noexcept
{
    if (&other == this)
        return;
    std::swap(mParameterIndex, other.mParameterIndex);
    std::swap(mKey, other.mKey);
    for (auto record : {&ZpMultiParameterItem::mValue, &ZpMultiParameterItem::mMaxValue, &ZpMultiParameterItem::mRange})
        ZpSwapRelaxed((this->*record).mReal.mValue, (other.*record).mReal.mValue);
    std::swap(mRangeMode, other.mRangeMode);
    std::swap(mInvert, other.mInvert);
    std::swap(mUseFirstRange, other.mUseFirstRange);
    std::swap(mEnabled, other.mEnabled);
    std::swap(mShapeEnabled, other.mShapeEnabled);
    mShape.Swap(other.mShape);
    mComputer.Swap(other.mComputer);
    std::swap(mRecordedMinimum, other.mRecordedMinimum);
    std::swap(mRecordedMaximum, other.mRecordedMaximum);
    std::swap(mRecordedRange, other.mRecordedRange);
    std::swap(mPlaceholder, other.mPlaceholder);
}

void ZpMultiParameterItem::PrepareShape()
{
    try
    {
        mComputer.Prepare(mShape);
    }
    catch (const ZpException&)
    {
        // A shape the computer cannot take is not used.
        mShapeEnabled = false;
    }
}

// Gives x back unchanged when the shape is off, empty or yields a value that is not finite. It
// moves the link's computer, so a link in use may only be shaped under the multi-parameter lock.
double ZpMultiParameterItem::Shape(double x)
{
    if (!mShapeEnabled || mComputer.GetItemCount() == 0)
        return x;
    // Callers ask for positions in any order, as the search in ParseValueText does, so the
    // computer is set to x before each reading.
    mComputer.Rewind(x);
    const double y = mComputer.GetValue(x);
    return std::isfinite(y) ? y : x;
}

double ZpMultiParameterItem::GetValue(double x)
{
    x = Shape(x);
    return ZpMapRangeValue(2.0 * x - 1.0, mValue.mReal.mValue, mMaxValue.mReal.mValue, mRange.mReal.mValue, mRangeMode,
                           mInvert);
}

// Tells whether the link has a span to move its parameter over. A link with a recorded range is
// judged by that range alone.
bool ZpMultiParameterItem::MovesParameter() const
{
    if (mRecordedRange)
        return mRecordedMaximum - mRecordedMinimum > 1e-20;
    // A minimum below -0.5 is the mark of -1 that Record sets on a new link before its first
    // value; such a link counts as moving.
    if (mRecordedMinimum < -0.5 || mRecordedMaximum - mRecordedMinimum > 1e-20)
        return true;
    return std::abs(mValue.mReal.mValue - mMaxValue.mReal.mValue) >= 1e-50;
}

void ZpMultiParameterItem::Serialize(ZpXmlSerializer& serializer)
{
    ZpXmlItem* e = serializer.GetElement();
    if (serializer.IsStoring())
    {
        WriteFlag(e, "ParameterEnabled", mEnabled, true);
        e->SetAttribute("ParameterName", mKey);
        WriteReal(e, "Value", mValue.mReal.mValue, 0.5);
        // The default here is 1.0 although a new link starts at 0.5, so an untouched link does
        // write this attribute. The default must equal the one used for reading below.
        WriteReal(e, "MaxValue", mMaxValue.mReal.mValue, 1.0);
        WriteReal(e, "Range", mRange.mReal.mValue, 1.0);
        e->SetAttributeInt("FullRange", mRangeMode);
        WriteFlag(e, "Invert", mInvert, false);
        WriteFlag(e, "UseFirstRange", mUseFirstRange, false);
        WriteFlag(e, "ShapeEnabled", mShapeEnabled, false);
        ZpXmlItem* shape = e->GetOrAddSubItem("Shape");
        // The item may be left from an earlier store; its content goes first, so that nothing old
        // stays beside the new shape.
        shape->ClearContent();
        shape->SetName("Shape");
        ZpXmlSerializer child(true, shape);
        mShape.Serialize(child);
        return;
    }
    mEnabled = ReadFlag(e, "ParameterEnabled", true);
    // Only the key is read. The parameter index is not stored and has to be looked up from the key
    // afterwards, which ResolveKeysOf does for a load.
    mKey = e->GetAttribute("ParameterName", ZpString());
    mValue.mReal.mValue = ReadUnit(e, "Value", 0.5);
    mMaxValue.mReal.mValue = ReadUnit(e, "MaxValue", 1.0);
    mRange.mReal.mValue = ReadUnit(e, "Range", 1.0);
    mRangeMode = static_cast<int32_t>(ZpSettingsDocument::ReadInteger(*e, "FullRange", 0, 0, 4));
    mInvert = ReadFlag(e, "Invert", false);
    mUseFirstRange = ReadFlag(e, "UseFirstRange", false);
    // Without a Shape item the link keeps the shape and the switch it has. With one, the computer
    // must be prepared again, because Shape reads the computer and not mShape.
    if (ZpXmlItem* shape = e->FindSubItem("Shape"))
    {
        mShapeEnabled = ReadFlag(e, "ShapeEnabled", false);
        ZpXmlSerializer child(false, shape);
        mShape.Serialize(child);
        PrepareShape();
    }
}

// ---------------------------------------------------------------- the multi-parameter

ZpMultiParameter::ZpMultiParameter(int32_t number)
    : mNumber(number)
{
    // There is at least one link from here on, and the other methods use mLinks.front() without a
    // check.
    mLinks.push_back(std::make_unique<ZpMultiParameterItem>());
    ZpEffectParameter::SetupBoolean(mEnabled, "Enabled", "Enabled", false);
    mEnabled.mFlags = 0x61;
    mEnabled.mMoreFlags = 0x05;
    ZpEffectParameter::SetupFloat(mValue, "Value", "Value", "", 0.0, 1.0, 0.5);
    mValue.mFlags = 0x61;
    mValue.mValueToText = [](const ZpEffectParameter&, double value, void* data) -> ZpString {
        return static_cast<ZpMultiParameter*>(data)->GetValueText(value);
    };
    // The record keeps a plain pointer to this object and its text function casts it back, so the
    // object must stay at its address.
    mValue.mCallbackData = this;
    ZpEffectParameter::SetupFloat(mSwitchTime, "Switch time", "Switch time", "", 0.0, 60.0, 1.0);
    mSwitchTime.mCurve = 1;
    mSwitchTime.mFlags = 0x61;
    mSwitchTime.mValueToText = &MillisecondsText;
    SetLinkCallbacks();
}

ZpMultiParameter::~ZpMultiParameter() = default;

// Binds the texts of Value and MaxValue to the first link's parameter; Range keeps its percents.
// It has to run again whenever links are added, as a new link starts with percents on all three
// records.
void ZpMultiParameter::SetLinkCallbacks()
{
    for (auto& link : mLinks)
        for (ZpEffectParameter* record : {&link->mValue, &link->mMaxValue})
            ZpBindFirstTargetText(*record, this);
}

// Takes no lock itself; Record calls it with both held. The reference stays good when more links
// are added, since the list holds pointers and the link objects do not move.
ZpMultiParameterItem& ZpMultiParameter::AddLink()
{
    mLinks.push_back(std::make_unique<ZpMultiParameterItem>());
    SetLinkCallbacks();
    return *mLinks.back();
}

void ZpMultiParameter::RemoveExtraLinks()
{
    // Keeps the first link object, because the host adapters point at its records.
    mLinks.resize(1);
}

ZpLock& ZpMultiParameter::GetLock() const
{
    // With a plugin, the multi-parameters share its lock. mPlugin must not change between a Lock
    // and its Unlock, or a different lock would be released.
    return mPlugin != nullptr ? mPlugin->GetMultiParameterLock() : mOwnLock;
}

// On the audio thread this only tries the lock, elsewhere it waits. After true the caller must
// unlock; after false it must leave the links alone.
bool ZpMultiParameter::LockForChange() const
{
    return GetLock().Lock(ZpIsAudioThread() ? 0 : -1) == 0;
}

int32_t ZpMultiParameter::GetFirstTargetParameter() const
{
    if (!LockForChange())
        return -1;
    const int32_t index = mLinks.front()->mParameterIndex;
    GetLock().Unlock();
    return index;
}

// Sends the present value to the linked parameters. On the audio thread nothing waits: if either
// lock is taken, the request is marked as pending for ApplyPending and the call returns.
void ZpMultiParameter::Apply(bool send)
{
    if (mPlugin == nullptr)
        return;
    ZpProcessingLock& processing = mPlugin->GetProcessingLock();
    if (ZpIsAudioThread())
    {
        ZpProcessingLock::Ticket ticket;
        if (!processing.EnterBlock(ticket))
        {
            mApplyPending.store(true);
            mPlugin->NoteBlockChange();
            return;
        }
        ZpLock& multi = GetLock();
        if (multi.Lock(0) != 0)
        {
            // The block was entered already, so it must be left before giving up; otherwise the
            // processing lock would stay held.
            processing.LeaveBlock(ticket);
            mApplyPending.store(true);
            mPlugin->NoteBlockChange();
            return;
        }
        // Cleared before the values are read, so a request that comes in during ApplyLocked stays
        // marked for the next call. Reading first avoids a write when nothing is pending.
        if (mApplyPending.load(std::memory_order_relaxed))
            mApplyPending.store(false, std::memory_order_release);
        ApplyLocked(send);
        multi.Unlock();
        processing.LeaveBlock(ticket);
        return;
    }
    // The processing lock comes first, as in Record, SetRecording and Serialize. The opposite
    // order could leave two threads waiting for each other.
    ZpLockGuard processingGuard(&processing);
    ZpLockGuard multiGuard(&GetLock());
    ApplyLocked(send);
}

// True means that nothing is left to do. A try that fails within Apply sets the mark again, so
// after false the call has to be repeated.
bool ZpMultiParameter::ApplyPending()
{
    if (mApplyPending.load())
        Apply(false);
    return !mApplyPending.load();
}

// Needs the multi-parameter lock. While recording, values go from the parameters to the links, so
// nothing is written; mApplying stops a SetParameter that leads back here from starting over.
void ZpMultiParameter::ApplyLocked(bool send)
{
    if (mRecording || mApplying || mEnabled.mBoolean.mValue == 0)
        return;
    mApplying = true;
    // In the switch modes the parameters follow the moving position, not the value, which jumps
    // straight to its target.
    const double x = mMode == kNormal ? Load(mValue.mReal.mValue) : mPosition;
    ZpMultiParameterItem& first = *mLinks.front();
    // From the last link on: where links name one parameter twice, the later one's value counts.
    mWritten.Clear();
    for (size_t i = mLinks.size(); i-- > 0;)
    {
        ZpMultiParameterItem& link = *mLinks[i];
        // TakeFirst comes last on purpose: a disabled or unresolved link must not claim a
        // parameter. If links 0 and 2 name the same one, link 2 writes it, but with link 2
        // disabled link 0 does.
        if (!link.mEnabled || link.mParameterIndex < 0 || !mWritten.TakeFirst(link.mParameterIndex))
            continue;
        const double shaped = link.Shape(x);
        // Only the range comes from the first link; shape and inversion stay the link's own. With
        // a first range of 0.2 to 0.6 as an interval and a shaped 0.25, a plain link gets 0.3 and
        // an inverted one 0.5.
        const ZpMultiParameterItem& range = link.mUseFirstRange && &link != &first ? first : link;
        const double y = ZpMapRangeValue(2.0 * shaped - 1.0, range.mValue.mReal.mValue, range.mMaxValue.mReal.mValue,
                                         range.mRange.mReal.mValue, range.mRangeMode, link.mInvert);
        mPlugin->SetParameter(link.mParameterIndex, y, false);
    }
    mApplying = false;
    if (send && mHostAdapter != nullptr)
        mHostAdapter->SendAllAutomation();
}

// The state the switch rests in or moves towards. A trigger has no lasting state and gives false.
bool ZpMultiParameter::GetSwitchTarget() const
{
    if (mMode != kSwitch)
        return false;
    return mSwitching ? mDirection > 0.0 : mPosition >= 0.5;
}

// From rest it starts towards the other end. During a move a switch turns round, while a trigger
// only turns when it is falling; a rising one carries on. DetectSwitch calls this with the lock
// held, so the lock must let one thread take it twice.
void ZpMultiParameter::Toggle()
{
    if (!LockForChange())
        return;
    if (!mSwitching)
    {
        mSwitching = true;
        mDirection = mPosition < 0.5 ? 1.0 : -1.0;
    }
    else if (mMode == kSwitch)
        mDirection = -mDirection;
    else if (mMode == kTrigger && mDirection < 0.0)
        mDirection = 1.0;
    // The value follows the target at once. For a trigger that is 0, so the next value of 0.5 or
    // more counts as a new press.
    StoreValue(mValue.mReal.mValue, GetSwitchTarget() ? 1.0 : 0.0);
    GetLock().Unlock();
}

bool ZpMultiParameter::DetectSwitch()
{
    if (mMode == kNormal)
        return false;
    if (!LockForChange())
        return false;
    // While the record interpolates, the pending value is the one to judge, not the one still on
    // its way.
    const double v = (mValue.mFlags & kZpParameterInterpolating) != 0 ? Load(mValue.mReal.mPending)
                                                                       : Load(mValue.mReal.mValue);
    // Equality means disagreement here: the left side is true for off, the right side for on. A
    // value of 1 with an off target gives false == false and toggles; with an on target nothing
    // happens.
    if ((v < 0.5) == GetSwitchTarget())
        Toggle();
    const bool switching = mSwitching && !mRecording;
    GetLock().Unlock();
    return switching;
}

// Moves the switch position by n samples and applies it. With a switch time of 1 second at 48000
// Hz, a block of 480 samples moves it by 0.01.
void ZpMultiParameter::AdvanceSwitch(int32_t n)
{
    if (mPlugin == nullptr || n <= 0)
        return;
    if (!LockForChange())
    {
        // Another thread holds the lock: the samples count at the next block.
        mPendingSamples = std::min(mPendingSamples + n, 1 << 30);
        return;
    }
    // Samples from blocks that missed the lock are made up here, so the move keeps its length. The
    // cap at 2^30 leaves room to add another block without overflow.
    n = std::min(n + mPendingSamples, 1 << 30);
    mPendingSamples = 0;
    if (!mRecording && mSwitching)
    {
        const double seconds = mSwitchTime.mReal.mValue;
        const double length = seconds * mSampleRate;
        // A switch time of zero (or less) jumps at once.
        const double step = length > 0.0 && std::isfinite(length) ? n / length : 2.0;
        // The tests below are strict: a position exactly on an end keeps switching for one more
        // call, which goes past it and is put back.
        mPosition += mDirection * step;
        if (mPosition < 0.0)
        {
            mPosition = 0.0;
            mSwitching = false;
        }
        else if (mPosition > 1.0)
        {
            mPosition = 1.0;
            // A trigger turns at the top and ends only at 0. What went past the end is dropped, so
            // even with a switch time of zero one call applies 1 and the next applies 0.
            if (mMode == kTrigger)
                mDirection = -1.0;
            else
                mSwitching = false;
        }
        ApplyLocked(false);
    }
    GetLock().Unlock();
}

// Both locks are held for the change, so recording does not start or end in the middle of an
// apply.
void ZpMultiParameter::SetRecording(bool on)
{
    ZpOptionalLockGuard processing(mPlugin != nullptr ? &mPlugin->GetProcessingLock() : nullptr);
    ZpLockGuard multi(&GetLock());
    mRecording = on;
}

void ZpMultiParameter::Record(int32_t index, double v)
{
    // Recording adds links: never on the audio thread.
    if (!mRecording || mPlugin == nullptr || ZpIsAudioThread() || !std::isfinite(v) || index < 0)
        return;
    ZpLockGuard processing(&mPlugin->GetProcessingLock());
    ZpLockGuard multi(&GetLock());
    // Asked again under the locks, since recording may have ended while this thread waited.
    if (!mRecording)
        return;
    ZpMultiParameterItem* link = nullptr;
    // No break: of several links to one parameter the last is taken, which matches the one
    // ApplyLocked lets count.
    for (auto& candidate : mLinks)
        if (candidate->mParameterIndex == index)
            link = candidate.get();
    if (link == nullptr)
    {
        // Once the list is full, further parameters are ignored, but links already there still
        // record.
        if (GetLinkCount() >= kMaxLinks)
            return;
        link = &AddLink();
        link->mParameterIndex = index;
        link->mKey = mPlugin->GetParameterID(index);
        link->mValue.mReal.mValue = 0.5;
        link->mMaxValue.mReal.mValue = 0.5;
        // -1 lies outside the values of 0 .. 1 and marks a link that has no recorded value yet.
        link->mRecordedMinimum = link->mRecordedMaximum = -1.0;
    }
    // The first value only sets both limits. The link turns into an interval when a different
    // value follows, so a parameter touched once gets no range.
    if (link->mRecordedMinimum < -0.5)
    {
        link->mRecordedMinimum = link->mRecordedMaximum = v;
        return;
    }
    if (std::abs(v - link->mRecordedMinimum) < 1e-50 && std::abs(v - link->mRecordedMaximum) < 1e-50)
        return;
    // The limits only widen: values of 0.4, 0.7 and 0.2 give 0.4 to 0.7 and then 0.2 to 0.7. Value
    // holds the lower end whichever way the parameter moved.
    link->mRecordedMinimum = std::min(link->mRecordedMinimum, v);
    link->mRecordedMaximum = std::max(link->mRecordedMaximum, v);
    link->mRecordedRange = true;
    link->mRangeMode = kZpRangeInterval;
    link->mValue.mReal.mValue = link->mRecordedMinimum;
    link->mMaxValue.mReal.mValue = link->mRecordedMaximum;
    link->mRange.mReal.mValue = link->mRecordedMaximum - link->mRecordedMinimum;
}

// Uses the first link's shape computer, so the multi-parameter lock must be held. It does not ask
// whether that link is enabled.
double ZpMultiParameter::FirstLinkValue(double x)
{
    return mLinks.front()->GetValue(x);
}

ZpString ZpMultiParameter::GetValueText(double x)
{
    // The mode is read once, so both tests below judge the same one if it changes meanwhile.
    const int32_t mode = mValueMode;
    if (mode == kPercents)
        return ZpFormatPercents(x);
    if (mode != kByFirstParameter)
        return ZpString();
    // If this text is already being made further out on this thread, percents end the loop.
    if (mPlugin == nullptr || TextGuard::Runs(this))
        return ZpFormatPercents(x);
    // The first link's index and value under the multi-parameter lock (a resolve or a load puts
    // them in place under it, a block shapes with the link's computer under it); the text is made
    // after it.
    if (!LockForChange())
        return ZpFormatPercents(x);
    const int32_t index = mLinks.front()->mParameterIndex;
    const double y = FirstLinkValue(x);
    GetLock().Unlock();
    const TextGuard guard(this);
    return mPlugin->GetParameterValueNameFrom01(index, y);
}

bool ZpMultiParameter::ParseValueText(const ZpString& text, double* x)
{
    // Percents also within a text of this multi-parameter (as GetValueText gives them there).
    const int32_t mode = mValueMode;
    if (mode == kPercents || (mode == kByFirstParameter && TextGuard::Runs(this)))
    {
        double number = 0.0;
        // The number counts in hundredths, so "35" gives 0.35. On failure *x stays untouched.
        if (!ZpReadLeadingNumber(text, &number) || !std::isfinite(number))
            return false;
        *x = number * 0.01;
        return true;
    }
    if (mode != kByFirstParameter || mPlugin == nullptr)
        return false;
    double y = 0.0;
    {
        const TextGuard guard(this);
        // GetFirstTargetParameter takes and releases the lock by itself, so the plugin parses the
        // text without it. The guard covers the call because the first link may lead back here.
        y = mPlugin->ParseParameterValueName(GetFirstTargetParameter(), text);
    }
    if (!std::isfinite(y))
        return false;
    // The search over the first link's values under the multi-parameter lock (allocating nothing).
    if (!LockForChange())
        return false;
    // Halves the span until the first link gives y. For a link running from 0.2 to 0.8 and y =
    // 0.65, the middle 0.5 gives 0.5, which is too low, and the next middle 0.75 gives 0.65.
    double low = 0.0, high = 1.0;
    double middle = 0.5;
    double found = FirstLinkValue(middle);
    // The direction is taken from the two ends, so inverted links and falling intervals work too.
    // The search relies on the link's value running one way between them.
    const bool rising = FirstLinkValue(1.0) >= FirstLinkValue(0.0);
    while (std::abs(found - y) > 1e-10 && high - low > 1e-20)
    {
        if ((found < y) == rising)
            low = middle;
        else
            high = middle;
        middle = 0.5 * (low + high);
        found = FirstLinkValue(middle);
    }
    GetLock().Unlock();
    // Refuses a value the link does not reach, such as 0.9 for a link that ends at 0.8. Written as
    // a negated test, it refuses a result that is not a number as well.
    if (!(std::abs(found - y) < 1e-8))
        return false;
    *x = middle;
    return true;
}

bool ZpMultiParameter::SetValueFromText(const ZpString& text)
{
    double x = 0.0;
    if (!ParseValueText(text, &x))
        return false;
    StoreValue(mValue.mReal.mValue, x);
    Apply(true);
    return true;
}

// A key that is not found is kept as it is with a negative index, so it can still be stored or
// looked up later. With takeCurrentKey, a key that is found is replaced by the parameter's present
// ID.
ZpResolvedKey ZpResolveParameterKey(ZpAudioPlugin& plugin, const ZpString& key, bool takeCurrentKey)
{
    ZpResolvedKey found;
    found.mIndex = plugin.FindParameterIndex(key);
    found.mKey = takeCurrentKey && found.mIndex >= 0 ? plugin.GetParameterID(found.mIndex) : key;
    return found;
}

void ZpMultiParameter::ResolveKeys(bool takeCurrentKey)
{
    if (mPlugin == nullptr)
        return;
    // The blocks read the indices under the multi-parameter lock (ApplyLocked): the keys are
    // looked up outside it (that allocates and asks the adapters), then put in place. The
    // replaced keys go after the lock.
    std::vector<ZpString> keys;
    {
        ZpLockGuard multi(&GetLock());
        keys.reserve(mLinks.size());
        for (const auto& link : mLinks)
            keys.push_back(link->mKey);
    }
    // Declared before the second guard and thus destroyed after it, so the old keys swapped in
    // below are freed outside the lock.
    std::vector<ZpResolvedKey> found;
    found.reserve(keys.size());
    for (const ZpString& key : keys)
        found.push_back(ZpResolveParameterKey(*mPlugin, key, takeCurrentKey));
    ZpLockGuard multi(&GetLock());
    for (size_t i = 0; i < found.size() && i < mLinks.size(); i++)
    {
        ZpMultiParameterItem& link = *mLinks[i];
        // The list may have changed while the lock was open. A link whose key is no longer the one
        // looked up is left alone, since the index found belongs to the old key.
        if (!(link.mKey == keys[i]))
            continue;
        link.mParameterIndex = found[i].mIndex;
        std::swap(link.mKey, found[i].mKey);
    }
}

// For links that are not in place yet: it takes no lock, so no other thread may see the list.
void ZpMultiParameter::ResolveKeysOf(Links& links, bool takeCurrentKey)
{
    if (mPlugin == nullptr)
        return;
    for (auto& link : links)
    {
        ZpResolvedKey found = ZpResolveParameterKey(*mPlugin, link->mKey, takeCurrentKey);
        link->mParameterIndex = found.mIndex;
        std::swap(link->mKey, found.mKey);
    }
}

void ZpMultiParameter::Serialize(ZpXmlSerializer& serializer)
{
    ZpXmlItem* e = serializer.GetElement();
    if (serializer.IsStoring())
    {
        WriteText(e, "Name", mName);
        WriteFlag(e, "Enabled", mEnabled.mBoolean.mValue != 0, false);
        WriteText(e, "Group", mGroup);
        WriteText(e, "Info", mInfo);
        e->SetAttribute("Mode", ZpMultiParameterModeName(mMode));
        e->SetAttribute("ValueMode", ZpMultiParameterValueModeName(mValueMode));
        WriteReal(e, "SwitchTime", mSwitchTime.mReal.mValue, 1.0);
        // Stored even at its default, because a load without this attribute keeps the present
        // value.
        e->SetAttributeDouble("Value", Load(mValue.mReal.mValue));
        WriteReal(e, "DefaultValue", mValue.mReal.mDefault, 0.5);
        ZpLockGuard multi(&GetLock());
        for (auto& link : mLinks)
        {
            ZpXmlSerializer child(true, e->AddSubItem("Parameter"));
            link->Serialize(child);
        }
        return;
    }
    mName = e->GetAttribute("Name", ZpString());
    mEnabled.mBoolean.mValue = ReadFlag(e, "Enabled", false) ? 1 : 0;
    mGroup = e->GetAttribute("Group", ZpString());
    mInfo = e->GetAttribute("Info", ZpString());
    mMode = ZpParseMultiParameterMode(e->GetAttribute("Mode", ZpString()));
    mValueMode = ZpParseMultiParameterValueMode(e->GetAttribute("ValueMode", ZpString()));
    mSwitchTime.mReal.mValue = ZpSettingsDocument::ReadReal(*e, "SwitchTime", 1.0, 0.0, 60.0);
    if (e->HasAttribute("Value"))
        StoreValue(mValue.mReal.mValue, ReadUnit(e, "Value", Load(mValue.mReal.mValue)));
    mValue.mReal.mDefault = ReadUnit(e, "DefaultValue", 0.5);
    // The links are read and their keys looked up before the locks are taken (both allocate), up
    // to kMaxLinks: the rest of a longer list is left out.
    std::vector<std::unique_ptr<ZpMultiParameterItem>> read;
    ZpXmlItem::Iterator it(e, "Parameter");
    while (ZpXmlItem* item = it.Next())
    {
        if (static_cast<int32_t>(read.size()) >= kMaxLinks)
            break;
        ZpXmlSerializer child(false, item);
        read.push_back(std::make_unique<ZpMultiParameterItem>());
        read.back()->Serialize(child);
    }
    // Without Parameter items, the attributes of a single link are read from this element itself.
    // This also makes sure that read has a front to swap with below.
    if (read.empty())
    {
        read.push_back(std::make_unique<ZpMultiParameterItem>());
        read.back()->Serialize(serializer);
    }
    ResolveKeysOf(read, false);
    ZpOptionalLockGuard processing(mPlugin != nullptr ? &mPlugin->GetProcessingLock() : nullptr);
    ZpLockGuard multi(&GetLock());
    // The first link object stays (host adapters point at it) and takes the first link read; the
    // others are put in place as they are, the previous ones go after the locks. Nothing
    // allocates under them.
    mLinks.front()->SwapContents(*read.front());
    mLinks.swap(read);
    // Puts the first link object back. If A was in place and B and C were read, A has B's contents
    // by now and the list is B, C; this swap makes it A, C and leaves B to be freed with the old
    // links.
    std::swap(mLinks.front(), read.front());
    SetLinkCallbacks();
    mRecording = false;
    mSwitching = false;
    mPendingSamples = 0;
    // A load places the switch at an end without a move: a value of 0.7 gives position 1.
    mPosition = Load(mValue.mReal.mValue) >= 0.5 ? 1.0 : 0.0;
    // The mode read is followed by the blocks.
    if (mPlugin != nullptr)
        mPlugin->NoteBlockChange();
}

// Makes one host parameter for the value and one each for four records. The adapters hold pointers
// to this object and to records of the first link, so both must outlive them.
void ZpMultiParameter::CreateHostAdapters()
{
    if (mPlugin == nullptr)
        return;
    ZpString number = ZpString::FromInteger(mNumber);
    ZpString name = "MultiParameter ";
    name.Append(number);
    mValue.mName = name;
    mValue.mFlags &= static_cast<uint8_t>(~kZpParameterRandom);
    auto* adapter = new ZpCustomParameterAdapter(&mValue, mPlugin);
    adapter->mName = name;
    adapter->mTag = mNumber - 1;
    // The host's moves reach an open editor of this multi-parameter (through the GUI thread).
    const auto hostChange = [this]() {
        if (mOnHostChange)
            mOnHostChange();
    };
    adapter->mRefresh = true;
    adapter->mOnEditorRefresh = hostChange;
    // A move through the adapter is applied without sending automation back.
    adapter->mCallbacks.push_back([this](ZpCustomParameterAdapter&) { Apply(false); });
    adapter->mText = [this](double x) { return GetValueText(x); };
    adapter->mParse = [this](const ZpString& text) {
        double x = 0.0;
        // Text that cannot be parsed gives the present value, so it changes nothing.
        return ParseValueText(text, &x) ? x : Load(mValue.mReal.mValue);
    };
    mHostAdapter = adapter;
    mPlugin->AddAutomationAdapter(adapter);
    ZpMultiParameterItem& first = *mLinks.front();
    for (ZpEffectParameter* record : {&first.mValue, &first.mMaxValue, &first.mRange, &mSwitchTime})
    {
        auto* link = new ZpCustomParameterAdapter(record, mPlugin);
        link->mNamePrefix = name;
        link->mOrderKey = 3;
        link->mTag = mNumber - 1;
        link->mRefresh = true;
        link->mOnEditorRefresh = hostChange;
        if (record == &first.mRange)
            link->mParse = [link](const ZpString& text) {
                double typed = 0.0;
                return ZpReadLeadingNumber(text, &typed) && std::isfinite(typed) ? typed * 0.01 : link->GetValue(0);
            };
        else if (record != &mSwitchTime)
            // What the first link's parameter reads the text as (the record itself stays).
            link->mParse = [record](const ZpString& text) {
                ZpEffectParameter copy = *record;
                ZpFirstTargetValueText(copy, text);
                return copy.mReal.mValue;
            };
        else
            link->mParse = [link](const ZpString& text) {
                // Typed in milliseconds while the record holds seconds: "500" becomes 0.5 seconds,
                // which is then normalised for the host.
                double typed = 0.0;
                return ZpReadLeadingNumber(text, &typed) && std::isfinite(typed) ? link->ToNormalised(typed * 0.001)
                                                                                 : link->GetValue(0);
            };
        mPlugin->AddAutomationAdapter(link);
    }
}

// ---------------------------------------------------------------- MIDI mappings

void ZpControllerMapping::ResolveKey()
{
    if (mPlugin == nullptr)
        return;
    // The key is replaced only when it was found, so the key of an unknown parameter is not lost.
    mParameterIndex = mPlugin->FindParameterIndex(mKey);
    if (mParameterIndex >= 0)
        mKey = mPlugin->GetParameterID(mParameterIndex);
}

void ZpControllerMapping::Serialize(ZpXmlSerializer& serializer)
{
    ZpXmlItem* e = serializer.GetElement();
    if (serializer.IsStoring())
    {
        WriteFlag(e, "Enabled", mEnabled, false);
        e->SetAttribute("ParameterName", mKey);
        WriteReal(e, "Value", mValue, 0.0);
        // The default differs from that of a link, where MaxValue is left out at 1.0. It has to
        // match the reading below.
        WriteReal(e, "MaxValue", mMaxValue, 0.0);
        WriteReal(e, "Range", mRange, 1.0);
        WriteInteger(e, "Channel", mChannel, 0);
        WriteInteger(e, "Controller", mController, 1);
        e->SetAttributeInt("FullRange", mRangeMode);
        WriteFlag(e, "Invert", mInvert, false);
        return;
    }
    mEnabled = ReadFlag(e, "Enabled", false);
    mKey = e->GetAttribute("ParameterName", ZpString());
    mValue = ReadUnit(e, "Value", 0.0);
    mMaxValue = ReadUnit(e, "MaxValue", 0.0);
    mRange = ReadUnit(e, "Range", 1.0);
    mChannel = static_cast<int32_t>(ZpSettingsDocument::ReadInteger(*e, "Channel", 0, 0, 16));
    mController = static_cast<int32_t>(ZpSettingsDocument::ReadInteger(*e, "Controller", 1, 0, kPitchBend));
    // A missing mode reads as up only here, while a link without one reads as mode 0.
    mRangeMode = static_cast<int32_t>(ZpSettingsDocument::ReadInteger(*e, "FullRange", kZpRangeUpOnly, 0, 4));
    mInvert = ReadFlag(e, "Invert", false);
    // Only the index is looked up and the key stays as stored; ResolveKey is what takes the
    // present ID.
    mParameterIndex = mPlugin != nullptr ? mPlugin->FindParameterIndex(mKey) : -1;
}

// Turns a note into a position on a frequency scale. The bend is in semitones, as it is added to
// the note. The result is not limited to 0 .. 1: note 0 at standard pitch is about 8.2 Hz, just
// below 0 on the linear scale.
double ZpNoteControllerMapping::GetValue(double note, double bend) const
{
    // At standard pitch note 69 gives 440 Hz and note 81 gives 880 Hz; otherwise note 60 gives the
    // reference frequency.
    const double f = mStandardPitch ? 440.0 * std::pow(2.0, (note + bend - 69.0) / 12.0)
                                    : ZpNoteReferenceFrequency * std::pow(2.0, (note + bend - 60.0) / 12.0);
    // Ten times the frequency moves the result by one third, so three decades fill the scale.
    if (mLogarithmic)
        return (std::log10(f) - ZpLog10MinFrequency) / 3.0;
    // Linear from 20 Hz at 0 to 20000 Hz at 1, which puts 440 Hz at about 0.021.
    return (f - 20.0) / 19980.0;
}

void ZpNoteControllerMapping::ResolveKey()
{
    if (mPlugin == nullptr)
        return;
    mParameterIndex = mPlugin->FindParameterIndex(mKey);
    if (mParameterIndex >= 0)
        mKey = mPlugin->GetParameterID(mParameterIndex);
}

void ZpNoteControllerMapping::Serialize(ZpXmlSerializer& serializer)
{
    ZpXmlItem* e = serializer.GetElement();
    if (serializer.IsStoring())
    {
        WriteFlag(e, "Enabled", mEnabled, false);
        e->SetAttribute("ParameterName", mKey);
        // On by default, unlike the other flags here, so the attribute appears only when it is
        // off.
        WriteFlag(e, "Logarithmic", mLogarithmic, true);
        WriteInteger(e, "Channel", mChannel, 0);
        WriteFlag(e, "StandardPitch", mStandardPitch, false);
        return;
    }
    mEnabled = ReadFlag(e, "Enabled", false);
    mKey = e->GetAttribute("ParameterName", ZpString());
    mLogarithmic = ReadFlag(e, "Logarithmic", true);
    mChannel = static_cast<int32_t>(ZpSettingsDocument::ReadInteger(*e, "Channel", 0, 0, 16));
    mStandardPitch = ReadFlag(e, "StandardPitch", false);
    mParameterIndex = mPlugin != nullptr ? mPlugin->FindParameterIndex(mKey) : -1;
}
