// Vtable order and calling convention of the VST 3 declarations, both ways:
// - plug-in objects (our helper classes and a recording view) are called the way a host calls
//   them, through the raw table of function pointers with `this` as the first argument;
// - host objects are hand-built tables of plain functions, called through our interface classes.
#include "platform/vst3/zp_plugin_factory.h"
#include "platform/vst3/zp_vst3_controller.h"
#include "platform/vst3/zp_vst3_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <typeinfo>

using namespace Vst3;
using namespace Vst3::Vst;

// The convention a host uses for interface methods, spelled out here independently of PLUGIN_API:
// stdcall on i686 Windows, the platform's only convention elsewhere.
#if ZP_PLUGIN_ABI_WIN32_X86
#define ZP_COM_CALL __stdcall
#else
#define ZP_COM_CALL
#endif

// A calling convention is part of a function pointer type on i686 Windows, so a factory entry
// point declared with another convention stops the build here. Elsewhere ZP_COM_CALL is empty and
// the check covers the return type and the empty parameter list.
static_assert(std::is_same_v<GetFactoryProc, IPluginFactory*(ZP_COM_CALL*)()>);

namespace {

// The function in a slot of an interface pointer's vtable.
template <class Fn>
Fn slotOf(void* iface, int slot)
{
    // The table pointer occupies the first bytes of an interface sub-object. iface must therefore
    // point at that very sub-object, since a class with several interface bases has a table for
    // each. Copying the bytes avoids reading the object through an unrelated pointer type.
    void** table = nullptr;
    std::memcpy(&table, iface, sizeof(table));
    Fn fn = nullptr;
    std::memcpy(&fn, &table[slot], sizeof(fn));
    return fn;
}

// On success the caller owns one reference and must give it back with rawRelease; any other result
// becomes nullptr.
template <class I>
I* queryRaw(FUnknown* unknown)
{
    // queryInterface is slot 0 of every interface.
    using QueryFn = tresult(ZP_COM_CALL*)(void*, const char8*, void**);
    void* obj = nullptr;
    tresult result = slotOf<QueryFn>(unknown, 0)(unknown, I::iid.data(), &obj);
    return result == kResultOk ? static_cast<I*>(obj) : nullptr;
}

// Slots 1 and 2 hold addRef and release in all the interfaces here. Both return the count after
// the change, which the tests use to follow ownership.
uint32 rawAddRef(void* iface)
{
    return slotOf<uint32(ZP_COM_CALL*)(void*)>(iface, 1)(iface);
}

uint32 rawRelease(void* iface)
{
    return slotOf<uint32(ZP_COM_CALL*)(void*)>(iface, 2)(iface);
}

// Every method answers 100 + its slot and records its arguments.
class RecordingView : public IPlugView
{
public:
    // The overrides reuse the inherited slots, while a virtual destructor introduced here takes
    // entries after them. Slots 0 to 14 thus keep the numbers the test uses.
    virtual ~RecordingView() = default;
    tresult PLUGIN_API queryInterface(const TUID queryIid, void** obj) override
    {
        // A successful answer has to add a reference: the test queries once, releases once and
        // expects the count to be back at 1.
        if (queryInterfaceAs<IPlugView>(this, queryIid, obj))
            return kResultOk;
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++refs; }
    // Reaching zero does not delete the object, because the tests keep their views on the stack.
    uint32 PLUGIN_API release() override { return --refs; }
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override
    {
        // The text is copied into a std::string, so it can be compared after the call whatever
        // becomes of the caller's buffer.
        text = type;
        return 103;
    }
    tresult PLUGIN_API attached(void* parent, FIDString type) override
    {
        pointer = parent;
        text = type;
        return 104;
    }
    tresult PLUGIN_API removed() override { return 105; }
    tresult PLUGIN_API onWheel(float distance) override
    {
        real = distance;
        return 106;
    }
    tresult PLUGIN_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) override
    {
        // Widening to int keeps the sign of the two int16 arguments, so -1 is stored as -1 and not
        // as 65535.
        numbers = {key, keyCode, modifiers};
        return 107;
    }
    tresult PLUGIN_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) override
    {
        numbers = {key, keyCode, modifiers};
        return 108;
    }
    tresult PLUGIN_API getSize(ViewRect* size) override
    {
        *size = ViewRect(1, 2, 3, 4);
        return 109;
    }
    tresult PLUGIN_API onSize(ViewRect* newSize) override
    {
        rect = *newSize;
        return 110;
    }
    tresult PLUGIN_API onFocus(TBool state) override
    {
        numbers = {state, 0, 0};
        return 111;
    }
    tresult PLUGIN_API setFrame(IPlugFrame* frame) override
    {
        pointer = frame;
        return 112;
    }
    tresult PLUGIN_API canResize() override { return 113; }
    tresult PLUGIN_API checkSizeConstraint(ViewRect* newRect) override
    {
        // Writing through the pointer lets the test see that the caller's own rectangle arrives
        // here, not a copy.
        newRect->right = 999;
        return 114;
    }

    // The count starts at 1 for the creator, so the first addRef answers 2.
    uint32 refs = 1;
    std::string text;
    void* pointer = nullptr;
    float real = 0;
    // Shared by the key and focus methods, each call overwriting the last. A test must read the
    // values before it makes the next such call.
    struct
    {
        int a, b, c;
    } numbers{};
    ViewRect rect;
};

// Lives on the stack and counts nothing: the reference methods return constants and queryInterface
// refuses every request.
class RecordingMidiMapping : public IMidiMapping
{
public:
    virtual ~RecordingMidiMapping() = default;
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 2; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber number,
                                                   ParamID& id) override
    {
        // Packs the three integers into separate decimal fields so that a swapped or damaged
        // argument changes the result. Bus 2, channel 15 and number 129 give 2000000 + 15000 + 129
        // = 2015129. Channel and number must stay within 0 to 999 to keep the fields apart.
        id = static_cast<ParamID>(busIndex * 1000000 + channel * 1000 + number);
        return kResultTrue;
    }
};

// A processor with one stereo bus each way and distinctive latency and tail.
class TestProcessor : public AudioEffect
{
public:
    // The bus names, the stereo layout and the class id are what the test later reads back through
    // the component table, so changing them here means changing the expectations there.
    TestProcessor()
    {
        addAudioInput(u"In", SpeakerArr::kStereo);
        addAudioOutput(u"Out", SpeakerArr::kStereo);
        setControllerClass(FUID(1, 2, 3, 4));
    }
    // Latency and tail have the same signature, so their values must differ for a mix-up of slots
    // 6 and 10 to show.
    uint32 PLUGIN_API getLatencySamples() override { return 1234; }
    uint32 PLUGIN_API getTailSamples() override { return 777; }
    tresult PLUGIN_API process(ProcessData& data) override
    {
        lastSamples = data.numSamples;
        return kResultOk;
    }
    // Starts at -1, which no real block length equals, so a process call that never arrived can be
    // told from one with zero samples.
    int32 lastSamples = -1;
};

class DoublingParameter : public Parameter
{
public:
    DoublingParameter()
        : Parameter(u"Gain", 7, u"dB", 0.25)
    {
    }
    ParamValue toPlain(ParamValue value) const override { return value * 2.0; }
};

class TestController : public EditController
{
public:
    TestController()
    {
        // The order of these calls sets the indices: the parameter with id 7 gets index 0 and the
        // one with id 9 index 1. The test asks for index 1 and expects id 9, which shows that
        // index and id are kept apart.
        parameters.addParameter(new DoublingParameter);
        parameters.addParameter(u"Mix", u"%", 0, 0.5, ParameterInfo::kCanAutomate, 9);
    }
};

} // namespace

TEST(Vst3Vtable, PlugViewSlotsInDeclarationOrder)
{
    RecordingView view;
    // The cast to the interface comes before the conversion to void*. A raw call adjusts no
    // pointer, so self must already be the address whose first bytes lead to the IPlugView table.
    void* self = static_cast<IPlugView*>(&view);
    EXPECT_EQ(rawAddRef(self), 2u);
    EXPECT_EQ(rawRelease(self), 1u);
    EXPECT_EQ(queryRaw<IPlugView>(&view), &view);
    // Gives back the reference taken by the query just before.
    EXPECT_EQ(rawRelease(self), 1u);

    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, FIDString)>(self, 3)(self, "HWND"), 103);
    EXPECT_EQ(view.text, "HWND");
    // The address of a local variable serves as the parent window; the view stores it and never
    // dereferences it.
    int parent = 0;
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, void*, FIDString)>(self, 4)(self, &parent, "X11EmbedWindowID"), 104);
    EXPECT_EQ(view.pointer, &parent);
    EXPECT_EQ(view.text, "X11EmbedWindowID");
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*)>(self, 5)(self), 105);
    // A float may travel in another kind of register than integers and pointers, so this slot
    // covers a separate part of the convention. -2.5 is exactly representable, which allows the
    // exact comparison below.
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, float)>(self, 6)(self, -2.5f), 106);
    EXPECT_EQ(view.real, -2.5f);
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, char16, int16, int16)>(self, 7)(self, u'A', 11, 4), 107);
    EXPECT_EQ(view.numbers.a, 'A');
    EXPECT_EQ(view.numbers.b, 11);
    EXPECT_EQ(view.numbers.c, 4);
    // The negative key code checks that a 16-bit argument arrives with its sign.
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, char16, int16, int16)>(self, 8)(self, 0, -1, 8), 108);
    EXPECT_EQ(view.numbers.b, -1);
    EXPECT_EQ(view.numbers.c, 8);
    ViewRect rect;
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, ViewRect*)>(self, 9)(self, &rect), 109);
    // getSize fills in 1, 2, 3, 4, so finding 4 in the last field shows that the rectangle was
    // written through to its end.
    EXPECT_EQ(rect.bottom, 4);
    ViewRect newSize(0, 0, 640, 480);
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, ViewRect*)>(self, 10)(self, &newSize), 110);
    EXPECT_EQ(view.rect.getWidth(), 640);
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, TBool)>(self, 11)(self, 1), 111);
    EXPECT_EQ(view.numbers.a, 1);
    // The view still holds &parent from the call to slot 4, so reading nullptr afterwards proves
    // that this call stored its argument.
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, void*)>(self, 12)(self, nullptr), 112);
    EXPECT_EQ(view.pointer, nullptr);
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*)>(self, 13)(self), 113);
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, ViewRect*)>(self, 14)(self, &newSize), 114);
    // The same rectangle went in with right = 640, so 999 can only come from slot 14 writing to
    // it.
    EXPECT_EQ(newSize.right, 999);
}

// Covers 16-bit integers lying next to each other and an output reference, which crosses the
// binary interface as a plain pointer; hence ParamID* in the alias.
TEST(Vst3Vtable, MidiMappingPassesSmallIntegers)
{
    RecordingMidiMapping mapping;
    void* self = static_cast<IMidiMapping*>(&mapping);
    ParamID id = 0;
    using Fn = tresult(ZP_COM_CALL*)(void*, int32, int16, int16, ParamID*);
    EXPECT_EQ(slotOf<Fn>(self, 3)(self, 2, 15, 129, &id), kResultTrue);
    EXPECT_EQ(id, 2015129u);
}

TEST(Vst3Vtable, ProcessorAnswersThroughBothInterfaceTables)
{
    // Owned through its reference count, which starts at 1. The raw releases at the end of the
    // test take the place of a delete.
    auto* processor = new TestProcessor;
    // The class reaches FUnknown through more than one interface, so the cast names the base whose
    // table is to be used.
    IComponent* component = queryRaw<IComponent>(static_cast<IComponent*>(processor));
    ASSERT_NE(component, nullptr);
    IAudioProcessor* audio = queryRaw<IAudioProcessor>(component);
    ASSERT_NE(audio, nullptr);
    // Each interface base has its own table pointer. Slot 5 of one table is unrelated to slot 5 of
    // the other, so the two pointers must not be exchanged in the calls below.
    EXPECT_NE(static_cast<void*>(component), static_cast<void*>(audio)) << "separate sub-objects";

    // IComponent: 3 initialize, 4 terminate, 5 getControllerClassId, 7 getBusCount, 8 getBusInfo,
    // 10 activateBus, 11 setActive, 12 setState.
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, FUnknown*)>(component, 3)(component, nullptr), kResultOk);
    TUID cid{};
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, char8*)>(component, 5)(component, cid), kResultTrue);
    EXPECT_EQ(FUID::fromTUID(cid), FUID(1, 2, 3, 4));
    // Slot 6 is setIoMode, which the helper class leaves unimplemented. The distinct result code
    // still identifies the slot.
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, IoMode)>(component, 6)(component, kSimple), kNotImplemented);
    EXPECT_EQ((slotOf<int32(ZP_COM_CALL*)(void*, MediaType, BusDirection)>(component, 7)(component, kAudio, kOutput)),
              1);
    // The constructor added no event bus, so the count is 0 and not an error code.
    EXPECT_EQ((slotOf<int32(ZP_COM_CALL*)(void*, MediaType, BusDirection)>(component, 7)(component, kEvent, kInput)),
              0);
    BusInfo info{};
    using GetBusInfo = tresult(ZP_COM_CALL*)(void*, MediaType, BusDirection, int32, BusInfo*);
    EXPECT_EQ(slotOf<GetBusInfo>(component, 8)(component, kAudio, kOutput, 0, &info), kResultTrue);
    EXPECT_EQ(info.direction, kOutput);
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_TRUE(string16Equal(info.name, u"Out"));
    using ActivateBus = tresult(ZP_COM_CALL*)(void*, MediaType, BusDirection, int32, TBool);
    EXPECT_EQ(slotOf<ActivateBus>(component, 10)(component, kAudio, kInput, 0, 1), kResultTrue);
    // There is one audio input, so index 1 is the first one out of range and must be refused.
    EXPECT_EQ(slotOf<ActivateBus>(component, 10)(component, kAudio, kInput, 1, 1), kInvalidArgument);
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, TBool)>(component, 11)(component, 1), kResultOk);
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, IBStream*)>(component, 12)(component, nullptr), kNotImplemented);

    // IAudioProcessor: 3 setBusArrangements, 4 getBusArrangement, 5 canProcessSampleSize,
    // 6 getLatencySamples, 7 setupProcessing, 9 process, 10 getTailSamples.
    SpeakerArrangement mono = SpeakerArr::kMono;
    using SetArr = tresult(ZP_COM_CALL*)(void*, SpeakerArrangement*, int32, SpeakerArrangement*, int32);
    // Both buses were created as stereo. Asking for mono and reading it back through slot 4 shows
    // that the new arrangement was stored and not merely accepted.
    EXPECT_EQ(slotOf<SetArr>(audio, 3)(audio, &mono, 1, &mono, 1), kResultTrue);
    SpeakerArrangement arr = 0;
    using GetArr = tresult(ZP_COM_CALL*)(void*, BusDirection, int32, SpeakerArrangement*);
    EXPECT_EQ(slotOf<GetArr>(audio, 4)(audio, kOutput, 0, &arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::kMono);
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, int32)>(audio, 5)(audio, kSample32), kResultTrue);
    // An unsupported sample size is a regular negative answer, kResultFalse, not an error.
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, int32)>(audio, 5)(audio, kSample64), kResultFalse);
    EXPECT_EQ(slotOf<uint32(ZP_COM_CALL*)(void*)>(audio, 6)(audio), 1234u);
    ProcessSetup setup{kRealtime, kSample32, 512, 48000.0};
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, ProcessSetup*)>(audio, 7)(audio, &setup), kResultOk);
    // Zeroed data without any buffers is enough, because TestProcessor::process reads numSamples
    // and nothing else.
    ProcessData data{};
    data.numSamples = 77;
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, ProcessData*)>(audio, 9)(audio, &data), kResultOk);
    // Read from the complete object although the call went in through the IAudioProcessor
    // sub-object. A match shows that `this` was adjusted correctly on the way.
    EXPECT_EQ(processor->lastSamples, 77);
    EXPECT_EQ(slotOf<uint32(ZP_COM_CALL*)(void*)>(audio, 10)(audio), 777u);

    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*)>(component, 4)(component), kResultOk);
    // Three references: construction and the two answers.
    EXPECT_EQ(rawRelease(audio), 2u);
    // The count is shared by both interfaces: a release through audio leaves 2, then two through
    // component leave 1 and 0. None of the three pointers may be used after that.
    EXPECT_EQ(rawRelease(component), 1u);
    EXPECT_EQ(rawRelease(component), 0u);
}

// Doubles use a different return path from integers: on i686 they come back on the x87 stack and
// not in an integer register. The return type in each alias therefore matters as much as its
// arguments.
TEST(Vst3Vtable, ControllerPassesAndReturnsDoubles)
{
    auto* controller = new TestController;
    IEditController* edit = queryRaw<IEditController>(static_cast<IEditController*>(controller));
    ASSERT_NE(edit, nullptr);

    // IEditController slots used here: 5 setComponentState, 8 getParameterCount, 9
    // getParameterInfo, 10 getParamStringByValue, 11 getParamValueByString, 12
    // normalizedParamToPlain, 13 plainParamToNormalized, 14 getParamNormalized, 15
    // setParamNormalized, 17 createView.
    EXPECT_EQ(slotOf<int32(ZP_COM_CALL*)(void*)>(edit, 8)(edit), 2);
    ParameterInfo info{};
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, int32, ParameterInfo*)>(edit, 9)(edit, 1, &info), kResultTrue);
    EXPECT_EQ(info.id, 9u);
    EXPECT_TRUE(string16Equal(info.title, u"Mix"));
    String128 text{};
    using ToString = tresult(ZP_COM_CALL*)(void*, ParamID, ParamValue, TChar*);
    EXPECT_EQ(slotOf<ToString>(edit, 10)(edit, 7, 0.5, text), kResultTrue);
    // The text shows the normalized value with four decimals. The doubling in toPlain plays no
    // part, or it would read 1.0000.
    EXPECT_TRUE(string16Equal(text, u"0.5000"));
    ParamValue parsed = -1.0;
    // A writable array, because the method takes a non-const TChar*.
    TChar input[] = u"0.125";
    using FromString = tresult(ZP_COM_CALL*)(void*, ParamID, TChar*, ParamValue*);
    EXPECT_EQ(slotOf<FromString>(edit, 11)(edit, 7, input, &parsed), kResultTrue);
    EXPECT_EQ(parsed, 0.125);
    using Convert = ParamValue(ZP_COM_CALL*)(void*, ParamID, ParamValue);
    EXPECT_EQ(slotOf<Convert>(edit, 12)(edit, 7, 0.375), 0.75);
    // For an id that no parameter has, the conversion hands the value back unchanged; for id 7 the
    // same input is doubled.
    EXPECT_EQ(slotOf<Convert>(edit, 12)(edit, 12345, 0.375), 0.375);
    EXPECT_EQ(slotOf<Convert>(edit, 13)(edit, 7, 0.375), 0.375);
    using GetValue = ParamValue(ZP_COM_CALL*)(void*, ParamID);
    EXPECT_EQ(slotOf<GetValue>(edit, 14)(edit, 7), 0.25);
    using SetValue = tresult(ZP_COM_CALL*)(void*, ParamID, ParamValue);
    EXPECT_EQ(slotOf<SetValue>(edit, 15)(edit, 7, 0.625), kResultTrue);
    EXPECT_EQ(slotOf<GetValue>(edit, 14)(edit, 7), 0.625);
    // Setting an unknown id is reported with kResultFalse, unlike the conversion, which has no way
    // to signal failure.
    EXPECT_EQ(slotOf<SetValue>(edit, 15)(edit, 8, 0.625), kResultFalse);
    EXPECT_EQ(slotOf<IPlugView*(ZP_COM_CALL*)(void*, FIDString)>(edit, 17)(edit, "editor"), nullptr);
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, IBStream*)>(edit, 5)(edit, nullptr), kNotImplemented);

    IEditController2* edit2 = queryRaw<IEditController2>(edit);
    ASSERT_NE(edit2, nullptr);
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, KnobMode)>(edit2, 3)(edit2, kLinearMode), kResultTrue);
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, TBool)>(edit2, 5)(edit2, 1), kResultFalse);
    // Three references are held here: construction, edit and edit2. The releases therefore count
    // 2, 1, 0.
    EXPECT_EQ(rawRelease(edit2), 2u);
    EXPECT_EQ(rawRelease(edit), 1u);
    EXPECT_EQ(rawRelease(edit), 0u);
}

namespace {

// Hands over the reference from construction together with the pointer; the context argument is
// not used.
FUnknown* createTestProcessor(void*)
{
    return static_cast<IComponent*>(new TestProcessor);
}

} // namespace

TEST(Vst3Vtable, FactorySlots)
{
    // Created with flags 0, yet the information read back below carries kUnicode, so that flag is
    // added along the way and callers need not pass it.
    auto* factory = new CPluginFactory(PFactoryInfo("Vendor", "https://example.org", "info@example.org", 0));
    PClassInfo2 cls(FUID::fromTUID("enahpeZoZAe3ZAe3").data(), PClassInfo::kManyInstances, kVstAudioEffectClass,
                    "ZpEqualizer", 0, "Fx|EQ", "", "5.03", "VST 3.0.2");
    // The rest of the test reads class 0 and creates an object from it, so a failed registration
    // ends the test here.
    ASSERT_TRUE(factory->registerClass(&cls, &createTestProcessor));
    void* self = static_cast<IPluginFactory3*>(factory);

    PFactoryInfo info;
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, PFactoryInfo*)>(self, 3)(self, &info), kResultOk);
    EXPECT_STREQ(info.vendor, "Vendor");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    EXPECT_EQ(slotOf<int32(ZP_COM_CALL*)(void*)>(self, 4)(self), 1);
    PClassInfo info1;
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, int32, PClassInfo*)>(self, 5)(self, 0, &info1), kResultOk);
    EXPECT_STREQ(info1.name, "ZpEqualizer");
    void* obj = nullptr;
    using Create = tresult(ZP_COM_CALL*)(void*, FIDString, FIDString, void**);
    // The creation function returns an IComponent, but the caller asks for IAudioProcessor. The
    // factory has to query the new object for that interface and drop the reference from
    // construction; otherwise the release below would leave 1 and not 0.
    EXPECT_EQ(slotOf<Create>(self, 6)(self, "enahpeZoZAe3ZAe3", IAudioProcessor::iid.data(), &obj), kResultOk);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(rawRelease(obj), 0u) << "the new object carries exactly one reference";
    PClassInfo2 info2;
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, int32, PClassInfo2*)>(self, 7)(self, 0, &info2), kResultOk);
    EXPECT_STREQ(info2.subCategories, "Fx|EQ");
    EXPECT_STREQ(info2.sdkVersion, "VST 3.0.2");
    PClassInfoW infoW;
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, int32, PClassInfoW*)>(self, 8)(self, 0, &infoW), kResultOk);
    EXPECT_TRUE(string16Equal(infoW.name, u"ZpEqualizer"));
    // The class was registered with narrow strings, so this answer depends on the factory
    // converting them to UTF-16.
    EXPECT_TRUE(string16Equal(infoW.version, u"5.03"));
    EXPECT_EQ(slotOf<tresult(ZP_COM_CALL*)(void*, FUnknown*)>(self, 9)(self, nullptr), kResultTrue);
    EXPECT_EQ(rawRelease(self), 0u);
}

// ---------------------------------------------------------------- host objects as plain tables

namespace {

// A host object: a table pointer, then the object's own data. The table starts with the two
// entries that precede every C++ vtable (offset to the object and type information) so that
// run-time type checks of the sanitizers accept it as the interface itself.
template <int N>
struct HostTable
{
    // Must sit directly before slots. An interface pointer leads to slots[0], and run-time type
    // checks look at the two entries in front of it.
    const void* prefix[2];
    const void* slots[N];
};

// Brings functions of different types into one array element type. The bytes are copied because
// static_cast does not convert a function pointer to a data pointer; both kinds must have the same
// size.
template <class Fn>
const void* entry(Fn fn)
{
    const void* result = nullptr;
    std::memcpy(&result, &fn, sizeof(fn));
    return result;
}

struct HostObject
{
    // Must remain the first member: a call through an interface class takes the table pointer from
    // the first bytes of the object. It points at HostTable::slots, past the prefix.
    const void* const* table;
    // Each host function writes its slot here, so a test can see which one a call reached; -1
    // means none yet. The members below are shared by all the interfaces, and each function uses
    // those it needs.
    int lastSlot = -1;
    std::string bytes;
    int64 position = 0;
    double real = 0;
    int64 integer = 0;
    void* pointer = nullptr;
};

// Valid because bind makes the interface pointer the address of the HostObject itself, with no
// offset to undo.
HostObject* hostOf(void* self)
{
    return static_cast<HostObject*>(self);
}

tresult ZP_COM_CALL hostQuery(void* self, const char8*, void** obj)
{
    hostOf(self)->lastSlot = 0;
    *obj = nullptr;
    return kNoInterface;
}

// The constants 2 and 1 tell the two calls apart. Nothing is counted or freed, since host objects
// live on the stack of the test.
uint32 ZP_COM_CALL hostAddRef(void* self)
{
    hostOf(self)->lastSlot = 1;
    return 2;
}

uint32 ZP_COM_CALL hostRelease(void* self)
{
    hostOf(self)->lastSlot = 2;
    return 1;
}

// IBStream
tresult ZP_COM_CALL streamRead(void* self, void* buffer, int32 numBytes, int32* numBytesRead)
{
    HostObject* h = hostOf(self);
    h->lastSlot = 3;
    // Gives what is left when less remains than was asked for. With 8 bytes stored, position 2 and
    // a request for 16, n is min(16, 6) = 6. The comparison is done in 64 bits, the width of the
    // position.
    int32 n = static_cast<int32>(std::min<int64>(numBytes, static_cast<int64>(h->bytes.size()) - h->position));
    std::memcpy(buffer, h->bytes.data() + h->position, static_cast<std::size_t>(n));
    h->position += n;
    if (numBytesRead != nullptr)
        *numBytesRead = n;
    return kResultOk;
}

tresult ZP_COM_CALL streamWrite(void* self, void* buffer, int32 numBytes, int32* numBytesWritten)
{
    HostObject* h = hostOf(self);
    h->lastSlot = 4;
    // Data goes to the end of the stored bytes whatever the position is, and the position does not
    // move. A test has to seek before it reads back.
    h->bytes.append(static_cast<const char*>(buffer), static_cast<std::size_t>(numBytes));
    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult ZP_COM_CALL streamSeek(void* self, int64 pos, int32 mode, int64* result)
{
    HostObject* h = hostOf(self);
    h->lastSlot = 5;
    // The position is taken as absolute in every mode; the mode is merely recorded for the test to
    // compare.
    h->position = pos;
    h->integer = mode;
    if (result != nullptr)
        *result = pos;
    return kResultOk;
}

tresult ZP_COM_CALL streamTell(void* self, int64* pos)
{
    hostOf(self)->lastSlot = 6;
    *pos = hostOf(self)->position;
    return kResultOk;
}

// IParamValueQueue
ParamID ZP_COM_CALL queueId(void* self)
{
    hostOf(self)->lastSlot = 3;
    return 0x7FFF;
}

int32 ZP_COM_CALL queueCount(void* self)
{
    hostOf(self)->lastSlot = 4;
    return 3;
}

tresult ZP_COM_CALL queueGetPoint(void* self, int32 index, int32* sampleOffset, ParamValue* value)
{
    // Both outputs depend on the index, so one call checks the input and the outputs together:
    // index 2 gives offset 128 and value 0.5.
    hostOf(self)->lastSlot = 5;
    *sampleOffset = index * 64;
    *value = 0.25 * index;
    return kResultOk;
}

tresult ZP_COM_CALL queueAddPoint(void* self, int32 sampleOffset, ParamValue value, int32* index)
{
    HostObject* h = hostOf(self);
    h->lastSlot = 6;
    h->integer = sampleOffset;
    h->real = value;
    *index = 5;
    return kResultOk;
}

// IParameterChanges
int32 ZP_COM_CALL changesCount(void* self)
{
    hostOf(self)->lastSlot = 3;
    return 1;
}

// Returns void* where the interface declares a queue pointer. What the object's pointer member
// holds must therefore be an IParamValueQueue*, as the caller will use it as one.
void* ZP_COM_CALL changesData(void* self, int32 index)
{
    hostOf(self)->lastSlot = 4;
    return index == 0 ? hostOf(self)->pointer : nullptr;
}

// The declaration takes the id by const reference, which arrives here as a pointer, unlike the ids
// that IComponentHandler passes by value.
void* ZP_COM_CALL changesAdd(void* self, const ParamID* id, int32* index)
{
    HostObject* h = hostOf(self);
    h->lastSlot = 5;
    h->integer = *id;
    *index = 9;
    return h->pointer;
}

// IComponentHandler
tresult ZP_COM_CALL handlerBegin(void* self, ParamID id)
{
    hostOf(self)->lastSlot = 3;
    hostOf(self)->integer = id;
    return kResultOk;
}

tresult ZP_COM_CALL handlerPerform(void* self, ParamID id, ParamValue value)
{
    hostOf(self)->lastSlot = 4;
    hostOf(self)->integer = id;
    hostOf(self)->real = value;
    return kResultOk;
}

tresult ZP_COM_CALL handlerEnd(void* self, ParamID id)
{
    hostOf(self)->lastSlot = 5;
    hostOf(self)->integer = id;
    return kResultOk;
}

tresult ZP_COM_CALL handlerRestart(void* self, int32 flags)
{
    hostOf(self)->lastSlot = 6;
    hostOf(self)->integer = flags;
    return kResultOk;
}

// IEventList
int32 ZP_COM_CALL eventsCount(void* self)
{
    hostOf(self)->lastSlot = 3;
    return 1;
}

tresult ZP_COM_CALL eventsGet(void* self, int32 index, Event* e)
{
    hostOf(self)->lastSlot = 4;
    *e = Event{};
    e->type = Event::kNoteOnEvent;
    // Echoes the index in the event, so the test can check an argument that would otherwise leave
    // no trace.
    e->sampleOffset = index;
    e->noteOn.pitch = 69;
    e->noteOn.velocity = 0.5f;
    return kResultOk;
}

tresult ZP_COM_CALL eventsAdd(void* self, Event* e)
{
    hostOf(self)->lastSlot = 5;
    hostOf(self)->integer = e->noteOff.pitch;
    return kResultOk;
}

// IPlugFrame
tresult ZP_COM_CALL frameResize(void* self, IPlugView* view, ViewRect* newSize)
{
    hostOf(self)->lastSlot = 3;
    hostOf(self)->pointer = view;
    // Puts both dimensions into one number: 450 by 520 gives 4500000 + 520 = 4500520. The height
    // must stay below 10000 to keep them apart.
    hostOf(self)->integer = newSize->getWidth() * 10000 + newSize->getHeight();
    return kResultTrue;
}

// IHostApplication
tresult ZP_COM_CALL hostName(void* self, TChar* name)
{
    hostOf(self)->lastSlot = 3;
    copyToString128(name, u"Test host");
    return kResultOk;
}

// Linux::IRunLoop (the same declarations on every target)
tresult ZP_COM_CALL loopRegisterTimer(void* self, void* handler, uint64 milliseconds)
{
    hostOf(self)->lastSlot = 5;
    hostOf(self)->pointer = handler;
    hostOf(self)->integer = static_cast<int64>(milliseconds);
    return kResultOk;
}

// Fills slots that need no behaviour of their own and reports 99, which is no real slot number.
// Under stdcall the callee removes its arguments from the stack, so on i686 this function fits
// methods with a single pointer argument, such as unregisterTimer.
tresult ZP_COM_CALL loopOther(void* self, void*)
{
    hostOf(self)->lastSlot = 99;
    return kNotImplemented;
}

template <class I, int N>
HostTable<N + 3> makeTable(const void* (&&slots)[N])
{
    HostTable<N + 3> table{};
    table.prefix[0] = nullptr;
    table.prefix[1] = &typeid(I);
    table.slots[0] = entry(&hostQuery);
    table.slots[1] = entry(&hostAddRef);
    table.slots[2] = entry(&hostRelease);
    for (int i = 0; i < N; ++i)
        table.slots[3 + i] = slots[i];
    return table;
}

// Stores a pointer into the table, not a copy, so the table must outlive the object; the tests
// keep theirs static. The returned pointer is the address of object and is valid as long as object
// is.
template <class I, class Table>
I* bind(HostObject& object, const Table& table)
{
    object.table = table.slots;
    return reinterpret_cast<I*>(&object);
}

} // namespace

TEST(Vst3Vtable, HostStreamCalledThroughTheDeclarations)
{
    static const auto table =
        makeTable<IBStream>({entry(&streamRead), entry(&streamWrite), entry(&streamSeek), entry(&streamTell)});
    HostObject object;
    IBStream* stream = bind<IBStream>(object, table);

    char data[] = "settings";
    int32 written = 0;
    // The length 8 leaves out the terminating zero of the array.
    EXPECT_EQ(stream->write(data, 8, &written), kResultOk);
    EXPECT_EQ(object.lastSlot, 4);
    EXPECT_EQ(written, 8);
    int64 result = -1;
    // The value is 2 to the power of 32, whose low half is zero. If either direction passed only
    // 32 bits, the result would be 0.
    EXPECT_EQ(stream->seek(0x100000000ll, IBStream::kIBSeekCur, &result), kResultOk);
    EXPECT_EQ(object.lastSlot, 5);
    EXPECT_EQ(result, 0x100000000ll) << "64-bit position passed whole";
    EXPECT_EQ(object.integer, IBStream::kIBSeekCur);
    // Leaves out the result pointer and moves to offset 2 for the read below.
    stream->seek(2, IBStream::kIBSeekSet);
    int64 pos = 0;
    EXPECT_EQ(stream->tell(&pos), kResultOk);
    EXPECT_EQ(object.lastSlot, 6);
    EXPECT_EQ(pos, 2);
    char buffer[16] = {};
    int32 got = 0;
    EXPECT_EQ(stream->read(buffer, 16, &got), kResultOk);
    EXPECT_EQ(object.lastSlot, 3);
    // Reading from offset 2 of "settings" yields the remaining six characters, although 16 were
    // asked for.
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), "ttings");
    EXPECT_EQ(stream->addRef(), 2u);
    EXPECT_EQ(object.lastSlot, 1);
    EXPECT_EQ(stream->release(), 1u);
    EXPECT_EQ(object.lastSlot, 2);
    // Starts out non-null, so that nullptr afterwards shows the refused query cleared it.
    void* obj = &object;
    EXPECT_EQ(stream->queryInterface(ISizeableStream::iid, &obj), kNoInterface);
    EXPECT_EQ(object.lastSlot, 0);
    EXPECT_EQ(obj, nullptr);
}

TEST(Vst3Vtable, HostParameterChangesCalledThroughTheDeclarations)
{
    static const auto queueTable = makeTable<IParamValueQueue>(
        {entry(&queueId), entry(&queueCount), entry(&queueGetPoint), entry(&queueAddPoint)});
    static const auto changesTable =
        makeTable<IParameterChanges>({entry(&changesCount), entry(&changesData), entry(&changesAdd)});
    HostObject queueObject;
    IParamValueQueue* queue = bind<IParamValueQueue>(queueObject, queueTable);
    HostObject changesObject;
    // This links the two objects: the changes object hands out the queue's interface pointer, and
    // the calls on found then land in queueObject.
    changesObject.pointer = queue;
    IParameterChanges* changes = bind<IParameterChanges>(changesObject, changesTable);

    EXPECT_EQ(changes->getParameterCount(), 1);
    EXPECT_EQ(changesObject.lastSlot, 3);
    IParamValueQueue* found = changes->getParameterData(0);
    EXPECT_EQ(changesObject.lastSlot, 4);
    ASSERT_EQ(found, queue);
    EXPECT_EQ(found->getParameterId(), 0x7FFFu);
    EXPECT_EQ(queueObject.lastSlot, 3);
    EXPECT_EQ(found->getPointCount(), 3);
    EXPECT_EQ(queueObject.lastSlot, 4);
    int32 offset = 0;
    ParamValue value = 0;
    EXPECT_EQ(found->getPoint(2, offset, value), kResultOk);
    EXPECT_EQ(queueObject.lastSlot, 5);
    EXPECT_EQ(offset, 128);
    EXPECT_EQ(value, 0.5);
    int32 index = 0;
    EXPECT_EQ(found->addPoint(31, 0.875, index), kResultOk);
    EXPECT_EQ(queueObject.lastSlot, 6);
    EXPECT_EQ(queueObject.integer, 31);
    EXPECT_EQ(queueObject.real, 0.875);
    EXPECT_EQ(index, 5);
    ParamID id = 10129;
    // The call overwrites index, which still holds 5 from addPoint, with 9.
    EXPECT_EQ(changes->addParameterData(id, index), queue);
    EXPECT_EQ(changesObject.lastSlot, 5);
    EXPECT_EQ(changesObject.integer, 10129);
    EXPECT_EQ(index, 9);
}

TEST(Vst3Vtable, HostHandlerEventsFrameAndApplicationCalledThroughTheDeclarations)
{
    static const auto handlerTable = makeTable<IComponentHandler>(
        {entry(&handlerBegin), entry(&handlerPerform), entry(&handlerEnd), entry(&handlerRestart)});
    HostObject handlerObject;
    IComponentHandler* handler = bind<IComponentHandler>(handlerObject, handlerTable);
    handler->beginEdit(3);
    EXPECT_EQ(handlerObject.lastSlot, 3);
    handler->performEdit(0x7FFF, 0.75);
    EXPECT_EQ(handlerObject.lastSlot, 4);
    EXPECT_EQ(handlerObject.integer, 0x7FFF);
    EXPECT_EQ(handlerObject.real, 0.75);
    handler->endEdit(4);
    EXPECT_EQ(handlerObject.lastSlot, 5);
    handler->restartComponent(kLatencyChanged);
    EXPECT_EQ(handlerObject.lastSlot, 6);
    EXPECT_EQ(handlerObject.integer, kLatencyChanged);

    static const auto eventsTable = makeTable<IEventList>({entry(&eventsCount), entry(&eventsGet), entry(&eventsAdd)});
    HostObject eventsObject;
    IEventList* events = bind<IEventList>(eventsObject, eventsTable);
    EXPECT_EQ(events->getEventCount(), 1);
    Event e{};
    // Index 17 lies beyond the reported count of 1, but eventsGet checks no range and copies the
    // index to sampleOffset. An unusual number makes the match meaningful.
    EXPECT_EQ(events->getEvent(17, e), kResultOk);
    EXPECT_EQ(eventsObject.lastSlot, 4);
    EXPECT_EQ(e.sampleOffset, 17);
    EXPECT_EQ(e.noteOn.pitch, 69);
    // Reuses the event as a note-off. eventsAdd reads the pitch from noteOff, so 60 must arrive
    // and not the earlier 69.
    e.type = Event::kNoteOffEvent;
    e.noteOff.pitch = 60;
    EXPECT_EQ(events->addEvent(e), kResultOk);
    EXPECT_EQ(eventsObject.lastSlot, 5);
    EXPECT_EQ(eventsObject.integer, 60);

    static const auto frameTable = makeTable<IPlugFrame>({entry(&frameResize)});
    HostObject frameObject;
    IPlugFrame* frame = bind<IPlugFrame>(frameObject, frameTable);
    RecordingView view;
    ViewRect size(0, 0, 450, 520);
    EXPECT_EQ(frame->resizeView(&view, &size), kResultTrue);
    EXPECT_EQ(frameObject.pointer, static_cast<IPlugView*>(&view));
    EXPECT_EQ(frameObject.integer, 4500520);

    static const auto appTable = makeTable<IHostApplication>({entry(&hostName), entry(&loopOther)});
    HostObject appObject;
    IHostApplication* app = bind<IHostApplication>(appObject, appTable);
    String128 name{};
    EXPECT_EQ(app->getName(name), kResultOk);
    EXPECT_TRUE(string16Equal(name, u"Test host"));

    // The list fills slots 3 to 6 and so places loopRegisterTimer in slot 5, which is the number
    // it reports.
    static const auto loopTable = makeTable<Linux::IRunLoop>(
        {entry(&loopOther), entry(&loopOther), entry(&loopRegisterTimer), entry(&loopOther)});
    HostObject loopObject;
    Linux::IRunLoop* loop = bind<Linux::IRunLoop>(loopObject, loopTable);
    // The interval needs more than 32 bits: cut to its low half it would arrive as 16.
    EXPECT_EQ(loop->registerTimer(nullptr, 0x100000010ull), kResultOk);
    EXPECT_EQ(loopObject.lastSlot, 5);
    EXPECT_EQ(loopObject.integer, 0x100000010ll);
    EXPECT_EQ(loop->unregisterTimer(nullptr), kNotImplemented);
    EXPECT_EQ(loopObject.lastSlot, 99);
}
