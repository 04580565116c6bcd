/*
 * Exercises a plug-in's VST 3 side the way a host would: through the factory, the component,
 * processor and controller interfaces, and small host objects that record calls or feed queues and
 * events. The fixture queries the interfaces from one created object, sets it up for 32-bit stereo
 * at 44100 Hz and activates it. Block() then pushes a constant signal through process(), so a
 * gain, a note or a delay can be read directly from the output. Tests that change parameters from
 * outside usually need a block before the plug-in shows the effect. Other tests cover the
 * factory's lifetime, saved state shared with VST 2 and calls from several threads.
 */
#include "plugin/framework/zp_plugin_module.h"
#include "plugin/vst2/zp_vst2_entry.h"
#include "plugin/vst3/zp_vst3_adapter.h"
#include "plugin/vst3/zp_vst3_factory.h"
#include "tests/plugin/test_product/zp_full_settings.h"
#include "tests/plugin/test_product/zp_test_product.h"
#include "tests/support/zp_vst3_host_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace Vst3;
using namespace Vst3::Vst;

namespace {

template <class I>
using HostObject = ZpTestHostObject<I>;
using MemoryStream = ZpTestMemoryStream;

// Host side of parameter editing. Calls are logged in arrival order as text such as "begin 1", so
// a test can compare the whole bracket of begin, perform and end at once, and restart flags are
// kept per call rather than merged, so a test can look for one flag among several calls.
class Handler : public HostObject<IComponentHandler>
{
public:
    tresult PLUGIN_API beginEdit(ParamID id) override
    {
        log.push_back("begin " + std::to_string(id));
        return kResultOk;
    }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override
    {
        log.push_back("perform " + std::to_string(id));
        last = value;
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID id) override
    {
        log.push_back("end " + std::to_string(id));
        return kResultOk;
    }
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        restarts.push_back(flags);
        return kResultOk;
    }
    std::vector<std::string> log;
    std::vector<int32> restarts;
    double last = -1.0;
};

// One parameter's automation for a block: pairs of sample offset and normalized value, held in the
// order the test lists them. Nothing here sorts or checks the points, so a test must list them by
// rising offset itself.
class Queue : public HostObject<IParamValueQueue>
{
public:
    ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return static_cast<int32>(points.size()); }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, ParamValue& value) override
    {
        if (index < 0 || index >= getPointCount())
            return kResultFalse;
        offset = points[static_cast<size_t>(index)].first;
        value = points[static_cast<size_t>(index)].second;
        return kResultOk;
    }
    // Refuses additions because the queue is input to the plug-in; its points come from the test
    // alone.
    tresult PLUGIN_API addPoint(int32, ParamValue, int32&) override { return kResultFalse; }
    ParamID id = 0;
    std::vector<std::pair<int32, double>> points;
};

// Holds plain pointers to queues that the test owns, so the queues must outlive the block that
// reads them. A null entry is handed out as it is, which lets a test check that the plug-in copes
// with a missing queue.
class Changes : public HostObject<IParameterChanges>
{
public:
    int32 PLUGIN_API getParameterCount() override
    {
        // The hook fires on each count query, and getParameterData() also makes one when its index
        // is not negative. With no queues listed, a plug-in that asks for the count once per block
        // triggers it once per block; adding queues would raise that number.
        if (onRead)
            onRead();
        return static_cast<int32>(queues.size());
    }
    // Runs when the plug-in reads the changes, on the thread inside process().
    std::function<void()> onRead;
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? queues[static_cast<size_t>(index)] : nullptr;
    }
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID&, int32&) override { return nullptr; }
    std::vector<IParamValueQueue*> queues;
};

// Serves both directions: a test fills it as the input list of a block, or passes it as the output
// list, where addEvent() appends what the plug-in sends. The output side is not cleared between
// blocks, so tests clear it themselves when they want one block's events.
class Events : public HostObject<IEventList>
{
public:
    int32 PLUGIN_API getEventCount() override { return static_cast<int32>(events.size()); }
    tresult PLUGIN_API getEvent(int32 index, Event& e) override
    {
        if (index < 0 || index >= getEventCount())
            return kResultFalse;
        e = events[static_cast<size_t>(index)];
        return kResultOk;
    }
    tresult PLUGIN_API addEvent(Event& e) override
    {
        events.push_back(e);
        return kResultOk;
    }
    std::vector<Event> events;
};

// Asks an object for another of its interfaces by id. A successful query adds a reference, so the
// caller must release the result. The cast from void* is valid because the pointer was returned
// for exactly the id of I.
template <class I>
I* Query(FUnknown* object)
{
    void* result = nullptr;
    if (object->queryInterface(I::iid.data(), &result) != kResultOk)
        return nullptr;
    return static_cast<I*>(result);
}

// Owns one initialized and active instance per test. The component, processor and controller
// pointers are views of the same object with one reference apiece, so a value set through the
// controller is seen by the processor and by the saved state.
class Vst3Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the handler is connected only after initialize(), and the setup is
        // made before activation, as VST 3 requires. The fatal assertions stop before a null
        // interface pointer could be used.
        factory = GetPluginFactory();
        ASSERT_NE(factory, nullptr);
        component = Create();
        ASSERT_NE(component, nullptr);
        processor = Query<IAudioProcessor>(component);
        controller = Query<IEditController>(component);
        ASSERT_TRUE(processor != nullptr && controller != nullptr);
        ASSERT_EQ(component->initialize(nullptr), kResultOk);
        controller->setComponentHandler(&handler);
        ProcessSetup setup{kRealtime, kSample32, 1024, 44100.0};
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        component->setActive(true);
    }
    // Undoes SetUp() in reverse: deactivate, terminate, then give back the three references taken
    // by Create() and the two queries. The null checks let it run after a SetUp() that stopped
    // early, since the test framework calls it in that case too.
    void TearDown() override
    {
        if (component != nullptr)
        {
            component->setActive(false);
            component->terminate();
            processor->release();
            controller->release();
            component->release();
        }
        if (factory != nullptr)
            factory->release();
    }
    IComponent* Create()
    {
        // The class id is derived from the test product's four-character id, the same way the
        // factory derives it, so no id has to be repeated here.
        const FUID cid = ZpProductClassId("ZTst");
        void* object = nullptr;
        if (factory->createInstance(cid.data(), IComponent::iid.data(), &object) != kResultOk)
            return nullptr;
        return static_cast<IComponent*>(object);
    }
    // One stereo block of a constant; returns the left output.
    std::vector<float> Block(int32 n, IParameterChanges* changes = nullptr, IEventList* events = nullptr,
                             float value = 1.0f)
    {
        // At least one element is allocated even for n = 0, so the channel pointers stay valid
        // while numSamples tells the plug-in to touch nothing. Outputs start at -9, a value the
        // signal never takes, so a sample the plug-in failed to write stands out.
        std::vector<float> l(static_cast<size_t>(std::max(n, 1)), value), r = l, ol(l.size(), -9.0f), orr = ol;
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        AudioBusBuffers input{2, 0, {in}};
        AudioBusBuffers output{2, 0, {out}};
        ProcessData data{};
        data.numSamples = n;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        // Null lists are passed on as they are, so a plain Block(n) also checks that process()
        // manages without changes, events, output list or context.
        data.inputParameterChanges = changes;
        data.inputEvents = events;
        data.outputEvents = outgoing;
        data.processContext = context;
        processor->process(data);
        // Taken from the bus structure after the call, since that is where the plug-in reports its
        // silent channels, one bit per channel.
        lastSilence = output.silenceFlags;
        return ol;
    }
    // Saves the given instance and returns the raw bytes, so tests can compare two states for
    // exact equality. It takes the component as an argument because several tests also save a
    // second instance.
    std::vector<uint8_t> State(IComponent* c)
    {
        MemoryStream stream;
        EXPECT_EQ(c->getState(&stream), kResultOk);
        return stream.data;
    }
    IPluginFactory* factory = nullptr;
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    Handler handler;
    uint64 lastSilence = 0;
    // Passed with every block when set.
    IEventList* outgoing = nullptr;
    ProcessContext* context = nullptr;
};

} // namespace

// Two calls return the same pointer, yet each call and the query add a reference of their own,
// hence three releases at the end. Leaving one out would keep the factory alive into later tests
// that check for its disappearance.
TEST(ZpAudioPluginVST3Adapter, FactoryIsOneObjectAndDescribesTheClass)
{
    IPluginFactory* a = GetPluginFactory();
    IPluginFactory* b = GetPluginFactory();
    ASSERT_EQ(a, b);
    auto* second = Query<IPluginFactory2>(a);
    ASSERT_NE(second, nullptr);
    PClassInfo2 info;
    ASSERT_EQ(second->getClassInfo2(0, &info), kResultOk);
    // Compares 16 raw bytes because a class id has no terminating zero; a string comparison would
    // read past it.
    EXPECT_EQ(std::memcmp(info.cid, "enahpeZoZTstZTst", 16), 0);
    EXPECT_STREQ(info.category, "Audio Module Class");
    EXPECT_STREQ(info.subCategories, "Fx|Tools");
    EXPECT_STREQ(info.version, "5.03");
    EXPECT_STREQ(info.sdkVersion, "VST 3.0.2");
    EXPECT_EQ(info.cardinality, PClassInfo::kManyInstances);
    PFactoryInfo factoryInfo;
    a->getFactoryInfo(&factoryInfo);
    EXPECT_STREQ(factoryInfo.vendor, "Zephane");
    EXPECT_EQ(factoryInfo.flags, PFactoryInfo::kUnicode);
    second->release();
    b->release();
    a->release();
}

// Eight threads ask for the factory at about the same time, and each must get the same object.
// Every thread writes only its own element of a vector that is already at full size, so no lock is
// needed, and the main thread reads after joining. Eight calls mean eight references to give back.
TEST(ZpAudioPluginVST3Adapter, FactoryCreatedOnceAcrossThreads)
{
    std::vector<IPluginFactory*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); i++)
        threads.emplace_back([&seen, i]() { seen[i] = GetPluginFactory(); });
    for (std::thread& t : threads)
        t.join();
    for (IPluginFactory* f : seen)
        EXPECT_EQ(f, seen[0]);
    for (IPluginFactory* f : seen)
        f->release();
}

// The last release of the factory on one thread races GetPluginFactory on others: every call
// hands out a factory that lives until its own release (use-after-free under AddressSanitizer).
TEST(ZpAudioPluginVST3Adapter, LastReleaseRacingGetPluginFactory)
{
    // Atomic because four threads count into it. Failures are counted rather than asserted in the
    // threads, and the main thread checks the sum once they are done.
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([&bad]() {
            for (int i = 0; i < 3000; i++)
            {
                // Holding the reference for just this iteration lets the count drop to zero again
                // and again, so creation and destruction keep overlapping. Reading the vendor and
                // the class count touches the object's memory, which would expose a factory
                // already freed.
                IPluginFactory* f = GetPluginFactory();
                PFactoryInfo info;
                if (f == nullptr || f->getFactoryInfo(&info) != kResultOk || std::strcmp(info.vendor, "Zephane") != 0 ||
                    f->countClasses() != 1)
                    bad++;
                if (f != nullptr)
                    f->release();
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(bad.load(), 0);
    // Holds only if earlier tests in the same process gave back every factory reference they took;
    // one leaked reference would leave the pointer set here.
    EXPECT_EQ(gPluginFactory.load(), nullptr) << "the last release forgets the factory";
}

// Walks the whole parameter list as a host does when it loads the plug-in. The expected count is
// 171, summed by group, so adding a parameter to one group means changing just that term.
TEST_F(Vst3Fixture, ParametersWithUniqueIdsTitlesAndOneBypass)
{
    const int32 count = controller->getParameterCount();
    EXPECT_EQ(count, 5 + 4 + 11 + 20 + 1 + 130); // product, multi-parameters, bypass, MIDI controllers
    std::vector<ParamID> ids;
    int bypasses = 0;
    for (int32 i = 0; i < count; i++)
    {
        ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(i, info), kResultOk);
        ids.push_back(info.id);
        EXPECT_NE(info.title[0], 0) << i;
        if ((info.flags & ParameterInfo::kIsBypass) != 0)
        {
            bypasses++;
            EXPECT_EQ(info.id, 0x7FFFu);
            EXPECT_EQ(info.stepCount, 1);
        }
    }
    EXPECT_EQ(bypasses, 1);
    // Sorting puts equal ids next to each other, so adjacent_find() reaching the end proves that
    // there are no duplicates.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    ParameterInfo info{};
    // Valid indices run from 0 to count - 1, so the first index past the end and -1 are the two
    // nearest wrong ones.
    EXPECT_NE(controller->getParameterInfo(count, info), kResultOk);
    EXPECT_NE(controller->getParameterInfo(-1, info), kResultOk);
    // Unknown ids are refused.
    String128 text = {};
    EXPECT_EQ(controller->getParamStringByValue(4242, 0.5, text), kResultFalse);
    EXPECT_NE(controller->setParamNormalized(4242, 0.5), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(4242), 0.0);
    // Parameter 2 at its top normalized value shows the text of its last choice, which proves that
    // the text comes from the value passed in and not from the current setting.
    ASSERT_EQ(controller->getParamStringByValue(2, 1.0, text), kResultOk);
    EXPECT_EQ(std::u16string(text), u"Hard");
    auto* requirements = Query<IProcessContextRequirements>(component);
    ASSERT_NE(requirements, nullptr);
    EXPECT_NE(requirements->getProcessContextRequirements() & kNeedTempo, 0u);
    requirements->release();
    // The parameters panel is the test product's editor, where one can be drawn.
    IPlugView* view = controller->createView("editor");
#if defined(_WIN32)
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultTrue);
    // A result of 0 shows that createView() handed out the only reference, so the host's single
    // release destroys the view.
    EXPECT_EQ(view->release(), 0u);
#else
    EXPECT_EQ(view, nullptr) << "no window system a host's window could hold";
#endif
}

// MIDI controllers appear as parameters with the id 10000 plus the controller number, so
// controller 7 is 10007 and pitch bend, number 129 in VST 3, is 10129. Numbers 0 to 129 are
// mapped; 130 and -1 are the first refused on either side.
TEST_F(Vst3Fixture, MidiMappingAndControllerIds)
{
    auto* mapping = Query<IMidiMapping>(component);
    ASSERT_NE(mapping, nullptr);
    ParamID id = 0;
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, 129, id), kResultTrue);
    EXPECT_EQ(id, 10129u);
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, 7, id), kResultTrue);
    EXPECT_EQ(id, 10007u);
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, 130, id), kResultFalse);
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, -1, id), kResultFalse);
    mapping->release();
    // Controller values from the controller side wait for the next block (also one without
    // samples), the latest of each controller winning.
    ZpAudioPlugin* plugin = static_cast<ZpAudioPluginVST3Adapter*>(static_cast<AudioEffect*>(component))->GetPlugin();
    EXPECT_EQ(controller->setParamNormalized(10129, 0.25), kResultOk);
    EXPECT_EQ(controller->setParamNormalized(10129, 0.75), kResultOk);
    // Still the centre position: the values set above are only waiting. The block then applies the
    // later one, 0.75, which maps to 2 * 0.75 - 1 = 0.5 on the bend range of -1 to 1.
    EXPECT_EQ(plugin->GetPitchBend(), 0.0);
    Block(16);
    EXPECT_NEAR(plugin->GetPitchBend(), 0.5, 1e-12);
    EXPECT_EQ(controller->getParamNormalized(10007), 0.0);
    // Controller 7 is the channel volume, from the controller side and from a block's queue.
    EXPECT_EQ(controller->setParamNormalized(10007, 0.25), kResultOk);
    // The volume keeps its old value until the next block, even though the controller call has
    // already succeeded.
    EXPECT_NEAR(plugin->GetVolume(), 0.5, 1e-12);
    Block(0);
    EXPECT_NEAR(plugin->GetVolume(), 0.25, 1e-12);
    Queue queue;
    queue.id = 10007;
    // Two points for one controller in a 16-sample block: the volume must end at the later 0.75,
    // not at the first 0.1.
    queue.points = {{0, 0.1}, {8, 0.75}};
    Changes changes;
    changes.queues = {&queue};
    Block(16, &changes);
    EXPECT_NEAR(plugin->GetVolume(), 0.75, 1e-12);
    queue.id = 10129;
    queue.points = {{0, 0.0}};
    Block(16, &changes);
    EXPECT_NEAR(plugin->GetPitchBend(), -1.0, 1e-12);
}

TEST_F(Vst3Fixture, ProcessesWithLatencySilenceFlagsAndLastQueuePoint)
{
    EXPECT_EQ(processor->getLatencySamples(), static_cast<uint32>(ZpTestProduct::kLatency));
    std::vector<float> out = Block(64);
    // The output begins with the zeros that the delay line held at the start, and by sample 63 the
    // constant has come through. This needs a product latency below 64 samples.
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_NEAR(out[63], 1.0f, 1e-6);
    // The first silent block still carries the delayed end of the previous signal. Only the second
    // is silent throughout, so its flags must be 3: bit 0 for the left channel and bit 1 for the
    // right.
    Block(64, nullptr, nullptr, 0.0f);
    Block(64, nullptr, nullptr, 0.0f);
    EXPECT_EQ(lastSilence, 3u);
    Queue queue;
    queue.id = 1; // pan: 0 -> hard left, the right channel goes quiet
    // Offsets 0, 64 and 128 all lie inside the 256-sample block, so the parameter must read 0.0
    // afterwards, the value of the last point.
    queue.points = {{0, 0.9}, {64, 0.7}, {128, 0.0}};
    Changes changes;
    changes.queues = {&queue};
    Block(256, &changes);
    EXPECT_NEAR(controller->getParamNormalized(1), 0.0, 1e-12);
    // A parameter flush without samples still applies the values.
    queue.points = {{0, 0.5}};
    Block(0, &changes);
    EXPECT_NEAR(controller->getParamNormalized(1), 0.5, 1e-12);
    // Unknown ids and non-finite values are ignored.
    Queue bad;
    bad.id = 99999;
    bad.points = {{0, 0.3}};
    Queue nan;
    nan.id = 0;
    nan.points = {{0, std::nan("")}};
    // The null entry stands for a queue the host counts but does not deliver. It must be skipped
    // like the unknown id and the NaN, leaving parameter 0 at its untouched 0.5.
    changes.queues = {&bad, &nan, nullptr};
    Block(16, &changes);
    EXPECT_NEAR(controller->getParamNormalized(0), 0.5, 1e-12);
}

// Calls process() directly, since Block() always supplies two full stereo buses. The cases go from
// a missing channel to a missing input bus, then to a bus without channel buffers, and at last to
// no output at all; each must return kResultOk.
TEST_F(Vst3Fixture, MissingBusesAndChannelsGetSilence)
{
    std::vector<float> left(64, 1.0f), outL(64, 5.0f);
    float* in[1] = {left.data()};
    float* out[1] = {outL.data()};
    AudioBusBuffers input{1, 0, {in}}; // one channel where two were declared
    AudioBusBuffers output{1, 0, {out}};
    ProcessData data{};
    data.numSamples = 64;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    EXPECT_EQ(processor->process(data), kResultOk);
    EXPECT_NEAR(outL[63], 1.0f, 1e-6);
    data.numInputs = 0;
    data.inputs = nullptr;
    EXPECT_EQ(processor->process(data), kResultOk);
    // The buffer held 1.0 from the previous call, so 0.0 shows that silence was written. The last
    // sample is checked because the start may still carry delayed signal.
    EXPECT_EQ(outL[63], 0.0f);
    // Claims two channels but has a null channel array, so the channel count alone must not be
    // taken as proof that buffers exist.
    AudioBusBuffers empty{2, 0, {nullptr}};
    data.inputs = &empty;
    data.numInputs = 1;
    data.outputs = &empty;
    EXPECT_EQ(processor->process(data), kResultOk);
    data.outputs = nullptr;
    data.numOutputs = 0;
    EXPECT_EQ(processor->process(data), kResultOk);
}

TEST_F(Vst3Fixture, NoteEventsAndDataEventSizes)
{
    Events events;
    Event on{};
    on.type = Event::kNoteOnEvent;
    on.noteOn.channel = 0;
    on.noteOn.pitch = 60;
    on.noteOn.velocity = 0.5f;
    Event bogus = on;
    bogus.noteOn.pitch = 300; // out of range: ignored
    Event shortData{};
    shortData.type = Event::kDataEvent;
    const uint8 one[1] = {0xB0}; // padded with zeros: controller 0, value 0
    shortData.data.bytes = one;
    shortData.data.size = 1;
    // The opposite mismatch to the short event: three bytes are announced, but the pointer is null
    // because the event was zero-initialized.
    Event nullData{};
    nullData.type = Event::kDataEvent;
    nullData.data.size = 3;
    events.events = {on, bogus, shortData, nullData};
    std::vector<float> out = Block(64, nullptr, &events);
    EXPECT_NEAR(out[63], 0.5f, 1e-6);
}

// Starts from readable settings text, loads it, and saves it in the compressed form. Inflating
// that and searching for the marks shows that no setting was lost on the way; a second instance
// must then save the very same bytes after loading them.
TEST_F(Vst3Fixture, FullSettingsDocumentRoundTripsByteForByte)
{
    MemoryStream plain;
    // strlen() leaves the terminating zero out of the stream, so the plug-in receives text that
    // ends only where the stream ends.
    plain.data.assign(kZpFullSettingsDocument, kZpFullSettingsDocument + std::strlen(kZpFullSettingsDocument));
    ASSERT_EQ(component->setState(&plain), kResultOk);
    const std::vector<uint8_t> saved = State(component);
    const std::string xml = ZpInflateText(saved);
    for (const char* mark : kZpFullSettingsMarks)
        EXPECT_NE(xml.find(mark), std::string::npos) << mark << "\n" << xml;
    // The gain of 6.5 dB lies on a range of -24 to +24 dB, so its normalized value is 30.5 / 48,
    // about 0.635.
    EXPECT_NEAR(controller->getParamNormalized(0), (6.5 + 24.0) / 48.0, 1e-9);
    EXPECT_EQ(controller->getParamNormalized(0x7FFF), 1.0);
    IComponent* other = Create();
    ASSERT_NE(other, nullptr);
    other->initialize(nullptr);
    MemoryStream stream;
    stream.data = saved;
    EXPECT_EQ(other->setState(&stream), kResultOk);
    EXPECT_EQ(State(other), saved);
    other->terminate();
    other->release();
}

TEST_F(Vst3Fixture, StateRoundTripAndBypassSurvives)
{
    controller->setParamNormalized(0, 0.3);
    controller->setParamNormalized(2, 1.0);
    controller->setParamNormalized(0x7FFF, 1.0);
    const std::vector<uint8_t> saved = State(component);
    ASSERT_FALSE(saved.empty());
    IComponent* other = Create();
    ASSERT_NE(other, nullptr);
    other->initialize(nullptr);
    MemoryStream stream;
    stream.data = saved;
    // The state is longer than one such read, so setState() has to keep reading until the stream
    // is exhausted rather than trust a single call.
    stream.shortReads = 7; // the host hands out a few bytes at a time
    EXPECT_EQ(other->setState(&stream), kResultOk);
    // Comparing the saved bytes covers the whole state, while the two values read below show that
    // the controller side was updated as well.
    EXPECT_EQ(State(other), saved);
    auto* otherController = Query<IEditController>(other);
    EXPECT_EQ(otherController->getParamNormalized(0x7FFF), 1.0);
    EXPECT_NEAR(otherController->getParamNormalized(0), 0.3, 1e-9);
    otherController->release();
    other->terminate();
    other->release();
}

TEST_F(Vst3Fixture, GarbageAndEmptyStateRefused)
{
    controller->setParamNormalized(0, 0.8);
    const std::vector<uint8_t> before = State(component);
    handler.restarts.clear();
    // An empty stream, bytes that are no state at all, and a real state cut off after five bytes.
    // Each must be refused as a whole, with no setting changed and no restart request sent, which
    // is why the state is compared and the handler checked after the loop.
    for (std::vector<uint8_t> bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{1, 2, 3},
                                       std::vector<uint8_t>(before.begin(), before.begin() + 5)})
    {
        MemoryStream stream;
        stream.data = bytes;
        EXPECT_EQ(component->setState(&stream), kResultFalse);
    }
    EXPECT_EQ(component->setState(nullptr), kResultFalse);
    EXPECT_EQ(State(component), before);
    EXPECT_TRUE(handler.restarts.empty());
    // A good load tells the host that values changed.
    MemoryStream good;
    good.data = before;
    EXPECT_EQ(component->setState(&good), kResultOk);
    ASSERT_FALSE(handler.restarts.empty());
    EXPECT_NE(handler.restarts.back() & kParamValuesChanged, 0);
}

TEST_F(Vst3Fixture, EditsBracketedAndLatencyChangeSignalled)
{
    auto* adapter = static_cast<ZpAudioPluginVST3Adapter*>(static_cast<AudioEffect*>(component));
    adapter->SendAutomation(1, 0.25);
    adapter->SendBypassAutomation(true);
    // An edit has to arrive as a complete bracket, so that the host can record it as one gesture.
    // The bypass uses the id 0x7FFF, which is 32767 in the log.
    EXPECT_EQ(handler.log,
              (std::vector<std::string>{"begin 1", "perform 1", "end 1", "begin 32767", "perform 32767", "end 32767"}));
    processor->getLatencySamples();
    // Clears the log so that the latency flag found below can only stem from the state load.
    handler.restarts.clear();
    std::string text = "<settings upsampling=\"4\"/>";
    MemoryStream stream;
    stream.data.assign(text.begin(), text.end());
    EXPECT_EQ(component->setState(&stream), kResultOk);
    // Searches every recorded call because one load may send several restart requests, and the
    // flag may be combined with others in the same call.
    EXPECT_NE(std::find_if(handler.restarts.begin(), handler.restarts.end(),
                           [](int32 f) { return (f & kLatencyChanged) != 0; }),
              handler.restarts.end());
    // Four times upsampling lets the product's own delay pass in a quarter of the host samples,
    // while 384 samples are added on top.
    EXPECT_EQ(processor->getLatencySamples(), static_cast<uint32>(ZpTestProduct::kLatency / 4 + 384));
}

// The cases run one after another on the same instance, so each starts from what the one before
// left behind. The final stereo request shows that three refusals in a row do not block a
// supported layout.
TEST_F(Vst3Fixture, SpeakerArrangementsAcceptedOrRefused)
{
    struct Case
    {
        SpeakerArrangement in, out;
        tresult result;
    } cases[] = {{SpeakerArr::kMono, SpeakerArr::kMono, kResultOk},
                 {SpeakerArr::kStereo, SpeakerArr::kStereo, kResultOk},
                 {SpeakerArr::kMono, SpeakerArr::kStereo, kResultOk},
                 {SpeakerArr::k51, SpeakerArr::k51, kResultFalse},
                 {SpeakerArr::k71Music, SpeakerArr::k71Music, kResultFalse},
                 {SpeakerArr::k80Music, SpeakerArr::kStereo, kResultFalse},
                 {SpeakerArr::kStereo, SpeakerArr::kStereo, kResultOk}};
    for (const Case& c : cases)
    {
        SpeakerArrangement in = c.in, out = c.out;
        EXPECT_EQ(processor->setBusArrangements(&in, 1, &out, 1), c.result) << std::hex << c.in;
        SpeakerArrangement now = 0;
        processor->getBusArrangement(kOutput, 0, now);
        // After a refusal the buses must still have a layout of at most two channels, and the
        // block that follows must run on it, with finite output.
        EXPECT_LE(SpeakerArr::getChannelCount(now), 2);
        std::vector<float> block = Block(32);
        for (float y : block)
            ASSERT_TRUE(std::isfinite(y));
    }
    // A count of one with a null array, and then a negative count: both must be refused before an
    // array is read.
    EXPECT_EQ(processor->setBusArrangements(nullptr, 1, nullptr, 1), kResultFalse);
    EXPECT_EQ(processor->setBusArrangements(nullptr, -1, nullptr, 0), kResultFalse);
    ProcessSetup wide{kRealtime, kSample64, 512, 48000.0};
    EXPECT_EQ(processor->setupProcessing(wide), kResultFalse);
}

TEST(ZpAudioPluginVST3Adapter, ModuleKeptWhileEitherInterfaceHasAnInstance)
{
    IPluginFactory* factory = GetPluginFactory();
    const FUID cid = ZpProductClassId("ZTst");
    // The counter belongs to the process and earlier tests have moved it, so the check compares
    // against this starting value and not against a fixed number.
    const int32_t releases = ZpGetPluginModuleReleases();
    void* object = nullptr;
    ASSERT_EQ(factory->createInstance(cid.data(), IComponent::iid.data(), &object), kResultOk);
    auto* component = static_cast<IComponent*>(object);
    EXPECT_EQ(ZpGetPluginInstanceCount(), 1); // counted before initialize
    component->release();
    // The count falls to zero only if no other instance is alive. With the last one gone, the
    // module is released exactly once.
    EXPECT_EQ(ZpGetPluginInstanceCount(), 0);
    EXPECT_EQ(ZpGetPluginModuleReleases(), releases + 1);
    factory->release();
}

// Each interface must read what the other one saved. The VST 2 chunk is loaded into the fixture's
// VST 3 instance and saved again byte for byte, then a changed VST 3 state goes the other way.
TEST_F(Vst3Fixture, SameStateThroughBothInterfaces)
{
    // A VST 2 instance of the same file.
    struct Vst2Host
    {
        static Vst2::VstIntPtr VSTCALLBACK Callback(Vst2::AEffect*, Vst2::VstInt32 opcode, Vst2::VstInt32,
                                                    Vst2::VstIntPtr, void*, float)
        {
            return opcode == Vst2::audioMasterVersion ? 2400 : 0;
        }
    };
    Vst2::AEffect* effect = VSTPluginMain(&Vst2Host::Callback);
    ASSERT_NE(effect, nullptr);
    effect->setParameter(effect, 0, 0.3f);
    effect->setParameter(effect, 3, 1.0f);
    void* data = nullptr;
    const Vst2::VstIntPtr size = effect->dispatcher(effect, Vst2::effGetChunk, 0, 0, &data, 0.0f);
    ASSERT_GT(size, 0);
    // Copied at once, since the chunk pointer refers to memory that the effect owns and may reuse.
    const std::vector<uint8_t> chunk(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    MemoryStream stream;
    stream.data = chunk;
    ASSERT_EQ(component->setState(&stream), kResultOk);
    EXPECT_EQ(State(component), chunk);
    // And back: the VST 3 state loads into the VST 2 instance.
    controller->setParamNormalized(1, 0.9);
    std::vector<uint8_t> state = State(component);
    EXPECT_EQ(effect->dispatcher(effect, Vst2::effSetChunk, 0, static_cast<Vst2::VstIntPtr>(state.size()), state.data(),
                                 0.0f),
              1);
    EXPECT_NEAR(effect->getParameter(effect, 1), 0.9f, 1e-6);
    // Both interfaces count into the same total: the fixture's component and the VST 2 effect make
    // two. Closing the effect destroys it and leaves one.
    EXPECT_EQ(ZpGetPluginInstanceCount(), 2);
    effect->dispatcher(effect, Vst2::effClose, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(ZpGetPluginInstanceCount(), 1);
}

TEST_F(Vst3Fixture, RefusedArrangementLeavesChannelCountsMatchingTheBuses)
{
    // From mono, a refused 5.1 request turns the buses back to stereo; the stereo request that
    // follows then changes nothing, and both output channels must still be written.
    SpeakerArrangement mono = SpeakerArr::kMono, wide = SpeakerArr::k51, stereo = SpeakerArr::kStereo;
    ASSERT_EQ(processor->setBusArrangements(&mono, 1, &mono, 1), kResultOk);
    EXPECT_EQ(processor->setBusArrangements(&wide, 1, &wide, 1), kResultFalse);
    ASSERT_EQ(processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultOk);
    // The two channels carry different values, so swapped or duplicated channels are noticed, and
    // -9 remains in an output that is never written.
    std::vector<float> l(256, 0.5f), r(256, 0.25f), ol(256, -9.0f), orr(256, -9.0f);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    AudioBusBuffers input{2, 0, {in}};
    AudioBusBuffers output{2, 0, {out}};
    ProcessData data{};
    data.numSamples = 256;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    ASSERT_EQ(processor->process(data), kResultOk);
    EXPECT_NEAR(ol[255], 0.5f, 1e-6);
    EXPECT_NEAR(orr[255], 0.25f, 1e-6);
    // A plug-in of one channel per group is given mono buses, never eight channels.
    auto* adapter = static_cast<ZpAudioPluginVST3Adapter*>(static_cast<AudioEffect*>(component));
    // Changes the running plug-in's group size so that even stereo is too wide. The request is
    // refused, and both buses end up mono instead of keeping the stereo layout they had.
    adapter->GetPlugin()->mChannelsPerGroup = 1;
    EXPECT_EQ(processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultFalse);
    SpeakerArrangement now = 0;
    ASSERT_EQ(processor->getBusArrangement(kOutput, 0, now), kResultOk);
    EXPECT_EQ(now, SpeakerArr::kMono);
    ASSERT_EQ(processor->getBusArrangement(kInput, 0, now), kResultOk);
    EXPECT_EQ(now, SpeakerArr::kMono);
    adapter->GetPlugin()->mChannelsPerGroup = 2;
}

// Checks the product table that the factory's class information is built from. The class id
// consists of eight fixed characters followed by the VST 2 id twice, so products stay distinct as
// long as their VST 2 ids do.
TEST(ZpAudioPluginVST3Adapter, ClassInformationOfEveryProduct)
{
    const ZpPluginProductInfo* equalizer = ZpFindPluginProductInfo("ZpEqualizer");
    ASSERT_NE(equalizer, nullptr);
    const PClassInfo2 info = ZpProductClassInfo(*equalizer);
    // The length is given explicitly because the 16 bytes are not zero-terminated.
    EXPECT_EQ(std::string(info.cid, 16), "enahpeZoZAe3ZAe3");
    EXPECT_STREQ(info.category, "Audio Module Class");
    EXPECT_STREQ(info.name, "ZpEqualizer");
    EXPECT_STREQ(info.subCategories, "Fx|EQ");
    EXPECT_STREQ(info.vendor, "");
    EXPECT_STREQ(info.version, "5.03");
    EXPECT_STREQ(info.sdkVersion, "VST 3.0.2");
    EXPECT_EQ(info.classFlags, 0u);
    EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
    // The VST 2 id packs its first character into the most significant byte.
    EXPECT_EQ(ZpFourCharacterId("ZAe3"), 0x5A416533);
    EXPECT_EQ(ZpFourCharacterId("ZOs+"), 0x5A4F732B);
    // A short id is filled with zero bytes at the low end: "Z" is 0x5A, followed by three zeros.
    EXPECT_EQ(ZpFourCharacterId("Z"), 0x5A000000);
    EXPECT_EQ(ZpFindPluginProductInfo("ZpNothing"), nullptr);
    EXPECT_EQ(ZpFindPluginProductInfo(nullptr), nullptr);
    int32_t count = 0;
    const ZpPluginProductInfo* products = ZpGetPluginProducts(&count);
    // Must be raised whenever a product is added to the table.
    ASSERT_EQ(count, 17);
    std::vector<std::string> ids;
    for (int32_t i = 0; i < count; i++)
    {
        ASSERT_EQ(std::strlen(products[i].mVst2Id), 4u) << products[i].mName;
        EXPECT_EQ(ZpFindPluginProductInfo(products[i].mName), &products[i]);
        // rfind() with position 0 can match only at the start, which makes this a test for the
        // prefix.
        EXPECT_EQ(std::string(products[i].mSubCategories).rfind("Fx|", 0), 0u) << products[i].mName;
        ids.push_back(std::string(ZpProductClassInfo(products[i]).cid, 16));
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    EXPECT_STREQ(ZpFindPluginProductInfo("ZpAutoPitch")->mSubCategories, "Fx|Pitch Shift");
    EXPECT_STREQ(ZpFindPluginProductInfo("ZpFlanger")->mVst2Id, "ZAE&");
}

// Uses the return values of addRef() and release() to follow the exact count: three references,
// then 2, 1 and 0 as they are given back. It relies on no factory being alive when the test
// begins.
TEST(ZpAudioPluginVST3Adapter, SecondFactoryCallAddsAReference)
{
    IPluginFactory* a = GetPluginFactory();
    IPluginFactory* b = GetPluginFactory();
    ASSERT_EQ(a, b);
    EXPECT_EQ(a->addRef(), 3u); // two callers and this one
    a->release();
    b->release();
    // The last release lets the factory go; the next call builds a new one that starts at 1.
    EXPECT_EQ(a->release(), 0u);
    IPluginFactory* c = GetPluginFactory();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->addRef(), 2u);
    c->release();
    c->release();
}

TEST_F(Vst3Fixture, GeneratedNotesReachTheOutputEventList)
{
    auto* adapter = static_cast<ZpAudioPluginVST3Adapter*>(static_cast<AudioEffect*>(component));
    // Status 0x91 is a note-on for channel 1 and 0x80 a note-off for channel 0. The controller
    // message and the one whose first byte is no status byte have no place in the output list,
    // which is why four calls give two events.
    const uint8_t on[3] = {0x91, 60, 127}, off[3] = {0x80, 61, 0}, change[3] = {0xB0, 7, 100}, data[3] = {0x40, 1, 2};
    adapter->GenerateMIDIEvent(5, on);
    adapter->GenerateMIDIEvent(9, off);
    adapter->GenerateMIDIEvent(1, change);
    adapter->GenerateMIDIEvent(1, data);
    // Without an output list the events wait for the next block that has one.
    Block(16);
    Events list;
    outgoing = &list;
    Block(16);
    ASSERT_EQ(list.events.size(), 2u);
    const Event& first = list.events[0];
    EXPECT_EQ(first.type, Event::kNoteOnEvent);
    EXPECT_EQ(first.busIndex, 0);
    EXPECT_EQ(first.sampleOffset, 5);
    EXPECT_EQ(first.noteOn.channel, 1);
    EXPECT_EQ(first.noteOn.pitch, 60);
    // The MIDI velocity 127 is scaled to the VST 3 range, where full velocity is 1.0.
    EXPECT_EQ(first.noteOn.velocity, 1.0f);
    EXPECT_EQ(first.noteOn.noteId, -1);
    const Event& second = list.events[1];
    EXPECT_EQ(second.type, Event::kNoteOffEvent);
    EXPECT_EQ(second.sampleOffset, 9);
    EXPECT_EQ(second.noteOff.channel, 0);
    EXPECT_EQ(second.noteOff.pitch, 61);
    EXPECT_EQ(second.noteOff.noteId, -1);
    // The queue was emptied.
    list.events.clear();
    Block(16);
    EXPECT_TRUE(list.events.empty());
    // The list is a local of this test, so the fixture's pointer is cleared before the list goes
    // away.
    outgoing = nullptr;
}

// Mono is chosen because it differs from the layout that initialize() sets up. If a second
// initialize() built the buses or parameters again, the layout would be stereo or the parameter
// count would have grown.
TEST_F(Vst3Fixture, SecondInitializeAndSetupKeepTheirState)
{
    SpeakerArrangement mono = SpeakerArr::kMono;
    ASSERT_EQ(processor->setBusArrangements(&mono, 1, &mono, 1), kResultOk);
    const int32 count = controller->getParameterCount();
    // The controller side's initialize after the component's changes nothing.
    EXPECT_EQ(controller->initialize(nullptr), kResultOk);
    SpeakerArrangement now = 0;
    ASSERT_EQ(processor->getBusArrangement(kOutput, 0, now), kResultOk);
    EXPECT_EQ(now, SpeakerArr::kMono);
    EXPECT_EQ(controller->getParameterCount(), count);
    // 64-bit samples are refused, the rate still taken.
    ZpAudioPlugin* plugin = static_cast<ZpAudioPluginVST3Adapter*>(static_cast<AudioEffect*>(component))->GetPlugin();
    ProcessSetup wide{kRealtime, kSample64, 512, 48000.4};
    EXPECT_EQ(processor->setupProcessing(wide), kResultFalse);
    // The setup was refused for its sample size, but its rate of 48000.4 Hz has been taken over as
    // a whole number.
    EXPECT_EQ(plugin->mSampleRate, 48000);
}

TEST_F(Vst3Fixture, ZeroSampleBlockAppliesValuesButNoEvents)
{
    Events events;
    Event on{};
    on.type = Event::kNoteOnEvent;
    on.noteOn.pitch = 60;
    // With this velocity a played note would bring the later block down to 0.25; the expected 1.0
    // shows it never sounded.
    on.noteOn.velocity = 0.25f;
    events.events = {on};
    Queue empty;
    empty.id = 0;
    Changes changes;
    changes.queues = {&empty};
    const double gain = controller->getParamNormalized(0);
    Block(0, &changes, &events);
    EXPECT_EQ(controller->getParamNormalized(0), gain); // an empty queue applies nothing
    std::vector<float> out = Block(64);
    EXPECT_NEAR(out[63], 1.0f, 1e-6); // the note of the empty block was not played
}

// Feeds three blocks with changing transport data and reads what the plug-in derived from them.
// The changed and jumped flags compare a block with the one before it, so the order of the blocks
// is part of the test.
TEST_F(Vst3Fixture, ProcessContextTransportAndCycle)
{
    ZpAudioPlugin* plugin = static_cast<ZpAudioPluginVST3Adapter*>(static_cast<AudioEffect*>(component))->GetPlugin();
    ProcessContext time{};
    context = &time;
    time.state = ProcessContext::kPlaying | ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid |
                 ProcessContext::kTimeSigValid | ProcessContext::kBarPositionValid;
    time.projectTimeMusic = 1.0;
    time.tempo = 100.0;
    time.timeSigNumerator = 6;
    time.timeSigDenominator = 8;
    time.barPositionMusic = 0.7;
    time.cycleStartMusic = 2.0; // not active: no cycle
    time.cycleEndMusic = 6.0;
    Block(16);
    EXPECT_EQ(plugin->mTime.mSongPosition, 1.0);
    EXPECT_EQ(plugin->mTime.mTempo, 100.0);
    EXPECT_EQ(plugin->mTime.mNumerator, 6);
    EXPECT_EQ(plugin->mTime.mDenominator, 8);
    // The bar position is not taken over as given: 0.7 becomes 0.5, which is one eighth note
    // counted in quarter notes.
    EXPECT_EQ(plugin->mTime.mBarStart, 0.5);
    // A start of -1 stands for no cycle, although the context already contains cycle positions;
    // the active flag decides.
    EXPECT_EQ(plugin->mCycleStart, -1.0);
    EXPECT_TRUE(plugin->mTransport.mPlaying);
    EXPECT_TRUE(plugin->mTransport.mPlayingChanged);
    time.state |= ProcessContext::kCycleActive;
    // At 100 beats per minute, 16 samples advance the song by only about 0.0006 beats, so going
    // from 1.0 to 8.0 cannot be normal playback.
    time.projectTimeMusic = 8.0; // a jump
    Block(16);
    EXPECT_EQ(plugin->mCycleStart, 2.0);
    EXPECT_EQ(plugin->mCycleEnd, 6.0);
    EXPECT_TRUE(plugin->mTransport.mPositionJumped);
    EXPECT_TRUE(plugin->mTransport.mPlaying);
    EXPECT_FALSE(plugin->mTransport.mPlayingChanged);
    time.state &= ~static_cast<uint32>(ProcessContext::kPlaying);
    Block(16);
    EXPECT_FALSE(plugin->mTransport.mPlaying);
    // The position has stayed at 8.0, so stopping counts as a change of playing but not as a jump.
    EXPECT_FALSE(plugin->mTransport.mPositionJumped);
    EXPECT_TRUE(plugin->mTransport.mPlayingChanged);
    context = nullptr;
}

// Events generated inside process() go out with that block; another thread generating at the same
// time never makes the block wait and loses nothing of the block's own (run under ThreadSanitizer).
TEST_F(Vst3Fixture, GeneratedEventsInsideProcessAndFromOtherThreads)
{
    auto* adapter = static_cast<ZpAudioPluginVST3Adapter*>(static_cast<AudioEffect*>(component));
    const uint8_t on[3] = {0x90, 60, 127}, off[3] = {0x80, 60, 0};
    Changes changes;
    // The hook runs inside process(), while the plug-in reads the parameter changes. The event
    // must therefore still make it into the output list of that same block.
    changes.onRead = [&] { adapter->GenerateMIDIEvent(3, on); };
    Events list;
    outgoing = &list;
    Block(16, &changes);
    ASSERT_EQ(list.events.size(), 1u);
    EXPECT_EQ(list.events[0].sampleOffset, 3);

    list.events.clear();
    std::atomic<bool> stop{false};
    std::atomic<int32_t> fromOther{0};
    std::thread other([&] {
        while (!stop.load())
        {
            adapter->GenerateMIDIEvent(0, off);
            fromOther++;
            std::this_thread::yield();
        }
    });
    int32_t blocks = 0;
    // Runs at least 200 blocks and goes on until the other thread has produced 1000 events, so
    // that the two really overlap. The upper limit keeps the test from hanging if that thread gets
    // no time.
    while (blocks < 200 || (fromOther.load() < 1000 && blocks < 1000000))
    {
        Block(16, &changes);
        blocks++;
    }
    stop = true;
    other.join();
    changes.onRead = nullptr;
    // One more block after the join collects what the other thread left waiting. The hook is
    // cleared first, so this block adds no note-on and the count still equals the number of
    // counted blocks.
    Block(16, &changes);
    int32_t ons = 0, offs = 0;
    for (const Event& e : list.events)
        (e.type == Event::kNoteOnEvent ? ons : offs)++;
    // The block's own events must be complete, one per block. For the other thread's events only
    // an upper bound and a nonzero count are required.
    EXPECT_EQ(ons, blocks);
    EXPECT_LE(offs, fromOther.load());
    EXPECT_GT(offs, 0);
}

// Controller values set from the host's GUI thread while blocks run reach the plug-in only inside
// process, the last one set winning (run under ThreadSanitizer: no access beside the block).
TEST_F(Vst3Fixture, ControllerValuesFromAnotherThreadWaitForTheBlock)
{
    ZpAudioPlugin* plugin = static_cast<ZpAudioPluginVST3Adapter*>(static_cast<AudioEffect*>(component))->GetPlugin();
    std::atomic<bool> stop{false};
    std::atomic<int32_t> sets{0};
    std::thread gui([&] {
        for (int32_t i = 0; !stop.load(); i++)
        {
            controller->setParamNormalized(10007, (i % 100) / 128.0);
            controller->setParamNormalized(10129, (i % 64) / 64.0);
            sets++;
            std::this_thread::yield();
        }
        // Set after the loop and before the join, so these are certain to be the last values when
        // the final block runs: volume 0.625, and bend 2 * 0.25 - 1 = -0.5.
        controller->setParamNormalized(10007, 0.625);
        controller->setParamNormalized(10129, 0.25);
    });
    int32_t blocks = 0;
    while (blocks < 200 || (sets.load() < 500 && blocks < 1000000))
    {
        Block(16);
        EXPECT_GE(plugin->GetVolume(), 0.0); // read on the processing thread, beside the writes
        blocks++;
    }
    stop = true;
    gui.join();
    Block(16);
    EXPECT_NEAR(plugin->GetVolume(), 0.625, 1e-12);
    EXPECT_NEAR(plugin->GetPitchBend(), -0.5, 1e-12);
}

namespace {

// Notes as the product's listeners receive them.
class NoteRecorder : public ZpMIDIProcessorBase
{
public:
    void ProcessNote(int32_t delta, double time, int32_t, int32_t note, double, bool on) override
    {
        notes.push_back({delta, time, note, on});
    }
    struct Note
    {
        int32_t delta;
        double time;
        int32_t note;
        bool on;
    };
    std::vector<Note> notes;
};

} // namespace

// Under upsampling, note events and raw MIDI alike reach the product at the sub-block that starts
// at their host offset (times the factor at the processing rate), with the beat time of the host
// offset at the host rate.
TEST_F(Vst3Fixture, NoteEventsUnderUpsamplingAtTheProcessingRate)
{
    ZpAudioPlugin* plugin = static_cast<ZpAudioPluginVST3Adapter*>(static_cast<AudioEffect*>(component))->GetPlugin();
    NoteRecorder recorder;
    plugin->AddListener(&recorder);
    ProcessContext time{};
    time.state = ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid;
    time.projectTimeMusic = 8.0;
    time.tempo = 120.0;
    context = &time;
    for (int32_t factor : {1, 4})
    {
        plugin->SetUpsampling(factor, false);
        recorder.notes.clear();
        Events events;
        Event on{};
        on.type = Event::kNoteOnEvent;
        on.sampleOffset = 100;
        on.noteOn.pitch = 60;
        on.noteOn.velocity = 1.0f;
        Event raw{};
        raw.type = Event::kDataEvent;
        // After the decoder's step, the raw note-off lies at offset 100 like the note-on, so both
        // share one sub-block and the same beat time.
        raw.sampleOffset = 101; // the decoder lowers raw offsets by one
        const uint8 bytes[3] = {0x80, 60, 0};
        raw.data.bytes = bytes;
        raw.data.size = 3;
        events.events = {on, raw};
        Block(256, nullptr, &events);
        ASSERT_EQ(recorder.notes.size(), 2u) << factor;
        for (const NoteRecorder::Note& note : recorder.notes)
        {
            // At the start of the sub-block the block is cut into at the event's offset.
            EXPECT_EQ(note.delta, 0) << factor;
            // The expected beat is 8 + 100 * 120 / (44100 * 60), about 8.004535, for both factors.
            // An offset counted at the upsampled rate but divided by the host rate would move it
            // four times as far.
            EXPECT_DOUBLE_EQ(note.time, 8.0 + 100 * 120.0 / (44100.0 * 60.0)) << factor;
        }
    }
    plugin->RemoveListener(&recorder);
    plugin->SetUpsampling(1, false);
    context = nullptr;
}

// Sample-accurate automation: a queue with several points inside one block moves the gain along
// the host's piecewise-linear curve, sample for sample. The product ramps its gain within each
// sub-block from the value at its start to the value at its end (linear in amplitude), and the
// sub-blocks end at the points.
TEST_F(Vst3Fixture, AutomationFollowsEveryQueuePointSampleForSample)
{
    Block(64); // fills the product's delay: from here on the output is the gain itself
    Queue queue;
    queue.id = 0; // gain, -24..+24 dB
    // In decibels these are 0, +12, -12 and 0, so the gain rises to about 3.98, falls to about
    // 0.25 and returns to 1. The last point is on sample 511, the final sample of the block.
    queue.points = {{0, 0.5}, {128, 0.75}, {320, 0.25}, {511, 0.5}};
    Changes changes;
    changes.queues = {&queue};
    const std::vector<float> out = Block(512, &changes);
    // Interpolates between neighbouring points and holds the last value after them. At t = 224,
    // halfway from 128 to 320, it gives 0.75 - 0.5 * 96 / 192 = 0.5. The offset comparison avoids
    // dividing by zero for a point at offset 0.
    auto curve = [&](double t) {
        double previousOffset = 0.0, previousValue = 0.5;
        for (const auto& [offset, value] : queue.points)
        {
            if (t <= offset)
                return offset <= previousOffset
                           ? value
                           : previousValue + (value - previousValue) * (t - previousOffset) / (offset - previousOffset);
            previousOffset = offset;
            previousValue = value;
        }
        return previousValue;
    };
    auto amplitude = [&](double t) { return std::pow(10.0, (-24.0 + 48.0 * curve(t)) / 20.0); };
    // The points cut the block into sub-blocks, and 512 closes the last one, which is a single
    // sample long.
    const int32_t bounds[] = {0, 128, 320, 511, 512};
    for (int32_t b = 0; b + 1 < 5; b++)
        for (int32_t t = bounds[b]; t < bounds[b + 1]; t++)
        {
            const double s = bounds[b], e = bounds[b + 1];
            // The ramp is linear in amplitude, not in decibels, so only the ends of a sub-block
            // are taken from the curve. Halfway through the first one, at t = 64, this gives about
            // (1 + 3.98) / 2 = 2.49, whereas the curve's own 6 dB there would be about 2.0.
            const double expected = amplitude(s) + (amplitude(e) - amplitude(s)) * (t - s) / (e - s);
            ASSERT_NEAR(out[static_cast<size_t>(t)], expected, 2e-6 * expected) << "sample " << t;
        }
    EXPECT_NEAR(controller->getParamNormalized(0), 0.5, 1e-12);
    // The next block holds the last point.
    const std::vector<float> after = Block(64);
    EXPECT_NEAR(after[0], 1.0f, 1e-6);
    EXPECT_NEAR(after[63], 1.0f, 1e-6);
}
