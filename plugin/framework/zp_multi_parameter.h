#pragma once
// Multi-parameters: one host parameter whose value drives any number of the plug-in's parameters,
// each through a link (range, direction, optional shape), or a timed switch or trigger whose
// position drives them; and the MIDI controller and note mappings.
//
// Locks. The multi-parameter lock (ZpMultiParameter::GetLock) is one per plug-in instance
// (ZpAudioPlugin::GetMultiParameterLock; a multi-parameter without a plug-in has its own). Where it
// is taken with the plug-in's locks, the order is always: editor lock, processing lock, then the
// multi-parameter lock. Apply and everything that may set parameters therefore take the processing
// lock first. The audio thread never waits for the multi-parameter lock: it tries once and, when
// another thread holds it, leaves the work for its next block.

#include "core/zp_lock.h"
#include "core/zp_relaxed_value.h"
#include "core/zp_string.h"
#include "gui/graphs/models/zp_envelope.h"
#include "gui/graphs/models/zp_envelope_computer.h"
#include "plugin/framework/zp_audio_thread.h"
#include "plugin/framework/zp_first_target_text.h"
#include "plugin/framework/zp_plugin_contract.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ZpAudioPlugin;
class ZpCustomParameterAdapter;
class ZpXmlSerializer;

enum ZpRangeMode : int32_t
{
    kZpRangeUpAndDown = 0,
    kZpRangeFullRange = 1,
    kZpRangeUpOnly = 2,
    kZpRangeDownOnly = 3,
    kZpRangeInterval = 4,
};

const char* ZpRangeModeName(int32_t mode);
const char* ZpMultiParameterModeName(int32_t mode);
const char* ZpMultiParameterValueModeName(int32_t mode);
// 0 for an empty name or one not in the list (case and accents ignored).
int32_t ZpParseMultiParameterMode(const ZpString& name);
int32_t ZpParseMultiParameterValueMode(const ZpString& name);

// A control position p in -1 .. 1 (negated first with invert) to a normalised value.
double ZpMapRangeValue(double p, double centre, double end, double range, int32_t mode, bool invert);

// A parameter key looked up: the index of the parameter it names (-1: none) and, with
// takeCurrentKey, that parameter's current key (else, or when none, the key itself). Allocates:
// made before the locks under which the index and key are put in place.
struct ZpResolvedKey
{
    int32_t mIndex = -1;
    ZpString mKey;
};
ZpResolvedKey ZpResolveParameterKey(ZpAudioPlugin& plugin, const ZpString& key, bool takeCurrentKey);

// The parameters written so far in a pass over a list of links or targets that runs from its end:
// a later entry for a parameter overrides an earlier one, so only the last one is written and a
// list that names one parameter many times costs one write of it. Fixed size, no allocation;
// indices beyond it count as new every time.
class ZpParameterWriteSet
{
public:
    static constexpr int32_t kParameters = 4096;

    void Clear()
    {
        for (uint64_t& word : mBits)
            word = 0;
    }
    // True the first time index comes since Clear.
    bool TakeFirst(int32_t index)
    {
        if (index < 0 || index >= kParameters)
            return true;
        uint64_t& word = mBits[index >> 6];
        const uint64_t bit = uint64_t{1} << (index & 63);
        if ((word & bit) != 0)
            return false;
        word |= bit;
        return true;
    }

private:
    uint64_t mBits[kParameters / 64] = {};
};

class ZpMultiParameterItem
{
public:
    ZpMultiParameterItem();
    // Every field, the shape prepared again.
    void CopyFrom(const ZpMultiParameterItem& other);
    // Exchanges every field CopyFrom copies, and the prepared shape, with other's, allocating
    // nothing.
    void SwapContents(ZpMultiParameterItem& other) noexcept;

    // The link's value for a multi-parameter value x in 0 .. 1, with its own range data.
    double GetValue(double x);
    // The shape applied to x (x itself without an enabled shape).
    double Shape(double x);
    void PrepareShape();
    // Whether the link moves its parameter (smart learn).
    bool MovesParameter() const;
    // One "Parameter" element (or the multi-parameter element in the single-link form).
    void Serialize(ZpXmlSerializer& serializer);

    int32_t mParameterIndex = -1; // -1 while the key names no parameter
    ZpString mKey;
    ZpEffectParameter mValue;
    ZpEffectParameter mMaxValue;
    ZpEffectParameter mRange;
    int32_t mRangeMode = kZpRangeUpAndDown;
    bool mInvert = false;
    bool mUseFirstRange = false;
    bool mEnabled = true;
    bool mShapeEnabled = false;
    ZpEnvelope mShape{0.0, 1.0, 0.0, 1.0};
    ZpEnvelopeComputer mComputer;
    double mRecordedMinimum = -1.0;
    double mRecordedMaximum = -1.0;
    bool mRecordedRange = false;
    // The single link that "Clear & Learn" keeps: it survives only when it was moved.
    bool mPlaceholder = false;
};

class ZpMultiParameter : public ZpFirstTargetOwner
{
public:
    enum Mode : int32_t
    {
        kNormal = 0,
        kSwitch = 1,
        kTrigger = 2,
    };
    enum ValueMode : int32_t
    {
        kPercents = 0,
        kByFirstParameter = 1,
    };

    // The most links a multi-parameter keeps: loading, recording and the editor stop there. No
    // product has a quarter as many parameters, so a list this long names parameters twice; it
    // bounds what a hostile state costs each apply (bench/modulation_state_bench.cpp).
    static constexpr int32_t kMaxLinks = 256;

    // number: 1 to 4.
    explicit ZpMultiParameter(int32_t number = 1);
    ZpMultiParameter(const ZpMultiParameter&) = delete;
    ZpMultiParameter& operator=(const ZpMultiParameter&) = delete;
    ~ZpMultiParameter();

    // The links' Value and MaxValue read in the units of the first link's parameter.
    ZpAudioPlugin* GetFirstTargetPlugin() const override { return mPlugin; }
    // Under the multi-parameter lock (host texts on any thread); -1 on the audio thread while
    // another thread holds it.
    int32_t GetFirstTargetParameter() const override;

    // Before any other thread uses the multi-parameter: the lock follows the plug-in.
    void SetPlugin(ZpAudioPlugin* plugin) { mPlugin = plugin; }
    // The multi-parameter lock of its plug-in.
    ZpLock& GetLock() const;
    int32_t GetNumber() const { return mNumber; }

    // Moves the linked parameters for the current value (or switch position). Nothing while the
    // multi-parameter is not enabled, while it records, or when re-entered. send: the host hears
    // the multi-parameter's value afterwards. On the audio thread, when another thread holds the
    // multi-parameter lock, the apply is left pending (ApplyPending).
    void Apply(bool send);
    // A pending apply of the audio thread; true when none is left.
    bool ApplyPending();
    bool HasPendingApply() const { return mApplyPending.load(std::memory_order_acquire); }
    void Toggle();
    bool GetSwitchTarget() const;
    // Toggles when the host value crossed the switch target (modes Switch and Trigger); true when
    // the multi-parameter then switches and does not record.
    bool DetectSwitch();
    // Moves a running switch by n samples and applies.
    void AdvanceSwitch(int32_t n);
    // Recording: links parameter index with the range it moves through (not on the audio thread).
    void Record(int32_t index, double value);
    void SetRecording(bool on);
    bool IsRecording() const { return mRecording; }
    bool IsSwitching() const { return mSwitching; }
    double GetSwitchPosition() const { return mPosition; }

    ZpString GetValueText(double x);
    // Sets the value from a text ("Percents": number x 0.01, "By first parameter": the value whose
    // first link gives the parsed parameter value); false when nothing changed.
    bool SetValueFromText(const ZpString& text);
    // The value a text stands for without changing anything; false when none.
    bool ParseValueText(const ZpString& text, double* x);

    // Looks up every link's key again (index -1 for a key without parameter); resolve also takes
    // the current key of the found parameter. The lookup runs outside the multi-parameter lock,
    // the indices and keys found are put in place under it (on links whose key did not change
    // meanwhile).
    void ResolveKeys(bool takeCurrentKey);
    void Serialize(ZpXmlSerializer& serializer);
    // Makes the host adapters (the value and four link parameters) and adds them to the plug-in.
    void CreateHostAdapters();

    int32_t GetLinkCount() const { return static_cast<int32_t>(mLinks.size()); }
    ZpMultiParameterItem& GetLink(int32_t index) { return *mLinks[static_cast<size_t>(index)]; }
    ZpMultiParameterItem& AddLink();
    // Removes every link but the first.
    void RemoveExtraLinks();

    std::vector<std::unique_ptr<ZpMultiParameterItem>> mLinks;
    ZpAudioPlugin* mPlugin = nullptr;
    ZpString mName;
    ZpString mGroup;
    ZpString mInfo;
    ZpEffectParameter mEnabled;
    ZpEffectParameter mValue;
    ZpEffectParameter mSwitchTime;
    ZpCustomParameterAdapter* mHostAdapter = nullptr; // owned by the plug-in's list
    // Called on the GUI thread after the host moved the value or one of the first link's values.
    std::function<void()> mOnHostChange;
    // The editor's mode switcher writes it while blocks read it.
    ZpRelaxed<int32_t> mMode{kNormal};
    ZpRelaxed<int32_t> mValueMode{kPercents}; // a load and the editor write it, texts read it anywhere
    double mDirection = 1.0;
    double mSampleRate = 44100.0;

private:
    using Links = std::vector<std::unique_ptr<ZpMultiParameterItem>>;
    // The lookup over a list no other thread uses yet (a load's; it allocates: never under the
    // processing lock).
    void ResolveKeysOf(Links& links, bool takeCurrentKey);
    bool LockForChange() const; // false on the audio thread when the lock is taken
    void ApplyLocked(bool send);
    void SetLinkCallbacks();
    double FirstLinkValue(double x);

    int32_t mNumber;
    bool mRecording = false;
    bool mSwitching = false;
    double mPosition = 0.0;
    bool mApplying = false;
    std::atomic<bool> mApplyPending{false};
    mutable ZpLock mOwnLock;      // GetLock's without a plug-in
    ZpParameterWriteSet mWritten; // ApplyLocked's, under the multi-parameter lock
    int32_t mPendingSamples = 0;  // switch samples of blocks that could not take the lock
};

// One MIDI controller (0 to 127, 128 channel aftertouch, 129 pitch bend) bound to a parameter.
class ZpControllerMapping
{
public:
    static constexpr int32_t kAftertouch = 128;
    static constexpr int32_t kPitchBend = 129;

    // The parameter's value for a controller value v in 0 .. 1.
    double Map(double v) const { return ZpMapRangeValue(2.0 * v - 1.0, mValue, mMaxValue, mRange, mRangeMode, mInvert); }
    bool Matches(int32_t channel, int32_t controller) const
    {
        // The controller first: it rules out nearly every mapping.
        return mController == controller && mEnabled && (mChannel == 0 || mChannel == channel + 1);
    }
    // index = the parameter found for the key, and the key becomes that parameter's current one
    // (unlocked: the plug-in's ResolveParameterKeys puts them in place under the processing lock).
    void ResolveKey();
    void Serialize(ZpXmlSerializer& serializer);

    bool mEnabled = false;
    int32_t mParameterIndex = -1;
    ZpString mKey;
    double mValue = 0.0;
    double mMaxValue = 1.0;
    double mRange = 1.0;
    int32_t mRangeMode = kZpRangeUpOnly;
    bool mInvert = false;
    int32_t mChannel = 0; // 0 any, else MIDI channel + 1
    int32_t mController = 1;
    ZpAudioPlugin* mPlugin = nullptr;
};

// The pitch of played notes as a parameter value: 20 Hz gives 0 and 20 kHz 1 (logarithmic), or
// the frequency on a linear scale. Standard tuning: note 69 is 440 Hz. Documents written before
// that held the reference note 60 = 440 x 2^(1/4) Hz; they lack "StandardPitch" and are read as
// they were.
class ZpNoteControllerMapping
{
public:
    double GetValue(double note, double bend) const;
    void ResolveKey();
    void Serialize(ZpXmlSerializer& serializer);

    bool mEnabled = false;
    int32_t mParameterIndex = -1;
    ZpString mKey;
    bool mLogarithmic = true;
    ZpAudioPlugin* mPlugin = nullptr;
    int32_t mChannel = 0;
    bool mStandardPitch = true;
};
