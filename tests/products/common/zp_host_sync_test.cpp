/*
 * Checks how a tempo sync turns the host's tempo and song position into an oscillator's phase and
 * per-sample increment, and how its settings are saved, loaded, bound to parameter records and
 * randomized. Most tests drive one sync object directly: the settings change first, UpdateRate
 * refreshes the rate multiplier, and Apply then writes through the two pointers and returns
 * whether the host supplied the rate. The last test instead runs a whole tremolo plug-in, with a
 * second thread automating its rate while the first builds texts from the same record.
 */
#include "products/common/zp_host_sync.h"

#include "core/zp_library.h"
#include "io/zp_xml_item.h"
#include "plugin/framework/zp_audio_thread.h"
#include "plugin/framework/zp_midi_processor.h"
#include "plugin/framework/zp_plugin_parameters.h"
#include "products/zp_tremolo/zp_tremolo_effect.h"
#include "support/zp_product_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

ZpHostTimeInfo Time(double tempo, double position)
{
    ZpHostTimeInfo t;
    t.mTempo = tempo;
    t.mSongPosition = position;
    return t;
}

TEST(ZpAudioPluginHostSync, IncrementAndPhaseFromTheHost)
{
    ZpAudioPluginHostSync sync;
    sync.SetEnabled(true);
    // 120 BPM, "1 / 4" straight at 48 kHz: one cycle per beat.
    double phase = 0.9, increment = 0.0;
    const ZpHostTimeInfo t = Time(120.0, 1.0);
    ASSERT_TRUE(sync.Apply(&t, &phase, &increment, 48000.0));
    // 120 / (48000 x 240) x 4 = 1 / 24000: at this tempo a beat lasts 24000 samples.
    EXPECT_DOUBLE_EQ(increment, 1.0 / 24000.0);
    // The old phase of 0.9 plays no part: the phase is set from the song position, not advanced
    // from where it was.
    EXPECT_DOUBLE_EQ(phase, 0.25); // frac(1 x 4 x 0.25 + 0.25)

    struct Case
    {
        int32_t length;
        int32_t type;
        double multiplier;
    };
    // The multiplier counts cycles per four beats and doubles with each length index, 2^(length -
    // 7): 7 gives 1, 9 gives 4 and 0 gives 1 / 128. Type 1 scales it by 3 / 2 and type 2 by 4 / 3,
    // so length 9 with type 1 gives 6.
    const Case cases[] = {{9, 0, 4.0}, {9, 1, 6.0},       {9, 2, 16.0 / 3.0},
                          {7, 0, 1.0}, {0, 0, 1.0 / 128}, {14, 2, 128.0 * 4 / 3}};
    for (const Case& c : cases)
    {
        sync.SetLength(c.length);
        sync.SetType(c.type);
        sync.UpdateRate();
        EXPECT_DOUBLE_EQ(sync.GetRateMultiplier(), c.multiplier) << c.length << " " << c.type;
        const ZpHostTimeInfo u = Time(90.0, 2.5);
        ASSERT_TRUE(sync.Apply(&u, &phase, &increment, 44100.0));
        EXPECT_DOUBLE_EQ(increment, 90.0 / (44100.0 * 240.0) * c.multiplier);
        // For length 9 and type 1 this is 2.5 x 6 x 0.25 + 0.25 = 4, which wraps to phase 0.
        const double y = 2.5 * c.multiplier * 0.25 + 0.25;
        EXPECT_NEAR(phase, y - std::floor(y), 1e-12);
    }
}

TEST(ZpAudioPluginHostSync, WithoutTempoTheOwnerKeepsItsRate)
{
    ZpAudioPluginHostSync sync;
    sync.SetEnabled(true);
    // A negative or zero tempo, or no sample rate, leaves phase and increment alone.
    for (double tempo : {-1.0, 0.0, -120.0, std::nan("")})
    {
        double phase = 0.3, increment = 1e-4;
        const ZpHostTimeInfo t = Time(tempo, 3.0);
        // NaN makes every ordered comparison false, so a guard written as tempo <= 0 would let it
        // through; it has to be refused like the others.
        EXPECT_FALSE(sync.Apply(&t, &phase, &increment, 44100.0)) << tempo;
        EXPECT_EQ(phase, 0.3);
        EXPECT_EQ(increment, 1e-4);
    }
    double phase = 0.3, increment = 1e-4;
    const ZpHostTimeInfo t = Time(120.0, 3.0);
    EXPECT_FALSE(sync.Apply(&t, &phase, &increment, 0.0));
    EXPECT_EQ(increment, 1e-4);
    // A negative position updates only the increment.
    const ZpHostTimeInfo u = Time(120.0, -1.0);
    EXPECT_TRUE(sync.Apply(&u, &phase, &increment, 48000.0));
    EXPECT_EQ(phase, 0.3);
    EXPECT_DOUBLE_EQ(increment, 1.0 / 24000.0);
    // Disabled: nothing.
    sync.SetEnabled(false);
    // The tempo and sample rate are both valid here, so only the switch can be the cause of the
    // refusal.
    EXPECT_FALSE(sync.Apply(&t, &phase, &increment, 44100.0));
}

TEST(ZpAudioPluginHostSync, StoreAndLoad)
{
    ZpAudioPluginHostSync sync;
    ZpXmlItem item("Sync");
    // The first argument picks the direction: true writes the settings into the item, false reads
    // them from it.
    sync.Store(true, &item);
    // Disabled: no "Enabled"; the default phase is never written; the length always is.
    EXPECT_FALSE(item.HasAttribute("Enabled"));
    EXPECT_FALSE(item.HasAttribute("Phase"));
    EXPECT_FALSE(item.HasAttribute("Type"));
    // The stored number is not the index: the default index 9 is written as 2, which fits an
    // offset from 7, the index loaded when the attribute is absent.
    EXPECT_EQ(item.GetAttribute("Length", ""), ZpString("2"));

    sync.SetEnabled(true);
    sync.SetLength(3);
    sync.SetType(2);
    sync.SetPhase(0.6);
    sync.Store(true, &item);
    ZpAudioPluginHostSync back;
    back.Store(false, &item);
    EXPECT_TRUE(back.IsEnabled());
    EXPECT_EQ(back.GetLength(), 3);
    EXPECT_EQ(back.GetType(), 2);
    EXPECT_DOUBLE_EQ(back.GetPhase(), 0.6);
    // Loading refreshes the multiplier by itself, since UpdateRate is not called here: 2^(3 - 7) x
    // 4 / 3.
    EXPECT_DOUBLE_EQ(back.GetRateMultiplier(), 1.0 / 16 * 4 / 3);

    // An element without "Length" loads index 7, not the constructor's 9; out-of-range values
    // are held in range.
    ZpXmlItem empty("Sync");
    // The object still holds the values loaded above, so absent attributes must reset the settings
    // rather than leave them alone.
    back.Store(false, &empty);
    EXPECT_EQ(back.GetLength(), 7);
    EXPECT_FALSE(back.IsEnabled());
    EXPECT_DOUBLE_EQ(back.GetPhase(), 0.25);
    ZpXmlItem wild("Sync");
    wild.SetAttribute("Length", "99");
    wild.SetAttribute("Type", "-4");
    wild.SetAttribute("Phase", "7.5");
    back.Store(false, &wild);
    EXPECT_EQ(back.GetLength(), 14);
    EXPECT_EQ(back.GetType(), 0);
    EXPECT_DOUBLE_EQ(back.GetPhase(), 1.0);
}

TEST(ZpAudioPluginHostSync, ProductRecordsAndLegacyLength)
{
    ZpEffectParameter records[4];
    ZpAudioPluginHostSync sync;
    sync.SetupParameters(&records[0], &records[1], &records[2], &records[3], "f", true);
    EXPECT_EQ(records[0].mKind, kZpParameterSection);
    EXPECT_EQ(records[0].mKey, ZpString("syncf"));
    EXPECT_EQ(records[0].mSection.mSwitch, &sync.enabled.mRaw);
    EXPECT_EQ(records[1].mKey, ZpString("synclength__f"));
    EXPECT_EQ(records[1].mEnumeration.mValue, 9);
    EXPECT_STREQ(records[1].mEnumeration.mItems[9], "1 / 8");
    EXPECT_EQ(records[2].mKey, ZpString("synctypef"));
    EXPECT_EQ(records[3].mKey, ZpString("syncphasef"));
    EXPECT_DOUBLE_EQ(records[3].mReal.mDefault, 0.25);
    // Once bound, the record holds the length: a value written straight into it is what UpdateRate
    // reads, and index 5 gives 2^-2.
    records[1].mEnumeration.mValue = 5;
    sync.UpdateRate();
    EXPECT_DOUBLE_EQ(sync.GetRateMultiplier(), 0.25);

    ZpXmlItem item("settings");
    EXPECT_FALSE(sync.LoadLegacyLength(&item));
    item.SetAttribute("parametersynclength", "2");
    EXPECT_TRUE(sync.LoadLegacyLength(&item));
    EXPECT_EQ(sync.GetLength(), 6);
    // The earlier attribute is still on the item with its 2, so a result of 14 shows that the name
    // with the trailing underscore wins, and that 20 is held at the last index.
    item.SetAttribute("parametersynclength_", "20");
    EXPECT_TRUE(sync.LoadLegacyLength(&item));
    EXPECT_EQ(sync.GetLength(), 14);
}

TEST(ZpAudioPluginHostSync, RandomizeFromTheSharedSequence)
{
    ZpRandomSeed = 12345;
    uint32_t state = 12345;
    auto next = [&]() {
        state = state * 214013u + 2531011u;
        return state >> 16;
    };
    // The declarators are evaluated from left to right, so a, b and c are the first, second and
    // third draws. Randomize must use them in the same order: length, type, phase.
    const uint32_t a = next(), b = next(), c = next();
    ZpAudioPluginHostSync sync;
    sync.Randomize();
    EXPECT_EQ(sync.GetLength(), static_cast<int32_t>(a % 15));
    EXPECT_EQ(sync.GetType(), static_cast<int32_t>(b % 3));
    // Fifteen bits over 32767 make both 0 and 1 reachable.
    EXPECT_DOUBLE_EQ(sync.GetPhase(), (c & 0x7fff) / 32767.0);
}

// The rate's texts made on the GUI thread while automation of the rate on the audio thread runs
// the product's update, which sets the rate record's enabled flag from the sync switch: the two
// share the flags without a race (for the thread sanitiser's build).
TEST(ZpAudioPluginHostSync, RateTextsWhileTheAudioThreadUpdatesTheSyncedRate)
{
    auto plugin = ZpMakeProduct("ZpTremolo", &ZpTremoloAudioEffectPluginInterface);
    int32_t rate = -1;
    // SetParameter takes the plug-in's own parameter index, which need not equal the record index
    // kRate, so the rate is looked up by name.
    for (int32_t i = 0; i < plugin->GetParameterCount(); i++)
        if (plugin->GetParameterNameWithoutSection(i) == ZpString("Rate"))
            rate = i;
    ASSERT_GE(rate, 0);
    ZpEffectParameter& record = plugin->GetProduct()->GetDescription().mRecords[ZpTremoloAudioEffectPlugin::kRate];
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        const ZpAudioThreadScope scope;
        for (int32_t round = 0; !stop.load(); round++)
            plugin->SetParameter(rate, (round % 100) / 100.0, false);
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    // The check must not return from the test: leaving with the thread still joinable would end
    // the process in std::terminate, so it is an EXPECT and not an ASSERT.
    while (std::chrono::steady_clock::now() < end)
        EXPECT_FALSE(ZpPluginParameters::MakeHelpText(record).IsEmpty());
    // The flag has to be set before the join, because the audio loop has no other way to end.
    stop.store(true);
    audio.join();
}

} // namespace
