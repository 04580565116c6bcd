#pragma once
// A "settings" document of the test product that sets every kind of state away from its default:
// each record kind, the generator and the envelope, controller and note mappings, multi-parameters
// with two links and a shape, the active-preset element and another slot. The host interfaces'
// tests load it as plain XML and check that the state then saves and reloads byte for byte.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline const char* const kZpFullSettingsDocument =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<settings parameterGain=\"6.5\" parameterPan=\"-0.25\" parameterShapeEnum=\"Hard\" parameterInvert=\"1\" "
    "parameterSteps=\"9\" parameterLabel=\"R&#228;ume &amp; more\" parameterTone=\"0\" ChannelMode=\"Mono\" "
    "Bypass=\"1\" MaxLFOBlockSize=\"64\" upsampling=\"2\" hqupsampling=\"0\" PresetIndex=\"2\" "
    "CurrentPresetIndex=\"3\">"
    "<Generator value=\"7.5\"/>"
    "<ADSR Delay=\"0.01\" Attack=\"0.2\" Hold=\"0.05\" Decay=\"0.3\" Release=\"1.5\" Sustain=\"0.6\" "
    "Smoothing=\"0.1\" AttackShape=\"-0.5\" DecayShape=\"0.25\" ReleaseShape=\"0.75\"/>"
    "<Controllers><Controller3 Enabled=\"1\" ParameterName=\"Pan\" Value=\"0.25\" MaxValue=\"0.75\" Channel=\"3\" "
    "Controller=\"74\" FullRange=\"4\" Invert=\"1\"/></Controllers>"
    "<NoteControllers><NoteController1 Enabled=\"1\" ParameterName=\"Gain\" Logarithmic=\"0\" Channel=\"2\" "
    "StandardPitch=\"1\"/></NoteControllers>"
    "<MultiParameters><MultiParameter1 Name=\"Sweep\" Enabled=\"1\" Group=\"G\" Info=\"I\" Mode=\"Switch\" "
    "ValueMode=\"By first parameter\" SwitchTime=\"0.5\" Value=\"0.75\" DefaultValue=\"0.25\">"
    "<Parameter ParameterName=\"Gain\" Value=\"0.2\" MaxValue=\"0.9\" FullRange=\"4\" ShapeEnabled=\"1\">"
    "<Shape><Point x=\"0\" y=\"0\"/><Point x=\"0.5\" y=\"0.8\"/><Point x=\"1\" y=\"1\"/></Shape></Parameter>"
    "<Parameter ParameterName=\"Pan\" ParameterEnabled=\"0\" Range=\"0.5\" FullRange=\"1\" Invert=\"1\" "
    "UseFirstRange=\"1\"/></MultiParameter1></MultiParameters>"
    "<ActivePreset Edit=\"1\"/>"
    "<Preset5 parameterGain=\"-3\"/>"
    "</settings>";

// The XML text of a zlib stream (empty when it is not one).
inline std::string ZpInflateText(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> out(1 << 22);
    uLongf size = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size())) != Z_OK)
        return std::string();
    return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size));
}

// Marks of the full document's state that a saved text must carry.
inline const char* const kZpFullSettingsMarks[] = {
    "parameterGain=\"6.500000000000\"", "parameterShapeEnum=\"Hard\"", "parameterTone=\"0\"",
    "ChannelMode=\"Mono\"", "Bypass=\"1\"", "MaxLFOBlockSize=\"64\"", "PresetIndex=\"2\"",
    "<Controller3 Channel=\"3\" Controller=\"74\" Enabled=\"1\"", "StandardPitch=\"1\"", "Name=\"Sweep\"",
    "Mode=\"Switch\"", "ValueMode=\"By first parameter\"", "UseFirstRange=\"1\"", "<ActivePreset Edit=\"1\"/>",
    "<Preset5 ", "<Generator", "<ADSR ", "ReleaseShape=\"0.750000000000\""};
