/*
 * Exercises module creation, service dispatch, resource loading and the data folder. Most tests
 * install a factory, let ZpEnsureModule build the single instance from it, check what its methods
 * or hooks recorded, and destroy it again. The factory, the instance pointer, the resource hooks
 * and the counters here are process-wide, so tests have to run one after another and put back what
 * they change. ModuleScope does much of that. The data folder tests instead own a separate
 * ZpModule and redirect the user data path to a temporary folder.
 */
#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_library.h"
#include "core/zp_module.h"
#include "core/zp_net_startup.h"
#include "io/zp_module_resources.h"
#include "io/zp_resource_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string u8(const ZpString& s)
{
    return s.ToUTF8String();
}

// Goes through UTF-16 because std::filesystem reads a narrow string in the platform's narrow
// encoding, which on Windows need not be UTF-8.
fs::path native(const ZpString& path)
{
    return fs::path(path.ToU16String());
}

// Atomic because a second construction or start-up would happen on a racing thread, and a plain
// counter could lose the very duplicate being looked for.
std::atomic<int> sCreated{0};
std::atomic<int> sInitialized{0};
std::atomic<int> sRegistered{0};
ZpString sRegisteredPath;

class TestModule : public ZpModule
{
public:
    TestModule()
    {
        ++sCreated;
        // Widen the window in which a second creator could slip in.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    void Initialize() override
    {
        // Counted before the base start-up, so an attempt that throws there would still show.
        ++sInitialized;
        ZpModule::Initialize();
    }
    void RegisterAllPlugins(const ZpString& path) override
    {
        ++sRegistered;
        sRegisteredPath = path;
    }
};

ZpModule* createTestModule()
{
    return new TestModule();
}

// Starts a test with no instance, zeroed creation and start-up counts and the TestModule factory.
// A test that needs another module type sets its factory after this and before the first
// ZpEnsureModule. sRegistered and the default resource hooks are not reset here.
struct ModuleScope
{
    ModuleScope()
    {
        // An instance left over from earlier would be returned by ZpEnsureModule, and the new
        // factory would not be called.
        ZpDestroyModuleInstance();
        sCreated = 0;
        sInitialized = 0;
        ZpSetModuleFactory(&createTestModule);
    }
    ~ModuleScope()
    {
        // The instance goes first, while the resource hooks it was built under are still
        // installed. Being in a destructor, this also runs when an ASSERT or GTEST_SKIP leaves the
        // test early.
        ZpDestroyModuleInstance();
        ZpSetModuleFactory(nullptr);
        ZpSetModuleResourceHooks(ZpModuleResourceHooks());
        ZpEmbeddedResourcePack = ZpEmbeddedResourcePackData();
    }
};

// Index 1 is the first value: arguments set to 21 give 42.
int32_t doubleService(ZpModule*, ZpPluginArguments& arguments)
{
    return 2 * static_cast<int32_t>(arguments.GetValue(1));
}

// A windows module that records what its style services receive.
ZpString sStyleName;
int sStyleCalls = 0;
int sRegisterCalls = 0;
bool sRegisterEnable = false;
// The access functions installed by the windows test read and write this slot.
void* sWindowManagerValue = nullptr;

class TestWindowsModule : public ZpWindowsModule
{
public:
    int32_t CreateStyle(const ZpString& name) override
    {
        ++sStyleCalls;
        sStyleName = name;
        // Differs from the 0 and -1 that other service calls give, so the test can tell that the
        // style's own result is passed through.
        return 17;
    }
    void RegisterStyle(bool enable) override
    {
        ++sRegisterCalls;
        sRegisterEnable = enable;
    }
};

ZpModule* createTestWindowsModule()
{
    return new TestWindowsModule();
}

} // namespace

TEST(ZpLibrary, CpuFeaturesMatchTheProcessor)
{
    // The compiler's own processor detection is the independent reference for the library's flags.
    __builtin_cpu_init();
    ZpDetectCpuFeatures();
    EXPECT_EQ(ZpCpuHasSSE, __builtin_cpu_supports("sse") != 0);
    EXPECT_EQ(ZpCpuHasSSE2, __builtin_cpu_supports("sse2") != 0);
    EXPECT_EQ(ZpCpuHasSSE3, __builtin_cpu_supports("sse3") != 0);
    EXPECT_EQ(ZpCpuHasSSSE3, __builtin_cpu_supports("ssse3") != 0);
    EXPECT_EQ(ZpCpuHasSSE41, __builtin_cpu_supports("sse4.1") != 0);
    EXPECT_EQ(ZpCpuHasSSE42, __builtin_cpu_supports("sse4.2") != 0);
    // Cross-check with the kernel's list where there is one.
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line))
    {
        if (line.rfind("flags", 0) == 0)
        {
            // The added blank lets the last flag on the line match too. Searching with a blank on
            // both sides keeps a name from being found inside a longer one.
            const std::string flags = line + " ";
            EXPECT_EQ(ZpCpuHasSSE2, flags.find(" sse2 ") != std::string::npos);
            EXPECT_EQ(ZpCpuHasSSE41, flags.find(" sse4_1 ") != std::string::npos);
            EXPECT_EQ(ZpCpuHasSSSE3, flags.find(" ssse3 ") != std::string::npos);
            // The kernel repeats the list for each logical processor; one is enough.
            break;
        }
    }
}

TEST(ZpLibrary, RandomNumbersFollowTheLinearCongruence)
{
    // The classic C runtime generator seeded with 1 gives 41, 18467, 6334, 26500.
    const uint32_t saved = ZpRandomSeed;
    // With that generator's multiplier 214013 and increment 2531011, seed 1 becomes 2745024, whose
    // bits 16 to 30 are 41. Each call advances the shared seed, so the order of the four checks
    // matters.
    ZpRandomSeed = 1;
    EXPECT_EQ(ZpRandom(), 41);
    EXPECT_EQ(ZpRandom(), 18467);
    EXPECT_EQ(ZpRandom(), 6334);
    EXPECT_EQ(ZpRandom(), 26500);
    ZpRandomSeed = saved;
    // The tolerances allow for rounding only: near 4.3 neighbouring doubles are about 8.9e-16
    // apart, so 1e-15 permits one step, and near 523 they are about 1.1e-13 apart.
    EXPECT_NEAR(ZpLog10MinFrequency, 1.3010299956639813, 1e-15);
    EXPECT_NEAR(ZpLog10MaxFrequency, 4.301029995663981, 1e-15);
    EXPECT_NEAR(ZpNoteReferenceFrequency, 523.2511306011972, 1e-12);
}

TEST(ZpLibrary, ConcurrentFirstCallsMakeOneModule)
{
    ModuleScope scope;
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::vector<ZpModule*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            // Threads report in and spin until all eight have, so their calls start nearly
            // together and fall into the 20 ms sleep of TestModule's constructor.
            ++ready;
            while (ready < kThreads)
                std::this_thread::yield();
            // Each thread writes its own element and the vector is read after the joins, so no
            // lock is needed.
            seen[static_cast<size_t>(t)] = ZpEnsureModule();
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(sCreated.load(), 1);
    EXPECT_EQ(sInitialized.load(), 1);
    ASSERT_NE(seen[0], nullptr);
    for (ZpModule* m : seen)
        EXPECT_EQ(m, seen[0]);
    EXPECT_EQ(ZpModuleInstance.load(), seen[0]);
    // The path is this program's file, the title its name without extension.
    const ZpModule* module = seen[0];
    EXPECT_TRUE(ZpIsAbsolutePath(module->GetPath())) << u8(module->GetPath());
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(u8(module->GetTitle()).rfind("zp_tests_core", 0), 0u) << u8(module->GetTitle());
    EXPECT_EQ(module->GetPath().Find(u'\\'), -1);
    ZpDestroyModuleInstance();
    EXPECT_EQ(ZpModuleInstance.load(), nullptr);
}

namespace {

// A module whose start-up takes a while and tells when it has finished.
class SlowStartModule : public ZpModule
{
public:
    void Initialize() override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ZpModule::Initialize();
        // Set last, so true means the whole start-up has run. A module handed out too early would
        // show false.
        mInitialized = true;
    }
    std::atomic<bool> mInitialized{false};
};

} // namespace

TEST(ZpLibrary, FirstCallersArrivingDuringStartUpGetAnInitializedModule)
{
    ModuleScope scope;
    ZpSetModuleFactory([]() -> ZpModule* { return new SlowStartModule(); });
    // Callers arrive one after another while the first one's Initialize runs.
    constexpr int kThreads = 12;
    // -1 stays when no module was returned, 0 means it was handed out before its start-up ended, 1
    // means it was ready.
    std::vector<int> initialized(kThreads, -1);
    std::vector<std::string> paths(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            // Thread t waits 4 * t ms, from 0 to 44 ms, against the 30 ms sleep in Initialize.
            // Threads 1 to 7 (4 to 28 ms) should arrive during start-up and the last ones after
            // it.
            std::this_thread::sleep_for(std::chrono::milliseconds(4 * t));
            auto* module = static_cast<SlowStartModule*>(ZpEnsureModule());
            if (module == nullptr)
                return;
            initialized[static_cast<size_t>(t)] = module->mInitialized ? 1 : 0;
            paths[static_cast<size_t>(t)] = u8(module->GetPath());
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(initialized[static_cast<size_t>(t)], 1) << t;
        EXPECT_FALSE(paths[static_cast<size_t>(t)].empty()) << t;
    }
}

namespace {

// Asks for the module from its own Initialize, and from another thread meanwhile.
class ReentrantModule : public ZpModule
{
public:
    void Initialize() override
    {
        // This runs on the thread that is already building the module. The call has to return this
        // object; waiting for the start-up to finish would block forever, and building another
        // module would recurse.
        mEnsured = ZpEnsureModule();
        mCurrent = ZpGetCurrentModule();
        std::thread other([this] { mCurrentElsewhere = ZpGetCurrentModule(); });
        // Joining here keeps the start-up unfinished while the other thread asks.
        // ZpGetCurrentModule therefore must not wait for the start-up, or both threads would hang.
        other.join();
        ZpModule::Initialize();
    }
    ZpModule* mEnsured = nullptr;
    ZpModule* mCurrent = nullptr;
    // Starts as a non-null marker, so a null found later was written by the other thread and is
    // not just the initial value.
    ZpModule* mCurrentElsewhere = reinterpret_cast<ZpModule*>(1);
};

} // namespace

// The module's own start-up sees the module it initialises; other threads see none until it is
// published.
TEST(ZpLibrary, InitializeSeesItsOwnModule)
{
    ModuleScope scope;
    ZpSetModuleFactory([]() -> ZpModule* { return new ReentrantModule(); });
    auto* module = static_cast<ReentrantModule*>(ZpEnsureModule());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->mEnsured, module);
    EXPECT_EQ(module->mCurrent, module);
    EXPECT_EQ(module->mCurrentElsewhere, nullptr);
    EXPECT_EQ(ZpGetCurrentModule(), module);
}

namespace {

std::atomic<int> sFailingStarts{0};

// Its start-up fails the first time.
class FailingStartModule : public ZpModule
{
public:
    void Initialize() override
    {
        // The counter outlives the instances: the first attempt sees 0 and throws, the second sees
        // 1 and goes through, leaving 2.
        if (sFailingStarts++ == 0)
            ZpThrow("start-up failed");
        ZpModule::Initialize();
    }
};

} // namespace

// A module whose Initialize throws is never handed out; the next call makes a new one.
TEST(ZpLibrary, FailedStartUpPublishesNothing)
{
    ModuleScope scope;
    sFailingStarts = 0;
    ZpSetModuleFactory([]() -> ZpModule* { return new FailingStartModule(); });
    // The exception from Initialize does not reach the caller, who gets null instead.
    EXPECT_EQ(ZpEnsureModule(), nullptr);
    EXPECT_EQ(ZpModuleInstance.load(), nullptr);
    ZpModule* module = ZpEnsureModule();
    ASSERT_NE(module, nullptr);
    EXPECT_FALSE(module->GetPath().IsEmpty());
    EXPECT_EQ(sFailingStarts.load(), 2);
}

TEST(ZpLibrary, ServicesByName)
{
    ModuleScope scope;
    ZpModule* module = ZpEnsureModule();
    ASSERT_NE(module, nullptr);
    const ZpString folder("C:/plugins");
    // The argument carries the string's address as an integer, so folder has to outlive the calls
    // made with it.
    ZpPluginArguments arguments(kZpArgumentValue, reinterpret_cast<intptr_t>(&folder));
    sRegistered = 0;
    // The odd spelling shows that service names are matched without regard to case.
    EXPECT_EQ(module->CallService("zpREGISTERallPLUGINS", arguments), 0);
    EXPECT_EQ(sRegistered.load(), 1);
    EXPECT_EQ(u8(sRegisteredPath), "C:/plugins");
    // A null or untagged first value is the empty text.
    for (int32_t kind : {kZpArgumentValue, kZpArgumentEmpty})
    {
        // Preset to another text, so an empty path proves that the service ran and passed the
        // empty text on.
        sRegisteredPath = "unchanged";
        // The first round carries a null pointer under the value tag. The second carries a valid
        // pointer under the empty tag, which has to be ignored because of its tag.
        ZpPluginArguments other(kind, kind == kZpArgumentValue ? 0 : reinterpret_cast<intptr_t>(&folder));
        EXPECT_EQ(module->CallService("ZpRegisterAllPlugins", other), 0);
        EXPECT_EQ(u8(sRegisteredPath), "") << kind;
    }
    EXPECT_EQ(module->CallService("NoSuchService", arguments), -1);
    ASSERT_TRUE(module->AddService("ZpDouble", &doubleService));
    arguments.Set(kZpArgumentValue, 21);
    EXPECT_EQ(module->CallService("zpdouble", arguments), 42);
    // Fills the table from the services already present up to the limit. The repeated name is
    // accepted; only the full table makes the next AddService return false.
    for (int i = module->GetServiceCount(); i < ZpModule::kMaxServices; ++i)
        EXPECT_TRUE(module->AddService("Filler", &doubleService));
    EXPECT_FALSE(module->AddService("OneTooMany", &doubleService));

    ZpDynamicLibrary library;
    try
    {
        // With no library loaded the call throws, unlike a module's -1 for an unknown service.
        library.CallService("ZpDouble", arguments);
        FAIL() << "no exception";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(u8(e.GetMessage()), "Dynamic link library has not been loaded.");
    }
}

TEST(ZpLibrary, WindowsServicesReadTheFirstValue)
{
    // Does by hand what ModuleScope does elsewhere, with the windows factory in place of the
    // TestModule one.
    ZpDestroyModuleInstance();
    ZpSetModuleFactory(&createTestWindowsModule);
    ZpWindowManagerAccess access;
    access.get = [] { return sWindowManagerValue; };
    access.set = [](void* windows) { sWindowManagerValue = windows; };
    ZpSetWindowManagerAccess(access);
    ZpModule* module = ZpEnsureModule();
    ASSERT_NE(module, nullptr);

    const ZpString style("Dark");
    int manager = 0;
    // The int only lends a recognisable address; the test compares the pointer and does not read
    // through it.
    ZpPluginArguments configuration(kZpArgumentValue, reinterpret_cast<intptr_t>(&manager));
    EXPECT_EQ(module->CallService("ZpWindowsConfiguration", configuration), 0);
    EXPECT_EQ(sWindowManagerValue, &manager);
    // Carries no value. The three services below take that as a null window manager, an empty
    // style name and false.
    ZpPluginArguments none;
    EXPECT_EQ(module->CallService("zpwindowsconfiguration", none), 0);
    EXPECT_EQ(sWindowManagerValue, nullptr);

    ZpPluginArguments named(kZpArgumentValue, reinterpret_cast<intptr_t>(&style));
    EXPECT_EQ(module->CallService("ZpWindowsCreateStyle", named), 17);
    EXPECT_EQ(u8(sStyleName), "Dark");
    EXPECT_EQ(module->CallService("ZpWindowsCreateStyle", none), 17);
    EXPECT_EQ(u8(sStyleName), "");
    EXPECT_EQ(sStyleCalls, 2);

    // This service reads the value as a flag: the string's address is merely non-zero and so
    // counts as true.
    EXPECT_EQ(module->CallService("ZpWindowsRegisterStyle", named), 0);
    EXPECT_TRUE(sRegisterEnable);
    EXPECT_EQ(module->CallService("ZpWindowsRegisterStyle", none), 0);
    EXPECT_FALSE(sRegisterEnable);
    EXPECT_EQ(sRegisterCalls, 2);

    ZpDestroyModuleInstance();
    ZpSetModuleFactory(nullptr);
    ZpSetWindowManagerAccess(ZpWindowManagerAccess());
}

TEST(ZpLibrary, InitializeHandsOverOnlyBeforeTheModuleExists)
{
    ModuleScope scope;
    const ZpAllocatorHooks saved = ZpHooks;
    ZpLock sharedLock;
    ZpAllocatorHooks theirs = saved; // same heap, different record
    ZpLibraryInitBlock block{&theirs, &sharedLock, ZpString("C:/host/library.dll")};
    ZpModule* module = ZpLibraryInitialize(&block);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(ZpGetEventLock(), &sharedLock);
    EXPECT_EQ(sInitialized.load(), 1);
    // A second call changes nothing and initialises nothing again.
    ZpLock otherLock;
    ZpAllocatorHooks broken = saved;
    // Makes a wrongly accepted second block visible: ZpHooks.Allocate would then be null instead
    // of the saved function.
    broken.Allocate = nullptr;
    ZpLibraryInitBlock second{&broken, &otherLock, ZpString("x")};
    EXPECT_EQ(ZpLibraryInitialize(&second), module);
    EXPECT_EQ(ZpGetEventLock(), &sharedLock);
    EXPECT_EQ(ZpHooks.Allocate, saved.Allocate);
    EXPECT_EQ(sInitialized.load(), 1);
    // scope was declared first and is destroyed last, after sharedLock. The module and the global
    // pointer to that lock therefore have to go here, while the lock still exists.
    ZpDestroyModuleInstance();
    ZpEventLock = nullptr;
    ZpHooks = saved;
}

namespace {

// Records the loads instead of parsing anything. Either kind of load clears the empty flag, which
// is what the isEmpty hook reports.
struct FakeResources
{
    bool empty = true;
    int memoryLoads = 0;
    std::vector<std::string> files;
};

// Points at the newest object without owning it. The destroy hook deletes the object and leaves
// this pointer as it is, so it may be read only while the module exists.
FakeResources* sLastResources = nullptr;

ZpModuleResourceHooks fakeResourceHooks()
{
    ZpModuleResourceHooks hooks;
    // The hooks pass resources as void pointers, so the other four have to cast back to exactly
    // the type created here.
    hooks.create = []() -> void* {
        sLastResources = new FakeResources();
        return sLastResources;
    };
    hooks.destroy = [](void* r) { delete static_cast<FakeResources*>(r); };
    hooks.loadFromMemory = [](void* r, const uint8_t*, int32_t) {
        auto* res = static_cast<FakeResources*>(r);
        ++res->memoryLoads;
        res->empty = false;
    };
    hooks.loadFromFile = [](void* r, const ZpString& path) {
        auto* res = static_cast<FakeResources*>(r);
        res->files.push_back(u8(path));
        res->empty = false;
    };
    hooks.isEmpty = [](void* r) { return static_cast<FakeResources*>(r)->empty; };
    return hooks;
}

} // namespace

// The core knows no resource format: a module has resources only when a layer above registered
// its default hooks; hooks chosen for the module win over the default until they are reset.
TEST(ZpLibrary, ResourceHooksRegisteredByTheLayerAbove)
{
    ModuleScope scope;
    // A default-constructed record registers nothing, hence the null resources below.
    ZpSetDefaultModuleResourceHooks(ZpModuleResourceHooks());
    ZpModule* module = ZpEnsureModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->GetResources(), nullptr);
    ZpDestroyModuleInstance();

    ZpSetDefaultModuleResourceHooks(fakeResourceHooks());
    sLastResources = nullptr;
    module = ZpEnsureModule();
    EXPECT_NE(module->GetResources(), nullptr);
    EXPECT_EQ(module->GetResources(), sLastResources);
    ZpDestroyModuleInstance();

    // Registers the real resource library as default again, replacing the fake default. The last
    // part of this test relies on it, and ModuleScope would not restore it.
    ZpRegisterModuleResources();
    // The chosen hooks are set while a different default is registered, so getting the fake object
    // shows which of the two wins.
    ZpSetModuleResourceHooks(fakeResourceHooks());
    sLastResources = nullptr;
    module = ZpEnsureModule();
    EXPECT_EQ(module->GetResources(), sLastResources);
    ZpDestroyModuleInstance();
    ZpSetModuleResourceHooks(ZpModuleResourceHooks()); // back to the registered default
    module = ZpEnsureModule();
    ASSERT_NE(ZpGetModuleResourceLibrary(module), nullptr);
    EXPECT_EQ(ZpGetModuleResourceLibrary(module)->GetResourceCount(), 0);
    ZpDestroyModuleInstance();
}

TEST(ZpLibrary, ResourcesFromEmbeddedPackElseFromTheFileBeside)
{
    ModuleScope scope;
    ZpSetModuleResourceHooks(fakeResourceHooks());
    // A pack file named like the program beside it.
    ZpModule* probe = ZpEnsureModule();
    ASSERT_NE(probe, nullptr);
    const ZpString packPath = ZpChangeExtension(probe->GetPath(), "zprf");
    ZpDestroyModuleInstance();
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a module looks for it.
        std::ofstream(native(packPath)) << "pack";
    }

    ZpModule* module = ZpEnsureModule();
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(sLastResources->files.size(), 1u);
    EXPECT_EQ(sLastResources->files[0], u8(packPath));
    ZpDestroyModuleInstance();

    // Static storage keeps the bytes alive until ModuleScope clears the embedded record, which
    // happens after the test's locals are gone.
    static const uint8_t kPack[4] = {1, 2, 3, 4};
    ZpEmbeddedResourcePack = ZpEmbeddedResourcePackData{kPack, 4};
    module = ZpEnsureModule();
    ASSERT_NE(module, nullptr);
    EXPECT_GE(sLastResources->memoryLoads, 1);
    // The file still lies beside the program, so an empty list shows that the embedded pack was
    // used in its place.
    EXPECT_TRUE(sLastResources->files.empty());
    ZpDestroyModuleInstance();
    fs::remove(native(packPath));
}

TEST(ZpLibrary, LastInstanceStopsInstanceThreads)
{
    class Loop : public ZpThread
    {
    public:
        // The thread has to end while the Loop part still exists. In the base destructor the
        // Thread override would already be gone.
        ~Loop() override { Stop(); }

    protected:
        int32_t Thread() override
        {
            // Ends only on a stop request, so a vanished thread was stopped and did not simply
            // finish.
            while (!IsStopRequested())
                WaitForWakeUp(1000);
            return 0;
        }
    };
    ModuleScope scope;
    ZpModule* module = ZpEnsureModule();
    ASSERT_NE(module, nullptr);
    Loop loop;
    loop.SetStopWithLastInstance(true);
    loop.Start();
    // The count goes 2, 1, 0. The first release leaves one instance and the thread running; the
    // second reaches 0, and the thread has ended by the time the call returns.
    module->AddInstance();
    module->AddInstance();
    module->ReleaseInstance();
    EXPECT_TRUE(loop.HasSystemThread());
    module->ReleaseInstance();
    EXPECT_FALSE(loop.HasSystemThread());
    EXPECT_EQ(module->GetInstanceCount(), 0);
}

TEST(ZpLibrary, SocketsStartOnDemand)
{
    // A repeated call has to report success as well.
    EXPECT_TRUE(ZpEnsureSockets());
    EXPECT_TRUE(ZpEnsureSockets());
}

// ---------------------------------------------------------------- data folder

namespace {

// Gives each test its own user data folder and a module separate from the shared instance. The
// older product folder lies directly in the data folder, the current one inside a maker folder
// there. GetDataPath carries files from one to the other as a side effect, so some tests call it
// and ignore its result.
class ZpDataPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::random_device device;
        mAppData = ZpJoinPath(ZpGetSystemPath(kZpTemporaryFolder),
                              ZpString::FromUTF8("zp_appdata_" + std::to_string(device())));
        ZpCreatePath(mAppData);
        // Has to be in place before GetDataPath is called, or the tests would work on the user's
        // real data.
        ZpSetSystemPathOverride(kZpUserAppData, mAppData);
        mModule.SetTitle("ZpEqualizer");
    }
    void TearDown() override
    {
        ZpSetSystemPathOverride(kZpUserAppData, "");
        std::error_code ignored;
        // With an error code the removal does not throw, so a file that cannot be deleted does not
        // fail the test.
        fs::remove_all(native(mAppData), ignored);
    }

    fs::path At(const char* relative) const { return native(ZpJoinPath(mAppData, relative)); }
    void Write(const char* relative, const std::string& content, int ageSeconds = 0) const
    {
        fs::create_directories(At(relative).parent_path());
        {
            // The stream lives in its own block so that it is flushed and closed before the time
            // is set; a later flush would make the file look new again. An age of 0 keeps the time
            // of writing.
            std::ofstream out(At(relative), std::ios::binary);
            out << content;
        }
        if (ageSeconds != 0)
            fs::last_write_time(At(relative), fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
    }
    std::string Read(const char* relative) const
    {
        std::ifstream in(At(relative), std::ios::binary);
        // A missing file reads as empty, so comparing with non-empty content also proves that the
        // file exists.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    ZpString mAppData;
    ZpModule mModule;
};

} // namespace

TEST_F(ZpDataPathTest, FreshFolderIsCreated)
{
    const ZpString path = mModule.GetDataPath();
    EXPECT_EQ(u8(path), u8(mAppData) + "/Zephane/ZpEqualizer");
    EXPECT_TRUE(fs::is_directory(native(path)));
}

TEST_F(ZpDataPathTest, OlderFolderIsMoved)
{
    Write("ZpEqualizer/GlobalConfiguration.xml", "<config/>");
    Write("ZpEqualizer/sub/Main.winstate", "w");
    mModule.GetDataPath();
    EXPECT_FALSE(fs::exists(At("ZpEqualizer")));
    EXPECT_EQ(Read("Zephane/ZpEqualizer/GlobalConfiguration.xml"), "<config/>");
    EXPECT_EQ(Read("Zephane/ZpEqualizer/sub/Main.winstate"), "w");
}

TEST_F(ZpDataPathTest, MergeKeepsNewerFilesAndRemovesOldFolderAfterCompleteCopy)
{
    // The modification time decides per file. The old Style.cfg is an hour older than its
    // counterpart and loses; the old Main.winstate is two hours newer and wins. Preset.xml has no
    // counterpart and is simply carried over.
    Write("ZpEqualizer/Style.cfg", "old style", 3600);
    Write("ZpEqualizer/Main.winstate", "newer state", 0);
    Write("ZpEqualizer/extra/Preset.xml", "preset", 0);
    Write("Zephane/ZpEqualizer/Style.cfg", "new style", 0);
    Write("Zephane/ZpEqualizer/Main.winstate", "stale state", 7200);
    mModule.GetDataPath();
    EXPECT_EQ(Read("Zephane/ZpEqualizer/Style.cfg"), "new style");       // newer one kept
    EXPECT_EQ(Read("Zephane/ZpEqualizer/Main.winstate"), "newer state"); // older one replaced
    EXPECT_EQ(Read("Zephane/ZpEqualizer/extra/Preset.xml"), "preset");
    EXPECT_FALSE(fs::exists(At("ZpEqualizer")));
}

TEST_F(ZpDataPathTest, ForeignOrEnclosingFoldersAreLeftAlone)
{
    // A folder of the same name that is not this product's.
    Write("ZpEqualizer/readme.txt", "someone else's");
    mModule.GetDataPath();
    EXPECT_EQ(Read("ZpEqualizer/readme.txt"), "someone else's");
    // The new folder is still created, but nothing from the foreign one is copied into it.
    EXPECT_TRUE(fs::is_directory(At("Zephane/ZpEqualizer")));
    EXPECT_TRUE(fs::is_empty(At("Zephane/ZpEqualizer")));

    // A product titled like the maker: the old place holds the new one.
    ZpModule maker;
    // With this title the new folder lies inside the old one, so moving would put a folder into
    // itself. The configuration file has a name that is moved in the test above, yet here it has
    // to stay.
    maker.SetTitle("Zephane");
    Write("Zephane/GlobalConfiguration.xml", "maker config");
    const ZpString path = maker.GetDataPath();
    EXPECT_EQ(u8(path), u8(mAppData) + "/Zephane/Zephane");
    EXPECT_EQ(Read("Zephane/GlobalConfiguration.xml"), "maker config");
    EXPECT_EQ(Read("Zephane/ZpEqualizer/../GlobalConfiguration.xml"), "maker config");
}

TEST_F(ZpDataPathTest, IncompleteCopyKeepsTheOldFolder)
{
    Write("ZpEqualizer/Style.cfg", "old style", 3600);
    Write("Zephane/ZpEqualizer/Other.winstate", "x");
    std::error_code error;
    // The link leads back to the enclosing data folder, so following it while copying would run in
    // a circle.
    fs::create_directory_symlink(native(mAppData), At("ZpEqualizer/loop"), error);
    // Windows, for example, can refuse symbolic links to an account without the right to create
    // them.
    if (error)
        GTEST_SKIP() << "symbolic links cannot be created here";
    mModule.GetDataPath();
    EXPECT_EQ(Read("Zephane/ZpEqualizer/Style.cfg"), "old style");
    EXPECT_EQ(Read("ZpEqualizer/Style.cfg"), "old style"); // not deleted: the link was not copied
    EXPECT_TRUE(fs::is_symlink(At("ZpEqualizer/loop")));
}

// The module's own resources: a pack made by an independent writer (Python), embedded or beside
// the program.
TEST(ZpLibrary, ResourcePackEmbeddedOrBeside)
{
    ModuleScope scope;
    const char* data = std::getenv("ZP_TEST_DATA");
    if (data == nullptr)
        GTEST_SKIP() << "ZP_TEST_DATA not set";
    const ZpString packFile = ZpJoinPath(ZpString::FromUTF8(data), "io/pack_python.zprf");
    std::ifstream in(native(ZpNormalizePath(packFile)), std::ios::binary);
    ASSERT_TRUE(in.good()) << u8(packFile);
    // The embedded record points into this vector. Being static, it outlives ModuleScope, which
    // clears the record even when an ASSERT returns early; assign replaces the content if the test
    // is repeated.
    static std::vector<uint8_t> bytes;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(bytes.empty());

    // Nothing embedded, nothing beside: empty resources, and the module works.
    ZpModule* module = ZpEnsureModule();
    ASSERT_NE(module, nullptr);
    ASSERT_NE(ZpGetModuleResourceLibrary(module), nullptr);
    EXPECT_EQ(ZpGetModuleResourceLibrary(module)->GetResourceCount(), 0);
    const ZpString beside = ZpChangeExtension(module->GetPath(), "zprf");
    ZpDestroyModuleInstance();

    ZpEmbeddedResourcePack = ZpEmbeddedResourcePackData{bytes.data(), static_cast<int32_t>(bytes.size())};
    module = ZpEnsureModule();
    ASSERT_NE(module, nullptr);
    // The count from the embedded pack is the reference for the same pack read from a file below.
    const int32_t count = ZpGetModuleResourceLibrary(module)->GetResourceCount();
    EXPECT_GT(count, 0);
    ZpDestroyModuleInstance();
    // Cleared because an embedded pack would be used in place of the file beside the program.
    ZpEmbeddedResourcePack = ZpEmbeddedResourcePackData();

    fs::copy_file(native(ZpNormalizePath(packFile)), native(beside), fs::copy_options::overwrite_existing);
    module = ZpEnsureModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(ZpGetModuleResourceLibrary(module)->GetResourceCount(), count);
    ZpDestroyModuleInstance();

    // A malformed pack beside the program: the module exists, with empty resources.
    {
        // Opening for output truncates the file, so nothing of the valid pack copied before
        // remains.
        std::ofstream(native(beside), std::ios::binary) << "not a pack";
    }
    module = ZpEnsureModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(ZpGetModuleResourceLibrary(module)->GetResourceCount(), 0);
    ZpDestroyModuleInstance();
    // A pack left here would be picked up by modules in later tests and runs, including the checks
    // that expect no resources.
    fs::remove(native(beside));
}
