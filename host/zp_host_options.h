#pragma once

// Command line of the host and the schedule of parameter changes it applies while processing.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zphost {

enum class Interface
{
    kAuto, // VST 3 when the file exports GetPluginFactory, else VST 2
    kVst2,
    kVst3,
};

// A parameter moving linearly from `from` to `to` over samples [start, end]; a plain change has
// start == end and from == to.
struct ParameterMove
{
    int32_t index = 0;
    double from = 0;
    double to = 0;
    int64_t start = 0;
    int64_t end = 0;

    // Value at a sample position (before start: no value; see ScheduleValueAt).
    double ValueAt(int64_t sample) const;
};

struct MidiMessage
{
    int64_t sample = 0;
    uint8_t bytes[3] = {0, 0, 0};
};

// The host's transport: a tempo and time signature, where the music starts, and how many samples
// the transport stays stopped (at that position) before it plays.
struct HostTransport
{
    double tempo = 120.0; // quarter notes a minute
    int32_t numerator = 4;
    int32_t denominator = 4;
    double startQuarters = 0.0; // musical position at the first played sample
    int64_t stoppedSamples = 0;
};

// The transport at a processed sample: whether it plays, its timeline sample and musical position
// (quarter notes), and where the bar holding that position starts.
struct TransportState
{
    bool playing = true;
    double samplePosition = 0.0;
    double quarters = 0.0;
    double barStart = 0.0;
};

TransportState TransportAt(const HostTransport& transport, int64_t processed, double sampleRate);

struct HostOptions
{
    std::string plugin;
    Interface interface = Interface::kAuto;
    bool info = false;
    std::string input;
    std::string output;
    std::string outputFormat; // "", "pcm16", "pcm24", "float": "" keeps the input's format
    double sampleRate = 0;    // 0: the input's rate, else 44100
    int32_t blockSize = 512;
    int64_t frames = -1;      // without input: length of the silence to process
    int32_t channels = 2;     // without input
    std::vector<ParameterMove> moves;
    std::vector<MidiMessage> midi;
    std::string loadState;
    std::string saveState;
    bool bypass = false;
    int32_t editorMs = -1;    // >= 0: show the editor in a window for that long
    std::string editorUntil;  // closes the editor as soon as this file exists (editorMs the limit)
    int32_t editorCycles = 0; // then open and close it that many times more
    bool editorProcess = false; // process silence (and the MIDI messages) while the editor shows
    std::string editorSignal;   // with editorProcess: a WAV file played in a loop instead of silence
    int32_t editorWidth = 0;  // > 0: the host resizes the editor to width x height
    int32_t editorHeight = 0;
    HostTransport transport;
    int32_t timeRounds = 0; // > 0: process the input that many times and print the plug-in's time
};

class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Parses argv[1..]; throws UsageError with a message naming the bad argument.
HostOptions ParseHostOptions(const std::vector<std::string>& args);
const char* HostUsage();

// Latest value that the moves give a parameter at `sample`, or false when no move has started.
bool ScheduleValueAt(const std::vector<ParameterMove>& moves, int32_t index, int64_t sample, double& value);

} // namespace zphost
