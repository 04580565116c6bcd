#pragma once
// The host-facing plug-in object that the VST 2.4 and VST 3 adapters drive: channels and channel
// modes, bypass with latency compensation, oversampling, the processing lock, the automation
// adapters behind one flat parameter index, and the MIDI decoder it inherits.

#include "core/zp_event.h"
#include "core/zp_lock.h"
#include "core/zp_object.h"
#include "core/zp_string.h"
#include "core/zp_thread.h"
#include "plugin/framework/zp_audio_thread.h"
#include "plugin/framework/zp_midi_processor.h"
#include "plugin/framework/zp_oversampling.h"
#include "core/zp_relaxed_value.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

class ZpAudioEffectPlugin;
class ZpControl;
class ZpMeterData;
class ZpSignalGenerator;
class ZpTexturedStyle;
class ZpWindows;
class ZpXmlItem;

// The host side, implemented by each host adapter.
class ZpAudioPluginAdapter
{
public:
    ZpAudioPluginAdapter() = default;
    ZpAudioPluginAdapter(const ZpAudioPluginAdapter&) = delete;
    ZpAudioPluginAdapter& operator=(const ZpAudioPluginAdapter&) = delete;

    // A parameter changed on the plug-in side (normalised value).
    virtual void SendAutomation(int32_t index, double value) = 0;
    virtual void SendBypassAutomation(bool /*on*/) {}
    virtual void GenerateMIDIEvent(int32_t delta, const uint8_t* bytes) = 0;
    // At the end of InitProcessing: the host adapter reports the latency when it changed.
    virtual void PrepareProcessing() {}
    virtual bool ChangeEditorSize(int32_t /*width*/, int32_t /*height*/) { return false; }

protected:
    ~ZpAudioPluginAdapter() = default;
};

// A delay line of a fixed length: every sample leaves exactly length samples after it entered.
// Resizing keeps the delayed content, appending zeros or dropping the oldest samples.
class ZpSampleDelayLine
{
public:
    int32_t GetLength() const { return mLength; }
    bool IsEmpty() const { return mLength == 0; }
    // Not on the audio thread.
    void SetLength(int32_t length);
    void Clear();
    // out may equal in.
    void Process(const float* in, float* out, int32_t count);

private:
    std::vector<float> mData;
    int32_t mLength = 0;
    int32_t mPosition = 0; // the oldest sample
};

// The processing lock: re-entrant. Lock(0) tries once (1 when another thread holds it); any other
// timeout waits without limit, yielding and then sleeping in short steps (the waiters are other
// threads than the audio thread, and a block is short). Nobody is ever woken.
//
// The audio thread holds it for a block through EnterBlock / LeaveBlock, with no locked
// instruction: it marks its own slot as inside with a plain store and then checks that no other
// thread owns the lock. The other threads, rare by comparison, first announce themselves and run a
// process-wide fence (ZpProcessWideFence): from then on a block that sees the announcement puts a
// full fence between its store and its check, and one that did not see it has its store seen after
// the fence, so of a block and a locker one always sees the other. They then take the owner word
// with a compare-exchange, at first only between blocks (a try that meets a block gives the word
// back at once, so that no block waits for a waiter the scheduler has put aside), and later waiting
// for the block inside to end, spinning. The fence can take long on a loaded machine, and the
// blocks go on meanwhile: they wait only for the owner's hold itself. Only the thread the lock
// designates may enter this way: a block on another thread takes the owner word and designates
// itself, with the same fence, so two audio threads never enter at once. Threads beyond the slots
// hold the owner word for the block.
class ZpProcessingLock : public ZpSynchronizer
{
    struct Slot
    {
        std::atomic<uintptr_t> mThread{0}; // set once, under the owner word
        // Odd while its thread is inside a block: one step up at each entry and each exit, so
        // that a waiter sees blocks come and go. Written by its thread only.
        std::atomic<uint32_t> mInside{0};
    };

public:
    // What LeaveBlock needs: the slot entered, or null for a block held by the owner word.
    struct Ticket
    {
        Slot* mSlot = nullptr;
        bool mNested = false; // entered inside this thread's own block: leaving changes nothing
    };

    int32_t Lock(int32_t timeout = -1) override;
    void Unlock() override;

    // True when the block may run; false while another thread holds the lock (try again).
    bool EnterBlock(Ticket& ticket) { return EnterBlock(ticket, ThreadKey()); }
    // The same with the calling thread's key.
    bool EnterBlock(Ticket& ticket, uintptr_t self)
    {
        // An owner seen at once is waited for without marking the slot (which its wait would see).
        Slot* slot = mDesignated.load(std::memory_order_relaxed);
        if (slot != nullptr && mOwner.load(std::memory_order_relaxed) == 0 &&
            slot->mThread.load(std::memory_order_relaxed) == self)
        {
            // Only this thread writes its slot: inside already, the outer block holds the lock.
            const uint32_t outside = slot->mInside.load(std::memory_order_relaxed);
            if ((outside & 1) != 0)
            {
                ticket.mSlot = nullptr;
                ticket.mNested = true;
                return true;
            }
            slot->mInside.store(outside + 1, std::memory_order_relaxed);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            // With a locker announced, the mark and the check are sequentially consistent, as its
            // owner word and its check of the slots are: one of the two sees the other.
            const bool announced = mAnnounced.load(std::memory_order_relaxed) != 0;
            if (announced)
                slot->mInside.exchange(outside + 1, std::memory_order_seq_cst);
            const uintptr_t owner =
                announced ? mOwner.load(std::memory_order_seq_cst) : mOwner.load(std::memory_order_acquire);
            if (owner == 0 && mDesignated.load(std::memory_order_relaxed) == slot)
            {
                ticket.mSlot = slot;
                return true;
            }
            slot->mInside.store(outside + 2, std::memory_order_release);
        }
        return EnterBlockSlowly(ticket);
    }
    // Whether the calling thread is the one the lock designates for blocks (the audio thread).
    bool IsDesignatedThread() const
    {
        const Slot* slot = mDesignated.load(std::memory_order_relaxed);
        return slot != nullptr && slot->mThread.load(std::memory_order_relaxed) == ThreadKey();
    }
    // Whether the calling thread is inside a block it entered through its slot: no other thread
    // can hold the lock until it leaves.
    bool InsideOwnBlock() const
    {
        const Slot* slot = mDesignated.load(std::memory_order_relaxed);
        return slot != nullptr && slot->mThread.load(std::memory_order_relaxed) == ThreadKey() &&
               (slot->mInside.load(std::memory_order_relaxed) & 1) != 0;
    }
    // Whether the calling thread holds the lock through Lock (or inside its own block): for
    // checks of what runs under it.
    bool IsHeldByCallingThread() const
    {
        return mOwner.load(std::memory_order_relaxed) == ThreadKey() || InsideOwnBlock();
    }
    void LeaveBlock(const Ticket& ticket)
    {
        if (ticket.mNested)
            return;
        if (ticket.mSlot != nullptr)
            ticket.mSlot->mInside.store(ticket.mSlot->mInside.load(std::memory_order_relaxed) + 1,
                                        std::memory_order_release);
        else
            Release();
    }
    // A key of the calling thread, never 0 (an audio scope has it at hand: GetThreadKey).
    static uintptr_t ThreadKey() { return reinterpret_cast<uintptr_t>(&ZpGetAudioThreadState()); }
    // The process-wide fence the other threads run (ZpProcessWideFence; a test can slow it down).
    void SetFence(void (*fence)()) { mFence = fence; }

private:
    static constexpr int32_t kSlots = 16;

    enum Owning : int32_t
    {
        kNotOwned,
        kOwnedFirst,
        kOwnedAgain,
    };
    // The owner word, by one compare-exchange.
    Owning TryOwn(uintptr_t me);
    void Release();
    bool EnterBlockSlowly(Ticket& ticket);
    // The calling thread's slot, inside a block; or null.
    Slot* InsideSlot(uintptr_t me);
    bool AnyInside() const;
    // The sum of the slots' steps: it changes whenever a block enters or leaves.
    uint32_t Steps() const;

    std::atomic<uintptr_t> mOwner{0};
    std::atomic<int32_t> mAnnounced{0}; // lockers past their fence, until they let go
    int32_t mDepth = 0;      // holds beyond the first, by the owner
    int32_t mBlockDepth = 0; // holds taken inside its block by the audio thread
    std::atomic<Slot*> mDesignated{nullptr};
    void (*mFence)() = ZpProcessWideFence;
    Slot mSlots[kSlots];
};

class ZpAudioPlugin : public ZpMIDIProcessor
{
public:
    static constexpr int32_t kChannelSlots = 128;
    static constexpr int32_t kGroups = 16;
    static constexpr int32_t kMaxBlock = 16384;           // longer host blocks are processed in pieces
    static constexpr int32_t kMaxProcessingRate = 768000; // the oversampled rate never exceeds this

    // The editor control that the host's window embeds (zp_audio_plugin_editor.h).
    class ZpEditor;

    // One run of consecutive global parameter indexes.
    class AutomationAdapter
    {
    public:
        AutomationAdapter() = default;
        AutomationAdapter(const AutomationAdapter&) = delete;
        AutomationAdapter& operator=(const AutomationAdapter&) = delete;
        virtual ~AutomationAdapter() = default;

        virtual int32_t Query() { return 0; }
        virtual void SetValue(int32_t /*index*/, double /*value*/, bool /*silent*/) {}
        virtual double GetValue(int32_t /*index*/) { return 0.0; }
        // A number that changes whenever the value does, and may be cheaper to read (the audio
        // thread compares it block by block); the value itself unless an adapter has better.
        virtual double GetValueStamp(int32_t index) { return GetValue(index); }
        // Where the value stamp lives, when reading it there gives GetValueStamp, so that the audio
        // thread can look at it without a call; null when it must be asked. Other threads write it
        // with relaxed atomic stores only, and the audio thread reads it with a relaxed load.
        virtual const double* GetValueStampAddress(int32_t /*index*/) { return nullptr; }
        virtual ZpString GetName(int32_t /*index*/) { return ZpString(); }
        virtual ZpString GetNameWithoutSection(int32_t index) { return GetName(index); }
        virtual ZpString GetSection(int32_t /*index*/) { return mSection; }
        virtual ZpString GetID(int32_t index);
        virtual ZpString GetValueName(int32_t /*index*/) { return ZpString(); }
        virtual ZpString GetValueNameFrom01(int32_t /*index*/, double /*x*/) { return ZpString(); }
        virtual double ParseValueName(int32_t index, const ZpString& text);
        virtual ZpString GetUnitsName(int32_t /*index*/) { return ZpString(); }
        virtual bool IsInterpolated(int32_t /*index*/) { return false; }
        // While a ramp runs (on), writes through SetValue go to a pending value, the ramp's target;
        // the ramp's own steps go through SetRampValue.
        virtual void SetInterpolating(int32_t /*index*/, bool /*on*/) {}
        // Where SetValue writes land: the pending value while interpolating, else the value.
        virtual double GetPendingValue(int32_t index) { return GetValue(index); }
        // A step of the ramp: the value the product processes with, set silently.
        virtual void SetRampValue(int32_t index, double value) { SetValue(index, value, true); }
        virtual int32_t GetType(int32_t /*index*/) { return 1; }
        virtual double GetDefaultValue(int32_t /*index*/) { return 0.5; }
        virtual void ConnectEditor() {}
        virtual void UpdateEditor() {}
        virtual bool CanRandomize() { return true; }
        virtual void Randomize(double amount);
        // The plug-in rendered a shape this adapter marked (MarkShapeChanged), on the audio
        // thread: what a change of it tells the product and the editor follows now.
        virtual void ShapeRendered() {}
        // Whether a write off the audio thread makes its result aside and takes the processing
        // lock itself only to publish it (a shape's render): a host's write then runs outside the
        // edit step (ValueEdit), so that the blocks never wait for the making.
        virtual bool PublishesItself(int32_t /*index*/) { return false; }
        // A host's write of value, off the audio thread, before its edit step takes the processing
        // lock: what the write will set off may be made here, where the blocks do not wait for it.
        // The result is deleted after the step has let the lock go, with whatever the write put
        // in it in place of what it used (so nothing is freed under the lock); null: nothing.
        virtual std::unique_ptr<ZpObject> PrepareValue(int32_t /*index*/, double /*value*/) { return nullptr; }

        // Sends every value of the adapter to the host; the parameter count (0 without a plug-in).
        int32_t SendAllAutomation();

        int32_t mParameterCount = 1;
        int32_t mFirstIndex = 0;
        bool mOwned = true;
        bool mTemporary = false;
        ZpAudioPlugin* mPlugin = nullptr;
        ZpString mNamePrefix;
        ZpString mSection;
        int32_t mOrderKey = 0;
        std::atomic<bool> mUpdatePending{false};
    };

    struct ChannelModeInfo
    {
        const char* mName;
        const char* mHelp;
        int32_t mInputs;
        int32_t mOutputs;
        bool mMidSide;
    };
    static const ChannelModeInfo kChannelModes[8];

    ZpAudioPlugin();
    ZpAudioPlugin(const ZpAudioPlugin&) = delete;
    ZpAudioPlugin& operator=(const ZpAudioPlugin&) = delete;
    ~ZpAudioPlugin() override;

    // ---- MIDI out
    void GenerateMIDIEvent(int32_t delta, const uint8_t* bytes) override;

    // ---- MIDI in, from the host adapters on the audio thread before the block it belongs to
    // (offset: host samples into that block). A raw message goes to the decoder, a note (velocity
    // 0..1) to the note bookkeeping with its time (0 without host time). An event past the longest
    // piece the block is processed in waits for its piece and then arrives with its offset in it.
    // Events are delivered under the processing lock: while another thread holds it, they wait
    // and arrive before the next block.
    void HostMIDIEvent(int32_t offset, const uint8_t* bytes);
    void HostNoteEvent(int32_t offset, int32_t channel, int32_t note, double velocity, bool on);
    static constexpr int32_t kMaxDeferredEvents = 1024;

    // ---- sample-accurate automation, from the host adapters on the audio thread before the block
    // it belongs to. The points of one parameter come in ascending offsets (host samples into the
    // block); from the block's start the value moves linearly from point to point, and after the
    // last one it holds. The block is cut into sub-blocks at the points: a parameter that the
    // product ramps within a sub-block (an interpolated one) gets the curve's value at the
    // sub-block's end, so that its ramp follows the curve sample for sample; any other gets the
    // value at the sub-block's start. When the block ends every parameter holds its last point;
    // FlushAutomation does that at once for a block that is not processed.
    void AddAutomationPoint(int32_t index, int32_t offset, double value);
    void FlushAutomation();
    static constexpr int32_t kMaxAutomationPoints = 1024;
    static constexpr int32_t kMaxAutomationCurves = 256;

    // ---- parameters by global index (neutral results for an index without adapter)
    virtual int32_t GetParameterCount();
    // Every parameter, those of temporary adapters included (GetParameterCount leaves them out).
    int32_t GetTotalParameterCount() const { return mTotalParameters; }
    virtual void SetParameter(int32_t index, double value, bool silent = false);
    virtual double GetParameter(int32_t index);
    virtual ZpString GetParameterName(int32_t index);
    virtual ZpString GetParameterNameHook(int32_t index) { return GetParameterName(index); }
    virtual ZpString GetParameterSectionHook(int32_t /*index*/) { return ZpString(); }
    virtual ZpString GetParameterID(int32_t index);
    virtual ZpString GetParameterValueName(int32_t index);
    virtual ZpString GetParameterValueNameFrom01(int32_t index, double x);
    virtual double ParseParameterValueName(int32_t index, const ZpString& text);
    virtual ZpString GetParameterUnitsName(int32_t index);
    virtual int32_t GetParameterType(int32_t index);
    virtual double GetParameterDefaultValue(int32_t index);
    virtual void SetParameterIfChanged(int32_t index, double value, bool silent = false);
    // A value that a source inside the plug-in (a modulator) computes for the coming sub-block, on
    // the audio thread inside the block: it holds from this sub-block on, never as the ramp across
    // the host block that the host's own writes get, and the next block starts from it.
    void SetParameterNow(int32_t index, double value, bool silent = false);
    ZpString GetParameterSection(int32_t index);
    ZpString GetParameterNameWithoutSection(int32_t index);
    // The title hosts list: the owner (section, modulator) in front of the name, "LFO 1 Range",
    // as the names are unique only with their owner.
    ZpString GetParameterTitle(int32_t index);
    int32_t FindParameterIndex(const ZpString& key);
    // A key that no parameter has as its ID but one had in an earlier version; -1 when none did.
    virtual int32_t FindEarlierParameterKey(const ZpString& /*key*/) { return -1; }

    // ---- channels
    int32_t GetInputChannelCount() const { return static_cast<int32_t>(mInputNames.size()); }
    int32_t GetOutputChannelCount() const { return static_cast<int32_t>(mOutputNames.size()); }
    virtual int32_t GetMainInputChannels();
    virtual int32_t GetProcessedInputChannels();
    // The block shape, read by the audio thread once per block (inline: it is on that road).
    int32_t GetInputChannelsPerGroup() const { return GetInputChannelCount() == 0 ? 0 : GetOutputChannelsPerGroup(); }
    int32_t GetOutputChannelsPerGroup() const { return std::min(ActiveChannels(), Mode().mOutputs); }
    int32_t GetInputGroupCount() const
    {
        return mChannelsPerGroup > 0 ? std::min(GetInputChannelCount() / mChannelsPerGroup, kGroups) : 0;
    }
    int32_t GetOutputGroupCount() const
    {
        return mChannelsPerGroup > 0 ? std::min(GetOutputChannelCount() / mChannelsPerGroup, kGroups) : 0;
    }
    // Channel counts of the host's arrangement; re-initialises when the larger one changes.
    void SetChannelCounts(int32_t inputs, int32_t outputs);
    // Sets the channel mode (0..7) under both locks and re-initialises.
    void SetChannelMode(int32_t mode);
    int32_t GetChannelMode() const { return mChannelMode; }

    // ---- rates and latency
    // Host rate in Hz (rounded by the host adapters); the processing rate follows the upsampling.
    void SetSampleRate(int32_t rate);
    int32_t GetHostSampleRate() const { return mHostSampleRate; }
    // Longest block the host announced; buffers are grown to it outside the audio thread.
    void SetMaxBlockSize(int32_t count);
    void SetUpsampling(int32_t factor, bool highQuality);
    int32_t GetEffectiveUpsampling() const;
    int32_t GetUpsamplingFactor() const { return mUpsampling; }
    bool IsHighQualityUpsampling() const { return mHighQuality; }
    // Latency in host samples that the host adapters report.
    int32_t GetTotalLatency();
    int32_t GetReportedLatency() const { return mLatency; }
    virtual int32_t GetLatency() { return 0; }
    virtual int32_t GetTailSize() { return -1; }

    // ---- shapes the audio thread renders (zp_audio_plugin_processing.cpp)
    // How often, at the most, the audio thread renders the shape tables whose automated settings
    // moved (a modulator's or a multi-parameter's target, host automation), at the first
    // sub-block boundary where the time has passed. A table with operations or smoothing
    // (ZpSignalGenerator::IsCostly; up to about 1 ms a render in the native Release build on a
    // loaded machine) is rendered once per kShapeRenderSeconds of processing, for all such tables
    // together: a product with four shapes spends at most a fifth of real time on them. The others
    // (about 10 us) once per kPlainShapeRenderSeconds, which at 44.1 and 48 kHz is every sub-block
    // of the modulators' 32 samples. bench/modulation_state_bench.cpp holds the costliest state
    // below half of real time.
    static constexpr double kShapeRenderSeconds = 0.02;
    static constexpr double kPlainShapeRenderSeconds = 0.0006;
    static constexpr int32_t kMaxChangedShapes = 8;
    // On the audio thread, under the processing lock: generator's automated settings changed; its
    // table is rendered before the product's next sub-block once the time has passed (at once
    // when the list of such shapes is full).
    void MarkShapeChanged(ZpSignalGenerator* generator, AutomationAdapter* adapter);
    // Before the product's sub-block: the marked shapes' tables, when the time has passed, or
    // always with force. A shape whose generator another thread holds stays marked. Inline: with
    // nothing marked, the usual case, a block makes no call.
    void RenderChangedShapes(bool force = false)
    {
        if (mChangedShapeCount != 0)
            RenderMarkedShapes(force);
    }
    void RenderMarkedShapes(bool force);
    // After the product's sub-block of count samples.
    void AdvanceShapeClock(int32_t count)
    {
        mShapeClock = mShapeClock < (int64_t{1} << 40) ? mShapeClock + count : mShapeClock;
        mPlainShapeClock = mPlainShapeClock < (int64_t{1} << 40) ? mPlainShapeClock + count : mPlainShapeClock;
    }

    // ---- processing
    virtual void InitProcessing();
    virtual void PrepareProcessing();
    virtual double GetOutputClipLevel() { return -1.0; }
    virtual void SendAutomation(int32_t index, double value);
    virtual void PassThroughHook(float* /*channel*/, int32_t /*count*/, int32_t /*flag*/) {}
    virtual void Process(float** inputs, float** outputs, int32_t count) = 0;
    virtual void ProcessUpdate() {}
    virtual void BeforeProcessing(float** /*inputs*/, float** /*outputs*/, int32_t /*count*/, bool /*replacing*/) {}
    // The usual block (one stereo group given in full, replacing, nothing to cut or convert):
    // BeforeProcessing, Process and AfterProcessing, or the general road when the block must be
    // cut. A class may do the same in one call, as long as it keeps what its hooks would do; a
    // class below it that overrides a hook overrides this too, with ZpAudioPlugin's.
    virtual void ProcessPlainBlock(float** inputs, float** outputs, int32_t count);
    virtual void AfterProcessing(float** /*inputs*/, float** /*outputs*/, int32_t /*count*/, bool /*replacing*/) {}
    virtual void UpdateEditor() {}
    virtual void Update() {}
    // Asks the host window for a new editor size; true when the host took it.
    virtual bool ChangeEditorSize(int32_t width, int32_t height);
    // Starts the automation-update thread (once; false when it already runs or cannot start). Every
    // 100 ms, while editor refreshes are pending, it posts a refresh to the update processor, which
    // delivers them (DeliverEditorUpdates) on its own thread. Without a processor nothing is posted.
    virtual bool StartAutomationUpdates();
    // The processor that delivers the refreshes; set it before starting the updates.
    void SetAutomationUpdateProcessor(ZpEventProcessor* processor) { mUpdateThread.mProcessor.store(processor); }
    // Stops the thread and drops a refresh it posted that has not been delivered yet.
    void StopAutomationUpdates()
    {
        mUpdateThread.Stop();
        mUpdateThread.CancelQueued();
    }
    bool AreAutomationUpdatesRunning() { return mUpdateThread.HasSystemThread(); }

    // One host block: channel pointer arrays in groups of eight; replacing false adds the result.
    // Never allocates. It waits for the processing lock only while another thread makes a short
    // copy under it; during a re-initialisation the block comes out silent at once.
    void ProcessAudio(float** inputs, float** outputs, int32_t count, bool replacing = true);

    // ---- quiet blocks
    // The usual block's road follows from state that changes rarely: the channel shape, the
    // rates, the block-size limits, the multi-parameters' modes and pending applies, the open
    // editor. Whatever changes it raises the change count afterwards (off the lock, with release
    // order) or under the processing lock; so does the end of every re-initialisation. A usual block
    // that finds the count where the last usual block found it, with the same length, the
    // transport, bypass, events and marked shapes as quiet as then and no ramp to start, checks
    // nothing else: it runs the product's block alone.
    void NoteBlockChange() { mBlockChanges.fetch_add(1, std::memory_order_release); }
    // The quiet blocks run so far (for tests and diagnostics).
    uint32_t GetQuietBlockCount() const { return mQuietBlocks; }
    // inputsOwned: the inputs are the pipeline's own copies, which encoding may overwrite.
    void ProcessChannelMode(float** inputs, float** outputs, int32_t count, bool inputsOwned);
    void ResetPassThroughDelay();

    // ---- automation
    void AddAutomationAdapter(AutomationAdapter* adapter);
    // Numbers the adapters (a change of the list).
    int32_t UpdateParameterMap();
    void NeedUpdateEditor(AutomationAdapter* adapter);
    void DestroyTemporaryAutomationAdapters();
    // Removes every automation adapter, deleting the owned ones (the caller rebuilds the map).
    void ClearAutomationAdapters();
    // Refreshes the editor controls of the adapters whose values changed (GUI thread).
    void DeliverEditorUpdates();
    bool InterpolationPrepare(int32_t count);
    // True when InterpolationPrepare would find nothing to ramp: it found nothing last time and no
    // stamp moved since (read in place, without calls or branches).
    bool InterpolationIdle() const
    {
        if (!mInterpolationIdle)
            return false;
        bool moved = false;
        for (const StampWatch& watch : mStampWatch)
            moved |= ZpRelaxedLoad(watch.mAddress) != watch.mStamp;
        return !moved;
    }
    void InterpolationProcess(int32_t count);
    void InterpolationFinish();
    int32_t GetAdapterCount() const { return static_cast<int32_t>(mAdapters.size()); }
    AutomationAdapter* GetAdapter(int32_t position) const { return mAdapters[static_cast<size_t>(position)].get(); }
    // The adapter owning global index i and the local index; null when none.
    AutomationAdapter* FindAdapter(int32_t index, int32_t* local) const;

    // The processing lock. The audio thread holds it for a whole block. Every other thread holds it
    // only for a short copy (an edit of a value, the swap of prepared state): the audio thread waits
    // for that and never outputs silence because of it. A change that takes longer (re-initialising,
    // growing buffers, rebuilding adapters) raises the re-initialisation counter before it takes the
    // lock and lowers it afterwards (ZpReinitialisationGuard): blocks meanwhile come out silent at
    // once instead of waiting.
    ZpProcessingLock& GetProcessingLock() { return mProcessingLock; }

    // The adapter list against host calls. Parameter writes, reads and texts reach the adapters
    // outside a block, on the audio thread and on others: each holds a use of the list for the call.
    // A change of the list (the rebuilds that products ask for, adding an adapter) waits until no
    // other thread holds a use, and a use that begins meanwhile waits for the change, which is short
    // (the new adapters are made and the map numbered). Uses nest on one thread; a change asked for
    // inside a use of the same thread deletes the removed adapters only once no use of that thread
    // can still hold them. A use never waits for the processing lock.
    class AdapterUse
    {
    public:
        explicit AdapterUse(ZpAudioPlugin& plugin);
        ~AdapterUse();
        AdapterUse(const AdapterUse&) = delete;
        AdapterUse& operator=(const AdapterUse&) = delete;

        bool IsCounted() const { return mCounted; }

    private:
        ZpAudioPlugin& mPlugin;
        int32_t* mOwn = nullptr; // this thread's count of uses of the list, when it keeps one
        bool mCounted = false;   // in the list's uses (an outer use of the thread)
    };
    // A parameter write from a host call, inside a use of the list: the write and what it sets off
    // (the product's ParameterChanged and Update) run as one step against the blocks, so that no
    // block sees half of it and it races with nothing a block reads or writes. Inside a block it
    // holds already; the audio thread between its blocks enters as for a block (no locked
    // instruction, no process-wide fence); any other thread takes the processing lock, and while
    // it waits for it, its use does not hold up a change of the list.
    class ValueEdit
    {
    public:
        ValueEdit(ZpAudioPlugin& plugin, const AdapterUse& use);
        ~ValueEdit();
        ValueEdit(const ValueEdit&) = delete;
        ValueEdit& operator=(const ValueEdit&) = delete;

    private:
        ZpProcessingLock& mLock;
        ZpProcessingLock::Ticket mTicket;
        int32_t mHeld = 0; // 0 nothing, 1 entered as a block, 2 the lock
    };
    // Runs change under the processing lock with the list to itself; nests on the changing thread.
    template <class Change>
    void ChangeAdapters(Change&& change)
    {
        AdapterChange scope(*this);
        change();
    }
    ZpLock& GetEditorLock() { return mEditorLock; }
    // The lock of this plug-in's multi-parameters' link lists and switch states (see
    // zp_multi_parameter.h): one per instance, so that another instance's editor or load never
    // holds up this one's audio thread.
    ZpLock& GetMultiParameterLock() { return mMultiParameterLock; }

    // ---- the editor window (GUI thread; zp_audio_plugin_editor.cpp)
    // Whether the host may ask for an editor at all.
    virtual bool HasEditor() { return false; }
    // Makes the editor control (SetEditorControl) when there is none; false when there is no
    // editor. The base makes none.
    virtual bool CreateEditor() { return mEditorControl != nullptr; }
    // The style configuration of an editor when "Style.cfg" cannot be read; false for none.
    virtual bool GetDefaultStyleConfiguration(ZpXmlItem& /*configuration*/) { return false; }
    // The first time: gives the editor its stored default size (when there is one), makes its
    // top-level window and marks it shown. The tree then lives until the plug-in is destroyed.
    void ShowEditor();
    // The style of the window manager an editor brings into a host without one: "Style.cfg" when it
    // can be read, else the default configuration of GetDefaultStyleConfiguration.
    void ApplyEditorStyleConfiguration(ZpTexturedStyle& style, ZpWindows* windows);
    // Takes ownership of the root of the editor tree.
    void SetEditorControl(ZpControl* control);
    ZpControl* GetEditorControl() const { return mEditorControl; }
    bool IsEditorShown() const { return mEditorShown; }
    // The editor's size as the host window should be made: the collapsed size when collapsed,
    // laid out first when narrower than 4; a side of 4 or less is reported as 0.
    void GetEditorSize(int32_t& width, int32_t& height);
    // Makes and shows the editor the first time; false when the plug-in has none.
    bool EnsureEditor();
    // Embeds the editor's window into a host window (the editor is ready from then on); false
    // when there is no editor.
    bool AttachEditor(uintptr_t parentWindow);
    // Hides the editor's window and takes it out of the host's; the tree stays. False when no
    // editor was shown.
    bool DetachEditor();
    // A key from the host, passed on only while the editor is attached and its window has the
    // keyboard focus; true when a control used it.
    bool ForwardHostKey(bool down, int32_t virtualKey, int32_t character);
    // Deletes the editor tree (and its window); a plug-in whose editor refers to parts that it
    // destroys itself calls this first.
    void DestroyEditor();
    // The window manager, window system and style that editors bring into a host without a window
    // manager of ours are shared by the module's plug-ins: each plug-in counts as their user from
    // the moment it starts making an editor until its tree is deleted, and the last user, on
    // whichever thread, deletes them. Both are idempotent.
    void AcquireEditorWindows();
    void ReleaseEditorWindows();
    // Set while the host shows the editor; the editor's refresh ticks do nothing without it.
    bool IsEditorOpen() const { return mEditorOpen.load(std::memory_order_acquire) != 0; }
    void SetEditorOpen(bool open)
    {
        mEditorOpen.store(open ? 1 : 0, std::memory_order_release);
        NoteBlockChange();
    }
    void RaiseReinitialisation() { mReinitialising.fetch_add(1); }
    // What the re-initialisation changed counts before the blocks run again.
    void LowerReinitialisation()
    {
        NoteBlockChange();
        mReinitialising.fetch_sub(1);
    }

    // ---- factory presets
    // Replaces the factory presets by the document of that file, when the file exists; a file that
    // cannot be read or parsed leaves the presets as they were.
    void LoadFactoryPresets(const ZpString& path);
    // The "preset" elements of the factory-preset document, in document order.
    int32_t GetFactoryPresetCount() const { return static_cast<int32_t>(mFactoryPresetList.size()); }
    ZpXmlItem* GetFactoryPreset(int32_t index) const;

    ZpString GetCompactName() const;
    // The default editor size stored for this product ("GlobalConfiguration.xml"); 0 by 0 when none.
    void GetDefaultEditorSize(int32_t& width, int32_t& height) const;
    void SetDefaultEditorSize(int32_t width, int32_t height) const;

    // ---- fields shared with the host adapters
    ZpString mProductName;
    ZpString mVendorName = "Zephane";
    std::vector<ZpString> mInputNames;
    std::vector<ZpString> mOutputNames;
    int32_t mActiveChannels = -1;
    int32_t mHostInputChannels = -1;
    int32_t mHostOutputChannels = -1;
    int32_t mChannelsPerGroup = 2;
    bool mReceivesMIDI = false;
    bool mSendsMIDI = false;
    bool mAccumulating = false;
    bool mNeedsSeparateInputs = false;
    bool mUsesHostTime = true;
    ZpAudioPluginAdapter* mHostAdapter = nullptr;
    ZpString mHostType;
    struct Transport
    {
        bool mPlaying = false;
        bool mPlayingChanged = false;
        bool mPositionJumped = false;
        bool mTimeInfoMark1 = false;
        bool mTimeInfoMark2 = false;
    } mTransport;
    // The host's transport before each block, from the host adapters on the audio thread: whether
    // the host gave its time at all, whether it plays and its sample position. When the transport
    // starts, or jumps while playing, and at the first block after InitProcessing, the next block
    // begins with TransportRestarted, so that what runs free of the input (a free-running LFO, a
    // frame grid) depends on the session's position and not on how many samples the instance
    // processed before.
    void SetHostTransport(bool given, bool playing, double samplePosition);
    std::atomic<bool> mBypass{false};
    int32_t mSubBlockLimit = 2147483647;
    int32_t mInterpolationBlockSize = 256;

protected:
    struct InterpolationEntry
    {
        int32_t mAdapter = 0;
        int32_t mLocal = 0;
        double mStart = 0.0;
        double mTarget = 0.0;
        double mCurrent = 0.0;
        double mStep = 0.0;
        double mStamp = 0.0; // the adapter's value stamp when the target was last read
        double mPending = 0.0; // GetPendingValue after the ramp's last write: another differs
        const double* mStampAddress = nullptr;
        bool mStamped = false;
        bool mInterpolated = false;
        bool mMoving = false;
    };

    // prepared: BeforeProcessing already ran for this block.
    void ProcessLocked(float** inputs, float** outputs, int32_t count, bool replacing, bool prepared = false);
    struct DeferredEvent
    {
        int32_t mOffset;
        uint8_t mBytes[3];
        int8_t mKind; // 0 raw, 1 note on, 2 note off
        int32_t mChannel;
        int32_t mNote;
        double mVelocity;
    };
    // Under the processing lock before the block: the free-running parts of the processing take
    // the state they have at the host's sample position (-1 where the host gives none: their
    // start). started: the transport started or jumped (not only InitProcessing).
    virtual void TransportRestarted(double /*samplePosition*/, bool /*started*/) {}
    // The restart pending for the next block, if any (under the processing lock); no call without.
    void RunTransportRestart()
    {
        if (mRestartPending)
            RunPendingRestart();
    }
    void RunPendingRestart();
    // The audio thread's, but InitProcessing on a host's thread asks for a restart meanwhile.
    ZpRelaxed<bool> mHostPlaying{false};
    ZpRelaxed<double> mExpectedPosition{-1.0}; // the sample position the next block continues from
    ZpRelaxed<double> mBlockPosition{-1.0};    // this block's, as the host gave it (-1 none)
    ZpRelaxed<bool> mRestartPending{true};
    // The shapes marked since their last render, and the processing samples since the last
    // render of a costly and of a plain one (audio thread; InitProcessing and a transport restart
    // make both due at once).
    struct ChangedShape
    {
        ZpSignalGenerator* mGenerator;
        AutomationAdapter* mAdapter;
    };
    ChangedShape mChangedShapes[kMaxChangedShapes] = {};
    int32_t mChangedShapeCount = 0;
    int64_t mShapeClock = int64_t{1} << 40;
    int64_t mShapeInterval = 882;
    int64_t mPlainShapeClock = int64_t{1} << 40;
    int64_t mPlainShapeInterval = 27;
    ZpRelaxed<bool> mRestartStarted{false};
    ZpRelaxed<double> mRestartPosition{-1.0};
    // offset: host samples from the start of the sub-block the event reaches.
    void DeliverEvent(const DeferredEvent& event, int32_t offset);
    // The host sample of the block at which the event takes effect.
    static int32_t EventOffset(const DeferredEvent& event);
    // Delivers at once under the processing lock, or keeps the event for the block (thread: the
    // calling thread's key).
    void QueueOrDeliver(const DeferredEvent& event, uintptr_t thread);
    // Delivers the waiting events before offset end (host samples), with offsets from start.
    void DeliverDeferredEvents(int32_t start, int32_t end);
    // The first waiting event's offset after done in the piece in process (samples at the
    // processing rate), count when none; and the delivery of the events at the sub-block at done.
    int32_t NextEventBoundary(int32_t done, int32_t count) const;
    void DeliverEventsAt(int32_t done);
    DeferredEvent mDeferred[kMaxDeferredEvents];
    int32_t mDeferredCount = 0;

    struct AutomationPoint
    {
        int32_t mOffset;
        double mValue;
        int32_t mNext; // the curve's next point, -1 for the last
    };
    struct AutomationCurve
    {
        int32_t mIndex;
        int32_t mFirst;
        int32_t mLast;
        double mStart;   // the value when the block starts
        double mApplied; // the value last given to the parameter
        bool mRamped;
    };
    // position: host samples from the block's start.
    double CurveAt(const AutomationCurve& curve, double position) const;
    void ApplyCurveValue(AutomationCurve& curve, double value);
    // SetParameterNow; always false leaves a value within 1e-7 of the current one unwritten.
    void WriteNow(int32_t index, double value, bool silent, bool always);
    // start and end in samples of the piece at the processing rate.
    void ApplyCurves(int32_t start, int32_t end);
    int32_t NextCurveBoundary(int32_t done, int32_t count) const;
    AutomationPoint mPoints[kMaxAutomationPoints];
    int32_t mPointCount = 0;
    AutomationCurve mCurves[kMaxAutomationCurves];
    int32_t mCurveCount = 0;
    int32_t mPieceStart = 0;  // host samples from the host block's start to the piece in process
    int32_t mBlockFactor = 1; // processing samples per host sample of the piece in process
    int32_t NumberAdapters();
    void FillChannelPointers(float** pointers, int32_t hostChannels, int32_t groups);
    void WriteSilence(float** outputs, int32_t count);
    void Reserve();
    int32_t ActiveChannels() const { return mActiveChannels == -1 ? mChannelsPerGroup : mActiveChannels; }
    const ChannelModeInfo& Mode() const { return kChannelModes[mChannelMode & 7]; }
    void Pass(int32_t group, float* source, float* destination, int32_t count);

    int32_t mUpsampling = 1;
    bool mHighQuality = true;
    std::atomic<int32_t> mReinitialising{0};
    int32_t mLatency = 0;
    int32_t mHostSampleRate = 44100;
    int32_t mMaxBlock = 4096;
    int32_t mChannelMode = 0;
    int32_t mBlockChannelMode = 0;
    int32_t mSlots = 8; // pointer slots in use by the current block
    struct ShapeKey
    {
        int32_t mInputs = -1;
        int32_t mOutputs = -1;
        int32_t mPerGroup = -1;
        int32_t mActive = -1;
        int32_t mMode = -1;
        int32_t mHostInputs = -2;
        int32_t mHostOutputs = -2;
        bool mAccumulating = false;
        bool mSeparateInputs = false;
    } mShapeKey;
    ShapeKey CurrentShape() const
    {
        return ShapeKey{GetInputChannelCount(), GetOutputChannelCount(), mChannelsPerGroup,   mActiveChannels,
                        mChannelMode,           mHostInputChannels,      mHostOutputChannels, mAccumulating,
                        mNeedsSeparateInputs};
    }
    // Brings mShapeKey, the block's channel counts and mPlainStereo up to date (under the lock). The
    // fields are compared inline without branches; a change computes the shape again.
    void UpdateShape()
    {
        const ShapeKey& k = mShapeKey;
        const int32_t moved = (GetInputChannelCount() ^ k.mInputs) | (GetOutputChannelCount() ^ k.mOutputs) |
                              (mChannelsPerGroup ^ k.mPerGroup) | (mActiveChannels ^ k.mActive) |
                              (mChannelMode ^ k.mMode) | (mHostInputChannels ^ k.mHostInputs) |
                              (mHostOutputChannels ^ k.mHostOutputs) |
                              static_cast<int32_t>(mAccumulating != k.mAccumulating) |
                              static_cast<int32_t>(mNeedsSeparateInputs != k.mSeparateInputs);
        if (moved != 0)
            ComputeShape();
    }
    void ComputeShape();
    // The usual block under the lock; false (nothing done) when it must take the general road.
    bool ProcessUsualBlock(float** inputs, float** outputs, int32_t count) noexcept;
    // Every other block.
    void ProcessGeneralBlock(float** inputs, float** outputs, int32_t count, bool replacing);
    // What a quiet block (see NoteBlockChange) runs, under the lock, as the road that allowed it
    // found it: the product's block with the time it reads (the host's own where the plug-in uses
    // it: a block without sub-blocks gets it unchanged), then the product's meter gains reset
    // (none: null). Called here, not through a class's hook: a quiet block is the product's block
    // and no more.
    struct QuietBlock
    {
        ZpAudioEffectPlugin* mProduct = nullptr;
        ZpHostTimeInfo* mTime = nullptr;
        ZpMeterData* mMeters = nullptr;
    };
    // From ProcessPlainBlock's road, under the lock, when it found nothing to do besides the
    // product's block and would find the same as long as the change count stays: the next blocks
    // of count samples may be quiet. Not while a shape is marked or its clock not yet due (a quiet
    // block neither renders nor advances them), nor with more ramp stamps to watch than it keeps.
    void AllowQuietBlocks(int32_t count, const QuietBlock& block);
    // Whether a quiet block may run: the ramps' stamps (of a block longer than the ramps'
    // sub-blocks) where they were, read in place.
    bool QuietRampsIdle() const
    {
        if (!mQuietWatch)
            return true;
        bool moved = !mInterpolationIdle;
        for (int32_t i = 0; i < mQuietStampCount; i++)
            moved |= ZpRelaxedLoad(mQuietStamps[i].mAddress) != mQuietStamps[i].mStamp;
        return !moved;
    }
    struct StampWatch
    {
        const double* mAddress;
        double mStamp;
    };
    // The quiet blocks' fields side by side: their copy of the stamps to watch (mStampWatch) first.
    static constexpr int32_t kQuietStamps = 8;
    StampWatch mQuietStamps[kQuietStamps] = {};
    int32_t mQuietStampCount = 0;
    std::atomic<uint32_t> mBlockChanges{0};
    uint32_t mQuietChanges = 0; // the change count the last usual block found
    int32_t mQuietCount = 0;    // the length of the quiet blocks it allowed; 0: none
    bool mQuietWatch = false;   // they watch the ramps' stamps
    QuietBlock mQuietBlock;
    // The control register's mode the last block found (the denormal guard's); relaxed: a block on
    // another thread at most writes it once more.
    std::atomic<uint32_t> mHostMode{0x1F80u};
    uint32_t mQuietBlocks = 0; // quiet blocks run so far
    bool mPlainStereo = false; // one stereo group in and out, mode 0, a replacing product
    int32_t mBlockInCount = 0;
    int32_t mBlockOutCount = 0;
    int32_t mBlockInGroups = 0;
    int32_t mBlockOutGroups = 0;
    ZpProcessingLock mProcessingLock;
    ZpLock mEditorLock;
    ZpLock mMultiParameterLock;
    ZpControl* mEditorControl = nullptr; // owns
    bool mEditorShown = false;
    bool mUsesEditorWindows = false; // counted among the users of the editors' window manager
    std::atomic<uint8_t> mEditorOpen{0};

    ZpSampleDelayLine mBypassDelay[kChannelSlots];
    ZpSampleDelayLine mPassThrough[kGroups]; // one per group, so groups never mix
    int32_t mPassThroughLatency = 0;
    std::vector<float> mScratch[kChannelSlots];
    // Encoded left/right pair of each group when the inputs are the host's buffers.
    std::vector<float> mEncodeScratch[2 * kGroups];
    float* mWorkInputs[kChannelSlots] = {};
    float* mWorkOutputs[kChannelSlots] = {};
    std::unique_ptr<ZpOversamplingChannel> mOversampling[kChannelSlots];

    // The module's "zppresets" document; null when it has none.
    std::unique_ptr<ZpXmlItem> mFactoryPresets;
    std::vector<ZpXmlItem*> mFactoryPresetList;
    void SetFactoryPresets(std::unique_ptr<ZpXmlItem> document);

    class AdapterChange
    {
    public:
        explicit AdapterChange(ZpAudioPlugin& plugin);
        ~AdapterChange();
        AdapterChange(const AdapterChange&) = delete;
        AdapterChange& operator=(const AdapterChange&) = delete;

    private:
        ZpAudioPlugin& mPlugin;
        bool mOuter = false;
    };
    // This thread's count of uses of this plug-in's list; null when the thread's slot is taken by
    // another plug-in (its uses are then not known as nested).
    int32_t* OwnUses() const;
    std::atomic<int32_t> mAdapterUses{0};
    std::atomic<int32_t> mWaitingUses{0}; // uses of threads that wait to change the list
    std::atomic<uintptr_t> mChanger{0};   // the changing thread's key, 0 when none
    // Adapters removed while their thread may still use them; deleted by a later change.
    std::vector<std::unique_ptr<AutomationAdapter>> mRetired;

    std::vector<std::unique_ptr<AutomationAdapter>> mAdapters;
    // The position in mAdapters of every global index (-1: none), what the search over the first
    // indexes finds; rebuilt at the end of every change of the list, unused during one.
    std::vector<int32_t> mAdapterAt;
    bool mAdapterAtValid = false;
    int32_t SearchAdapter(int32_t index) const;
    void BuildAdapterTable();
    // Removes adapter i; one the plug-in does not own stays with its owner.
    void RemoveAutomationAdapter(size_t i);
    int32_t mTotalParameters = 0;
    int32_t mVisibleParameters = 0;
    std::atomic<bool> mAnyUpdatePending{false};
    std::vector<InterpolationEntry> mInterpolation;
    std::vector<int32_t> mInterpolated;
    // The stamp addresses and values of the interpolated entries as InterpolationPrepare last read
    // them, side by side. Its capacity is reserved with the entries, so filling it never allocates.
    std::vector<StampWatch> mStampWatch;
    bool mFirstInterpolation = true;
    bool mInterpolationIdle = false;
    bool mSortAdapters = true;
    std::vector<std::pair<ZpString, int32_t>> mKeyBuckets[32];
    bool mKeyIndexBuilt = false;

    // The automation-update thread; stopped with the last plug-in instance of the library.
    class AutomationUpdateRequestThread : public ZpThread
    {
    public:
        explicit AutomationUpdateRequestThread(ZpAudioPlugin& plugin);
        ~AutomationUpdateRequestThread() override;

        std::atomic<ZpEventProcessor*> mProcessor{nullptr};
        // Drops a posted refresh that has not been delivered yet.
        void CancelQueued() { mOnRefresh.CancelQueued(); }

    protected:
        int32_t Thread() override;

    private:
        // The refresh side: runs on the processor's thread.
        class Receiver : public ZpEventTarget
        {
        public:
            explicit Receiver(ZpAudioPlugin& plugin)
                : mPlugin(plugin)
            {
            }
            void OnRefresh(const ZpOnNotifyParams& params);

        private:
            ZpAudioPlugin& mPlugin;
        };

        ZpAudioPlugin& mPlugin;
        Receiver mReceiver;
        ZpEvent<ZpOnNotifyParams, ZpHandlerNoAdditionals> mOnRefresh;
    };
    // Last, so that it stops before anything it refreshes goes.
    AutomationUpdateRequestThread mUpdateThread{*this};
};
