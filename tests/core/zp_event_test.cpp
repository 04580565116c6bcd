/*
 * Checks how events, callbacks, keyboard shortcuts and the event processor deliver records to
 * their targets. Post queues a record in the event and an entry in the processor, and nothing
 * reaches a handler until ProcessEvents runs, while Fire calls the handlers before it returns.
 * Small helper targets log what they receive, so a test can compare both the calls and their
 * order. The later tests run delivery on its own thread and destroy events or targets in the
 * middle of it, using atomic flags to make the two sides overlap. Those tests rely on one rule:
 * destroying a target waits for its running handler, destroying an event does not.
 */
#include "core/zp_event.h"
#include "core/zp_exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The record type for most tests. Post takes the processor and then the remaining fields, so
// Post(&processor, 1) yields {&processor, 1}, whereas Fire takes a finished record, in which the
// processor may be null.
struct ValueParams
{
    ZpEventProcessor* processor;
    int32_t value;
};

using ValueEvent = ZpEvent<ValueParams>;

// Writes each call into a log owned by the test, so several recorders can share one log and show
// how their calls interleave. With name "a" and value 5, OnValue appends "a5" and OnOther appends
// "a*5"; the star tells which handler ran.
class Recorder : public ZpEventTarget
{
public:
    void OnValue(const ValueParams& p) { mLog.push_back(mName + std::to_string(p.value)); }
    void OnOther(const ValueParams& p) { mLog.push_back(mName + "*" + std::to_string(p.value)); }

    explicit Recorder(std::vector<std::string>& log, std::string name = "")
        : mLog(log)
        , mName(std::move(name))
    {
    }

    // Held by reference, so the log must outlive the recorder. In return, the test can still read
    // the log after the recorder is destroyed.
    std::vector<std::string>& mLog;
    std::string mName;
};

// Counts WakeUp calls. The counter is atomic because posting threads call WakeUp concurrently.
class CountingProcessor : public ZpEventProcessor
{
public:
    void WakeUp() override { ++mWakeUps; }
    std::atomic<int> mWakeUps{0};
};

// Joins the entries with single spaces and no leading one: the separator is empty while s is still
// empty, so {"a1", "b2"} gives "a1 b2". An empty log gives an empty string.
std::string joined(const std::vector<std::string>& log)
{
    std::string s;
    for (const std::string& e : log)
        s += (s.empty() ? "" : " ") + e;
    return s;
}

} // namespace

// With no handler connected, Post returns false and leaves no trace on either side, neither a
// record in the event nor an entry in the processor.
TEST(ZpEvent, PostWithoutHandlersQueuesNothing)
{
    ZpEventProcessor processor;
    ValueEvent event;
    EXPECT_FALSE(event.Post(&processor, 1));
    EXPECT_EQ(processor.GetPendingCount(), 0);
    EXPECT_EQ(event.GetPendingCount(), 0);
}

// Two events share one processor. Their records must come out interleaved as posted, 1, 2, 3, and
// not grouped per event, which would give "a1 a3 b2".
TEST(ZpEvent, DeliveryFollowsGlobalPostOrder)
{
    std::vector<std::string> log;
    Recorder a(log, "a");
    Recorder b(log, "b");
    ZpEventProcessor processor;
    ValueEvent first;
    ValueEvent second;
    first.Connect(&a, &Recorder::OnValue);
    second.Connect(&b, &Recorder::OnValue);
    EXPECT_TRUE(first.Post(&processor, 1));
    EXPECT_TRUE(second.Post(&processor, 2));
    EXPECT_TRUE(first.Post(&processor, 3));
    EXPECT_EQ(processor.GetPendingCount(), 3);
    // Posting alone must not call a handler, not even on the posting thread.
    EXPECT_TRUE(log.empty());
    processor.ProcessEvents();
    EXPECT_EQ(joined(log), "a1 b2 a3");
    EXPECT_EQ(processor.GetPendingCount(), 0);
}

// Fire needs no processor, hence the null one in the records. Its result tells whether a handler
// was connected: false at first, true after the connections.
TEST(ZpEvent, FireCallsHandlersInOrderAtOnce)
{
    std::vector<std::string> log;
    Recorder a(log, "a");
    Recorder b(log, "b");
    ValueEvent event;
    EXPECT_FALSE(event.Fire(ValueParams{nullptr, 0}));
    event.Connect(&a, &Recorder::OnValue);
    event.Connect(&b, &Recorder::OnValue);
    event.Connect(&a, &Recorder::OnOther);
    EXPECT_TRUE(event.Fire(ValueParams{nullptr, 5}));
    // The order is that of the Connect calls, not grouped by target: a is called, then b, then a
    // again through its second handler.
    EXPECT_EQ(joined(log), "a5 b5 a*5");
}

// CancelQueued has to clean both sides. If the two processor entries stayed behind, the pending
// count would be 2 instead of 0.
TEST(ZpEvent, CancelQueuedDropsRecordsAndProcessorEntries)
{
    std::vector<std::string> log;
    Recorder a(log);
    ZpEventProcessor processor;
    ValueEvent event;
    event.Connect(&a, &Recorder::OnValue);
    event.Post(&processor, 1);
    event.Post(&processor, 2);
    event.CancelQueued();
    EXPECT_EQ(processor.GetPendingCount(), 0);
    processor.ProcessEvents();
    EXPECT_TRUE(log.empty());
    try
    {
        // Calling DispatchQueued directly on an empty queue is an error and throws. FAIL after it
        // catches the case where the call returns normally.
        event.DispatchQueued();
        FAIL() << "no exception";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8String(), "Index out of range.");
    }
}

// A record taken out directly leaves a processor entry without a record; the processor skips it.
TEST(ZpEvent, ProcessorSkipsEntriesWhoseRecordIsGone)
{
    std::vector<std::string> log;
    Recorder a(log);
    ZpEventProcessor processor;
    ValueEvent event;
    event.Connect(&a, &Recorder::OnValue);
    event.Post(&processor, 1);
    event.DispatchQueued();
    // The direct dispatch has delivered and removed the record, but the processor still counts its
    // entry. ProcessEvents must then neither throw, as a direct DispatchQueued on an empty queue
    // does, nor deliver "1" a second time.
    EXPECT_EQ(processor.GetPendingCount(), 1);
    EXPECT_NO_THROW(processor.ProcessEvents());
    EXPECT_EQ(joined(log), "1");
}

// Connections are known to both the event and the target, so whichever dies first must remove
// itself from the other. The first half destroys the target, the second half an event.
TEST(ZpEvent, DestroyingEitherSideDropsConnections)
{
    std::vector<std::string> log;
    ZpEventProcessor processor;
    ValueEvent e1;
    ValueEvent e2;
    ValueEvent e3;
    {
        Recorder a(log);
        e1.Connect(&a, &Recorder::OnValue);
        e2.Connect(&a, &Recorder::OnValue);
        e3.Connect(&a, &Recorder::OnValue);
        e3.Connect(&a, &Recorder::OnOther);
        // Four connections but three events: the target counts e3 once although two of its
        // handlers are connected there.
        EXPECT_EQ(a.GetEventCount(), 3);
    }
    EXPECT_EQ(e1.GetHandlerCount(), 0);
    EXPECT_EQ(e2.GetHandlerCount(), 0);
    EXPECT_EQ(e3.GetHandlerCount(), 0);

    Recorder b(log);
    {
        ValueEvent doomed;
        doomed.Connect(&b, &Recorder::OnValue);
        e1.Connect(&b, &Recorder::OnValue);
        EXPECT_EQ(b.GetEventCount(), 2);
        // These two records are still queued when the event leaves its scope. Its destruction must
        // take their processor entries along, or ProcessEvents would reach for a dead event.
        doomed.Post(&processor, 1);
        doomed.Post(&processor, 2);
    }
    // Only the connection to e1 is left; the one to the destroyed event is gone from the target's
    // count.
    EXPECT_EQ(b.GetEventCount(), 1);
    EXPECT_EQ(processor.GetPendingCount(), 0);
    processor.ProcessEvents();
    EXPECT_TRUE(log.empty());
}

// The event keeps one entry per handler while the target keeps one per event, so the counts are 2
// and 1. A single Disconnect(&a) removes both handlers and must bring the target's count to 0 as
// well.
TEST(ZpEvent, TargetConnectedTwiceIsListedOnce)
{
    std::vector<std::string> log;
    Recorder a(log);
    ValueEvent event;
    event.Connect(&a, &Recorder::OnValue);
    event.Connect(&a, &Recorder::OnOther);
    EXPECT_EQ(a.GetEventCount(), 1);
    EXPECT_EQ(event.GetHandlerCount(), 2);
    event.Disconnect(&a);
    EXPECT_EQ(event.GetHandlerCount(), 0);
    EXPECT_EQ(a.GetEventCount(), 0);
}

// An event is a target too: one event's handler can be a member of another event.
namespace {

// Turns an immediate call into a queued one: the received record is posted unchanged, so its own
// processor field decides where it is queued.
class ForwardingEvent : public ValueEvent
{
public:
    void Forward(const ValueParams& p) { PostRecord(p); }
};

} // namespace

TEST(ZpEvent, EventAsTargetOfAnotherEvent)
{
    std::vector<std::string> log;
    ValueEvent outer;
    auto inner = std::make_unique<ForwardingEvent>();
    Recorder a(log);
    outer.Connect(inner.get(), &ForwardingEvent::Forward);
    inner->Connect(&a, &Recorder::OnValue);
    ZpEventProcessor processor;
    // The processor must be set here although Fire itself needs none, because Forward passes the
    // record on to be posted. The 9 is delivered by ProcessEvents below.
    outer.Fire(ValueParams{&processor, 9});
    processor.ProcessEvents();
    EXPECT_EQ(joined(log), "9");
    // Destroying the inner event must remove it from the outer one like any other target.
    inner.reset();
    EXPECT_EQ(outer.GetHandlerCount(), 0);
}

namespace {

// Handlers that change the event while it delivers.
class Mutator : public ZpEventTarget
{
public:
    void DisconnectOther(const ValueParams&)
    {
        mLog.push_back("d");
        mEvent->Disconnect(mOther);
    }
    void DestroyEvent(const ValueParams&)
    {
        mLog.push_back("x");
        // Destroys the event that is calling this handler. The target itself survives, and the
        // handler reads neither the event nor the record afterwards.
        mOwned.reset();
    }
    void Throw(const ValueParams&) { ZpThrowUntranslated("handler failed"); }
    void PostAgain(const ValueParams& p)
    {
        mLog.push_back("p" + std::to_string(p.value));
        // Bounds the chain: value 1 posts 2, value 2 posts 3, and value 3 posts nothing, so the
        // log ends as p1, p2, p3.
        if (p.value < 3)
            mEvent->Post(p.processor, p.value + 1);
    }

    std::vector<std::string> mLog;
    ValueEvent* mEvent = nullptr;
    ZpEventTarget* mOther = nullptr;
    std::unique_ptr<ValueEvent> mOwned;
};

} // namespace

// The first part disconnects a handler that the running delivery has not reached yet. It must be
// left out of that same delivery, not just of the next one.
TEST(ZpEvent, HandlersChangingTheEventDuringDelivery)
{
    Mutator m;
    std::vector<std::string> log;
    Recorder later(log, "r");
    ValueEvent event;
    m.mEvent = &event;
    m.mOther = &later;
    event.Connect(&m, &Mutator::DisconnectOther);
    event.Connect(&later, &Recorder::OnValue);
    event.Fire(ValueParams{nullptr, 1});
    EXPECT_EQ(m.mLog.size(), 1u);
    EXPECT_TRUE(log.empty());

    // The event dies inside its own delivery: later entries are not called and nothing is touched.
    m.mOwned = std::make_unique<ValueEvent>();
    Recorder after(log, "a");
    m.mOwned->Connect(&m, &Mutator::DestroyEvent);
    m.mOwned->Connect(&after, &Recorder::OnValue);
    ZpEventProcessor processor;
    m.mOwned->Post(&processor, 1);
    // A second record makes sure that the event's death inside the first delivery also drops what
    // is still queued; the pending count of 0 below checks it.
    m.mOwned->Post(&processor, 2);
    processor.ProcessEvents();
    EXPECT_EQ(m.mLog.back(), "x");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(after.GetEventCount(), 0);
    EXPECT_EQ(processor.GetPendingCount(), 0);
}

TEST(ZpEvent, HandlerMayPostToItsOwnEvent)
{
    Mutator m;
    ValueEvent event;
    m.mEvent = &event;
    event.Connect(&m, &Mutator::PostAgain);
    ZpEventProcessor processor;
    event.Post(&processor, 1);
    // One ProcessEvents call has to deliver the records posted during it too, since it is not
    // called again before the three entries are checked.
    processor.ProcessEvents();
    ASSERT_EQ(m.mLog.size(), 3u);
    EXPECT_EQ(m.mLog[2], "p3");
}

// The throwing handler ends the delivery of its own record, so the second handler of that event is
// not called. Records of other events stay queued for the next ProcessEvents.
TEST(ZpEvent, HandlerExceptionPropagatesAndKeepsLaterRecords)
{
    Mutator m;
    std::vector<std::string> log;
    Recorder r(log);
    ValueEvent failing;
    ValueEvent fine;
    failing.Connect(&m, &Mutator::Throw);
    failing.Connect(&r, &Recorder::OnOther);
    fine.Connect(&r, &Recorder::OnValue);
    ZpEventProcessor processor;
    failing.Post(&processor, 1);
    fine.Post(&processor, 2);
    EXPECT_THROW(processor.ProcessEvents(), ZpException);
    EXPECT_TRUE(log.empty());
    // Two records were posted and one is left: the failed record is used up and not retried.
    EXPECT_EQ(processor.GetPendingCount(), 1);
    processor.ProcessEvents();
    EXPECT_EQ(joined(log), "2");
    // The event lock is free again.
    std::thread([] {
        EXPECT_EQ(ZpGetEventLock()->Lock(0), 0);
        ZpGetEventLock()->Unlock();
    }).join();
}

// When the processor dies first, the event's queued records must go with it. The event itself
// stays usable: CancelQueued on the empty queue does nothing harmful, and a post to another
// processor arrives.
TEST(ZpEvent, ProcessorDestroyedBeforeItsEvents)
{
    std::vector<std::string> log;
    Recorder a(log);
    ValueEvent event;
    event.Connect(&a, &Recorder::OnValue);
    {
        ZpEventProcessor processor;
        event.Post(&processor, 1);
    }
    EXPECT_EQ(event.GetPendingCount(), 0);
    event.CancelQueued();
    ZpEventProcessor other;
    event.Post(&other, 2);
    other.ProcessEvents();
    EXPECT_EQ(joined(log), "2");
}

// A callback calls its handlers in connection order, as Fire does, but does not register with the
// target, so the target's event count stays 0. Disconnect removes both entries of a and leaves b.
TEST(ZpCallback, CallsInOrderAndDisconnects)
{
    std::vector<std::string> log;
    Recorder a(log, "a");
    Recorder b(log, "b");
    ZpCallback<ValueParams> callback;
    callback.Connect(&a, &Recorder::OnValue);
    callback.Connect(&b, &Recorder::OnValue);
    callback.Connect(&a, &Recorder::OnOther);
    callback.Call(ValueParams{nullptr, 4});
    EXPECT_EQ(joined(log), "a4 b4 a*4");
    EXPECT_EQ(a.GetEventCount(), 0); // no target bookkeeping
    callback.Disconnect(&a);
    log.clear();
    callback.Call(ValueParams{nullptr, 5});
    EXPECT_EQ(joined(log), "b5");
}

// ---------------------------------------------------------------- keyboard shortcuts

namespace {

// Copies the fields of each shortcut record, so that a test can see which entry was called through
// the values given at connection.
class ShortcutTarget : public ZpEventTarget
{
public:
    void OnKey(const ZpOnKeyboardShortcutParams& p) { mCalls.push_back({p.key, p.modifiers, p.value1, p.value2}); }
    struct Call
    {
        int32_t key;
        uint8_t modifiers;
        int32_t value1;
        int32_t value2;
    };
    std::vector<Call> mCalls;
};

} // namespace

// The entry asks for Ctrl. With subset, further modifiers are allowed, so Ctrl+Shift matches but
// Shift alone does not. Without it, the modifiers must be equal once mouse button bits are
// ignored, so Ctrl+Shift fails and Ctrl with the right button passes.
TEST(ZpOnKeyboardShortcut, MatchRules)
{
    struct Case
    {
        bool subset;
        uint8_t modifiers;
        bool queued;
    };
    const uint8_t ctrl = kZpModifierCtrl;
    const Case cases[] = {
        {true, ctrl, true},
        {true, static_cast<uint8_t>(ctrl | kZpModifierShift), true},
        {true, static_cast<uint8_t>(ctrl | kZpModifierLeftButton), true},
        {true, kZpModifierShift, false},
        {false, ctrl, true},
        {false, static_cast<uint8_t>(ctrl | kZpModifierRightButton), true}, // buttons never count
        {false, static_cast<uint8_t>(ctrl | kZpModifierShift), false},
        {false, 0, false},
    };
    for (const Case& c : cases)
    {
        ShortcutTarget target;
        ZpOnKeyboardShortcut event;
        ZpEventProcessor processor;
        // After the subset flag come the scope, 1, and the two values handed back to the handler,
        // 11 and 22. PostShortcut takes its scope as the last argument, and it has to agree with
        // the one given here.
        event.ConnectShortcut(&target, &ShortcutTarget::OnKey, 'S', ctrl, c.subset, 1, 11, 22);
        EXPECT_EQ(event.PostShortcut(&processor, nullptr, 'S', c.modifiers, 0, 0, 1), c.queued)
            << int(c.subset) << " " << int(c.modifiers);
        EXPECT_FALSE(event.PostShortcut(&processor, nullptr, 'S', c.modifiers, 0, 0, 0)); // wrong scope
        EXPECT_FALSE(event.PostShortcut(&processor, nullptr, 'T', c.modifiers, 0, 0, 1)); // wrong key
        processor.ProcessEvents();
        ASSERT_EQ(target.mCalls.size(), c.queued ? 1u : 0u);
        if (c.queued)
        {
            // Even when the shortcut was posted with a button held, the handler must receive the
            // modifiers without the button bits.
            EXPECT_EQ(target.mCalls[0].modifiers & kZpModifierButtons, 0);
            EXPECT_EQ(target.mCalls[0].value1, 11);
            EXPECT_EQ(target.mCalls[0].value2, 22);
        }
    }
}

// The first value, 1 to 4, identifies the entry. One post must reach just the entries that match
// it in key, modifiers and scope, not all handlers of the event.
TEST(ZpOnKeyboardShortcut, DispatchFiltersEntriesAndQueriesSeeButtons)
{
    ShortcutTarget target;
    ZpOnKeyboardShortcut event;
    event.ConnectShortcut(&target, &ShortcutTarget::OnKey, 'A', kZpModifierCtrl, false, 1, 1, 0);
    event.ConnectShortcut(&target, &ShortcutTarget::OnKey, 'A', kZpModifierCtrl, true, 1, 2, 0);
    event.ConnectShortcut(&target, &ShortcutTarget::OnKey, 'B', kZpModifierCtrl, false, 1, 3, 0);
    event.ConnectShortcut(&target, &ShortcutTarget::OnKey, 'A', kZpModifierAlt, false, 0, 4, 0);
    ZpEventProcessor processor;
    EXPECT_TRUE(event.PostShortcut(&processor, nullptr, 'A', kZpModifierCtrl | kZpModifierShift, 0, 0, 1));
    processor.ProcessEvents();
    ASSERT_EQ(target.mCalls.size(), 1u); // only the subset entry accepts Ctrl+Shift
    EXPECT_EQ(target.mCalls[0].value1, 2);

    EXPECT_TRUE(event.HasScopedShortcut('A', kZpModifierCtrl));
    // The exact entry does not accept the button bit; the subset entry does.
    EXPECT_TRUE(event.HasScopedShortcut('A', kZpModifierCtrl | kZpModifierMiddleButton));
    EXPECT_FALSE(event.HasScopedShortcut('B', kZpModifierCtrl | kZpModifierMiddleButton));
    EXPECT_TRUE(event.HasUnscopedShortcut('A', kZpModifierAlt));
    // The Ctrl entries for 'A' belong to scope 1, so the unscoped query must not find them; the
    // Alt entry, connected with scope 0, is the one it sees.
    EXPECT_FALSE(event.HasUnscopedShortcut('A', kZpModifierCtrl));
}

// ---------------------------------------------------------------- concurrency

namespace {

struct SeqParams
{
    ZpEventProcessor* processor;
    int32_t thread;
    int32_t sequence;
};

// Checks order per posting thread: mNext holds the sequence number expected next from each. If
// thread 2 delivers 0, 1, 3, the 3 counts as out of order and 4 is expected after it.
class SeqRecorder : public ZpEventTarget
{
public:
    void OnSeq(const SeqParams& p)
    {
        // Runs on the processor thread only.
        if (p.sequence != mNext[p.thread])
            ++mOutOfOrder;
        mNext[p.thread] = p.sequence + 1;
        ++mDelivered;
    }
    // Indexed by the record's thread number, which must therefore stay below 16. The plain
    // integers need no lock, because one thread delivers and the tests read the counters after
    // joining it.
    int32_t mNext[16] = {};
    int mOutOfOrder = 0;
    int mDelivered = 0;
};

} // namespace

// Many threads post to one processor drained by a "GUI" thread: records of each thread arrive in
// their order, none is lost.
TEST(ZpEventProcessor, PostsFromManyThreadsArriveInOrder)
{
    constexpr int kThreads = 8;
    constexpr int kPosts = 2000;
    CountingProcessor processor;
    SeqRecorder recorder;
    ZpEvent<SeqParams> event;
    event.Connect(&recorder, &SeqRecorder::OnSeq);
    std::atomic<bool> done{false};
    std::thread gui([&] {
        while (!done)
        {
            processor.ProcessEvents();
            std::this_thread::yield();
        }
        // A last pass after the loop. The flag is set once all posters are joined, so this call
        // finds whatever was posted after the previous pass.
        processor.ProcessEvents();
    });
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
    {
        // t is captured by value, because the loop variable changes while the threads start; the
        // rest is shared by reference and outlives the joins.
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i)
            {
                EXPECT_TRUE(event.Post(&processor, t, i));
                processor.WakeUp();
            }
        });
    }
    for (std::thread& t : posters)
        t.join();
    done = true;
    gui.join();
    EXPECT_EQ(recorder.mDelivered, kThreads * kPosts);
    EXPECT_EQ(recorder.mOutOfOrder, 0);
    // The posters call WakeUp themselves, once per post, giving 8 * 2000 = 16000. The exact match
    // also requires that Post does not call it.
    EXPECT_EQ(processor.mWakeUps.load(), kThreads * kPosts);
}

// Instances on worker threads own events, post to the GUI processor and die (with records still
// queued, or while their handler runs), while targets connect and disconnect: nothing is touched
// after it died.
TEST(ZpEventProcessor, EventsDyingOnOtherThreadsWhileQueuedOrDispatching)
{
    constexpr int kThreads = 6;
    constexpr int kRounds = 300;
    ZpEventProcessor processor;
    SeqRecorder recorder;
    std::atomic<bool> done{false};
    std::thread gui([&] {
        while (!done)
            processor.ProcessEvents();
        processor.ProcessEvents();
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
    {
        workers.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
            {
                auto event = std::make_unique<ZpEvent<SeqParams>>();
                std::vector<std::string> log;
                Recorder extra(log);
                event->Connect(&recorder, &SeqRecorder::OnSeq);
                // All workers use slot 15 with sequence 0, so the order counter means nothing in
                // this test and is not checked.
                for (int i = 0; i < 3; ++i)
                    event->Post(&processor, 15, 0);
                // The rounds vary the state in which the event dies: every third round cancels
                // first, and every second round yields to give the delivering thread a chance to
                // be inside a handler.
                if (round % 3 == 0)
                    event->CancelQueued();
                if (round % 2 == 0)
                    std::this_thread::yield();
                event.reset();
            }
        });
    }
    for (std::thread& t : workers)
        t.join();
    done = true;
    gui.join();
    EXPECT_EQ(processor.GetPendingCount(), 0);
    // An upper bound only, 6 * 300 * 3 = 5400, since records that were cancelled or died with
    // their event are rightly not delivered.
    EXPECT_LE(recorder.mDelivered, kThreads * kRounds * 3);
}

namespace {

// Holds the delivering thread inside the first handler until the test reports that the event is
// gone, which fixes the order of steps without relying on timing.
class Gate : public ZpEventTarget
{
public:
    void OnFirst(const ValueParams&)
    {
        mInHandler = true;
        while (!mEventGone)
            std::this_thread::yield();
    }
    void OnSecond(const ValueParams&) { mSecondCalled = true; }
    std::atomic<bool> mInHandler{false};
    std::atomic<bool> mEventGone{false};
    std::atomic<bool> mSecondCalled{false};
};

} // namespace

// The event is destroyed on another thread while its first handler runs on the GUI thread; the
// delivery stops there.
TEST(ZpEventProcessor, EventDestroyedOnAnotherThreadDuringDispatch)
{
    for (int round = 0; round < 20; ++round)
    {
        Gate gate;
        ZpEventProcessor processor;
        auto event = std::make_unique<ValueEvent>();
        event->Connect(&gate, &Gate::OnFirst);
        event->Connect(&gate, &Gate::OnSecond);
        event->Post(&processor, 1);
        std::thread gui([&] { processor.ProcessEvents(); });
        while (!gate.mInHandler)
            std::this_thread::yield();
        // Must return while OnFirst is still running. The handler waits for mEventGone, which is
        // set after this line, so a destruction that waited for the handler would hang here.
        event.reset();
        gate.mEventGone = true;
        gui.join();
        EXPECT_FALSE(gate.mSecondCalled.load());
        EXPECT_EQ(gate.GetEventCount(), 0);
    }
}

namespace {

// Counts calls atomically. How many it gets depends on timing, so the test checks its connections
// and not its calls.
class AtomicCounter : public ZpEventTarget
{
public:
    void OnSeq(const SeqParams&) { ++mCalls; }
    std::atomic<int> mCalls{0};
};

} // namespace

// Targets connect and disconnect from other threads while the GUI thread delivers the event's
// records: every record is delivered to the handlers connected at that moment, nothing is lost or
// touched twice, and the bookkeeping ends balanced.
TEST(ZpEventProcessor, ConnectAndDisconnectDuringDispatch)
{
    constexpr int kPosts = 3000;
    constexpr int kChurners = 4;
    ZpEventProcessor processor;
    SeqRecorder steady;
    ZpEvent<SeqParams> event;
    // Connected for the whole test, so it must receive all 3000 records in order, whatever the
    // other targets do to the handler list during delivery.
    event.Connect(&steady, &SeqRecorder::OnSeq);
    std::vector<std::unique_ptr<AtomicCounter>> churnTargets;
    for (int i = 0; i < kChurners; ++i)
        churnTargets.push_back(std::make_unique<AtomicCounter>());
    std::atomic<bool> done{false};
    std::thread gui([&] {
        while (!done)
            processor.ProcessEvents();
        processor.ProcessEvents();
    });
    std::vector<std::thread> churners;
    for (int c = 0; c < kChurners; ++c)
    {
        churners.emplace_back([&, c] {
            AtomicCounter* target = churnTargets[static_cast<size_t>(c)].get();
            while (!done)
            {
                // Each pass of the loop ends with Disconnect, so no matter when the flag is seen,
                // the target is left unconnected. This is why the final counts are 1 handler on
                // the event and 0 events on each of these targets.
                event.Connect(target, &AtomicCounter::OnSeq);
                std::this_thread::yield();
                event.Disconnect(target);
            }
        });
    }
    std::thread poster([&] {
        for (int i = 0; i < kPosts; ++i)
            event.Post(&processor, 0, i);
    });
    poster.join();
    // Waits until the queue is drained before raising the flag, so that targets keep connecting
    // and disconnecting while the records are delivered.
    while (processor.GetPendingCount() != 0)
        std::this_thread::yield();
    done = true;
    for (std::thread& t : churners)
        t.join();
    gui.join();
    EXPECT_EQ(steady.mDelivered, kPosts);
    EXPECT_EQ(steady.mOutOfOrder, 0);
    EXPECT_EQ(event.GetHandlerCount(), 1);
    for (const auto& t : churnTargets)
        EXPECT_EQ(t->GetEventCount(), 0);
}

namespace {

// A meter-like target: its operations are virtual, so adaptors must reach the override.
class ResettableBase : public ZpEventTarget
{
public:
    virtual void ResetMaximum() { mLog.push_back("base reset"); }
    virtual void ShowChannelMenu(int32_t position) { mLog.push_back("base menu " + std::to_string(position)); }
    std::vector<std::string> mLog;
};

class ResettableItem : public ResettableBase
{
public:
    void ResetMaximum() override { mLog.push_back("reset"); }
    void ShowChannelMenu(int32_t position) override { mLog.push_back("menu " + std::to_string(position)); }
};

struct PointParams
{
    ZpEventProcessor* processor;
    ZpObject* sender;
    int32_t x;
    int32_t y;
};

void RecordCall(const ValueParams& record, void* userData)
{
    static_cast<std::vector<std::string>*>(userData)->push_back("function " + std::to_string(record.value));
}

} // namespace

// The adaptors connect plain operations that do not take a record: one drops it, the other passes
// a single chosen field. The operations are named through the base class, yet the log must show
// the override's "reset" and not "base reset".
TEST(ZpEvent, AdaptorsForwardToTheTargetsOperations)
{
    ResettableItem item;
    ZpEvent<PointParams> click;
    ZpEvent<PointParams> rightClick;
    click.ConnectOperation<&ResettableBase::ResetMaximum>(&item);
    rightClick.ConnectOperationWithValue<&ResettableBase::ShowChannelMenu, &PointParams::x>(&item);
    rightClick.ConnectOperationWithValue<&ResettableBase::ShowChannelMenu, &PointParams::y>(&item);
    // Two events, although three entries are connected; the two on rightClick count once.
    EXPECT_EQ(item.GetEventCount(), 2);

    EXPECT_TRUE(click.Fire(PointParams{nullptr, nullptr, 3, 4}));
    EXPECT_TRUE(rightClick.Fire(PointParams{nullptr, nullptr, 17, -2}));
    EXPECT_EQ(item.mLog, (std::vector<std::string>{"reset", "menu 17", "menu -2"}));

    // Posted records reach the operations on the processor's thread, like any handler.
    CountingProcessor processor;
    EXPECT_TRUE(rightClick.Post(&processor, nullptr, 5, 6));
    processor.ProcessEvents();
    // The record {5, 6} reaches both entries in connection order, x first, so the last line in the
    // log comes from y.
    EXPECT_EQ(item.mLog.back(), "menu 6");

    // The target's end disconnects the adaptor entries too.
    {
        ResettableItem shortLived;
        click.ConnectOperation<&ResettableItem::ResetMaximum>(&shortLived);
        EXPECT_EQ(click.GetHandlerCount(), 2);
    }
    EXPECT_EQ(click.GetHandlerCount(), 1);
}

TEST(ZpEvent, FunctionHandlerPassesRecordAndUserData)
{
    std::vector<std::string> log;
    ValueEvent event;
    {
        ZpFunctionHandler<ValueParams> handler(&RecordCall, &log);
        event.Connect(&handler, &ZpFunctionHandler<ValueParams>::OnEvent);
        event.Fire(ValueParams{nullptr, 42});
        // A handler without a function may be connected and called; it does nothing. The record
        // with 43 is logged once, by the first handler.
        ZpFunctionHandler<ValueParams> empty(nullptr, nullptr);
        event.Connect(&empty, &ZpFunctionHandler<ValueParams>::OnEvent);
        event.Fire(ValueParams{nullptr, 43});
    }
    EXPECT_EQ(log, (std::vector<std::string>{"function 42", "function 43"}));
    // Both function handlers are targets and have left their scope, so the event has dropped their
    // entries.
    EXPECT_EQ(event.GetHandlerCount(), 0);
}

// Each post makes its own record, even for the same event and sender: nothing is merged or
// overwritten, and the points arrive as {1, 2} and {-3, 4}.
TEST(ZpEvent, PointEventQueuesOneRecordPerPost)
{
    using PointEvent = ZpEvent<ZpOnItemParams<ZpVector2DT<int>>, ZpHandlerNoAdditionals>;
    CountingProcessor processor;
    PointEvent event;
    ZpObject sender;
    EXPECT_FALSE(event.Post(&processor, &sender, 1, 2)) << "no handler: nothing queued";
    EXPECT_EQ(event.GetPendingCount(), 0);
    EXPECT_EQ(processor.GetPendingCount(), 0);

    class Receiver : public ZpEventTarget
    {
    public:
        void OnPoint(const ZpOnItemParams<ZpVector2DT<int>>& p)
        {
            mPoints.push_back({p.x, p.y});
            mSenders.push_back(p.sender);
        }
        std::vector<std::pair<int32_t, int32_t>> mPoints;
        std::vector<ZpObject*> mSenders;
    } receiver;
    event.Connect(&receiver, &Receiver::OnPoint);
    EXPECT_TRUE(event.Post(&processor, &sender, 1, 2));
    EXPECT_TRUE(event.Post(&processor, &sender, -3, 4));
    EXPECT_EQ(event.GetPendingCount(), 2);
    EXPECT_EQ(processor.GetPendingCount(), 2) << "the event hands itself to the processor per record";
    EXPECT_TRUE(receiver.mPoints.empty()) << "delivered only by the processor";
    processor.ProcessEvents();
    EXPECT_EQ(receiver.mPoints, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {-3, 4}}));
    EXPECT_EQ(receiver.mSenders, (std::vector<ZpObject*>{&sender, &sender}));
    EXPECT_EQ(event.GetPendingCount(), 0);
}

namespace {

// A heap target whose handler lingers, then writes into the target's members.
class SlowTarget : public ZpEventTarget
{
public:
    // Disconnecting must come first here: it waits for a running OnValue, which still writes to
    // mValues after its sleep. The members are destroyed after this body has finished.
    ~SlowTarget() override { DisconnectEvents(); }
    void OnValue(const ValueParams& p)
    {
        mEntered = true;
        std::this_thread::sleep_for(20ms);
        mValues.push_back(p.value); // the target must still exist here
        *mReturned = true;
    }
    std::vector<int32_t> mValues;
    std::atomic<bool> mEntered{false};
    // Points to a flag outside the target, so that the test can read it after the target is
    // deleted.
    std::atomic<bool>* mReturned = nullptr;
};

// An ordinary target: nothing in its destructor, members of its own that its handler uses, and a
// second base beside the target's, through which it may be deleted.
struct Counters
{
    // Virtual because a PlainTarget is also deleted through a Counters pointer, which without it
    // would be undefined behaviour.
    virtual ~Counters() = default;
    std::vector<int32_t> mCounts = std::vector<int32_t>(64, 0);
};

class PlainTarget : public ZpEventTarget, public Counters
{
public:
    void OnValue(const ValueParams& p)
    {
        mEntered = true;
        std::this_thread::sleep_for(20ms);
        mText += std::to_string(p.value); // the derived members must still exist here
        mCounts[static_cast<size_t>(p.value) % mCounts.size()]++;
        *mReturned = true;
    }
    std::string mText = std::string(100, 'x');
    std::atomic<bool> mEntered{false};
    std::atomic<bool>* mReturned = nullptr;
};

// Over-aligned, so that deleting it frees with its alignment.
class alignas(64) AlignedTarget : public ZpEventTarget
{
public:
    void OnValue(const ValueParams& p) { mSamples[0] = static_cast<float>(p.value); }
    float mSamples[32] = {};
};

// Destroys its own target from the handler.
class SelfDeleting : public ZpEventTarget
{
public:
    // The object must come from new, and nothing may use its members after this statement.
    void OnValue(const ValueParams&) { delete this; }
};

} // namespace

// A target destroyed on another thread while one of its handlers runs, both for a posted record
// (delivered by the processor's thread) and for Fire: the destruction waits for the call, and the
// target is not called again.
TEST(ZpEventProcessor, TargetDestroyedOnAnotherThreadDuringDelivery)
{
    for (bool posted : {true, false})
    {
        ValueEvent event;
        ZpEventProcessor processor;
        std::atomic<bool> returned{false};
        auto* target = new SlowTarget();
        target->mReturned = &returned;
        event.Connect(target, &SlowTarget::OnValue);
        if (posted)
        {
            event.Post(&processor, 1);
            event.Post(&processor, 2);
        }
        std::thread deliverer([&] {
            if (posted)
                processor.ProcessEvents();
            else
                event.Fire(ValueParams{nullptr, 1});
        });
        // Makes sure that the handler is running before the target is deleted; its sleep keeps it
        // there while the deletion starts.
        while (!target->mEntered)
            std::this_thread::yield();
        delete target;
        // Checked before the join, so the flag can be set only if the delete waited for the
        // handler to finish. With a posted record, the second one is still queued at that time and
        // must not reach the dead target.
        EXPECT_TRUE(returned.load()) << posted;
        deliverer.join();
        EXPECT_EQ(event.GetHandlerCount(), 0) << posted;
        EXPECT_EQ(event.Fire(ValueParams{nullptr, 3}), false) << posted;
    }
}

// The same for a target that does nothing about it in its own destructor, deleted through either
// of its bases: it is disconnected, and the running call waited for, before any of its destructors
// runs.
TEST(ZpEventProcessor, OrdinaryTargetDeletedDuringDeliveryIsDisconnectedBeforeItsMembersGo)
{
    for (bool throughTarget : {true, false})
    {
        ValueEvent event;
        ZpEventProcessor processor;
        std::atomic<bool> returned{false};
        auto* target = new PlainTarget();
        target->mReturned = &returned;
        event.Connect(target, &PlainTarget::OnValue);
        event.Post(&processor, 7);
        std::thread deliverer([&] { processor.ProcessEvents(); });
        while (!target->mEntered)
            std::this_thread::yield();
        // The two bases lie at different addresses within the object, so both ways of deleting
        // must find the same target, disconnect it and free the whole object.
        if (throughTarget)
            delete static_cast<ZpEventTarget*>(target);
        else
            delete static_cast<Counters*>(target);
        EXPECT_TRUE(returned.load()) << throughTarget;
        deliverer.join();
        EXPECT_EQ(event.GetHandlerCount(), 0) << throughTarget;
    }
    // Deleting frees with the object's own alignment (the sanitizer checks it).
    ValueEvent event;
    auto* aligned = new AlignedTarget();
    event.Connect(aligned, &AlignedTarget::OnValue);
    EXPECT_TRUE(event.Fire(ValueParams{nullptr, 3}));
    delete aligned;
    EXPECT_EQ(event.GetHandlerCount(), 0);
    auto owned = std::make_unique<PlainTarget>();
    event.Connect(owned.get(), &PlainTarget::OnValue);
    owned.reset();
    EXPECT_EQ(event.GetHandlerCount(), 0);
    // A target whose constructor throws is freed (the leak check sees any loss), aligned or not.
    struct Refusing : ZpEventTarget
    {
        Refusing() { throw std::runtime_error("refused"); }
    };
    struct alignas(64) AlignedRefusing : AlignedTarget
    {
        AlignedRefusing() { throw std::runtime_error("refused"); }
    };
    // The base is already constructed when the constructor throws, so it is destroyed and the new
    // expression releases the memory. The aligned type takes the same path through the aligned
    // form of allocation.
    EXPECT_THROW(new Refusing(), std::runtime_error);
    EXPECT_THROW(new AlignedRefusing(), std::runtime_error);
}

// The library's function handler, destroyed on another thread while its function runs.
TEST(ZpEventProcessor, FunctionHandlerDestroyedOnAnotherThreadDuringDelivery)
{
    struct Progress
    {
        std::atomic<bool> entered{false};
        std::atomic<bool> returned{false};
    } progress;
    ValueEvent event;
    ZpEventProcessor processor;
    // A lambda without captures converts to the plain function pointer the handler takes, so the
    // progress flags have to travel through the user pointer. They live in the test and outlast
    // the handler.
    auto* handler = new ZpFunctionHandler<ValueParams>(
        [](const ValueParams&, void* user) {
            auto* p = static_cast<Progress*>(user);
            p->entered = true;
            std::this_thread::sleep_for(20ms);
            p->returned = true;
        },
        &progress);
    event.Connect(handler, &ZpFunctionHandler<ValueParams>::OnEvent);
    event.Post(&processor, 1);
    std::thread gui([&] { processor.ProcessEvents(); });
    while (!progress.entered)
        std::this_thread::yield();
    delete handler;
    EXPECT_TRUE(progress.returned.load());
    gui.join();
    EXPECT_EQ(event.GetHandlerCount(), 0);
}

// A handler that destroys its own target does not wait for itself.
TEST(ZpEvent, HandlerDestroyingItsOwnTargetReturns)
{
    ValueEvent event;
    ZpEventProcessor processor;
    // No pointer is kept: each target frees itself when it is called. Two are connected so that
    // the delivery must go on to the second entry after the first has vanished from the list.
    event.Connect(new SelfDeleting(), &SelfDeleting::OnValue);
    event.Connect(new SelfDeleting(), &SelfDeleting::OnValue);
    EXPECT_TRUE(event.Fire(ValueParams{nullptr, 1}));
    EXPECT_EQ(event.GetHandlerCount(), 0);
    event.Connect(new SelfDeleting(), &SelfDeleting::OnValue);
    event.Post(&processor, 2);
    processor.ProcessEvents();
    EXPECT_EQ(event.GetHandlerCount(), 0);
}
