#pragma once
// The utility product: volume and panorama, gain, a DC blocker, polarity and swap, a delay, an RMS
// detector, an envelope follower, sample arithmetic, a per-sample formula and a mid/side coder, in
// that order, for up to eight channels.

#include "core/zp_relaxed_value.h"
#include "plugin/framework/zp_plugin_contract.h"
#include "products/zp_utility/zp_expression.h"

#include <memory>
#include <thread>
#include <vector>

class ZpUtilityAudioEffectPlugin : public ZpAudioEffectPlugin
{
public:
    enum Record
    {
        kBasic,
        kVolume,
        kGain,
        kPanorama,
        kInvertLeft,
        kInvertRight,
        kSwap,
        kDCBlocker,
        kDCQuality,
        kDCAttenuation,
        kDelay,
        kDelaySamples,
        kDelayMilliseconds,
        kRMS,
        kRMSLength,
        kRMSHold,
        kEnvelope,
        kAttack,
        kRelease,
        kMath,
        kAdd,
        kExp,
        kLog,
        kBase,
        kExpressionSection,
        kExpression,
        kParam1,
        kParam2,
        kCoder,
        kCoderMode,
        kRecordCount
    };
    static constexpr int32_t kSlots = 8;

    ZpUtilityAudioEffectPlugin();

    int32_t InitProcessing(int32_t channelCount, int32_t sampleRate) override;
    // The delay rings of a new length and the formula of a new text are made before the processing
    // lock is taken and put in place under it; what they replace is freed after it. The formula
    // compiled for the current text is kept. A host's edit holds the lock around Update: there the
    // rings and the formula are those its PrepareEdit made, and what they replace goes with them.
    void Update() override;
    // The delay rings that an edit of the delay's switch or lengths needs, or the formula that
    // switching the expression on needs, made before the lock.
    std::unique_ptr<ZpObject> PrepareEdit(int32_t index, double value) override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    int32_t GetTailSize() override;

    ZpEffectParameter& GetRecord(int32_t index) { return mRecords[index]; }
    bool IsExpressionActive() const { return mExpressionActive; }
    int32_t GetDelayLength() const { return mDelayLength; }
    // Section switches by record index (null for records that are not sections with a switch).
    uint8_t* Switch(int32_t index);

private:
    // What Update makes before it takes the processing lock.
    struct Prepared
    {
        int64_t delay = 0; // the length the rings were made for; 0 when none were made
        int32_t channels = 0;
        std::vector<float> rings[kSlots];
        bool compiled = false;
        ZpString text;
        std::unique_ptr<ZpExpression::Item> formula;
    };

    // Rings (or a formula) made by PrepareEdit for its thread's Update inside the edit, listed
    // while they live.
    class EditRings : public ZpObject
    {
    public:
        EditRings(ZpUtilityAudioEffectPlugin& owner, int64_t delay, int32_t channels);
        // The formula of text, compiled (null when it does not compile).
        EditRings(ZpUtilityAudioEffectPlugin& owner, const ZpString& text);
        ~EditRings() override;
        EditRings(const EditRings&) = delete;
        EditRings& operator=(const EditRings&) = delete;

        ZpUtilityAudioEffectPlugin& mOwner;
        const std::thread::id mThread;
        const int64_t mDelay;
        const int32_t mChannels;
        std::vector<float> mRings[kSlots];
        bool mCompiled = false;
        ZpString mText;
        std::unique_ptr<ZpExpression::Item> mFormula;
        EditRings* mNext = nullptr;

    private:
        void Enlist();
    };

    // The delay Update sets: milliseconds rounded half up, plus samples; with record edited at
    // value in place of its own.
    int64_t DelayFromRecords(int32_t edited = -1, double value = 0.0) const;
    // The calling thread's rings for the delay and channels, or null.
    EditRings* FindEditRings(int64_t delay, int32_t channels);
    // The calling thread's formula of text, or null.
    EditRings* FindEditFormula(const ZpString& text);
    // Delay, filters, levels and the expression's variables back to silence.
    void ClearState();
    double Effective(int32_t index) const;
    void VolumeAndPan(float** inputs, float** outputs, int32_t count);
    void RunDelay(float** outputs, int32_t count);
    void RunMath(float** outputs, int32_t count);
    void RunExpression(float** outputs, int32_t count);
    void RunCoder(float** outputs, int32_t count);

    // Written under the processing lock, read before Update takes it.
    ZpRelaxed<int32_t> mChannels{0};
    ZpRelaxed<int32_t> mRate{0};
    ZpEffectParameter mRecords[kRecordCount];
    uint8_t mSwitches[kRecordCount] = {};
    // DC blocker: per channel six sections of previous input and output.
    float mDcIn[kSlots][6] = {};
    float mDcOut[kSlots][6] = {};
    // Delay: per channel a ring of the queue length, its write position.
    std::vector<float> mDelayRing[kSlots];
    int32_t mDelayAt[kSlots] = {};
    ZpRelaxed<int32_t> mDelayLength{0};
    ZpRelaxed<int32_t> mDelayChannels{0}; // the channels the rings were made for
    // The edits' rings (EditRings), under mEditLock.
    ZpLock mEditLock;
    EditRings* mEditRings = nullptr;
    bool mDelayActive = false;
    double mRmsLevel[kSlots] = {};
    double mRmsB = 0.0, mRmsHold = 0.0;
    bool mRmsActive = false;
    double mEnvelopeLevel[kSlots] = {};
    double mAttack = 0.0, mRelease = 0.0;
    bool mEnvelopeActive = false;
    std::unique_ptr<ZpExpression::Item> mFormula;
    // The text mFormula was compiled from (null when it did not compile) and its hash, -1 before
    // the first; the hash is read before Update takes the lock.
    ZpString mFormulaText;
    ZpRelaxed<int64_t> mFormulaHash{-1};
    bool mExpressionActive = false;
    double mVariables[kSlots][kZpVarCount] = {};
};

// The product's interface function.
extern "C" intptr_t ZpUtilityAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments);
