#include "plugin/framework/zp_audio_plugin.h"

#include "platform/ipp/zp_ipp_core.h"
#include "plugin/framework/zp_framework_helpers.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#endif

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

// One parameter 0..1 stored as it is; interpolated when asked.
class ValueAdapter : public ZpAudioPlugin::AutomationAdapter
{
public:
    explicit ValueAdapter(int32_t count, bool interpolated = false)
        : mValues(static_cast<size_t>(count), 0.0)
        , mInterpolated(interpolated)
    {
        mParameterCount = count;
    }
    void SetValue(int32_t index, double value, bool silent) override
    {
        mValues[static_cast<size_t>(index)] = value;
        if (!silent && mPlugin != nullptr)
            mPlugin->NeedUpdateEditor(this);
    }
    double GetValue(int32_t index) override { return mValues[static_cast<size_t>(index)]; }
    ZpString GetName(int32_t index) override { return ZpString::FromInteger(index); }
    bool IsInterpolated(int32_t) override { return mInterpolated; }
    void UpdateEditor() override { mEditorUpdates++; }
    std::vector<double> mValues;
    bool mInterpolated;
    int32_t mEditorUpdates = 0;
};

// A product behind the plug-in: per channel y = gain[c] * x delayed by mDelay samples.
class TestPlugin : public ZpAudioPlugin
{
public:
    TestPlugin(int32_t inputs = 2, int32_t outputs = 2)
    {
        for (int32_t i = 0; i < inputs; i++)
            mInputNames.push_back("in");
        for (int32_t i = 0; i < outputs; i++)
            mOutputNames.push_back("out");
        mReceivesMIDI = true;
    }
    int32_t GetLatency() override { return mDelay; }
    void Process(float** inputs, float** outputs, int32_t count) override
    {
        mBlocks.push_back(count);
        if (mDuringBlock)
            mDuringBlock();
        if (mRamp != nullptr)
            mSeen.push_back(mRamp->GetValue(0));
        const int32_t groups = std::max(GetOutputGroupCount(), 1);
        for (int32_t g = 0; g < groups; g++)
            for (int32_t c = 0; c < GetOutputChannelsPerGroup(); c++)
            {
                const int32_t k = 8 * g + c;
                float* out = outputs[k];
                const float* in = inputs != nullptr ? inputs[k] : nullptr;
                if (out == nullptr)
                    continue;
                std::deque<float>& line = mLines[k];
                for (int32_t i = 0; i < count; i++)
                {
                    line.push_back(in != nullptr ? in[i] : 0.0f);
                    float y = 0.0f;
                    if (static_cast<int32_t>(line.size()) > mDelay)
                    {
                        y = line.front();
                        line.pop_front();
                    }
                    out[i] = mAccumulating ? out[i] + mGain[c] * y : mGain[c] * y;
                }
            }
    }
    int32_t mDelay = 0;
    float mGain[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    std::deque<float> mLines[128];
    std::vector<int32_t> mBlocks;
    ValueAdapter* mRamp = nullptr;
    std::vector<double> mSeen;
    std::function<void()> mDuringBlock;
};

struct Buffers
{
    Buffers(int32_t channels, int32_t count)
        : data(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(count), 0.0f))
    {
        for (int32_t k = 0; k < 128; k++)
            pointers[k] = nullptr;
        for (int32_t c = 0; c < channels; c++)
            pointers[c] = data[static_cast<size_t>(c)].data();
    }
    std::vector<std::vector<float>> data;
    float* pointers[128];
};

float Signal(int32_t channel, int32_t i)
{
    return static_cast<float>(0.5 * std::sin(0.01 * (i + 1) * (channel + 1)) + 0.1 * channel);
}

void RunBlocks(TestPlugin& plugin, int32_t total, int32_t block, std::vector<std::vector<float>>& result,
               int32_t channels = 2)
{
    result.assign(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(total)));
    for (int32_t done = 0; done < total; done += block)
    {
        const int32_t n = std::min(block, total - done);
        Buffers in(channels, n), out(channels, n);
        for (int32_t c = 0; c < channels; c++)
            for (int32_t i = 0; i < n; i++)
                in.data[static_cast<size_t>(c)][static_cast<size_t>(i)] = Signal(c, done + i);
        plugin.ProcessAudio(in.pointers, out.pointers, n, true);
        for (int32_t c = 0; c < channels; c++)
            std::copy(out.data[static_cast<size_t>(c)].begin(), out.data[static_cast<size_t>(c)].end(),
                      result[static_cast<size_t>(c)].begin() + done);
    }
}

} // namespace

TEST(ZpAudioPlugin, AdaptersNumberedAndFoundByBisection)
{
    TestPlugin plugin;
    EXPECT_EQ(plugin.GetParameterType(0), 1);
    EXPECT_EQ(plugin.GetParameterDefaultValue(0), 0.5);
    EXPECT_TRUE(plugin.GetParameterName(0).IsEmpty());
    auto* a = new ValueAdapter(2);
    auto* b = new ValueAdapter(1);
    auto* c = new ValueAdapter(3);
    b->mTemporary = true;
    a->mOrderKey = 2;
    b->mOrderKey = 1;
    c->mOrderKey = 1;
    plugin.AddAutomationAdapter(a);
    plugin.AddAutomationAdapter(b);
    plugin.AddAutomationAdapter(c);
    plugin.UpdateParameterMap();
    // Sorted by key (stable), the temporary adapter after the visible ones: c, a, b.
    EXPECT_EQ(c->mFirstIndex, 0);
    EXPECT_EQ(a->mFirstIndex, 3);
    EXPECT_EQ(b->mFirstIndex, 5);
    EXPECT_EQ(plugin.GetParameterCount(), 5);
    for (int32_t i = 0; i < 7; i++)
        plugin.SetParameter(i, 0.1 * (i + 1));
    EXPECT_DOUBLE_EQ(c->mValues[0], 0.1);
    EXPECT_DOUBLE_EQ(c->mValues[2], 0.3);
    EXPECT_DOUBLE_EQ(a->mValues[1], 0.5);
    EXPECT_DOUBLE_EQ(b->mValues[0], 0.6);
    // Out of range, non-finite and out-of-bounds values are refused or clamped.
    plugin.SetParameter(-1, 0.9);
    plugin.SetParameter(6, 0.9);
    plugin.SetParameter(5, std::nan(""));
    plugin.SetParameter(0, 7.0);
    EXPECT_DOUBLE_EQ(b->mValues[0], 0.6);
    EXPECT_DOUBLE_EQ(c->mValues[0], 1.0);
    plugin.SetParameterIfChanged(0, 1.0 - 5e-8);
    EXPECT_DOUBLE_EQ(c->mValues[0], 1.0);
    plugin.SetParameterIfChanged(0, 1.0 - 2e-7);
    EXPECT_DOUBLE_EQ(c->mValues[0], 1.0 - 2e-7);
    EXPECT_EQ(plugin.FindParameterIndex("2"), 2);
    EXPECT_EQ(plugin.FindParameterIndex(""), -1);
}

TEST(ZpAudioPlugin, LookupsFollowEveryChangeOfTheAdapterList)
{
    TestPlugin plugin;
    auto* a = new ValueAdapter(2);
    auto* temporary = new ValueAdapter(2);
    temporary->mTemporary = true;
    plugin.AddAutomationAdapter(a);
    plugin.AddAutomationAdapter(temporary);
    plugin.UpdateParameterMap();
    plugin.SetParameter(3, 0.25);
    EXPECT_DOUBLE_EQ(temporary->mValues[1], 0.25);
    // Removed and not yet numbered again: the old indexes of the removed adapter reach nothing.
    plugin.DestroyTemporaryAutomationAdapters();
    ASSERT_EQ(plugin.GetTotalParameterCount(), 4);
    for (int32_t i = 0; i < 4; i++)
        plugin.SetParameter(i, 0.1 * (i + 1));
    EXPECT_DOUBLE_EQ(a->mValues[0], 0.1);
    EXPECT_DOUBLE_EQ(a->mValues[1], 0.2);
    EXPECT_EQ(plugin.GetParameter(2), 0.0);
    auto* c = new ValueAdapter(1);
    plugin.AddAutomationAdapter(c);
    plugin.UpdateParameterMap();
    plugin.SetParameter(2, 0.9);
    EXPECT_DOUBLE_EQ(c->mValues[0], 0.9);
    EXPECT_DOUBLE_EQ(plugin.GetParameter(2), 0.9);
}

// An adapter whose own call removes it (the product drops its temporary parameters) is deleted
// only after the call, inside a block as outside one.
TEST(ZpAudioPlugin, AdapterRemovedByItsOwnCallOutlivesTheCall)
{
    class SelfRemoving : public ValueAdapter
    {
    public:
        SelfRemoving()
            : ValueAdapter(1)
        {
            mTemporary = true;
        }
        void SetValue(int32_t index, double value, bool silent) override
        {
            mPlugin->DestroyTemporaryAutomationAdapters();
            ValueAdapter::SetValue(index, value, silent); // after the removal
        }
    };
    for (bool inBlock : {true, false})
    {
        TestPlugin plugin;
        plugin.SetChannelCounts(2, 2);
        plugin.SetMaxBlockSize(64);
        plugin.InitProcessing();
        plugin.AddAutomationAdapter(new ValueAdapter(1));
        plugin.AddAutomationAdapter(new SelfRemoving());
        plugin.UpdateParameterMap();
        ASSERT_EQ(plugin.GetTotalParameterCount(), 2);
        if (inBlock)
        {
            plugin.mDuringBlock = [&]() {
                plugin.mDuringBlock = nullptr;
                plugin.SetParameter(1, 0.5);
            };
            std::vector<std::vector<float>> out;
            RunBlocks(plugin, 64, 64, out);
            EXPECT_EQ(plugin.mBlocks.size(), 1u);
        }
        else
            plugin.SetParameter(1, 0.5);
        plugin.SetParameter(1, 0.5); // reaches nothing now
        plugin.UpdateParameterMap(); // deletes it
        EXPECT_EQ(plugin.GetTotalParameterCount(), 1) << inBlock;
    }
}

TEST(ZpAudioPlugin, EditorUpdatesCoalesce)
{
    TestPlugin plugin;
    auto* a = new ValueAdapter(2);
    plugin.AddAutomationAdapter(a);
    plugin.UpdateParameterMap();
    plugin.SetParameter(0, 0.3);
    plugin.SetParameter(1, 0.4);
    plugin.DeliverEditorUpdates();
    plugin.DeliverEditorUpdates();
    EXPECT_EQ(a->mEditorUpdates, 1);
}

TEST(ZpAudioPlugin, ProcessedAndBypassedOutputsAreDelayedByTheReportedLatency)
{
    struct Case
    {
        int32_t delay;
        int32_t factor;
        bool highQuality;
        int32_t latency;
    } cases[] = {{0, 1, true, 0}, {100, 1, true, 100}, {0, 4, true, 384}, {64, 4, true, 400}, {0, 2, false, 2}};
    for (const Case& c : cases)
    {
        for (bool bypass : {false, true})
        {
            TestPlugin plugin;
            plugin.mDelay = c.delay;
            plugin.SetUpsampling(c.factor, c.highQuality);
            plugin.InitProcessing();
            ASSERT_EQ(plugin.GetReportedLatency(), c.latency) << c.delay << " x" << c.factor;
            plugin.mBypass = bypass;
            std::vector<std::vector<float>> out;
            RunBlocks(plugin, 6000, 512, out);
            const double tolerance = bypass || c.factor == 1 ? 0.0 : (c.highQuality ? 2e-4 : 0.05);
            for (int32_t ch = 0; ch < 2; ch++)
                for (int32_t i = c.latency + 300; i < 6000; i++)
                    ASSERT_NEAR(out[static_cast<size_t>(ch)][static_cast<size_t>(i)], Signal(ch, i - c.latency),
                                tolerance)
                        << "delay " << c.delay << " x" << c.factor << " bypass " << bypass << " at " << i;
            if (bypass)
            {
                for (int32_t i = 0; i < c.latency; i++)
                    ASSERT_EQ(out[0][static_cast<size_t>(i)], 0.0f);
            }
        }
    }
}

TEST(ZpAudioPlugin, BypassLatencyChangeKeepsDelayedContent)
{
    TestPlugin plugin;
    plugin.mDelay = 4;
    plugin.InitProcessing();
    plugin.mBypass = true;
    Buffers in(2, 4), out(2, 4);
    for (int32_t i = 0; i < 4; i++)
        in.data[0][static_cast<size_t>(i)] = in.data[1][static_cast<size_t>(i)] = static_cast<float>(i + 1);
    plugin.ProcessAudio(in.pointers, out.pointers, 4);
    plugin.mDelay = 6;
    plugin.InitProcessing();
    for (auto& d : in.data)
        std::fill(d.begin(), d.end(), 9.0f);
    plugin.ProcessAudio(in.pointers, out.pointers, 4);
    EXPECT_EQ(out.data[0], (std::vector<float>{1, 2, 3, 4}));
    plugin.ProcessAudio(in.pointers, out.pointers, 4);
    EXPECT_EQ(out.data[0], (std::vector<float>{0, 0, 9, 9}));
}

TEST(ZpAudioPlugin, ChannelModesAgainstClosedForms)
{
    const float g0 = 0.5f, g1 = -2.0f;
    struct Case
    {
        int32_t mode;
        int32_t delay;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {3, 37}, {1, 37}, {4, 37}};
    for (const Case& c : cases)
    {
        TestPlugin plugin;
        plugin.mGain[0] = g0;
        plugin.mGain[1] = g1;
        plugin.mDelay = c.delay;
        plugin.SetChannelMode(c.mode);
        std::vector<std::vector<float>> out;
        RunBlocks(plugin, 2000, 300, out);
        for (int32_t i = c.delay; i < 2000; i++)
        {
            const double l = Signal(0, i - c.delay), r = Signal(1, i - c.delay);
            const double m = (l + r) * 0.5, s = (l - r) * 0.5;
            double el = 0, er = 0;
            switch (c.mode)
            {
            case 0:
                el = g0 * l;
                er = g1 * r;
                break;
            case 1:
                el = g0 * l;
                er = r;
                break;
            case 2:
                el = l;
                er = g0 * r;
                break;
            case 3:
                el = g0 * m + s;
                er = g0 * m - s;
                break;
            case 4:
                el = m + g0 * s;
                er = m - g0 * s;
                break;
            case 5:
                el = g0 * m + g1 * s;
                er = g0 * m - g1 * s;
                break;
            case 6:
                el = g0 * l;
                er = -g1 * r;
                break;
            }
            ASSERT_NEAR(out[0][static_cast<size_t>(i)], el, 1e-5) << "mode " << c.mode << " at " << i;
            ASSERT_NEAR(out[1][static_cast<size_t>(i)], er, 1e-5) << "mode " << c.mode << " at " << i;
        }
    }
}

TEST(ZpAudioPlugin, SubBlocksCutEvenly)
{
    struct Case
    {
        int32_t count;
        int32_t limit;
        std::vector<int32_t> blocks;
    } cases[] = {{1000, 256, {250, 250, 250, 250}},
                 {1001, 256, {250, 250, 250, 250, 1}},
                 {256, 256, {256}},
                 {7, 3, {2, 2, 2, 1}}};
    for (const Case& c : cases)
    {
        TestPlugin plugin;
        plugin.InitProcessing();
        plugin.mSubBlockLimit = c.limit;
        Buffers in(2, c.count), out(2, c.count);
        plugin.ProcessAudio(in.pointers, out.pointers, c.count);
        EXPECT_EQ(plugin.mBlocks, c.blocks) << c.count;
    }
}

TEST(ZpAudioPlugin, RampIsLinearOverTheBlockAndHostWritesWin)
{
    TestPlugin plugin;
    auto* ramp = new ValueAdapter(1, true);
    plugin.AddAutomationAdapter(ramp);
    plugin.UpdateParameterMap();
    plugin.mRamp = ramp;
    plugin.InitProcessing();
    Buffers in(2, 1024), out(2, 1024);
    plugin.ProcessAudio(in.pointers, out.pointers, 1024); // records the start
    plugin.SetParameter(0, 0.1);
    plugin.mSeen.clear();
    plugin.ProcessAudio(in.pointers, out.pointers, 1024);
    ASSERT_EQ(plugin.mSeen.size(), 4u);
    for (int32_t i = 0; i < 4; i++)
        EXPECT_NEAR(plugin.mSeen[static_cast<size_t>(i)], 0.025 * i, 1e-12);
    EXPECT_DOUBLE_EQ(ramp->mValues[0], 0.1);
    // A small move is not ramped.
    plugin.SetParameter(0, 0.100005);
    plugin.mSeen.clear();
    plugin.ProcessAudio(in.pointers, out.pointers, 1024);
    EXPECT_EQ(plugin.mSeen.size(), 1u);

    // A host write between sub-blocks is kept.
    struct Writer : TestPlugin
    {
        void Process(float** inputs, float** outputs, int32_t count) override
        {
            TestPlugin::Process(inputs, outputs, count);
            if (mBlocks.size() == 3)
                SetParameter(0, 0.9); // the host thread, mid-ramp
        }
    } writer;
    auto* value = new ValueAdapter(1, true);
    writer.AddAutomationAdapter(value);
    writer.UpdateParameterMap();
    writer.mRamp = value;
    writer.InitProcessing();
    writer.ProcessAudio(in.pointers, out.pointers, 1024);
    writer.SetParameter(0, 0.5);
    writer.ProcessAudio(in.pointers, out.pointers, 1024);
    EXPECT_DOUBLE_EQ(value->mValues[0], 0.9);
}

TEST(ZpAudioPlugin, ParameterReferenceResolvesByKey)
{
    class NamedAdapter : public ValueAdapter
    {
    public:
        explicit NamedAdapter(std::vector<ZpString> ids)
            : ValueAdapter(static_cast<int32_t>(ids.size()))
            , mIds(std::move(ids))
        {
        }
        ZpString GetID(int32_t index) override { return mIds[static_cast<size_t>(index)]; }
        std::vector<ZpString> mIds;
    };
    // A key resolves to its parameter, ignoring case and accents; one that names nothing keeps
    // index -1 and its own text (it never falls back to parameter 0).
    {
        TestPlugin plugin;
        plugin.AddAutomationAdapter(new NamedAdapter({ZpString("Pan"), ZpString("Volume")}));
        plugin.UpdateParameterMap();
        struct Case
        {
            const char16_t* key;
            int32_t index;
            const char16_t* keyAfter;
        };
        for (const Case& c :
             {Case{u"Volume", 1, u"Volume"}, Case{u"VOLUME", 1, u"Volume"}, Case{u"vol\u00fbme", 1, u"Volume"},
              Case{u"Other", -1, u"Other"}, Case{u"", -1, u""}, Case{u"Pa", -1, u"Pa"}})
        {
            ZpParameterReference reference{5, ZpString(c.key)};
            EXPECT_EQ(reference.Resolve(plugin), c.index >= 0) << ZpString(c.key).ToUTF8String();
            EXPECT_EQ(reference.mIndex, c.index) << ZpString(c.key).ToUTF8String();
            EXPECT_TRUE(reference.mKey == ZpString(c.keyAfter)) << ZpString(c.key).ToUTF8String();
        }
    }
    TestPlugin plugin;
    plugin.AddAutomationAdapter(new NamedAdapter({ZpString("Volume"), ZpString("Pan"), ZpString("Mix")}));
    plugin.UpdateParameterMap();
    ZpParameterReference reference{0, ZpString("Mix")};
    EXPECT_TRUE(reference.Resolve(plugin));
    EXPECT_EQ(reference.mIndex, 2);
    EXPECT_TRUE(reference.mKey == ZpString("Mix"));
}

TEST(ZpAudioPlugin, ReinitialisationGuardLowersOnEveryExit)
{
    TestPlugin plugin;
    plugin.InitProcessing();
    Buffers in(2, 16), out(2, 16);
    try
    {
        plugin.RaiseReinitialisation();
        ZpReinitialisationGuard lower(plugin);
        plugin.ProcessAudio(in.pointers, out.pointers, 16);
        EXPECT_TRUE(plugin.mBlocks.empty());
        throw 1;
    }
    catch (int)
    {
    }
    plugin.ProcessAudio(in.pointers, out.pointers, 16);
    EXPECT_EQ(plugin.mBlocks.size(), 1u);
}

// The product runs in the host's mode with flush-to-zero and denormals-are-zero; the host's mode
// comes back after the block, also when the product changed it (its flush bits, its rounding, a
// sticky flag), whether the host had the bits set or clear. The host's mode moves between blocks
// (its bits, its rounding): each block runs in the mode its host left, not the last block's.
TEST(ZpAudioPlugin, DenormalModeForTheBlockOnly)
{
    class ModePlugin : public TestPlugin
    {
    public:
        void Process(float** inputs, float** outputs, int32_t count) override
        {
            mSeen = ZpIppGetMxcsr();
            if (mFlip != 0)
                ZpIppSetMxcsr(mSeen ^ mFlip);
            TestPlugin::Process(inputs, outputs, count);
        }
        unsigned int mSeen = 0;
        unsigned int mFlip = 0;
    };
    const unsigned int host = ZpIppGetMxcsr() & ~0x3Fu;
    ModePlugin plugin;
    plugin.InitProcessing();
    Buffers in(2, 16), out(2, 16);
    const unsigned int clear = host & ~0x8040u;
    for (const unsigned int flip : {0u, 0x8040u, 0x6000u, 0x0001u})
        for (const unsigned int mode : {clear, host | 0x8040u, clear | 0x8000u, host | 0x8060u, clear | 0x6000u,
                                        clear | 0x2000u, host | 0x8040u, clear | 0x0020u, clear})
        {
            ZpIppSetMxcsr(mode);
            plugin.mFlip = flip;
            plugin.ProcessAudio(in.pointers, out.pointers, 16);
            const unsigned int after = ZpIppGetMxcsr();
            ZpIppSetMxcsr(host);
            EXPECT_EQ(plugin.mSeen & ~0x3Fu, (mode | 0x8040u) & ~0x3Fu) << mode << " " << flip;
            EXPECT_EQ(after, mode) << mode << " " << flip;
        }
}

TEST(ZpAudioPlugin, SilenceDuringReinitialisationAndNoOps)
{
    TestPlugin plugin;
    plugin.InitProcessing();
    Buffers in(2, 64), out(2, 64);
    for (auto& d : out.data)
        std::fill(d.begin(), d.end(), 3.0f);
    plugin.RaiseReinitialisation();
    plugin.ProcessAudio(in.pointers, out.pointers, 64);
    plugin.LowerReinitialisation();
    EXPECT_EQ(out.data[1][63], 0.0f);
    EXPECT_TRUE(plugin.mBlocks.empty());
    plugin.ProcessAudio(in.pointers, out.pointers, 0);
    plugin.ProcessAudio(in.pointers, nullptr, 64);
    plugin.ProcessAudio(nullptr, out.pointers, 0);
    EXPECT_TRUE(plugin.mBlocks.empty());
    // Inputs missing altogether: the product sees null inputs and writes silence.
    plugin.ProcessAudio(nullptr, out.pointers, 64);
    EXPECT_EQ(plugin.mBlocks.size(), 1u);
}

// The block's channel shape is kept from block to block: every field it follows, changed between
// two blocks, gives what a plug-in set up that way from the start gives, processed and bypassed.
TEST(ZpAudioPlugin, TheShapeFollowsChangesBetweenBlocks)
{
    struct Case
    {
        const char* name;
        std::function<void(TestPlugin&)> before; // set-up of both plug-ins
        std::function<void(TestPlugin&)> change;
    };
    const auto none = [](TestPlugin&) {};
    const Case cases[] = {
        {"mid/side mode", none, [](TestPlugin& p) { p.SetChannelMode(3); }},
        {"right mode", none, [](TestPlugin& p) { p.SetChannelMode(2); }},
        {"back to stereo", [](TestPlugin& p) { p.SetChannelMode(4); }, [](TestPlugin& p) { p.SetChannelMode(0); }},
        {"accumulating product", none, [](TestPlugin& p) { p.mAccumulating = true; }},
        {"host with one input", none, [](TestPlugin& p) { p.SetChannelCounts(1, 2); }},
        {"host with two inputs again", [](TestPlugin& p) { p.SetChannelCounts(1, 2); },
         [](TestPlugin& p) { p.SetChannelCounts(2, 2); }},
        {"host with one output", none, [](TestPlugin& p) { p.SetChannelCounts(2, 1); }},
        {"mono input product", none,
         [](TestPlugin& p) {
             p.mInputNames.pop_back();
             p.InitProcessing();
         }},
        {"mono output product", none,
         [](TestPlugin& p) {
             p.mOutputNames.pop_back();
             p.InitProcessing();
         }},
        {"one channel a group", none,
         [](TestPlugin& p) {
             p.mChannelsPerGroup = 1;
             p.InitProcessing();
         }},
    };
    const int32_t n = 64;
    // Replacing blocks over outputs the host left filled, with two different inputs.
    auto block = [&](TestPlugin& plugin, int32_t index) {
        Buffers in(2, n), out(2, n);
        for (int32_t c = 0; c < 2; c++)
            for (int32_t i = 0; i < n; i++)
            {
                in.data[static_cast<size_t>(c)][static_cast<size_t>(i)] = Signal(c, index * n + i);
                out.data[static_cast<size_t>(c)][static_cast<size_t>(i)] = 0.25f;
            }
        plugin.ProcessAudio(in.pointers, out.pointers, n, true);
        return out.data;
    };
    for (const Case& c : cases)
    {
        TestPlugin changed, fresh;
        for (TestPlugin* p : {&changed, &fresh})
        {
            p->mGain[0] = 0.5f;
            p->mGain[1] = -2.0f;
            p->SetChannelCounts(2, 2);
            c.before(*p);
            p->InitProcessing();
        }
        block(changed, 0);
        block(changed, 1);
        c.change(changed);
        c.change(fresh);
        // Processed, then bypassed (which copies the channels of the block's shape).
        for (int32_t k = 2; k < 6; k++)
        {
            changed.mBypass = fresh.mBypass = k >= 4;
            EXPECT_EQ(block(changed, k), block(fresh, k)) << c.name << ", block " << k;
        }
    }
}

TEST(ZpAudioPlugin, AccumulatingHostModeAddsAndMonoHostFeedsBothChannels)
{
    TestPlugin plugin;
    plugin.mGain[1] = 2.0f;
    plugin.SetChannelCounts(1, 2);
    EXPECT_EQ(plugin.GetOutputChannelsPerGroup(), 2);
    Buffers in(1, 16), out(2, 16);
    for (int32_t i = 0; i < 16; i++)
        in.data[0][static_cast<size_t>(i)] = 1.0f;
    for (auto& d : out.data)
        std::fill(d.begin(), d.end(), 0.5f);
    plugin.ProcessAudio(in.pointers, out.pointers, 16, false);
    EXPECT_EQ(out.data[0][5], 1.5f);
    EXPECT_EQ(out.data[1][5], 2.5f);
    EXPECT_EQ(in.pointers[1], nullptr); // the host's array is untouched
}

TEST(ZpAudioPlugin, EveryRateAndBlockGivesFiniteOutputWithoutSubnormals)
{
    const int32_t rates[] = {1000, 8000, 44100, 96000, 192000, 1000000, 1200000};
    const int32_t blocks[] = {0, 1, 3, 17, 64, 1023, 4096, 16384, 20000};
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int32_t rate : rates)
        for (int32_t factor : {1, 16})
            for (bool hq : {true, false})
            {
                TestPlugin plugin;
                plugin.SetSampleRate(rate);
                plugin.SetMaxBlockSize(16384);
                plugin.SetUpsampling(factor, hq);
                plugin.InitProcessing();
                EXPECT_LE(static_cast<int64_t>(rate) * plugin.GetEffectiveUpsampling(),
                          std::max(rate, ZpAudioPlugin::kMaxProcessingRate));
                for (int32_t n : blocks)
                {
                    Buffers in(2, std::max(n, 1)), out(2, std::max(n, 1));
                    for (auto& d : in.data)
                        for (float& x : d)
                            x = noise(random) * 1e-30f; // tiny input tempts denormals
                    plugin.ProcessAudio(in.pointers, out.pointers, n);
                    for (auto& d : out.data)
                        for (int32_t i = 0; i < n; i++)
                        {
                            const float y = d[static_cast<size_t>(i)];
                            ASSERT_TRUE(std::isfinite(y));
                            ASSERT_TRUE(y == 0.0f || std::abs(y) >= 1.17549435e-38f) << rate << " " << n;
                        }
                }
            }
}

namespace {

// An event processor with its own thread, woken by WakeUp and every 10 ms. Holding mMutex keeps it
// from delivering.
class ThreadedProcessor : public ZpEventProcessor
{
public:
    ThreadedProcessor()
        : mThread([this] { Run(); })
    {
    }
    ~ThreadedProcessor() override
    {
        {
            std::lock_guard<std::mutex> guard(mMutex);
            mDone = true;
        }
        mWake.notify_all();
        mThread.join();
    }
    void WakeUp() override { mWake.notify_all(); }
    std::mutex mMutex;
    std::thread::id GetThreadId() const { return mThread.get_id(); }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        while (!mDone)
        {
            mWake.wait_for(lock, std::chrono::milliseconds(10));
            ProcessEvents();
        }
    }
    std::condition_variable mWake;
    bool mDone = false;
    std::thread mThread;
};

struct RefreshLog
{
    std::mutex mutex;
    std::vector<std::thread::id> threads;
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return threads.size();
    }
};

class LoggingAdapter : public ValueAdapter
{
public:
    LoggingAdapter(RefreshLog& log)
        : ValueAdapter(2)
        , mLog(log)
    {
    }
    void UpdateEditor() override
    {
        std::lock_guard<std::mutex> guard(mLog.mutex);
        mLog.threads.push_back(std::this_thread::get_id());
    }
    RefreshLog& mLog;
};

bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 300; i++)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

} // namespace

TEST(ZpAudioPlugin, AutomationUpdatesArriveOnTheProcessorThread)
{
    ThreadedProcessor processor;
    RefreshLog log;
    auto plugin = std::make_unique<TestPlugin>();
    plugin->AddAutomationAdapter(new LoggingAdapter(log));
    plugin->UpdateParameterMap();
    plugin->SetAutomationUpdateProcessor(&processor);
    EXPECT_TRUE(plugin->StartAutomationUpdates());
    EXPECT_FALSE(plugin->StartAutomationUpdates());
    EXPECT_TRUE(plugin->AreAutomationUpdatesRunning());

    // Two changes before the tick give one refresh, on the processor's thread.
    {
        std::lock_guard<std::mutex> hold(processor.mMutex);
        plugin->SetParameter(0, 0.25);
        plugin->SetParameter(1, 0.5);
    }
    ASSERT_TRUE(WaitFor([&] { return log.Count() >= 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(log.Count(), 1u);
    {
        std::lock_guard<std::mutex> guard(log.mutex);
        EXPECT_EQ(log.threads[0], processor.GetThreadId());
    }

    // A change left pending when the plug-in goes is never delivered.
    {
        std::lock_guard<std::mutex> hold(processor.mMutex);
        plugin->SetParameter(0, 0.75);
        std::this_thread::sleep_for(std::chrono::milliseconds(150)); // a refresh is queued meanwhile
        plugin.reset();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(log.Count(), 1u);
}

TEST(ZpAudioPlugin, AutomationUpdateThreadsStopWithTheLastInstance)
{
    ThreadedProcessor processor;
    TestPlugin first, second;
    first.SetAutomationUpdateProcessor(&processor);
    ASSERT_TRUE(first.StartAutomationUpdates());
    ASSERT_TRUE(second.StartAutomationUpdates()); // without a processor it runs and posts nothing
    ZpStopInstanceThreads();
    EXPECT_FALSE(first.AreAutomationUpdatesRunning());
    EXPECT_FALSE(second.AreAutomationUpdatesRunning());
    // Stopped threads can be started again.
    EXPECT_TRUE(first.StartAutomationUpdates());
    first.StopAutomationUpdates();
    EXPECT_FALSE(first.AreAutomationUpdatesRunning());
}

// Another thread that holds the processing lock for a short copy, again and again, never makes a
// block come out silent: the block waits for the copy. A re-initialisation still gives silence.
TEST(ZpAudioPlugin, ShortHoldsOfTheProcessingLockNeverSilenceABlock)
{
    TestPlugin plugin;
    plugin.InitProcessing();
    std::atomic<bool> stop{false};
    std::atomic<int32_t> holds{0};
    std::thread editor([&]() {
        while (!stop.load())
        {
            {
                ZpLockGuard guard(plugin.GetProcessingLock(), -1);
                holds++;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    int32_t silent = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int32_t block = 0; (block < 400 || holds.load() < 30) && std::chrono::steady_clock::now() < until; block++)
    {
        Buffers in(2, 64), out(2, 64);
        for (auto& d : in.data)
            std::fill(d.begin(), d.end(), 1.0f);
        plugin.ProcessAudio(in.pointers, out.pointers, 64);
        if (out.data[0][0] != 1.0f || out.data[1][63] != 1.0f)
            silent++;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    stop = true;
    editor.join();
    EXPECT_GT(holds.load(), 20);
    EXPECT_EQ(silent, 0);
    // A longer change announces itself: the block is silent at once, without waiting.
    ZpLockGuard guard(plugin.GetProcessingLock(), -1);
    std::thread audio([&]() {
        Buffers in(2, 64), out(2, 64);
        for (auto& d : in.data)
            std::fill(d.begin(), d.end(), 1.0f);
        plugin.RaiseReinitialisation();
        plugin.ProcessAudio(in.pointers, out.pointers, 64);
        plugin.LowerReinitialisation();
        EXPECT_EQ(out.data[0][0], 0.0f);
    });
    audio.join();
}

// A host block longer than the pipeline takes at once is processed in pieces: each piece starts at
// its own song position, and MIDI arrives before the piece it falls in, with its offset in it.
TEST(ZpAudioPlugin, LongHostBlocksAdvanceSongPositionAndMidiOffsets)
{
    class TimedPlugin : public TestPlugin
    {
    public:
        void Process(float** inputs, float** outputs, int32_t count) override
        {
            mPositions.push_back(mTime.mSongPosition);
            TestPlugin::Process(inputs, outputs, count);
        }
        std::vector<double> mPositions;
    };
    struct Recorder : ZpMIDIProcessorBase
    {
        void ProcessNote(int32_t delta, double, int32_t, int32_t note, double, bool) override
        {
            notes.push_back({note, delta, static_cast<int32_t>(plugin->mBlocks.size())});
        }
        TimedPlugin* plugin = nullptr;
        std::vector<std::array<int32_t, 3>> notes; // note, delta, pieces processed before it
    } recorder;
    TimedPlugin plugin;
    recorder.plugin = &plugin;
    plugin.AddListener(&recorder);
    plugin.SetSampleRate(48000);
    plugin.InitProcessing();
    plugin.mTime.mTempo = 120.0;
    plugin.mTime.mSongPosition = 4.0;
    const int32_t n = 10000;
    for (const auto& [offset, note] : {std::pair{5000, 60}, std::pair{100, 61}, std::pair{9000, 62}})
    {
        const uint8_t bytes[3] = {0x90, static_cast<uint8_t>(note), 100};
        plugin.HostMIDIEvent(offset, bytes);
    }
    Buffers in(2, n), out(2, n);
    plugin.ProcessAudio(in.pointers, out.pointers, n);
    // Pieces of at most 4096 samples, each cut again where a note takes effect: raw offsets are
    // lowered by one, as the decoder does for every block.
    const std::vector<int32_t> starts{0, 99, 4096, 4999, 8192, 8999, n};
    std::vector<int32_t> lengths;
    for (size_t i = 0; i + 1 < starts.size(); i++)
        lengths.push_back(starts[i + 1] - starts[i]);
    EXPECT_EQ(plugin.mBlocks, lengths);
    ASSERT_EQ(plugin.mPositions.size(), lengths.size());
    for (size_t i = 0; i < lengths.size(); i++)
        EXPECT_DOUBLE_EQ(plugin.mPositions[i], 4.0 + starts[i] * 120.0 / (48000.0 * 60.0)) << i;
    // Each note arrives just before the piece that starts at its offset.
    EXPECT_EQ(recorder.notes, (std::vector<std::array<int32_t, 3>>{{61, 0, 1}, {60, 0, 3}, {62, 0, 5}}));
    plugin.RemoveListener(&recorder);
}

// Automation points cut the block: a parameter the product does not ramp steps to each point's
// value at its offset, also in the later pieces of a long host block and with the even sub-blocks.
TEST(ZpAudioPlugin, AutomationPointsStepAtTheirOffsets)
{
    struct Case
    {
        int32_t count;
        int32_t limit;
        std::vector<std::pair<int32_t, double>> points;
        std::vector<int32_t> blocks;
        std::vector<double> seen;
    } cases[] = {
        {512, 1 << 30, {{100, 0.2}, {300, 0.6}}, {100, 200, 212}, {0.0, 0.2, 0.6}},
        {512, 1 << 30, {{0, 0.4}}, {512}, {0.4}},
        {512, 256, {{100, 0.2}}, {100, 156, 256}, {0.0, 0.2, 0.2}},
        // The curve rises from the block's start: the second piece starts on the way up.
        {10000, 1 << 30, {{5000, 0.8}}, {4096, 904, 3192, 1808}, {0.0, 0.8 * 4096 / 5000, 0.8, 0.8}},
    };
    for (const Case& c : cases)
    {
        TestPlugin plugin;
        auto* adapter = new ValueAdapter(1);
        plugin.AddAutomationAdapter(adapter);
        plugin.UpdateParameterMap();
        plugin.mRamp = adapter;
        plugin.InitProcessing();
        plugin.mSubBlockLimit = c.limit;
        for (const auto& [offset, value] : c.points)
            plugin.AddAutomationPoint(0, offset, value);
        Buffers in(2, c.count), out(2, c.count);
        plugin.ProcessAudio(in.pointers, out.pointers, c.count);
        EXPECT_EQ(plugin.mBlocks, c.blocks) << c.count;
        ASSERT_EQ(plugin.mSeen.size(), c.seen.size()) << c.count;
        for (size_t i = 0; i < c.seen.size(); i++)
            EXPECT_NEAR(plugin.mSeen[i], c.seen[i], 1e-12) << c.count << " " << i;
        EXPECT_EQ(adapter->GetValue(0), c.points.back().second);
    }
}

// Every two holders of the processing lock exclude each other: blocks on audio threads that take
// turns (a host's worker threads) or even run at once (as a host should not), beyond the threads
// that can enter without a locked instruction, other threads locking in between, and locks taken
// again or pieces of a block entered again inside a block. A plain counter that every holder changes counts exactly; the guard of
// overlaps uses relaxed operations, so that ThreadSanitizer sees only the lock's own ordering.
TEST(ZpProcessingLock, ExcludesEveryPairOfHolders)
{
    struct Case
    {
        int32_t audioThreads;
        int32_t editors;
        int32_t blocks; // per audio thread
        bool slowFence = false; // the lockers' fence yields first: blocks enter while it runs
    };
    for (const Case c : {Case{1, 2, 20000}, Case{2, 2, 10000}, Case{20, 1, 500}, Case{1, 3, 20000, true},
                         Case{3, 2, 5000, true}})
    {
        SCOPED_TRACE(c.audioThreads);
        SCOPED_TRACE(c.slowFence);
        ZpProcessingLock lock;
        if (c.slowFence)
            lock.SetFence([] {
                ZpYieldThread();
                ZpProcessWideFence();
            });
        int64_t counter = 0;
        std::atomic<int32_t> holders{0};
        std::atomic<bool> overlap{false};
        std::atomic<bool> nestedFailed{false};
        std::atomic<int64_t> blockHolds{0}; // holds beyond one per block
        auto hold = [&] {
            if (holders.fetch_add(1, std::memory_order_relaxed) != 0)
                overlap.store(true, std::memory_order_relaxed);
            counter++;
            holders.fetch_sub(1, std::memory_order_relaxed);
        };
        std::atomic<int32_t> audioLeft{c.audioThreads};
        std::vector<std::thread> threads;
        for (int32_t t = 0; t < c.audioThreads; t++)
            threads.emplace_back([&] {
                for (int32_t i = 0; i < c.blocks; i++)
                {
                    ZpProcessingLock::Ticket ticket;
                    while (!lock.EnterBlock(ticket))
                        ZpYieldThread();
                    hold();
                    if (i % 64 == 0)
                    {
                        if (lock.Lock(0) != 0)
                            nestedFailed.store(true);
                        else
                            lock.Unlock();
                    }
                    else if (i % 64 == 1)
                    {
                        // A piece of the block entered and left again (an event, a switching
                        // multi-parameter): the block still holds the lock afterwards.
                        ZpProcessingLock::Ticket nested;
                        if (!lock.EnterBlock(nested))
                            nestedFailed.store(true);
                        else
                            lock.LeaveBlock(nested);
                        hold();
                        blockHolds.fetch_add(1, std::memory_order_relaxed);
                    }
                    lock.LeaveBlock(ticket);
                }
                audioLeft.fetch_sub(1);
            });
        std::atomic<int64_t> editorHolds{0};
        for (int32_t t = 0; t < c.editors; t++)
            threads.emplace_back([&] {
                for (int32_t own = 0; audioLeft.load() > 0 || own < 10; own++)
                {
                    {
                        ZpLockGuard outer(lock, -1);
                        ZpLockGuard inner(lock, -1);
                        hold();
                    }
                    editorHolds.fetch_add(1);
                    std::this_thread::sleep_for(std::chrono::microseconds(20));
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_FALSE(overlap.load());
        EXPECT_FALSE(nestedFailed.load());
        EXPECT_EQ(counter, int64_t(c.audioThreads) * c.blocks + blockHolds.load() + editorHolds.load());
        EXPECT_EQ(lock.Lock(0), 0) << "free again";
        lock.Unlock();
    }
}

namespace {

// A fence the test holds open: the thread taking the lock stays inside it until it is let go.
std::atomic<int32_t> sFencesEntered{0};
std::atomic<bool> sFenceOpen{true};
void GatedFence()
{
    sFencesEntered.fetch_add(1);
    while (!sFenceOpen.load())
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    ZpProcessWideFence();
}

} // namespace

// Another thread taking the processing lock runs the process-wide fence first, which can take
// long on a loaded machine (every processor of the process is interrupted): the blocks go on
// meanwhile and wait only while that thread holds the lock. It still excludes them then.
TEST(ZpAudioPlugin, BlocksGoOnWhileAnotherThreadFencesForTheProcessingLock)
{
    TestPlugin plugin;
    plugin.InitProcessing();
    ZpProcessingLock& lock = plugin.GetProcessingLock();
    std::atomic<int32_t> blocks{0};
    std::atomic<bool> stopAudio{false};
    std::atomic<bool> blockInsideHold{false};
    std::atomic<bool> holding{false};
    std::thread audio([&]() {
        Buffers in(2, 64), out(2, 64);
        while (!stopAudio.load())
        {
            // Inside the hold when it was held from before the block's start to after its end (a
            // block that ended just before the hold began sees it only afterwards).
            const bool heldBefore = holding.load();
            plugin.ProcessAudio(in.pointers, out.pointers, 64);
            if (heldBefore && holding.load())
                blockInsideHold.store(true);
            blocks.fetch_add(1);
        }
    });
    while (blocks.load() < 10)
        std::this_thread::yield();
    sFencesEntered.store(0);
    sFenceOpen.store(false);
    lock.SetFence(GatedFence);
    std::thread editor([&]() {
        ZpLockGuard guard(lock, -1);
        holding.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        holding.store(false);
    });
    while (sFencesEntered.load() == 0)
        std::this_thread::yield();
    const int32_t before = blocks.load();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (blocks.load() < before + 50 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    EXPECT_GE(blocks.load(), before + 50) << "the blocks waited for the other thread's fence";
    sFenceOpen.store(true);
    editor.join();
    stopAudio.store(true);
    audio.join();
    EXPECT_FALSE(blockInsideHold.load()) << "a block ran while the other thread held the lock";
    EXPECT_EQ(lock.Lock(0), 0) << "free again";
    lock.Unlock();
    lock.SetFence(ZpProcessWideFence);
}

// A thread that waits for the processing lock while a block runs gets it when that block ends,
// also when no further block comes to wake it; it is the same lock a second time on its own thread.
TEST(ZpAudioPlugin, WaitingForTheProcessingLockEndsWithTheBlock)
{
    class SlowPlugin : public TestPlugin
    {
    public:
        void Process(float** inputs, float** outputs, int32_t count) override
        {
            mInside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            TestPlugin::Process(inputs, outputs, count);
            mLeft = true;
        }
        std::atomic<bool> mInside{false};
        std::atomic<bool> mLeft{false};
    } plugin;
    plugin.InitProcessing();
    std::thread audio([&]() {
        Buffers in(2, 64), out(2, 64);
        plugin.ProcessAudio(in.pointers, out.pointers, 64);
    });
    while (!plugin.mInside.load())
        std::this_thread::yield();
    EXPECT_EQ(plugin.GetProcessingLock().Lock(0), 1) << "held by the block";
    {
        ZpLockGuard outer(plugin.GetProcessingLock(), -1);
        EXPECT_TRUE(plugin.mLeft.load());
        ZpLockGuard inner(plugin.GetProcessingLock(), -1);
    }
    audio.join();
    EXPECT_EQ(plugin.GetProcessingLock().Lock(0), 0);
    plugin.GetProcessingLock().Unlock();
}

#if !defined(_WIN32)
namespace {

// A thread stopped where it stands, as a scheduler that puts it aside leaves it: in a signal
// handler that waits until the test lets it go.
sem_t sParkedRelease;
std::atomic<bool> sParked{false};
void Park(int)
{
    sParked.store(true);
    while (sem_wait(&sParkedRelease) != 0)
    {
    }
}

std::atomic<int32_t> sFencesRun{0};
void CountedFence()
{
    sFencesRun.fetch_add(1);
    ZpProcessWideFence();
}

} // namespace

// A thread that waits for the processing lock while a block runs holds up no later block when the
// scheduler puts it aside in its wait: it takes the lock only between blocks.
TEST(ZpAudioPlugin, AWaiterPutAsideHoldsUpNoLaterBlock)
{
    TestPlugin plugin;
    plugin.InitProcessing();
    ZpProcessingLock& lock = plugin.GetProcessingLock();
    std::atomic<bool> gate{true}, inside{false}, second{false}, secondDone{false};
    plugin.mDuringBlock = [&]() {
        if (inside.exchange(true))
            return; // only the first block waits
        while (gate.load())
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    };
    std::thread audio([&]() {
        Buffers in(2, 64), out(2, 64);
        plugin.ProcessAudio(in.pointers, out.pointers, 64);
        while (!second.load())
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        plugin.ProcessAudio(in.pointers, out.pointers, 64);
        secondDone.store(true);
    });
    while (!inside.load())
        std::this_thread::yield();
    sFencesRun.store(0);
    lock.SetFence(CountedFence);
    std::atomic<bool> got{false};
    std::thread waiter([&]() {
        ZpLockGuard guard(lock, -1);
        got.store(true);
    });
    // Well into its wait (its first tries and beyond), then stopped.
    while (sFencesRun.load() == 0)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(sem_init(&sParkedRelease, 0, 0), 0);
    sParked.store(false);
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = Park;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR2, &action, &previous), 0);
    pthread_kill(waiter.native_handle(), SIGUSR2);
    while (!sParked.load())
        std::this_thread::yield();
    // The block ends, and the next one comes while the waiter stands still.
    gate.store(false);
    second.store(true);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!secondDone.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    EXPECT_TRUE(secondDone.load()) << "the next block waited for the waiter put aside";
    EXPECT_FALSE(got.load());
    sem_post(&sParkedRelease);
    waiter.join();
    audio.join();
    sigaction(SIGUSR2, &previous, nullptr);
    sem_destroy(&sParkedRelease);
    EXPECT_TRUE(got.load()) << "the waiter has the lock once it runs again";
    EXPECT_EQ(lock.Lock(0), 0) << "free again";
    lock.Unlock();
    lock.SetFence(ZpProcessWideFence);
}
#endif
