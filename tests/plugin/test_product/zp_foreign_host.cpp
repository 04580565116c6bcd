// A second, separately built host: it declares the plug-in interfaces itself (nothing from
// platform/ or the library), as every real host does, loads a plug-in file through both entries
// and processes one block each way. Built natively under the sanitizers, it shows that the
// plug-in's own checks accept objects of a host whose interface types are not the plug-in's.
//
//   zp_foreign_host PLUGIN.so
// Exit code 0 when both interfaces loaded, processed and unloaded cleanly.
#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace foreign {

// The interface types have external linkage: for a type local to this file the optimiser knows
// every implementation (none of the plug-in's) and would turn calls into pure-virtual calls.

using tresult = std::int32_t;
using uint32 = std::uint32_t;
using int32 = std::int32_t;
using TUID = char[16];
// Where this host checks a result it compares with kResultOk alone, so any other value, positive
// or negative, counts as a refusal.
constexpr tresult kResultOk = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kNoInterface = -1;

// Ids in the byte order of this platform: the four words big-endian.
struct Id
{
    unsigned char bytes[16];
    // Shifting the bytes out makes the layout independent of the machine's own word order:
    // 0xE831FF31 is stored as E8 31 FF 31, whereas copying the word on a little-endian machine
    // would store 31 FF 31 E8 and no id would match.
    constexpr Id(uint32 a, uint32 b, uint32 c, uint32 d)
        : bytes{static_cast<unsigned char>(a >> 24), static_cast<unsigned char>(a >> 16),
                static_cast<unsigned char>(a >> 8),  static_cast<unsigned char>(a),
                static_cast<unsigned char>(b >> 24), static_cast<unsigned char>(b >> 16),
                static_cast<unsigned char>(b >> 8),  static_cast<unsigned char>(b),
                static_cast<unsigned char>(c >> 24), static_cast<unsigned char>(c >> 16),
                static_cast<unsigned char>(c >> 8),  static_cast<unsigned char>(c),
                static_cast<unsigned char>(d >> 24), static_cast<unsigned char>(d >> 16),
                static_cast<unsigned char>(d >> 8),  static_cast<unsigned char>(d)}
    {
    }
    const char* data() const { return reinterpret_cast<const char*>(bytes); }
    // Compares exactly 16 bytes. Ids are not strings: kFUnknownId starts with eight zero bytes, so
    // a string comparison would stop at once.
    bool is(const char* other) const { return std::memcmp(bytes, other, 16) == 0; }
};

constexpr Id kFUnknownId{0x00000000, 0x00000000, 0xC0000000, 0x00000046};
constexpr Id kComponentId{0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802};
constexpr Id kAudioProcessorId{0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D};
constexpr Id kEditControllerId{0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E};
constexpr Id kHostApplicationId{0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5};
constexpr Id kParameterChangesId{0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D};
constexpr Id kParamValueQueueId{0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA};
constexpr Id kEventListId{0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44};

// The declaration order of the virtual methods is the binary contract, because calls across the
// library boundary go by position in the virtual table. The destructor is protected and not
// virtual: a virtual one would take up table entries and shift the methods of every derived
// interface.
class Unknown
{
public:
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;

protected:
    ~Unknown() = default;
};

struct FactoryInfo
{
    char vendor[64], url[256], email[128];
    int32 flags;
};
// Filled in by the plug-in inside the caller's memory, so sizes and order must match on both
// sides: 16 + 4 + 32 + 64 = 116 bytes, with no padding.
struct ClassInfo
{
    TUID cid;
    int32 cardinality;
    char category[32];
    char name[64];
};

class Factory : public Unknown
{
public:
    virtual tresult getFactoryInfo(FactoryInfo* info) = 0;
    virtual int32 countClasses() = 0;
    virtual tresult getClassInfo(int32 index, ClassInfo* info) = 0;
    // On success obj holds a pointer to the interface named by iid, along with a reference that
    // the caller has to release.
    virtual tresult createInstance(const char* cid, const char* iid, void** obj) = 0;

protected:
    ~Factory() = default;
};

// Methods this host does not call still have to stand here, since they hold their places in the
// table. With the three of Unknown in front, setActive is the twelfth entry; dropping
// getRoutingInfo would make that call land on another method.
class Component : public Unknown
{
public:
    virtual tresult initialize(Unknown* context) = 0;
    virtual tresult terminate() = 0;
    virtual tresult getControllerClassId(TUID id) = 0;
    virtual tresult setIoMode(int32 mode) = 0;
    virtual int32 getBusCount(int32 type, int32 dir) = 0;
    virtual tresult getBusInfo(int32 type, int32 dir, int32 index, void* info) = 0;
    virtual tresult getRoutingInfo(void* in, void* out) = 0;
    virtual tresult activateBus(int32 type, int32 dir, int32 index, std::uint8_t state) = 0;
    virtual tresult setActive(std::uint8_t state) = 0;
    virtual tresult setState(Unknown* stream) = 0;
    virtual tresult getState(Unknown* stream) = 0;

protected:
    ~Component() = default;
};

// The double needs 8-byte alignment on common 64-bit platforms, so four bytes of padding follow
// the three integers and sampleRate sits at offset 16.
struct ProcessSetup
{
    int32 processMode, sampleSize, maxSamples;
    double sampleRate;
};
// One bus of a block: channels points to numChannels sample pointers, and all of that memory
// belongs to the host.
struct BusBuffers
{
    int32 numChannels;
    std::uint64_t silenceFlags;
    float** channels;
};
class ParameterChanges;
class EventList;
// Member order matters twice: the plug-in reads by offset, and processVst3 fills the structure by
// position.
struct ProcessData
{
    int32 processMode, sampleSize, numSamples, numInputs, numOutputs;
    BusBuffers* inputs;
    BusBuffers* outputs;
    ParameterChanges* inputChanges;
    ParameterChanges* outputChanges;
    EventList* inputEvents;
    EventList* outputEvents;
    void* context;
};

class AudioProcessor : public Unknown
{
public:
    virtual tresult setBusArrangements(std::uint64_t* in, int32 nIn, std::uint64_t* out, int32 nOut) = 0;
    virtual tresult getBusArrangement(int32 dir, int32 index, std::uint64_t& arrangement) = 0;
    virtual tresult canProcessSampleSize(int32 size) = 0;
    virtual uint32 getLatencySamples() = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(std::uint8_t state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32 getTailSamples() = 0;

protected:
    ~AudioProcessor() = default;
};

// The three texts take 256 bytes each, which puts stepCount at 772 and defaultValue at 776,
// already a multiple of 8; the whole is 792 bytes without padding.
struct ParameterInfo
{
    uint32 id;
    char16_t title[128], shortTitle[128], units[128];
    int32 stepCount;
    double defaultValue;
    int32 unitId, flags;
};

// The table is declared as far as getParameterInfo, the last entry called here. Entries that a
// plug-in has after it do not move the earlier ones.
class EditController : public Unknown
{
public:
    virtual tresult initialize(Unknown* context) = 0;
    virtual tresult terminate() = 0;
    virtual tresult setComponentState(Unknown* state) = 0;
    virtual tresult setState(Unknown* state) = 0;
    virtual tresult getState(Unknown* state) = 0;
    virtual int32 getParameterCount() = 0;
    virtual tresult getParameterInfo(int32 index, ParameterInfo& info) = 0;

protected:
    ~EditController() = default;
};

// Host objects live on the host's stack: reference counts are answered but never free anything.
template <class Base>
class HostObject : public Base
{
public:
    explicit HostObject(const Id& id)
        : mId(id)
    {
    }
    // Answers for its own interface and for the common base id with the same pointer. No count is
    // raised, because the lifetime is that of the enclosing scope; obj is cleared on refusal so
    // that the caller never keeps an old pointer.
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (mId.is(iid) || kFUnknownId.is(iid))
        {
            *obj = static_cast<Base*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // A constant non-zero count: no sequence of calls can make the object delete itself, which
    // would be fatal for one on the stack. The owner must therefore keep it alive as long as the
    // plug-in may use it.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

protected:
    ~HostObject() = default;

private:
    Id mId;
};

// The pure interface is kept apart from its implementation so that HostObject can derive from it
// and supply the three Unknown methods without disturbing the table order.
class HostApplicationBase : public Unknown
{
public:
    virtual tresult getName(char16_t name[128]) = 0;
    virtual tresult createInstance(const char* cid, const char* iid, void** obj) = 0;

protected:
    ~HostApplicationBase() = default;
};

class HostApplication final : public HostObject<HostApplicationBase>
{
public:
    HostApplication()
        : HostObject(kHostApplicationId)
    {
    }
    tresult getName(char16_t name[128]) override
    {
        const char16_t text[] = u"foreign host";
        // The size includes the terminating zero: 13 units, 26 bytes, of the 128 units the caller
        // provides.
        std::memcpy(name, text, sizeof text);
        return kResultOk;
    }
    // This host makes no objects for the plug-in; whatever is asked for, the answer is a refusal
    // and a null pointer.
    tresult createInstance(const char*, const char*, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }
};

class ParamValueQueueBase : public Unknown
{
public:
    virtual uint32 getParameterId() = 0;
    virtual int32 getPointCount() = 0;
    virtual tresult getPoint(int32 index, int32& offset, double& value) = 0;
    virtual tresult addPoint(int32 offset, double value, int32& index) = 0;

protected:
    ~ParamValueQueueBase() = default;
};

// The points of one parameter within a block, kept in the order they were added; nothing sorts
// them by offset.
class ParamValueQueue final : public HostObject<ParamValueQueueBase>
{
public:
    ParamValueQueue()
        : HostObject(kParamValueQueueId)
    {
    }
    uint32 getParameterId() override { return mParameter; }
    int32 getPointCount() override { return static_cast<int32>(mPoints.size()); }
    tresult getPoint(int32 index, int32& offset, double& value) override
    {
        // An index out of range leaves offset and value untouched, so the caller has to look at
        // the result first.
        if (index < 0 || index >= getPointCount())
            return kResultFalse;
        offset = mPoints[static_cast<size_t>(index)].first;
        value = mPoints[static_cast<size_t>(index)].second;
        return kResultOk;
    }
    tresult addPoint(int32 offset, double value, int32& index) override
    {
        // Taken before the vector grows, so it is the position of the new point: 0 for the first,
        // 1 for the second.
        index = getPointCount();
        mPoints.emplace_back(offset, value);
        return kResultOk;
    }

    uint32 mParameter = 0;
    std::vector<std::pair<int32, double>> mPoints;
};

class ParameterChanges : public Unknown
{
public:
    virtual int32 getParameterCount() = 0;
    virtual ParamValueQueueBase* getParameterData(int32 index) = 0;
    virtual ParamValueQueueBase* addParameterData(const uint32& id, int32& index) = 0;

protected:
    ~ParameterChanges() = default;
};

// The queues sit in a fixed array because the plug-in holds plain pointers to them; a growing
// vector would move them and leave those pointers dangling.
class ParameterList final : public HostObject<ParameterChanges>
{
public:
    ParameterList()
        : HostObject(kParameterChangesId)
    {
    }
    int32 getParameterCount() override { return mUsed; }
    ParamValueQueueBase* getParameterData(int32 index) override
    {
        return index >= 0 && index < mUsed ? &mQueues[index] : nullptr;
    }
    ParamValueQueueBase* addParameterData(const uint32& id, int32& index) override
    {
        // The output argument doubles as loop counter, so on a match it already holds the queue's
        // index. Asking twice for one id gives the same queue instead of a duplicate.
        for (index = 0; index < mUsed; ++index)
            if (mQueues[index].mParameter == id)
                return &mQueues[index];
        // Room for eight different parameters; a ninth id gets a null pointer.
        if (mUsed == kQueues)
            return nullptr;
        mQueues[mUsed].mParameter = id;
        index = mUsed;
        return &mQueues[mUsed++];
    }

private:
    static constexpr int32 kQueues = 8;
    ParamValueQueue mQueues[kQueues];
    int32 mUsed = 0;
};

class EventList : public Unknown
{
public:
    virtual int32 getEventCount() = 0;
    virtual tresult getEvent(int32 index, void* event) = 0;
    virtual tresult addEvent(void* event) = 0;

protected:
    ~EventList() = default;
};

// An event list that stays empty: reading finds nothing, and events the plug-in adds are accepted
// and dropped.
class Events final : public HostObject<EventList>
{
public:
    Events()
        : HostObject(kEventListId)
    {
    }
    int32 getEventCount() override { return 0; }
    tresult getEvent(int32, void*) override { return kResultFalse; }
    tresult addEvent(void*) override { return kResultOk; }
};

// VST 2: the plain structure and the host callback.
struct Effect;
using HostCallback = std::intptr_t (*)(Effect*, int32, int32, std::intptr_t, void*, float);
// Shared memory between host and plug-in: the host reads the counts and calls through the function
// pointers at these offsets, so fields must not be reordered or resized.
struct Effect
{
    int32 magic;
    std::intptr_t (*dispatcher)(Effect*, int32, int32, std::intptr_t, void*, float);
    void (*process)(Effect*, float**, float**, int32);
    void (*setParameter)(Effect*, int32, float);
    float (*getParameter)(Effect*, int32);
    int32 numPrograms, numParams, numInputs, numOutputs, flags;
    std::intptr_t resvd1, resvd2;
    int32 initialDelay, realQualities, offQualities;
    float ioRatio;
    void* object;
    void* user;
    int32 uniqueId, version;
    void (*processReplacing)(Effect*, float**, float**, int32);
    void (*processDoubleReplacing)(Effect*, double**, double**, int32);
    char future[56];
};

// Uses no state and ignores the effect pointer, so it can answer even while VSTPluginMain is still
// running. Opcodes other than 1 get 0.
static std::intptr_t hostCallback(Effect*, int32 opcode, int32, std::intptr_t, void*, float)
{
    return opcode == 1 ? 2400 : 0; // the host's interface version
}

// Serves as the announced block size, the length of the buffers and the frame count of the call,
// which must agree. It also has to exceed the plug-in's latency: a delay of 32 samples leaves 224
// that can carry signal.
constexpr int32 kFrames = 256;

// Returns false in every case, so that callers can report and give up in one expression.
static bool fail(const char* what)
{
    std::fprintf(stderr, "foreign host: %s\n", what);
    return false;
}

// A constant input: after the plug-in's latency the output must carry signal, and every sample
// must be finite.
static bool checkOutput(const std::vector<std::vector<float>>& out, const char* iface)
{
    bool signal = false;
    for (const std::vector<float>& channel : out)
        for (float s : channel)
        {
            if (!std::isfinite(s))
                return fail("non-finite output");
            // One non-zero sample in any channel is enough, so a single silent channel passes.
            // Without output channels the loop never runs and the result is a silent output.
            signal = signal || s != 0.0f;
        }
    if (!signal)
        return fail("silent output");
    std::printf("%s: processed %d frames\n", iface, kFrames);
    return true;
}

// Takes the effect through its whole life in order: open, sample rate and block size, resume,
// process, suspend, close. The format is set while the effect is still suspended.
static bool runVst2(void* library)
{
    auto entry = reinterpret_cast<Effect* (*)(HostCallback)>(dlsym(library, "VSTPluginMain"));
    if (entry == nullptr)
        return fail("no VSTPluginMain");
    Effect* effect = entry(&hostCallback);
    // The magic number is compared before any function pointer in the structure is used.
    if (effect == nullptr || effect->magic != 0x56737450)
        return fail("VSTPluginMain gave no effect");
    effect->dispatcher(effect, 0, 0, 0, nullptr, 0);         // open
    // The rate travels in the last, floating-point argument, while the block size below goes in
    // the integer value argument.
    effect->dispatcher(effect, 10, 0, 0, nullptr, 48000.0f); // sample rate
    effect->dispatcher(effect, 11, 0, kFrames, nullptr, 0);  // block size
    effect->dispatcher(effect, 12, 0, 1, nullptr, 0);        // resume
    // Sized from the effect's own channel counts. The vectors are not resized afterwards, so the
    // pointers collected from them stay valid for the call.
    std::vector<std::vector<float>> in(static_cast<size_t>(effect->numInputs), std::vector<float>(kFrames, 0.5f));
    std::vector<std::vector<float>> out(static_cast<size_t>(effect->numOutputs), std::vector<float>(kFrames, 0.0f));
    std::vector<float*> inPtrs, outPtrs;
    for (std::vector<float>& c : in)
        inPtrs.push_back(c.data());
    for (std::vector<float>& c : out)
        outPtrs.push_back(c.data());
    effect->processReplacing(effect, inPtrs.data(), outPtrs.data(), kFrames);
    effect->dispatcher(effect, 12, 0, 0, nullptr, 0); // suspend
    effect->dispatcher(effect, 1, 0, 0, nullptr, 0);  // close
    // Reads the host's own buffers only; the effect is not touched again once it has been closed.
    return checkOutput(out, "VST 2");
}

// Borrows its three pointers: the references stay with runVst3, which releases them. The
// controller may be null, in which case no automation is sent.
static bool processVst3(Component* component, AudioProcessor* processor, EditController* controller)
{
    ProcessSetup setup{0, 0, kFrames, 48000.0};
    if (processor->setupProcessing(setup) != kResultOk)
        return fail("setupProcessing refused");
    std::vector<int32> channels[2];
    for (int32 dir = 0; dir < 2; ++dir)
        for (int32 b = 0; b < component->getBusCount(0, dir); ++b)
        {
            component->activateBus(0, dir, b, 1);
            std::uint64_t arrangement = 0;
            processor->getBusArrangement(dir, b, arrangement);
            // An arrangement is a bit mask with one bit per speaker, so counting the bits gives
            // the channels: 0x3 is two. If the call writes nothing, the zero set above yields a
            // bus without channels.
            channels[dir].push_back(static_cast<int32>(__builtin_popcountll(arrangement)));
        }
    // Comes after the setup and the bus activation, which belong to the inactive state.
    if (component->setActive(1) != kResultOk)
        return fail("setActive refused");
    processor->setProcessing(1);

    std::vector<std::vector<float>> samples[2];
    std::vector<std::vector<float*>> pointers[2];
    std::vector<BusBuffers> buses[2];
    // Two passes for each direction: first all sample buffers are created, then their addresses
    // are taken, so no list grows after a pointer into it has been handed out.
    for (int32 dir = 0; dir < 2; ++dir)
    {
        for (int32 n : channels[dir])
        {
            pointers[dir].emplace_back();
            for (int32 c = 0; c < n; ++c)
                samples[dir].emplace_back(kFrames, dir == 0 ? 0.5f : 0.0f);
        }
        // Runs on across the buses, since the samples lie in one flat list: with buses of two and
        // one channels, the first takes buffers 0 and 1 and the second takes buffer 2.
        size_t next = 0;
        for (size_t b = 0; b < channels[dir].size(); ++b)
        {
            for (int32 c = 0; c < channels[dir][b]; ++c)
                pointers[dir][b].push_back(samples[dir][next++].data());
            // The zero marks no channel as silent, which suits the constant 0.5 at the input.
            buses[dir].push_back({channels[dir][b], 0, pointers[dir][b].data()});
        }
    }

    // One automation point of the first parameter, read by the plug-in from the host's queue.
    ParameterList inputChanges, outputChanges;
    Events inputEvents, outputEvents;
    ParameterInfo info{};
    if (controller != nullptr && controller->getParameterCount() > 0 && controller->getParameterInfo(0, info) == kResultOk)
    {
        int32 index = 0;
        // The list is new, so a queue is sure to be free and the returned pointer is not null. The
        // point lies at offset 0 and carries the parameter's default value.
        inputChanges.addParameterData(info.id, index)->addPoint(0, info.defaultValue, index);
    }
    ProcessData data{0,
                     0,
                     kFrames,
                     static_cast<int32>(buses[0].size()),
                     static_cast<int32>(buses[1].size()),
                     buses[0].data(),
                     buses[1].data(),
                     &inputChanges,
                     &outputChanges,
                     &inputEvents,
                     &outputEvents,
                     nullptr};
    // The result is only judged after processing has been switched off and the component
    // deactivated, so a failed block is wound down like a good one.
    const tresult result = processor->process(data);
    processor->setProcessing(0);
    component->setActive(0);
    if (result != kResultOk)
        return fail("process failed");
    return checkOutput(samples[1], "VST 3");
}

static bool runVst3(void* library)
{
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(library, "ModuleEntry"));
    auto moduleExit = reinterpret_cast<bool (*)()>(dlsym(library, "ModuleExit"));
    auto getFactory = reinterpret_cast<Factory* (*)()>(dlsym(library, "GetPluginFactory"));
    // All three entries are looked up and checked before the first is called.
    if (entry == nullptr || moduleExit == nullptr || getFactory == nullptr)
        return fail("missing VST 3 entries");
    if (!entry(library))
        return fail("ModuleEntry failed");
    Factory* factory = getFactory();
    if (factory == nullptr)
        return fail("no factory");
    Component* component = nullptr;
    // Stops at the first audio class that yields a component; classes of another category, or ones
    // that cannot be created, are passed over.
    for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        ClassInfo info{};
        if (factory->getClassInfo(i, &info) != kResultOk || std::strcmp(info.category, "Audio Module Class") != 0)
            continue;
        void* obj = nullptr;
        if (factory->createInstance(info.cid, kComponentId.data(), &obj) == kResultOk)
            component = static_cast<Component*>(obj);
    }
    // The right side runs only for a null component, so the message appears just in that case and
    // ok becomes false.
    bool ok = component != nullptr || fail("no component");
    // Declared in this scope so that it outlives the component's terminate call below; the plug-in
    // may hold the pointer from initialize until then.
    HostApplication host;
    if (ok && component->initialize(&host) != kResultOk)
        ok = fail("initialize refused");
    void* obj = nullptr;
    AudioProcessor* processor = nullptr;
    EditController* controller = nullptr;
    if (ok && component->queryInterface(kAudioProcessorId.data(), &obj) == kResultOk)
        processor = static_cast<AudioProcessor*>(obj);
    // The controller is optional and is asked of the component object itself. When it is not
    // offered there, the pointer stays null and the block runs without automation.
    if (ok && component->queryInterface(kEditControllerId.data(), &obj) == kResultOk)
        controller = static_cast<EditController*>(obj);
    if (ok && processor == nullptr)
        ok = fail("no audio processor");
    if (ok)
        ok = processVst3(component, processor, controller);
    // The clean-up is not tied to ok, so it also runs after a failure; the null checks cover
    // whatever was never obtained.
    if (controller != nullptr)
        controller->release();
    if (processor != nullptr)
        processor->release();
    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
    // The factory goes before ModuleExit, because its release still runs code of the initialised
    // module.
    factory->release();
    moduleExit();
    return ok;
}

} // namespace foreign

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: zp_foreign_host PLUGIN\n");
        return 2;
    }
    bool ok = true;
    for (bool (*run)(void*) : {&foreign::runVst2, &foreign::runVst3})
    {
        // A fresh load for each interface, as separate hosts would.
        void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
        // A file that does not load ends the program at once with 2, the code also used for wrong
        // arguments; a failed check gives 1.
        if (library == nullptr)
        {
            std::fprintf(stderr, "foreign host: %s\n", dlerror());
            return 2;
        }
        // The run stands on the left of the operator so that the second interface is still tried
        // after the first has failed.
        ok = run(library) && ok;
        dlclose(library);
    }
    return ok ? 0 : 1;
}
