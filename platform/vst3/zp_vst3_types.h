// Our own declarations of the VST 3 structures and constants exchanged with the host. Layouts use
// natural alignment on every target; on i686 Windows the two note-expression events are packed to
// 4, which places the Event union at offset 20 there (40 bytes in all, 48 on x86_64).
#pragma once

#include "platform/vst3/zp_funknown.h"

namespace Vst3 {

// ---------------------------------------------------------------- factory structures

struct PFactoryInfo
{
    // The values are part of the binary interface and must not be renumbered. Bit 2 is not
    // assigned here, so kComponentNonDiscardable is 8 and kUnicode 16.
    enum FactoryFlags
    {
        kNoFlags = 0,
        kClassesDiscardable = 1 << 0,
        kLicenseCheck = 1 << 1,
        kComponentNonDiscardable = 1 << 3,
        kUnicode = 1 << 4,
    };
    enum
    {
        kURLSize = 256,
        kEmailSize = 128,
        kNameSize = 64,
    };

    // The texts sit in the structure itself, terminator included, so vendor holds at most 63 bytes
    // of text. 64 + 256 + 128 puts flags at offset 448; changing an array length would move what
    // the host reads behind it.
    char8 vendor[kNameSize];
    char8 url[kURLSize];
    char8 email[kEmailSize];
    int32 flags;

    PFactoryInfo();
    // Texts are cut to their fields and terminated; kUnicode is always added to the flags.
    PFactoryInfo(const char8* vendorName, const char8* vendorUrl, const char8* vendorEmail, int32 factoryFlags);
};

struct PClassInfo
{
    enum ClassCardinality
    {
        kManyInstances = 0x7FFFFFFF,
    };
    enum
    {
        kCategorySize = 32,
        kNameSize = 64,
    };

    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];

    PClassInfo();
    PClassInfo(const TUID classId, int32 classCardinality, const char8* classCategory, const char8* className);
};

enum ComponentFlags
{
    kDistributable = 1 << 0,
    kSimpleModeSupported = 1 << 1,
};

// Repeats the fields of PClassInfo in the same order and appends the rest, so the first 116 bytes
// (16 + 4 + 32 + 64) read alike in both. The whole takes 440 bytes.
struct PClassInfo2
{
    enum
    {
        kCategorySize = PClassInfo::kCategorySize,
        kNameSize = PClassInfo::kNameSize,
        kVendorSize = 64,
        kVersionSize = 64,
        kSubCategoriesSize = 128,
    };

    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char8 vendor[kVendorSize];
    char8 version[kVersionSize];
    char8 sdkVersion[kVersionSize];

    PClassInfo2();
    PClassInfo2(const TUID classId, int32 classCardinality, const char8* classCategory, const char8* className,
                int32 flags, const char8* classSubCategories, const char8* classVendor, const char8* classVersion,
                const char8* classSdkVersion);
};

struct PClassInfoW
{
    enum
    {
        kCategorySize = PClassInfo::kCategorySize,
        kNameSize = PClassInfo::kNameSize,
        kVendorSize = 64,
        kVersionSize = 64,
        kSubCategoriesSize = 128,
    };

    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    // Here the layout parts from PClassInfo2: name takes 128 bytes instead of 64, which moves
    // classFlags from offset 116 to 180. One structure therefore has to be converted and cannot be
    // reinterpreted as the other.
    char16 name[kNameSize];
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char16 vendor[kVendorSize];
    char16 version[kVersionSize];
    char16 sdkVersion[kVersionSize];

    PClassInfoW();
    // The 8-bit texts of info (UTF-8) become UTF-16.
    explicit PClassInfoW(const PClassInfo2& info);
};

// Class categories and the version text of the interface level we declare.
constexpr const char8* kVstAudioEffectClass = "Audio Module Class";
constexpr const char8* kVstComponentControllerClass = "Component Controller Class";
constexpr const char8* kPluginCompatibilityClass = "Plugin Compatibility Class";
constexpr const char8* kTestClass = "Test Class";

// ---------------------------------------------------------------- views

struct ViewRect
{
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;

    // Without arguments this is an empty rectangle at the origin. The constructor is not explicit,
    // so a single int32 converts too: 5 becomes a rectangle with left 5 and right 0, whose width
    // is -5.
    constexpr ViewRect(int32 l = 0, int32 t = 0, int32 r = 0, int32 b = 0)
        : left(l)
        , top(t)
        , right(r)
        , bottom(b)
    {
    }
    // Right and bottom lie just outside the area: left 10 and right 110 make a width of 100.
    // Nothing orders the edges, so a swapped pair gives a negative size.
    int32 getWidth() const { return right - left; }
    int32 getHeight() const { return bottom - top; }
};

// Compare these by their characters, not by address: the host passes its own copy of the text.
constexpr FIDString kPlatformTypeHWND = "HWND";
constexpr FIDString kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";
constexpr FIDString kPlatformTypeNSView = "NSView";
constexpr FIDString kPlatformTypeUIView = "UIView";
constexpr FIDString kPlatformTypeHIView = "HIView";

enum KeyModifier
{
    // On Windows kCommandKey stands for the Ctrl key and kControlKey for the Windows key; on macOS
    // they are Command and Control.
    kShiftKey = 1 << 0,
    kAlternateKey = 1 << 1,
    kCommandKey = 1 << 2,
    kControlKey = 1 << 3,
};

// The entries count up from 1 without a gap, so inserting one would renumber those behind it and
// break the agreement with the host. The function keys form two runs: KEY_F1 to KEY_F12 are 40 to
// 51, but KEY_F13 starts again at 65, so one offset does not serve both.
enum VirtualKeyCodes
{
    KEY_BACK = 1,
    KEY_TAB,
    KEY_CLEAR,
    KEY_RETURN,
    KEY_PAUSE,
    KEY_ESCAPE,
    KEY_SPACE,
    KEY_NEXT,
    KEY_END,
    KEY_HOME,
    KEY_LEFT,
    KEY_UP,
    KEY_RIGHT,
    KEY_DOWN,
    KEY_PAGEUP,
    KEY_PAGEDOWN,
    KEY_SELECT,
    KEY_PRINT,
    KEY_ENTER,
    KEY_SNAPSHOT,
    KEY_INSERT,
    KEY_DELETE,
    KEY_HELP,
    KEY_NUMPAD0,
    KEY_NUMPAD1,
    KEY_NUMPAD2,
    KEY_NUMPAD3,
    KEY_NUMPAD4,
    KEY_NUMPAD5,
    KEY_NUMPAD6,
    KEY_NUMPAD7,
    KEY_NUMPAD8,
    KEY_NUMPAD9,
    KEY_MULTIPLY,
    KEY_ADD,
    KEY_SEPARATOR,
    KEY_SUBTRACT,
    KEY_DECIMAL,
    KEY_DIVIDE,
    KEY_F1,
    KEY_F2,
    KEY_F3,
    KEY_F4,
    KEY_F5,
    KEY_F6,
    KEY_F7,
    KEY_F8,
    KEY_F9,
    KEY_F10,
    KEY_F11,
    KEY_F12,
    KEY_NUMLOCK,
    KEY_SCROLL,
    KEY_SHIFT,
    KEY_CONTROL,
    KEY_ALT,
    KEY_EQUALS,
    KEY_CONTEXTMENU,
    KEY_MEDIA_PLAY,
    KEY_MEDIA_STOP,
    KEY_MEDIA_PREV,
    KEY_MEDIA_NEXT,
    KEY_VOLUME_UP,
    KEY_VOLUME_DOWN,
    KEY_F13,
    KEY_F14,
    KEY_F15,
    KEY_F16,
    KEY_F17,
    KEY_F18,
    KEY_F19,
    KEY_F20,
    KEY_F21,
    KEY_F22,
    KEY_F23,
    KEY_F24,
    KEY_SUPER, // 77
    VKEY_FIRST_CODE = KEY_BACK,
    VKEY_LAST_CODE = KEY_SUPER,
    // Values 78 to 127 are not assigned here. From 128 on a code is an ASCII character plus 128:
    // '0' is 48 and becomes 176.
    VKEY_FIRST_ASCII = 128,
};

// Helper structure of the key utilities; IPlugView passes its parts separately.
struct KeyCode
{
    char16 character;
    uint8 virt;
    uint8 modifier;
};

namespace Vst {

using String128 = TChar[128];
using ParamID = uint32;
using ParamValue = double;
using UnitID = int32;
using ProgramListID = int32;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using KnobMode = int32;
using CtrlNumber = int16;
using TSamples = int64;
using TQuarterNotes = double;
using SampleRate = double;
using Sample32 = float;
using Sample64 = double;
using SpeakerArrangement = uint64;
using Speaker = uint64;
using ColorSpec = uint32;
using NoteExpressionTypeID = uint32;
using NoteExpressionValue = double;
using KeyswitchTypeID = uint32;
using PhysicalUITypeID = uint32;
using PrefetchableSupport = uint32;
using AttrID = const char8*;

constexpr FIDString kVstVersionString = "VST 3.7.14";
// Lies outside kMinParamId to kMaxParamId, so it cannot equal a valid id. As ParamID is unsigned,
// it is also what -1 turns into.
constexpr ParamID kNoParamId = 0xFFFFFFFFu;
constexpr ParamID kMinParamId = 0;
constexpr ParamID kMaxParamId = 0x7FFFFFFFu;
constexpr UnitID kRootUnitId = 0;
// The parent of the root unit. It differs from kRootUnitId because a parent id of 0 puts a unit
// directly below the root.
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;
constexpr int32 kAllProgramInvalid = -1;
constexpr FIDString kEditor = "editor"; // createView name

// ---------------------------------------------------------------- buses and I/O

enum MediaTypes
{
    kAudio = 0,
    kEvent,
    kNumMediaTypes,
};

enum BusDirections
{
    kInput = 0,
    kOutput,
};

enum BusTypes
{
    kMain = 0,
    kAux,
};

enum IoModes
{
    kSimple = 0,
    kAdvanced,
    kOfflineProcessing,
};

struct BusInfo
{
    enum BusFlags
    {
        kDefaultActive = 1 << 0,
        kIsControlVoltage = 1 << 1,
    };

    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    // 128 UTF-16 units with the terminator, so at most 127 of text.
    String128 name;
    BusType busType;
    uint32 flags;
};

struct RoutingInfo
{
    MediaType mediaType;
    int32 busIndex;
    int32 channel; // -1 = all channels
};

// ---------------------------------------------------------------- parameters

struct ParameterInfo
{
    // The flags jump from bit 4 to bit 15, so kIsProgramChange is 32768 and kIsBypass 65536. The
    // latter no longer fits into 16 bits.
    enum ParameterFlags
    {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };

    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32 stepCount; // 0 continuous, 1 toggle, n: n + 1 discrete values
    // Normalized means 0 to 1 whatever the stepCount. With stepCount 3, step 2 is stored as 2 / 3,
    // and going back, min(3, floor(0.667 * 4)) gives 2 again.
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;
};

// ---------------------------------------------------------------- processing

enum ProcessModes
{
    kRealtime = 0,
    kPrefetch,
    kOffline,
};

enum SymbolicSampleSizes
{
    kSample32 = 0,
    kSample64,
};

constexpr uint32 kNoTail = 0;
// A marker, not a length: adding a sample count to it wraps around in uint32, so test for it
// before any arithmetic.
constexpr uint32 kInfiniteTail = 0xFFFFFFFFu;

struct ProcessSetup
{
    int32 processMode;
    int32 symbolicSampleSize;
    // Upper bound for numSamples in the ProcessData blocks that follow, so buffers can be sized
    // from it at setup.
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};

struct AudioBusBuffers
{
    int32 numChannels;
    // With two channels, 3 marks both as silent. The 64 bits cover channels 0 to 63; a higher
    // channel has no flag.
    uint64 silenceFlags; // bit n set: channel n is all zeros
    // Both members are the same pointer in memory, and nothing in this structure tells which is
    // meant. Reading the wrong one would take pairs of floats for doubles.
    union
    {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64; // when symbolicSampleSize is kSample64
    };
};

struct FrameRate
{
    enum FrameRateFlags
    {
        // Slows the nominal rate by 1000 / 1001: framesPerSecond 30 with this flag means about
        // 29.97.
        kPullDownRate = 1 << 0,
        kDropRate = 1 << 1,
    };

    uint32 framesPerSecond;
    uint32 flags;
};

struct Chord
{
    enum Masks
    {
        // chordMask is signed, so a set top bit makes it negative once widened to int. And-ing
        // with kChordMask leaves the twelve chord bits: 0x9048 becomes 0x0048.
        kChordMask = 0x0FFF,
        kReservedMask = 0xF000,
    };

    uint8 keyNote;
    uint8 rootNote;
    int16 chordMask;
};

struct ProcessContext
{
    // Bits 1 to 3 give the transport state, bits from 8 on tell which fields hold a value. Playing
    // with a known tempo is 2 + 1024 = 1026. Check the valid bit before reading its field;
    // sampleRate and projectTimeSamples have none.
    enum StatesAndFlags
    {
        kPlaying = 1 << 1,
        kCycleActive = 1 << 2,
        kRecording = 1 << 3,
        kSystemTimeValid = 1 << 8,
        kProjectTimeMusicValid = 1 << 9,
        kTempoValid = 1 << 10,
        kBarPositionValid = 1 << 11,
        kCycleValid = 1 << 12,
        kTimeSigValid = 1 << 13,
        kSmpteValid = 1 << 14,
        kClockValid = 1 << 15,
        kContTimeValid = 1 << 17,
        kChordValid = 1 << 18,
    };

    uint32 state;
    double sampleRate;
    TSamples projectTimeSamples;
    int64 systemTime;
    TSamples continousTimeSamples;
    // Music positions count quarter notes whatever the time signature. A 6/8 bar is 6 * 4 / 8 = 3
    // long, so the bar after the one at 12 starts at 15.
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    int32 smpteOffsetSubframes;
    FrameRate frameRate;
    // MIDI clocks come 24 to a quarter note: at 120 BPM and 48000 Hz a quarter is 24000 samples,
    // so they are 1000 samples apart.
    int32 samplesToNextClock;
};

// These bits do not match the valid bits of ProcessContext: tempo is bit 6 here but bit 10 there,
// so one mask cannot stand in for the other.
enum ProcessContextRequirementFlags
{
    kNeedSystemTime = 1 << 0,
    kNeedContinousTimeSamples = 1 << 1,
    kNeedProjectTimeMusic = 1 << 2,
    kNeedBarPositionMusic = 1 << 3,
    kNeedCycleMusic = 1 << 4,
    kNeedSamplesToNextClock = 1 << 5,
    kNeedTempo = 1 << 6,
    kNeedTimeSignature = 1 << 7,
    kNeedChord = 1 << 8,
    kNeedFrameRate = 1 << 9,
    kNeedTransportState = 1 << 10,
};

class IParameterChanges;
class IEventList;

struct ProcessData
{
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples; // 0: parameter flush
    int32 numInputs;
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges; // every pointer may be null
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

// ---------------------------------------------------------------- events

struct NoteOnEvent
{
    int16 channel;
    int16 pitch;    // 0..127
    float tuning;   // cents
    float velocity; // 0..1
    int32 length;
    int32 noteId; // -1 if unknown
};

// Not a shortened NoteOnEvent: velocity is at offset 4 here and at 8 there, and tuning comes last.
// Copy between the two field by field.
struct NoteOffEvent
{
    int16 channel;
    int16 pitch;
    float velocity;
    int32 noteId;
    float tuning;
};

struct DataEvent
{
    enum DataTypes
    {
        kMidiSysEx = 0,
    };

    uint32 size;
    uint32 type;
    const uint8* bytes; // host-owned
};

struct PolyPressureEvent
{
    int16 channel;
    int16 pitch;
    float pressure;
    int32 noteId;
};

struct ChordEvent
{
    int16 root;
    int16 bassNote;
    int16 mask;
    uint16 textLen; // without the terminator
    const TChar* text;
};

struct ScaleEvent
{
    int16 root;
    int16 mask;
    uint16 textLen;
    const TChar* text;
};

struct LegacyMIDICCOutEvent
{
    // Unsigned because ControllerNumbers go past 127, up to 132.
    uint8 controlNumber;
    int8 channel;
    int8 value;
    // For messages with two data bytes, such as pitch bend, whose 14 bits are split into 7-bit
    // halves: the centre 8192 is 64 * 128 + 0.
    int8 value2;
};

#if ZP_PLUGIN_ABI_WIN32_X86
#pragma pack(push, 4)
#endif

// The packing leaves the size at 16 bytes and only lowers the alignment from 8 to 4 on i686.
// Without it the double would push the Event union from offset 20 to 24 there, and the host would
// read the payload from the wrong place.
struct NoteExpressionValueEvent
{
    NoteExpressionTypeID typeId;
    int32 noteId;
    NoteExpressionValue value;
};

// The pointer follows three 4-byte fields, at offset 12 on i686 and at 16 on x86_64 after padding.
// The resulting 24 bytes make this the largest member of the Event union on x86_64.
struct NoteExpressionTextEvent
{
    NoteExpressionTypeID typeId;
    int32 noteId;
    uint32 textLen;
    const TChar* text;
};

#if ZP_PLUGIN_ABI_WIN32_X86
#pragma pack(pop)
#endif

struct Event
{
    enum EventFlags
    {
        kIsLive = 1 << 0,
        kUserReserved1 = 1 << 14,
        kUserReserved2 = 1 << 15,
    };
    enum EventTypes
    {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kDataEvent = 2,
        kPolyPressureEvent = 3,
        kNoteExpressionValueEvent = 4,
        kNoteExpressionTextEvent = 5,
        kChordEvent = 6,
        kScaleEvent = 7,
        kLegacyMIDICCOutEvent = 65535,
    };

    // The header is 4 + 4 + 8 + 2 + 2 = 20 bytes. The union follows at once when its alignment is
    // 4, and at 24 when an 8-byte pointer raises that to 8.
    int32 busIndex;
    int32 sampleOffset;
    TQuarterNotes ppqPosition;
    uint16 flags;
    uint16 type;
    // The members share the same bytes, and type says which one is valid. Check it before reading,
    // and set both together when writing.
    union
    {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
        NoteExpressionValueEvent noteExpressionValue;
        NoteExpressionTextEvent noteExpressionText;
        ChordEvent chord;
        ScaleEvent scale;
        LegacyMIDICCOutEvent midiCCOut;
    };
};

// ---------------------------------------------------------------- units and programs

struct UnitInfo
{
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};

struct ProgramListInfo
{
    ProgramListID id;
    String128 name;
    int32 programCount;
};

// ---------------------------------------------------------------- note expression and keyswitches

struct NoteExpressionValueDescription
{
    NoteExpressionValue defaultValue;
    NoteExpressionValue minimum;
    NoteExpressionValue maximum;
    // Counted as in ParameterInfo: 0 is continuous, n gives n + 1 values.
    int32 stepCount;
};

struct NoteExpressionTypeInfo
{
    enum NoteExpressionTypeFlags
    {
        kIsBipolar = 1 << 0,
        kIsOneShot = 1 << 1,
        kIsAbsolute = 1 << 2,
        kAssociatedParameterIDValid = 1 << 3,
    };

    NoteExpressionTypeID typeId;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32 unitId;
    NoteExpressionValueDescription valueDesc;
    // Holds a value only when flags has kAssociatedParameterIDValid. The id alone cannot tell,
    // since 0 is a valid ParamID.
    ParamID associatedParameterId;
    int32 flags;
};

struct KeyswitchInfo
{
    KeyswitchTypeID typeId;
    String128 title;
    String128 shortTitle;
    int32 keyswitchMin;
    int32 keyswitchMax;
    int32 keyRemapped;
    int32 unitId;
    int32 flags;
};

struct PhysicalUIMap
{
    PhysicalUITypeID physicalUITypeID;
    NoteExpressionTypeID noteExpressionTypeID;
};

struct PhysicalUIMapList
{
    // Number of entries in the array at map. A query passes physicalUITypeID in and gets
    // noteExpressionTypeID back in the same entry.
    uint32 count;
    PhysicalUIMap* map;
};

struct DataExchangeBlock
{
    void* data;
    uint32 size;
    uint32 blockID;
};

struct RepresentationInfo
{
    enum
    {
        kNameSize = 64,
    };
    char8 vendor[kNameSize];
    char8 name[kNameSize];
    char8 version[kNameSize];
    char8 host[kNameSize];
};

struct IContextMenuItem
{
    enum Flags
    {
        kIsSeparator = 1 << 0,
        kIsDisabled = 1 << 1,
        kIsChecked = 1 << 2,
        // A group start is 8 | 2 = 10 and a group end 16 | 1 = 17. Test for (flags &
        // kIsGroupStart) == kIsGroupStart, since a plain disabled item already shares a bit with
        // it.
        kIsGroupStart = 1 << 3 | kIsDisabled,
        kIsGroupEnd = 1 << 4 | kIsSeparator,
    };
    String128 name;
    int32 tag;
    int32 flags;
};

// ---------------------------------------------------------------- other enumerations

enum RestartFlags
{
    // Several bits may arrive in one call: changed latency and buses together are 8 + 2 = 10. Test
    // the bits singly and do not compare the whole value.
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
    kMidiCCAssignmentChanged = 1 << 5,
    kNoteExpressionChanged = 1 << 6,
    kIoTitlesChanged = 1 << 7,
    kPrefetchableSupportChanged = 1 << 8,
    kRoutingInfoChanged = 1 << 9,
    kKeyswitchChanged = 1 << 10,
    kParamIDMappingChanged = 1 << 11,
};

enum KnobModes
{
    kCircularMode = 0,
    kRelativCircularMode,
    kLinearMode,
};

enum ControllerNumbers
{
    kCtrlBankSelectMSB = 0,
    kCtrlModWheel = 1,
    kCtrlBreath = 2,
    kCtrlFoot = 4,
    kCtrlPortaTime = 5,
    kCtrlDataEntryMSB = 6,
    kCtrlVolume = 7,
    kCtrlBalance = 8,
    kCtrlPan = 10,
    kCtrlExpression = 11,
    kCtrlEffect1 = 12,
    kCtrlEffect2 = 13,
    kCtrlBankSelectLSB = 32,
    kCtrlSustainOnOff = 64,
    kCtrlAllSoundsOff = 120,
    kCtrlResetAllCtrlers = 121,
    kCtrlAllNotesOff = 123,
    kAfterTouch = 128,
    kPitchBend = 129,
    // A table of this size covers 0 to 129, up to kPitchBend. kCtrlProgramChange has the same
    // value 130, so it and the two entries after it would index past the end of such a table.
    kCountCtrlNumber = 130,
    kCtrlProgramChange = 130,
    kCtrlPolyPressure = 131,
    kCtrlQuarterFrame = 132,
};

namespace SpeakerArr {
constexpr SpeakerArrangement kEmpty = 0;
// Mono is a bit of its own, number 19, and not a part of kStereo: and-ing the two gives 0.
constexpr SpeakerArrangement kMono = 0x80000;
constexpr SpeakerArrangement kStereo = 0x3;
constexpr SpeakerArrangement kStereoSurround = 0x30;
constexpr SpeakerArrangement kStereoCenter = 0xC0;
constexpr SpeakerArrangement kStereoSide = 0x600;
constexpr SpeakerArrangement kStereoCLfe = 0xC;
constexpr SpeakerArrangement k30Cine = 0x7;
constexpr SpeakerArrangement k30Music = 0x103;
// Adding a low-frequency channel sets bit 3: 0x7 | 0x8 = 0xF here, and 0x37 becomes 0x3F for k51.
// The Cine and Music forms have equal channel counts but different speakers, so compare masks, not
// counts.
constexpr SpeakerArrangement k31Cine = 0xF;
constexpr SpeakerArrangement k31Music = 0x10B;
constexpr SpeakerArrangement k40Cine = 0x107;
constexpr SpeakerArrangement k40Music = 0x33;
constexpr SpeakerArrangement k41Cine = 0x10F;
constexpr SpeakerArrangement k41Music = 0x3B;
constexpr SpeakerArrangement k50 = 0x37;
constexpr SpeakerArrangement k51 = 0x3F;
constexpr SpeakerArrangement k70Music = 0x637;
constexpr SpeakerArrangement k71Music = 0x63F;
constexpr SpeakerArrangement k80Music = 0x737;
constexpr SpeakerArrangement k81Music = 0x73F;

// Channels of an arrangement: the number of set bits.
constexpr int32 getChannelCount(SpeakerArrangement arr)
{
    int32 count = 0;
    while (arr != 0)
    {
        // Clears the lowest set bit, so the loop runs once per channel: 0x107 goes to 0x106,
        // 0x104, 0x100 and 0, which gives 4. An empty arrangement skips the loop and returns 0.
        arr &= arr - 1;
        ++count;
    }
    return count;
}
} // namespace SpeakerArr

} // namespace Vst

} // namespace Vst3
