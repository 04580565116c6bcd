// Quiet blocks: once a usual block found nothing to check, the next ones go straight to the
// product until something changes. Every writer of what the usual block checks must end that: its
// change reaches the very next block, which gives what a plug-in that checks every block gives.
#include "gui/window/values/zp_value.h"
#include "io/zp_xml_item.h"
#include "plugin/framework/zp_audio_thread.h"
#include "plugin/framework/zp_effect_adapter.h"
#include "tests/plugin/test_product/zp_test_product.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The test product behind the plug-in. A checking one forgets before every block what the last
// one allowed, so that none of its blocks is quiet: the reference.
class Probe : public ZpAudioEffectPluginToAudioPluginAdapter
{
public:
    explicit Probe(bool checking)
        : ZpAudioEffectPluginToAudioPluginAdapter("ZpTestProduct", &ZpTestProductAudioEffectPluginInterface)
        , mChecking(checking)
    {
        Initialize();
        SetChannelCounts(2, 2);
        SetSampleRate(44100);
        SetMaxBlockSize(256);
        InitProcessing();
    }
    // One host block of n samples (block index k of a sine and a cosine), the stereo outputs.
    std::vector<float> Block(int32_t k, int32_t n = 256)
    {
        if (mChecking)
            mQuietCount = 0;
        std::vector<float> in(2 * static_cast<size_t>(n)), out(2 * static_cast<size_t>(n), 0.0f);
        for (int32_t i = 0; i < n; i++)
        {
            in[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(0.031 * (k * n + i)));
            in[static_cast<size_t>(n + i)] = static_cast<float>(0.4 * std::cos(0.017 * (k * n + i)));
        }
        float* inputs[8] = {in.data(), in.data() + n};
        float* outputs[8] = {out.data(), out.data() + n};
        ProcessAudio(inputs, outputs, n);
        return out;
    }
    int32_t Index(int32_t record) { return ParameterIndexOfRecord(record); }

private:
    bool mChecking;
};

// The multi-parameters of a plug-in whose first one switches, as a state load brings them.
std::unique_ptr<ZpXmlItem> SwitchingMultiParameters()
{
    Probe source(false);
    source.GetMultiParameter(0).mMode = ZpMultiParameter::kSwitch;
    auto item = std::make_unique<ZpXmlItem>("settings");
    source.StoreMultiParameters(true, item.get());
    return item;
}

} // namespace

TEST(ZpQuietBlocks, EveryWriterReachesTheNextBlock)
{
    struct Case
    {
        const char* writer;
        std::function<void(Probe&)> change;
        bool leavesQuiet; // the next block checks again (else the change needs no check: the product reads it)
    };
    const std::unique_ptr<ZpXmlItem> switching = SwitchingMultiParameters();
    const Case cases[] = {
        {"host writes the ramped gain", [](Probe& p) { p.SetParameter(p.Index(ZpTestProduct::kGain), 0.8); }, false},
        {"host writes the pan", [](Probe& p) { p.SetParameter(p.Index(ZpTestProduct::kPan), 0.1); }, false},
        {"host writes on the audio thread between blocks",
         [](Probe& p) {
             const ZpAudioThreadScope audio;
             p.SetParameter(p.Index(ZpTestProduct::kGain), 0.3);
         },
         false},
        {"ramp sub-blocks shorten", [](Probe& p) { p.SetMaxLFOBlockSize(8); }, true},
        {"ramp sub-blocks shorten, then a gain write",
         [](Probe& p) {
             p.SetMaxLFOBlockSize(8);
             p.SetParameter(p.Index(ZpTestProduct::kGain), 0.9);
         },
         true},
        {"editor opens", [](Probe& p) { p.SetEditorOpen(true); }, true},
        {"multi-parameters load in switch mode",
         [&](Probe& p) { p.StoreMultiParameters(false, switching.get()); }, true},
        {"MIDI note at the block's start", [](Probe& p) { p.HostNoteEvent(0, 0, 60, 0.5, true); }, false},
        {"MIDI note inside the block", [](Probe& p) { p.HostNoteEvent(100, 0, 60, 0.5, true); }, true},
        {"MIDI pitch bend inside the block",
         [](Probe& p) {
             const uint8_t bend[3] = {0xE0, 0x00, 0x60};
             p.HostMIDIEvent(57, bend);
         },
         true},
        {"sample-accurate automation",
         [](Probe& p) {
             p.AddAutomationPoint(p.Index(ZpTestProduct::kGain), 0, 0.5);
             p.AddAutomationPoint(p.Index(ZpTestProduct::kGain), 200, 0.9);
         },
         true},
        {"transport starts", [](Probe& p) { p.SetHostTransport(true, true, 1000.0); }, true},
        {"bypass", [](Probe& p) { p.mBypass = true; }, true},
        {"host with one input", [](Probe& p) { p.SetChannelCounts(1, 2); }, true},
        {"mid/side mode", [](Probe& p) { p.SetChannelMode(3); }, true},
        {"upsampling", [](Probe& p) { p.UpdateUpsamplingFactor(2); }, true},
        {"state load",
         [](Probe& p) {
             Probe other(false);
             other.SetParameter(other.Index(ZpTestProduct::kGain), 0.2);
             ZpSettingsDocument document;
             other.Store(document, true);
             p.Store(document, false);
         },
         true},
        {"processing initialised again", [](Probe& p) { p.InitProcessing(); }, true},
    };
    for (const Case& c : cases)
    {
        Probe quiet(false), checking(true);
        int32_t k = 0;
        for (; k < 12; k++)
            ASSERT_EQ(quiet.Block(k), checking.Block(k)) << c.writer << ", block " << k;
        // The last blocks went straight to the product.
        ASSERT_GE(quiet.GetQuietBlockCount(), 4u) << c.writer;
        c.change(quiet);
        c.change(checking);
        const uint32_t before = quiet.GetQuietBlockCount();
        EXPECT_EQ(quiet.Block(k), checking.Block(k)) << c.writer << ", the block after the change";
        // The block right after the change checked everything again.
        if (c.leavesQuiet)
        {
            EXPECT_EQ(quiet.GetQuietBlockCount(), before) << c.writer;
        }
        for (const int32_t end = ++k + 8; k < end; k++)
            EXPECT_EQ(quiet.Block(k), checking.Block(k)) << c.writer << ", block " << k;
        EXPECT_EQ(checking.GetQuietBlockCount(), 0u) << c.writer;
    }
}

// A multi-parameter apply left pending while another thread holds its lock (a host write on the
// audio thread) is carried out by the next block.
TEST(ZpQuietBlocks, AnApplyLeftPendingReachesTheNextBlock)
{
    Probe quiet(false), checking(true);
    for (Probe* p : {&quiet, &checking})
    {
        ZpMultiParameter& multi = p->GetMultiParameter(0);
        multi.mEnabled.mBoolean.mValue = 1;
        multi.GetLink(0).mParameterIndex = p->Index(ZpTestProduct::kPan);
    }
    int32_t k = 0;
    for (; k < 12; k++)
        ASSERT_EQ(quiet.Block(k), checking.Block(k)) << "block " << k;
    ASSERT_GE(quiet.GetQuietBlockCount(), 4u);
    for (Probe* p : {&quiet, &checking})
    {
        ZpLock& lock = p->GetMultiParameterLock();
        std::atomic<int32_t> step{0};
        std::thread holder([&]() {
            lock.Lock(-1);
            step.store(1);
            while (step.load() != 2)
                std::this_thread::yield();
            lock.Unlock();
        });
        while (step.load() != 1)
            std::this_thread::yield();
        {
            const ZpAudioThreadScope audio;
            p->GetMultiParameter(0).mValue.mReal.mValue = 0.9;
            p->GetMultiParameter(0).Apply(false);
        }
        EXPECT_TRUE(p->GetMultiParameter(0).HasPendingApply());
        step.store(2);
        holder.join();
    }
    const uint32_t before = quiet.GetQuietBlockCount();
    const std::vector<float> next = quiet.Block(k);
    EXPECT_EQ(next, checking.Block(k));
    EXPECT_EQ(quiet.GetQuietBlockCount(), before);
    EXPECT_FALSE(quiet.GetMultiParameter(0).HasPendingApply());
}

// The multi-parameter window's mode switcher writes the mode on the GUI thread while blocks read it
// (a data race for the thread sanitizer unless both sides are atomic); the mode it leaves behind
// reaches the next block: a switching multi-parameter keeps blocks off the quiet road.
TEST(ZpQuietBlocks, TheModeSwitcherWritesWhileBlocksRun)
{
    Probe quiet(false);
    std::atomic<bool> stop{false};
    std::thread audio([&]() {
        for (int32_t k = 0; !stop.load(); k++)
            quiet.Block(k % 64);
    });
    const ZpValueRef<int32_t> mode = ZpValueRef<int32_t>::Of(quiet.GetMultiParameter(1).mMode);
    for (int32_t i = 0; i < 2000; i++)
    {
        mode.Set(i % 3);
        quiet.NoteBlockChange();
    }
    mode.Set(ZpMultiParameter::kSwitch);
    quiet.NoteBlockChange();
    stop.store(true);
    audio.join();
    uint32_t before = quiet.GetQuietBlockCount();
    for (int32_t k = 0; k < 4; k++)
        quiet.Block(k);
    EXPECT_EQ(quiet.GetQuietBlockCount(), before);
    mode.Set(ZpMultiParameter::kNormal);
    quiet.NoteBlockChange();
    before = quiet.GetQuietBlockCount();
    for (int32_t k = 0; k < 4; k++)
        quiet.Block(k);
    EXPECT_GE(quiet.GetQuietBlockCount(), before + 2u);
}

namespace {

// Records the time each block hands it: the host's when it reads it.
template <bool kUsesTime>
class TimeProduct : public ZpAudioEffectPlugin
{
public:
    TimeProduct()
    {
        if (kUsesTime)
            mDescription.mFlags0 |= ZpEffectDescription::kUsesHostTime;
    }
    int32_t InitProcessing(int32_t, int32_t) override { return 0; }
    void ProcessAudio(ZpHostTimeInfo* time, float**, float** outputs, int32_t count) override
    {
        mSeen.push_back(*time);
        std::fill(outputs[0], outputs[0] + count, 0.0f);
        std::fill(outputs[1], outputs[1] + count, 0.0f);
    }
    std::vector<ZpHostTimeInfo> mSeen;
};

template <bool kUsesTime>
void HostTimeOnEveryBlock()
{
    ZpAudioEffectPluginToAudioPluginAdapter plugin("Time", &ZpProductInterface<TimeProduct<kUsesTime>>);
    plugin.Initialize();
    plugin.SetChannelCounts(2, 2);
    plugin.SetSampleRate(48000);
    plugin.SetMaxBlockSize(64);
    plugin.InitProcessing();
    auto& product = *static_cast<TimeProduct<kUsesTime>*>(plugin.GetProduct());
    std::vector<float> in(128, 0.25f), out(128);
    float* inputs[8] = {in.data(), in.data() + 64};
    float* outputs[8] = {out.data(), out.data() + 64};
    std::vector<ZpHostTimeInfo> given;
    for (int32_t k = 0; k < 16; k++)
    {
        // As a host adapter does before each block: the position moves on, the tempo and metre
        // change once.
        plugin.mTime = ZpHostTimeInfo{k < 9 ? 120.0 : 96.5, 0.1 * k, k < 9 ? 0.0 : 4.0, k < 9 ? 4 : 7, 8};
        given.push_back(plugin.mTime);
        plugin.ProcessAudio(inputs, outputs, 64);
    }
    ASSERT_EQ(product.mSeen.size(), given.size());
    EXPECT_GE(plugin.GetQuietBlockCount(), 8u);
    for (size_t k = 0; k < given.size(); k++)
    {
        const ZpHostTimeInfo expected = kUsesTime ? given[k] : ZpHostTimeInfo{-1.0, -1.0, -1.0, -1, -1};
        const ZpHostTimeInfo& seen = product.mSeen[k];
        EXPECT_EQ(seen.mTempo, expected.mTempo) << k;
        EXPECT_EQ(seen.mSongPosition, expected.mSongPosition) << k;
        EXPECT_EQ(seen.mBarStart, expected.mBarStart) << k;
        EXPECT_EQ(seen.mNumerator, expected.mNumerator) << k;
        EXPECT_EQ(seen.mDenominator, expected.mDenominator) << k;
    }
}

} // namespace

// A quiet block hands its product the host's time of that block, as the checking road does; a
// product that does not read the host's time gets none.
TEST(ZpQuietBlocks, TheHostTimeOfEachBlock)
{
    HostTimeOnEveryBlock<true>();
    HostTimeOnEveryBlock<false>();
}
