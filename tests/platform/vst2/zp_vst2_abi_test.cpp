// Layout of the VST 2.4 structures on the current target, checked against the offsets and sizes
// measured for i686 Windows and x86_64 Linux, and the numbers of the interface's constants.
#include "platform/vst2/zp_vst2_abi.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

using namespace Vst2;

namespace {

// One checked offset or size. Both targets' numbers sit side by side, so the same table compiles
// everywhere and the test picks the column at run time.
struct LayoutRow
{
    // Printed when the row fails, since a bare pair of numbers would not say which field moved.
    const char* what;
    // Filled in by the compiler from offsetof or sizeof, so it reflects the padding and packing
    // really in force for this build.
    std::size_t actual;
    std::size_t i686;
    std::size_t x64;
};

// The strings made by #S and #f join with the dot into one literal, so ZP_FIELD(AEffect, magic, 0,
// 0) becomes {"AEffect.magic", offsetof(AEffect, magic), 0, 0}. A renamed field breaks the build
// here.
#define ZP_FIELD(S, f, i686, x64)                                                                                      \
    {                                                                                                                  \
#S "." #f, offsetof(S, f), i686, x64                                                                           \
    }
// The size catches what offsets cannot: padding after the last field, or a trailing array of the
// wrong length.
#define ZP_SIZE(S, i686, x64)                                                                                          \
    {                                                                                                                  \
        "sizeof " #S, sizeof(S), i686, x64                                                                             \
    }

// The columns part where pointers come in. AEffect.dispatcher follows a 4-byte magic, so it sits
// at 4 on i686 but at 8 on x86_64, after 4 bytes of padding. VstEvents ends at 8 + 2 * 4 = 16 or
// 16 + 2 * 8 = 32. Structures without pointers agree on both targets, for example
// VstSpeakerArrangement with 8 + 8 * 112 = 904. VstKeyCode uses 6 bytes and is rounded up to 8 by
// the alignment of its first field. A new field in one of the structures needs a row with both
// numbers.
const LayoutRow kLayout[] = {
    ZP_FIELD(AEffect, magic, 0, 0),
    ZP_FIELD(AEffect, dispatcher, 4, 8),
    ZP_FIELD(AEffect, process, 8, 16),
    ZP_FIELD(AEffect, setParameter, 12, 24),
    ZP_FIELD(AEffect, getParameter, 16, 32),
    ZP_FIELD(AEffect, numPrograms, 20, 40),
    ZP_FIELD(AEffect, numParams, 24, 44),
    ZP_FIELD(AEffect, numInputs, 28, 48),
    ZP_FIELD(AEffect, numOutputs, 32, 52),
    ZP_FIELD(AEffect, flags, 36, 56),
    ZP_FIELD(AEffect, resvd1, 40, 64),
    ZP_FIELD(AEffect, resvd2, 44, 72),
    ZP_FIELD(AEffect, initialDelay, 48, 80),
    ZP_FIELD(AEffect, realQualities, 52, 84),
    ZP_FIELD(AEffect, offQualities, 56, 88),
    ZP_FIELD(AEffect, ioRatio, 60, 92),
    ZP_FIELD(AEffect, object, 64, 96),
    ZP_FIELD(AEffect, user, 68, 104),
    ZP_FIELD(AEffect, uniqueID, 72, 112),
    ZP_FIELD(AEffect, version, 76, 116),
    ZP_FIELD(AEffect, processReplacing, 80, 120),
    ZP_FIELD(AEffect, processDoubleReplacing, 84, 128),
    ZP_FIELD(AEffect, future, 88, 136),
    ZP_SIZE(AEffect, 144, 192),

    ZP_FIELD(VstEvents, numEvents, 0, 0),
    ZP_FIELD(VstEvents, reserved, 4, 8),
    ZP_FIELD(VstEvents, events, 8, 16),
    ZP_SIZE(VstEvents, 16, 32),

    ZP_FIELD(VstEvent, type, 0, 0),
    ZP_FIELD(VstEvent, byteSize, 4, 4),
    ZP_FIELD(VstEvent, deltaFrames, 8, 8),
    ZP_FIELD(VstEvent, flags, 12, 12),
    ZP_FIELD(VstEvent, data, 16, 16),
    ZP_SIZE(VstEvent, 32, 32),

    ZP_FIELD(VstMidiEvent, noteLength, 16, 16),
    ZP_FIELD(VstMidiEvent, noteOffset, 20, 20),
    ZP_FIELD(VstMidiEvent, midiData, 24, 24),
    ZP_FIELD(VstMidiEvent, detune, 28, 28),
    ZP_FIELD(VstMidiEvent, noteOffVelocity, 29, 29),
    ZP_FIELD(VstMidiEvent, reserved1, 30, 30),
    ZP_FIELD(VstMidiEvent, reserved2, 31, 31),
    ZP_SIZE(VstMidiEvent, 32, 32),

    ZP_FIELD(VstMidiSysexEvent, dumpBytes, 16, 16),
    ZP_FIELD(VstMidiSysexEvent, resvd1, 20, 24),
    ZP_FIELD(VstMidiSysexEvent, sysexDump, 24, 32),
    ZP_FIELD(VstMidiSysexEvent, resvd2, 28, 40),
    ZP_SIZE(VstMidiSysexEvent, 32, 48),

    ZP_FIELD(VstTimeInfo, samplePos, 0, 0),
    ZP_FIELD(VstTimeInfo, sampleRate, 8, 8),
    ZP_FIELD(VstTimeInfo, nanoSeconds, 16, 16),
    ZP_FIELD(VstTimeInfo, ppqPos, 24, 24),
    ZP_FIELD(VstTimeInfo, tempo, 32, 32),
    ZP_FIELD(VstTimeInfo, barStartPos, 40, 40),
    ZP_FIELD(VstTimeInfo, cycleStartPos, 48, 48),
    ZP_FIELD(VstTimeInfo, cycleEndPos, 56, 56),
    ZP_FIELD(VstTimeInfo, timeSigNumerator, 64, 64),
    ZP_FIELD(VstTimeInfo, timeSigDenominator, 68, 68),
    ZP_FIELD(VstTimeInfo, smpteOffset, 72, 72),
    ZP_FIELD(VstTimeInfo, smpteFrameRate, 76, 76),
    ZP_FIELD(VstTimeInfo, samplesToNextClock, 80, 80),
    ZP_FIELD(VstTimeInfo, flags, 84, 84),
    ZP_SIZE(VstTimeInfo, 88, 88),

    ZP_FIELD(ERect, top, 0, 0),
    ZP_FIELD(ERect, left, 2, 2),
    ZP_FIELD(ERect, bottom, 4, 4),
    ZP_FIELD(ERect, right, 6, 6),
    ZP_SIZE(ERect, 8, 8),

    ZP_FIELD(VstPinProperties, label, 0, 0),
    ZP_FIELD(VstPinProperties, flags, 64, 64),
    ZP_FIELD(VstPinProperties, arrangementType, 68, 68),
    ZP_FIELD(VstPinProperties, shortLabel, 72, 72),
    ZP_FIELD(VstPinProperties, future, 80, 80),
    ZP_SIZE(VstPinProperties, 128, 128),

    ZP_FIELD(VstSpeakerProperties, azimuth, 0, 0),
    ZP_FIELD(VstSpeakerProperties, elevation, 4, 4),
    ZP_FIELD(VstSpeakerProperties, radius, 8, 8),
    ZP_FIELD(VstSpeakerProperties, reserved, 12, 12),
    ZP_FIELD(VstSpeakerProperties, name, 16, 16),
    ZP_FIELD(VstSpeakerProperties, type, 80, 80),
    ZP_FIELD(VstSpeakerProperties, future, 84, 84),
    ZP_SIZE(VstSpeakerProperties, 112, 112),

    ZP_FIELD(VstSpeakerArrangement, type, 0, 0),
    ZP_FIELD(VstSpeakerArrangement, numChannels, 4, 4),
    ZP_FIELD(VstSpeakerArrangement, speakers, 8, 8),
    ZP_SIZE(VstSpeakerArrangement, 904, 904),

    ZP_FIELD(VstParameterProperties, stepFloat, 0, 0),
    ZP_FIELD(VstParameterProperties, smallStepFloat, 4, 4),
    ZP_FIELD(VstParameterProperties, largeStepFloat, 8, 8),
    ZP_FIELD(VstParameterProperties, label, 12, 12),
    ZP_FIELD(VstParameterProperties, flags, 76, 76),
    ZP_FIELD(VstParameterProperties, minInteger, 80, 80),
    ZP_FIELD(VstParameterProperties, maxInteger, 84, 84),
    ZP_FIELD(VstParameterProperties, stepInteger, 88, 88),
    ZP_FIELD(VstParameterProperties, largeStepInteger, 92, 92),
    ZP_FIELD(VstParameterProperties, shortLabel, 96, 96),
    ZP_FIELD(VstParameterProperties, displayIndex, 104, 104),
    ZP_FIELD(VstParameterProperties, category, 106, 106),
    ZP_FIELD(VstParameterProperties, numParametersInCategory, 108, 108),
    ZP_FIELD(VstParameterProperties, reserved, 110, 110),
    ZP_FIELD(VstParameterProperties, categoryLabel, 112, 112),
    ZP_FIELD(VstParameterProperties, future, 136, 136),
    ZP_SIZE(VstParameterProperties, 152, 152),

    ZP_FIELD(VstKeyCode, character, 0, 0),
    ZP_FIELD(VstKeyCode, virt, 4, 4),
    ZP_FIELD(VstKeyCode, modifier, 5, 5),
    ZP_SIZE(VstKeyCode, 8, 8),

    ZP_FIELD(VstPatchChunkInfo, version, 0, 0),
    ZP_FIELD(VstPatchChunkInfo, pluginUniqueID, 4, 4),
    ZP_FIELD(VstPatchChunkInfo, pluginVersion, 8, 8),
    ZP_FIELD(VstPatchChunkInfo, numElements, 12, 12),
    ZP_FIELD(VstPatchChunkInfo, future, 16, 16),
    ZP_SIZE(VstPatchChunkInfo, 64, 64),

    ZP_FIELD(MidiProgramName, thisProgramIndex, 0, 0),
    ZP_FIELD(MidiProgramName, name, 4, 4),
    ZP_FIELD(MidiProgramName, midiProgram, 68, 68),
    ZP_FIELD(MidiProgramName, midiBankMsb, 69, 69),
    ZP_FIELD(MidiProgramName, midiBankLsb, 70, 70),
    ZP_FIELD(MidiProgramName, reserved, 71, 71),
    ZP_FIELD(MidiProgramName, parentCategoryIndex, 72, 72),
    ZP_FIELD(MidiProgramName, flags, 76, 76),
    ZP_SIZE(MidiProgramName, 80, 80),

    ZP_FIELD(MidiProgramCategory, thisCategoryIndex, 0, 0),
    ZP_FIELD(MidiProgramCategory, name, 4, 4),
    ZP_FIELD(MidiProgramCategory, parentCategoryIndex, 68, 68),
    ZP_FIELD(MidiProgramCategory, flags, 72, 72),
    ZP_SIZE(MidiProgramCategory, 76, 76),

    ZP_FIELD(MidiKeyName, thisProgramIndex, 0, 0),
    ZP_FIELD(MidiKeyName, thisKeyNumber, 4, 4),
    ZP_FIELD(MidiKeyName, keyName, 8, 8),
    ZP_FIELD(MidiKeyName, reserved, 72, 72),
    ZP_FIELD(MidiKeyName, flags, 76, 76),
    ZP_SIZE(MidiKeyName, 80, 80),

    ZP_FIELD(VstFileType, name, 0, 0),
    ZP_FIELD(VstFileType, macType, 128, 128),
    ZP_FIELD(VstFileType, dosType, 136, 136),
    ZP_FIELD(VstFileType, unixType, 144, 144),
    ZP_FIELD(VstFileType, mimeType1, 152, 152),
    ZP_FIELD(VstFileType, mimeType2, 280, 280),
    ZP_SIZE(VstFileType, 408, 408),

    ZP_FIELD(VstFileSelect, command, 0, 0),
    ZP_FIELD(VstFileSelect, type, 4, 4),
    ZP_FIELD(VstFileSelect, macCreator, 8, 8),
    ZP_FIELD(VstFileSelect, nbFileTypes, 12, 12),
    ZP_FIELD(VstFileSelect, fileTypes, 16, 16),
    ZP_FIELD(VstFileSelect, title, 20, 24),
    ZP_FIELD(VstFileSelect, initialPath, 1044, 1048),
    ZP_FIELD(VstFileSelect, returnPath, 1048, 1056),
    ZP_FIELD(VstFileSelect, sizeReturnPath, 1052, 1064),
    ZP_FIELD(VstFileSelect, returnMultiplePaths, 1056, 1072),
    ZP_FIELD(VstFileSelect, nbReturnPath, 1060, 1080),
    ZP_FIELD(VstFileSelect, reserved, 1064, 1088),
    ZP_FIELD(VstFileSelect, future, 1068, 1096),
    ZP_SIZE(VstFileSelect, 1184, 1216),

    ZP_FIELD(VstVariableIo, inputs, 0, 0),
    ZP_FIELD(VstVariableIo, outputs, 4, 8),
    ZP_FIELD(VstVariableIo, numSamplesInput, 8, 16),
    ZP_FIELD(VstVariableIo, numSamplesOutput, 12, 20),
    ZP_FIELD(VstVariableIo, numSamplesInputProcessed, 16, 24),
    ZP_FIELD(VstVariableIo, numSamplesOutputProcessed, 20, 32),
    ZP_SIZE(VstVariableIo, 24, 40),
};

#undef ZP_FIELD
#undef ZP_SIZE

} // namespace

TEST(Vst2Abi, LayoutMatchesTheTargetTable)
{
    // The two targets: 4-byte pointers means i686 Windows, 8-byte pointers x86_64 Linux.
    const bool i686 = sizeof(void*) == 4;
    // Pointers pass through VstIntPtr in both directions, so it must be exactly as wide. A
    // mismatch ends the test here, because the wrong width would shift many rows below and bury
    // the cause.
    ASSERT_EQ(sizeof(VstIntPtr), sizeof(void*));
    // EXPECT rather than ASSERT lets the loop go on, so one run lists all the fields that moved.
    for (const LayoutRow& row : kLayout)
        EXPECT_EQ(row.actual, i686 ? row.i686 : row.x64) << row.what;
}

// The codes are built by shifting characters, not by reading memory, so their numeric value is the
// same on any byte order. Only the bytes in memory depend on the machine, and the last check pins
// those down for little-endian.
TEST(Vst2Abi, FourCharacterCodesPutTheFirstCharacterHigh)
{
    // 'V' is 0x56, 's' 0x73, 't' 0x74 and 'P' 0x50; the first character lands in the top byte.
    EXPECT_EQ(kEffectMagic, 0x56737450);
    // The same number that effIdentify has to return in the effect test, there written out as a
    // literal.
    EXPECT_EQ(kEffectIdentify, 0x4E764566);
    EXPECT_EQ(kDefaultUniqueID, 0x4E6F4566);
    // Here the macro or function is called directly, with a digit as the last character: '3' is
    // 0x33, not 3.
    EXPECT_EQ(MakeFourCC('Z', 'A', 'e', '3'), 0x5A416533);
    // In memory on a little-endian machine 'VstP' reads "PtsV".
    VstInt32 magic = kEffectMagic;
    // Exactly four bytes with no room for a terminator, which is why the string below is built
    // with an explicit length.
    char bytes[4];
    // memcpy reads the bytes as they lie in memory, lowest address first, so the low byte 0x50,
    // 'P', comes out first.
    std::memcpy(bytes, &magic, 4);
    EXPECT_EQ(std::string(bytes, 4), "PtsV");
}

// Host and plug-in are built separately and agree on these numbers alone, so a changed value would
// compile but make one side ask for something else. The check after the table covers the time
// request: its ten flags fill ten different bits, 0x7 + 0xC0 + 0x3E00 = 0x3EC7. Two flags sharing
// a bit, or one with a wrong value, would change the sum.
TEST(Vst2Abi, ConstantsHaveTheirInterfaceNumbers)
{
    struct Row
    {
        const char* what;
        // Wide enough for values from the different enums and flag sets, so one row type serves
        // them all and the comparison stays between equal types.
        long long actual;
        // Written as a plain number and not derived from the header, otherwise the row would
        // compare a constant with itself.
        long long expected;
    };
    // A sample along each group rather than a full list. Where an enum counts up by itself, an
    // entry lost or added early shifts the later ones, so rows far down the list, such as
    // effGetNumMidiOutputChannels at 79, guard the ones before them. kNumSpeakerArr must stay one
    // above the last arrangement, 28 + 1 = 29. Flags are written in hex because each is a single
    // bit.
    const Row rows[] = {
        {"effClose", effClose, 1},
        {"effGetParamName", effGetParamName, 8},
        {"effEditIdle", effEditIdle, 19},
        {"effIdentify", effIdentify, 22},
        {"effGetChunk", effGetChunk, 23},
        {"effProcessEvents", effProcessEvents, 25},
        {"effGetProgramNameIndexed", effGetProgramNameIndexed, 29},
        {"effGetInputProperties", effGetInputProperties, 33},
        {"effSetSpeakerArrangement", effSetSpeakerArrangement, 42},
        {"effGetEffectName", effGetEffectName, 45},
        {"effGetVendorString", effGetVendorString, 47},
        {"effCanDo", effCanDo, 51},
        {"effGetParameterProperties", effGetParameterProperties, 56},
        {"effGetVstVersion", effGetVstVersion, 58},
        {"effEditKeyDown", effEditKeyDown, 59},
        {"effGetMidiKeyName", effGetMidiKeyName, 66},
        {"effGetSpeakerArrangement", effGetSpeakerArrangement, 69},
        {"effShellGetNextPlugin", effShellGetNextPlugin, 70},
        {"effSetProcessPrecision", effSetProcessPrecision, 77},
        {"effGetNumMidiOutputChannels", effGetNumMidiOutputChannels, 79},
        {"audioMasterWantMidi", audioMasterWantMidi, 6},
        {"audioMasterSizeWindow", audioMasterSizeWindow, 15},
        {"audioMasterCanDo", audioMasterCanDo, 37},
        {"audioMasterGetInputSpeakerArrangement", audioMasterGetInputSpeakerArrangement, 49},
        {"effFlagsCanDoubleReplacing", effFlagsCanDoubleReplacing, 0x1000},
        {"effFlagsIsSynth", effFlagsIsSynth, 0x100},
        {"kVstTimeSigValid", kVstTimeSigValid, 0x2000},
        {"kVstClockValid", kVstClockValid, 0x8000},
        {"kSpeakerArr51", kSpeakerArr51, 15},
        {"kSpeakerArr80Music", kSpeakerArr80Music, 25},
        {"kSpeakerArr102", kSpeakerArr102, 28},
        {"kNumSpeakerArr", kNumSpeakerArr, 29},
        {"kSpeakerSl", kSpeakerSl, 10},
        {"kSpeakerLfe2", kSpeakerLfe2, 19},
        {"kPlugCategShell", kPlugCategShell, 10},
        {"kPlugCategMaxCount", kPlugCategMaxCount, 12},
        {"VKEY_HELP", VKEY_HELP, 23},
        {"VKEY_F1", VKEY_F1, 40},
        {"VKEY_EQUALS", VKEY_EQUALS, 57},
        {"kVstSmpte60fps", kVstSmpte60fps, 13},
        {"kVstParameterCanRamp", kVstParameterCanRamp, 0x40},
    };
    // The name in the message identifies the constant, and the loop carries on after a failure, so
    // a shifted enum shows up as a run of wrong rows.
    for (const Row& row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.what;
    // The time request of the host adapter: every position, transport and automation bit.
    EXPECT_EQ(kVstTransportChanged | kVstTransportPlaying | kVstTransportCycleActive | kVstAutomationWriting |
                  kVstAutomationReading | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstCyclePosValid |
                  kVstTimeSigValid,
              0x3EC7);
}
