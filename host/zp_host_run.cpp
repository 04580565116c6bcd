/*
 * Runs one plug-in as the options ask: loads it, restores a state, prints its description, shows
 * the editor, sends audio through it in blocks and saves the state. While the editor shows,
 * EditorProcessing can feed the plug-in from a second thread in step with the clock; the main run
 * works on the calling thread without waiting for real time. In both, Start comes before the
 * Process calls and Stop after them. Parameter moves reach only the main run, where blockPoints
 * turns them into points with offsets inside a block. Results go to out, failures to err with a
 * return code.
 */
#include "host/zp_host_run.h"

#include "host/zp_host_files.h"
#include "host/zp_host_platform.h"
#include "host/zp_hosted_plugin.h"
#include "host/zp_wav.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <ostream>
#include <set>
#include <thread>

namespace zphost {
namespace {

void printInfo(const HostedInfo& info, std::ostream& out)
{
    out << "interface: " << info.interfaceName << "\n";
    out << "name: " << info.name << "\n";
    out << "vendor: " << info.vendor << "\n";
    out << "product: " << info.product << "\n";
    out << "inputs: " << info.numInputs << "\n";
    out << "outputs: " << info.numOutputs << "\n";
    for (const std::string& bus : info.buses)
        out << "bus: " << bus << "\n";
    out << "latency: " << info.latency << "\n";
    out << "tail: " << info.tail << "\n";
    out << "editor: " << (info.editor ? "yes" : "no") << "\n";
    out << "parameters: " << info.parameters.size() << "\n";
    for (const HostedParameter& p : info.parameters)
    {
        out << "  [" << p.index << "] id " << p.id << " \"" << p.name << "\" = " << std::setprecision(6) << p.value
            << " (" << p.display;
        if (!p.label.empty())
            out << " " << p.label;
        out << ")" << (p.isBypass ? " bypass" : "") << "\n";
    }
}

// Points of one block: for each moved parameter, its value at the block start when it changed,
// and the end value of a ramp segment that lies inside the block.
std::vector<BlockParameterPoint> blockPoints(const std::vector<ParameterMove>& moves, int64_t start, int32_t frames,
                                             std::vector<double>& lastSent, const std::set<int32_t>& indexes)
{
    std::vector<BlockParameterPoint> points;
    for (int32_t index : indexes)
    {
        // Candidate positions: the block start and every move boundary inside the block.
        std::vector<int64_t> positions = {start};
        // For a block of 512 frames starting at 512, a move over samples 300 to 700 adds position
        // 700 to the block start. A boundary at 1024 is left to the next block, whose start it is.
        for (const ParameterMove& m : moves)
        {
            if (m.index != index)
                continue;
            for (int64_t p : {m.start, m.end})
                if (p > start && p < start + frames)
                    positions.push_back(p);
        }
        std::sort(positions.begin(), positions.end());
        // A plain change has equal start and end and so enters its position twice; unique needs
        // the sorted order to drop the repeat.
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        for (int64_t pos : positions)
        {
            double v;
            // Before the first move of a parameter starts there is no value to send, and the
            // plug-in keeps its own.
            if (!ScheduleValueAt(moves, index, pos, v))
                continue;
            double& last = lastSent[static_cast<size_t>(index)];
            // RunHost fills lastSent with NAN, which compares unequal to every number, so the
            // first value of a parameter is sent even if the plug-in already has it. After that
            // only changes go out.
            if (v == last)
                continue;
            last = v;
            points.push_back({index, static_cast<int32_t>(pos - start), v});
        }
    }
    // The points were collected parameter by parameter; this puts them in time order. Being
    // stable, the sort keeps points at the same offset in ascending parameter index, the order of
    // the set.
    std::stable_sort(points.begin(), points.end(),
                     [](const BlockParameterPoint& a, const BlockParameterPoint& b) { return a.offset < b.offset; });
    return points;
}

} // namespace

namespace {

// EditorWindow::Run takes a plain function pointer, so the plug-in travels as the untyped context
// and is cast back here.
void idleEditor(void* plugin)
{
    static_cast<HostedPlugin*>(plugin)->IdleEditor();
}

// Blocks of silence while the editor shows, on a thread of their own as a host that plays: as many
// as the time passed asks for, each with the MIDI messages that fall into it. The editor's modal
// windows run their own message loops; the audio goes on meanwhile.
struct EditorProcessing
{
    HostedPlugin* plugin = nullptr;
    const std::vector<MidiMessage>* midi = nullptr;
    // Index of the first message not yet sent. It only moves forward, so the list has to be in
    // sample order: a late message near the front would hold back earlier ones behind it.
    size_t nextMidi = 0;
    // Samples handed to the plug-in so far, which is also the start of the next block.
    int64_t position = 0;
    int32_t block = 512;
    double rate = 44100.0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::vector<std::vector<float>> in, out;
    std::vector<float*> inPointers, outPointers;
    // Written by the processing thread, as are position and nextMidi; read them elsewhere only
    // after End has joined it.
    int64_t blocks = 0;
    // Played in a loop into the inputs (its channels repeated over more inputs); none: silence.
    const WavData* signal = nullptr;

    void FillInputs()
    {
        // Leaves the buffers untouched when there is nothing to play, so they keep the zeros
        // Prepare gave them. The check also keeps both remainders below from dividing by zero.
        if (signal == nullptr || signal->Frames() == 0 || signal->channels.empty())
            return;
        const size_t frames = signal->Frames();
        for (size_t c = 0; c < in.size(); ++c)
        {
            const std::vector<float>& source = signal->channels[c % signal->channels.size()];
            // Wraps at the end of the signal: with 1000 frames, position 512 and i = 500 give
            // 1012, which reads frame 12.
            for (size_t i = 0; i < in[c].size(); ++i)
                in[c][i] = source[static_cast<size_t>(position + static_cast<int64_t>(i)) % frames];
        }
    }

    // Needs plugin and block set, and the plug-in's channel counts ready. Call it once, before
    // Begin: the pointers are appended, and they stay valid only while the buffers are not
    // resized.
    void Prepare()
    {
        in.assign(static_cast<size_t>(plugin->NumInputs()), std::vector<float>(static_cast<size_t>(block)));
        out.assign(static_cast<size_t>(plugin->NumOutputs()), std::vector<float>(static_cast<size_t>(block)));
        for (auto& b : in)
            inPointers.push_back(b.data());
        for (auto& b : out)
            outPointers.push_back(b.data());
    }
    // Processes whole blocks until position has reached the elapsed time. At 44100 Hz, 30 ms make
    // 1323 samples, so blocks of 512 start at 0, 512 and 1024 and position ends at 1536; the next
    // call does nothing until the clock has passed that.
    void CatchUp()
    {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        while (static_cast<double>(position) < elapsed * rate)
        {
            std::vector<BlockMidiEvent> events;
            while (nextMidi < midi->size() && (*midi)[nextMidi].sample < position + block)
            {
                const MidiMessage& m = (*midi)[nextMidi++];
                BlockMidiEvent e;
                // A message at sample 600 in the block starting at 512 gets offset 88. One whose
                // sample lies before the block goes to its first frame, since an offset cannot be
                // negative.
                e.offset = static_cast<int32_t>(std::max<int64_t>(0, m.sample - position));
                std::copy(m.bytes, m.bytes + 3, e.bytes);
                events.push_back(e);
            }
            FillInputs();
            plugin->Process(inPointers.data(), outPointers.data(), block, position, {}, events);
            position += block;
            ++blocks;
        }
    }
    void Begin()
    {
        // Restarts the clock, because the member's initial value dates from construction and the
        // time spent on preparation would otherwise be caught up in a burst of blocks.
        start = std::chrono::steady_clock::now();
        thread = std::thread([this] {
            while (!stop.load())
            {
                CatchUp();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    // The flag is seen only between two CatchUp calls, so the blocks already due are finished
    // first. The joinable test lets End run without a Begin.
    void End()
    {
        stop.store(true);
        if (thread.joinable())
            thread.join();
    }
    std::thread thread;
    // Set by the thread that calls End and read by the processing thread, hence atomic.
    std::atomic<bool> stop{false};
};


void printHostLog(HostedPlugin& plugin, std::ostream& out)
{
    for (const std::string& line : plugin.TakeHostLog())
        out << line << "\n";
}

// Shows the editor in a window of its own for the given time, resizes it when asked, then closes
// and reopens it the given number of times, reporting the GUI object counts around the cycles.
int runEditor(HostedPlugin& plugin, const HostOptions& options, std::ostream& out, std::ostream& err)
{
    int32_t width = 0;
    int32_t height = 0;
    if (!plugin.EditorSize(width, height))
    {
        err << "the plug-in has no editor\n";
        return 3;
    }
    out << "editor size: " << width << "x" << height << "\n";
    EditorWindow window;
    std::string error;
    // A plug-in may report a size of 0 before its editor is open; the window still gets at least
    // one pixel each way.
    if (!window.Create(std::max(width, 1), std::max(height, 1), error))
    {
        err << error << "\n";
        return 3;
    }
    if (!plugin.OpenEditor(window.Handle()))
    {
        err << "the plug-in did not open its editor\n";
        return 3;
    }
    // std::endl flushes, so a process reading the output learns that the editor is open while Run
    // is still going.
    out << "editor open" << std::endl;
    EditorProcessing processing;
    // processing holds only a pointer to this, so it has to stay in place until End has joined the
    // thread.
    WavData signal;
    if (options.editorProcess)
    {
        processing.plugin = &plugin;
        processing.midi = &options.midi;
        processing.block = std::max(options.blockSize, 1);
        processing.rate = options.sampleRate > 0 ? options.sampleRate : 44100.0;
        if (!options.editorSignal.empty())
        {
            signal = ReadWavFile(options.editorSignal);
            processing.signal = &signal;
            // Without a requested rate the signal's own is used, so that it plays at its original
            // speed and pitch.
            if (options.sampleRate <= 0)
                processing.rate = signal.sampleRate;
        }
        // Start has to succeed before Begin, because the new thread calls Process straight away.
        if (!plugin.Start(processing.rate, processing.block))
        {
            err << "the plug-in cannot process 32-bit audio\n";
            return 3;
        }
        processing.Prepare();
        processing.Begin();
    }
    window.Run(options.editorMs, &idleEditor, &plugin, options.editorUntil);
    if (options.editorProcess)
    {
        // The thread is joined before Stop, so that no Process call is running when the plug-in
        // stops, and the counters printed below are final.
        processing.End();
        plugin.Stop();
        out << "editor processed: " << processing.blocks << " blocks, " << processing.nextMidi << " MIDI messages"
            << std::endl;
    }
    if (options.editorWidth > 0)
    {
        int32_t w = options.editorWidth;
        int32_t h = options.editorHeight;
        if (plugin.ResizeEditor(w, h))
        {
            window.SetClientSize(w, h);
            // Asks for the size again, so the line reports what the plug-in now says rather than
            // what was requested.
            plugin.EditorSize(w, h);
            out << "editor resized: " << w << "x" << h << std::endl;
        }
        else
            out << "editor keeps its size\n";
        // Gives the messages caused by the resize time to be delivered before the editor closes.
        window.Run(100, &idleEditor, &plugin);
    }
    plugin.CloseEditor();
    printHostLog(plugin, out);
    if (options.editorCycles > 0)
    {
        unsigned gdi0 = 0;
        unsigned user0 = 0;
        // The baseline is taken after the first open and close, so objects the plug-in creates
        // once and keeps do not count as growth over the cycles.
        const bool counted = EditorWindow::GuiObjectCounts(gdi0, user0);
        for (int32_t i = 0; i < options.editorCycles; ++i)
        {
            if (!plugin.OpenEditor(window.Handle()))
            {
                err << "the plug-in did not reopen its editor (cycle " << i << ")\n";
                return 3;
            }
            // A time of 0 delivers what is queued and returns, so each cycle handles the messages
            // of its own opening.
            window.Run(0, &idleEditor, &plugin);
            plugin.CloseEditor();
        }
        unsigned gdi1 = 0;
        unsigned user1 = 0;
        if (counted && EditorWindow::GuiObjectCounts(gdi1, user1))
            out << "gui objects: gdi " << gdi0 << " -> " << gdi1 << ", user " << user0 << " -> " << user1 << "\n";
        else
            out << "gui objects: not reported by the system\n";
        out << "editor cycles: " << options.editorCycles << "\n";
    }
    window.Destroy();
    return 0;
}

} // namespace

// Returns 0 on success, 2 when the file cannot be loaded or the plug-in created, 3 when the
// plug-in or its editor fails a step, and 1 for an exception caught below.
int RunHost(const HostOptions& options, std::ostream& out, std::ostream& err)
{
    // Declared before plugin, so an early return destroys the plug-in first, while its code is
    // still loaded.
    DynamicLibrary library;
    const std::string file = ResolvePluginFile(options.plugin);
    if (!library.Open(file))
    {
        err << "cannot load " << file << ": " << library.Error() << "\n";
        return 2;
    }
    std::string error;
    std::unique_ptr<HostedPlugin> plugin;
    Interface iface = options.interface;
    if (iface == Interface::kAuto)
        iface = library.Symbol("GetPluginFactory") != nullptr ? Interface::kVst3 : Interface::kVst2;
    // A file that exports GetPluginFactory is taken as VST 3 in automatic mode, even if it offers
    // a VST 2 entry as well.
    plugin = iface == Interface::kVst3 ? LoadVst3Plugin(library, error) : LoadVst2Plugin(library, error);
    if (!plugin)
    {
        err << "cannot create the plug-in: " << error << "\n";
        return 2;
    }

    try
    {
        // The state comes first, so the description, the editor and the processing all work with
        // the restored values.
        if (!options.loadState.empty())
        {
            if (!plugin->LoadState(ReadWholeFile(options.loadState)))
            {
                err << "the plug-in refused the state " << options.loadState << "\n";
                return 3;
            }
            out << "state loaded: " << options.loadState << "\n";
        }
        if (options.info)
            printInfo(plugin->Describe(), out);
        if (options.editorMs >= 0)
        {
            if (const int code = runEditor(*plugin, options, out, err); code != 0)
                return code;
        }

        // frames is -1 unless given, so a run with only info or the editor skips this part; 0
        // still starts and stops the plug-in, over an empty input.
        const bool processing = !options.input.empty() || options.frames >= 0;
        if (processing)
        {
            WavData input;
            if (!options.input.empty())
            {
                input = ReadWavFile(options.input);
            }
            else
            {
                input.sampleRate = 44100;
                input.channels.assign(static_cast<size_t>(options.channels),
                                      std::vector<float>(static_cast<size_t>(options.frames), 0.0f));
            }
            // Nothing is resampled: a 44100 Hz file run at 48000 passes the same samples through,
            // and the output file carries the new rate.
            const double rate = options.sampleRate > 0 ? options.sampleRate : input.sampleRate;
            const int32_t block = options.blockSize;
            plugin->SetTransport(options.transport);
            if (!plugin->Start(rate, std::max(block, 1)))
            {
                err << "the plug-in cannot process 32-bit audio\n";
                return 3;
            }
            if (options.bypass && !plugin->SetBypass(true))
                out << "the plug-in has no bypass\n";

            const int32_t numIn = plugin->NumInputs();
            const int32_t numOut = plugin->NumOutputs();
            const size_t frames = input.Frames();
            out << "latency at start: " << plugin->Latency() << "\n";

            // Host buffers: input channels beyond the file's are silent, extra file channels are dropped.
            const size_t bufferFrames = static_cast<size_t>(std::max(block, 1));
            // At block size 0 the buffers still hold one frame, so the pointers passed to the
            // plug-in point to real memory.
            std::vector<std::vector<float>> inBuffers(static_cast<size_t>(numIn), std::vector<float>(bufferFrames));
            std::vector<std::vector<float>> outBuffers(static_cast<size_t>(numOut), std::vector<float>(bufferFrames));
            std::vector<float*> inPointers, outPointers;
            for (auto& b : inBuffers)
                inPointers.push_back(b.data());
            for (auto& b : outBuffers)
                outPointers.push_back(b.data());

            WavData result;
            result.sampleRate = static_cast<uint32_t>(std::lround(rate));
            result.format = input.format;
            if (options.outputFormat == "pcm16")
                result.format = WavFormat::kPcm16;
            else if (options.outputFormat == "pcm24")
                result.format = WavFormat::kPcm24;
            else if (options.outputFormat == "float")
                result.format = WavFormat::kFloat32;
            result.channels.assign(static_cast<size_t>(numOut), std::vector<float>(frames));

            std::set<int32_t> moved;
            // With no moves this stays -1 and lastSent below has size 0. Otherwise lastSent is
            // indexed directly by parameter number and needs room up to the largest one.
            int32_t maxIndex = -1;
            for (const ParameterMove& m : options.moves)
            {
                moved.insert(m.index);
                maxIndex = std::max(maxIndex, m.index);
            }
            // With --time the input is processed that many rounds, the plug-in's calls alone timed;
            // the first round's output is the result.
            const int32_t rounds = std::max(options.timeRounds, 1);
            std::vector<double> roundSeconds;
            for (int32_t round = 0; round < rounds; ++round)
            {
                // Starts afresh each round, so every round sends the same parameter points. The
                // plug-in itself is not restarted, and carries its internal state from one round
                // into the next.
                std::vector<double> lastSent(static_cast<size_t>(maxIndex + 1), NAN);
                // Messages sent while the editor showed are not sent again.
                size_t nextMidi = options.editorProcess ? options.midi.size() : 0;
                std::chrono::steady_clock::duration spent{};

                size_t pos = 0;
                if (block == 0)
                {
                    // Zero-length blocks only: the plug-in must accept them and produce nothing.
                    plugin->Process(inPointers.data(), outPointers.data(), 0, 0, {}, {});
                }
                while (block > 0 && pos < frames)
                {
                    size_t take = std::min(bufferFrames, frames - pos);
                    // A block lies wholly before the transport plays or wholly after.
                    const int64_t playsAt = options.transport.stoppedSamples;
                    // With blocks of 512 and 700 stopped samples, the blocks are 0 to 511, then
                    // 188 frames up to 699, then full ones from 700.
                    if (static_cast<int64_t>(pos) < playsAt)
                        take = std::min(take, static_cast<size_t>(playsAt - static_cast<int64_t>(pos)));
                    const int32_t n = static_cast<int32_t>(take);
                    for (size_t c = 0; c < inBuffers.size(); ++c)
                        for (int32_t i = 0; i < n; ++i)
                            inBuffers[c][static_cast<size_t>(i)] =
                                c < input.channels.size() ? input.channels[c][pos + static_cast<size_t>(i)] : 0.0f;
                    // Gets n and not the block size, so a boundary beyond a shortened block waits
                    // for the block that contains it.
                    std::vector<BlockParameterPoint> points =
                        blockPoints(options.moves, static_cast<int64_t>(pos), n, lastSent, moved);
                    std::vector<BlockMidiEvent> midi;
                    while (nextMidi < options.midi.size() &&
                           options.midi[nextMidi].sample < static_cast<int64_t>(pos) + n)
                    {
                        const MidiMessage& m = options.midi[nextMidi++];
                        BlockMidiEvent e;
                        e.offset = static_cast<int32_t>(std::max<int64_t>(0, m.sample - static_cast<int64_t>(pos)));
                        std::copy(m.bytes, m.bytes + 3, e.bytes);
                        midi.push_back(e);
                    }
                    const auto before = std::chrono::steady_clock::now();
                    plugin->Process(inPointers.data(), outPointers.data(), n, static_cast<int64_t>(pos), points, midi);
                    spent += std::chrono::steady_clock::now() - before;
                    // Later rounds serve only the timing, and copying their output would overwrite
                    // the result with that of a plug-in already warmed up.
                    if (round == 0)
                        for (size_t c = 0; c < outBuffers.size(); ++c)
                            std::copy(outBuffers[c].begin(), outBuffers[c].begin() + n,
                                      result.channels[c].begin() + static_cast<std::ptrdiff_t>(pos));
                    pos += static_cast<size_t>(n);
                }
                roundSeconds.push_back(std::chrono::duration<double>(spent).count());
            }
            if (options.timeRounds > 0 && frames > 0)
            {
                std::vector<double> sorted = roundSeconds;
                std::sort(sorted.begin(), sorted.end());
                const size_t m = sorted.size() / 2;
                // The median keeps one disturbed round from shifting the figure. Four rounds of 2,
                // 3, 5 and 9 ms give 4 ms; over 44100 frames that prints about 90.7 ns per sample.
                const double median = sorted.size() % 2 == 1 ? sorted[m] : 0.5 * (sorted[m - 1] + sorted[m]);
                out << "processing time: " << std::setprecision(4) << median * 1e9 / static_cast<double>(frames)
                    << " ns per sample (median of " << rounds << " rounds of " << frames << " samples)\n";
            }
            out << "latency at end: " << plugin->Latency() << "\n";
            plugin->Stop();

            out << "frames: " << frames << "\n";
            for (size_t c = 0; c < result.channels.size(); ++c)
            {
                double peak = 0, sum = 0;
                bool finite = true;
                for (float v : result.channels[c])
                {
                    if (!std::isfinite(v))
                        finite = false;
                    // std::max keeps its first argument when the second is NaN, so a NaN sample
                    // leaves peak unchanged; the finite flag is what reveals it. An infinity does
                    // reach the peak.
                    peak = std::max(peak, std::abs(static_cast<double>(v)));
                    sum += static_cast<double>(v) * v;
                }
                // The test avoids 0 / 0 for an empty input, which reports an rms of 0.
                const double rms = frames > 0 ? std::sqrt(sum / static_cast<double>(frames)) : 0.0;
                out << "channel " << c << ": peak " << std::setprecision(9) << peak << " rms " << rms
                    << (finite ? "" : " NON-FINITE") << "\n";
            }
            if (!options.output.empty() && !result.channels.empty())
            {
                WriteWavFile(options.output, result);
                out << "written: " << options.output << "\n";
            }
        }

        for (const std::string& line : plugin->TakeHostLog())
            out << "host: " << line << "\n";

        // Saved after the processing, so the state can include what the parameter moves and MIDI
        // messages changed.
        if (!options.saveState.empty())
        {
            std::vector<uint8_t> state;
            if (!plugin->SaveState(state))
            {
                err << "the plug-in gave no state\n";
                return 3;
            }
            WriteFileReplacing(options.saveState, state);
            out << "state saved: " << options.saveState << " (" << state.size() << " bytes)\n";
        }
    }
    catch (const std::exception& e)
    {
        err << "error: " << e.what() << "\n";
        return 1;
    }
    plugin.reset(); // before the library goes
    return 0;
}

} // namespace zphost
