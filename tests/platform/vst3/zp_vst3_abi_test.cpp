// Layout of the VST 3 structures on the current target against the offsets and sizes measured for
// i686 Windows and x86_64 Linux; the byte order of ids and the result codes of each platform.
#include "platform/vst3/zp_vst3_interfaces.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>

using namespace Vst3;
using namespace Vst3::Vst;

namespace {

struct LayoutRow
{
    const char* what;
    std::size_t actual;
    std::size_t w32;
    std::size_t l64;
};

#define ZP_FIELD(S, f, w32, l64)                                                                                       \
    {                                                                                                                  \
#S "." #f, offsetof(S, f), w32, l64                                                                            \
    }
#define ZP_SIZE(S, w32, l64)                                                                                           \
    {                                                                                                                  \
        "sizeof " #S, sizeof(S), w32, l64                                                                              \
    }
#define ZP_ALIGN(S, w32, l64)                                                                                          \
    {                                                                                                                  \
        "alignof " #S, alignof(S), w32, l64                                                                            \
    }

const LayoutRow kLayout[] = {
    ZP_FIELD(PFactoryInfo, vendor, 0, 0),
    ZP_FIELD(PFactoryInfo, url, 64, 64),
    ZP_FIELD(PFactoryInfo, email, 320, 320),
    ZP_FIELD(PFactoryInfo, flags, 448, 448),
    ZP_SIZE(PFactoryInfo, 452, 452),
    ZP_ALIGN(PFactoryInfo, 4, 4),

    ZP_FIELD(PClassInfo, cid, 0, 0),
    ZP_FIELD(PClassInfo, cardinality, 16, 16),
    ZP_FIELD(PClassInfo, category, 20, 20),
    ZP_FIELD(PClassInfo, name, 52, 52),
    ZP_SIZE(PClassInfo, 116, 116),

    ZP_FIELD(PClassInfo2, classFlags, 116, 116),
    ZP_FIELD(PClassInfo2, subCategories, 120, 120),
    ZP_FIELD(PClassInfo2, vendor, 248, 248),
    ZP_FIELD(PClassInfo2, version, 312, 312),
    ZP_FIELD(PClassInfo2, sdkVersion, 376, 376),
    ZP_SIZE(PClassInfo2, 440, 440),

    ZP_FIELD(PClassInfoW, category, 20, 20),
    ZP_FIELD(PClassInfoW, name, 52, 52),
    ZP_FIELD(PClassInfoW, classFlags, 180, 180),
    ZP_FIELD(PClassInfoW, subCategories, 184, 184),
    ZP_FIELD(PClassInfoW, vendor, 312, 312),
    ZP_FIELD(PClassInfoW, version, 440, 440),
    ZP_FIELD(PClassInfoW, sdkVersion, 568, 568),
    ZP_SIZE(PClassInfoW, 696, 696),
    ZP_ALIGN(PClassInfoW, 4, 4),

    ZP_FIELD(ParameterInfo, id, 0, 0),
    ZP_FIELD(ParameterInfo, title, 4, 4),
    ZP_FIELD(ParameterInfo, shortTitle, 260, 260),
    ZP_FIELD(ParameterInfo, units, 516, 516),
    ZP_FIELD(ParameterInfo, stepCount, 772, 772),
    ZP_FIELD(ParameterInfo, defaultNormalizedValue, 776, 776),
    ZP_FIELD(ParameterInfo, unitId, 784, 784),
    ZP_FIELD(ParameterInfo, flags, 788, 788),
    ZP_SIZE(ParameterInfo, 792, 792),
    ZP_ALIGN(ParameterInfo, 8, 8),

    ZP_FIELD(BusInfo, mediaType, 0, 0),
    ZP_FIELD(BusInfo, direction, 4, 4),
    ZP_FIELD(BusInfo, channelCount, 8, 8),
    ZP_FIELD(BusInfo, name, 12, 12),
    ZP_FIELD(BusInfo, busType, 268, 268),
    ZP_FIELD(BusInfo, flags, 272, 272),
    ZP_SIZE(BusInfo, 276, 276),

    ZP_FIELD(RoutingInfo, mediaType, 0, 0),
    ZP_FIELD(RoutingInfo, busIndex, 4, 4),
    ZP_FIELD(RoutingInfo, channel, 8, 8),
    ZP_SIZE(RoutingInfo, 12, 12),

    ZP_FIELD(ProcessSetup, processMode, 0, 0),
    ZP_FIELD(ProcessSetup, symbolicSampleSize, 4, 4),
    ZP_FIELD(ProcessSetup, maxSamplesPerBlock, 8, 8),
    ZP_FIELD(ProcessSetup, sampleRate, 16, 16),
    ZP_SIZE(ProcessSetup, 24, 24),
    ZP_ALIGN(ProcessSetup, 8, 8),

    ZP_FIELD(AudioBusBuffers, numChannels, 0, 0),
    ZP_FIELD(AudioBusBuffers, silenceFlags, 8, 8),
    ZP_FIELD(AudioBusBuffers, channelBuffers32, 16, 16),
    ZP_FIELD(AudioBusBuffers, channelBuffers64, 16, 16),
    ZP_SIZE(AudioBusBuffers, 24, 24),
    ZP_ALIGN(AudioBusBuffers, 8, 8),

    ZP_FIELD(ProcessData, processMode, 0, 0),
    ZP_FIELD(ProcessData, symbolicSampleSize, 4, 4),
    ZP_FIELD(ProcessData, numSamples, 8, 8),
    ZP_FIELD(ProcessData, numInputs, 12, 12),
    ZP_FIELD(ProcessData, numOutputs, 16, 16),
    ZP_FIELD(ProcessData, inputs, 20, 24),
    ZP_FIELD(ProcessData, outputs, 24, 32),
    ZP_FIELD(ProcessData, inputParameterChanges, 28, 40),
    ZP_FIELD(ProcessData, outputParameterChanges, 32, 48),
    ZP_FIELD(ProcessData, inputEvents, 36, 56),
    ZP_FIELD(ProcessData, outputEvents, 40, 64),
    ZP_FIELD(ProcessData, processContext, 44, 72),
    ZP_SIZE(ProcessData, 48, 80),
    ZP_ALIGN(ProcessData, 4, 8),

    ZP_FIELD(FrameRate, framesPerSecond, 0, 0),
    ZP_FIELD(FrameRate, flags, 4, 4),
    ZP_SIZE(FrameRate, 8, 8),

    ZP_FIELD(Chord, keyNote, 0, 0),
    ZP_FIELD(Chord, rootNote, 1, 1),
    ZP_FIELD(Chord, chordMask, 2, 2),
    ZP_SIZE(Chord, 4, 4),
    ZP_ALIGN(Chord, 2, 2),

    ZP_FIELD(ProcessContext, state, 0, 0),
    ZP_FIELD(ProcessContext, sampleRate, 8, 8),
    ZP_FIELD(ProcessContext, projectTimeSamples, 16, 16),
    ZP_FIELD(ProcessContext, systemTime, 24, 24),
    ZP_FIELD(ProcessContext, continousTimeSamples, 32, 32),
    ZP_FIELD(ProcessContext, projectTimeMusic, 40, 40),
    ZP_FIELD(ProcessContext, barPositionMusic, 48, 48),
    ZP_FIELD(ProcessContext, cycleStartMusic, 56, 56),
    ZP_FIELD(ProcessContext, cycleEndMusic, 64, 64),
    ZP_FIELD(ProcessContext, tempo, 72, 72),
    ZP_FIELD(ProcessContext, timeSigNumerator, 80, 80),
    ZP_FIELD(ProcessContext, timeSigDenominator, 84, 84),
    ZP_FIELD(ProcessContext, chord, 88, 88),
    ZP_FIELD(ProcessContext, smpteOffsetSubframes, 92, 92),
    ZP_FIELD(ProcessContext, frameRate, 96, 96),
    ZP_FIELD(ProcessContext, samplesToNextClock, 104, 104),
    ZP_SIZE(ProcessContext, 112, 112),
    ZP_ALIGN(ProcessContext, 8, 8),

    ZP_FIELD(NoteOnEvent, channel, 0, 0),
    ZP_FIELD(NoteOnEvent, pitch, 2, 2),
    ZP_FIELD(NoteOnEvent, tuning, 4, 4),
    ZP_FIELD(NoteOnEvent, velocity, 8, 8),
    ZP_FIELD(NoteOnEvent, length, 12, 12),
    ZP_FIELD(NoteOnEvent, noteId, 16, 16),
    ZP_SIZE(NoteOnEvent, 20, 20),

    ZP_FIELD(NoteOffEvent, velocity, 4, 4),
    ZP_FIELD(NoteOffEvent, noteId, 8, 8),
    ZP_FIELD(NoteOffEvent, tuning, 12, 12),
    ZP_SIZE(NoteOffEvent, 16, 16),

    ZP_FIELD(DataEvent, size, 0, 0),
    ZP_FIELD(DataEvent, type, 4, 4),
    ZP_FIELD(DataEvent, bytes, 8, 8),
    ZP_SIZE(DataEvent, 12, 16),
    ZP_ALIGN(DataEvent, 4, 8),

    ZP_FIELD(PolyPressureEvent, pressure, 4, 4),
    ZP_FIELD(PolyPressureEvent, noteId, 8, 8),
    ZP_SIZE(PolyPressureEvent, 12, 12),

    ZP_FIELD(ChordEvent, root, 0, 0),
    ZP_FIELD(ChordEvent, bassNote, 2, 2),
    ZP_FIELD(ChordEvent, mask, 4, 4),
    ZP_FIELD(ChordEvent, textLen, 6, 6),
    ZP_FIELD(ChordEvent, text, 8, 8),
    ZP_SIZE(ChordEvent, 12, 16),

    ZP_FIELD(ScaleEvent, root, 0, 0),
    ZP_FIELD(ScaleEvent, mask, 2, 2),
    ZP_FIELD(ScaleEvent, textLen, 4, 4),
    ZP_FIELD(ScaleEvent, text, 8, 8),
    ZP_SIZE(ScaleEvent, 12, 16),

    ZP_FIELD(LegacyMIDICCOutEvent, controlNumber, 0, 0),
    ZP_FIELD(LegacyMIDICCOutEvent, channel, 1, 1),
    ZP_FIELD(LegacyMIDICCOutEvent, value, 2, 2),
    ZP_FIELD(LegacyMIDICCOutEvent, value2, 3, 3),
    ZP_SIZE(LegacyMIDICCOutEvent, 4, 4),
    ZP_ALIGN(LegacyMIDICCOutEvent, 1, 1),

    ZP_FIELD(NoteExpressionValueEvent, typeId, 0, 0),
    ZP_FIELD(NoteExpressionValueEvent, noteId, 4, 4),
    ZP_FIELD(NoteExpressionValueEvent, value, 8, 8),
    ZP_SIZE(NoteExpressionValueEvent, 16, 16),
    ZP_ALIGN(NoteExpressionValueEvent, 4, 8),

    ZP_FIELD(NoteExpressionTextEvent, typeId, 0, 0),
    ZP_FIELD(NoteExpressionTextEvent, noteId, 4, 4),
    ZP_FIELD(NoteExpressionTextEvent, textLen, 8, 8),
    ZP_FIELD(NoteExpressionTextEvent, text, 12, 16),
    ZP_SIZE(NoteExpressionTextEvent, 16, 24),
    ZP_ALIGN(NoteExpressionTextEvent, 4, 8),

    ZP_FIELD(Event, busIndex, 0, 0),
    ZP_FIELD(Event, sampleOffset, 4, 4),
    ZP_FIELD(Event, ppqPosition, 8, 8),
    ZP_FIELD(Event, flags, 16, 16),
    ZP_FIELD(Event, type, 18, 18),
    ZP_FIELD(Event, noteOn, 20, 24),
    ZP_FIELD(Event, noteOff, 20, 24),
    ZP_FIELD(Event, data, 20, 24),
    ZP_FIELD(Event, polyPressure, 20, 24),
    ZP_FIELD(Event, noteExpressionValue, 20, 24),
    ZP_FIELD(Event, noteExpressionText, 20, 24),
    ZP_FIELD(Event, chord, 20, 24),
    ZP_FIELD(Event, scale, 20, 24),
    ZP_FIELD(Event, midiCCOut, 20, 24),
    ZP_SIZE(Event, 40, 48),
    ZP_ALIGN(Event, 8, 8),

    ZP_FIELD(ViewRect, left, 0, 0),
    ZP_FIELD(ViewRect, top, 4, 4),
    ZP_FIELD(ViewRect, right, 8, 8),
    ZP_FIELD(ViewRect, bottom, 12, 12),
    ZP_SIZE(ViewRect, 16, 16),

    ZP_FIELD(UnitInfo, id, 0, 0),
    ZP_FIELD(UnitInfo, parentUnitId, 4, 4),
    ZP_FIELD(UnitInfo, name, 8, 8),
    ZP_FIELD(UnitInfo, programListId, 264, 264),
    ZP_SIZE(UnitInfo, 268, 268),

    ZP_FIELD(ProgramListInfo, id, 0, 0),
    ZP_FIELD(ProgramListInfo, name, 4, 4),
    ZP_FIELD(ProgramListInfo, programCount, 260, 260),
    ZP_SIZE(ProgramListInfo, 264, 264),

    ZP_FIELD(KeyCode, character, 0, 0),
    ZP_FIELD(KeyCode, virt, 2, 2),
    ZP_FIELD(KeyCode, modifier, 3, 3),
    ZP_SIZE(KeyCode, 4, 4),
    ZP_ALIGN(KeyCode, 2, 2),

    ZP_FIELD(NoteExpressionValueDescription, defaultValue, 0, 0),
    ZP_FIELD(NoteExpressionValueDescription, minimum, 8, 8),
    ZP_FIELD(NoteExpressionValueDescription, maximum, 16, 16),
    ZP_FIELD(NoteExpressionValueDescription, stepCount, 24, 24),
    ZP_SIZE(NoteExpressionValueDescription, 32, 32),

    ZP_FIELD(NoteExpressionTypeInfo, typeId, 0, 0),
    ZP_FIELD(NoteExpressionTypeInfo, title, 4, 4),
    ZP_FIELD(NoteExpressionTypeInfo, shortTitle, 260, 260),
    ZP_FIELD(NoteExpressionTypeInfo, units, 516, 516),
    ZP_FIELD(NoteExpressionTypeInfo, unitId, 772, 772),
    ZP_FIELD(NoteExpressionTypeInfo, valueDesc, 776, 776),
    ZP_FIELD(NoteExpressionTypeInfo, associatedParameterId, 808, 808),
    ZP_FIELD(NoteExpressionTypeInfo, flags, 812, 812),
    ZP_SIZE(NoteExpressionTypeInfo, 816, 816),

    ZP_FIELD(KeyswitchInfo, typeId, 0, 0),
    ZP_FIELD(KeyswitchInfo, title, 4, 4),
    ZP_FIELD(KeyswitchInfo, shortTitle, 260, 260),
    ZP_FIELD(KeyswitchInfo, keyswitchMin, 516, 516),
    ZP_FIELD(KeyswitchInfo, keyswitchMax, 520, 520),
    ZP_FIELD(KeyswitchInfo, keyRemapped, 524, 524),
    ZP_FIELD(KeyswitchInfo, unitId, 528, 528),
    ZP_FIELD(KeyswitchInfo, flags, 532, 532),
    ZP_SIZE(KeyswitchInfo, 536, 536),

    ZP_FIELD(PhysicalUIMap, physicalUITypeID, 0, 0),
    ZP_FIELD(PhysicalUIMap, noteExpressionTypeID, 4, 4),
    ZP_SIZE(PhysicalUIMap, 8, 8),

    ZP_FIELD(PhysicalUIMapList, count, 0, 0),
    ZP_FIELD(PhysicalUIMapList, map, 4, 8),
    ZP_SIZE(PhysicalUIMapList, 8, 16),

    ZP_FIELD(DataExchangeBlock, data, 0, 0),
    ZP_FIELD(DataExchangeBlock, size, 4, 8),
    ZP_FIELD(DataExchangeBlock, blockID, 8, 12),
    ZP_SIZE(DataExchangeBlock, 12, 16),

    ZP_SIZE(RepresentationInfo, 256, 256),
    ZP_ALIGN(RepresentationInfo, 1, 1),

    ZP_FIELD(IContextMenuItem, name, 0, 0),
    ZP_FIELD(IContextMenuItem, tag, 256, 256),
    ZP_FIELD(IContextMenuItem, flags, 260, 260),
    ZP_SIZE(IContextMenuItem, 264, 264),

    ZP_SIZE(String128, 256, 256),
    ZP_SIZE(TUID, 16, 16),
    ZP_SIZE(TBool, 1, 1),
    ZP_SIZE(TChar, 2, 2),
};

#undef ZP_FIELD
#undef ZP_SIZE
#undef ZP_ALIGN

std::string hexBytes(const char8* bytes)
{
    std::string text;
    char part[3];
    for (int i = 0; i < 16; ++i)
    {
        std::snprintf(part, sizeof(part), "%02X", static_cast<unsigned char>(bytes[i]));
        text += part;
    }
    return text;
}

std::string textOf(const FUID& id)
{
    char8 text[33];
    id.toString(text);
    return text;
}

struct IdRow
{
    const char* name;
    FUID iid;
    const char* words;        // the four words as the interface definitions list them
    const char* windowsBytes; // memory order on Windows
    const char* linuxBytes;   // memory order on Linux
};

const IdRow kIds[] = {
    {"FUnknown", FUnknown::iid, "0000000000000000C000000000000046", "0000000000000000C000000000000046",
     "0000000000000000C000000000000046"},
    {"IPluginBase", IPluginBase::iid, "22888DDB156E45AE8358B34808190625", "DB8D88226E15AE458358B34808190625",
     "22888DDB156E45AE8358B34808190625"},
    {"IPluginFactory", IPluginFactory::iid, "7A4D811C52114A1FAED9D2EE0B43BF9F", "1C814D7A11521F4AAED9D2EE0B43BF9F",
     "7A4D811C52114A1FAED9D2EE0B43BF9F"},
    {"IPluginFactory2", IPluginFactory2::iid, "0007B650F24B4C0BA464EDB9F00B2ABB", "50B607004BF20B4CA464EDB9F00B2ABB",
     "0007B650F24B4C0BA464EDB9F00B2ABB"},
    {"IPluginFactory3", IPluginFactory3::iid, "4555A2ABC1234E579B12291036878931", "ABA2554523C1574E9B12291036878931",
     "4555A2ABC1234E579B12291036878931"},
    {"IComponent", IComponent::iid, "E831FF31F2D54301928EBBEE25697802", "31FF31E8D5F20143928EBBEE25697802",
     "E831FF31F2D54301928EBBEE25697802"},
    {"IAudioProcessor", IAudioProcessor::iid, "42043F99B7DA453CA569E79D9AAEC33D", "993F0442DAB73C45A569E79D9AAEC33D",
     "42043F99B7DA453CA569E79D9AAEC33D"},
    {"IEditController", IEditController::iid, "DCD7BBE37742448DA874AACC979C759E", "E3BBD7DC42778D44A874AACC979C759E",
     "DCD7BBE37742448DA874AACC979C759E"},
    {"IConnectionPoint", IConnectionPoint::iid, "70A4156F6E6E4026989148BFAA60D8D1", "6F15A4706E6E2640989148BFAA60D8D1",
     "70A4156F6E6E4026989148BFAA60D8D1"},
    {"IMidiMapping", IMidiMapping::iid, "DF0FF9F749B74669B63AB7327ADBF5E5", "F7F90FDFB7496946B63AB7327ADBF5E5",
     "DF0FF9F749B74669B63AB7327ADBF5E5"},
    {"IPlugView", IPlugView::iid, "5BC32507D06049EAA6151B522B755B29", "0725C35B60D0EA49A6151B522B755B29",
     "5BC32507D06049EAA6151B522B755B29"},
    {"IPlugFrame", IPlugFrame::iid, "367FAF01AFA946938D4DA2A0ED0882A3", "01AF7F36A9AF93468D4DA2A0ED0882A3",
     "367FAF01AFA946938D4DA2A0ED0882A3"},
    {"IComponentHandler", IComponentHandler::iid, "93A0BEA30BD045DB8E890B0CC1E46AC6",
     "A3BEA093D00BDB458E890B0CC1E46AC6", "93A0BEA30BD045DB8E890B0CC1E46AC6"},
    {"IHostApplication", IHostApplication::iid, "58E595CCDB2D49698B6AAF8C36A664E5", "CC95E5582DDB69498B6AAF8C36A664E5",
     "58E595CCDB2D49698B6AAF8C36A664E5"},
    {"IBStream", IBStream::iid, "C3BF6EA2309947529B6BF9901EE33E9B", "A26EBFC3993052479B6BF9901EE33E9B",
     "C3BF6EA2309947529B6BF9901EE33E9B"},
    {"IParameterChanges", IParameterChanges::iid, "A47796630BB64A56B44384A8466FEB9D",
     "639677A4B60B564AB44384A8466FEB9D", "A47796630BB64A56B44384A8466FEB9D"},
    {"IEventList", IEventList::iid, "3A2C4214346349FEB2C4F397B9695A44", "14422C3A6334FE49B2C4F397B9695A44",
     "3A2C4214346349FEB2C4F397B9695A44"},
    {"IProcessContextRequirements", IProcessContextRequirements::iid, "2A654303EF764E3D95B5FE83730EF6D0",
     "0343652A76EF3D4E95B5FE83730EF6D0", "2A654303EF764E3D95B5FE83730EF6D0"},
    {"IAudioPresentationLatency", IAudioPresentationLatency::iid, "309ECE78EB7D4FAE8B2225D909FD08B6",
     "78CE9E307DEBAE4F8B2225D909FD08B6", "309ECE78EB7D4FAE8B2225D909FD08B6"},
    {"Linux::IRunLoop", Linux::IRunLoop::iid, "18C3536697764F1A9C5B83857A871389", "6653C31876971A4F9C5B83857A871389",
     "18C3536697764F1A9C5B83857A871389"},
    {"IUnitInfo", IUnitInfo::iid, "3D4BD6B5913A4FD2A886E768A5EB92C1", "B5D64B3D3A91D24FA886E768A5EB92C1",
     "3D4BD6B5913A4FD2A886E768A5EB92C1"},
    {"IEditController2", IEditController2::iid, "7F4EFE59F3204967AC27A3AEAFB63038", "59FE4E7F20F36749AC27A3AEAFB63038",
     "7F4EFE59F3204967AC27A3AEAFB63038"},
    {"IMessage", IMessage::iid, "936F033BC6C047DBBB0882F813C1E613", "3B036F93C0C6DB47BB0882F813C1E613",
     "936F033BC6C047DBBB0882F813C1E613"},
    {"IAttributeList", IAttributeList::iid, "1E5F0AEBCC7F4533A254401138AD5EE4", "EB0A5F1E7FCC3345A254401138AD5EE4",
     "1E5F0AEBCC7F4533A254401138AD5EE4"},
    {"IParamValueQueue", IParamValueQueue::iid, "01263A18ED074F6F98C9D3564686F9BA", "183A260107ED6F4F98C9D3564686F9BA",
     "01263A18ED074F6F98C9D3564686F9BA"},
    {"IComponentHandler2", IComponentHandler2::iid, "F040B4B3A36045ECABCDC045B4D5A2CC",
     "B3B440F060A3EC45ABCDC045B4D5A2CC", "F040B4B3A36045ECABCDC045B4D5A2CC"},
    {"IPlugInterfaceSupport", IPlugInterfaceSupport::iid, "4FB58B9E9EAA4E0FAB361C1CCCB56FEA",
     "9E8BB54FAA9E0F4EAB361C1CCCB56FEA", "4FB58B9E9EAA4E0FAB361C1CCCB56FEA"},
    {"Linux::IEventHandler", Linux::IEventHandler::iid, "561E65C913A0496F813A2C35654D7983",
     "C9651E56A0136F49813A2C35654D7983", "561E65C913A0496F813A2C35654D7983"},
    {"Linux::ITimerHandler", Linux::ITimerHandler::iid, "10BDD94F41424774821FAD8FECA72CA9",
     "4FD9BD1042417447821FAD8FECA72CA9", "10BDD94F41424774821FAD8FECA72CA9"},
    {"IPlugViewContentScaleSupport", IPlugViewContentScaleSupport::iid, "65ED96908AC445258AADEF7A72EA703F",
     "9096ED65C48A25458AADEF7A72EA703F", "65ED96908AC445258AADEF7A72EA703F"},
    {"ISizeableStream", ISizeableStream::iid, "04F9549EE02F4E6E87E86A8747F4E17F", "9E54F9042FE06E4E87E86A8747F4E17F",
     "04F9549EE02F4E6E87E86A8747F4E17F"},
    {"IStreamAttributes", IStreamAttributes::iid, "D6CE2FFCEFAF4B8C9E74F1BB12DA44B4",
     "FC2FCED6AFEF8C4B9E74F1BB12DA44B4", "D6CE2FFCEFAF4B8C9E74F1BB12DA44B4"},
    {"IUnitHandler", IUnitHandler::iid, "4B5147F84654486B8DAB30BA163A3C56", "F847514B54466B488DAB30BA163A3C56",
     "4B5147F84654486B8DAB30BA163A3C56"},
    {"IComponentHandlerBusActivation", IComponentHandlerBusActivation::iid, "067D02C15B4E274DA92D90FD6EAF7240",
     "C1027D064E5B4D27A92D90FD6EAF7240", "067D02C15B4E274DA92D90FD6EAF7240"},
    {"INoteExpressionController", INoteExpressionController::iid, "B7F8F85941234872911695814F3721A3",
     "59F8F8B723417248911695814F3721A3", "B7F8F85941234872911695814F3721A3"},
    {"IKeyswitchController", IKeyswitchController::iid, "1F2F76D3BFFB4B96B99527A55EBCCEF4",
     "D3762F1FFBBF964BB99527A55EBCCEF4", "1F2F76D3BFFB4B96B99527A55EBCCEF4"},
    {"IMidiLearn", IMidiLearn::iid, "6B2449CC419740B5AB3C79DAC5FE5C86", "CC49246B9741B540AB3C79DAC5FE5C86",
     "6B2449CC419740B5AB3C79DAC5FE5C86"},
    {"IParameterFinder", IParameterFinder::iid, "0F618302215D4587A512073C77B9D383", "0283610F5D218745A512073C77B9D383",
     "0F618302215D4587A512073C77B9D383"},
    {"IEditControllerHostEditing", IEditControllerHostEditing::iid, "C127120870594098B9DD34B36BB0195E",
     "081227C159709840B9DD34B36BB0195E", "C127120870594098B9DD34B36BB0195E"},
};

} // namespace

TEST(Vst3Abi, LayoutMatchesTheTargetTable)
{
    const bool w32 = sizeof(void*) == 4;
    for (const LayoutRow& row : kLayout)
        EXPECT_EQ(row.actual, w32 ? row.w32 : row.l64) << row.what;
}

TEST(Vst3Abi, InterfaceIdsHaveThePlatformByteOrder)
{
    for (const IdRow& row : kIds)
    {
        const char* expected = ZP_VST3_COM_COMPATIBLE ? row.windowsBytes : row.linuxBytes;
        EXPECT_EQ(hexBytes(row.iid.data()), expected) << row.name;
        // The text form is the four words on every platform.
        EXPECT_EQ(textOf(row.iid), row.words) << row.name;
    }
}

TEST(Vst3Abi, IdTextFormsRoundTrip)
{
    FUID id;
    ASSERT_TRUE(id.fromString("e831ff31F2D54301928EBBEE25697802"));
    EXPECT_EQ(id, IComponent::iid);
    EXPECT_EQ(id.getLong1(), 0xE831FF31u);
    EXPECT_EQ(id.getLong2(), 0xF2D54301u);
    EXPECT_EQ(id.getLong3(), 0x928EBBEEu);
    EXPECT_EQ(id.getLong4(), 0x25697802u);
    char8 text[39];
    id.toRegistryString(text);
    EXPECT_STREQ(text, "{E831FF31-F2D5-4301-928E-BBEE25697802}");

    FUID unchanged = id;
    EXPECT_FALSE(id.fromString("E831FF31F2D54301928EBBEE2569780"));   // 31 digits
    EXPECT_FALSE(id.fromString("E831FF31F2D54301928EBBEE256978021")); // 33 digits
    EXPECT_FALSE(id.fromString("G831FF31F2D54301928EBBEE25697802"));
    EXPECT_FALSE(id.fromString(nullptr));
    EXPECT_EQ(id, unchanged);
    EXPECT_FALSE(FUID().isValid());

    // A class id made of 16 characters keeps them as its bytes; its text follows the platform's
    // reading of those bytes.
    FUID cid = FUID::fromTUID("enahpeZoZAe3ZAe3");
    EXPECT_EQ(std::string(cid.data(), 16), "enahpeZoZAe3ZAe3");
    EXPECT_EQ(textOf(cid),
              ZP_VST3_COM_COMPATIBLE ? "68616E6565706F5A5A4165335A416533" : "656E616870655A6F5A4165335A416533");
    FUID back;
    ASSERT_TRUE(back.fromString(textOf(cid).c_str()));
    EXPECT_EQ(back, cid);
}

TEST(Vst3Abi, ResultCodesFollowThePlatform)
{
    struct Row
    {
        const char* name;
        tresult actual;
        uint32 windows;
        int32 linux;
    };
    const Row rows[] = {
        {"kResultOk", kResultOk, 0x00000000u, 0},
        {"kResultTrue", kResultTrue, 0x00000000u, 0},
        {"kResultFalse", kResultFalse, 0x00000001u, 1},
        {"kNoInterface", kNoInterface, 0x80004002u, -1},
        {"kInvalidArgument", kInvalidArgument, 0x80070057u, 2},
        {"kNotImplemented", kNotImplemented, 0x80004001u, 3},
        {"kInternalError", kInternalError, 0x80004005u, 4},
        {"kNotInitialized", kNotInitialized, 0x8000FFFFu, 5},
        {"kOutOfMemory", kOutOfMemory, 0x8007000Eu, 6},
    };
    for (const Row& row : rows)
    {
        if (ZP_VST3_COM_COMPATIBLE)
            EXPECT_EQ(static_cast<uint32>(row.actual), row.windows) << row.name;
        else
            EXPECT_EQ(row.actual, row.linux) << row.name;
    }
}

TEST(Vst3Abi, ConstantsHaveTheirInterfaceValues)
{
    EXPECT_EQ(SpeakerArr::getChannelCount(SpeakerArr::kStereo), 2);
    EXPECT_EQ(SpeakerArr::getChannelCount(SpeakerArr::kMono), 1);
    EXPECT_EQ(SpeakerArr::getChannelCount(SpeakerArr::k51), 6);
    EXPECT_EQ(SpeakerArr::getChannelCount(SpeakerArr::k80Music), 8);
    EXPECT_EQ(SpeakerArr::getChannelCount(0xFFFFFFFFFFFFFFFFull), 64);
    EXPECT_EQ(ParameterInfo::kIsBypass | ParameterInfo::kCanAutomate, 0x10001);
    EXPECT_EQ(PFactoryInfo::kUnicode, 16);
    EXPECT_EQ(PClassInfo::kManyInstances, 0x7FFFFFFF);
    EXPECT_EQ(KEY_SUPER, 77);
    EXPECT_EQ(KEY_EQUALS, 57);
    EXPECT_EQ(KEY_F13, 65);
    EXPECT_EQ(kCountCtrlNumber, 130);
    EXPECT_EQ(Event::kLegacyMIDICCOutEvent, 65535);
    EXPECT_EQ(ProcessContext::kContTimeValid, 0x20000);
    EXPECT_EQ(ProcessContext::kChordValid, 0x40000);
    EXPECT_EQ(kNeedTransportState, 1024);
    EXPECT_EQ(kParamIDMappingChanged, 0x800);
    EXPECT_EQ(IContextMenuItem::kIsGroupStart, 10);
    EXPECT_EQ(IContextMenuItem::kIsGroupEnd, 17);
}
