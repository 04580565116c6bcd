#pragma once
// Small operations the framework shares: the peak search of a sample buffer, the guard that
// counts running message loops, the level-meter data block, the re-initialisation guard, the
// stored reference to a parameter, the parameter chooser, the bypass button's handler and a few
// text helpers.

#include "core/zp_event.h"
#include "core/zp_lock.h"
#include "core/zp_object.h"
#include "core/zp_string.h"
#include "gui/window/zp_message_loop.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

class ZpAudioPlugin;
class ZpControl;

// The largest absolute sample value; 0 for a count below 1 or no buffer.
float GetPeakAbs(const float* buffer, int32_t count);

// Level-meter data shared by a product and its adapter: four level entries, an object the product
// made (deleted with the block) and eight gain values (1.0 is no reduction).
class ZpLevelMeterData
{
public:
    struct Entry
    {
        bool mFlag = false;
        int32_t mCount = 0;
        int32_t mLimit = 0;
        double mPrevious = 0.0;
        double mCurrent = 0.0;
    };
    static constexpr int32_t kEntries = 4;
    static constexpr int32_t kGains = 8;

    ZpLevelMeterData();
    ZpLevelMeterData(const ZpLevelMeterData&) = delete;
    ZpLevelMeterData& operator=(const ZpLevelMeterData&) = delete;

    // Per entry: the flag is cleared when the count stayed below the limit, the previous value
    // takes the current one and the count restarts at 0.
    void ResetEntries();
    // Every gain back to 1.0; the adapter does this after every processed block.
    void ResetGains();

    Entry mEntries[kEntries];
    double mGains[kGains];
    std::unique_ptr<ZpObject> mObject;
};

// Lowers the plug-in's re-initialisation counter when it ends; made right after raising it.
class ZpReinitialisationGuard
{
public:
    explicit ZpReinitialisationGuard(ZpAudioPlugin& plugin)
        : mPlugin(plugin)
    {
    }
    ~ZpReinitialisationGuard();
    ZpReinitialisationGuard(const ZpReinitialisationGuard&) = delete;
    ZpReinitialisationGuard& operator=(const ZpReinitialisationGuard&) = delete;

private:
    ZpAudioPlugin& mPlugin;
};

// A stored reference to a parameter: its index and the key (identifier) it was made from.
struct ZpParameterReference
{
    int32_t mIndex = -1;
    ZpString mKey;

    // Finds the index of the key again: the exact identifier, else one equal ignoring case and
    // accents (the key then takes its spelling). A key that names nothing leaves the index -1 and
    // the key as it was (so that it resolves once the parameter exists), and gives false; users of
    // the reference change nothing while the index is -1.
    bool Resolve(ZpAudioPlugin& plugin);
};

// Both texts joined by " - ", or the non-empty one alone.
ZpString ZpJoinTexts(const ZpString& first, const ZpString& second);

// The presets file of a preset store: the store's folder text followed by "presets.xml" (no
// separator in between).
ZpString ZpPresetsFileName(const ZpString& folder);

// The parameter chooser: a modal window "ParameterSelector" listing every parameter of the plug-in
// (temporary ones included) by its name under its section (levels separated by " - ") below the root "Global", with the
// preselected parameter chosen. Returns the chosen parameter's index (0 when none is chosen) after
// OK, -1 after Cancel. Throws ZpException "Unknown item to set." before anything is shown when no
// parameter has the preselected index.
int32_t ZpSelectParameter(ZpAudioPlugin& plugin, ZpControl* owner, int32_t preselected);

// Handler of the bypass button: passes the plug-in's bypass flag to the host adapter, when one is
// set. Connect it with ConnectOperation<&ZpBypassButtonHandler::SendBypass>.
class ZpBypassButtonHandler : public ZpEventTarget
{
public:
    explicit ZpBypassButtonHandler(ZpAudioPlugin& plugin)
        : mPlugin(plugin)
    {
    }
    void SendBypass();

private:
    ZpAudioPlugin& mPlugin;
};

// Marks the calling thread as the one running a plug-in's audio for the guard's lifetime (events it
// generates meanwhile go to the block's own queue); the mark is cleared when the guard ends, also
// when something throws.
class ZpProcessingThreadGuard
{
public:
    explicit ZpProcessingThreadGuard(std::atomic<std::thread::id>& thread)
        : mThread(thread)
    {
        mThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    ~ZpProcessingThreadGuard() { mThread.store(std::thread::id(), std::memory_order_relaxed); }
    ZpProcessingThreadGuard(const ZpProcessingThreadGuard&) = delete;
    ZpProcessingThreadGuard& operator=(const ZpProcessingThreadGuard&) = delete;

    // Whether the calling thread is the marked one.
    static bool IsCurrent(const std::atomic<std::thread::id>& thread)
    {
        return std::this_thread::get_id() == thread.load(std::memory_order_relaxed);
    }

private:
    std::atomic<std::thread::id>& mThread;
};

// The outgoing events of a host adapter. The thread running the current block (marked with a
// ZpProcessingThreadGuard over GetProcessingThread()) queues without a lock into a queue that only
// it touches; other threads queue under a lock, which the processing thread only tries when it takes
// the events, so the audio thread never waits. Each queue holds Capacity events; more are dropped.
template <class Event, int32_t Capacity>
class ZpOutgoingEventQueue
{
public:
    std::atomic<std::thread::id>& GetProcessingThread() { return mProcessingThread; }

    // From any thread.
    void Push(const Event& event)
    {
        if (ZpProcessingThreadGuard::IsCurrent(mProcessingThread))
        {
            if (mBlockCount < Capacity)
                mBlock[mBlockCount++] = event;
            return;
        }
        ZpLockGuard guard(mLock, -1);
        if (mSharedCount < Capacity)
            mShared[mSharedCount++] = event;
    }

    // On the processing thread: hands the block's own events, then those of other threads, to
    // sink(Event&) and empties the queues. When another thread is queueing at this moment,
    // its events wait for the next call.
    template <class Sink>
    void Take(Sink&& sink)
    {
        for (int32_t i = 0; i < mBlockCount; i++)
            sink(mBlock[i]);
        mBlockCount = 0;
        if (mLock.Lock(0) != 0)
            return;
        for (int32_t i = 0; i < mSharedCount; i++)
            sink(mShared[i]);
        mSharedCount = 0;
        mLock.Unlock();
    }

private:
    std::atomic<std::thread::id> mProcessingThread{};
    Event mBlock[Capacity]{};
    int32_t mBlockCount = 0;
    ZpLock mLock;
    Event mShared[Capacity]{};
    int32_t mSharedCount = 0;
};
