/*
 * Turns the host's command line into a HostOptions value and answers the questions a run asks of
 * it later: where the transport stands and what value a parameter has at a given sample.
 * ParseHostOptions walks the arguments once and hands structured values to the small parsers above
 * it, which throw UsageError on bad text. Parameter moves stay in command-line order, on which
 * ScheduleValueAt relies for ties, while MIDI messages are sorted by position at the end.
 */
#include "host/zp_host_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zphost {
namespace {

// Accepts the text only when the whole of it is a number that fits T. std::from_chars stops at the
// first character it cannot use, so "12x" leaves ptr short of last and is refused; leading spaces
// and a plus sign are refused too, and an out-of-range value sets ec. The result does not depend
// on the locale. The name passed as what appears in the error message.
template <typename T>
T parseNumber(const std::string& text, const std::string& what)
{
    T value{};
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last || text.empty())
        throw UsageError("bad number for " + what + ": \"" + text + "\"");
    // from_chars also reads "inf" and "nan" for floating-point types. NaN would slip through the
    // callers' range checks, since its comparisons are false.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value))
            throw UsageError("bad number for " + what + ": \"" + text + "\"");
    return value;
}

// Splits "a<sep>b" at the first separator; throws when it is missing.
std::pair<std::string, std::string> splitAt(const std::string& text, char sep, const std::string& what)
{
    // Further separators stay in the second part, so "1=2=3" gives "1" and "2=3", and the leftover
    // one makes a later number parse fail.
    const size_t at = text.find(sep);
    if (at == std::string::npos)
        throw UsageError("expected '" + std::string(1, sep) + "' in " + what + ": \"" + text + "\"");
    return {text.substr(0, at), text.substr(at + 1)};
}

// INDEX=VALUE@SAMPLE
ParameterMove parseSet(const std::string& text)
{
    const auto [index, rest] = splitAt(text, '=', "--set");
    const auto [value, at] = splitAt(rest, '@', "--set");
    ParameterMove m;
    m.index = parseNumber<int32_t>(index, "--set index");
    // A set is stored as a ramp of no length: "3=0.5@1000" gives from and to 0.5, start and end
    // 1000. ValueAt then returns 0.5 without interpolating.
    m.from = m.to = parseNumber<double>(value, "--set value");
    m.start = m.end = parseNumber<int64_t>(at, "--set position");
    if (m.start < 0)
        throw UsageError("negative position in --set");
    return m;
}

// INDEX=FROM:TO@START:END
ParameterMove parseRamp(const std::string& text)
{
    const auto [index, rest] = splitAt(text, '=', "--ramp");
    const auto [values, span] = splitAt(rest, '@', "--ramp");
    const auto [from, to] = splitAt(values, ':', "--ramp values");
    const auto [start, end] = splitAt(span, ':', "--ramp span");
    ParameterMove m;
    m.index = parseNumber<int32_t>(index, "--ramp index");
    m.from = parseNumber<double>(from, "--ramp start value");
    m.to = parseNumber<double>(to, "--ramp end value");
    m.start = parseNumber<int64_t>(start, "--ramp start");
    m.end = parseNumber<int64_t>(end, "--ramp end");
    // Equal ends are allowed and make a jump straight to the end value. A span running backwards
    // is refused, which keeps the divisor in ValueAt positive.
    if (m.start < 0 || m.end < m.start)
        throw UsageError("bad span in --ramp: \"" + text + "\"");
    return m;
}

// SAMPLE:B0,B1[,B2] with bytes in hexadecimal
MidiMessage parseMidi(const std::string& text)
{
    const auto [at, bytes] = splitAt(text, ':', "--midi");
    MidiMessage m;
    m.sample = parseNumber<int64_t>(at, "--midi position");
    if (m.sample < 0)
        throw UsageError("negative position in --midi");
    size_t n = 0;
    size_t pos = 0;
    // The bound includes the size itself so that a trailing comma is caught: in "90,3C," the
    // position reaches 6, the size, and one more pass finds an empty piece and throws. Without
    // that comma, the last pass sets the position to size + 1 and the loop ends.
    while (pos <= bytes.size())
    {
        size_t comma = bytes.find(',', pos);
        if (comma == std::string::npos)
            comma = bytes.size();
        // Checked before the piece is parsed and stored, so the index used for bytes never goes
        // beyond 2.
        if (n == 3)
            throw UsageError("more than three bytes in --midi: \"" + text + "\"");
        const std::string byte = bytes.substr(pos, comma - pos);
        unsigned value = 0;
        // Base 16 takes bare digits without a prefix: "0x90" stops at the x after reading 0 and is
        // refused.
        const auto [ptr, ec] = std::from_chars(byte.data(), byte.data() + byte.size(), value, 16);
        if (ec != std::errc() || ptr != byte.data() + byte.size() || byte.empty() || value > 0xFF)
            throw UsageError("bad byte in --midi: \"" + byte + "\"");
        m.bytes[n++] = static_cast<uint8_t>(value);
        pos = comma + 1;
    }
    if (n < 2)
        throw UsageError("a MIDI message has two or three bytes: \"" + text + "\"");
    return m;
}

} // namespace

// Gives the musical and sample position after a number of processed samples. At 48000 Hz, tempo
// 120, start 4 quarters and 24000 samples played, 0.5 seconds add one quarter, so quarters is 5;
// the start lies at 2 seconds, so samplePosition is 96000 + 24000 = 120000. In 4/4 the bar start
// is 4. The sample rate and tempo must not be zero, as both are divisors.
TransportState TransportAt(const HostTransport& transport, int64_t processed, double sampleRate)
{
    TransportState state;
    // Negative while the transport is still stopped. The positions then hold at the start point,
    // and playing begins exactly when processed equals stoppedSamples.
    const int64_t played = processed - transport.stoppedSamples;
    state.playing = played >= 0;
    const double seconds = state.playing ? static_cast<double>(played) / sampleRate : 0.0;
    state.quarters = transport.startQuarters + seconds * transport.tempo / 60.0;
    const double startSeconds = transport.startQuarters * 60.0 / transport.tempo;
    state.samplePosition =
        std::floor(startSeconds * sampleRate + 0.5) + (state.playing ? static_cast<double>(played) : 0.0);
    // Bar length in quarter notes: 6/8 gives 4 * 6 / 8 = 3.
    const double bar = 4.0 * transport.numerator / transport.denominator;
    // The small allowance keeps a position that lands on a bar line in that bar.
    state.barStart = std::floor(state.quarters / bar + 1e-9) * bar;
    return state;
}

double ParameterMove::ValueAt(int64_t sample) const
{
    // The end value holds from the end onwards. The test for equal ends also guards the division
    // below; for such a move the result is the end value even before its start, so callers check
    // the start first, as ScheduleValueAt does.
    if (sample >= end || end == start)
        return to;
    if (sample <= start)
        return from;
    const double t = static_cast<double>(sample - start) / static_cast<double>(end - start);
    return from + (to - from) * t;
}

bool ScheduleValueAt(const std::vector<ParameterMove>& moves, int32_t index, int64_t sample, double& value)
{
    // The move that started last wins; moves are kept in command-line order for equal starts.
    const ParameterMove* best = nullptr;
    // A later start takes over even while an earlier ramp is still running. With a ramp from 0 to
    // 1 over 0 to 1000 and a set of 0.2 at 500, sample 499 gives 0.499, and from 500 on the value
    // stays 0.2, also after 1000. The >= lets the later entry win a tie.
    for (const ParameterMove& m : moves)
        if (m.index == index && m.start <= sample && (best == nullptr || m.start >= best->start))
            best = &m;
    // Before the first move of this parameter there is no scheduled value, and the output argument
    // is left untouched.
    if (best == nullptr)
        return false;
    value = best->ValueAt(sample);
    return true;
}

// The limits and defaults quoted here are plain text that repeats values in ParseHostOptions, such
// as 16384 for --block and 5 for --time, so both places have to change together.
const char* HostUsage()
{
    return "usage: zp_host PLUGIN [options]\n"
           "  PLUGIN is a plug-in file or a VST 3 bundle folder (Name.vst3)\n"
           "  --vst2 | --vst3              interface to load through (default: VST 3 when exported)\n"
           "  --info                       print names, parameters, buses, latency and tail\n"
           "  --in FILE.wav                audio to process (16/24-bit PCM or 32-bit float)\n"
           "  --out FILE.wav               where to write the result\n"
           "  --format pcm16|pcm24|float   output format (default: the input's)\n"
           "  --rate HZ                    sample rate (default: the input's, else 44100)\n"
           "  --block N                    block size, 0 to 16384 (default 512)\n"
           "  --frames N --channels C      without --in: length and width of silence to process\n"
           "  --set I=V@S                  set parameter I to normalised V at sample S\n"
           "  --ramp I=V0:V1@S0:S1         move parameter I linearly from V0 to V1 over S0..S1\n"
           "  --midi S:B0,B1[,B2]          send a MIDI message (hex bytes) at sample S\n"
           "  --load-state FILE            load the plug-in state before processing\n"
           "  --save-state FILE            save the plug-in state after processing\n"
           "  --bypass                     process in bypass\n"
           "  --editor MS                  show the plug-in's editor in a window for MS milliseconds\n"
           "  --editor-until FILE          close the editor as soon as FILE exists (--editor the limit)\n"
           "  --editor-size WxH            then resize it to W x H\n"
           "  --editor-process             process silence in real time while the editor shows, with the\n"
           "                               --midi messages at their positions (they are not sent again)\n"
           "  --editor-signal FILE.wav     as --editor-process, playing the file in a loop (at its rate\n"
           "                               unless --rate says otherwise)\n"
           "  --editor-cycles N            then close and reopen it N times, with GDI/USER counts\n"
           "  --tempo BPM                  the transport's tempo (default 120), passed as time information\n"
           "  --time-signature N/D         its time signature (default 4/4)\n"
           "  --position Q                 the musical position (quarter notes) where playing starts\n"
           "  --stopped N                  the transport stays stopped for the first N samples, then plays\n"
           "  --time [ROUNDS]              process the input ROUNDS times (default 5) and print the\n"
           "                               plug-in's own processing time per sample (median of the rounds)\n";
}

// Options may come in any order, before or after the plug-in path. Repeating a single-value option
// overwrites the earlier value, while --set, --ramp and --midi add up; a second plug-in path is an
// error.
HostOptions ParseHostOptions(const std::vector<std::string>& args)
{
    HostOptions o;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        // Moves i onto the value, so the loop does not see it as an option. The value is taken as
        // it stands, even with a leading dash: "--in --out" reads "--out" as the file name.
        auto next = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw UsageError("missing value after " + a);
            return args[++i];
        };
        if (a == "--vst2")
            o.interface = Interface::kVst2;
        else if (a == "--vst3")
            o.interface = Interface::kVst3;
        else if (a == "--info")
            o.info = true;
        else if (a == "--bypass")
            o.bypass = true;
        else if (a == "--in")
            o.input = next();
        else if (a == "--editor")
        {
            o.editorMs = parseNumber<int32_t>(next(), a);
            if (o.editorMs < 0)
                throw UsageError("--editor must not be negative");
        }
        else if (a == "--editor-until")
            o.editorUntil = next();
        else if (a == "--editor-process")
            o.editorProcess = true;
        else if (a == "--editor-signal")
        {
            o.editorSignal = next();
            o.editorProcess = true;
        }
        else if (a == "--editor-cycles")
        {
            o.editorCycles = parseNumber<int32_t>(next(), a);
            if (o.editorCycles < 0)
                throw UsageError("--editor-cycles must not be negative");
        }
        else if (a == "--editor-size")
        {
            const std::string& v = next();
            const size_t x = v.find('x');
            if (x == std::string::npos)
                throw UsageError("--editor-size wants WxH");
            o.editorWidth = parseNumber<int32_t>(v.substr(0, x), a);
            o.editorHeight = parseNumber<int32_t>(v.substr(x + 1), a);
            if (o.editorWidth <= 0 || o.editorHeight <= 0)
                throw UsageError("--editor-size wants positive sides");
        }
        else if (a == "--out")
            o.output = next();
        else if (a == "--format")
        {
            o.outputFormat = next();
            if (o.outputFormat != "pcm16" && o.outputFormat != "pcm24" && o.outputFormat != "float")
                throw UsageError("unknown --format " + o.outputFormat);
        }
        else if (a == "--rate")
        {
            o.sampleRate = parseNumber<double>(next(), a);
            if (o.sampleRate <= 0)
                throw UsageError("--rate must be positive");
        }
        else if (a == "--block")
        {
            o.blockSize = parseNumber<int32_t>(next(), a);
            if (o.blockSize < 0 || o.blockSize > 16384)
                throw UsageError("--block must be 0 to 16384");
        }
        else if (a == "--frames")
        {
            o.frames = parseNumber<int64_t>(next(), a);
            if (o.frames < 0)
                throw UsageError("--frames must not be negative");
        }
        else if (a == "--channels")
        {
            o.channels = parseNumber<int32_t>(next(), a);
            if (o.channels < 1 || o.channels > 64)
                throw UsageError("--channels must be 1 to 64");
        }
        else if (a == "--set")
            o.moves.push_back(parseSet(next()));
        else if (a == "--ramp")
            o.moves.push_back(parseRamp(next()));
        else if (a == "--midi")
            o.midi.push_back(parseMidi(next()));
        else if (a == "--tempo")
        {
            // The lower bound also keeps the division by tempo in TransportAt away from zero.
            o.transport.tempo = parseNumber<double>(next(), a);
            if (o.transport.tempo < 1 || o.transport.tempo > 1000)
                throw UsageError("--tempo must be 1 to 1000");
        }
        else if (a == "--time-signature")
        {
            const auto [n, d] = splitAt(next(), '/', a);
            o.transport.numerator = parseNumber<int32_t>(n, a);
            o.transport.denominator = parseNumber<int32_t>(d, a);
            // A power of two has a single bit set, so 8 & 7 is 0 while 6 & 5 is 4. Zero would pass
            // that test as well, which is why the range is checked before it.
            const int32_t den = o.transport.denominator;
            if (o.transport.numerator < 1 || o.transport.numerator > 64 || den < 1 || den > 64 ||
                (den & (den - 1)) != 0)
                throw UsageError("--time-signature wants N/D with N 1 to 64 and D a power of two to 64");
        }
        else if (a == "--position")
        {
            o.transport.startQuarters = parseNumber<double>(next(), a);
            if (o.transport.startQuarters < 0)
                throw UsageError("--position must not be negative");
        }
        else if (a == "--stopped")
        {
            o.transport.stoppedSamples = parseNumber<int64_t>(next(), a);
            if (o.transport.stoppedSamples < 0)
                throw UsageError("--stopped must not be negative");
        }
        else if (a == "--time")
        {
            o.timeRounds = 5;
            // The round count is optional, so the next argument is consumed only if it is all
            // digits: "--time 8" sets 8, while "--time Synth.vst3" keeps 5 and leaves the path for
            // the next pass. A plug-in path made up of digits alone would be read as the count
            // here.
            if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-' &&
                args[i + 1].find_first_not_of("0123456789") == std::string::npos)
            {
                o.timeRounds = parseNumber<int32_t>(next(), a);
                if (o.timeRounds < 1 || o.timeRounds > 1000)
                    throw UsageError("--time wants 1 to 1000 rounds");
            }
        }
        else if (a == "--load-state")
            o.loadState = next();
        else if (a == "--save-state")
            o.saveState = next();
        else if (!a.empty() && a[0] == '-')
            throw UsageError("unknown option " + a);
        else if (o.plugin.empty())
            o.plugin = a;
        else
            throw UsageError("more than one plug-in file: " + a);
    }
    if (o.plugin.empty())
        throw UsageError("no plug-in file given");
    // The sort must be stable: messages at the same sample keep their command-line order, which
    // matters when one has to arrive before another, such as a controller change before a note.
    std::stable_sort(o.midi.begin(), o.midi.end(),
                     [](const MidiMessage& x, const MidiMessage& y) { return x.sample < y.sample; });
    return o;
}

} // namespace zphost
