#pragma once

#include "core/zp_lock.h"
#include "core/zp_object.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

class ZpEventBase;
class ZpEventProcessor;
class ZpThread;
class ZpControl;

// An object whose member functions handle events. It lists the events that hold at least one of its
// handlers (each once), so that destroying it disconnects it from all of them. Copies start
// unconnected.
//
// Deleting a target (delete, and so unique_ptr, the control tree, owned pointers) is done in two
// steps by the class's own operator delete: first DisconnectEvents, while the whole object still
// stands, then the destructors of every class, from the most derived one. So no handler that
// another thread runs ever meets a half-destroyed target, whatever the class, and no class has to
// remember to disconnect. A target that is not deleted (a member, a local) is disconnected by
// ~ZpEventTarget, after its derived parts: one that another thread may still deliver to belongs on
// the heap, or its owner disconnects it first.
class ZpEventTarget : public ZpObject
{
public:
    ZpEventTarget();
    ZpEventTarget(const ZpEventTarget& other);
    ZpEventTarget& operator=(const ZpEventTarget& other);
    // DisconnectEvents: a target destroyed while another thread runs one of its handlers outlives
    // that call.
    ~ZpEventTarget() override;

    // The two-step deletion above (destroying deletes, with the size and alignment of the most
    // derived class).
    static void operator delete(ZpEventTarget* target, std::destroying_delete_t, std::size_t size);
    static void operator delete(ZpEventTarget* target, std::destroying_delete_t, std::size_t size,
                                std::align_val_t alignment);
    // The global forms, declared here so that every new of a target pairs with this class's
    // deletes (the compiler checks the pairs); the plain deletes free a target whose constructor
    // threw.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept;
    static void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept;
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* memory, std::size_t size) noexcept;
    static void operator delete(void* memory, std::align_val_t alignment) noexcept;
    static void operator delete(void* memory, std::size_t size, std::align_val_t alignment) noexcept;
    static void operator delete(void* memory, const std::nothrow_t& tag) noexcept;
    static void operator delete(void* memory, std::align_val_t alignment, const std::nothrow_t& tag) noexcept;
    static void operator delete(void*, void*) noexcept {}

    // Both under the event lock.
    void AddEvent(ZpEventBase* event);
    void RemoveEvent(ZpEventBase* event);
    // Number of events listed (under the event lock).
    int32_t GetEventCount() const;

    // Disconnects the target from every event, then waits until the handler calls into it that
    // other threads are running have returned (calls on this thread, such as the handler that is
    // destroying its own target, are not waited for). Call it without holding the event lock. A
    // class whose handlers use members that its own destructor frees calls it first thing there.
    void DisconnectEvents();

    // One handler call into a target, counted from the moment the entry is taken (under the event
    // lock) until End (without the lock). Used by the events' delivery.
    class RunningCall
    {
    public:
        explicit RunningCall(ZpEventTarget* target);
        RunningCall(const RunningCall&) = delete;
        RunningCall& operator=(const RunningCall&) = delete;
        ~RunningCall() { End(); }
        // The target may be gone as soon as this returns.
        void End();

    private:
        friend class ZpEventTarget;
        ZpEventTarget* mTarget; // null once the target is gone
        RunningCall* mOuter;    // the calls running on this thread, innermost first
        bool mRunning = true;
    };

protected:
    // The first step of a deletion, before DisconnectEvents and the destructors, while the whole
    // object stands: a class whose object other threads can still reach by other ways than its
    // events (a window that a window system delivers to) withdraws it here.
    virtual void PrepareDelete() {}

private:
    std::vector<ZpEventBase*> mEvents;
    std::atomic<int32_t> mRunningCalls{0};
};

// The queue of events with pending records, one entry per posted record, drained on the processor's
// own thread (the GUI thread for the window manager). Every change is made under the event lock.
class ZpEventProcessor : public ZpObject
{
public:
    ZpEventProcessor() = default;
    ZpEventProcessor(const ZpEventProcessor&) = delete;
    ZpEventProcessor& operator=(const ZpEventProcessor&) = delete;
    // Events still queued here drop their pending records.
    ~ZpEventProcessor() override;

    void AddEvent(ZpEventBase* event);
    // Removes every entry of the event.
    void RemoveEvent(ZpEventBase* event);
    // Delivers pending records in the global order of their posts until the list is empty. The
    // caller must not hold the event lock: handlers run with it released. A handler's exception
    // propagates; the entries after it stay queued.
    void ProcessEvents();
    // Asks the processor's thread to process its list soon (base: nothing).
    virtual void WakeUp();

    int32_t GetPendingCount() const;

private:
    std::deque<ZpEventBase*> mQueue;
};

// Common base of all events: what processors and targets need without knowing the record type.
class ZpEventBase : public ZpEventTarget
{
public:
    ZpEventBase() = default;
    ZpEventBase(const ZpEventBase&) = delete;
    ZpEventBase& operator=(const ZpEventBase&) = delete;
    ~ZpEventBase() override = default;

    // Delivers the oldest pending record; throws "Index out of range." when none is pending.
    virtual void DispatchQueued() = 0;
    // Drops all pending records and their processor entries.
    virtual void CancelQueued() = 0;
    // Removes every handler entry of the target.
    virtual void Disconnect(ZpEventTarget* target) = 0;

protected:
    friend class ZpEventProcessor;

    // Called with the event lock held once by the caller: takes the oldest pending record, runs the
    // handlers with the lock released and returns with the lock held again. False (and nothing done)
    // when no record is pending. After it returns the event may no longer exist.
    virtual bool DispatchPendingLocked() = 0;
    // The processor is being destroyed (event lock held): drop the records queued for it.
    virtual void ProcessorGone(ZpEventProcessor* processor) = 0;

    // One running delivery (Fire or dispatch). The event keeps its running frames so that removing
    // an entry keeps their positions right and its destruction tells them to stop.
    struct DispatchFrame
    {
        DispatchFrame* next = nullptr;
        size_t nextIndex = 0;
        bool dead = false;
    };

    // All three with the event lock held.
    void LinkFrame(DispatchFrame* frame);
    void UnlinkFrame(DispatchFrame* frame);
    void EntryRemoved(size_t index);
    void KillFrames();

private:
    DispatchFrame* mFrames = nullptr;
};

// Handler entry without additional data: a member function of the target, called through a thunk.
template <class Params>
struct ZpHandlerNoAdditionals
{
    using Method = void (ZpEventTarget::*)(const Params&);
    using Thunk = void (*)(ZpEventTarget* target, Method method, const Params& record);

    ZpEventTarget* target = nullptr;
    Method method = nullptr;
    Thunk thunk = nullptr;

    // Whether this entry is called for the record (it may adjust the record first).
    bool Accept(Params&) const { return true; }
};

// Handler entry of the keyboard-shortcut event: called only for matching keys.
template <class Params>
struct ZpKeyboardShortcut
{
    using Method = void (ZpEventTarget::*)(const Params&);
    using Thunk = void (*)(ZpEventTarget* target, Method method, const Params& record);

    int32_t key = 0;
    uint8_t mask = 0;
    // Set: the mask's bits must all be present; clear: the modifiers must equal the mask.
    uint8_t subset = 0;
    uint8_t scope = 0;
    int32_t value1 = 0;
    int32_t value2 = 0;
    ZpEventTarget* target = nullptr;
    Method method = nullptr;
    Thunk thunk = nullptr;

    bool MatchesKey(int32_t keyCode, uint8_t modifiers) const
    {
        if (key != keyCode)
            return false;
        return subset != 0 ? (mask & modifiers) == mask : modifiers == mask;
    }
    bool Accept(Params& record) const
    {
        if (scope != record.scope || !MatchesKey(record.key, record.modifiers))
            return false;
        record.value1 = value1;
        record.value2 = value2;
        return true;
    }
};

template <class Params>
void ZpCallHandler(ZpEventTarget* target, void (ZpEventTarget::*method)(const Params&), const Params& record)
{
    (target->*method)(record);
}

// The class of a member function.
template <class Operation>
struct ZpOperationClass;
template <class T, class R, class... Args>
struct ZpOperationClass<R (T::*)(Args...)>
{
    using Type = T;
};
template <class T, class R, class... Args>
struct ZpOperationClass<R (T::*)(Args...) const>
{
    using Type = T;
};

// Thunks of adaptor entries: they call an operation of the target fixed at compile time instead of
// the entry's handler method (which stays null). A virtual operation is called virtually.
template <class Params, auto Operation>
void ZpCallOperation(ZpEventTarget* target, void (ZpEventTarget::*)(const Params&), const Params&)
{
    using Target = typename ZpOperationClass<decltype(Operation)>::Type;
    (static_cast<Target*>(target)->*Operation)();
}
// The same, passing the record's member Member (a pointer to a data member of Params).
template <class Params, auto Operation, auto Member>
void ZpCallOperationWithValue(ZpEventTarget* target, void (ZpEventTarget::*)(const Params&), const Params& record)
{
    using Target = typename ZpOperationClass<decltype(Operation)>::Type;
    (static_cast<Target*>(target)->*Operation)(record.*Member);
}

[[noreturn]] void ZpThrowEventIndexOutOfRange();

// A typed multicast event. Fire calls the handlers at once on the calling thread; Post queues a copy
// of the record for the processor, which delivers it on its own thread. Handlers always run with
// the event lock released; a handler may connect, disconnect, post, or destroy the event (entries
// not yet called are read as the list stands then; a destroyed event is not touched again).
template <class Params, template <class> class Handler = ZpHandlerNoAdditionals>
class ZpEvent : public ZpEventBase
{
public:
    using Entry = Handler<Params>;
    using Method = typename Entry::Method;

    ZpEvent() = default;
    ~ZpEvent() override
    {
        ZpEventLockGuard guard;
        KillFrames();
        if (mProcessor != nullptr && !mQueue.empty())
            mProcessor->RemoveEvent(this);
        mProcessor = nullptr;
        mQueue.clear();
        std::vector<Entry> entries;
        entries.swap(mEntries);
        for (const Entry& e : entries)
            e.target->RemoveEvent(this);
    }

    // Connects a member function of a class derived from ZpEventTarget.
    template <class T>
    void Connect(T* target, void (T::*method)(const Params&))
    {
        Entry entry;
        entry.target = target;
        entry.method = static_cast<Method>(method);
        entry.thunk = &ZpCallHandler<Params>;
        ConnectEntry(entry);
    }

    // Connects an operation without arguments of the target: ConnectOperation<&Item::Reset>(item).
    template <auto Operation, class T>
    void ConnectOperation(T* target)
    {
        ConnectAdaptor<T, Operation>(target, &ZpCallOperation<Params, Operation>);
    }
    // Connects an operation of the target that takes one member of the record:
    // ConnectOperationWithValue<&Item::ShowMenu, &Record::x>(item).
    template <auto Operation, auto Member, class T>
    void ConnectOperationWithValue(T* target)
    {
        ConnectAdaptor<T, Operation>(target, &ZpCallOperationWithValue<Params, Operation, Member>);
    }

    // Connects a ready entry (target, method and thunk set).
    void ConnectEntry(const Entry& entry)
    {
        ZpEventLockGuard guard;
        mEntries.push_back(entry);
        entry.target->AddEvent(this);
    }

    void Disconnect(ZpEventTarget* target) override
    {
        ZpEventLockGuard guard;
        bool removed = false;
        for (size_t i = mEntries.size(); i-- > 0;)
        {
            if (mEntries[i].target == target)
            {
                mEntries.erase(mEntries.begin() + static_cast<std::ptrdiff_t>(i));
                EntryRemoved(i);
                removed = true;
            }
        }
        if (removed)
            target->RemoveEvent(this);
    }

    // Calls every accepting handler in order on this thread; true when at least one was called.
    bool Fire(const Params& record)
    {
        Params copy = record;
        ZpEventLockGuard guard;
        return RunHandlersLocked(copy);
    }

    // Queues the record {processor, data...} for the processor; false (nothing queued) when no
    // handler is connected or there is no processor.
    template <class... Data>
    bool Post(ZpEventProcessor* processor, Data&&... data)
    {
        return PostRecord(Params{processor, std::forward<Data>(data)...});
    }

    // Queues a ready record for its processor (its first member).
    bool PostRecord(const Params& record)
    {
        ZpEventLockGuard guard;
        if (mEntries.empty() || record.processor == nullptr)
            return false;
        return QueueLocked(record);
    }

    void DispatchQueued() override
    {
        ZpEventLockGuard guard;
        if (mQueue.empty())
            ZpThrowEventIndexOutOfRange();
        Params record = mQueue.front();
        mQueue.pop_front();
        RunHandlersLocked(record);
    }

    void CancelQueued() override
    {
        ZpEventLockGuard guard;
        if (mQueue.empty())
            return;
        if (mProcessor != nullptr)
            mProcessor->RemoveEvent(this);
        mQueue.clear();
    }

    int32_t GetHandlerCount() const
    {
        ZpEventLockGuard guard;
        return static_cast<int32_t>(mEntries.size());
    }
    int32_t GetPendingCount() const
    {
        ZpEventLockGuard guard;
        return static_cast<int32_t>(mQueue.size());
    }

protected:
    template <class T, auto Operation>
    void ConnectAdaptor(T* target, typename Entry::Thunk thunk)
    {
        using Target = typename ZpOperationClass<decltype(Operation)>::Type;
        static_assert(std::is_base_of_v<ZpEventTarget, Target>, "the operation's class is an event target");
        static_assert(std::is_base_of_v<Target, T>, "the target has the operation");
        Entry entry;
        entry.target = static_cast<Target*>(target);
        entry.thunk = thunk;
        ConnectEntry(entry);
    }

    // Event lock held.
    bool QueueLocked(const Params& record)
    {
        if (mProcessor != nullptr && mProcessor != record.processor && !mQueue.empty())
        {
            // Records of one event belong to one processor: move the older ones along.
            mProcessor->RemoveEvent(this);
            for (size_t i = 0; i < mQueue.size(); ++i)
                record.processor->AddEvent(this);
        }
        mProcessor = record.processor;
        mQueue.push_back(record);
        mProcessor->AddEvent(this);
        return true;
    }

    bool DispatchPendingLocked() override
    {
        if (mQueue.empty())
            return false;
        Params record = mQueue.front();
        mQueue.pop_front();
        RunHandlersLocked(record);
        return true;
    }

    void ProcessorGone(ZpEventProcessor* processor) override
    {
        if (mProcessor != processor)
            return;
        mQueue.clear();
        mProcessor = nullptr;
    }

    // Entered and left with the event lock held (once); each handler is called with it released.
    // Returns whether a handler was called. When the event dies during a handler, returns without
    // touching it again.
    bool RunHandlersLocked(Params& record)
    {
        DispatchFrame frame;
        LinkFrame(&frame);
        bool called = false;
        for (;;)
        {
            if (frame.dead)
                return called;
            if (frame.nextIndex >= mEntries.size())
            {
                UnlinkFrame(&frame);
                return called;
            }
            const Entry entry = mEntries[frame.nextIndex++];
            if (!entry.Accept(record))
                continue;
            // Counted before the lock goes, so that the target's destruction on another thread
            // waits for this call.
            ZpEventTarget::RunningCall call(entry.target);
            ZpUnlockEvents();
            try
            {
                entry.thunk(entry.target, entry.method, record);
            }
            catch (...)
            {
                call.End();
                ZpLockEvents();
                if (!frame.dead)
                    UnlinkFrame(&frame);
                throw;
            }
            call.End();
            called = true;
            ZpLockEvents();
        }
    }

    std::vector<Entry> mEntries;
    std::deque<Params> mQueue;
    ZpEventProcessor* mProcessor = nullptr;
};

// A plain list of handlers called at once, without queueing and without target bookkeeping: the
// owner disconnects targets itself. Call takes no lock and is used on the owner's thread.
template <class Params, template <class> class Handler = ZpHandlerNoAdditionals>
class ZpCallback : public ZpObject
{
public:
    using Entry = Handler<Params>;
    using Method = typename Entry::Method;

    template <class T>
    void Connect(T* target, void (T::*method)(const Params&))
    {
        Entry entry;
        entry.target = target;
        entry.method = static_cast<Method>(method);
        entry.thunk = &ZpCallHandler<Params>;
        ZpEventLockGuard guard;
        mEntries.push_back(entry);
    }

    virtual void Disconnect(ZpEventTarget* target)
    {
        ZpEventLockGuard guard;
        for (size_t i = mEntries.size(); i-- > 0;)
        {
            if (mEntries[i].target == target)
                mEntries.erase(mEntries.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    void Call(const Params& record)
    {
        Params copy = record;
        for (size_t i = 0; i < mEntries.size(); ++i)
        {
            const Entry entry = mEntries[i];
            if (entry.Accept(copy))
                entry.thunk(entry.target, entry.method, copy);
        }
    }

    int32_t GetHandlerCount() const { return static_cast<int32_t>(mEntries.size()); }

private:
    std::vector<Entry> mEntries;
};

// Records of the core's events; every record starts with the processor that delivers it.
struct ZpOnNotifyParams
{
    ZpEventProcessor* processor;
    ZpObject* sender;
};

struct ZpOnThreadNotifyParams
{
    ZpEventProcessor* processor;
    ZpThread* thread;
};

template <class T>
struct ZpVector2DT;

// Record of item events: the sender and the item (a pointer or an index).
template <class T>
struct ZpOnItemParams
{
    ZpEventProcessor* processor;
    ZpObject* sender;
    T item;
};

// Record of events that carry an integer point.
template <>
struct ZpOnItemParams<ZpVector2DT<int>>
{
    ZpEventProcessor* processor;
    ZpObject* sender;
    int32_t x;
    int32_t y;
};

// Handler target that calls a plain function with (the record, user data). It owns nothing; destroying
// it disconnects the function from its events.
template <class Params>
class ZpFunctionHandler : public ZpEventTarget
{
public:
    using Function = void (*)(const Params& record, void* userData);

    ZpFunctionHandler(Function function, void* userData)
        : mFunction(function)
        , mUserData(userData)
    {
    }
    ~ZpFunctionHandler() override { DisconnectEvents(); }
    void OnEvent(const Params& record)
    {
        if (mFunction != nullptr)
            mFunction(record, mUserData);
    }

private:
    Function mFunction;
    void* mUserData;
};

// Modifier bits of key events.
constexpr uint8_t kZpModifierLeftButton = 0x01;
constexpr uint8_t kZpModifierMiddleButton = 0x02;
constexpr uint8_t kZpModifierRightButton = 0x04;
constexpr uint8_t kZpModifierButtons = 0x07;
constexpr uint8_t kZpModifierCtrl = 0x10;
constexpr uint8_t kZpModifierAlt = 0x20;
constexpr uint8_t kZpModifierShift = 0x40;

struct ZpOnKeyboardShortcutParams
{
    ZpEventProcessor* processor;
    ZpControl* control;
    int32_t key;
    uint8_t modifiers;
    int32_t data1;
    int32_t data2;
    // 1: the key reached the control's own handler; 0: offered while the control tree is walked.
    uint8_t scope;
    // Set from the matching entry before its handler is called.
    int32_t value1;
    int32_t value2;
};

// The keyboard-shortcut event of a control: handlers carry a key, a modifier mask and a scope and
// are called only for matching key presses. Mouse-button bits never take part in a posted match.
class ZpOnKeyboardShortcut : public ZpEvent<ZpOnKeyboardShortcutParams, ZpKeyboardShortcut>
{
public:
    template <class T>
    void ConnectShortcut(T* target, void (T::*method)(const ZpOnKeyboardShortcutParams&), int32_t key, uint8_t mask,
                         bool subset, uint8_t scope, int32_t value1 = 0, int32_t value2 = 0)
    {
        Entry entry;
        entry.key = key;
        entry.mask = mask;
        entry.subset = subset ? 1 : 0;
        entry.scope = scope;
        entry.value1 = value1;
        entry.value2 = value2;
        entry.target = target;
        entry.method = static_cast<Method>(method);
        entry.thunk = &ZpCallHandler<ZpOnKeyboardShortcutParams>;
        ConnectEntry(entry);
    }

    // Queues one record when some entry matches (scope, key, modifiers without the mouse buttons).
    bool PostShortcut(ZpEventProcessor* processor, ZpControl* control, int32_t key, uint8_t modifiers, int32_t data1,
                      int32_t data2, uint8_t scope, int32_t value1 = 0, int32_t value2 = 0);

    // Whether an entry with scope not 0 (respectively 0) has the key and matches the modifiers as
    // given, mouse-button bits included.
    bool HasScopedShortcut(int32_t key, uint8_t modifiers) const;
    bool HasUnscopedShortcut(int32_t key, uint8_t modifiers) const;

private:
    bool HasShortcut(int32_t key, uint8_t modifiers, bool scoped) const;
};
