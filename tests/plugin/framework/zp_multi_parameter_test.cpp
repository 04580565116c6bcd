// Multi-parameters, MIDI mappings, active presets and slots over processed blocks of the test
// product.
#include "plugin/framework/zp_audio_thread.h"
#include "plugin/framework/zp_maker_plugin.h"
#include "plugin/framework/zp_multi_parameter.h"

#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "io/zp_xml_item.h"
#include "io/zp_xml_serializer.h"
#include "tests/plugin/test_product/zp_test_product.h"
#include "tests/support/zp_app_data_folder.h"
#include "tests/support/zp_counting_hooks.h"
#include "tests/support/zp_processing_lock_probes.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::unique_ptr<ZpZephaneAudioEffectPlugin> MakePlugin()
{
    auto plugin =
        std::make_unique<ZpZephaneAudioEffectPlugin>("ZpTestProduct", &ZpTestProductAudioEffectPluginInterface);
    // A plug-in is ready for the tests after this call. The list of active presets is read by the
    // time it returns, so a test that needs a list writes the file before it calls MakePlugin().
    plugin->Initialize("Zephane", 450, 300);
    return plugin;
}

// Processes blocks of count samples of a constant.
void Process(ZpAudioPlugin& plugin, int32_t count, float value = 0.5f)
{
    std::vector<float> left(static_cast<size_t>(count), value), right(left), outLeft(left), outRight(left);
    // Two of the 128 entries are set; the rest are null, as the initialiser leaves them.
    float* inputs[128] = {left.data(), right.data()};
    float* outputs[128] = {outLeft.data(), outRight.data()};
    plugin.ProcessAudio(inputs, outputs, count);
}

void Midi(ZpAudioPlugin& plugin, uint8_t status, uint8_t a, uint8_t b)
{
    // The length is fixed at three bytes. Messages of two bytes, such as a program change, pass a
    // filler as the last one.
    const uint8_t bytes[3] = {status, a, b};
    plugin.HostMIDIEvent(0, bytes);
}

bool LoadText(ZpAudioEffectPluginToAudioPluginAdapter& plugin, const std::string& text)
{
    // False means that the text didn't parse. A document that parses but holds numbers out of
    // range still gives true, and the loaded values have to be checked apart.
    ZpSettingsDocument document;
    if (!document.Load(reinterpret_cast<const uint8_t*>(text.data()), text.size()))
        return false;
    // The second argument of Store() is the direction: true writes the plug-in's state into the
    // document, false loads the document into the plug-in.
    plugin.Store(document, false);
    return true;
}

// The parameter values of every index.
std::vector<double> Values(ZpAudioPlugin& plugin)
{
    std::vector<double> values;
    for (int32_t i = 0; i < plugin.GetParameterCount(); i++)
        values.push_back(plugin.GetParameter(i));
    return values;
}

} // namespace

TEST(ZpMapRangeValue, ModesMapPositionsAsDocumented)
{
    struct Case
    {
        int32_t mode;
        double centre, end, range;
        bool invert;
        // The position p runs from -1 to 1. Up only with 0.7 and range 0.5 would end at 1.2 and is
        // limited to 1.0; down only with 0.2 and range 0.5 would end at -0.3 and is limited to
        // 0.0. An inverted interval starts at its end value, so p = -1 gives 0.9. A mode the
        // function doesn't know, here 9, gives the centre.
        double p, expected;
    } cases[] = {
        // Up and down, 0.8 with range 1: the swing is limited to 0.2 by the upper end.
        {kZpRangeUpAndDown, 0.8, 0.0, 1.0, false, -1.0, 0.6},
        {kZpRangeUpAndDown, 0.8, 0.0, 1.0, false, 0.0, 0.8},
        {kZpRangeUpAndDown, 0.8, 0.0, 1.0, false, 1.0, 1.0},
        // Full range, 0.9 with range 0.5: the centre moves to 0.75.
        {kZpRangeFullRange, 0.9, 0.0, 0.5, false, -1.0, 0.5},
        {kZpRangeFullRange, 0.9, 0.0, 0.5, false, 1.0, 1.0},
        {kZpRangeUpOnly, 0.7, 0.0, 0.5, false, -1.0, 0.7},
        {kZpRangeUpOnly, 0.7, 0.0, 0.5, false, 1.0, 1.0},
        {kZpRangeDownOnly, 0.2, 0.0, 0.5, false, -1.0, 0.2},
        {kZpRangeDownOnly, 0.2, 0.0, 0.5, false, 1.0, 0.0},
        {kZpRangeInterval, 0.2, 0.9, 1.0, true, -1.0, 0.9},
        {kZpRangeInterval, 0.2, 0.9, 1.0, true, 1.0, 0.2},
        {9, 0.3, 0.9, 1.0, false, 1.0, 0.3},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ZpMapRangeValue(c.p, c.centre, c.end, c.range, c.mode, c.invert), c.expected, 1e-12)
            << c.mode << " " << c.p;
}

TEST(ZpMultiParameter, ApplyHonoursEnabledAndUnresolvedLinksChangeNothing)
{
    auto plugin = MakePlugin();
    const int32_t pan = plugin->FindParameterIndex("Pan");
    const int32_t multi = plugin->FindParameterIndex("MultiParameter 1");
    ASSERT_GE(pan, 0);
    ASSERT_GE(multi, 0);
    ZpMultiParameter& mp = plugin->GetMultiParameter(0);
    ZpMultiParameterItem& link = mp.GetLink(0);
    link.mKey = "Pan";
    link.mValue.mReal.mValue = 0.8;
    link.mRange.mReal.mValue = 1.0;
    link.mRangeMode = kZpRangeUpAndDown;
    // The key is a name; this call turns it into the parameter index that the multi-parameter
    // uses. It has to run again after each change of a key.
    mp.ResolveKeys(false);
    ASSERT_EQ(link.mParameterIndex, pan);
    const double before = plugin->GetParameter(pan);

    // Not enabled: moving the multi-parameter moves nothing.
    plugin->SetParameter(multi, 0.0);
    EXPECT_DOUBLE_EQ(plugin->GetParameter(pan), before);
    mp.mEnabled.mBoolean.mValue = 1;
    struct Case
    {
        // The multi-parameter's 0 .. 1 becomes the position -1 .. 1, so x = 0 is p = -1. With the
        // value 0.8 and range 1 the swing is 0.2, which gives 0.6, 0.8 and 1.0.
        double x, expected;
    } cases[] = {{0.0, 0.6}, {0.5, 0.8}, {1.0, 1.0}};
    for (const Case& c : cases)
    {
        plugin->SetParameter(multi, c.x);
        EXPECT_NEAR(plugin->GetParameter(pan), c.expected, 1e-9) << c.x;
    }

    // A key that names no parameter keeps index -1 and changes nothing.
    link.mKey = "No such parameter";
    mp.ResolveKeys(false);
    EXPECT_EQ(link.mParameterIndex, -1);
    const std::vector<double> values = Values(*plugin);
    plugin->SetParameter(multi, 0.25);
    std::vector<double> after = Values(*plugin);
    // The multi-parameter's own value did move to 0.25. Its entry is put back before the
    // comparison, so that the lists differ only if another parameter moved.
    after[static_cast<size_t>(multi)] = values[static_cast<size_t>(multi)];
    EXPECT_EQ(after, values);
}

TEST(ZpMultiParameter, SecondLinkWithFirstRangeKeepsItsOwnInvert)
{
    auto plugin = MakePlugin();
    // GetMultiParameter() counts from 0 and the parameter names from 1, so index 1 is
    // "MultiParameter 2".
    ZpMultiParameter& mp = plugin->GetMultiParameter(1);
    mp.mEnabled.mBoolean.mValue = 1;
    ZpMultiParameterItem& first = mp.GetLink(0);
    first.mKey = "Pan";
    first.mValue.mReal.mValue = 0.25;
    first.mMaxValue.mReal.mValue = 0.75;
    first.mRangeMode = kZpRangeInterval;
    ZpMultiParameterItem& second = mp.AddLink();
    second.mKey = "Gain";
    // The second link takes the interval 0.25 .. 0.75 from the first one but applies its own
    // inversion. At the value 1.0 the first link ends at 0.75 and the second, running the other
    // way, at 0.25.
    second.mUseFirstRange = true;
    second.mInvert = true;
    mp.ResolveKeys(false);
    plugin->SetParameter(plugin->FindParameterIndex("MultiParameter 2"), 1.0);
    EXPECT_NEAR(plugin->GetParameter(plugin->FindParameterIndex("Pan")), 0.75, 1e-9);
    EXPECT_NEAR(plugin->GetParameter(plugin->FindParameterIndex("Gain")), 0.25, 1e-9);
}

TEST(ZpMultiParameter, SwitchAndTriggerTimingOverProcessedBlocks)
{
    // Switch time 1 s at 44100 Hz in sub-blocks of 32 samples: the position reaches its end in the
    // 1379th sub-block (1378 x 32 < 44100 <= 1379 x 32).
    struct Step
    {
        double hostValue;          // -1: none
        int32_t blocksToEnd;       // sub-blocks until switching stops
        double positionAfter;      // switch position then
        double panAfter;           // the linked parameter then
    };
    struct Case
    {
        int32_t mode;
        std::vector<Step> steps;
    } cases[] = {
        {ZpMultiParameter::kSwitch, {{1.0, 1379, 1.0, 1.0}, {0.0, 1379, 0.0, 0.0}}},
        // A trigger rises and falls back over the same time, then stops.
        {ZpMultiParameter::kTrigger, {{1.0, 2 * 1379, 0.0, 0.0}}},
    };
    for (const Case& c : cases)
    {
        auto plugin = MakePlugin();
        // 44100 / 32 = 1378.125, which is where the 1379 sub-blocks of the table come from. The
        // switch time is left at its default, so a change of that default changes the counts.
        plugin->SetSampleRate(44100);
        plugin->SetMaxBlockSize(512);
        ZpMultiParameter& mp = plugin->GetMultiParameter(0);
        mp.mEnabled.mBoolean.mValue = 1;
        mp.mMode = c.mode;
        mp.GetLink(0).mKey = "Pan";
        mp.GetLink(0).mValue.mReal.mValue = 0.0;
        mp.GetLink(0).mMaxValue.mReal.mValue = 1.0;
        mp.GetLink(0).mRangeMode = kZpRangeInterval;
        mp.ResolveKeys(false);
        const int32_t multi = plugin->FindParameterIndex("MultiParameter 1");
        const int32_t pan = plugin->FindParameterIndex("Pan");
        for (const Step& step : c.steps)
        {
            plugin->SetParameter(multi, step.hostValue);
            int32_t blocks = 0;
            // At least one block is processed before IsSwitching() is asked. The limit of 10000
            // blocks ends the loop if the switching never stops; the check of the count then fails
            // instead of the test hanging.
            do
            {
                Process(*plugin, 32);
                blocks++;
                if (blocks == 1 && c.mode == ZpMultiParameter::kTrigger)
                {
                    EXPECT_EQ(plugin->GetParameter(multi), 0.0) << "a trigger's host value returns to 0";
                }
            } while (mp.IsSwitching() && blocks < 10000);
            EXPECT_EQ(blocks, step.blocksToEnd) << c.mode;
            // A switch stays where the host's value sent it, at 1.0 and then at 0.0. A trigger is
            // back at 0.0 after 2758 sub-blocks, up and down, and takes the linked parameter with
            // it.
            EXPECT_DOUBLE_EQ(mp.GetSwitchPosition(), step.positionAfter);
            EXPECT_NEAR(plugin->GetParameter(pan), step.panAfter, 1e-9);
        }
    }
}

// A host's stereo shape takes the pipeline's short road for the usual block; without host channel
// counts the same plug-in takes the general road. Both give the same outputs and parameter values
// block after block while multi-parameters switch, host writes ramp, and a controller moves Gain
// with events past the block's end and events that waited for the processing lock.
TEST(ZpMultiParameter, TheUsualBlockGivesWhatTheGeneralRoadGives)
{
    struct Case
    {
        const char* what;
        int32_t mode;
        bool hostWrites;
        bool lateEvents;
        int32_t block;
    } cases[] = {
        {"switch", ZpMultiParameter::kSwitch, false, false, 256},
        {"trigger", ZpMultiParameter::kTrigger, false, false, 256},
        {"host writes ramp", ZpMultiParameter::kNormal, true, false, 256},
        {"events past the block", ZpMultiParameter::kNormal, false, true, 256},
        {"short blocks, all at once", ZpMultiParameter::kSwitch, true, true, 24},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<ZpZephaneAudioEffectPlugin> plugins[2] = {MakePlugin(), MakePlugin()};
        for (auto& plugin : plugins)
        {
            plugin->SetSampleRate(44100);
            plugin->SetMaxBlockSize(512);
            plugin->SetChannelCounts(2, 2);
            ZpMultiParameter& mp = plugin->GetMultiParameter(0);
            mp.mEnabled.mBoolean.mValue = 1;
            mp.mMode = c.mode;
            // 0.02 s are 882 samples at 44100 Hz, so with blocks of 256 the switch ends within the
            // fourth block.
            mp.mSwitchTime.mReal.mValue = 0.02;
            mp.GetLink(0).mKey = "Pan";
            mp.GetLink(0).mValue.mReal.mValue = 0.0;
            mp.GetLink(0).mMaxValue.mReal.mValue = 1.0;
            mp.GetLink(0).mRangeMode = kZpRangeInterval;
            mp.ResolveKeys(false);
            // Controller 21 drives Gain through entry 5, apart from the multi-parameter, whose
            // link moves Pan.
            ZpControllerMapping& mapping = plugin->mControllers[5];
            mapping.mEnabled = true;
            mapping.mKey = "Gain";
            mapping.ResolveKey();
            mapping.mController = 21;
        }
        plugins[1]->mHostInputChannels = -1; // the same shape, unknown to the short road
        const int32_t multi = plugins[0]->FindParameterIndex("MultiParameter 1");
        const int32_t gain = plugins[0]->FindParameterIndex("Gain");
        const int32_t pan = plugins[0]->FindParameterIndex("Pan");
        std::set<double> pans, gains;
        std::vector<float> out[2][2];
        for (int32_t b = 0; b < 60; b++)
        {
            std::vector<float> left(static_cast<size_t>(c.block)), right(left);
            for (int32_t i = 0; i < c.block; i++)
            {
                // The phase counts on over the blocks, so the input has no jumps at their borders
                // and both plug-ins get the same samples.
                left[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.01 * (b * c.block + i)));
                right[static_cast<size_t>(i)] = static_cast<float>(std::cos(0.013 * (b * c.block + i)));
            }
            for (int32_t p = 0; p < 2; p++)
            {
                ZpZephaneAudioEffectPlugin& plugin = *plugins[p];
                // The value alternates between 1.0 and 0.0 every 20 blocks. With blocks of 24 that
                // is 480 samples, less than the 882 a switch needs, so the last case turns round
                // while the switch is still moving.
                if (c.mode != ZpMultiParameter::kNormal && b % 20 == 0)
                    plugin.SetParameter(multi, b % 40 == 0 ? 1.0 : 0.0);
                if (c.hostWrites && b % 3 == 0)
                    plugin.SetParameter(gain, 0.2 + 0.1 * (b % 7));
                // The data byte takes the eleven values 20, 29 and so on up to 110, which stay
                // within the seven bits of MIDI data.
                const uint8_t bytes[3] = {0xB0, 21, static_cast<uint8_t>(20 + 9 * (b % 11))};
                if (c.lateEvents && b % 4 == 1)
                    plugin.HostMIDIEvent(1 << 20, bytes); // past any block: after this one
                if (c.lateEvents && b % 4 == 3)
                {
                    // Sent while another thread holds the processing lock: it waits for the block
                    // and arrives before it.
                    std::atomic<bool> held{false}, sent{false};
                    // The two flags fix the order: the lock is held before the event is sent and
                    // let go only after it was sent. HostMIDIEvent() must therefore return without
                    // waiting for the lock, as waiting would stop both threads for good.
                    std::thread holder([&] {
                        plugin.GetProcessingLock().Lock(-1);
                        held = true;
                        while (!sent)
                            std::this_thread::yield();
                        plugin.GetProcessingLock().Unlock();
                    });
                    while (!held)
                        std::this_thread::yield();
                    plugin.HostMIDIEvent(10, bytes);
                    sent = true;
                    holder.join();
                }
                // The outputs start at 9, so samples that one road left unwritten would show up as
                // a difference from the other one.
                out[p][0].assign(static_cast<size_t>(c.block), 9.0f);
                out[p][1] = out[p][0];
                float* inputs[128] = {left.data(), right.data()};
                float* outputs[128] = {out[p][0].data(), out[p][1].data()};
                plugin.ProcessAudio(inputs, outputs, c.block);
            }
            // Compared exactly, without a tolerance. These assertions end the test at the first
            // block that differs, since the later blocks would only repeat the difference.
            ASSERT_EQ(out[0][0], out[1][0]) << c.what << ", block " << b;
            ASSERT_EQ(out[0][1], out[1][1]) << c.what << ", block " << b;
            ASSERT_EQ(Values(*plugins[0]), Values(*plugins[1])) << c.what << ", block " << b;
            pans.insert(plugins[0]->GetParameter(pan));
            gains.insert(plugins[0]->GetParameter(gain));
        }
        // The case moved what it names through many values.
        EXPECT_GE(pans.size(), c.mode != ZpMultiParameter::kNormal ? 5u : 1u) << c.what;
        // Guards against a case that compares two plug-ins standing still: Gain has to have shown
        // at least five values where host writes or late events are meant to move it.
        EXPECT_GE(gains.size(), c.hostWrites || c.lateEvents ? 5u : 1u) << c.what;
    }
}

// The multi-parameter lock is one per instance: while another thread holds one instance's (its
// editor, a load), another instance's audio thread applies its multi-parameter at once, and the
// held instance's apply waits for its next block (pending) rather than block the audio thread.
TEST(ZpMultiParameter, AnotherInstancesLockNeverHoldsUpTheAudioThread)
{
    std::unique_ptr<ZpZephaneAudioEffectPlugin> plugins[2] = {MakePlugin(), MakePlugin()};
    const int32_t pan = plugins[0]->FindParameterIndex("Pan");
    ASSERT_GE(pan, 0);
    for (auto& plugin : plugins)
    {
        ZpMultiParameter& mp = plugin->GetMultiParameter(0);
        mp.GetLink(0).mKey = "Pan";
        // With the full range and range 1 the centre moves to 0.5 whatever it was, so Pan simply
        // follows the multi-parameter: 0.9 gives 0.9.
        mp.GetLink(0).mRange.mReal.mValue = 1.0;
        mp.GetLink(0).mRangeMode = kZpRangeFullRange;
        mp.ResolveKeys(false);
        mp.mEnabled.mBoolean.mValue = 1;
    }
    EXPECT_NE(&plugins[0]->GetMultiParameterLock(), &plugins[1]->GetMultiParameterLock());
    std::atomic<bool> held{false}, done{false};
    // Holds the first plug-in's lock over both rounds of Apply() below; done is set only after the
    // checks.
    std::thread holder([&] {
        plugins[0]->GetMultiParameter(0).GetLock().Lock(-1);
        held = true;
        while (!done)
            std::this_thread::yield();
        plugins[0]->GetMultiParameter(0).GetLock().Unlock();
    });
    while (!held)
        std::this_thread::yield();
    for (double x : {0.2, 0.9})
        for (auto& plugin : plugins)
        {
            // Marks the test's thread as an audio thread for the length of this scope. Apply()
            // then has to leave a held lock alone; if it waited here the test would hang, because
            // the holder lets go only after this loop.
            const ZpAudioThreadScope audio;
            // Writes the value directly and calls Apply() itself, so that no other path through
            // the plug-in takes part.
            plugin->GetMultiParameter(0).mValue.mReal.mValue = x;
            plugin->GetMultiParameter(0).Apply(false);
        }
    EXPECT_FALSE(plugins[1]->GetMultiParameter(0).HasPendingApply());
    EXPECT_NEAR(plugins[1]->GetParameter(pan), 0.9, 1e-9);
    // The second value was set while the first was still pending. What the next block applies is
    // the latest one, 0.9, and not 0.2.
    EXPECT_TRUE(plugins[0]->GetMultiParameter(0).HasPendingApply());
    done = true;
    holder.join();
    // Its next block applies it.
    Process(*plugins[0], 64);
    EXPECT_FALSE(plugins[0]->GetMultiParameter(0).HasPendingApply());
    EXPECT_NEAR(plugins[0]->GetParameter(pan), 0.9, 1e-9);
}

// Blocks skip the ramp preparation while no ramped value moved: a host write ends that at once,
// a write of the value it has does not.
TEST(ZpMultiParameter, RampsWakeOnAHostWriteOnly)
{
    auto plugin = MakePlugin();
    plugin->SetChannelCounts(2, 2);
    const int32_t gain = plugin->FindParameterIndex("Gain");
    plugin->SetParameter(gain, 0.25);
    for (int32_t b = 0; b < 4; b++)
        Process(*plugin, 256);
    // Four blocks are enough for the ramp to 0.25 to end, so the checks that follow start from an
    // idle state.
    EXPECT_TRUE(plugin->InterpolationIdle());
    plugin->SetParameter(gain, 0.25);
    EXPECT_TRUE(plugin->InterpolationIdle()) << "the same value";
    plugin->SetParameter(gain, 0.75);
    EXPECT_FALSE(plugin->InterpolationIdle()) << "a new value";
    Process(*plugin, 256);
    Process(*plugin, 256);
    // Two blocks of 256 samples are enough for the ramp from 0.25 to 0.75.
    EXPECT_TRUE(plugin->InterpolationIdle()) << "the ramp ended";
    EXPECT_DOUBLE_EQ(plugin->GetParameter(gain), 0.75);
}

TEST(ZpMultiParameter, TriggerDuringTheFallRisesAgainFromThere)
{
    auto plugin = MakePlugin();
    ZpMultiParameter& mp = plugin->GetMultiParameter(0);
    mp.mMode = ZpMultiParameter::kTrigger;
    const int32_t multi = plugin->FindParameterIndex("MultiParameter 1");
    plugin->SetParameter(multi, 1.0);
    // 1379 blocks bring the trigger to its top and 300 more let it fall for 9600 samples. At 44100
    // Hz and 1 s that is about 0.22, leaving the position near 0.78.
    for (int i = 0; i < 1379 + 300; i++)
        Process(*plugin, 32);
    const double falling = mp.GetSwitchPosition();
    EXPECT_LT(falling, 1.0);
    EXPECT_GT(falling, 0.5);
    plugin->SetParameter(multi, 1.0);
    Process(*plugin, 32);
    // One block moves the position by less than a thousandth, so a trigger that started again from
    // 0 would be far below the old position and fail here.
    EXPECT_GT(mp.GetSwitchPosition(), falling);
}

TEST(ZpMultiParameter, RecordingLinksTheMovedIntervalAndSurvivesTheDocument)
{
    auto plugin = MakePlugin();
    ZpMultiParameter& mp = plugin->GetMultiParameter(2);
    const int32_t pan = plugin->FindParameterIndex("Pan");
    mp.SetRecording(true);
    // The order matters: the last value, 0.4, lies between the other two and must not become an
    // end of the interval. The lowest and highest values make 0.3 .. 0.6.
    for (double v : {0.3, 0.6, 0.4})
        plugin->SendAutomation(pan, v);
    mp.SetRecording(false);
    // A new multi-parameter already has one link, so the recorded one is added behind it at index
    // 1.
    ASSERT_EQ(mp.GetLinkCount(), 2);
    ZpMultiParameterItem& link = mp.GetLink(1);
    EXPECT_EQ(link.mParameterIndex, pan);
    EXPECT_EQ(link.mKey.ToUTF8String(), "Pan");
    EXPECT_EQ(link.mRangeMode, kZpRangeInterval);
    EXPECT_DOUBLE_EQ(link.mValue.mReal.mValue, 0.3);
    EXPECT_DOUBLE_EQ(link.mMaxValue.mReal.mValue, 0.6);
    // Checked with a tolerance, because 0.6 - 0.3 is not exactly 0.3 in floating point.
    EXPECT_NEAR(link.mRange.mReal.mValue, 0.3, 1e-15);

    ZpSettingsDocument document;
    plugin->Store(document, true);
    auto other = MakePlugin();
    // Loads the document into a second plug-in. The link's index there has to come from resolving
    // the stored key anew.
    other->Store(document, false);
    ASSERT_EQ(other->GetMultiParameter(2).GetLinkCount(), 2);
    EXPECT_EQ(other->GetMultiParameter(2).GetLink(1).mParameterIndex, pan);
    EXPECT_NEAR(other->GetMultiParameter(2).GetLink(1).mMaxValue.mReal.mValue, 0.6, 1e-12);
}

// A multi-parameter's links loaded from a document (a state or a preset loaded on a host's
// thread): the links' keys are looked up before the processing lock is taken, one that names a
// parameter as well as one that names none (looked up among the earlier keys too), so nothing
// allocates under the lock the audio thread waits for; the keys resolve as before.
TEST(ZpMultiParameter, LoadingLinksAllocatesNothingUnderTheProcessingLock)
{
    auto plugin = MakePlugin();
    ZpMultiParameter& mp = plugin->GetMultiParameter(1);
    const int32_t pan = plugin->FindParameterIndex("Pan");
    ASSERT_GE(pan, 0);
    ZpXmlItem element("MultiParameter");
    element.AddSubItem("Parameter")->SetAttribute("ParameterName", "Pan");
    element.AddSubItem("Parameter")->SetAttribute("ParameterName", "Nobody's parameter");
    // Starts at -1, a number of allocations that can't occur, so the check below can't pass
    // without a real count.
    int64_t under = -1;
    {
        ZpAllocationsUnderLock count(plugin->GetProcessingLock());
        // False makes the serializer read from the element, the same direction as in Store().
        ZpXmlSerializer serializer(false, &element);
        mp.Serialize(serializer);
        under = count.GetCount();
    }
    EXPECT_EQ(under, 0);
    // The links of the element replace the one link a new multi-parameter has; added to it they
    // would make three.
    ASSERT_EQ(mp.GetLinkCount(), 2);
    EXPECT_EQ(mp.GetLink(0).mParameterIndex, pan);
    EXPECT_EQ(mp.GetLink(1).mParameterIndex, -1);
}

TEST(ZpMultiParameter, ValueTextsByFirstParameterParseBack)
{
    auto plugin = MakePlugin();
    ZpMultiParameter& mp = plugin->GetMultiParameter(0);
    mp.mEnabled.mBoolean.mValue = 1;
    mp.mValueMode = ZpMultiParameter::kByFirstParameter;
    mp.GetLink(0).mKey = "Gain";
    mp.GetLink(0).mValue.mReal.mValue = 0.0;
    mp.GetLink(0).mMaxValue.mReal.mValue = 1.0;
    mp.GetLink(0).mRangeMode = kZpRangeInterval;
    mp.ResolveKeys(false);
    const int32_t multi = plugin->FindParameterIndex("MultiParameter 1");
    // The linked Gain runs over 48 dB with 0 dB in the middle, so 0.75 is (0.75 - 0.5) x 48 = +12
    // dB and 0.25 is -12 dB.
    EXPECT_EQ(plugin->GetParameterValueNameFrom01(multi, 0.75).ToUTF8String(), "+12.00 dB");
    EXPECT_NEAR(plugin->ParseParameterValueName(multi, "+12.00 dB"), 0.75, 1e-8);
    // Typing a text moves the value and the linked parameter.
    EXPECT_TRUE(mp.SetValueFromText("-12 dB"));
    EXPECT_NEAR(plugin->GetParameter(multi), 0.25, 1e-8);
    EXPECT_NEAR(plugin->GetParameter(plugin->FindParameterIndex("Gain")), 0.25, 1e-8);
    mp.mValueMode = ZpMultiParameter::kPercents;
    EXPECT_EQ(plugin->GetParameterValueNameFrom01(multi, 0.25).ToUTF8String(), "25.0%");

    // A first link that names its own multi-parameter reads in percents of the link's value, and
    // its texts parse back (a document may hold such a link).
    mp.mValueMode = ZpMultiParameter::kByFirstParameter;
    mp.GetLink(0).mKey = "MultiParameter 1";
    // The link names the parameter whose text is being asked for, so asking the linked parameter
    // for its text would lead back to the same question. In percents, 0.5 of the way from 0.2 to
    // 0.6 is 0.4, or "40.0%". Back again, "30" without a sign is 0.3, and (0.3 - 0.2) / 0.4 =
    // 0.25.
    mp.GetLink(0).mValue.mReal.mValue = 0.2;
    mp.GetLink(0).mMaxValue.mReal.mValue = 0.6;
    mp.ResolveKeys(false);
    ASSERT_EQ(mp.GetLink(0).mParameterIndex, multi);
    EXPECT_EQ(plugin->GetParameterValueNameFrom01(multi, 0.5).ToUTF8String(), "40.0%");
    EXPECT_NEAR(plugin->ParseParameterValueName(multi, "40.0%"), 0.5, 1e-8);
    EXPECT_NEAR(plugin->ParseParameterValueName(multi, "30"), 0.25, 1e-8);
}

TEST(ZpControllerMapping, ControllersDriveTheirParametersOverMidi)
{
    struct Case
    {
        const char* what;
        // Mapping channel 0 hears every channel; numbers from 1 up mean one channel, one higher
        // than the index in the status byte. Controllers 128 and 129 are no MIDI controller
        // numbers but stand for channel aftertouch and pitch bend.
        int32_t channel, controller, rangeMode;
        double value, maxValue;
        bool invert;
        std::vector<uint8_t> event; // status, data 1, data 2
        double expected;            // -1: unchanged
    } cases[] = {
        {"up only, bottom", 0, 7, kZpRangeUpOnly, 0.0, 1.0, false, {0xB0, 7, 0}, 0.0},
        {"up only, top", 0, 7, kZpRangeUpOnly, 0.0, 1.0, false, {0xB0, 7, 127}, 1.0},
        {"up only, middle", 0, 7, kZpRangeUpOnly, 0.0, 1.0, false, {0xB5, 7, 64}, 64.0 / 127.0},
        {"interval inverted, bottom", 0, 7, kZpRangeInterval, 0.25, 0.75, true, {0xB0, 7, 0}, 0.75},
        {"interval inverted, top", 0, 7, kZpRangeInterval, 0.25, 0.75, true, {0xB0, 7, 127}, 0.25},
        {"channel 3 hears channel index 2", 3, 7, kZpRangeUpOnly, 0.0, 1.0, false, {0xB2, 7, 127}, 1.0},
        {"channel 3 ignores channel index 3", 3, 7, kZpRangeUpOnly, 0.0, 1.0, false, {0xB3, 7, 127}, -1.0},
        {"other controller", 0, 7, kZpRangeUpOnly, 0.0, 1.0, false, {0xB0, 8, 127}, -1.0},
        {"pitch bend centre", 0, 129, kZpRangeUpOnly, 0.0, 1.0, false, {0xE0, 0, 64}, 0.5},
        {"channel aftertouch", 0, 128, kZpRangeUpOnly, 0.0, 1.0, false, {0xD0, 127, 0}, 1.0},
    };
    for (const Case& c : cases)
    {
        auto plugin = MakePlugin();
        const int32_t pan = plugin->FindParameterIndex("Pan");
        // The starting value 0.125 is none of the expected results, so a mapping that should stay
        // silent can be told from one that wrote a value.
        plugin->SetParameter(pan, 0.125);
        ZpControllerMapping& mapping = plugin->mControllers[5];
        mapping.mEnabled = true;
        mapping.mKey = "Pan";
        // Has to follow the change of the key, since the mapping finds its parameter by the
        // resolved index.
        mapping.ResolveKey();
        mapping.mChannel = c.channel;
        mapping.mController = c.controller;
        mapping.mRangeMode = c.rangeMode;
        mapping.mValue = c.value;
        mapping.mMaxValue = c.maxValue;
        mapping.mInvert = c.invert;
        Midi(*plugin, c.event[0], c.event[1], c.event[2]);
        EXPECT_NEAR(plugin->GetParameter(pan), c.expected < 0.0 ? 0.125 : c.expected, 1e-9) << c.what;
    }
}

TEST(ZpControllerMapping, LearnEventsWaitForTheEditorUpdate)
{
    auto plugin = MakePlugin();
    std::vector<std::pair<int32_t, int32_t>> learned;
    const std::thread::id gui = std::this_thread::get_id();
    // Runs within ProcessUpdate() and therefore on this thread. The check of the thread id would
    // fail if the audio thread called it directly.
    plugin->mOnLearn = [&](int32_t channel, int32_t controller) {
        EXPECT_EQ(std::this_thread::get_id(), gui);
        learned.emplace_back(channel, controller);
    };
    std::thread audio([&]() {
        Midi(*plugin, 0xB2, 74, 100);
        Midi(*plugin, 0xE0, 0, 64);
        Process(*plugin, 64);
    });
    audio.join();
    EXPECT_TRUE(learned.empty()) << "nothing reaches the editor from the audio thread";
    plugin->ProcessUpdate();
    // Channels are reported counting from 1: status 0xB2 gives 3 and 0xE0 gives 1. The events
    // arrive in the order they were played.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{3, 74}, {1, ZpControllerMapping::kPitchBend}};
    EXPECT_EQ(learned, expected);
    plugin->ProcessUpdate();
    // The first update emptied the queue, so a second one delivers nothing new.
    EXPECT_EQ(learned.size(), 2u);
}

TEST(ZpNoteControllerMapping, NotePitchInStandardTuningAndOldDocumentsAsBefore)
{
    // The logarithmic scale puts 20 Hz at 0 and 20000 Hz at 1, three decades apart. 440 Hz is
    // log10(22) / 3, about 0.447; on the linear scale it is 420 / 19980, about 0.021.
    const double log20 = std::log10(20.0);
    ZpNoteControllerMapping mapping;
    // Note 69 is 440 Hz; note 57 is an octave below.
    EXPECT_NEAR(mapping.GetValue(69, 0.0), (std::log10(440.0) - log20) / 3.0, 1e-12);
    EXPECT_NEAR(mapping.GetValue(57, 0.0), (std::log10(220.0) - log20) / 3.0, 1e-12);
    EXPECT_NEAR(mapping.GetValue(67, 2.0), mapping.GetValue(69, 0.0), 1e-12) << "bend adds semitones";
    mapping.mLogarithmic = false;
    EXPECT_NEAR(mapping.GetValue(69, 0.0), (440.0 - 20.0) / 19980.0, 1e-12);
    EXPECT_LT(ZpNoteControllerMapping().GetValue(0, 0.0) + 1.0, 1.0) << "below 20 Hz is passed on negative";

    // A document written before standard tuning (no "StandardPitch") reads note 60 as 523.2511 Hz.
    auto plugin = MakePlugin();
    ASSERT_TRUE(LoadText(*plugin, "<settings><NoteControllers><NoteController0 Enabled=\"1\" "
                                  "ParameterName=\"Pan\"/></NoteControllers></settings>"));
    // The missing attribute must load as false, although a new mapping has true. Otherwise old
    // documents would change their pitch.
    EXPECT_FALSE(plugin->mNoteControllers[0].mStandardPitch);
    EXPECT_NEAR(plugin->mNoteControllers[0].GetValue(60, 0.0), 0.4726, 1e-4);
    // Note 96 is three octaves above note 60, 8 x 523.2511 = 4186 Hz, which gives log10(209.3) /
    // 3, about 0.7736.
    EXPECT_NEAR(plugin->mNoteControllers[0].GetValue(96, 0.0), 0.7736, 1e-4);
    const int32_t pan = plugin->FindParameterIndex("Pan");
    ASSERT_EQ(plugin->mNoteControllers[0].mParameterIndex, pan);
    Midi(*plugin, 0x90, 60, 100);
    EXPECT_NEAR(plugin->GetParameter(pan), 0.4726, 1e-4);
    // The note-off uses another note than the note-on. Had it moved Pan, the value would now be
    // 0.7736.
    Midi(*plugin, 0x80, 96, 0);
    EXPECT_NEAR(plugin->GetParameter(pan), 0.4726, 1e-4) << "note-off moves nothing";

    // A fresh mapping stores its tuning, so the document reads back the same.
    auto fresh = MakePlugin();
    fresh->mNoteControllers[1].mEnabled = true;
    ZpSettingsDocument document;
    fresh->Store(document, true);
    auto other = MakePlugin();
    other->Store(document, false);
    EXPECT_TRUE(other->mNoteControllers[1].mStandardPitch);
}

TEST(ZpControllerMapping, MissingChildrenLoadTheTableDefaults)
{
    auto plugin = MakePlugin();
    // Gives all entries values that differ from the defaults, so that an entry the loading passes
    // over is noticed.
    for (ZpControllerMapping& mapping : plugin->mControllers)
    {
        mapping.mEnabled = true;
        mapping.mController = 50;
    }
    ASSERT_TRUE(LoadText(*plugin, "<settings><Controllers><Controller3 Enabled=\"1\" ParameterName=\"Gain\" "
                                  "Controller=\"9\"/></Controllers></settings>"));
    for (int32_t i = 0; i < 16; i++)
    {
        const ZpControllerMapping& m = plugin->mControllers[i];
        EXPECT_EQ(m.mEnabled, i == 3) << i;
        EXPECT_EQ(m.mController, i == 3 ? 9 : 1) << i;
        EXPECT_EQ(m.mRangeMode, kZpRangeUpOnly) << i;
        // Holds for entry 3 as well: an attribute that is missing from an entry the document does
        // have loads its default too.
        EXPECT_EQ(m.mMaxValue, 0.0) << i;
    }
    EXPECT_EQ(plugin->mControllers[3].mParameterIndex, plugin->FindParameterIndex("Gain"));
    EXPECT_EQ(plugin->mControllers[4].mParameterIndex, -1);
}

TEST(ZpAudioEffectPluginToAudioPluginAdapter, OutOfRangeAndNonFiniteNumbersFallBack)
{
    struct Case
    {
        const char* document;
        const char* what;
        // Each check gets the loaded plug-in and says whether the fallback is in place, so that
        // one loop can serve settings of quite different types.
        std::function<bool(ZpZephaneAudioEffectPlugin&)> check;
    };
    // Two rules meet in this table. Some numbers fall back to a default or keep the current state,
    // such as block size 0 to 256 or slot 9 to the current slot. Others are limited to their
    // range, such as the value 7 to 1.0, -3 to 0.0 and the switch time 1e9 to 60. NaN and infinity
    // take the default, as there is no nearest value for NaN.
    const Case cases[] = {
        {"<settings MaxLFOBlockSize=\"0\"/>", "block size 0", [](auto& p) { return p.mMaxLFOBlockSize == 256; }},
        {"<settings MaxLFOBlockSize=\"99999999999\"/>", "huge block size",
         [](auto& p) { return p.mMaxLFOBlockSize == 256; }},
        {"<settings MaxLFOBlockSize=\"nan\"/>", "block size NaN", [](auto& p) { return p.mMaxLFOBlockSize == 256; }},
        {"<settings PresetIndex=\"9\"/>", "slot 9 keeps the slot", [](auto& p) { return p.GetCurrentSlot() == 0; }},
        {"<settings PresetIndex=\"-1\"/>", "slot -1 keeps the slot", [](auto& p) { return p.GetCurrentSlot() == 0; }},
        {"<settings><Controllers><Controller0 Channel=\"99\" Controller=\"300\" FullRange=\"7\" Value=\"nan\" "
         "Range=\"inf\"/></Controllers></settings>",
         "controller numbers",
         [](auto& p) {
             const ZpControllerMapping& m = p.mControllers[0];
             return m.mChannel == 0 && m.mController == 1 && m.mRangeMode == kZpRangeUpOnly && m.mValue == 0.0 &&
                    m.mRange == 1.0;
         }},
        {"<settings><Controllers><Controller0 Value=\"7\" MaxValue=\"-3\"/></Controllers></settings>",
         "values within 0 .. 1",
         [](auto& p) { return p.mControllers[0].mValue == 1.0 && p.mControllers[0].mMaxValue == 0.0; }},
        {"<settings><MultiParameters><MultiParameter0 SwitchTime=\"1e9\" Value=\"nan\" DefaultValue=\"-inf\" "
         "Mode=\"Bogus\"><Parameter FullRange=\"-2\" Value=\"1e300\"/></MultiParameter0></MultiParameters></settings>",
         "multi-parameter numbers",
         [](auto& p) {
             ZpMultiParameter& m = p.GetMultiParameter(0);
             return m.mSwitchTime.mReal.mValue == 60.0 && m.mValue.mReal.mValue == 0.5 &&
                    m.mValue.mReal.mDefault == 0.5 && m.mMode == 0 && m.GetLink(0).mRangeMode == 0 &&
                    m.GetLink(0).mValue.mReal.mValue == 1.0;
         }},
        {"<settings><ActivePreset CurrentActivePreset=\"-4\"/></settings>", "active preset -4",
         [](auto& p) { return p.mCurrentActivePreset == 0 && !p.mEditFlag; }},
    };
    for (const Case& c : cases)
    {
        auto plugin = MakePlugin();
        ASSERT_TRUE(LoadText(*plugin, c.document)) << c.what;
        EXPECT_TRUE(c.check(*plugin)) << c.what;
        // Runs a block on the loaded settings, so that a number that got past the loading would
        // meet the code that uses it.
        Process(*plugin, 256);
    }
    auto plugin = MakePlugin();
    // The upsampling is read back from a stored document. It is limited to 1 .. 16, so 99 becomes
    // 16 and -3 becomes 1.
    ASSERT_TRUE(LoadText(*plugin, "<settings upsampling=\"99\"/>"));
    ZpSettingsDocument document;
    plugin->Store(document, true);
    EXPECT_EQ(document.GetInteger("upsampling", 0), 16);
    ASSERT_TRUE(LoadText(*plugin, "<settings upsampling=\"-3\"/>"));
    plugin->Store(document, true);
    EXPECT_EQ(document.GetInteger("upsampling", 0), 1);
}

namespace {

// The application-data folder of the test's own, and the list file in it.
class ActivePresetFixture : public ZpAppDataFolderFixture
{
protected:
    ActivePresetFixture()
        : ZpAppDataFolderFixture("zp_active_presets_")
    {
    }
    static std::string Hex(const std::string& bytes)
    {
        static const char* digits = "0123456789ABCDEF";
        std::string out;
        // Unsigned on purpose: a plain char can be negative from 0x80 up, and the shift would then
        // give a negative index into the digits. The byte 0x3C becomes "3C".
        for (unsigned char c : bytes)
        {
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        return out;
    }
    static std::string Deflate(const std::string& text)
    {
        // compressBound() gives the largest size the result can have. compress2() then writes the
        // real size into the same variable, and the text is cut to it below.
        uLongf size = compressBound(static_cast<uLong>(text.size()));
        std::string out(size, '\0');
        compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                  static_cast<uLong>(text.size()), 9);
        out.resize(size);
        return out;
    }
    void WriteList(const std::string& body)
    {
        const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><presets>" + body + "</presets>";
        // The file name starts with the product name that MakePlugin() passes, followed by
        // "presets.active". It has to be in the folder before the plug-in is made.
        Write(ZpJoinPath(mFolder, "ZpTestProductpresets.active"), text.c_str());
    }
};

} // namespace

TEST_F(ActivePresetFixture, WithoutTheFileNothingLoads)
{
    auto plugin = MakePlugin();
    EXPECT_TRUE(plugin->mActivePresets.empty());
    EXPECT_EQ(plugin->mCurrentActivePreset, 0);
    EXPECT_NEAR(plugin->GetParameter(0), 0.5, 1e-12);
}

TEST_F(ActivePresetFixture, TheCurrentEntryLoadsAndAnIndexBeyondTheListLoadsNothing)
{
    // Three forms of content: plain text in hexadecimal, compressed text in hexadecimal, and
    // letters that are no hexadecimal digits.
    WriteList("<preset Name=\"Plain\">" + Hex("<settings parameterGain=\"12\"/>") + "</preset>" +
              "<preset Name=\"Packed\">" + Hex(Deflate("<settings parameterGain=\"-12\"/>")) + "</preset>" +
              "<preset Name=\"Broken\">ZZ</preset>");
    auto plugin = MakePlugin();
    ASSERT_EQ(plugin->mActivePresets.size(), 3u);
    EXPECT_EQ(plugin->mActivePresets[1].mName.ToUTF8String(), "Packed");
    // The plug-in loaded this entry by itself while it was made. With 48 dB over the range, +12 dB
    // is 0.75.
    EXPECT_NEAR(plugin->GetParameter(0), 0.75, 1e-12) << "entry 0 is the starting state";
    EXPECT_FALSE(plugin->mEditFlag);
    // The active preset binds the multi-parameter's default mapping.
    EXPECT_TRUE(plugin->mControllers[0].mEnabled);
    EXPECT_EQ(plugin->mControllers[0].mKey.ToUTF8String(), "MultiParameter 1");
    EXPECT_EQ(plugin->mControllers[0].mParameterIndex, plugin->FindParameterIndex("MultiParameter 1"));

    // Setting the index loads nothing; it only tells LoadActivePreset() which entry to take.
    plugin->mCurrentActivePreset = 1;
    plugin->LoadActivePreset();
    EXPECT_NEAR(plugin->GetParameter(0), 0.25, 1e-12);
    EXPECT_EQ(plugin->mCurrentActivePreset, 1);

    // A document may name an entry the list no longer has: nothing loads and the index is 0.
    ASSERT_TRUE(LoadText(*plugin, "<settings parameterGain=\"6\"><ActivePreset CurrentActivePreset=\"7\"/></settings>"));
    // Loading a document takes over its index without a look at the list. The check against the
    // list's three entries happens in LoadActivePreset().
    EXPECT_EQ(plugin->mCurrentActivePreset, 7);
    plugin->LoadActivePreset();
    EXPECT_EQ(plugin->mCurrentActivePreset, 0);
    // 6 dB is 0.5 + 6 / 48 = 0.625, the document's own value. It stays, since neither entry 0 nor
    // another one was loaded in place of entry 7.
    EXPECT_NEAR(plugin->GetParameter(0), 0.625, 1e-12);

    // An entry that does not decode leaves the settings as they were.
    plugin->mCurrentActivePreset = 2;
    plugin->LoadActivePreset();
    EXPECT_NEAR(plugin->GetParameter(0), 0.625, 1e-12);
}

TEST(ZpZephaneAudioEffectPlugin, SlotsSwitchAndRestoreExactValues)
{
    auto plugin = MakePlugin();
    const int32_t gain = plugin->FindParameterIndex("Gain");
    plugin->SetParameter(gain, 0.2);
    plugin->AddAutomationPoint(gain, 0, 0.3); // a value moved only by automation
    Process(*plugin, 64);
    // Read back rather than taken as 0.3: the test wants the value the slot was left with, however
    // the automation point was applied in the block.
    const double slot0 = plugin->GetParameter(gain);
    // Selecting another slot saves the present values into the old slot and loads the new one, so
    // returning to slot 0 must give back exactly the value read above.
    plugin->SelectSlot(3);
    EXPECT_EQ(plugin->GetCurrentSlot(), 3);
    EXPECT_EQ(plugin->GetPreviousSlot(), 0);
    EXPECT_NEAR(plugin->GetParameter(gain), 0.5, 1e-12) << "slot 3 holds the starting state";
    plugin->SetParameter(gain, 0.9);
    plugin->SelectSlot(0);
    EXPECT_DOUBLE_EQ(plugin->GetParameter(gain), slot0);
    plugin->SelectSlot(3);
    EXPECT_DOUBLE_EQ(plugin->GetParameter(gain), plugin->GetParameter(gain));
    EXPECT_NEAR(plugin->GetParameter(gain), 0.9, 1e-12);
    // The same slot again neither saves nor loads.
    plugin->SetParameter(gain, 0.1);
    plugin->SelectSlot(3);
    EXPECT_NEAR(plugin->GetParameter(gain), 0.1, 1e-12);

    // Slots and the current index travel in the document; bypass does not change with a slot.
    ZpSettingsDocument document;
    plugin->Store(document, true);
    EXPECT_EQ(document.GetInteger("PresetIndex", -1), 3);
    // The current slot has no item of its own, as its values are the document's main settings. The
    // other slots travel as items such as "Preset0".
    EXPECT_EQ(document.GetRoot().FindSubItem("Preset3"), nullptr);
    EXPECT_NE(document.GetRoot().FindSubItem("Preset0"), nullptr);
    auto other = MakePlugin();
    other->Store(document, false);
    EXPECT_EQ(other->GetCurrentSlot(), 3);
    // Set after the loading, so that the switch to slot 0 is the one step that could clear it.
    other->mBypass = true;
    other->SelectSlot(0);
    // Slot 0 was not the current slot of the document, so this value comes from the stored item
    // and still has to match to the last bit.
    EXPECT_DOUBLE_EQ(other->GetParameter(gain), slot0);
    EXPECT_TRUE(other->mBypass.load());
}

TEST(ZpZephaneAudioEffectPlugin, ProgramChangesWaitForTheEditorUpdate)
{
    auto plugin = MakePlugin();
    struct Case
    {
        bool editorOpen;
        int32_t program;
        // Program 11 selects slot 3, 8 selects slot 0 and 13 selects slot 5. With the editor
        // closed the program change is ignored. The cases share one plug-in, so each starts from
        // the slot the one before it left.
        int32_t slotAfterUpdate;
    } cases[] = {{false, 11, 0}, {true, 11, 3}, {true, 8, 0}, {true, 13, 5}};
    for (const Case& c : cases)
    {
        plugin->SetEditorOpen(c.editorOpen);
        const int32_t before = plugin->GetCurrentSlot();
        std::thread audio([&]() {
            Midi(*plugin, 0xC0, static_cast<uint8_t>(c.program), 0);
            Process(*plugin, 64);
        });
        // The thread has ended before the slot is read, so a switch made by the audio thread would
        // be visible here.
        audio.join();
        EXPECT_EQ(plugin->GetCurrentSlot(), before) << "the audio thread switches nothing";
        plugin->ProcessUpdate();
        EXPECT_EQ(plugin->GetCurrentSlot(), c.slotAfterUpdate) << c.program;
    }
}

TEST(ZpAudioEffectPluginToAudioPluginAdapter, MetersReachTheEditorUpdateOnly)
{
    auto plugin = MakePlugin();
    int32_t deliveries = 0;
    ZpAudioEffectPluginToAudioPluginAdapter::MeterLevels last;
    plugin->mOnMeters = [&](const ZpAudioEffectPluginToAudioPluginAdapter::MeterLevels& levels) {
        deliveries++;
        last = levels;
    };
    Process(*plugin, 128, 0.5f);
    plugin->ProcessUpdate();
    EXPECT_EQ(deliveries, 0) << "no editor, no meters";
    // Levels of blocks processed before this call are not delivered; the count starts with the
    // open editor.
    plugin->SetEditorOpen(true);
    Process(*plugin, 128, 0.5f);
    Process(*plugin, 128, 0.25f);
    EXPECT_EQ(deliveries, 0);
    plugin->ProcessUpdate();
    ASSERT_EQ(deliveries, 1);
    EXPECT_EQ(last.mShown, 2);
    // The two blocks are gathered into one delivery with the highest level of both, 0.5, although
    // the later block had 0.25.
    EXPECT_FLOAT_EQ(last.mInputs[0], 0.5f);
    EXPECT_GT(last.mOutputs[0], 0.0f);
    // No block came since the last update, so there is nothing to deliver.
    plugin->ProcessUpdate();
    EXPECT_EQ(deliveries, 1);
}

namespace {

// A product with a "Dry/wet" parameter.
class DryWetProduct : public ZpAudioEffectPlugin
{
public:
    DryWetProduct()
    {
        ZpEffectParameter::SetupFloat(mRecords[0], "Dry/wet", "Dry/wet", "", 0.0, 100.0, 100.0);
        ZpEffectParameter::SetupFloat(mRecords[1], "Drive", "Drive", "", 0.0, 1.0, 0.0);
        // A section with a switch is a parameter too.
        mRecords[2].mKind = kZpParameterSection;
        mRecords[2].mName = mRecords[2].mKey = "Tone";
        // The section holds a pointer to the product's own byte: setting the parameter writes
        // through it, and the byte has to live as long as the record.
        mRecords[2].mSection = ZpEffectParameter::Section{&mToneOn, 1, 1, nullptr};
        // Sets the flags of all three records to this one value. The test of random settings
        // relies on it, since the records then lack the flag that allows variation.
        for (ZpEffectParameter& record : mRecords)
            record.mFlags = kZpParameterExposed;
        // The description points into this object, so the product must stay where it is while the
        // description is in use.
        mDescription.mRecords = mRecords;
        mDescription.mRecordCount = 3;
    }
    int32_t InitProcessing(int32_t, int32_t) override { return 0; }
    void ProcessAudio(ZpHostTimeInfo*, float**, float**, int32_t) override {}
    ZpEffectParameter mRecords[3];
    uint8_t mToneOn = 1;
};

intptr_t DryWetInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    return ZpProductInterface<DryWetProduct>(effect, code, arguments);
}

} // namespace

TEST(ZpZephaneAudioEffectPlugin, DryWetIsBoundToTheFirstControllerOnce)
{
    // Made without MakePlugin(), which is tied to the test product. The binding of Dry/wet is
    // already in place after Initialize().
    ZpZephaneAudioEffectPlugin plugin("DryWet", &DryWetInterface);
    plugin.Initialize("Zephane", 100, 100);
    const ZpControllerMapping& first = plugin.mControllers[0];
    EXPECT_TRUE(first.mEnabled);
    EXPECT_EQ(first.mParameterIndex, 0);
    EXPECT_EQ(first.mController, 1);
    // Sent on channel index 4: the bound mapping listens on every channel. The value 0 takes
    // Dry/wet from its default, the top of its range, to 0.0.
    Midi(plugin, 0xB4, 1, 0);
    EXPECT_NEAR(plugin.GetParameter(0), 0.0, 1e-12);
    // The test product has no such parameter: its first mapping stays off.
    auto other = MakePlugin();
    EXPECT_FALSE(other->mControllers[0].mEnabled);
    // A document that binds the first mapping keeps its binding.
    ASSERT_TRUE(LoadText(plugin, "<settings><Controllers><Controller0 Enabled=\"1\" ParameterName=\"Drive\" "
                                 "Controller=\"11\"/></Controllers></settings>"));
    // The mapping is already enabled with another parameter, and BindDryWet() leaves it alone.
    plugin.BindDryWet();
    EXPECT_EQ(plugin.mControllers[0].mParameterIndex, 1);
    EXPECT_EQ(plugin.mControllers[0].mController, 11);

    // The section's switch as a parameter.
    const int32_t tone = plugin.FindParameterIndex("Tone");
    ASSERT_EQ(tone, 2);
    EXPECT_EQ(plugin.GetParameterType(tone), kZpParameterBoolean);
    EXPECT_EQ(plugin.GetParameterValueName(tone).ToUTF8String(), "On");
    // A switch has two states, and 0.3 counts as off. The product's own byte is checked below, not
    // just the text.
    plugin.SetParameter(tone, 0.3);
    EXPECT_EQ(static_cast<DryWetProduct*>(plugin.GetProduct())->mToneOn, 0);
    EXPECT_EQ(plugin.GetParameterValueName(tone).ToUTF8String(), "Off");
    EXPECT_EQ(plugin.ParseParameterValueName(tone, "on"), 1.0);
}

// The default mappings put in place on the GUI thread while blocks deliver controllers on the
// audio thread: an active preset's mappings of the named multi-parameters, and the first mapping
// bound to Dry/wet again, are made aside and put in place under the processing lock (under
// ThreadSanitizer writes without it race with the blocks' reads), allocating nothing under it.
TEST_F(ActivePresetFixture, DefaultMappingsGoInPlaceBesideBlocks)
{
    ZpZephaneAudioEffectPlugin plugin("DryWet", &DryWetInterface);
    plugin.Initialize("Zephane", 100, 100);
    // The item's number counts from 0, so "MultiParameter1" is the multi-parameter whose parameter
    // is called "MultiParameter 2". It has a name here, and that is what earns it a mapping.
    const std::string document = "<settings><MultiParameters><MultiParameter1 Name=\"Second\"/></MultiParameters></settings>";
    plugin.mActivePresets.push_back({"Named", ZpString::FromText(Hex(document).c_str())});
    plugin.mCurrentActivePreset = 0;
    const int32_t second = plugin.FindParameterIndex("MultiParameter 2");
    ASSERT_GE(second, 0);
    // Opens the first mapping again, since BindDryWet() passes over an enabled one. It takes the
    // processing lock because the audio thread reads the mappings.
    auto unbind = [&]() {
        ZpLockGuard processing(plugin.GetProcessingLock(), -1);
        plugin.mControllers[0].mEnabled = false;
    };

    std::atomic<bool> stop{false};
    std::atomic<int32_t> blocks{0};
    std::thread audio([&]() {
        // Goes on until told to stop but for at least 100 rounds. Together with the loop below,
        // which waits for 100 blocks, this makes sure that the two threads really overlap.
        for (int32_t i = 0; !stop.load() || i < 100; i++)
        {
            Midi(plugin, 0xB0, 1, static_cast<uint8_t>(i % 128));
            // Controllers 1 and 21 are the ones the default mappings listen to, so the blocks read
            // just the entries that are being replaced.
            Midi(plugin, 0xB0, 21, static_cast<uint8_t>(i % 128));
            Midi(plugin, 0xE0, 0, static_cast<uint8_t>(i % 128));
            Process(plugin, 64);
            blocks++;
        }
    });
    for (int32_t i = 0; i < 100 || blocks.load() < 100; i++)
    {
        plugin.LoadActivePreset();
        unbind();
        plugin.BindDryWet();
    }
    stop = true;
    audio.join();

    int64_t under = -1;
    {
        // The audio thread has ended, so the allocations counted under the lock come from this
        // thread's calls alone.
        ZpAllocationsUnderLock count(plugin.GetProcessingLock());
        plugin.SetMultiParameterMappings();
        unbind();
        plugin.BindDryWet();
        under = count.GetCount();
    }
    EXPECT_EQ(under, 0);
    const ZpControllerMapping& first = plugin.mControllers[0];
    EXPECT_TRUE(first.mEnabled);
    EXPECT_EQ(first.mParameterIndex, 0);
    EXPECT_EQ(first.mKey.ToUTF8String(), "Dry/wet");
    EXPECT_EQ(first.mController, 1);
    const ZpControllerMapping& named = plugin.mControllers[1];
    EXPECT_TRUE(named.mEnabled);
    EXPECT_EQ(named.mParameterIndex, second);
    EXPECT_EQ(named.mKey.ToUTF8String(), "MultiParameter 2");
    // The second multi-parameter gets mapping 1 and controller 21, while mapping 0 belongs to
    // Dry/wet with controller 1. The unnamed multi-parameters get none, which the check of mapping
    // 2 shows.
    EXPECT_EQ(named.mController, 21);
    EXPECT_FALSE(plugin.mControllers[2].mEnabled);
    Midi(plugin, 0xB0, 21, 127);
    EXPECT_NEAR(plugin.GetParameter(second), 1.0, 1e-12);
    Midi(plugin, 0xB0, 1, 0);
    EXPECT_NEAR(plugin.GetParameter(0), 0.0, 1e-12);
}

TEST(ZpMultiParameter, LockOrderHoldsWithGuiAndAudioThreadsBusy)
{
    // One order (editor, processing, multi-parameter lock) on every path: the GUI thread loads and
    // stores documents, edits links, switches slots and types values while the audio thread runs
    // switching multi-parameters and MIDI mappings. A second instance shares the library-wide lock.
    auto plugin = MakePlugin();
    auto second = MakePlugin();
    for (auto* p : {plugin.get(), second.get()})
    {
        for (int32_t m = 0; m < 4; m++)
        {
            ZpMultiParameter& mp = p->GetMultiParameter(m);
            mp.mEnabled.mBoolean.mValue = 1;
            mp.mMode = m % 3;
            mp.mSwitchTime.mReal.mValue = 0.01;
            // The links lead to two parameters, so several multi-parameters write the same target
            // at once.
            mp.GetLink(0).mKey = m % 2 == 0 ? "Pan" : "LFO";
            mp.ResolveKeys(false);
        }
        for (int32_t c = 0; c < 8; c++)
        {
            p->mControllers[c].mEnabled = true;
            p->mControllers[c].mController = 20 + c;
            // The controllers move multi-parameters, which in turn move their links, so one MIDI
            // event runs through both kinds of mapping.
            p->mControllers[c].mKey = c % 2 == 0 ? "MultiParameter 1" : "MultiParameter 2";
            p->mControllers[c].ResolveKey();
        }
    }
    std::atomic<bool> stop{false};
    std::atomic<int32_t> blocks{0};
    auto audio = [&](ZpZephaneAudioEffectPlugin* p) {
        int32_t i = 0;
        while (!stop.load())
        {
            Midi(*p, 0xB0, static_cast<uint8_t>(20 + i % 8), static_cast<uint8_t>(i % 128));
            // Block sizes go round through 64, 164 and 264 samples.
            Process(*p, 64 + (i % 3) * 100);
            blocks++;
            i++;
        }
    };
    std::thread audio1(audio, plugin.get());
    std::thread audio2(audio, second.get());
    const int32_t multi = plugin->FindParameterIndex("MultiParameter 1");
    for (int32_t i = 0; i < 150; i++)
    {
        ZpSettingsDocument document;
        plugin->Store(document, true);
        // Loads into the second plug-in what the first has just stored, while that plug-in's own
        // audio thread is running.
        second->Store(document, false);
        plugin->SetParameter(multi, (i % 10) / 10.0);
        plugin->GetMultiParameter(1).SetValueFromText("40");
        plugin->GetMultiParameter(2).Toggle();
        plugin->GetMultiParameter(3).SetRecording(i % 2 == 0);
        plugin->SendAutomation(1, (i % 7) / 7.0);
        // Goes through all eight slots, so a slot is saved and another loaded in nearly each round
        // while blocks are processed.
        plugin->SelectSlot(i % 8);
        plugin->ProcessUpdate();
        second->ProcessUpdate();
    }
    stop = true;
    audio1.join();
    audio2.join();
    // The values depend on how the threads meet and are not checked. The test passes by coming to
    // its end: two locks taken in opposite orders could leave it hanging.
    EXPECT_GT(blocks.load(), 0);
}

TEST(ZpMultiParameter, BlocksWithLinksSwitchesAndMappingsAllocateNothing)
{
    auto plugin = MakePlugin();
    // The largest block below has 64 + 3 x 128 = 448 samples and stays within this limit.
    plugin->SetMaxBlockSize(512);
    // An open editor turns the meters on, so their work in the blocks is counted as well.
    plugin->SetEditorOpen(true);
    for (int32_t m = 0; m < 4; m++)
    {
        ZpMultiParameter& mp = plugin->GetMultiParameter(m);
        mp.mEnabled.mBoolean.mValue = 1;
        mp.mMode = m == 3 ? ZpMultiParameter::kSwitch : ZpMultiParameter::kNormal;
        mp.mSwitchTime.mReal.mValue = 0.05;
        mp.GetLink(0).mKey = m % 2 == 0 ? "Pan" : "LFO";
        mp.GetLink(0).mShapeEnabled = m == 1;
        mp.ResolveKeys(false);
    }
    for (int32_t c = 0; c < 8; c++)
    {
        plugin->mControllers[c].mEnabled = true;
        plugin->mControllers[c].mController = 20 + c;
        // The eight controllers are spread over four multi-parameters, two for each: c = 0 and c =
        // 4 both drive the first.
        plugin->mControllers[c].mKey = ZpString("MultiParameter ") + ZpString::FromInteger(1 + c % 4);
        plugin->mControllers[c].ResolveKey();
    }
    plugin->mNoteControllers[0].mEnabled = true;
    plugin->mNoteControllers[0].mKey = "Gain";
    plugin->mNoteControllers[0].ResolveKey();
    // The buffers are made once, outside the counted part. The helper Process() would allocate its
    // vectors on each call and spoil the count.
    std::vector<float> left(512, 0.5f), right(left), outLeft(left), outRight(left);
    float* inputs[128] = {left.data(), right.data()};
    float* outputs[128] = {outLeft.data(), outRight.data()};
    auto block = [&](int32_t i) {
        for (int32_t c = 0; c < 8; c++)
            Midi(*plugin, 0xB0, static_cast<uint8_t>(20 + c), static_cast<uint8_t>((i * 13 + c * 7) % 128));
        Midi(*plugin, 0x90, static_cast<uint8_t>(40 + i % 40), 100);
        plugin->ProcessAudio(inputs, outputs, 64 + (i % 4) * 128);
    };
    // Twenty blocks go first without counting, so that what is allocated once at the start is
    // already there. Their sizes include the four that the counted blocks use.
    for (int32_t i = 0; i < 20; i++)
        block(i);
    ZpCountingHooks hooks;
    for (int32_t i = 0; i < 200; i++)
        block(i);
    EXPECT_EQ(hooks.GetAllocations(), 0);
}

TEST(ZpAudioEffectPluginToAudioPluginAdapter, RandomSettingsVaryOnlyRecordsThatAllowIt)
{
    // The dry/wet product's records lack flag 0x40: they stay.
    ZpZephaneAudioEffectPlugin fixed("DryWet", &DryWetInterface);
    fixed.Initialize("Zephane", 100, 100);
    // Read before the draw: a record that is not allowed to vary must keep its value exactly, so
    // the checks below need no tolerance.
    const double dryWet = fixed.GetParameter(0), drive = fixed.GetParameter(1);
    fixed.GenerateRandomSettings(1.0);
    EXPECT_EQ(fixed.GetParameter(0), dryWet);
    EXPECT_EQ(fixed.GetParameter(1), drive);
    // The test product's records allow it: full draws move every one of them (an on/off record
    // keeps its value in half the draws, so one draw alone proves little), and the values stay in
    // range.
    auto plugin = MakePlugin();
    const std::vector<double> before = Values(*plugin);
    // Looks at the first five parameters. An on/off record that stays in half the draws would miss
    // all 24 with a chance of about 1 in 17 million.
    std::vector<bool> moved(5, false);
    for (int32_t draw = 0; draw < 24; draw++)
    {
        // Each draw is compared with the one before it, not with the starting values, so a record
        // that moves and later returns still counts as moved.
        const std::vector<double> last = Values(*plugin);
        plugin->GenerateRandomSettings(1.0);
        const std::vector<double> after = Values(*plugin);
        for (size_t i = 0; i < moved.size(); i++)
            moved[i] = moved[i] || after[i] != last[i];
        for (double v : after)
            EXPECT_TRUE(v >= 0.0 && v <= 1.0) << v;
    }
    for (size_t i = 0; i < moved.size(); i++)
        EXPECT_TRUE(moved[i]) << "record " << i << " never moved";
    EXPECT_EQ(plugin->GetParameter(plugin->FindParameterIndex("MultiParameter 1")),
              before[static_cast<size_t>(plugin->FindParameterIndex("MultiParameter 1"))])
        << "multi-parameter values are never randomised";
    Process(*plugin, 128);
}

TEST(ZpAudioEffectPluginToAudioPluginAdapter, ChannelNamesFollowBusesAndSurround)
{
    auto plugin = MakePlugin();
    using Names = std::vector<std::string>;
    auto names = [](const std::vector<ZpString>& list) {
        Names out;
        for (const ZpString& n : list)
            out.push_back(n.ToUTF8String());
        return out;
    };
    EXPECT_EQ(names(plugin->mInputNames), (Names{"In L", "In R"}));
    EXPECT_EQ(names(plugin->mOutputNames), (Names{"Out L", "Out R"}));
    // The first argument counts the buses, the main one included. Three give two side chains,
    // which are numbered; with two buses the single side chain needs no number.
    plugin->NameChannels(3, false);
    EXPECT_EQ(names(plugin->mInputNames),
              (Names{"In L", "In R", "Sidechain L 1", "Sidechain R 1", "Sidechain L 2", "Sidechain R 2"}));
    plugin->NameChannels(2, false);
    EXPECT_EQ(names(plugin->mInputNames), (Names{"In L", "In R", "Sidechain L", "Sidechain R"}));
    // The second argument switches to surround with eight channels a bus, so two buses make 16
    // inputs. Names then count from 0: index 7 is "In 7" and index 8, the first of the side chain,
    // "Sidechain 0".
    plugin->NameChannels(2, true);
    ASSERT_EQ(plugin->mInputNames.size(), 16u);
    EXPECT_EQ(plugin->mInputNames[7].ToUTF8String(), "In 7");
    EXPECT_EQ(plugin->mInputNames[8].ToUTF8String(), "Sidechain 0");
    EXPECT_EQ(plugin->mOutputNames.size(), 8u);
    EXPECT_EQ(plugin->mChannelsPerGroup, 8);
    plugin->NameChannels(3, true);
    // Index 16 is the first channel of the third bus. With more than one side chain the name holds
    // the side chain's number, from 1, and then the channel's, from 0.
    EXPECT_EQ(plugin->mInputNames[16].ToUTF8String(), "Sidechain 2 0");
    plugin->NameChannels(1, false);
    // The group size has to return to 2 after surround; a new call replaces what the last one
    // left.
    EXPECT_EQ(plugin->mChannelsPerGroup, 2);
}
