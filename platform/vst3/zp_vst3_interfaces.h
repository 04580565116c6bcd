// Our own declarations of the VST 3 interfaces, each with its id. The method order of a class is
// its vtable slot order (after FUnknown's three slots) and must never change.
#pragma once

#include "platform/vst3/zp_vst3_types.h"

namespace Vst3 {

class IPlugView;

// ---------------------------------------------------------------- base layer

class IPluginBase : public FUnknown
{
public:
    virtual tresult PLUGIN_API initialize(FUnknown* context) = 0; // 3
    virtual tresult PLUGIN_API terminate() = 0;                   // 4

    ZP_VST3_IID(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625)

protected:
    ~IPluginBase() = default;
};

class IPluginFactory : public FUnknown
{
public:
    virtual tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) = 0;          // 3
    virtual int32 PLUGIN_API countClasses() = 0;                                // 4
    virtual tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) = 0; // 5
    // cid and iid point to 16 id bytes, not to text.
    virtual tresult PLUGIN_API createInstance(FIDString cid, FIDString queryIid, void** obj) = 0; // 6

    ZP_VST3_IID(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F)

protected:
    ~IPluginFactory() = default;
};

class IPluginFactory2 : public IPluginFactory
{
public:
    virtual tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) = 0; // 7

    ZP_VST3_IID(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB)

protected:
    ~IPluginFactory2() = default;
};

class IPluginFactory3 : public IPluginFactory2
{
public:
    virtual tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) = 0; // 8
    virtual tresult PLUGIN_API setHostContext(FUnknown* context) = 0;                   // 9

    ZP_VST3_IID(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931)

protected:
    ~IPluginFactory3() = default;
};

// The entry point GetPluginFactory has this type.
using GetFactoryProc = IPluginFactory*(PLUGIN_API*)();

// Host stream of a state. Reads at the end still succeed with fewer bytes: check numBytesRead.
class IBStream : public FUnknown
{
public:
    enum IStreamSeekMode
    {
        kIBSeekSet = 0,
        kIBSeekCur,
        kIBSeekEnd,
    };

    virtual tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead = nullptr) = 0;     // 3
    virtual tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten = nullptr) = 0; // 4
    virtual tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result = nullptr) = 0;                  // 5
    virtual tresult PLUGIN_API tell(int64* pos) = 0;                                                      // 6

    ZP_VST3_IID(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B)

protected:
    ~IBStream() = default;
};

class ISizeableStream : public FUnknown
{
public:
    virtual tresult PLUGIN_API getStreamSize(int64& size) = 0; // 3
    virtual tresult PLUGIN_API setStreamSize(int64 size) = 0;  // 4

    ZP_VST3_IID(0x04F9549E, 0xE02F4E6E, 0x87E86A87, 0x47F4E17F)

protected:
    ~ISizeableStream() = default;
};

// ---------------------------------------------------------------- views

class IPlugFrame : public FUnknown
{
public:
    virtual tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) = 0; // 3

    ZP_VST3_IID(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3)

protected:
    ~IPlugFrame() = default;
};

class IPlugView : public FUnknown
{
public:
    virtual tresult PLUGIN_API isPlatformTypeSupported(FIDString type) = 0;               // 3
    virtual tresult PLUGIN_API attached(void* parent, FIDString type) = 0;                // 4
    virtual tresult PLUGIN_API removed() = 0;                                             // 5
    virtual tresult PLUGIN_API onWheel(float distance) = 0;                               // 6
    virtual tresult PLUGIN_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0; // 7
    virtual tresult PLUGIN_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;   // 8
    virtual tresult PLUGIN_API getSize(ViewRect* size) = 0;                               // 9
    virtual tresult PLUGIN_API onSize(ViewRect* newSize) = 0;                             // 10
    virtual tresult PLUGIN_API onFocus(TBool state) = 0;                                  // 11
    virtual tresult PLUGIN_API setFrame(IPlugFrame* frame) = 0;                           // 12
    virtual tresult PLUGIN_API canResize() = 0;                                           // 13
    virtual tresult PLUGIN_API checkSizeConstraint(ViewRect* rect) = 0;                   // 14

    ZP_VST3_IID(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29)

protected:
    ~IPlugView() = default;
};

class IPlugViewContentScaleSupport : public FUnknown
{
public:
    using ScaleFactor = float;
    virtual tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) = 0; // 3

    ZP_VST3_IID(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F)

protected:
    ~IPlugViewContentScaleSupport() = default;
};

// Linux has no process-wide event loop: timers and file descriptors go through the host's run loop.
namespace Linux {

using TimerInterval = uint64;
using FileDescriptor = int;

class IEventHandler : public FUnknown
{
public:
    virtual void PLUGIN_API onFDIsSet(FileDescriptor fd) = 0; // 3

    ZP_VST3_IID(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983)

protected:
    ~IEventHandler() = default;
};

class ITimerHandler : public FUnknown
{
public:
    virtual void PLUGIN_API onTimer() = 0; // 3

    ZP_VST3_IID(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9)

protected:
    ~ITimerHandler() = default;
};

class IRunLoop : public FUnknown
{
public:
    virtual tresult PLUGIN_API registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;   // 3
    virtual tresult PLUGIN_API unregisterEventHandler(IEventHandler* handler) = 0;                    // 4
    virtual tresult PLUGIN_API registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0; // 5
    virtual tresult PLUGIN_API unregisterTimer(ITimerHandler* handler) = 0;                           // 6

    ZP_VST3_IID(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389)

protected:
    ~IRunLoop() = default;
};

} // namespace Linux

namespace Vst {

class IParamValueQueue;

// ---------------------------------------------------------------- host objects

class IHostApplication : public FUnknown
{
public:
    virtual tresult PLUGIN_API getName(String128 name) = 0;                             // 3
    virtual tresult PLUGIN_API createInstance(TUID cid, TUID queryIid, void** obj) = 0; // 4

    ZP_VST3_IID(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5)

protected:
    ~IHostApplication() = default;
};

class IAttributeList : public FUnknown
{
public:
    virtual tresult PLUGIN_API setInt(AttrID id, int64 value) = 0;            // 3
    virtual tresult PLUGIN_API getInt(AttrID id, int64& value) = 0;           // 4
    virtual tresult PLUGIN_API setFloat(AttrID id, double value) = 0;         // 5
    virtual tresult PLUGIN_API getFloat(AttrID id, double& value) = 0;        // 6
    virtual tresult PLUGIN_API setString(AttrID id, const TChar* string) = 0; // 7
    // sizeInBytes is the buffer size in bytes; a truncated copy is not terminated.
    virtual tresult PLUGIN_API getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;      // 8
    virtual tresult PLUGIN_API setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;   // 9
    virtual tresult PLUGIN_API getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0; // 10

    ZP_VST3_IID(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4)

protected:
    ~IAttributeList() = default;
};

class IMessage : public FUnknown
{
public:
    virtual FIDString PLUGIN_API getMessageID() = 0;        // 3
    virtual void PLUGIN_API setMessageID(FIDString id) = 0; // 4
    virtual IAttributeList* PLUGIN_API getAttributes() = 0; // 5 (borrowed)

    ZP_VST3_IID(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613)

protected:
    ~IMessage() = default;
};

class IConnectionPoint : public FUnknown
{
public:
    virtual tresult PLUGIN_API connect(IConnectionPoint* other) = 0;    // 3
    virtual tresult PLUGIN_API disconnect(IConnectionPoint* other) = 0; // 4
    virtual tresult PLUGIN_API notify(IMessage* message) = 0;           // 5

    ZP_VST3_IID(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1)

protected:
    ~IConnectionPoint() = default;
};

class IComponentHandler : public FUnknown
{
public:
    virtual tresult PLUGIN_API beginEdit(ParamID id) = 0;                               // 3
    virtual tresult PLUGIN_API performEdit(ParamID id, ParamValue valueNormalized) = 0; // 4
    virtual tresult PLUGIN_API endEdit(ParamID id) = 0;                                 // 5
    virtual tresult PLUGIN_API restartComponent(int32 flags) = 0;                       // 6

    ZP_VST3_IID(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6)

protected:
    ~IComponentHandler() = default;
};

class IComponentHandler2 : public FUnknown
{
public:
    virtual tresult PLUGIN_API setDirty(TBool state) = 0;             // 3
    virtual tresult PLUGIN_API requestOpenEditor(FIDString name) = 0; // 4
    virtual tresult PLUGIN_API startGroupEdit() = 0;                  // 5
    virtual tresult PLUGIN_API finishGroupEdit() = 0;                 // 6

    ZP_VST3_IID(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC)

protected:
    ~IComponentHandler2() = default;
};

class IComponentHandlerBusActivation : public FUnknown
{
public:
    virtual tresult PLUGIN_API requestBusActivation(MediaType type, BusDirection dir, int32 index,
                                                    TBool state) = 0; // 3

    ZP_VST3_IID(0x067D02C1, 0x5B4E274D, 0xA92D90FD, 0x6EAF7240)

protected:
    ~IComponentHandlerBusActivation() = default;
};

class IUnitHandler : public FUnknown
{
public:
    virtual tresult PLUGIN_API notifyUnitSelection(UnitID unitId) = 0;                                // 3
    virtual tresult PLUGIN_API notifyProgramListChange(ProgramListID listId, int32 programIndex) = 0; // 4

    ZP_VST3_IID(0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56)

protected:
    ~IUnitHandler() = default;
};

class IPlugInterfaceSupport : public FUnknown
{
public:
    virtual tresult PLUGIN_API isPlugInterfaceSupported(const TUID queryIid) = 0; // 3

    ZP_VST3_IID(0x4FB58B9E, 0x9EAA4E0F, 0xAB361C1C, 0xCCB56FEA)

protected:
    ~IPlugInterfaceSupport() = default;
};

class IStreamAttributes : public FUnknown
{
public:
    virtual tresult PLUGIN_API getFileName(String128 name) = 0; // 3
    virtual IAttributeList* PLUGIN_API getAttributes() = 0;     // 4

    ZP_VST3_IID(0xD6CE2FFC, 0xEFAF4B8C, 0x9E74F1BB, 0x12DA44B4)

protected:
    ~IStreamAttributes() = default;
};

// ---------------------------------------------------------------- processing inputs

class IParamValueQueue : public FUnknown
{
public:
    virtual ParamID PLUGIN_API getParameterId() = 0;                                              // 3
    virtual int32 PLUGIN_API getPointCount() = 0;                                                 // 4
    virtual tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0; // 5
    virtual tresult PLUGIN_API addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;  // 6

    ZP_VST3_IID(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA)

protected:
    ~IParamValueQueue() = default;
};

class IParameterChanges : public FUnknown
{
public:
    virtual int32 PLUGIN_API getParameterCount() = 0;                                           // 3
    virtual IParamValueQueue* PLUGIN_API getParameterData(int32 index) = 0;                     // 4 (borrowed)
    virtual IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) = 0; // 5

    ZP_VST3_IID(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D)

protected:
    ~IParameterChanges() = default;
};

class IEventList : public FUnknown
{
public:
    virtual int32 PLUGIN_API getEventCount() = 0;                   // 3
    virtual tresult PLUGIN_API getEvent(int32 index, Event& e) = 0; // 4
    virtual tresult PLUGIN_API addEvent(Event& e) = 0;              // 5

    ZP_VST3_IID(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44)

protected:
    ~IEventList() = default;
};

// ---------------------------------------------------------------- processor

class IComponent : public IPluginBase
{
public:
    virtual tresult PLUGIN_API getControllerClassId(TUID classId) = 0;                                      // 5
    virtual tresult PLUGIN_API setIoMode(IoMode mode) = 0;                                                  // 6
    virtual int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) = 0;                             // 7
    virtual tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0; // 8
    virtual tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;               // 9
    virtual tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0; // 10
    virtual tresult PLUGIN_API setActive(TBool state) = 0;                                                  // 11
    virtual tresult PLUGIN_API setState(IBStream* state) = 0;                                               // 12
    virtual tresult PLUGIN_API getState(IBStream* state) = 0;                                               // 13

    ZP_VST3_IID(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802)

protected:
    ~IComponent() = default;
};

class IAudioProcessor : public FUnknown
{
public:
    virtual tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                                  int32 numOuts) = 0;                                         // 3
    virtual tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0; // 4
    virtual tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) = 0;                            // 5
    virtual uint32 PLUGIN_API getLatencySamples() = 0;                                                        // 6
    virtual tresult PLUGIN_API setupProcessing(ProcessSetup& setup) = 0;                                      // 7
    virtual tresult PLUGIN_API setProcessing(TBool state) = 0;                                                // 8
    virtual tresult PLUGIN_API process(ProcessData& data) = 0;                                                // 9
    virtual uint32 PLUGIN_API getTailSamples() = 0;                                                           // 10

    ZP_VST3_IID(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D)

protected:
    ~IAudioProcessor() = default;
};

class IProcessContextRequirements : public FUnknown
{
public:
    virtual uint32 PLUGIN_API getProcessContextRequirements() = 0; // 3

    ZP_VST3_IID(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0)

protected:
    ~IProcessContextRequirements() = default;
};

class IAudioPresentationLatency : public FUnknown
{
public:
    virtual tresult PLUGIN_API setAudioPresentationLatencySamples(BusDirection dir, int32 busIndex,
                                                                  uint32 latencyInSamples) = 0; // 3

    ZP_VST3_IID(0x309ECE78, 0xEB7D4FAE, 0x8B2225D9, 0x09FD08B6)

protected:
    ~IAudioPresentationLatency() = default;
};

// ---------------------------------------------------------------- controller

class IEditController : public IPluginBase
{
public:
    virtual tresult PLUGIN_API setComponentState(IBStream* state) = 0;                      // 5
    virtual tresult PLUGIN_API setState(IBStream* state) = 0;                               // 6
    virtual tresult PLUGIN_API getState(IBStream* state) = 0;                               // 7
    virtual int32 PLUGIN_API getParameterCount() = 0;                                       // 8
    virtual tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0; // 9
    virtual tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                     String128 string) = 0; // 10
    virtual tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string,
                                                     ParamValue& valueNormalized) = 0;                // 11
    virtual ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0; // 12
    virtual ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;      // 13
    virtual ParamValue PLUGIN_API getParamNormalized(ParamID id) = 0;                                 // 14
    virtual tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) = 0;                  // 15
    virtual tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) = 0;                   // 16
    virtual IPlugView* PLUGIN_API createView(FIDString name) = 0;                                     // 17

    ZP_VST3_IID(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E)

protected:
    ~IEditController() = default;
};

class IEditController2 : public FUnknown
{
public:
    virtual tresult PLUGIN_API setKnobMode(KnobMode mode) = 0;    // 3
    virtual tresult PLUGIN_API openHelp(TBool onlyCheck) = 0;     // 4
    virtual tresult PLUGIN_API openAboutBox(TBool onlyCheck) = 0; // 5

    ZP_VST3_IID(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038)

protected:
    ~IEditController2() = default;
};

class IEditControllerHostEditing : public FUnknown
{
public:
    virtual tresult PLUGIN_API beginEditFromHost(ParamID paramID) = 0; // 3
    virtual tresult PLUGIN_API endEditFromHost(ParamID paramID) = 0;   // 4

    ZP_VST3_IID(0xC1271208, 0x70594098, 0xB9DD34B3, 0x6BB0195E)

protected:
    ~IEditControllerHostEditing() = default;
};

class IMidiMapping : public FUnknown
{
public:
    virtual tresult PLUGIN_API getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                           CtrlNumber midiControllerNumber, ParamID& id) = 0; // 3

    ZP_VST3_IID(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5)

protected:
    ~IMidiMapping() = default;
};

class IMidiLearn : public FUnknown
{
public:
    virtual tresult PLUGIN_API onLiveMIDIControllerInput(int32 busIndex, int16 channel, CtrlNumber midiCC) = 0; // 3

    ZP_VST3_IID(0x6B2449CC, 0x419740B5, 0xAB3C79DA, 0xC5FE5C86)

protected:
    ~IMidiLearn() = default;
};

class IUnitInfo : public FUnknown
{
public:
    virtual int32 PLUGIN_API getUnitCount() = 0;                                                             // 3
    virtual tresult PLUGIN_API getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;                             // 4
    virtual int32 PLUGIN_API getProgramListCount() = 0;                                                      // 5
    virtual tresult PLUGIN_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;               // 6
    virtual tresult PLUGIN_API getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0; // 7
    virtual tresult PLUGIN_API getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                              String128 attributeValue) = 0;                       // 8
    virtual tresult PLUGIN_API hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0; // 9
    virtual tresult PLUGIN_API getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                                   String128 name) = 0; // 10
    virtual UnitID PLUGIN_API getSelectedUnit() = 0;                    // 11
    virtual tresult PLUGIN_API selectUnit(UnitID unitId) = 0;           // 12
    virtual tresult PLUGIN_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                            UnitID& unitId) = 0;                                               // 13
    virtual tresult PLUGIN_API setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0; // 14

    ZP_VST3_IID(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1)

protected:
    ~IUnitInfo() = default;
};

class INoteExpressionController : public FUnknown
{
public:
    virtual int32 PLUGIN_API getNoteExpressionCount(int32 busIndex, int16 channel) = 0; // 3
    virtual tresult PLUGIN_API getNoteExpressionInfo(int32 busIndex, int16 channel, int32 noteExpressionIndex,
                                                     NoteExpressionTypeInfo& info) = 0; // 4
    virtual tresult PLUGIN_API getNoteExpressionStringByValue(int32 busIndex, int16 channel, NoteExpressionTypeID id,
                                                              NoteExpressionValue valueNormalized,
                                                              String128 string) = 0; // 5
    virtual tresult PLUGIN_API getNoteExpressionValueByString(int32 busIndex, int16 channel, NoteExpressionTypeID id,
                                                              const TChar* string,
                                                              NoteExpressionValue& valueNormalized) = 0; // 6

    ZP_VST3_IID(0xB7F8F859, 0x41234872, 0x91169581, 0x4F3721A3)

protected:
    ~INoteExpressionController() = default;
};

class IKeyswitchController : public FUnknown
{
public:
    virtual int32 PLUGIN_API getKeyswitchCount(int32 busIndex, int16 channel) = 0; // 3
    virtual tresult PLUGIN_API getKeyswitchInfo(int32 busIndex, int16 channel, int32 keySwitchIndex,
                                                KeyswitchInfo& info) = 0; // 4

    ZP_VST3_IID(0x1F2F76D3, 0xBFFB4B96, 0xB99527A5, 0x5EBCCEF4)

protected:
    ~IKeyswitchController() = default;
};

class IParameterFinder : public FUnknown
{
public:
    virtual tresult PLUGIN_API findParameter(int32 xPos, int32 yPos, ParamID& resultTag) = 0; // 3

    ZP_VST3_IID(0x0F618302, 0x215D4587, 0xA512073C, 0x77B9D383)

protected:
    ~IParameterFinder() = default;
};

} // namespace Vst

} // namespace Vst3
