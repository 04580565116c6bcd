// The audio road where host buffers alias each other, several channel groups and oversampling meet.
#include "plugin/framework/zp_audio_plugin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

// A product with y = gain x on every channel of every group (added to the output when it
// accumulates), processed channel by channel and sample by sample, as simple products do.
class GainPlugin : public ZpAudioPlugin
{
public:
    GainPlugin(int32_t inputs, int32_t outputs, float gain)
        : mGain(gain)
    {
        for (int32_t i = 0; i < inputs; i++)
            mInputNames.push_back("in");
        for (int32_t i = 0; i < outputs; i++)
            mOutputNames.push_back("out");
    }
    int32_t GetLatency() override { return mDelay; }
    double GetOutputClipLevel() override { return mClip; }
    void Process(float** inputs, float** outputs, int32_t count) override
    {
        for (int32_t g = 0; g < std::max(GetOutputGroupCount(), 1); g++)
            for (int32_t c = 0; c < GetOutputChannelsPerGroup(); c++)
            {
                const int32_t k = 8 * g + c;
                float* out = outputs[k];
                const float* in = inputs != nullptr ? inputs[k] : nullptr;
                if (out == nullptr)
                    continue;
                for (int32_t i = 0; i < count; i++)
                {
                    const float y = in != nullptr ? mGain * in[i] : 0.0f;
                    out[i] = mAccumulating ? out[i] + y : y;
                }
            }
    }
    float mGain;
    int32_t mDelay = 0;
    double mClip = -1.0;
};

// Host buffers by channel, placed in the pointer slots of their groups (2 channels per group).
struct Channels
{
    Channels(int32_t channels, int32_t count, float fill = 0.0f)
        : data(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(count), fill))
    {
        for (float*& p : pointers)
            p = nullptr;
        for (int32_t c = 0; c < channels; c++)
            pointers[8 * (c / 2) + c % 2] = data[static_cast<size_t>(c)].data();
    }
    std::vector<std::vector<float>> data;
    float* pointers[128];
};

float Wave(int32_t channel, int32_t i)
{
    return static_cast<float>(0.4 * std::sin(0.013 * (i + 1) * (channel + 1)) + 0.05 * channel);
}

} // namespace

// Oversampled, the product works on every group; every output group comes back down-sampled (no
// stale host content) and clipped.
TEST(ZpAudioPluginProcessing, OversamplingWritesAndClipsEveryOutputGroup)
{
    struct Case
    {
        float gain;
        double clip;
    } cases[] = {{1.0f, -1.0}, {5.0f, 1.0}};
    for (const Case& c : cases)
    {
        GainPlugin plugin(4, 4, c.gain);
        plugin.mClip = c.clip;
        plugin.SetUpsampling(4, true);
        plugin.InitProcessing();
        ASSERT_EQ(plugin.GetOutputGroupCount(), 2);
        const int32_t latency = plugin.GetReportedLatency();
        ASSERT_EQ(latency, 384);
        const int32_t total = 4096, block = 256;
        std::vector<std::vector<float>> result(4, std::vector<float>(total));
        for (int32_t done = 0; done < total; done += block)
        {
            Channels in(4, block), out(4, block, 7.0f);
            for (int32_t ch = 0; ch < 4; ch++)
                for (int32_t i = 0; i < block; i++)
                    in.data[static_cast<size_t>(ch)][static_cast<size_t>(i)] = Wave(ch, done + i);
            plugin.ProcessAudio(in.pointers, out.pointers, block);
            for (int32_t ch = 0; ch < 4; ch++)
                std::copy(out.data[static_cast<size_t>(ch)].begin(), out.data[static_cast<size_t>(ch)].end(),
                          result[static_cast<size_t>(ch)].begin() + done);
        }
        for (int32_t ch = 0; ch < 4; ch++)
            for (int32_t i = latency + 300; i < total; i++)
            {
                const float y = result[static_cast<size_t>(ch)][static_cast<size_t>(i)];
                if (c.clip >= 0.0)
                    ASSERT_LE(std::abs(y), c.clip) << ch << " at " << i;
                else
                    ASSERT_NEAR(y, c.gain * Wave(ch, i - latency), 2e-4) << ch << " at " << i;
            }
    }
}

// In place (each input buffer is also the output buffer of its channel), with inputs that the
// pipeline must keep: a product that adds to its outputs, and a mono host on a stereo product whose
// second input slot is the first channel's buffer.
TEST(ZpAudioPluginProcessing, InPlaceBlocksKeepTheInputs)
{
    struct Case
    {
        const char* name;
        int32_t hostInputs;
        bool accumulating;
    } cases[] = {{"accumulating product", 2, true}, {"mono host", 1, false}, {"mono host, accumulating", 1, true}};
    for (const Case& c : cases)
    {
        GainPlugin plugin(2, 2, 2.0f);
        plugin.mAccumulating = c.accumulating;
        plugin.SetChannelCounts(c.hostInputs, 2);
        plugin.InitProcessing();
        Channels buffers(2, 32);
        for (int32_t ch = 0; ch < 2; ch++)
            for (int32_t i = 0; i < 32; i++)
                buffers.data[static_cast<size_t>(ch)][static_cast<size_t>(i)] = Wave(ch, i);
        float* in[128] = {};
        in[0] = buffers.pointers[0];
        if (c.hostInputs == 2)
            in[1] = buffers.pointers[1];
        plugin.ProcessAudio(in, buffers.pointers, 32, true);
        for (int32_t ch = 0; ch < 2; ch++)
        {
            const int32_t source = c.hostInputs == 1 ? 0 : ch;
            for (int32_t i = 0; i < 32; i++)
                ASSERT_FLOAT_EQ(buffers.data[static_cast<size_t>(ch)][static_cast<size_t>(i)], 2.0f * Wave(source, i))
                    << c.name << ", channel " << ch << " at " << i;
        }
    }
}

// Bypass with latency: every channel is delayed exactly once, whichever host buffers are shared,
// and output groups without an input group are cleared.
TEST(ZpAudioPluginProcessing, BypassDelaysSharedBuffersOnce)
{
    const int32_t delay = 5, n = 16;
    struct Case
    {
        const char* name;
        int32_t hostInputs, hostOutputs;
        bool inPlace;
    } cases[] = {{"separate", 2, 2, false},
                 {"in place", 2, 2, true},
                 {"mono input, in place", 1, 2, true},
                 {"mono output, in place", 2, 1, true}};
    for (const Case& c : cases)
    {
        GainPlugin plugin(2, 2, 3.0f);
        plugin.mDelay = delay;
        plugin.SetChannelCounts(c.hostInputs, c.hostOutputs);
        plugin.InitProcessing();
        ASSERT_EQ(plugin.GetReportedLatency(), delay);
        plugin.mBypass = true;
        std::vector<std::vector<float>> heard(2);
        for (int32_t block = 0; block < 3; block++)
        {
            Channels in(2, n), out(2, n, 9.0f);
            for (int32_t ch = 0; ch < 2; ch++)
                for (int32_t i = 0; i < n; i++)
                    in.data[static_cast<size_t>(ch)][static_cast<size_t>(i)] = Wave(ch, block * n + i);
            float* inputs[128] = {};
            float* outputs[128] = {};
            for (int32_t ch = 0; ch < c.hostInputs; ch++)
                inputs[ch] = in.pointers[ch];
            for (int32_t ch = 0; ch < c.hostOutputs; ch++)
                outputs[ch] = c.inPlace && ch < c.hostInputs ? in.pointers[ch] : out.pointers[ch];
            plugin.ProcessAudio(inputs, outputs, n, true);
            for (int32_t ch = 0; ch < c.hostOutputs; ch++)
                heard[static_cast<size_t>(ch)].insert(heard[static_cast<size_t>(ch)].end(), outputs[ch],
                                                      outputs[ch] + n);
        }
        for (int32_t ch = 0; ch < c.hostOutputs; ch++)
            for (int32_t i = 0; i < 3 * n; i++)
            {
                // A mono input feeds both channels; a mono output carries the first channel.
                const int32_t source = c.hostInputs == 1 ? 0 : ch;
                const float expected = i < delay ? 0.0f : Wave(source, i - delay);
                ASSERT_FLOAT_EQ(heard[static_cast<size_t>(ch)][static_cast<size_t>(i)], expected)
                    << c.name << ", channel " << ch << " at " << i;
            }
    }

    // Two output groups, one input group: the second output group is cleared.
    GainPlugin plugin(2, 4, 3.0f);
    plugin.mDelay = delay;
    plugin.InitProcessing();
    plugin.mBypass = true;
    Channels in(2, n, 0.25f), out(4, n, 9.0f);
    plugin.ProcessAudio(in.pointers, out.pointers, n, true);
    for (int32_t ch = 0; ch < 4; ch++)
        for (int32_t i = 0; i < n; i++)
            ASSERT_EQ(out.data[static_cast<size_t>(ch)][static_cast<size_t>(i)], ch < 2 && i >= delay ? 0.25f : 0.0f)
                << ch << " at " << i;
}

// Channel modes exchange and encode on their own copies: the host's pointer arrays are as they were,
// and encoding is skipped when the host gives one buffer for both channels.
TEST(ZpAudioPluginProcessing, ChannelModesLeaveTheHostArraysAndSkipSharedBuffers)
{
    for (int32_t mode : {2, 3, 4, 6})
    {
        GainPlugin plugin(2, 2, 2.0f);
        plugin.SetChannelMode(mode);
        Channels in(2, 8, 0.5f), out(2, 8);
        float* const inBefore[2] = {in.pointers[0], in.pointers[1]};
        float* const outBefore[2] = {out.pointers[0], out.pointers[1]};
        plugin.ProcessAudio(in.pointers, out.pointers, 8, true);
        EXPECT_EQ(in.pointers[0], inBefore[0]) << mode;
        EXPECT_EQ(in.pointers[1], inBefore[1]) << mode;
        EXPECT_EQ(out.pointers[0], outBefore[0]) << mode;
        EXPECT_EQ(out.pointers[1], outBefore[1]) << mode;

        // One input buffer for both channels: processed as plain stereo (gain on both).
        float* shared[128] = {in.pointers[0], in.pointers[0]};
        std::fill(in.data[0].begin(), in.data[0].end(), 0.5f);
        plugin.ProcessAudio(shared, out.pointers, 8, true);
        EXPECT_EQ(out.data[0][3], 1.0f) << mode;
        EXPECT_EQ(out.data[1][3], 1.0f) << mode;
    }
}

// An accumulating host (replacing false) keeps what its outputs hold: a silent block adds nothing,
// and bypass adds the delayed dry signal.
TEST(ZpAudioPluginProcessing, AccumulatingHostKeepsItsOutputs)
{
    const int32_t delay = 3, n = 8;
    GainPlugin plugin(2, 4, 3.0f);
    plugin.mDelay = delay;
    plugin.InitProcessing();
    Channels in(2, n, 0.25f), out(4, n, 1.0f);
    auto expectAll = [&](const char* what, auto expected) {
        for (int32_t ch = 0; ch < 4; ch++)
            for (int32_t i = 0; i < n; i++)
                ASSERT_EQ(out.data[static_cast<size_t>(ch)][static_cast<size_t>(i)], expected(ch, i))
                    << what << ", channel " << ch << " at " << i;
    };

    plugin.RaiseReinitialisation();
    plugin.ProcessAudio(in.pointers, out.pointers, n, false);
    plugin.LowerReinitialisation();
    expectAll("re-initialising", [](int32_t, int32_t) { return 1.0f; });
    {
        // A block already waiting for the lock when a re-initialisation announces itself.
        ZpLockGuard busy(plugin.GetProcessingLock(), -1);
        std::thread audio([&] { plugin.ProcessAudio(in.pointers, out.pointers, n, false); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        plugin.RaiseReinitialisation();
        audio.join();
        plugin.LowerReinitialisation();
    }
    expectAll("lock busy", [](int32_t, int32_t) { return 1.0f; });

    plugin.mBypass = true;
    plugin.ProcessAudio(in.pointers, out.pointers, n, false);
    expectAll("bypass", [&](int32_t ch, int32_t i) { return ch < 2 && i >= delay ? 1.25f : 1.0f; });
}

// An accumulating host with a channel mode: only the product's result is decoded and added, for a
// product that writes its outputs and for one that adds to them.
TEST(ZpAudioPluginProcessing, AccumulatingHostWithChannelModeAddsTheDecodedResult)
{
    const float g = 2.0f, held = 0.5f;
    for (bool accumulatingProduct : {false, true})
        for (int32_t mode : {1, 3, 6})
        {
            GainPlugin plugin(2, 2, g);
            plugin.mAccumulating = accumulatingProduct;
            plugin.SetChannelMode(mode);
            Channels in(2, 16), out(2, 16, held);
            for (int32_t ch = 0; ch < 2; ch++)
                for (int32_t i = 0; i < 16; i++)
                    in.data[static_cast<size_t>(ch)][static_cast<size_t>(i)] = Wave(ch, i);
            plugin.ProcessAudio(in.pointers, out.pointers, 16, false);
            for (int32_t i = 0; i < 16; i++)
            {
                const float l = Wave(0, i), r = Wave(1, i), m = (l + r) * 0.5f, s = (l - r) * 0.5f;
                float el = 0.0f, er = 0.0f;
                switch (mode)
                {
                case 1: // the product on the left, the right passed through
                    el = g * l;
                    er = r;
                    break;
                case 3: // the product on the mid signal
                    el = g * m + s;
                    er = g * m - s;
                    break;
                default: // both, the right inverted before and not restored
                    el = g * l;
                    er = -g * r;
                    break;
                }
                ASSERT_NEAR(out.data[0][static_cast<size_t>(i)], held + el, 1e-6)
                    << "mode " << mode << (accumulatingProduct ? ", adding product" : "") << " at " << i;
                ASSERT_NEAR(out.data[1][static_cast<size_t>(i)], held + er, 1e-6)
                    << "mode " << mode << (accumulatingProduct ? ", adding product" : "") << " at " << i;
            }
        }
}

// Encoding never writes the host's input buffers, replacing or accumulating; a second block from the
// same inputs gives the same result.
TEST(ZpAudioPluginProcessing, ChannelModesNeverWriteTheHostInputs)
{
    for (bool replacing : {true, false})
        for (int32_t mode : {3, 4, 5, 6})
        {
            GainPlugin plugin(2, 2, 2.0f);
            plugin.SetChannelMode(mode);
            Channels in(2, 16);
            for (int32_t ch = 0; ch < 2; ch++)
                for (int32_t i = 0; i < 16; i++)
                    in.data[static_cast<size_t>(ch)][static_cast<size_t>(i)] = Wave(ch, i);
            const std::vector<std::vector<float>> original = in.data;
            Channels first(2, 16), second(2, 16);
            plugin.ProcessAudio(in.pointers, first.pointers, 16, replacing);
            EXPECT_EQ(in.data, original) << "mode " << mode << (replacing ? "" : ", accumulating");
            plugin.ProcessAudio(in.pointers, second.pointers, 16, replacing);
            EXPECT_EQ(first.data, second.data) << "mode " << mode << (replacing ? "" : ", accumulating");
        }
}

// Upsampled, MIDI offsets from the host are scaled into the processing block and generated events
// go back to the host in its own samples.
TEST(ZpAudioPluginProcessing, MidiOffsetsFollowTheUpsampling)
{
    struct Host final : ZpAudioPluginAdapter
    {
        void SendAutomation(int32_t, double) override {}
        void GenerateMIDIEvent(int32_t delta, const uint8_t*) override { mDeltas.push_back(delta); }
        std::vector<int32_t> mDeltas;
    } host;
    struct NotePlugin : GainPlugin
    {
        NotePlugin()
            : GainPlugin(2, 2, 1.0f)
        {
        }
        void ProcessNote(int32_t delta, double time, int32_t, int32_t, double, bool) override
        {
            mDelta = delta;
            mBeats = time;
        }
        int32_t mDelta = -1;
        double mBeats = -1.0;
    };
    for (int32_t factor : {1, 4})
    {
        NotePlugin plugin;
        plugin.mHostAdapter = &host;
        plugin.SetSampleRate(44100);
        plugin.SetUpsampling(factor, true);
        plugin.mTime.mTempo = 120.0;
        plugin.mTime.mSongPosition = 0.0;
        const uint8_t on[3] = {0x90, 60, 100};
        plugin.ProcessMIDIEvent(101, on);
        EXPECT_EQ(plugin.mDelta, 100 * factor) << factor;
        EXPECT_NEAR(plugin.mBeats, 100.0 * 120.0 / (44100.0 * 60.0), 1e-12) << factor;
        host.mDeltas.clear();
        plugin.GenerateMIDIEvent(8 * factor, on);
        ASSERT_EQ(host.mDeltas.size(), 1u);
        EXPECT_EQ(host.mDeltas[0], 8) << factor;
        plugin.mHostAdapter = nullptr;
    }
}
