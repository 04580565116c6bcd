// A busy host session in one process: every plug-in file given is loaded through its VST 2 entry,
// several instances of each, processed in 256-sample blocks on audio threads while a GUI thread
// opens, idles and closes editors (and, with parameter traffic, sets parameters, reads their texts
// and saves and loads state), and another thread closes and re-creates instances meanwhile, some
// of them with their editor still open.
//
//   zp_plugin_stress [--teardown] [--handover] [--lifecycle | --full | --bench [--short] [--quiet]
//                    [--no-state]] [--seconds S] [--instances N] [--audio-threads N] PLUGIN...
//
// --teardown  each plug-in alone, in turn: editors opened and the instances closed without
//             effEditClose, in creation order and in reverse, with and without a shown window.
// --handover  each product's last editor closed on one thread while the GUI thread makes the next.
// --lifecycle the threaded session without parameter traffic: instances made and closed, editors
//             opened and closed on instances that are not processed meanwhile, the other instances
//             of the same products processed.
// --full      the threaded session with parameters, display texts and state (the default).
// --bench     the full session in a Release build with every process call timed: prints each
//             product's median, 99th percentile and longest call, and fails when a call takes
//             longer than its product's bound (see CallBound) and no stall of the machine explains
//             it (see MachineWatch). --short (or ZP_BENCH_SHORT=1) runs
//             it briefly, as CI's benchmark phase does; arguments --benchmark_* are ignored. Without
//             plug-in files it reads the list built beside the benchmark program. --quiet leaves out
//             the parameter traffic, --no-state the state round trips (to see which calls wait for
//             them). Each audio thread's first pass over its instances is not timed.
//             ZP_SESSION_BOUND=0 reports the calls over their bound without failing;
//             ZP_SESSION_TRACE=1 prints the stacks of calls that ran past 1 ms (ZP_SESSION_TRACE_US: past
//             that many microseconds).
// The session runs S seconds (default ZP_STRESS_SECONDS, else 3). Exit 0 when every instance was
// made, every output stayed finite and no call failed; the sanitizers report the rest.

#include "host/zp_host_platform.h"
#include "platform/vst2/zp_vst2_abi.h"

#if !defined(_WIN32)
// The timed session's switch counts, processor times and stacks (native builds).
#define ZP_SESSION_THREAD_TIMES 1
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#else
#define ZP_SESSION_THREAD_TIMES 0
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Vst2;

namespace {

constexpr int kBlock = 256;
constexpr double kSampleRate = 48000.0;

std::atomic<int> sFailures{0};
bool sBounded = true; // ZP_SESSION_BOUND=0: the bound is reported, not enforced
bool sNoState = false; // --no-state: the session without state round trips (which calls wait for them)
std::vector<std::unique_ptr<struct Product>>* sProducts = nullptr;

void Fail(const std::string& what)
{
    ++sFailures;
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
}

VstIntPtr VSTCALLBACK HostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    switch (opcode)
    {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetSampleRate:
        return static_cast<VstIntPtr>(kSampleRate);
    case audioMasterGetBlockSize:
        return kBlock;
    case audioMasterAutomate:
    case audioMasterIdle:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        return 1;
    default:
        return 0;
    }
}

struct Product
{
    std::string path;
    size_t index = 0;
    std::atomic<float> longestSaveUs{0}, longestLoadUs{0}; // the GUI thread's effGetChunk and effSetChunk
    zphost::DynamicLibrary library;
    VstPluginMainProc entry = nullptr;
};

// One running instance, driven as a host drives it.
class Instance
{
public:
    explicit Instance(Product& product)
        : mProduct(product)
    {
    }
    ~Instance() { Close(); }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool Create()
    {
        mEffect = mProduct.entry(&HostCallback);
        if (mEffect == nullptr || mEffect->magic != kEffectMagic)
        {
            mEffect = nullptr;
            Fail(mProduct.path + ": VSTPluginMain made no effect");
            return false;
        }
        Dispatch(effOpen);
        Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kSampleRate));
        Dispatch(effSetBlockSize, 0, kBlock);
        Dispatch(effSetProcessPrecision, 0, 0);
        Dispatch(effMainsChanged, 0, 1);
        Dispatch(effStartProcess);
        const int32_t ins = std::max<int32_t>(mEffect->numInputs, 0);
        const int32_t outs = std::max<int32_t>(mEffect->numOutputs, 0);
        mIn.assign(static_cast<size_t>(ins), std::vector<float>(kBlock));
        mOut.assign(static_cast<size_t>(outs), std::vector<float>(kBlock));
        for (auto& c : mIn)
            mInPointers.push_back(c.data());
        for (auto& c : mOut)
            mOutPointers.push_back(c.data());
        return true;
    }

    // effClose as hosts do it: processing stopped, then the instance closed, whether its editor
    // is open or not (the editor is not closed first).
    void Close()
    {
        if (mEffect == nullptr)
            return;
        Dispatch(effStopProcess);
        Dispatch(effMainsChanged, 0, 0);
        Dispatch(effClose);
        mEffect = nullptr;
        mEditorOpen = false;
    }

    void Process(uint32_t& seed)
    {
        ProcessTimed(seed, [](auto&& call) { call(); });
    }
    // The block's input, then the process call through timer (which calls what it is given), then
    // the output checked.
    template <typename Timer>
    void ProcessTimed(uint32_t& seed, Timer&& timer)
    {
        for (auto& c : mIn)
            for (float& s : c)
            {
                seed = seed * 1664525u + 1013904223u;
                s = static_cast<float>(static_cast<int32_t>(seed)) * (0.5f / 2147483648.0f);
            }
        timer([&] { mEffect->processReplacing(mEffect, mInPointers.data(), mOutPointers.data(), kBlock); });
        ++mCalls;
        for (auto& c : mOut)
            for (float s : c)
                if (!std::isfinite(s))
                {
                    Fail(mProduct.path + ": non-finite output");
                    return;
                }
    }

    bool HasEditor() const { return (mEffect->flags & effFlagsHasEditor) != 0; }

    bool OpenEditor(void* parent)
    {
        if (!HasEditor() || mEditorOpen)
            return false;
        ERect* rect = nullptr;
        Dispatch(effEditGetRect, 0, 0, &rect);
        if (Dispatch(effEditOpen, 0, 0, parent) == 0)
        {
            Fail(mProduct.path + ": effEditOpen failed");
            return false;
        }
        mEditorOpen = true;
        return true;
    }
    void IdleEditor()
    {
        if (mEditorOpen)
            Dispatch(effEditIdle);
    }
    void CloseEditor()
    {
        if (mEditorOpen)
            Dispatch(effEditClose);
        mEditorOpen = false;
    }
    bool IsEditorOpen() const { return mEditorOpen; }

    // Parameter traffic as a GUI thread makes it: a value, its text, and the state round trip.
    void TouchParameters(std::mt19937& random)
    {
        const int32_t count = mEffect->numParams;
        if (count <= 0)
            return;
        for (int i = 0; i < 4; ++i)
        {
            const auto index = static_cast<VstInt32>(random() % static_cast<uint32_t>(count));
            const float value = static_cast<float>(random() % 1001u) / 1000.0f;
            mEffect->setParameter(mEffect, index, value);
            const float back = mEffect->getParameter(mEffect, index);
            if (!(back >= 0.0f && back <= 1.0f))
                Fail(mProduct.path + ": parameter " + std::to_string(index) + " read back out of range");
            char text[512] = {};
            Dispatch(effGetParamDisplay, index, 0, text);
            Dispatch(effGetParamLabel, index, 0, text);
            Dispatch(effGetParamName, index, 0, text);
        }
    }
    void SaveAndLoadState()
    {
        if ((mEffect->flags & effFlagsProgramChunks) == 0)
            return;
        void* data = nullptr;
        const auto t0 = std::chrono::steady_clock::now();
        const VstIntPtr size = Dispatch(effGetChunk, 0, 0, &data);
        const auto t1 = std::chrono::steady_clock::now();
        Longest(mProduct.longestSaveUs, t1 - t0);
        if (size <= 0 || data == nullptr)
        {
            Fail(mProduct.path + ": effGetChunk gave no state");
            return;
        }
        std::vector<uint8_t> state(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        const auto t2 = std::chrono::steady_clock::now();
        if (Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(state.size()), state.data()) == 0)
            Fail(mProduct.path + ": effSetChunk refused its own state");
        Longest(mProduct.longestLoadUs, std::chrono::steady_clock::now() - t2);
    }

    const std::string& Path() const { return mProduct.path; }
    size_t ProductIndex() const { return mProduct.index; }
    long Calls() const { return mCalls; }

private:
    static void Longest(std::atomic<float>& longest, std::chrono::steady_clock::duration d)
    {
        const auto us = static_cast<float>(std::chrono::duration<double, std::micro>(d).count());
        if (us > longest.load())
            longest.store(us);
    }
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0)
    {
        return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
    }

    Product& mProduct;
    AEffect* mEffect = nullptr;
    bool mEditorOpen = false;
    long mCalls = 0;
    std::vector<std::vector<float>> mIn, mOut;
    std::vector<float*> mInPointers, mOutPointers;
};

// What an editor embeds into: a real window where the system has them for the host, else an
// address that stands for one (the headless window system only keeps it).
class ParentWindow
{
public:
    ParentWindow()
    {
        std::string error;
        if (mWindow.Create(800, 600, error))
            mHandle = mWindow.Handle();
        else
            mHandle = &mStandIn;
    }
    void* Handle() const { return mHandle; }
    // Window messages of this thread (where there are windows).
    void Pump()
    {
        if (mWindow.Handle() != nullptr)
            mWindow.Run(0, nullptr, nullptr);
    }
    // Editor windows still embedded here (always 0 without real windows).
    int CountEditors() const { return mWindow.CountChildWindows(); }

private:
    zphost::EditorWindow mWindow;
    void* mHandle = nullptr;
    int mStandIn = 0;
};

// ---------------------------------------------------------------- teardown

// Editors open when their instance closes: alone, two of one product closed in creation order
// and in reverse, and one whose editor was opened and closed before (its tree built but hidden).
void RunTeardown(std::vector<std::unique_ptr<Product>>& products)
{
    int withEditor = 0;
    for (auto& product : products)
    {
        {
            Instance probe(*product);
            if (probe.Create() && probe.HasEditor())
                ++withEditor;
        }
        std::fprintf(stderr, "teardown %s\n", product->path.c_str());
        std::vector<ParentWindow> parents(2);
        for (int order = 0; order < 2; ++order)
        {
            Instance a(*product);
            Instance b(*product);
            if (!a.Create() || !b.Create())
                return;
            uint32_t seed = 1;
            a.Process(seed);
            if (!a.HasEditor())
                continue;
            a.OpenEditor(parents[0].Handle());
            b.OpenEditor(parents[1].Handle());
            for (int i = 0; i < 3; ++i)
            {
                a.IdleEditor();
                b.IdleEditor();
                parents[0].Pump();
                a.Process(seed);
            }
            if (order == 0)
            {
                a.Close();
                b.Close();
            }
            else
            {
                b.Close();
                a.Close();
            }
        }
        {
            Instance c(*product);
            if (!c.Create() || !c.HasEditor())
                continue;
            c.OpenEditor(parents[0].Handle());
            c.IdleEditor();
            c.CloseEditor();
            c.Close();
        }
    }
    // Editors are the point here: a build that offers none tests nothing.
    if (withEditor == 0)
        Fail("no product offered an editor");
}

// ---------------------------------------------------------------- handover

// The last editor of a product goes while another one is being made: the GUI thread shows the
// editor of instance A, then builds and shows B's while another thread closes A, its editor still
// open; then B closes too, so that no editor of the product is left. Repeated for the given time
// per product. Where there are real windows, none of A's may be left once the GUI thread has
// taken its messages.
void RunHandover(std::vector<std::unique_ptr<Product>>& products, double seconds)
{
    for (auto& product : products)
    {
        Instance probe(*product);
        if (!probe.Create())
            return;
        if (!probe.HasEditor())
            continue;
        probe.Close();
        std::atomic<int> step{0};
        std::atomic<bool> done{false};
        std::unique_ptr<Instance> a, b;
        int rounds = 0;
        std::thread gui([&] {
            ParentWindow parents[2];
            // Each round: 4k+1 this thread may begin, 4k+2 A's editor is open, 4k+3 A is closed, 4k+4 the
            // round is over.
            for (int expected = 1;; expected += 4)
            {
                while (step.load() != expected && !done.load())
                    std::this_thread::yield();
                if (done.load())
                    return;
                a->OpenEditor(parents[0].Handle());
                step = expected + 1;
                b->OpenEditor(parents[1].Handle());
                b->IdleEditor();
                b->CloseEditor();
                while (step.load() != expected + 2)
                    std::this_thread::yield();
                // A's window was made on this thread and its instance closed on the other: once
                // this thread has taken its messages, no window of A is left in its parent.
                parents[0].Pump();
                if (parents[0].CountEditors() != 0)
                    Fail(product->path + ": an editor window is left after its instance closed on another thread");
                step = expected + 3;
            }
        });
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (int expected = 1; std::chrono::steady_clock::now() < end; expected += 4, ++rounds)
        {
            a = std::make_unique<Instance>(*product);
            b = std::make_unique<Instance>(*product);
            if (!a->Create() || !b->Create())
                break;
            step = expected;
            while (step.load() != expected + 1)
                std::this_thread::yield();
            a.reset(); // while B's editor is being made on the GUI thread
            step = expected + 2;
            while (step.load() != expected + 3)
                std::this_thread::yield();
            b.reset();
        }
        done = true;
        gui.join();
        std::fprintf(stderr, "handover %s: %d rounds\n", product->path.c_str(), rounds);
    }
}

// ---------------------------------------------------------------- the threaded session

// A slot holds one instance at a time. Processing and the GUI thread's calls share the slot;
// closing and re-creating it takes it alone, as a host stops using an instance before it closes it.
struct Slot
{
    std::shared_mutex life;
    std::mutex calls; // the dispatcher calls of the GUI thread and the closing thread, one at a time
    std::unique_ptr<Instance> instance;
    Product* product = nullptr;
    bool editorSlot = false;
};

// One timed process call. A thread that gives up the processor of its own accord (a voluntary
// context switch: a lock, a condition, a sleep, a read that blocks) waited, and the call counts its
// wall time. Otherwise the call counts the thread's own processor time: that holds its work, a spin
// on a lock and its page faults, and leaves out the time the scheduler (or the machine's host) gave
// to others, which is not the call's.
struct TimedCall
{
    float wallUs = 0;
    float cpuUs = 0;
    bool waited = false;
    bool preempted = false;
    long faults = 0;   // page faults inside the call (fresh memory touched)
    long ordinal = 0;  // the call's place among its instance's calls, from 0
    int64_t startNs = 0;
    int16_t cpuAtStart = -1, cpuAtEnd = -1; // the processors the call began and ended on
    float Us() const { return waited ? wallUs : cpuUs; }
};

#if ZP_SESSION_THREAD_TIMES
// With ZP_SESSION_TRACE=1 a watchdog interrupts a call that runs past 1 ms and keeps its stack
// (where a product's time went); printed, symbolised, after the run.
struct SlowStack
{
    void* frames[48];
    int count = 0;
    const char* thread = "audio";
    long ordinal = -1; // the interrupted audio call's place among its instance's calls
};
thread_local long tOrdinal = -1;
pthread_t sGuiThread{}, sLifecycleThread{};
constexpr int kSlowStacks = 64;
SlowStack sSlowStacks[kSlowStacks];
std::atomic<int> sSlowStackCount{0};

void OnSlowCall(int)
{
    const int k = sSlowStackCount.fetch_add(1);
    if (k >= kSlowStacks)
        return;
    const pthread_t self = pthread_self();
    sSlowStacks[k].thread = pthread_equal(self, sGuiThread) ? "GUI" : pthread_equal(self, sLifecycleThread) ? "lifecycle" : "audio";
    sSlowStacks[k].ordinal = tOrdinal;
    sSlowStacks[k].count = backtrace(sSlowStacks[k].frames, 48);
}

#endif

struct ThreadTimes
{
    explicit ThreadTimes(size_t products)
        : calls(products + 1)
    {
        // Written once here, so that recording a call never faults a fresh page in.
        for (auto& c : calls)
        {
            c.resize(1 << 16);
            c.clear();
        }
    }
    std::vector<std::vector<TimedCall>> calls; // by product, then the reference work
    std::atomic<int64_t> callStartNs{0};       // of the call running now, else 0 (for the watchdog)
#if ZP_SESSION_THREAD_TIMES
    pthread_t thread{};
#endif
};

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The machine's stalls. On a virtual machine the host can take a processor away for milliseconds
// without the guest seeing it as stolen: the time goes to whatever thread ran there, as its own
// processor time (a loop of fixed work shows it as well as a product). A watcher on each processor,
// at real-time priority where the system allows it, wakes every kWatchPeriodUs and notes when it
// woke kWatchLateUs or more past its time while that processor's threads could not have held it
// up: the processor itself did not run. A call over its bound that such a stall on its processor
// overlaps is the machine's, not its product's.
constexpr int64_t kWatchPeriodUs = 1000;
constexpr int64_t kWatchLateUs = 100;

#if ZP_SESSION_THREAD_TIMES
double ThreadCpuUs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

class MachineWatch
{
public:
    static constexpr bool kWatches = true;
    struct Stall
    {
        int64_t fromNs, toNs;
    };

    MachineWatch()
        : mStalls(static_cast<size_t>(std::max(1u, std::thread::hardware_concurrency())))
    {
        for (size_t cpu = 0; cpu < mStalls.size(); ++cpu)
        {
            mStalls[cpu].reserve(1 << 14);
            mThreads.emplace_back([this, cpu] { Watch(static_cast<int>(cpu)); });
        }
    }
    ~MachineWatch() { Stop(); }
    MachineWatch(const MachineWatch&) = delete;
    MachineWatch& operator=(const MachineWatch&) = delete;

    void Stop()
    {
        mStop.store(true);
        for (auto& t : mThreads)
            t.join();
        mThreads.clear();
    }
    // After Stop: whether a stall on one of the call's processors overlaps it.
    bool Explains(const TimedCall& c) const
    {
        const int64_t end = c.startNs + static_cast<int64_t>(static_cast<double>(c.wallUs) * 1000.0);
        for (const int cpu : {static_cast<int>(c.cpuAtStart), static_cast<int>(c.cpuAtEnd)})
            if (cpu >= 0 && static_cast<size_t>(cpu) < mStalls.size())
                for (const Stall& stall : mStalls[static_cast<size_t>(cpu)])
                    if (stall.fromNs < end && stall.toNs > c.startNs)
                        return true;
        return false;
    }
    long Count() const
    {
        long n = 0;
        for (const auto& stalls : mStalls)
            n += static_cast<long>(stalls.size());
        return n;
    }
    bool RealTime() const { return mRealTime.load(); }

private:
    void Watch(int cpu)
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        if (pthread_setaffinity_np(pthread_self(), sizeof set, &set) != 0)
            return;
        sched_param priority{};
        priority.sched_priority = 1;
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) != 0)
            mRealTime.store(false);
        std::vector<Stall>& stalls = mStalls[static_cast<size_t>(cpu)];
        int64_t due = NowNs();
        while (!mStop.load(std::memory_order_relaxed))
        {
            due += kWatchPeriodUs * 1000;
            const timespec at{static_cast<time_t>(due / 1000000000), static_cast<long>(due % 1000000000)};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
            const int64_t woke = NowNs();
            if (woke - due >= kWatchLateUs * 1000)
            {
                if (stalls.size() < stalls.capacity())
                    stalls.push_back({due, woke});
                due = woke;
            }
        }
    }

    std::vector<std::vector<Stall>> mStalls; // by processor, each written by its watcher only
    std::vector<std::thread> mThreads;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mRealTime{true};
};
#else
// Without the thread times no call is timed against its processor time: nothing to explain.
class MachineWatch
{
public:
    static constexpr bool kWatches = false;
    void Stop() {}
    bool Explains(const TimedCall&) const { return false; }
    long Count() const { return 0; }
    bool RealTime() const { return false; }
};
#endif

// Times one call: wall clock and the thread's processor time inside the thread's switch counts.
class CallTimer
{
public:
    explicit CallTimer(TimedCall& call)
        : mCall(call)
    {
    }
    template <typename F>
    void operator()(F&& f)
    {
#if !ZP_SESSION_THREAD_TIMES
        // Wall time only: every call counts as if it had waited.
        const auto t0 = std::chrono::steady_clock::now();
        f();
        mCall.wallUs = static_cast<float>(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        mCall.waited = true;
#else
        rusage before{}, after{};
        getrusage(RUSAGE_THREAD, &before);
        const double cpu0 = ThreadCpuUs();
        const auto t0 = std::chrono::steady_clock::now();
        mCall.startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(t0.time_since_epoch()).count();
        mCall.cpuAtStart = static_cast<int16_t>(sched_getcpu());
        f();
        const auto t1 = std::chrono::steady_clock::now();
        mCall.cpuAtEnd = static_cast<int16_t>(sched_getcpu());
        const double cpu1 = ThreadCpuUs();
        getrusage(RUSAGE_THREAD, &after);
        mCall.wallUs = static_cast<float>(std::chrono::duration<double, std::micro>(t1 - t0).count());
        mCall.cpuUs = static_cast<float>(cpu1 - cpu0);
        mCall.waited = after.ru_nvcsw != before.ru_nvcsw;
        mCall.preempted = after.ru_nivcsw != before.ru_nivcsw;
        mCall.faults = (after.ru_minflt - before.ru_minflt) + (after.ru_majflt - before.ru_majflt);
#endif
    }

private:
    TimedCall& mCall;
};

struct Session
{
    std::vector<std::unique_ptr<Slot>> slots;
    std::atomic<bool> stop{false};
    bool parameters = true;
    bool state = true; // the GUI thread saves and loads state
    bool timing = false;
    std::vector<std::unique_ptr<ThreadTimes>> times; // by audio thread
    std::atomic<long> blocks{0}, editorsOpened{0}, closedWithEditor{0}, recreated{0}, parameterCalls{0};
};

// A fixed piece of work of the size of a light product's block (a filter over two channels of
// 256 samples, four times), timed as the process calls are: what the machine alone adds to a call.
float ReferenceWork(uint32_t& seed)
{
    static thread_local float buffer[2][kBlock];
    float state = 0.0f;
    for (int pass = 0; pass < 4; ++pass)
        for (auto& channel : buffer)
            for (float& v : channel)
            {
                seed = seed * 1664525u + 1013904223u;
                state = 0.9f * state + 0.1f * static_cast<float>(static_cast<int32_t>(seed)) * 4.6e-10f;
                v = state;
            }
    return buffer[0][kBlock - 1] + buffer[1][kBlock - 1];
}

void AudioThread(Session& s, size_t first, size_t step)
{
    uint32_t seed = static_cast<uint32_t>(first * 7919 + 1);
    long round = 0;
    volatile float sink = 0.0f;
    // The thread's first pass is not timed: its stack and each library's thread storage come into
    // being there, once in the thread's life.
    bool warm = false;
    while (!s.stop.load())
    {
        for (size_t i = first; i < s.slots.size() && !s.stop.load(); i += step)
        {
            Slot& slot = *s.slots[i];
            if (slot.editorSlot && !s.parameters)
                continue;
            std::shared_lock<std::shared_mutex> life(slot.life);
            if (slot.instance == nullptr)
                continue;
            if (s.timing && warm)
            {
                TimedCall call;
                call.ordinal = slot.instance->Calls();
#if ZP_SESSION_THREAD_TIMES
                tOrdinal = call.ordinal;
#endif
                CallTimer timer(call);
                ThreadTimes& mine = *s.times[first];
                slot.instance->ProcessTimed(seed, [&](auto&& f) {
                    timer([&] {
                        mine.callStartNs.store(NowNs());
                        f();
                        mine.callStartNs.store(0);
                    });
                });
                s.times[first]->calls[slot.instance->ProductIndex()].push_back(call);
            }
            else
                slot.instance->Process(seed);
            ++s.blocks;
            if (s.timing && warm && ++round % 16 == 0)
            {
                TimedCall call;
                CallTimer timer(call);
                timer([&] { sink = ReferenceWork(seed); });
                s.times[first]->calls.back().push_back(call);
            }
        }
        warm = true;
    }
}

// The slot's instance closed, editor open or not, and a new one of the same product made in its
// place.
void Recreate(Session& s, Slot& slot)
{
    std::unique_lock<std::shared_mutex> life(slot.life);
    std::lock_guard<std::mutex> calls(slot.calls);
    if (slot.instance != nullptr && slot.instance->IsEditorOpen())
        ++s.closedWithEditor;
    slot.instance.reset();
    auto instance = std::make_unique<Instance>(*slot.product);
    if (instance->Create())
        slot.instance = std::move(instance);
    ++s.recreated;
}

void GuiThread(Session& s)
{
    std::mt19937 random(1234);
    ParentWindow parent;
    while (!s.stop.load())
    {
        Slot& slot = *s.slots[random() % s.slots.size()];
        if (random() % 32 == 0)
        {
            // Now and then this thread closes an instance itself, editor open or not.
            Recreate(s, slot);
            continue;
        }
        std::shared_lock<std::shared_mutex> life(slot.life);
        std::lock_guard<std::mutex> calls(slot.calls);
        Instance* instance = slot.instance.get();
        if (instance == nullptr)
            continue;
        if (slot.editorSlot)
        {
            // Open, some idle ticks, then closed again or left open for whoever closes the instance.
            if (!instance->IsEditorOpen())
            {
                if (instance->OpenEditor(parent.Handle()))
                    ++s.editorsOpened;
            }
            else
            {
                instance->IdleEditor();
                parent.Pump();
                if (random() % 4 == 0)
                    instance->CloseEditor();
            }
        }
        if (s.parameters)
        {
            instance->TouchParameters(random);
            if (s.state && random() % 8 == 0)
                instance->SaveAndLoadState();
            ++s.parameterCalls;
        }
    }
    // Half of the editors still open close here, on their own thread; the rest stay open until
    // their instances close on the main thread.
    for (auto& slot : s.slots)
    {
        std::unique_lock<std::shared_mutex> life(slot->life);
        if (slot->instance != nullptr && slot->instance->IsEditorOpen() && random() % 2 == 0)
            slot->instance->CloseEditor();
    }
}

// Every 20 ms one instance is closed on this thread, editor open or not, and a new one of the same
// product made in its place, while the GUI thread shows the other editors.
void LifecycleThread(Session& s)
{
    std::mt19937 random(99);
    while (!s.stop.load())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Slot& slot = *s.slots[random() % s.slots.size()];
        Recreate(s, slot);
    }
}

void ReportTimes(const std::vector<std::unique_ptr<Product>>& products, const Session& s, const MachineWatch* watch);

void RunSession(std::vector<std::unique_ptr<Product>>& products, int instances, int audioThreads, double seconds,
                bool parameters, bool timing)
{
    Session s;
    s.parameters = parameters;
    s.state = !sNoState;
    s.timing = timing;
    for (int t = 0; t < audioThreads && timing; ++t)
        s.times.push_back(std::make_unique<ThreadTimes>(products.size()));
    for (auto& product : products)
        for (int k = 0; k < instances; ++k)
        {
            auto slot = std::make_unique<Slot>();
            slot->product = product.get();
            // Every other instance shows its editor from time to time.
            slot->editorSlot = k % 2 == 0;
            slot->instance = std::make_unique<Instance>(*product);
            if (!slot->instance->Create())
                return;
            s.slots.push_back(std::move(slot));
        }
    std::unique_ptr<MachineWatch> watch = timing && MachineWatch::kWatches ? std::make_unique<MachineWatch>() : nullptr;
    std::vector<std::thread> threads;
    for (int t = 0; t < audioThreads; ++t)
        threads.emplace_back(AudioThread, std::ref(s), static_cast<size_t>(t), static_cast<size_t>(audioThreads));
    std::thread gui(GuiThread, std::ref(s));
    std::thread lifecycle(LifecycleThread, std::ref(s));
#if ZP_SESSION_THREAD_TIMES
    const char* trace = std::getenv("ZP_SESSION_TRACE");
    if (timing && trace != nullptr && trace[0] == '1')
    {
        for (size_t t = 0; t < threads.size(); ++t)
            s.times[t]->thread = threads[t].native_handle();
        sGuiThread = gui.native_handle();
        sLifecycleThread = lifecycle.native_handle();
        void* warm[4];
        backtrace(warm, 4); // loads the unwinder before any signal needs it
        signal(SIGUSR2, OnSlowCall);
        const char* traceUs = std::getenv("ZP_SESSION_TRACE_US");
        const int64_t past = traceUs != nullptr ? std::max(100, std::atoi(traceUs)) * int64_t{1000} : 1000000;
        const int64_t end = NowNs() + static_cast<int64_t>(seconds * 1e9);
        std::vector<int64_t> signalled(threads.size(), 0);
        while (NowNs() < end)
        {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            for (size_t t = 0; t < threads.size(); ++t)
            {
                const int64_t start = s.times[t]->callStartNs.load();
                if (start != 0 && start != signalled[t] && NowNs() - start > past)
                {
                    signalled[t] = start;
                    // What the call waits for may be on the other threads' stacks.
                    pthread_kill(s.times[t]->thread, SIGUSR2);
                    pthread_kill(sGuiThread, SIGUSR2);
                    pthread_kill(sLifecycleThread, SIGUSR2);
                }
            }
        }
    }
    else
#endif
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    s.stop = true;
    lifecycle.join();
    gui.join();
    for (auto& t : threads)
        t.join();
    if (watch != nullptr)
        watch->Stop();
    // The rest close on this thread, editors open or not.
    for (auto& slot : s.slots)
        slot->instance.reset();
    std::fprintf(stderr,
                 "session: %zu instances, %d audio threads, %.1f s: %ld blocks, %ld editors opened, %ld instances "
                 "re-created (%ld with the editor open), %ld parameter rounds\n",
                 s.slots.size(), audioThreads, seconds, s.blocks.load(), s.editorsOpened.load(), s.recreated.load(),
                 s.closedWithEditor.load(), s.parameterCalls.load());
    if (s.blocks.load() == 0)
        Fail("no block was processed");
    if (timing)
        ReportTimes(products, s, watch.get());
#if ZP_SESSION_THREAD_TIMES
    const int stacks = std::min(sSlowStackCount.load(), kSlowStacks);
    for (int k = 0; k < stacks; ++k)
    {
        std::fprintf(stderr, "slow call %d (%s thread, call %ld):\n", k, sSlowStacks[k].thread, sSlowStacks[k].ordinal);
        backtrace_symbols_fd(sSlowStacks[k].frames, sSlowStacks[k].count, 2);
    }
#endif
}

// ---------------------------------------------------------------- the timed session

// The longest a process call may take: kCallBoundMultiple times its product's median, and never
// less than kCallBoundFloorUs (a call of a few microseconds moves by more than its size when a cache
// line or a page is cold). Calls the scheduler preempted count their own processor time.
constexpr double kCallBoundMultiple = 50.0;
constexpr double kCallBoundFloorUs = 500.0;

double CallBound(double medianUs)
{
    return std::max(kCallBoundMultiple * medianUs, kCallBoundFloorUs);
}

void ReportTimes(const std::vector<std::unique_ptr<Product>>& products, const Session& s, const MachineWatch* watch)
{
    const auto machineStall = [&](const TimedCall& c) {
        return watch != nullptr && watch->RealTime() && watch->Explains(c);
    };
    std::fprintf(stderr, "%-28s %9s %9s %9s %9s %9s %7s %7s %9s %9s\n", "product (us a call)", "calls", "median",
                 "p99", "max", "bound", "waited", "preempt", "save max", "load max");
    for (size_t index = 0; index <= products.size(); ++index)
    {
        // The last row is the reference work: the machine's share, reported and not bounded.
        const bool reference = index == products.size();
        std::vector<TimedCall> calls;
        for (const auto& t : s.times)
            calls.insert(calls.end(), t->calls[index].begin(), t->calls[index].end());
        const std::string path = reference ? std::string("(reference work)") : products[index]->path;
        if (calls.empty())
        {
            Fail(path + ": no call was timed");
            continue;
        }
        std::vector<double> us;
        us.reserve(calls.size());
        long waited = 0, preempted = 0;
        for (const TimedCall& c : calls)
        {
            us.push_back(c.Us());
            waited += c.waited ? 1 : 0;
            preempted += c.preempted && !c.waited ? 1 : 0;
        }
        std::vector<double> sorted = us;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&](double q) { return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))]; };
        const double median = at(0.5), bound = CallBound(median);
        // The longest call over the bound that no machine stall explains; the ones that one does.
        long stalled = 0;
        size_t worst = calls.size();
        for (size_t i = 0; i < calls.size() && !reference; ++i)
            if (us[i] > bound)
            {
                if (machineStall(calls[i]))
                    ++stalled;
                else if (worst == calls.size() || us[i] > us[worst])
                    worst = i;
            }
        const std::string name = path.substr(path.find_last_of('/') + 1);
        const std::string over = stalled > 0 ? "  over by the machine's stalls: " + std::to_string(stalled) : "";
        std::fprintf(stderr, "%-28s %9zu %9.2f %9.2f %9.1f %9.1f %7ld %7ld %9.1f %9.1f%s%s\n", name.c_str(),
                     calls.size(), median, at(0.99), sorted.back(), bound, waited, preempted,
                     reference ? 0.0 : static_cast<double>(products[index]->longestSaveUs.load()),
                     reference ? 0.0 : static_cast<double>(products[index]->longestLoadUs.load()),
                     worst < calls.size() ? "  OVER" : "", over.c_str());
        if (worst < calls.size() && sBounded)
        {
            const TimedCall& c = calls[worst];
            Fail(name + ": a process call took " + std::to_string(c.Us()) + " us (wall " + std::to_string(c.wallUs) +
                 ", own processor " + std::to_string(c.cpuUs) + (c.waited ? ", waited" : "") +
                 (c.preempted ? ", preempted" : "") + ", " + std::to_string(c.faults) + " page faults, call " +
                 std::to_string(c.ordinal) + " of its instance), over " + std::to_string(bound) + " us");
        }
    }
    if (watch != nullptr)
        std::fprintf(stderr, "machine: %ld stalls of a processor (a watcher %lld us or more late)%s\n", watch->Count(),
                     static_cast<long long>(kWatchLateUs),
                     watch->RealTime() ? "" : "; no real-time priority, so none explains a call");
}

int Usage()
{
    std::fprintf(stderr, "usage: zp_plugin_stress [--teardown] [--handover] [--lifecycle | --full | --bench [--short]] "
                         "[--seconds S] [--instances N] [--audio-threads N] PLUGIN...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool teardown = false;
    bool handover = false;
    bool session = false;
    bool parameters = true;
    bool timing = false;
    bool shortRun = false;
    bool quiet = false; // the timed session without parameter traffic (which calls wait for it)
    double seconds = 3;
    bool secondsGiven = false;
    if (const char* env = std::getenv("ZP_STRESS_SECONDS"); env != nullptr && std::atof(env) > 0)
        seconds = std::atof(env);
    int instances = 0;
    int audioThreads = 4;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--teardown")
            teardown = true;
        else if (a == "--lifecycle")
            session = true, parameters = false;
        else if (a == "--handover")
            handover = true;
        else if (a == "--full")
            session = true, parameters = true;
        else if (a == "--bench")
            session = true, parameters = true, timing = true;
        else if (a == "--short")
            shortRun = true;
        else if (a == "--quiet")
            quiet = true;
        else if (a == "--no-state")
            sNoState = true;
        else if (a.rfind("--benchmark_", 0) == 0)
            continue; // what CI's benchmark phase gives every benchmark program
        else if (a == "--seconds" && hasValue)
            seconds = std::atof(argv[++i]), secondsGiven = true;
        else if (a == "--instances" && hasValue)
            instances = std::atoi(argv[++i]);
        else if (a == "--audio-threads" && hasValue)
            audioThreads = std::atoi(argv[++i]);
        else if (!a.empty() && a[0] == '-')
            return Usage();
        else
            files.push_back(a);
    }
#if defined(ZP_SESSION_PRODUCTS_FILE)
    // The benchmark program: timed by default, on the products built beside it.
    if (!teardown && !session && !handover)
        session = true, parameters = true, timing = true;
    if (files.empty())
    {
        std::ifstream list(ZP_SESSION_PRODUCTS_FILE);
        for (std::string line; std::getline(list, line);)
            if (!line.empty())
                files.push_back(line);
    }
#endif
    if (!teardown && !session && !handover)
        session = true;
    if (quiet)
        parameters = false;
    if (timing)
    {
        if (const char* env = std::getenv("ZP_BENCH_SHORT"); env != nullptr && env[0] == '1')
            shortRun = true;
        if (!secondsGiven)
            seconds = shortRun ? 10 : 30;
        if (const char* env = std::getenv("ZP_SESSION_BOUND"); env != nullptr && env[0] == '0')
            sBounded = false;
#if !defined(_WIN32)
        // The editors are part of the session; the native libraries offer them when asked.
        setenv("ZP_OFFER_EDITORS", "1", 0);
#endif
    }
    // Three instances of each product in the timed session (51 in all), two in the others.
    if (instances == 0)
        instances = timing ? 3 : 2;
    if (files.empty() || instances < 1 || audioThreads < 1 || !(seconds > 0))
        return Usage();

    // The plug-in files stay loaded until the process ends, as hosts keep them: what their
    // globals still hold at exit is reachable, and the leak check sees only real leaks.
    sProducts = new std::vector<std::unique_ptr<Product>>;
    auto& products = *sProducts;
    for (const std::string& f : files)
    {
        auto p = std::make_unique<Product>();
        p->path = f;
        p->index = products.size();
        if (!p->library.Open(f))
        {
            Fail("cannot load " + f + ": " + p->library.Error());
            continue;
        }
        p->entry = reinterpret_cast<VstPluginMainProc>(p->library.Symbol("VSTPluginMain"));
        if (p->entry == nullptr)
        {
            Fail(f + " has no VSTPluginMain");
            continue;
        }
        products.push_back(std::move(p));
    }
    if (teardown && sFailures.load() == 0)
        RunTeardown(products);
    if (handover && sFailures.load() == 0)
        RunHandover(products, seconds / 4 / static_cast<double>(products.size()) + 0.1);
    if (session && sFailures.load() == 0)
        RunSession(products, instances, audioThreads, seconds, parameters, timing);
    const int failures = sFailures.load();
    std::fprintf(stderr, "%s: %d failure(s)\n", failures == 0 ? "ok" : "FAILED", failures);
    return failures == 0 ? 0 : 1;
}
