#include "products/zp_tuner/zp_tuner_effect.h"

#include "core/zp_library.h"
#include "support/zp_product_fixture.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>

namespace {

using T = ZpTunerAudioEffectPlugin;
constexpr double kPi = 3.14159265358979323846;

std::unique_ptr<ZpProductAdapter> MakeTuner(int32_t rate = 44100)
{
    return ZpMakeProduct("ZpTuner", &ZpTunerAudioEffectPluginInterface, rate);
}

// One second of a sine through the tuner in blocks of 512; the detector's estimate afterwards.
double Detect(ZpProductAdapter& plugin, double frequency, int32_t rate, double amplitude = 0.5)
{
    std::vector<float> l(static_cast<size_t>(rate)), r(l.size(), 0.0f);
    for (size_t i = 0; i < l.size(); i++)
        l[i] = static_cast<float>(amplitude * std::sin(2 * kPi * frequency * static_cast<double>(i) / rate));
    ZpRunStereo(plugin, l, r, 512);
    return ZpProductOf<T>(plugin).GetDetector().GetPitch();
}

} // namespace

TEST(ZpTunerAudioEffectPlugin, NotesAndCents)
{
    struct Case
    {
        double f;
        int32_t index;
        const char* name;
        int32_t cents;
    } cases[] = {{440.0, 57, "A", 0}, {446.0, 57, "A", 23}, {453.0, 58, "A#", -50}, {261.63, 48, "C", 0},
                 {ZpNoteReferenceFrequency * std::pow(2.0, 0.5 / 12), 61, "C#", -50}, {50.0, 19, "G", 35}};
    for (const Case& c : cases)
    {
        const T::Note n = T::NoteOf(c.f);
        EXPECT_EQ(n.index, c.index) << c.f;
        EXPECT_STREQ(n.name, c.name) << c.f;
        EXPECT_EQ(n.cents, c.cents) << c.f;
    }
}

// Sines at 440, 446, 453 and 261.63 Hz read A 0, A +23, A# -50 and C 0 at 44.1 and 48 kHz.
TEST(ZpTunerAudioEffectPlugin, DetectedSinesReadTheirNotes)
{
    struct Case
    {
        double f;
        const char* name;
        int32_t cents;
        const char* text;
    } cases[] = {{440.0, "A", 0, "<l1> 0 cents</l1></td><td width=50%><l1>440.0 Hz</l1>"},
                 {446.0, "A", 23, "<l1> +23 cents</l1></td><td width=50%><l1>446.0 Hz</l1>"},
                 {453.0, "A#", -50, "<l1> -50 cents</l1></td><td width=50%><l1>453.0 Hz</l1>"},
                 {261.63, "C", 0, "<l1> 0 cents</l1></td><td width=50%><l1>261.6 Hz</l1>"}};
    for (int32_t rate : {44100, 48000})
        for (const Case& c : cases)
        {
            auto plugin = MakeTuner(rate);
            T& tuner = ZpProductOf<T>(*plugin);
            EXPECT_FALSE(tuner.Refresh()); // nothing detected yet
            const double f = Detect(*plugin, c.f, rate);
            EXPECT_NEAR(f, c.f, 0.01) << rate;
            const T::Note n = T::NoteOf(f);
            EXPECT_STREQ(n.name, c.name) << c.f;
            EXPECT_EQ(n.cents, c.cents) << c.f;
            ASSERT_TRUE(tuner.Refresh());
            const std::string page = tuner.GetPage().ToUTF8String();
            EXPECT_EQ(page.rfind(std::string("<center><l4>") + c.name + "</l4><indicator width=100% height=32 value=" +
                                     std::to_string(c.cents),
                                 0),
                      0u)
                << page;
            EXPECT_NE(page.find(c.text), std::string::npos) << page;
            EXPECT_EQ(page.substr(page.size() - 4 - std::string(c.name).size()), std::string("... ") + c.name);
        }
    // Frames without a pitch (silence) leave the estimate where it was.
    auto plugin = MakeTuner();
    Detect(*plugin, 440.0, 44100);
    EXPECT_NEAR(Detect(*plugin, 440.0, 44100, 0.0), 440.0, 1.0);
}

TEST(ZpTunerAudioEffectPlugin, HistoryKeepsTwentyCloseNotes)
{
    auto plugin = MakeTuner();
    T& tuner = ZpProductOf<T>(*plugin);
    Detect(*plugin, 440.0, 44100);
    tuner.Refresh();
    tuner.Refresh();
    ASSERT_EQ(tuner.GetHistory().size(), 1u); // the same note again is not recorded
    Detect(*plugin, 453.0, 44100);             // A# at -50 cents: shown, not recorded
    tuner.Refresh();
    EXPECT_EQ(tuner.GetHistory().size(), 1u);
    EXPECT_NE(tuner.GetPage().ToUTF8String().find("<l4>A#</l4>"), std::string::npos);
    const double notes[2] = {ZpNoteReferenceFrequency, ZpNoteReferenceFrequency * std::pow(2.0, 2.0 / 12)}; // C, D
    for (int i = 0; i < 25; i++)
    {
        Detect(*plugin, notes[i % 2], 44100);
        tuner.Refresh();
    }
    ASSERT_EQ(tuner.GetHistory().size(), 20u);
    EXPECT_EQ(tuner.GetHistory().front().ToUTF8String(), "D");
    EXPECT_EQ(tuner.GetHistory().back().ToUTF8String(), "C");
    const std::string page = tuner.GetPage().ToUTF8String();
    EXPECT_EQ(page.substr(page.size() - 43), "... D C D C D C D C D C D C D C D C D C D C");
}

// The editor's refresh formats the page while a block holds the processing lock (another thread
// here): it reads the estimate, which the detector publishes atomically, and never waits for the
// lock, so a block never waits for the page.
TEST(ZpTunerAudioEffectPlugin, RefreshDoesNotWaitForTheProcessingLock)
{
    auto plugin = MakeTuner();
    T& tuner = ZpProductOf<T>(*plugin);
    Detect(*plugin, 440.0, 44100);
    ZpAudioPlugin& base = *plugin;
    std::atomic<bool> held{false};
    std::atomic<bool> refreshed{false};
    std::atomic<bool> refreshedMeanwhile{false};
    std::thread block([&] {
        ZpLockGuard processing(&base.GetProcessingLock(), -1);
        held.store(true);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!refreshed.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        refreshedMeanwhile.store(refreshed.load());
    });
    while (!held.load())
        std::this_thread::yield();
    EXPECT_TRUE(tuner.Refresh());
    refreshed.store(true);
    block.join();
    EXPECT_TRUE(refreshedMeanwhile.load()) << "the refresh waited for the processing lock";
    EXPECT_EQ(tuner.GetPage().ToUTF8String().rfind("<center><l4>A</l4>", 0), 0u);
}

TEST(ZpTunerAudioEffectPlugin, AudioPassesBitForBitButNaN)
{
    for (bool inPlace : {true, false})
    {
        auto plugin = MakeTuner(48000);
        std::mt19937 g(2);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        std::vector<float> l(10000), r(10000), l0(10000), r0(10000);
        for (size_t i = 0; i < l.size(); i++)
            l0[i] = l[i] = u(g), r0[i] = r[i] = u(g);
        // A NaN reaches the host as silence; everything else passes untouched.
        l[5] = NAN;
        l0[5] = 0.0f;
        ZpRunStereo(*plugin, l, r, 333, inPlace);
        EXPECT_EQ(std::memcmp(l.data(), l0.data(), l.size() * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(r.data(), r0.data(), r.size() * sizeof(float)), 0);
    }
}

TEST(ZpTunerAudioEffectPlugin, NoAllocationAfterTheFirstBlock)
{
    auto plugin = MakeTuner();
    
    std::vector<float> l(8192), r(8192);
    for (size_t i = 0; i < l.size(); i++)
        l[i] = r[i] = static_cast<float>(0.5 * std::sin(0.03 * static_cast<double>(i)));
    EXPECT_EQ(ZpAllocationsAfterFirstBlock(*plugin, l, r, 512), 0);
}

// Tones below the detector's 50 Hz (their main lobe below its first bin: at 10.8 to 23.4 Hz a bin)
// leave only leakage and rounding in its range: no note, and the page stays as it was. The same tones with a tone in range still read that tone's note.
TEST(ZpTunerAudioEffectPlugin, ToneBelowTheRangeShowsNoNote)
{
    struct Row
    {
        int32_t rate;
        double low;
    };
    const Row rows[] = {{44100, 20.0}, {44100, 30.0}, {44100, 35.0}, {48000, 20.0},
                        {48000, 30.0}, {48000, 35.0}, {96000, 20.0}, {96000, 25.0}};
    for (const Row& row : rows)
        for (double amplitude : {0.5, 0.05})
        {
            auto plugin = MakeTuner(row.rate);
            T& tuner = ZpProductOf<T>(*plugin);
            EXPECT_EQ(Detect(*plugin, row.low, row.rate, amplitude), 0.0) << row.low << " Hz at " << row.rate;
            EXPECT_FALSE(tuner.Refresh()) << row.low << " Hz at " << row.rate;
        }
    // A low tone under a quieter A: the A is the note.
    auto plugin = MakeTuner(44100);
    std::vector<float> l(44100), r(l.size(), 0.0f);
    for (size_t i = 0; i < l.size(); i++)
    {
        const double t = static_cast<double>(i) / 44100.0;
        l[i] = static_cast<float>(0.5 * std::sin(2 * kPi * 30.0 * t) + 0.1 * std::sin(2 * kPi * 440.0 * t));
    }
    ZpRunStereo(*plugin, l, r, 512);
    EXPECT_NEAR(ZpProductOf<T>(*plugin).GetDetector().GetPitch(), 440.0, 0.5);
}
