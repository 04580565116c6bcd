// The VST 2 helper classes driven the way a host drives them: through the function pointers of
// the AEffect (the C view of the interface) with a recording host callback.
#include "platform/vst2/zp_audio_effect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

using namespace Vst2;

// The host's convention for every VST 2 function pointer, spelled out independently of
// VSTCALLBACK: cdecl on i686 Windows.
#if ZP_PLUGIN_ABI_WIN32_X86
#define ZP_C_CALL __cdecl
#else
#define ZP_C_CALL
#endif

// std::is_same_v compares whole function pointer types. On i686 Windows the calling convention is
// part of that type, so a VSTCALLBACK that lost its cdecl fails the build here instead of
// unbalancing the stack at the first call.
static_assert(
    std::is_same_v<audioMasterCallback, VstIntPtr(ZP_C_CALL*)(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float)>);
// Both directions share one signature: opcode, index, value, ptr and opt mean the same slots
// whether the host calls the effect or the effect calls the host.
static_assert(std::is_same_v<AEffectDispatcherProc, audioMasterCallback>);
static_assert(std::is_same_v<AEffectGetParameterProc, float(ZP_C_CALL*)(AEffect*, VstInt32)>);
static_assert(std::is_same_v<VstPluginMainProc, AEffect*(ZP_C_CALL*)(audioMasterCallback)>);

namespace {

// One recorded call from effect to host. The ptr argument is not kept, so tests can check the
// other five arguments but not the buffer handed over.
struct HostCall
{
    AEffect* effect;
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
};

// The host of the running test: records every call and answers from a small table.
struct FakeHost
{
    // Grows in order of arrival. Tests that count calls clear it first, because earlier steps may
    // already have added entries.
    std::vector<HostCall> calls;
    VstIntPtr version = 2400;
    VstIntPtr canDoAnswer = 1;
    VstIntPtr sizeWindowAnswer = 1;
    // The callback hands out the address of this member, so getTimeInfo() has to return exactly
    // that pointer.
    VstTimeInfo timeInfo{};
    std::string vendor = "Host vendor";
};

// The callback is a plain function with no context argument, so it finds its host through this
// global. The callback dereferences it unchecked: it must be set before an effect that holds
// hostCallback can call out.
FakeHost* sHost = nullptr;

VstIntPtr ZP_C_CALL hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt)
{
    // Recorded before the switch, so opcodes that fall through to the default answer of 0, such as
    // audioMasterAutomate, are logged as well.
    sHost->calls.push_back({effect, opcode, index, value, opt});
    switch (opcode)
    {
    case audioMasterVersion:
        return sHost->version;
    case audioMasterCanDo:
        return sHost->canDoAnswer;
    case audioMasterSizeWindow:
        return sHost->sizeWindowAnswer;
    case audioMasterGetTime:
        // The pointer travels in the integer result, which works because VstIntPtr is as wide as a
        // pointer.
        return reinterpret_cast<VstIntPtr>(&sHost->timeInfo);
    case audioMasterGetVendorString:
        // A careless host: writes more than the documented 64 bytes.
        std::memset(ptr, 'v', 200);
        // With this terminator 201 bytes are written in all, so the effect must pass a scratch
        // buffer of at least that size and cut the text afterwards.
        static_cast<char*>(ptr)[200] = 0;
        return 1;
    default:
        return 0;
    }
}

// The overrides below copy it with strcpy, 201 bytes including the terminator. They can do so only
// if the dispatcher gives them a scratch buffer rather than the host's own.
const std::string kLongText(200, 'x');

// Counts TestEffect destructor runs. It lives outside the object so that a test can still read it
// after effClose has deleted the effect.
int sDestroyed = 0;

// An editor with a fixed size that remembers the last key and the parent window, so that tests can
// compare what went in through the dispatcher with what arrived.
class TestEditor : public AEffEditor
{
public:
    explicit TestEditor(AudioEffect* owner)
        : AEffEditor(owner)
    {
    }
    // Hands out the address of a member, so the rectangle stays valid for as long as the editor
    // lives.
    bool getRect(ERect** rect) override
    {
        *rect = &mRect;
        return true;
    }
    bool open(void* ptr) override
    {
        // The base class keeps the parent pointer that parent() reads back, so this call cannot be
        // dropped.
        AEffEditor::open(ptr);
        return true;
    }
    // Only 'a' counts as handled, which lets a test see both answers: 1 for 'a' and 0 for 'b'.
    bool onKeyDown(VstKeyCode& keyCode) override
    {
        lastKey = keyCode;
        return keyCode.character == 'a';
    }
    void* parent() const { return systemWindow; }

    VstKeyCode lastKey{};

private:
    // The order is top, left, bottom, right, so this is 520 high and 450 wide.
    ERect mRect{0, 0, 520, 450};
};

// Answers every text query with a text longer than any host buffer.
class TestEffect : public AudioEffectX
{
public:
    TestEffect(audioMasterCallback master, VstInt32 programs, VstInt32 params)
        : AudioEffectX(master, programs, params)
    {
        // Two pins each way: pin indexes 0 and 1 are valid, 2 is the first one out of range.
        setNumInputs(2);
        setNumOutputs(2);
    }
    ~TestEffect() override { ++sDestroyed; }

    // The channel pointers are never read, so tests may pass null channels.
    void processReplacing(float**, float**, VstInt32 sampleFrames) override { lastFrames = sampleFrames; }
    void setParameter(VstInt32 index, float value) override
    {
        // Set, get, automation and arrangement calls go into one list of strings, so a test can
        // check their order and also that a refused call never got this far.
        calls.push_back("set " + std::to_string(index));
        lastValue = value;
    }
    float getParameter(VstInt32 index) override
    {
        calls.push_back("get " + std::to_string(index));
        return 0.25f;
    }
    void getParameterName(VstInt32, char* text) override { std::strcpy(text, kLongText.c_str()); }
    void getParameterLabel(VstInt32, char* text) override { std::strcpy(text, kLongText.c_str()); }
    void getParameterDisplay(VstInt32, char* text) override { std::strcpy(text, kLongText.c_str()); }
    void getProgramName(char* text) override { std::strcpy(text, kLongText.c_str()); }
    bool getProgramNameIndexed(VstInt32, VstInt32, char* text) override
    {
        std::strcpy(text, kLongText.c_str());
        return true;
    }
    bool getEffectName(char* text) override
    {
        std::strcpy(text, kLongText.c_str());
        return true;
    }
    bool getVendorString(char* text) override
    {
        std::strcpy(text, kLongText.c_str());
        return true;
    }
    bool getProductString(char* text) override
    {
        std::strcpy(text, kLongText.c_str());
        return true;
    }
    // The returned code stands for the plug-in ID, and the dispatcher has to pass it on unchanged
    // along with the cut name.
    VstInt32 getNextShellPlugin(char* text) override
    {
        std::strcpy(text, kLongText.c_str());
        return MakeFourCC('S', 'h', 'e', 'l');
    }
    bool getOutputProperties(VstInt32, VstPinProperties* pin) override
    {
        std::memset(pin, 'p', sizeof(*pin)); // scribbles over everything, labels unterminated
        pin->flags = kVstPinIsActive | kVstPinIsStereo;
        pin->arrangementType = kSpeakerArrStereo;
        return true;
    }
    // Says yes to whatever it is asked, so an answer of 0 for a bad index can only come from the
    // check in front of it.
    bool canParameterBeAutomated(VstInt32 index) override
    {
        calls.push_back("auto " + std::to_string(index));
        return true;
    }
    VstInt32 canDo(char* text) override
    {
        // Copied into a string because the pointer may refer to a temporary scratch buffer of the
        // dispatcher.
        lastCanDo = text;
        return lastCanDo == "receiveVstMidiEvent" ? 1 : -1;
    }
    // The effect keeps ownership of the chunk: the host gets a pointer to a member and the length
    // 5, and the bytes carry no terminator.
    VstInt32 getChunk(void** data, bool isPreset) override
    {
        *data = mChunk;
        lastIsPreset = isPreset;
        return sizeof(mChunk);
    }
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool) override
    {
        // A negative byteSize would become a huge count in this cast, so the dispatcher must
        // refuse it before calling.
        lastChunk.assign(static_cast<char*>(data), static_cast<std::size_t>(byteSize));
        return 1;
    }
    bool setSpeakerArrangement(VstSpeakerArrangement* in, VstSpeakerArrangement* out) override
    {
        calls.push_back("arrangement");
        return in != nullptr && out != nullptr;
    }
    // Reads through events without a null check and relies on the dispatcher to have screened the
    // pointer.
    VstInt32 processEvents(VstEvents* events) override { return events->numEvents > 0 ? 1 : 0; }

    std::vector<std::string> calls;
    std::string lastCanDo;
    std::string lastChunk;
    // The starting values of -1 lie outside what the tests send, so an untouched field can be told
    // from a written one.
    float lastValue = -1.0f;
    VstInt32 lastFrames = -1;
    bool lastIsPreset = false;

private:
    char mChunk[5] = {'c', 'h', 'u', 'n', 'k'};
};

// Builds a fresh effect and host for each test and closes the effect through the dispatcher. The
// effect is held by a raw pointer because effClose is what deletes it.
class AudioEffectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the effect is constructed, so the callback already has a host if the
        // constructor calls out.
        sHost = &mHost;
        sDestroyed = 0;
        // Three programs and four parameters: valid indexes are 0 to 2 and 0 to 3, and the range
        // tests below build on these counts.
        mEffect = new TestEffect(&hostCallback, 3, 4);
        mAEffect = mEffect->getAeffect();
    }
    void TearDown() override
    {
        // A test that closes the effect itself sets mEffect to null. Without this check the second
        // effClose would run on a deleted object.
        if (mEffect != nullptr)
            dispatch(effClose);
        // Cleared after effClose, so that calls made to the host during destruction still find it.
        sHost = nullptr;
    }

    // Goes through the function pointer in the AEffect, as a host would, rather than calling the
    // C++ object directly.
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0)
    {
        return mAEffect->dispatcher(mAEffect, opcode, index, value, ptr, opt);
    }

    FakeHost mHost;
    TestEffect* mEffect = nullptr;
    AEffect* mAEffect = nullptr;
};

// Fill byte for buffers. It appears in none of the texts written by the effect or the host, so a
// byte that still holds it was not touched.
constexpr char kCanary = '#';

} // namespace

TEST(Vst2CopyString, CutsAndTerminates)
{
    struct Case
    {
        const char* src;
        std::size_t size;
        const char* expected;
    };
    // The size counts the terminator: "abcdefgh" into 8 bytes keeps seven characters, while
    // "abcdefg" just fits. A null source acts as an empty text, and size 1 has room for the
    // terminator alone.
    const Case cases[] = {
        {"abc", 8, "abc"}, {"abcdefgh", 8, "abcdefg"}, {"abcdefg", 8, "abcdefg"},
        {"", 8, ""},       {nullptr, 8, ""},           {"abc", 1, ""},
    };
    for (const Case& c : cases)
    {
        char buffer[16];
        std::memset(buffer, kCanary, sizeof(buffer));
        CopyString(buffer, c.src, c.size);
        EXPECT_STREQ(buffer, c.expected) << c.size;
        // The bytes from c.size on belong to someone else; for size 1 that means checking bytes 1
        // to 15.
        for (std::size_t i = c.size; i < sizeof(buffer); ++i)
            EXPECT_EQ(buffer[i], kCanary) << "byte " << i << " written";
    }
    // With size 0 there is no room even for a terminator, so the single byte has to survive.
    char untouched = kCanary;
    CopyString(&untouched, "abc", 0);
    EXPECT_EQ(untouched, kCanary);
}

TEST_F(AudioEffectTest, FillsTheAEffectForTheHost)
{
    EXPECT_EQ(mAEffect->magic, kEffectMagic);
    EXPECT_EQ(mAEffect->object, mEffect);
    EXPECT_EQ(mAEffect->user, nullptr);
    EXPECT_EQ(mAEffect->numPrograms, 3);
    EXPECT_EQ(mAEffect->numParams, 4);
    EXPECT_EQ(mAEffect->version, 1);
    EXPECT_EQ(mAEffect->uniqueID, kDefaultUniqueID);
    EXPECT_EQ(mAEffect->ioRatio, 1.0f);
    EXPECT_EQ(mAEffect->resvd1, 0);
    EXPECT_EQ(mAEffect->resvd2, 0);
    EXPECT_NE(mAEffect->dispatcher, nullptr);
    EXPECT_NE(mAEffect->process, nullptr);
    EXPECT_NE(mAEffect->processReplacing, nullptr);
    EXPECT_NE(mAEffect->processDoubleReplacing, nullptr);
    for (char c : mAEffect->future)
        EXPECT_EQ(c, 0);

    mEffect->canProcessReplacing();
    mEffect->programsAreChunks();
    mEffect->isSynth();
    // 0x130 is 0x100 for the synth flag plus 0x30 from the two calls before it. Switching the
    // synth flag off again must clear its own bit only and leave 0x30.
    EXPECT_EQ(mAEffect->flags, 0x130);
    mEffect->isSynth(false);
    EXPECT_EQ(mAEffect->flags, 0x30);
    EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategUnknown);
    EXPECT_EQ(dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(dispatch(effIdentify), 0x4E764566);
}

TEST_F(AudioEffectTest, FunctionPointersReachTheVirtualOperations)
{
    mAEffect->setParameter(mAEffect, 2, 0.75f);
    EXPECT_EQ(mAEffect->getParameter(mAEffect, 3), 0.25f);
    float* channels[2] = {nullptr, nullptr};
    mAEffect->processReplacing(mAEffect, channels, channels, 64);
    EXPECT_EQ(mEffect->lastFrames, 64);
    // A negative frame count must not reach the plug-in, so lastFrames keeps the 64 of the
    // previous call.
    mAEffect->processReplacing(mAEffect, channels, channels, -5);
    EXPECT_EQ(mEffect->lastFrames, 64);
    EXPECT_EQ(mEffect->lastValue, 0.75f);
    // The list also proves the order and that each index arrived unchanged.
    EXPECT_EQ(mEffect->calls, (std::vector<std::string>{"set 2", "get 3"}));
}

TEST_F(AudioEffectTest, RefusesParameterIndexesOutsideTheCount)
{
    // With four parameters, -1 and 4 are the nearest bad indexes on either side; INT32_MIN catches
    // a check that does arithmetic on the index first.
    for (VstInt32 index : {-1, 4, 1000, INT32_MIN})
    {
        mAEffect->setParameter(mAEffect, index, 0.5f);
        // The override would return 0.25, so 0.0 shows that it was not asked.
        EXPECT_EQ(mAEffect->getParameter(mAEffect, index), 0.0f);
        EXPECT_EQ(dispatch(effCanBeAutomated, index), 0);
        for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay})
        {
            char text[32];
            std::memset(text, kCanary, sizeof(text));
            EXPECT_EQ(dispatch(opcode, index, 0, text), 0);
            EXPECT_EQ(text[0], 0) << "bad index gets the empty text";
            EXPECT_EQ(text[1], kCanary);
        }
        char text[] = "0.5";
        EXPECT_EQ(dispatch(effString2Parameter, index, 0, text), 0);
        VstParameterProperties props{};
        EXPECT_EQ(dispatch(effGetParameterProperties, index, 0, &props), 0);
    }
    // setParameter returns nothing, so its refusal is visible only here: none of the bad indexes
    // left an entry.
    EXPECT_TRUE(mEffect->calls.empty());
    // 3 is the last valid index and shows that the check does not cut one too many.
    EXPECT_EQ(dispatch(effCanBeAutomated, 3), 1);
    EXPECT_EQ(mEffect->calls, (std::vector<std::string>{"auto 3"}));
}

TEST_F(AudioEffectTest, RefusesProgramAndPinIndexesOutsideTheCounts)
{
    // The program number travels in value, not in index.
    dispatch(effSetProgram, 0, 2);
    EXPECT_EQ(dispatch(effGetProgram), 2);
    for (VstIntPtr program : {-1, 3, 99})
    {
        dispatch(effSetProgram, 0, program);
        // A refused program leaves the current one selected instead of falling back to 0.
        EXPECT_EQ(dispatch(effGetProgram), 2);
        char text[32];
        std::memset(text, kCanary, sizeof(text));
        EXPECT_EQ(dispatch(effGetProgramNameIndexed, static_cast<VstInt32>(program), 0, text), 0);
        // Unlike the parameter texts, which become empty for a bad index, an indexed program name
        // leaves the buffer alone and reports the failure through the result 0.
        EXPECT_EQ(text[0], kCanary);
    }
    VstPinProperties pin;
    std::memset(&pin, kCanary, sizeof(pin));
    EXPECT_EQ(dispatch(effGetOutputProperties, 2, 0, &pin), 0);
    EXPECT_EQ(dispatch(effGetOutputProperties, -1, 0, &pin), 0);
    EXPECT_EQ(dispatch(effGetOutputProperties, 0, 0, nullptr), 0);
    EXPECT_EQ(pin.label[0], kCanary);
}

TEST_F(AudioEffectTest, CutsEveryTextToTheHostBufferSize)
{
    struct Case
    {
        VstInt32 opcode;
        VstInt32 index;
        std::size_t hostSize;
        VstIntPtr result;
    };
    // The results differ by opcode: parameter texts and the program name report 0 although the
    // text is written, the others report 1, and the shell query returns the plug-in ID.
    const Case cases[] = {
        {effGetParamName, 0, kVstParamNameSize, 0},
        {effGetParamLabel, 1, kVstParamTextSize, 0},
        {effGetParamDisplay, 3, kVstParamTextSize, 0},
        {effGetProgramName, 0, kVstMaxProgNameLen, 0},
        {effGetProgramNameIndexed, 2, kVstMaxProgNameLen, 1},
        {effGetEffectName, 0, kVstMaxEffectNameLen, 1},
        {effGetVendorString, 0, kVstMaxVendorStrLen, 1},
        {effGetProductString, 0, kVstMaxProductStrLen, 1},
        {effShellGetNextPlugin, 0, kVstMaxProductStrLen, MakeFourCC('S', 'h', 'e', 'l')},
    };
    for (const Case& c : cases)
    {
        // Larger than the 201 bytes an uncut copy would need, so a missing cut shows up as
        // overwritten canaries inside the buffer rather than as an overrun.
        char buffer[300];
        std::memset(buffer, kCanary, sizeof(buffer));
        EXPECT_EQ(dispatch(c.opcode, c.index, 0, buffer), c.result) << c.opcode;
        // A host buffer of N bytes holds N - 1 characters and the terminator.
        EXPECT_EQ(std::string(buffer), std::string(c.hostSize - 1, 'x')) << c.opcode;
        for (std::size_t i = c.hostSize; i < sizeof(buffer); ++i)
            ASSERT_EQ(buffer[i], kCanary) << "opcode " << c.opcode << " wrote byte " << i;
        EXPECT_EQ(mEffect->getHostTextSize(c.opcode), c.hostSize);
    }
    // No buffer, nothing written and nothing reported.
    EXPECT_EQ(dispatch(effGetEffectName, 0, 0, nullptr), 0);
}

TEST_F(AudioEffectTest, FillsHostStructuresFieldByField)
{
    VstPinProperties pin;
    std::memset(&pin, kCanary, sizeof(pin));
    EXPECT_EQ(dispatch(effGetOutputProperties, 1, 0, &pin), 1);
    // The effect filled both labels without a terminator, so the dispatcher has to cut them
    // itself: the last byte of each becomes 0 and the rest stays 'p'.
    EXPECT_EQ(std::string(pin.label), std::string(kVstMaxLabelLen - 1, 'p'));
    EXPECT_EQ(std::string(pin.shortLabel), std::string(kVstMaxShortLabelLen - 1, 'p'));
    EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
    EXPECT_EQ(pin.arrangementType, kSpeakerArrStereo);
    // The reserved tail belongs to the host (some hosts allocate less).
    for (char c : pin.future)
        ASSERT_EQ(c, kCanary);
    // The default answers "no properties" and leaves the structure alone.
    std::memset(&pin, kCanary, sizeof(pin));
    // TestEffect overrides the output pins only, so this query reaches the base class.
    EXPECT_EQ(dispatch(effGetInputProperties, 0, 0, &pin), 0);
    EXPECT_EQ(pin.label[0], kCanary);
}

TEST_F(AudioEffectTest, ReadsHostTextsBoundedAndPassesCanDoAnswers)
{
    char feature[] = "receiveVstMidiEvent";
    EXPECT_EQ(dispatch(effCanDo, 0, 0, feature), 1);
    char other[] = "bypass";
    // A negative answer means an explicit no and must not be flattened to 0, which stands for no
    // answer, as for the null text below.
    EXPECT_EQ(dispatch(effCanDo, 0, 0, other), -1);
    EXPECT_EQ(dispatch(effCanDo, 0, 0, nullptr), 0);
    // A runaway host text reaches the plug-in cut to the scratch size.
    std::string longText(1000, 'c');
    EXPECT_EQ(dispatch(effCanDo, 0, 0, longText.data()), -1);
    // One byte of the scratch buffer goes to the terminator.
    EXPECT_EQ(mEffect->lastCanDo.size(), kVstTextScratchSize - 1);
}

TEST_F(AudioEffectTest, HandsChunksBothWays)
{
    void* data = nullptr;
    // Index 1 asks for the single preset and arrives as isPreset == true; the result is the
    // chunk's length in bytes.
    EXPECT_EQ(dispatch(effGetChunk, 1, 0, &data), 5);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(data), 5), "chunk");
    EXPECT_TRUE(mEffect->lastIsPreset);
    EXPECT_EQ(dispatch(effGetChunk, 0, 0, nullptr), 0);

    char bytes[] = "state";
    // The length is given as 5, without the terminator, because a chunk is raw bytes and not a
    // text.
    EXPECT_EQ(dispatch(effSetChunk, 0, 5, bytes), 1);
    EXPECT_EQ(mEffect->lastChunk, "state");
    mEffect->lastChunk.clear();
    EXPECT_EQ(dispatch(effSetChunk, 0, -5, bytes), 0);
    EXPECT_EQ(dispatch(effSetChunk, 0, 5, nullptr), 0);
    EXPECT_TRUE(mEffect->lastChunk.empty());
}

TEST_F(AudioEffectTest, ChecksEventsAndSpeakerArrangementsBeforeUse)
{
    VstEvents events{};
    EXPECT_EQ(dispatch(effProcessEvents, 0, 0, nullptr), 0);
    events.numEvents = -3;
    EXPECT_EQ(dispatch(effProcessEvents, 0, 0, &events), 0);
    VstMidiEvent midi{};
    events.numEvents = 1;
    // The list holds pointers to the generic event type; a MIDI event starts with the same header,
    // which is why the cast works.
    events.events[0] = reinterpret_cast<VstEvent*>(&midi);
    EXPECT_EQ(dispatch(effProcessEvents, 0, 0, &events), 1);

    VstSpeakerArrangement in{};
    VstSpeakerArrangement out{};
    in.numChannels = 2;
    out.numChannels = -1;
    // The input arrangement travels in value and the output one in ptr. One negative channel count
    // is enough to refuse both, and the empty call list shows that the plug-in was not asked.
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out), 0);
    EXPECT_TRUE(mEffect->calls.empty());
    out.numChannels = 2;
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out), 1);

    VstSpeakerArrangement* inPtr = &in;
    VstSpeakerArrangement* outPtr = &out;
    // Here the host passes the addresses of its two pointers. With no arrangement to offer, the
    // effect sets both to null instead of leaving them as they were.
    EXPECT_EQ(dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&inPtr), &outPtr), 0);
    EXPECT_EQ(inPtr, nullptr);
    EXPECT_EQ(outPtr, nullptr);
    EXPECT_EQ(dispatch(effGetSpeakerArrangement, 0, 0, &outPtr), 0);
}

TEST_F(AudioEffectTest, ForwardsEditorOpcodes)
{
    // Starts as a bogus non-null address, so the null found afterwards proves that the dispatcher
    // cleared it even with no editor attached.
    ERect* rect = reinterpret_cast<ERect*>(1);
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, nullptr), 0);

    auto* editor = new TestEditor(mEffect);
    mEffect->setEditor(editor);
    EXPECT_EQ(mAEffect->flags & effFlagsHasEditor, effFlagsHasEditor);
    // The host receives the editor's own rectangle through a pointer to a pointer.
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right, 450);
    EXPECT_EQ(rect->bottom, 520);
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, nullptr), 0);

    int parent = 0;
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, &parent), 1);
    EXPECT_TRUE(editor->isOpen());
    EXPECT_EQ(editor->parent(), &parent);

    // Modifiers arrive as a numeric float (8.0 = Control).
    EXPECT_EQ(dispatch(effEditKeyDown, 'a', VKEY_LEFT, nullptr, 8.0f), 1);
    // The character came in through index, the virtual key through value and the modifiers through
    // opt.
    EXPECT_EQ(editor->lastKey.character, 'a');
    EXPECT_EQ(editor->lastKey.virt, VKEY_LEFT);
    EXPECT_EQ(editor->lastKey.modifier, MODIFIER_CONTROL);
    // -1.0e30 does not fit an integer, and converting such a float is undefined in C++, so it has
    // to be caught first and read as no modifiers.
    EXPECT_EQ(dispatch(effEditKeyDown, 'b', 0, nullptr, -1.0e30f), 0);
    EXPECT_EQ(editor->lastKey.modifier, 0);
    EXPECT_EQ(dispatch(effEditKeyUp, 'a', 0, nullptr, 0.0f), 0);

    dispatch(effEditClose);
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(editor->parent(), nullptr);
    // The effect owns the editor: effClose in TearDown deletes both (ASan sees leaks).
}

TEST_F(AudioEffectTest, CloseDeletesTheEffect)
{
    EXPECT_EQ(dispatch(effClose), 1);
    EXPECT_EQ(sDestroyed, 1);
    // The object is gone; null tells TearDown not to close it a second time.
    mEffect = nullptr;
}

TEST_F(AudioEffectTest, AsksTheHost)
{
    mHost.version = 0;
    // A host that answers 0 is taken as version 1.
    EXPECT_EQ(mEffect->getMasterVersion(), 1);
    mHost.version = 2400;
    EXPECT_EQ(mEffect->getMasterVersion(), 2400);

    // Only a positive answer counts as yes.
    mHost.canDoAnswer = -1;
    EXPECT_FALSE(mEffect->canHostDo("sizeWindow"));
    mHost.canDoAnswer = 1;
    EXPECT_TRUE(mEffect->canHostDo("sizeWindow"));
    mHost.sizeWindowAnswer = 0;
    EXPECT_FALSE(mEffect->sizeWindow(300, 200));

    mHost.calls.clear();
    // A valid index sets the effect's own parameter and reports it to the host. Indexes 4 and -1
    // do neither, so one host call and one "set 1" remain of the three.
    mEffect->setParameterAutomated(1, 0.5f);
    mEffect->setParameterAutomated(4, 0.5f);
    mEffect->setParameterAutomated(-1, 0.5f);
    ASSERT_EQ(mHost.calls.size(), 1u);
    EXPECT_EQ(mHost.calls[0].effect, mAEffect);
    EXPECT_EQ(mHost.calls[0].opcode, audioMasterAutomate);
    EXPECT_EQ(mHost.calls[0].index, 1);
    EXPECT_EQ(mHost.calls[0].opt, 0.5f);
    EXPECT_EQ(mEffect->calls, (std::vector<std::string>{"set 1"}));

    mHost.calls.clear();
    EXPECT_EQ(mEffect->getTimeInfo(0x3EC7), &mHost.timeInfo);
    // The filter of wanted time fields goes to the host in value.
    EXPECT_EQ(mHost.calls[0].value, 0x3EC7);
    EXPECT_TRUE(mEffect->sizeWindow(300, 200) == false);
    // The width travels in index and the height in value.
    EXPECT_EQ(mHost.calls.back().index, 300);
    EXPECT_EQ(mHost.calls.back().value, 200);

    // The 8 extra bytes hold canaries behind the documented size. The fake host writes 201 bytes,
    // so it cannot have been given this buffer directly.
    char vendor[kVstMaxVendorStrLen + 8];
    std::memset(vendor, kCanary, sizeof(vendor));
    EXPECT_TRUE(mEffect->getHostVendorString(vendor));
    EXPECT_EQ(std::string(vendor), std::string(kVstMaxVendorStrLen - 1, 'v'));
    EXPECT_EQ(vendor[kVstMaxVendorStrLen], kCanary);

    mEffect->setInitialDelay(128);
    EXPECT_EQ(mAEffect->initialDelay, 128);
}

TEST(AudioEffectWithoutHost, AnswersZeroToEveryHostQuery)
{
    sDestroyed = 0;
    // A null callback and no programs: the queries have to fall back to fixed answers instead of
    // calling through the pointer.
    auto* effect = new TestEffect(nullptr, 0, 1);
    EXPECT_EQ(effect->getMasterVersion(), 1);
    EXPECT_EQ(effect->getTimeInfo(0), nullptr);
    EXPECT_FALSE(effect->canHostDo("sizeWindow"));
    // Without a host there is nobody to notify, but the effect's own parameter is still set.
    effect->setParameterAutomated(0, 0.5f);
    EXPECT_EQ(effect->lastValue, 0.5f);
    AEffect* e = effect->getAeffect();
    EXPECT_EQ(e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f), 1);
    EXPECT_EQ(sDestroyed, 1);
}

namespace {

// Overrides processing alone, so the sweep below runs through the base classes' default answers,
// without a host.
class MinimalEffect : public AudioEffectX
{
public:
    MinimalEffect()
        : AudioEffectX(nullptr, 1, 2)
    {
    }
    void processReplacing(float**, float**, VstInt32) override {}
};

} // namespace

// Every opcode, known or not, with hostile indexes, values and opt, with no buffer and with a
// buffer of zeros or of 0xFF bytes: nothing may crash or touch memory outside the buffer (the
// sanitizers watch). Values that carry pointers get the buffer or null, as hosts pass them.
TEST(AudioEffectDispatcher, SurvivesHostileArguments)
{
    const VstInt32 indexes[] = {0, 1, -1, INT32_MAX, INT32_MIN};
    const float opts[] = {0.0f, -1.0e30f, 1.0e30f, std::numeric_limits<float>::quiet_NaN()};
    // Zeros make pointers and counts inside the buffer null or 0; 0xFF bytes turn counts into -1
    // and pointers into invalid addresses.
    for (int fill : {0x00, 0xFF})
    {
        for (bool withEditor : {false, true})
        {
            auto* effect = new MinimalEffect;
            // The effect takes ownership, so the effClose at the end of the round frees the editor
            // too.
            if (withEditor)
                effect->setEditor(new AEffEditor(effect));
            AEffect* e = effect->getAeffect();
            // Aligned so that the dispatcher can treat the bytes as any of the host structures,
            // and large enough for them.
            alignas(16) static unsigned char buffer[4096];
            alignas(16) static unsigned char second[4096];
            // Runs past both ends of the opcodes, of which 79 is the highest one checked in the
            // ABI test. Each round makes 102 opcodes times 5 indexes, 4 opts, 2 buffers and 3
            // values, 12240 calls.
            for (VstInt32 opcode = -3; opcode < 100; ++opcode)
            {
                // Would delete the effect in the middle of the loop; it is sent once at the end
                // instead.
                if (opcode == effClose)
                    continue;
                bool pointerValue = opcode == effSetSpeakerArrangement || opcode == effGetSpeakerArrangement;
                for (VstInt32 index : indexes)
                {
                    for (float opt : opts)
                    {
                        for (void* ptr : {static_cast<void*>(nullptr), static_cast<void*>(buffer)})
                        {
                            // For the two arrangement opcodes value is an address, so 1 and -1
                            // would be dereferenced; they get the second buffer or 0 instead.
                            const VstIntPtr values[] = {0, pointerValue ? reinterpret_cast<VstIntPtr>(second) : 1,
                                                        pointerValue ? 0 : -1};
                            for (VstIntPtr value : values)
                            {
                                // Refilled before each call, because the previous one may have
                                // written to either buffer.
                                std::memset(buffer, fill, sizeof(buffer));
                                std::memset(second, fill, sizeof(second));
                                e->dispatcher(e, opcode, index, value, ptr, opt);
                            }
                        }
                    }
                }
            }
            // An intact magic number shows that no call overwrote the start of the AEffect.
            EXPECT_EQ(e->magic, kEffectMagic);
            EXPECT_EQ(e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f), 1);
        }
    }
}
