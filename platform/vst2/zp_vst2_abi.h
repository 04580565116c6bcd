// Our own declarations of the VST 2.4 binary interface: basic types, the AEffect structure, opcode
// numbers, flags and the structures exchanged with the host. Layouts use natural alignment (at
// most 8), which is what hosts expect on both i686 Windows and x86_64 Linux.
#pragma once

#include "platform/zp_plugin_abi.h"

#include <cstdint>

namespace Vst2 {

using VstInt16 = std::int16_t;
using VstInt32 = std::int32_t;
using VstInt64 = std::int64_t;
using VstIntPtr = std::intptr_t; // as wide as a pointer on every target

// Four-character code, first character in the most significant byte.
constexpr VstInt32 MakeFourCC(char c0, char c1, char c2, char c3)
{
    // Each char goes through unsigned char first, so a code of 0x80 or above cannot sign-extend
    // and overwrite the higher bytes, and the shifts run on uint32_t to stay out of signed
    // overflow. For 'V', 's', 't', 'P' the bytes 0x56, 0x73, 0x74 and 0x50 combine to 0x56737450.
    return static_cast<VstInt32>((static_cast<std::uint32_t>(static_cast<unsigned char>(c0)) << 24) |
                                 (static_cast<std::uint32_t>(static_cast<unsigned char>(c1)) << 16) |
                                 (static_cast<std::uint32_t>(static_cast<unsigned char>(c2)) << 8) |
                                 static_cast<std::uint32_t>(static_cast<unsigned char>(c3)));
}

constexpr VstInt32 kEffectMagic = MakeFourCC('V', 's', 't', 'P'); // 0x56737450
constexpr VstInt32 kEffectIdentify = MakeFourCC('N', 'v', 'E', 'f');
constexpr VstInt32 kDefaultUniqueID = MakeFourCC('N', 'o', 'E', 'f');
// Decimal digits carry the version: 2400 stands for 2.4.
constexpr VstInt32 kVstVersion = 2400;

#pragma pack(push, 8)

// Declared ahead of its definition because the two depend on each other: the function types below
// take an AEffect*, and AEffect stores pointers of those types.
struct AEffect;

// Host callback and the plug-in's function pointers (cdecl on i686 Windows).
using audioMasterCallback = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                                    void* ptr, float opt);
using AEffectDispatcherProc = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                                      void* ptr, float opt);
using AEffectProcessProc = void(VSTCALLBACK*)(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void(VSTCALLBACK*)(AEffect* effect, double** inputs, double** outputs,
                                                    VstInt32 sampleFrames);
using AEffectSetParameterProc = void(VSTCALLBACK*)(AEffect* effect, VstInt32 index, float parameter);
using AEffectGetParameterProc = float(VSTCALLBACK*)(AEffect* effect, VstInt32 index);

// The entry point VSTPluginMain (and its alias main) has this type.
using VstPluginMainProc = AEffect*(VSTCALLBACK*)(audioMasterCallback audioMaster);

// The structure the plug-in allocates and returns; it stays valid until effClose returns.
struct AEffect
{
    // Host and plug-in are built separately and agree only on field offsets, so the order and
    // types here are fixed. With 8-byte pointers, 4 padding bytes follow magic and dispatcher sits
    // at offset 8; with 4-byte pointers it sits at offset 4.
    VstInt32 magic; // kEffectMagic
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process; // deprecated accumulating process
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    // AudioEffect::isProgramIndex and isParameterIndex compare against this field and the next one
    // in the AEffect, not against the class's own members of the same names, so these two set the
    // accepted index range.
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    // A bit mask that AudioEffect changes through setFlag. It has to match what the plug-in
    // offers: effFlagsHasEditor, for example, is set by setEditor along with the editor pointer.
    VstInt32 flags;         // VstAEffectFlags
    VstIntPtr resvd1;       // host's; 0
    VstIntPtr resvd2;       // 0
    VstInt32 initialDelay;  // latency in samples
    VstInt32 realQualities; // deprecated, 0
    VstInt32 offQualities;  // deprecated, 0
    float ioRatio;          // deprecated, 1.0
    // The callbacks above are plain functions that receive an AEffect* and no C++ this pointer, so
    // this field is the way back from the structure to its instance.
    void* object;           // the plug-in's own instance pointer
    void* user;             // the host's pointer: never touched
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    // Hosts call this in place of processReplacing after choosing 64-bit samples, which they may
    // do when effFlagsCanDoubleReplacing is set.
    AEffectProcessDoubleProc processDoubleReplacing;
    // Pads the structure to 192 bytes with 8-byte pointers and 144 with 4-byte pointers. A new
    // field would have to take its bytes from here to keep the total size.
    char future[56];
};

// These bit positions are part of the binary interface. Bits 6 and 7 have no name here, so
// effFlagsIsSynth is 256 and not 64.
enum VstAEffectFlags
{
    effFlagsHasEditor = 1 << 0,
    effFlagsHasClip = 1 << 1,
    effFlagsHasVu = 1 << 2,
    effFlagsCanMono = 1 << 3,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsExtIsAsync = 1 << 10,
    effFlagsExtHasBuffer = 1 << 11,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Host-to-plug-in opcodes (dispatcher).
enum AEffectOpcodes
{
    // Only the first value is written out and the rest count up from it, so inserting, removing or
    // reordering an entry renumbers everything after it. Two points to check against are
    // effEditKeyDown at 59 and the last entry at 79.
    effOpen = 0,
    effClose,
    effSetProgram,
    effGetProgram,
    effSetProgramName,
    effGetProgramName,
    effGetParamLabel,
    effGetParamDisplay,
    effGetParamName,
    effGetVu,
    effSetSampleRate,
    effSetBlockSize,
    effMainsChanged,
    effEditGetRect,
    effEditOpen,
    effEditClose,
    effEditDraw,
    effEditMouse,
    effEditKey,
    effEditIdle,
    effEditTop,
    effEditSleep,
    effIdentify,
    effGetChunk,
    effSetChunk,
    effProcessEvents,
    effCanBeAutomated,
    effString2Parameter,
    effGetNumProgramCategories,
    effGetProgramNameIndexed,
    effCopyProgram,
    effConnectInput,
    effConnectOutput,
    effGetInputProperties,
    effGetOutputProperties,
    effGetPlugCategory,
    effGetCurrentPosition,
    effGetDestinationBuffer,
    effOfflineNotify,
    effOfflinePrepare,
    effOfflineRun,
    effProcessVarIo,
    effSetSpeakerArrangement,
    effSetBlockSizeAndSampleRate,
    effSetBypass,
    effGetEffectName,
    effGetErrorText,
    effGetVendorString,
    effGetProductString,
    effGetVendorVersion,
    effVendorSpecific,
    effCanDo,
    effGetTailSize,
    effIdle,
    effGetIcon,
    effSetViewPosition,
    effGetParameterProperties,
    effKeysRequired,
    effGetVstVersion,
    effEditKeyDown,
    effEditKeyUp,
    effSetEditKnobMode,
    effGetMidiProgramName,
    effGetCurrentMidiProgram,
    effGetMidiProgramCategory,
    effHasMidiProgramsChanged,
    effGetMidiKeyName,
    effBeginSetProgram,
    effEndSetProgram,
    effGetSpeakerArrangement,
    effShellGetNextPlugin,
    effStartProcess,
    effStopProcess,
    effSetTotalSampleToProcess,
    effSetPanLaw,
    effBeginLoadBank,
    effBeginLoadProgram,
    effSetProcessPrecision,
    effGetNumMidiInputChannels,
    effGetNumMidiOutputChannels, // 79
};

// Plug-in-to-host opcodes (audioMaster). Number 5 is unassigned.
enum AudioMasterOpcodes
{
    // Values are spelled out here because the gap at 5 would break implicit counting.
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterSetTime = 9,
    audioMasterTempoAt = 10,
    audioMasterGetNumAutomatableParameters = 11,
    audioMasterGetParameterQuantization = 12,
    audioMasterIOChanged = 13,
    audioMasterNeedIdle = 14,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetPreviousPlug = 20,
    audioMasterGetNextPlug = 21,
    audioMasterWillReplaceOrAccumulate = 22,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterOfflineStart = 25,
    audioMasterOfflineRead = 26,
    audioMasterOfflineWrite = 27,
    audioMasterOfflineGetCurrentPass = 28,
    audioMasterOfflineGetCurrentMetaPass = 29,
    audioMasterSetOutputSampleRate = 30,
    audioMasterGetOutputSpeakerArrangement = 31,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterSetIcon = 36,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterOpenWindow = 39,
    audioMasterCloseWindow = 40,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
    audioMasterOpenFileSelector = 45,
    audioMasterCloseFileSelector = 46,
    audioMasterEditFile = 47,
    audioMasterGetChunkFile = 48,
    audioMasterGetInputSpeakerArrangement = 49,
};

// Sizes of the text buffers of the interface, in bytes. The dispatcher of AudioEffect writes at
// most this many bytes, the terminating zero included.
enum VstStringConstants
{
    kVstMaxProgNameLen = 24,
    // This is the nominal size; zp_audio_effect.h defines kVstParamTextSize (25) and
    // kVstParamNameSize (33) for parameter texts.
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32,
    // This and the three label sizes below also set the length of char arrays inside structures
    // shared with the host, so changing one moves the fields that follow those arrays.
    kVstMaxNameLen = 64,
    kVstMaxLabelLen = 64,
    kVstMaxShortLabelLen = 8,
    kVstMaxCategLabelLen = 24,
    kVstMaxFileNameLen = 100,
};

// ---------------------------------------------------------------- events

enum VstEventTypes
{
    // The type tells which structure an event pointer really refers to: kVstMidiType means
    // VstMidiEvent and kVstSysExType means VstMidiSysexEvent. Test it before casting.
    kVstMidiType = 1,
    kVstAudioType = 2,
    kVstVideoType = 3,
    kVstParameterType = 4,
    kVstTriggerType = 5,
    kVstSysExType = 6,
};

enum VstMidiEventFlags
{
    kVstMidiEventIsRealtime = 1 << 0,
};

// The common head of the event structures. Type, byteSize, deltaFrames and flags have the same
// offsets in VstMidiEvent and VstMidiSysexEvent, so they can be read before the real type is
// known.
struct VstEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames; // offset inside the coming block
    VstInt32 flags;
    char data[16];
};

struct VstEvents
{
    VstInt32 numEvents;
    VstIntPtr reserved;  // 0
    // The array holds pointers, so events of different sizes can share one list. A block for n
    // events needs offsetof(VstEvents, events) plus n pointers: with 8-byte pointers, 5 events
    // take 16 + 5 * 8 = 56 bytes, while sizeof gives 32, room for 2.
    VstEvent* events[2]; // really numEvents entries
};

// Exactly 32 bytes, the same as VstEvent, so a copy made through the generic type keeps the whole
// MIDI event.
struct VstMidiEvent
{
    VstInt32 type;     // kVstMidiType
    VstInt32 byteSize; // 32
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    // Plain char is signed on the usual x86 compilers, so a note-on status 0x90 reads as -112.
    // Convert to unsigned char before masking or comparing.
    char midiData[4]; // status, data1, data2, 0
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// Takes 48 bytes with 8-byte pointers, more than the 32 of VstEvent, so copying it as a VstEvent
// would lose sysexDump.
struct VstMidiSysexEvent
{
    VstInt32 type; // kVstSysExType
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    // Points to dumpBytes bytes held outside the structure; copying the structure copies the
    // pointer and not the data.
    char* sysexDump;
    VstIntPtr resvd2;
};

// ---------------------------------------------------------------- time

struct VstTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    // From nanoSeconds on, a field means something only if its valid bit is set in flags, so test
    // the bit before using the value. Positions in ppq count quarter notes: at tempo 120, a ppqPos
    // of 4 lies 2 seconds after 0 if the tempo is constant.
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    VstInt32 flags; // VstTimeInfoFlags
};

// The valid bits serve twice: ORed together they form the filter that asks the host for fields, as
// in AudioEffectX::getTimeInfo, and in the reply they show which fields were filled. Asking for
// ppq position and tempo gives 0x200 | 0x400 = 0x600.
enum VstTimeInfoFlags
{
    kVstTransportChanged = 1 << 0,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15,
};

// These are codes, not rates, and 8 and 9 are unused, so a lookup table indexed by them needs
// entries for the gap. The names ending in dfps are the drop-frame variants.
enum VstSmpteFrameRate
{
    kVstSmpte24fps = 0,
    kVstSmpte25fps = 1,
    kVstSmpte2997fps = 2,
    kVstSmpte30fps = 3,
    kVstSmpte2997dfps = 4,
    kVstSmpte30dfps = 5,
    kVstSmpteFilm16mm = 6,
    kVstSmpteFilm35mm = 7,
    kVstSmpte23976fps = 10,
    kVstSmpte24976fps = 11,
    kVstSmpte5994fps = 12,
    kVstSmpte60fps = 13,
};

// ---------------------------------------------------------------- editor, pins, speakers

struct ERect
{
    // The fields are edges in the order top, left, bottom, right, not a position with a size.
    // Width is right - left and height is bottom - top; being 16-bit, no edge can exceed 32767.
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

// Fixed at 128 bytes on both targets: 64 + 4 + 4 + 8 + 48.
struct VstPinProperties
{
    char label[kVstMaxLabelLen];
    VstInt32 flags;           // VstPinPropertiesFlags
    VstInt32 arrangementType; // VstSpeakerArrangementType, with kVstPinUseSpeaker
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

enum VstPinPropertiesFlags
{
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2,
};

// Each entry takes 112 bytes (16 + 64 + 4 + 28), which is the stride of the speakers array in
// VstSpeakerArrangement.
struct VstSpeakerProperties
{
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[kVstMaxNameLen];
    VstInt32 type; // VstSpeakerType
    char future[28];
};

// Declared with 8 speakers; really numChannels entries (never read past numChannels).
struct VstSpeakerArrangement
{
    VstInt32 type; // VstSpeakerArrangementType
    VstInt32 numChannels;
    // An arrangement of n channels takes 8 + 112 * n bytes. A stereo one may be just 232 bytes
    // long while sizeof gives 904, so copy by numChannels and not by plain assignment.
    VstSpeakerProperties speakers[8];
};

// Two values are negative, so check for them before using a type as an array index. kNumSpeakerArr
// counts the values from 0 up and is not itself an arrangement.
enum VstSpeakerArrangementType
{
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo,
    kSpeakerArrStereoSurround,
    kSpeakerArrStereoCenter,
    kSpeakerArrStereoSide,
    kSpeakerArrStereoCLfe,
    kSpeakerArr30Cine,
    kSpeakerArr30Music,
    kSpeakerArr31Cine,
    kSpeakerArr31Music,
    kSpeakerArr40Cine,
    kSpeakerArr40Music,
    kSpeakerArr41Cine,
    kSpeakerArr41Music,
    kSpeakerArr50,
    kSpeakerArr51,
    kSpeakerArr60Cine,
    kSpeakerArr60Music,
    kSpeakerArr61Cine,
    kSpeakerArr61Music,
    kSpeakerArr70Cine,
    kSpeakerArr70Music,
    kSpeakerArr71Cine,
    kSpeakerArr71Music,
    kSpeakerArr80Cine,
    kSpeakerArr80Music,
    kSpeakerArr81Cine,
    kSpeakerArr81Music,
    kSpeakerArr102,
    kNumSpeakerArr, // 29
};

enum VstSpeakerType
{
    kSpeakerUndefined = 0x7FFFFFFF,
    kSpeakerM = 0,
    kSpeakerL,
    kSpeakerR,
    kSpeakerC,
    kSpeakerLfe,
    kSpeakerLs,
    kSpeakerRs,
    kSpeakerLc,
    kSpeakerRc,
    kSpeakerS,
    // An alias with the same value, 9, so a switch cannot have a case for both names. Counting
    // goes on from it, which makes kSpeakerSl 10.
    kSpeakerCs = kSpeakerS,
    kSpeakerSl,
    kSpeakerSr,
    kSpeakerTm,
    kSpeakerTfl,
    kSpeakerTfc,
    kSpeakerTfr,
    kSpeakerTrl,
    kSpeakerTrc,
    kSpeakerTrr,
    kSpeakerLfe2, // 19
    // The negative values from -32 to -1 form a range of user-defined speakers; only its two ends
    // are named.
    kSpeakerU32 = -32,
    kSpeakerU1 = -1,
};

// ---------------------------------------------------------------- parameters

struct VstParameterProperties
{
    // Which of these fields count depends on flags: the float steps need
    // kVstParameterUsesFloatStep, the integer range kVstParameterUsesIntegerMinMax, the integer
    // steps kVstParameterUsesIntStep, and the category fields
    // kVstParameterSupportsDisplayCategory.
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[kVstMaxLabelLen];
    VstInt32 flags; // VstParameterFlags
    VstInt32 minInteger;
    VstInt32 maxInteger;
    VstInt32 stepInteger;
    VstInt32 largeStepInteger;
    char shortLabel[kVstMaxShortLabelLen];
    VstInt16 displayIndex;
    // The shift by one keeps 0 free for "no group", so the group with index 0 is stored as 1.
    VstInt16 category; // 0 = none, else group index + 1
    VstInt16 numParametersInCategory;
    VstInt16 reserved;
    char categoryLabel[kVstMaxCategLabelLen];
    char future[16];
};

enum VstParameterFlags
{
    kVstParameterIsSwitch = 1 << 0,
    kVstParameterUsesIntegerMinMax = 1 << 1,
    kVstParameterUsesFloatStep = 1 << 2,
    kVstParameterUsesIntStep = 1 << 3,
    kVstParameterSupportsDisplayIndex = 1 << 4,
    kVstParameterSupportsDisplayCategory = 1 << 5,
    kVstParameterCanRamp = 1 << 6,
};

// ---------------------------------------------------------------- enumerations

enum VstPlugCategory
{
    kPlugCategUnknown = 0,
    kPlugCategEffect,
    kPlugCategSynth,
    kPlugCategAnalysis,
    kPlugCategMastering,
    kPlugCategSpacializer,
    kPlugCategRoomFx,
    kPlugSurroundFx,
    kPlugCategRestoration,
    kPlugCategOfflineProcess,
    kPlugCategShell,
    kPlugCategGenerator,
    // The number of categories, 12, not a category to report.
    kPlugCategMaxCount,
};

enum VstProcessLevels
{
    // 0 is also what callHost answers without a host callback, so a missing answer reads as
    // unknown. The same holds for kVstAutomationUnsupported below.
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser,
    kVstProcessLevelRealtime,
    kVstProcessLevelPrefetch,
    kVstProcessLevelOffline,
};

enum VstAutomationStates
{
    kVstAutomationUnsupported = 0,
    kVstAutomationOff,
    kVstAutomationRead,
    kVstAutomationWrite,
    kVstAutomationReadWrite,
};

enum VstHostLanguage
{
    // Languages start at 1, so an answer of 0 matches none of them.
    kVstLangEnglish = 1,
    kVstLangGerman,
    kVstLangFrench,
    kVstLangItalian,
    kVstLangSpanish,
    kVstLangJapanese,
};

enum VstProcessPrecision
{
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64,
};

enum VstKnobMode
{
    kCircularMode = 0,
    kRelativCircularMode,
    kLinearMode,
};

enum VstPanLawType
{
    kLinearPanLaw = 0,
    kEqualPowerPanLaw,
};

// ---------------------------------------------------------------- keys

// Convenience structure of the helper classes; opcodes 59 and 60 pass its parts as index, value
// and opt.
struct VstKeyCode
{
    // Built on the plug-in side from the opcode arguments. Shift+Tab, for example, has virt 2
    // (VKEY_TAB) and modifier 1 (MODIFIER_SHIFT).
    VstInt32 character;
    unsigned char virt;     // VstVirtualKey
    unsigned char modifier; // VstModifierKey bits
};

// Numbering starts at 1, leaving 0 for "no virtual key". The keypad digits (24 to 33) and F1 to
// F12 (40 to 51) are consecutive, so virt - VKEY_NUMPAD0 gives the digit. VKEY_RETURN and
// VKEY_ENTER are separate codes.
enum VstVirtualKey
{
    VKEY_BACK = 1,
    VKEY_TAB,
    VKEY_CLEAR,
    VKEY_RETURN,
    VKEY_PAUSE,
    VKEY_ESCAPE,
    VKEY_SPACE,
    VKEY_NEXT,
    VKEY_END,
    VKEY_HOME,
    VKEY_LEFT,
    VKEY_UP,
    VKEY_RIGHT,
    VKEY_DOWN,
    VKEY_PAGEUP,
    VKEY_PAGEDOWN,
    VKEY_SELECT,
    VKEY_PRINT,
    VKEY_ENTER,
    VKEY_SNAPSHOT,
    VKEY_INSERT,
    VKEY_DELETE,
    VKEY_HELP,
    VKEY_NUMPAD0,
    VKEY_NUMPAD1,
    VKEY_NUMPAD2,
    VKEY_NUMPAD3,
    VKEY_NUMPAD4,
    VKEY_NUMPAD5,
    VKEY_NUMPAD6,
    VKEY_NUMPAD7,
    VKEY_NUMPAD8,
    VKEY_NUMPAD9,
    VKEY_MULTIPLY,
    VKEY_ADD,
    VKEY_SEPARATOR,
    VKEY_SUBTRACT,
    VKEY_DECIMAL,
    VKEY_DIVIDE,
    VKEY_F1,
    VKEY_F2,
    VKEY_F3,
    VKEY_F4,
    VKEY_F5,
    VKEY_F6,
    VKEY_F7,
    VKEY_F8,
    VKEY_F9,
    VKEY_F10,
    VKEY_F11,
    VKEY_F12,
    VKEY_NUMLOCK,
    VKEY_SCROLL,
    VKEY_SHIFT,
    VKEY_CONTROL,
    VKEY_ALT,
    VKEY_EQUALS, // 57
};

// Bits that can be combined: Shift with Control is 1 | 8 = 9, so test with & and not with ==.
enum VstModifierKey
{
    MODIFIER_SHIFT = 1 << 0,
    MODIFIER_ALTERNATE = 1 << 1,
    MODIFIER_COMMAND = 1 << 2,
    MODIFIER_CONTROL = 1 << 3,
};

// ---------------------------------------------------------------- other structures

struct VstPatchChunkInfo
{
    // Describes a chunk about to be loaded, so the plug-in can compare ID and version with its own
    // before the data arrives through setChunk.
    VstInt32 version; // 1
    VstInt32 pluginUniqueID;
    VstInt32 pluginVersion;
    VstInt32 numElements; // programs (bank) or parameters (program)
    char future[48];
};

enum VstMidiProgramNameFlags
{
    kMidiIsOmni = 1,
};

struct MidiProgramName
{
    // Set by the caller to choose the program being asked about; the remaining fields are the
    // answer.
    VstInt32 thisProgramIndex;
    char name[kVstMaxNameLen];
    char midiProgram; // -1 = off, else 0..127
    char midiBankMsb;
    char midiBankLsb;
    char reserved;
    VstInt32 parentCategoryIndex; // -1 = none
    VstInt32 flags;               // VstMidiProgramNameFlags
};

struct MidiProgramCategory
{
    VstInt32 thisCategoryIndex;
    char name[kVstMaxNameLen];
    VstInt32 parentCategoryIndex;
    VstInt32 flags;
};

struct MidiKeyName
{
    // This index and the key number are the question, keyName is the answer.
    VstInt32 thisProgramIndex;
    VstInt32 thisKeyNumber; // 0..127
    char keyName[kVstMaxNameLen];
    VstInt32 reserved;
    VstInt32 flags;
};

struct VstFileType
{
    char name[128];
    char macType[8];
    char dosType[8];
    char unixType[8];
    char mimeType1[128];
    char mimeType2[128];
};

enum VstFileSelectCommand
{
    kVstFileLoad = 0,
    kVstFileSave,
    kVstMultipleFilesLoad,
    kVstDirectorySelect,
};

enum VstFileSelectType
{
    kVstFileType = 0,
};

// Used by audioMasterOpenFileSelector. After a successful open, pass the same structure to
// audioMasterCloseFileSelector so the host can release the paths it allocated.
struct VstFileSelect
{
    VstInt32 command; // VstFileSelectCommand
    VstInt32 type;    // VstFileSelectType
    VstInt32 macCreator;
    VstInt32 nbFileTypes;
    VstFileType* fileTypes;
    char title[1024];
    char* initialPath;
    char* returnPath; // null: the host allocates it
    VstInt32 sizeReturnPath;
    // For kVstMultipleFilesLoad the results are here, with their number in nbReturnPath; a single
    // choice comes back in returnPath.
    char** returnMultiplePaths; // host-allocated
    VstInt32 nbReturnPath;
    VstIntPtr reserved;
    char future[116];
};

// Input and output lengths are separate because this kind of processing may consume and produce
// different numbers of samples. The last two fields are pointers through which the plug-in reports
// how many it really used and wrote.
struct VstVariableIo
{
    float** inputs;
    float** outputs;
    VstInt32 numSamplesInput;
    VstInt32 numSamplesOutput;
    VstInt32* numSamplesInputProcessed;
    VstInt32* numSamplesOutputProcessed;
};

#pragma pack(pop)

} // namespace Vst2
