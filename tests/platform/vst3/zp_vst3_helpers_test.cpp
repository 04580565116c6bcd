// The VST 3 helper classes: reference counting and interface answers, buses, parameters with
// unique ids, the factory, and the bounded text helpers.
#include "platform/vst3/zp_plugin_factory.h"
#include "platform/vst3/zp_vst3_controller.h"
#include "platform/vst3/zp_vst3_string.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace Vst3;
using namespace Vst3::Vst;

namespace {

int sAlive = 0;

class CountedProcessor : public AudioEffect
{
public:
    CountedProcessor() { ++sAlive; }

protected:
    ~CountedProcessor() override { --sAlive; }
};

class CountedController : public EditControllerEx1
{
public:
    CountedController() { ++sAlive; }
    ParameterContainer& params() { return parameters; }

protected:
    ~CountedController() override { --sAlive; }
};

// A host object that counts its references.
class CountedHandler : public IComponentHandler, public IComponentHandler2
{
public:
    virtual ~CountedHandler() = default;
    tresult PLUGIN_API queryInterface(const TUID queryIid, void** obj) override
    {
        if (queryInterfaceAs<IComponentHandler>(this, queryIid, obj) ||
            queryInterfaceAs<IComponentHandler2>(this, queryIid, obj))
            return kResultOk;
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++refs; }
    uint32 PLUGIN_API release() override { return --refs; }
    tresult PLUGIN_API beginEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override
    {
        lastId = id;
        lastValue = value;
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }
    tresult PLUGIN_API setDirty(TBool) override { return kResultOk; }
    tresult PLUGIN_API requestOpenEditor(FIDString) override { return kResultOk; }
    tresult PLUGIN_API startGroupEdit() override { return kResultOk; }
    tresult PLUGIN_API finishGroupEdit() override { return kResultOk; }

    uint32 refs = 1;
    ParamID lastId = 0;
    ParamValue lastValue = -1;
};

class CountedContext : public FUnknown
{
public:
    virtual ~CountedContext() = default;
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++refs; }
    uint32 PLUGIN_API release() override { return --refs; }
    uint32 refs = 1;
};

template <class I>
I* query(FUnknown* unknown)
{
    void* obj = reinterpret_cast<void*>(1);
    if (unknown->queryInterface(I::iid, &obj) != kResultOk)
    {
        EXPECT_EQ(obj, nullptr) << "a refusal stores null";
        return nullptr;
    }
    return static_cast<I*>(obj);
}

FUnknown* identity(FUnknown* unknown)
{
    FUnknown* result = query<FUnknown>(unknown);
    result->release();
    return result;
}

} // namespace

TEST(Vst3Helpers, ProcessorCountsOneReferenceForAllItsInterfaces)
{
    sAlive = 0;
    auto* processor = new CountedProcessor;
    FUnknown* unknown = static_cast<IComponent*>(processor);
    IComponent* component = query<IComponent>(unknown);
    IAudioProcessor* audio = query<IAudioProcessor>(unknown);
    IPluginBase* base = query<IPluginBase>(audio);
    IConnectionPoint* connection = query<IConnectionPoint>(component);
    ASSERT_TRUE(component && audio && base && connection);
    EXPECT_EQ(static_cast<void*>(base), static_cast<void*>(component));
    // One identity, whichever interface it is asked from.
    EXPECT_EQ(identity(component), identity(audio));
    EXPECT_EQ(identity(connection), identity(base));

    for (const FUID& refused :
         {IEditController::iid, IProcessContextRequirements::iid, IMidiMapping::iid, IPluginFactory::iid})
    {
        void* obj = reinterpret_cast<void*>(1);
        EXPECT_EQ(unknown->queryInterface(refused, &obj), kNoInterface);
        EXPECT_EQ(obj, nullptr);
    }
    EXPECT_EQ(unknown->queryInterface(IComponent::iid, nullptr), kInvalidArgument);

    processor->setProcessContextRequirements(kNeedTempo | kNeedTransportState);
    IProcessContextRequirements* requirements = query<IProcessContextRequirements>(audio);
    ASSERT_NE(requirements, nullptr);
    EXPECT_EQ(requirements->getProcessContextRequirements(), uint32(kNeedTempo | kNeedTransportState));

    // Construction plus five answers.
    EXPECT_EQ(requirements->release(), 5u);
    EXPECT_EQ(connection->release(), 4u);
    EXPECT_EQ(base->release(), 3u);
    EXPECT_EQ(audio->release(), 2u);
    EXPECT_EQ(component->release(), 1u);
    EXPECT_EQ(sAlive, 1);
    EXPECT_EQ(unknown->release(), 0u);
    EXPECT_EQ(sAlive, 0);
}

TEST(Vst3Helpers, ControllerAnswersItsInterfacesAndHoldsTheHandler)
{
    sAlive = 0;
    auto* controller = new CountedController;
    FUnknown* unknown = static_cast<IEditController*>(controller);
    IEditController* edit = query<IEditController>(unknown);
    IUnitInfo* units = query<IUnitInfo>(edit);
    ASSERT_TRUE(edit && units);
    EXPECT_EQ(query<IComponent>(edit), nullptr);
    EXPECT_EQ(query<IAudioProcessor>(edit), nullptr);
    EXPECT_EQ(identity(units), identity(edit));

    CountedContext context;
    EXPECT_EQ(edit->initialize(&context), kResultOk);
    EXPECT_EQ(context.refs, 2u);
    EXPECT_EQ(edit->initialize(&context), kResultFalse) << "already initialised";

    CountedHandler handler;
    EXPECT_EQ(edit->setComponentHandler(&handler), kResultTrue);
    EXPECT_EQ(handler.refs, 3u) << "the handler and its second interface";
    EXPECT_EQ(controller->performEdit(4, 0.5), kResultOk);
    EXPECT_EQ(handler.lastId, 4u);
    EXPECT_EQ(controller->startGroupEdit(), kResultOk);
    EXPECT_EQ(edit->setComponentHandler(nullptr), kResultTrue);
    EXPECT_EQ(handler.refs, 1u);
    EXPECT_EQ(controller->performEdit(4, 0.5), kResultFalse);
    EXPECT_EQ(edit->setComponentHandler(&handler), kResultTrue);

    controller->params().addParameter(u"A", nullptr, 0, 0.0, ParameterInfo::kCanAutomate, 1);
    EXPECT_EQ(edit->terminate(), kResultOk);
    EXPECT_EQ(context.refs, 1u);
    EXPECT_EQ(handler.refs, 1u);
    EXPECT_EQ(edit->getParameterCount(), 0) << "terminate removes the parameters";
    EXPECT_EQ(edit->initialize(&context), kResultOk) << "a fresh initialize after terminate";
    EXPECT_EQ(edit->terminate(), kResultOk);

    // Without added units the root unit is reported.
    EXPECT_EQ(units->getUnitCount(), 1);
    UnitInfo info{};
    EXPECT_EQ(units->getUnitInfo(0, info), kResultTrue);
    EXPECT_EQ(info.id, kRootUnitId);
    EXPECT_EQ(info.parentUnitId, kNoParentUnitId);
    EXPECT_EQ(units->getUnitInfo(1, info), kResultFalse);
    EXPECT_EQ(units->getProgramListCount(), 0);
    EXPECT_TRUE(controller->addUnit(new Unit(u"Root", kRootUnitId, kNoParentUnitId)));
    EXPECT_TRUE(controller->addUnit(new Unit(u"Filter", 1)));
    EXPECT_FALSE(controller->addUnit(new Unit(u"Again", 1)));
    EXPECT_EQ(units->getUnitCount(), 2);

    units->release();
    edit->release();
    EXPECT_EQ(unknown->release(), 0u);
    EXPECT_EQ(sAlive, 0);
}

TEST(Vst3Helpers, ConnectionPointKeepsOnePeer)
{
    auto* a = new CountedProcessor;
    auto* b = new CountedController;
    IConnectionPoint* pa = query<IConnectionPoint>(static_cast<IComponent*>(a));
    IConnectionPoint* pb = query<IConnectionPoint>(static_cast<IEditController*>(b));
    EXPECT_EQ(pa->connect(nullptr), kInvalidArgument);
    EXPECT_EQ(pa->connect(pb), kResultOk);
    EXPECT_EQ(pa->connect(pb), kResultFalse);
    EXPECT_EQ(pa->disconnect(pa), kResultFalse);
    EXPECT_EQ(pa->notify(nullptr), kInvalidArgument);
    EXPECT_EQ(pa->disconnect(pb), kResultOk);
    EXPECT_EQ(pa->connect(pb), kResultOk);
    // terminate disconnects a still-connected peer and drops its reference.
    EXPECT_EQ(a->terminate(), kResultOk);
    EXPECT_EQ(a->getPeer(), nullptr);
    pa->release();
    pb->release();
    a->release();
    b->release();
}

TEST(Vst3Helpers, BusesAnswerByTypeDirectionAndIndex)
{
    auto* processor = new CountedProcessor;
    processor->addAudioInput(u"Stereo In", SpeakerArr::kStereo);
    processor->addAudioInput(u"Sidechain", SpeakerArr::kStereo, kAux, 0);
    processor->addAudioOutput(u"Stereo Out", SpeakerArr::k51);
    processor->addEventInput(u"Midi In", 1);

    EXPECT_EQ(processor->getBusCount(kAudio, kInput), 2);
    EXPECT_EQ(processor->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(processor->getBusCount(kEvent, kOutput), 0);
    EXPECT_EQ(processor->getBusCount(7, kInput), 0);

    BusInfo info{};
    EXPECT_EQ(processor->getBusInfo(kAudio, kInput, 1, info), kResultTrue);
    EXPECT_EQ(info.mediaType, kAudio);
    EXPECT_EQ(info.busType, kAux);
    EXPECT_EQ(info.flags, 0u);
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_TRUE(string16Equal(info.name, u"Sidechain"));
    EXPECT_EQ(processor->getBusInfo(kAudio, kOutput, 0, info), kResultTrue);
    EXPECT_EQ(info.channelCount, 6);
    EXPECT_EQ(info.flags, uint32(BusInfo::kDefaultActive));
    EXPECT_EQ(processor->getBusInfo(kEvent, kInput, 0, info), kResultTrue);
    EXPECT_EQ(info.channelCount, 1);

    // Bad indexes leave the structure untouched.
    BusInfo untouched;
    std::memset(&untouched, 0x5A, sizeof(untouched));
    for (int32 index : {-1, 2, 1000})
    {
        BusInfo probe = untouched;
        EXPECT_EQ(processor->getBusInfo(kAudio, kInput, index, probe), kInvalidArgument);
        EXPECT_EQ(std::memcmp(&probe, &untouched, sizeof(probe)), 0);
        EXPECT_EQ(processor->activateBus(kAudio, kInput, index, 1), kInvalidArgument);
    }
    BusInfo probe = untouched;
    EXPECT_EQ(processor->getBusInfo(kAudio, 2, 0, probe), kInvalidArgument);
    EXPECT_EQ(processor->activateBus(kAudio, kInput, 0, 1), kResultTrue);
    EXPECT_TRUE(processor->getAudioInput(0)->isActive());

    // Arrangements: negative counts, more than the buses, then accepted.
    SpeakerArrangement arr[3] = {SpeakerArr::kMono, SpeakerArr::kMono, SpeakerArr::kMono};
    EXPECT_EQ(processor->setBusArrangements(arr, -1, arr, 1), kInvalidArgument);
    EXPECT_EQ(processor->setBusArrangements(nullptr, 1, arr, 1), kInvalidArgument);
    EXPECT_EQ(processor->setBusArrangements(arr, 3, arr, 1), kResultFalse);
    EXPECT_EQ(processor->setBusArrangements(arr, 2, arr, 1), kResultTrue);
    SpeakerArrangement current = 0;
    EXPECT_EQ(processor->getBusArrangement(kOutput, 0, current), kResultTrue);
    EXPECT_EQ(current, SpeakerArr::kMono);
    EXPECT_EQ(processor->getBusArrangement(kOutput, 1, current), kInvalidArgument);
    EXPECT_EQ(processor->getBusInfo(kAudio, kOutput, 0, info), kResultTrue);
    EXPECT_EQ(info.channelCount, 1);

    ProcessSetup setup{kRealtime, kSample64, 512, 48000.0};
    EXPECT_EQ(processor->setupProcessing(setup), kResultFalse);
    setup.symbolicSampleSize = kSample32;
    EXPECT_EQ(processor->setupProcessing(setup), kResultOk);
    EXPECT_EQ(processor->getTailSamples(), kNoTail);
    TUID cid;
    EXPECT_EQ(processor->getControllerClassId(cid), kResultFalse);

    // terminate removes every bus so that initialize can build them again.
    EXPECT_EQ(processor->initialize(nullptr), kResultOk);
    EXPECT_EQ(processor->terminate(), kResultOk);
    EXPECT_EQ(processor->getBusCount(kAudio, kInput), 0);
    EXPECT_EQ(processor->getBusCount(kEvent, kInput), 0);
    processor->release();
}

TEST(Vst3Helpers, ParameterIdsAreUnique)
{
    ParameterContainer container;
    EXPECT_NE(container.addParameter(u"Gain", u"dB", 0, 0.5, ParameterInfo::kCanAutomate, 0), nullptr);
    EXPECT_NE(container.addParameter(u"Bypass", nullptr, 1, 0.0, 0x10001, 0x7FFF), nullptr);
    EXPECT_EQ(container.addParameter(u"Again", nullptr, 0, 0.0, 0, 0x7FFF), nullptr);
    // Ids from 0x80000000 belong to the host (and -1 as a tag means "next free id").
    EXPECT_EQ(container.addParameter(new Parameter(u"Host", 0x80000000u)), nullptr);
    EXPECT_EQ(container.addParameter(new Parameter(u"None", kNoParamId)), nullptr);
    EXPECT_EQ(container.addParameter(static_cast<Parameter*>(nullptr)), nullptr);
    Parameter* automatic = container.addParameter(u"Auto");
    ASSERT_NE(automatic, nullptr);
    EXPECT_EQ(automatic->getInfo().id, 2u);
    Parameter* next = container.addParameter(u"Auto 2");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getInfo().id, 3u);
    ParameterInfo info{};
    info.id = 1;
    info.defaultNormalizedValue = 7.0;
    Parameter* fromInfo = container.addParameter(info);
    ASSERT_NE(fromInfo, nullptr);
    EXPECT_EQ(fromInfo->getInfo().defaultNormalizedValue, 1.0) << "defaults are clamped";
    EXPECT_EQ(container.addParameter(info), nullptr);

    EXPECT_EQ(container.getParameterCount(), 5);
    EXPECT_EQ(container.getParameter(0x7FFF)->getInfo().flags, 0x10001);
    EXPECT_EQ(container.getParameterByIndex(1)->getInfo().id, 0x7FFFu);
    EXPECT_EQ(container.getParameterByIndex(-1), nullptr);
    EXPECT_EQ(container.getParameterByIndex(5), nullptr);
    EXPECT_EQ(container.getParameter(10000), nullptr);
    EXPECT_TRUE(container.removeParameter(0x7FFF));
    EXPECT_EQ(container.getParameterByIndex(1)->getInfo().id, 2u);
    EXPECT_EQ(container.getParameter(3)->getInfo().id, 3u);
    container.removeAll();
    EXPECT_EQ(container.getParameterCount(), 0);
}

TEST(Vst3Helpers, ParameterValuesAndTexts)
{
    Parameter gain(u"Gain", 0, u"dB", 0.5);
    EXPECT_FALSE(gain.setNormalized(0.5));
    EXPECT_TRUE(gain.setNormalized(2.0));
    EXPECT_EQ(gain.getNormalized(), 1.0);
    EXPECT_TRUE(gain.setNormalized(-1.0));
    EXPECT_EQ(gain.getNormalized(), 0.0);
    EXPECT_FALSE(gain.setNormalized(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(gain.getNormalized(), 0.0);

    String128 text;
    gain.toString(0.25, text);
    EXPECT_TRUE(string16Equal(text, u"0.2500"));
    ParamValue value = -1;
    EXPECT_TRUE(gain.fromString(u" 0.75", value));
    EXPECT_EQ(value, 0.75);
    EXPECT_FALSE(gain.fromString(u"loud", value));
    EXPECT_FALSE(gain.fromString(u"", value));

    Parameter steps(u"Mode", 1, nullptr, 0.0, 4);
    steps.toString(0.5, text);
    EXPECT_TRUE(string16Equal(text, u"2"));
    EXPECT_TRUE(steps.fromString(u"3", value));
    EXPECT_EQ(value, 0.75);

    // A title longer than a String128 is cut to 127 units and terminated.
    std::u16string longTitle(300, u'T');
    Parameter longOne(longTitle.c_str(), 2);
    EXPECT_EQ(strnlen16(longOne.getInfo().title, 128), 127);
    EXPECT_EQ(longOne.getInfo().shortTitle[0], 0);
}

TEST(Vst3Helpers, ControllerRoutesParametersById)
{
    auto* controller = new CountedController;
    controller->params().addParameter(u"Gain", u"dB", 0, 0.5, ParameterInfo::kCanAutomate, 3);
    EXPECT_EQ(controller->getParameterCount(), 1);
    ParameterInfo info{};
    EXPECT_EQ(controller->getParameterInfo(0, info), kResultTrue);
    EXPECT_EQ(info.id, 3u);
    EXPECT_EQ(controller->getParameterInfo(1, info), kResultFalse);
    EXPECT_EQ(controller->getParameterInfo(-1, info), kResultFalse);
    EXPECT_EQ(controller->getParamNormalized(3), 0.5);
    EXPECT_EQ(controller->getParamNormalized(4), 0.0);
    EXPECT_EQ(controller->setParamNormalized(4, 0.25), kResultFalse);
    EXPECT_EQ(controller->setParamNormalized(3, 0.25), kResultTrue);
    EXPECT_EQ(controller->getParamNormalized(3), 0.25);
    EXPECT_EQ(controller->normalizedParamToPlain(99, 0.3), 0.3);
    String128 text;
    EXPECT_EQ(controller->getParamStringByValue(99, 0.3, text), kResultFalse);
    EXPECT_EQ(controller->getParamStringByValue(3, 0.3, nullptr), kInvalidArgument);
    ParamValue value = 0;
    EXPECT_EQ(controller->getParamValueByString(3, nullptr, value), kResultFalse);
    EXPECT_EQ(controller->createView(kEditor), nullptr);
    EXPECT_EQ(controller->setKnobMode(7), kResultFalse);
    controller->release();
}

namespace {

int sCreated = 0;

FUnknown* createProcessor(void*)
{
    ++sCreated;
    return static_cast<IComponent*>(new CountedProcessor);
}

FUnknown* createNothing(void*)
{
    return nullptr;
}

FUnknown* createThrowing(void*)
{
    throw 42;
}

const char8 kEqualizerId[] = "enahpeZoZAe3ZAe3";

} // namespace

TEST(Vst3Helpers, FactoryCreatesRegisteredClasses)
{
    sAlive = 0;
    sCreated = 0;
    auto* factory = new CPluginFactory(PFactoryInfo("Zephane", "https://example.org", "mail@example.org", 0));
    gPluginFactory = factory;
    PClassInfo2 equalizer(kEqualizerId, PClassInfo::kManyInstances, kVstAudioEffectClass, "ZpEqualizer", 0, "Fx|EQ", "",
                          "5.03", "VST 3.0.2");
    EXPECT_TRUE(factory->registerClass(&equalizer, &createProcessor));
    EXPECT_FALSE(factory->registerClass(&equalizer, &createProcessor)) << "class id taken";
    EXPECT_FALSE(factory->registerClass(static_cast<const PClassInfo2*>(nullptr), &createProcessor));
    PClassInfo other(FUID(1, 2, 3, 4).data(), 1, kVstAudioEffectClass, "Other");
    EXPECT_FALSE(factory->registerClass(&other, nullptr));
    EXPECT_TRUE(factory->registerClass(&other, &createNothing));
    PClassInfo thrower(FUID(5, 6, 7, 8).data(), 1, kVstAudioEffectClass, "Thrower");
    EXPECT_TRUE(factory->registerClass(&thrower, &createThrowing));
    EXPECT_EQ(factory->countClasses(), 3);

    IPluginFactory2* f2 = query<IPluginFactory2>(factory);
    IPluginFactory* f1 = query<IPluginFactory>(f2);
    ASSERT_TRUE(f1 && f2);
    EXPECT_EQ(static_cast<void*>(f1), static_cast<void*>(f2));

    PClassInfo2 info2;
    EXPECT_EQ(f2->getClassInfo2(0, &info2), kResultOk);
    EXPECT_EQ(std::string(info2.cid, 16), "enahpeZoZAe3ZAe3");
    EXPECT_STREQ(info2.category, "Audio Module Class");
    EXPECT_STREQ(info2.version, "5.03");
    EXPECT_EQ(info2.cardinality, 0x7FFFFFFF);
    EXPECT_EQ(f2->getClassInfo2(3, &info2), kInvalidArgument);
    EXPECT_EQ(f2->getClassInfo2(-1, &info2), kInvalidArgument);
    EXPECT_EQ(f2->getClassInfo2(0, nullptr), kInvalidArgument);
    PClassInfo info1;
    EXPECT_EQ(f1->getClassInfo(1, &info1), kResultOk);
    EXPECT_STREQ(info1.name, "Other");

    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(f1->createInstance(kEqualizerId, IComponent::iid, &obj), kResultOk);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(sAlive, 1);
    EXPECT_EQ(static_cast<IComponent*>(obj)->release(), 0u) << "exactly one reference for the caller";
    EXPECT_EQ(sAlive, 0);

    obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(f1->createInstance(kEqualizerId, IEditController::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(sAlive, 0) << "an object refusing the interface is released";
    obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(f1->createInstance("unknownclass0000", IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(f1->createInstance(FUID(1, 2, 3, 4), IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(f1->createInstance(FUID(5, 6, 7, 8), IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(f1->createInstance(nullptr, IComponent::iid, &obj), kInvalidArgument);
    EXPECT_EQ(f1->createInstance(kEqualizerId, IComponent::iid, nullptr), kInvalidArgument);
    EXPECT_EQ(sCreated, 2);

    CountedContext context;
    EXPECT_EQ(factory->setHostContext(&context), kResultTrue);
    EXPECT_EQ(context.refs, 2u);

    f1->release();
    f2->release();
    EXPECT_EQ(gPluginFactory, factory);
    EXPECT_EQ(factory->release(), 0u);
    EXPECT_EQ(gPluginFactory, nullptr) << "the destructor forgets the library's factory";
    EXPECT_EQ(context.refs, 1u);
}

TEST(Vst3Helpers, FactoryInformationIsBoundedAndConverted)
{
    std::string longVendor(100, 'v');
    PFactoryInfo info(longVendor.c_str(), nullptr, "a@b", PFactoryInfo::kComponentNonDiscardable);
    EXPECT_EQ(std::string(info.vendor), std::string(63, 'v'));
    EXPECT_EQ(info.url[0], 0);
    EXPECT_EQ(info.flags, PFactoryInfo::kComponentNonDiscardable | PFactoryInfo::kUnicode);

    // "Égaliseur" in UTF-8 becomes UTF-16 in the unicode class information.
    PClassInfo2 info2(kEqualizerId, 1, kVstAudioEffectClass, "\xC3\x89galiseur", 0, "Fx|EQ", "V\xE2\x82\xAC", "5.03",
                      "VST 3.0.2");
    PClassInfoW infoW(info2);
    EXPECT_TRUE(string16Equal(infoW.name, u"\u00C9galiseur"));
    EXPECT_TRUE(string16Equal(infoW.vendor, u"V\u20AC"));
    EXPECT_STREQ(infoW.subCategories, "Fx|EQ");
    EXPECT_EQ(std::memcmp(infoW.cid, kEqualizerId, 16), 0);
}

TEST(Vst3Strings, CopiesAreBoundedTerminatedAndZeroFilled)
{
    struct Case
    {
        std::u16string src;
        int32 count;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"abc", 8, u"abc"},
        {u"abcdefgh", 8, u"abcdefg"},
        {u"abcdef\U0001D11E", 8, u"abcdef"}, // the pair would not fit: not split
        {u"abcde\U0001D11E", 8, u"abcde\U0001D11E"},
        {u"", 8, u""},
    };
    for (const Case& c : cases)
    {
        char16 buffer[12];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        copyString16(buffer, c.count, c.src.c_str());
        EXPECT_EQ(std::u16string(buffer), c.expected);
        for (int32 i = static_cast<int32>(c.expected.size()); i < c.count; ++i)
            EXPECT_EQ(buffer[i], 0);
        for (int32 i = c.count; i < 12; ++i)
            EXPECT_EQ(buffer[i], u'#') << "wrote past the field";
    }

    char8 text[6];
    copyString8(text, 6, "abc\xE2\x82\xAC"); // "abc€" needs 7 bytes: the euro is dropped whole
    EXPECT_STREQ(text, "abc");
    copyString8(text, 6, nullptr);
    EXPECT_STREQ(text, "");
}

TEST(Vst3Strings, Utf8ConversionsHandleMalformedInput)
{
    struct Case
    {
        const char* utf8;
        std::u16string utf16;
    };
    // Reference code points as Python's codecs decode them with errors="replace".
    const Case cases[] = {
        {"plain", u"plain"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9D\x84\x9E", u"\U0001D11E"},
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // overlong
        {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},           // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xE2\x82", u"\uFFFD"},                           // truncated at the end
    };
    for (const Case& c : cases)
    {
        String128 buffer;
        utf8ToString16(buffer, 128, c.utf8);
        EXPECT_EQ(std::u16string(buffer), c.utf16) << c.utf8;
    }

    char8 back[16];
    string16ToUtf8(back, sizeof(back), u"\u00E9\u20AC\U0001D11E");
    EXPECT_STREQ(back, "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E");
    const char16 lone[] = {u'a', 0xD800, u'b', 0};
    string16ToUtf8(back, sizeof(back), lone);
    EXPECT_STREQ(back, "a\xEF\xBF\xBD"
                       "b");
    string16ToUtf8(back, 4, u"\u20AC\u20AC");
    EXPECT_STREQ(back, "\xE2\x82\xAC");
}

namespace {

// The shape of a single-component plug-in: processor and controller helpers in one object with
// one reference count, as the framework's VST 3 adapter combines them.
class SingleComponent : public AudioEffect, public EditControllerEx1, public IMidiMapping
{
public:
    SingleComponent() { ++sAlive; }

    tresult PLUGIN_API queryInterface(const TUID queryIid, void** obj) override
    {
        if (obj == nullptr)
            return kInvalidArgument;
        if (queryInterfaceAs<IEditController>(this, queryIid, obj) ||
            queryInterfaceAs<IMidiMapping>(this, queryIid, obj))
            return kResultOk;
        return AudioEffect::queryInterface(queryIid, obj);
    }
    uint32 PLUGIN_API addRef() override { return AudioEffect::addRef(); }
    uint32 PLUGIN_API release() override { return AudioEffect::release(); }

    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        if (AudioEffect::getHostContext() != nullptr)
            return kResultOk;
        ++initializeCalls;
        AudioEffect::initialize(context);
        addAudioInput(u"Stereo In", SpeakerArr::kStereo);
        addAudioOutput(u"Stereo Out", SpeakerArr::kStereo);
        parameters.addParameter(u"Bypass", nullptr, 1, 0.0, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass,
                                0x7FFF);
        return kResultOk;
    }
    tresult PLUGIN_API terminate() override
    {
        EditControllerEx1::terminate();
        return AudioEffect::terminate();
    }
    // One function serves the state slots of both tables.
    tresult PLUGIN_API setState(IBStream*) override
    {
        ++setStateCalls;
        return kResultOk;
    }
    tresult PLUGIN_API getState(IBStream*) override { return kResultOk; }
    tresult PLUGIN_API getMidiControllerAssignment(int32, int16, CtrlNumber number, ParamID& id) override
    {
        id = static_cast<ParamID>(10000 + number);
        return kResultTrue;
    }

    int initializeCalls = 0;
    int setStateCalls = 0;

protected:
    ~SingleComponent() override { --sAlive; }
};

FUnknown* createSingle(void*)
{
    return static_cast<IComponent*>(new SingleComponent);
}

} // namespace

TEST(Vst3Helpers, SingleComponentCombinesProcessorAndController)
{
    sAlive = 0;
    auto* factory = new CPluginFactory(PFactoryInfo("Zephane", "", "", 0));
    PClassInfo2 cls(kEqualizerId, PClassInfo::kManyInstances, kVstAudioEffectClass, "ZpEqualizer", 0, "Fx|EQ", "",
                    "5.03", "VST 3.0.2");
    ASSERT_TRUE(factory->registerClass(&cls, &createSingle));
    void* obj = nullptr;
    ASSERT_EQ(factory->createInstance(kEqualizerId, IComponent::iid, &obj), kResultOk);
    factory->release();
    IComponent* component = static_cast<IComponent*>(obj);

    CountedContext context;
    EXPECT_EQ(component->initialize(&context), kResultOk);
    // The host finds the controller on the component: a single component.
    IEditController* controller = query<IEditController>(component);
    ASSERT_NE(controller, nullptr);
    EXPECT_NE(static_cast<void*>(controller), static_cast<void*>(component));
    EXPECT_EQ(controller->initialize(&context), kResultOk);
    auto* single = static_cast<SingleComponent*>(component);
    EXPECT_EQ(single->initializeCalls, 1) << "the controller side's initialize is the same operation";
    EXPECT_EQ(identity(controller), identity(component));

    IAudioProcessor* audio = query<IAudioProcessor>(controller);
    IMidiMapping* mapping = query<IMidiMapping>(audio);
    ASSERT_TRUE(audio && mapping);
    ParamID id = 0;
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, 129, id), kResultTrue);
    EXPECT_EQ(id, 10129u);
    EXPECT_EQ(controller->getParameterCount(), 1);
    EXPECT_EQ(component->getBusCount(kAudio, kOutput), 1);

    EXPECT_EQ(component->setState(nullptr), kResultOk);
    EXPECT_EQ(controller->setState(nullptr), kResultOk);
    EXPECT_EQ(single->setStateCalls, 2);

    // terminate, then a fresh initialize builds the same buses and parameters again.
    EXPECT_EQ(component->terminate(), kResultOk);
    EXPECT_EQ(context.refs, 1u);
    EXPECT_EQ(component->initialize(&context), kResultOk);
    EXPECT_EQ(controller->getParameterCount(), 1);
    EXPECT_EQ(component->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(component->terminate(), kResultOk);

    // One count for every interface: construction plus three answers.
    EXPECT_EQ(mapping->release(), 3u);
    EXPECT_EQ(audio->release(), 2u);
    EXPECT_EQ(controller->release(), 1u);
    EXPECT_EQ(sAlive, 1);
    EXPECT_EQ(component->release(), 0u);
    EXPECT_EQ(sAlive, 0);
}
