#include "gui/graphs/models/zp_signal_generator.h"

#include "gui/graphs/models/zp_envelope_computer.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kN = 8192;

const float* Shape(int k)
{
    ZpSignalGeneratorCatalogue::Initialize();
    return ZpSignalGeneratorCatalogue::GetTable(k);
}

// Linear interpolation in a periodic table of kN samples at position p.
double Interpolate(const float* t, double p)
{
    const int i = static_cast<int>(p);
    const double f = p - i;
    return (1 - f) * t[i % kN] + f * t[(i + 1) % kN];
}

std::unique_ptr<ZpXmlItem> Parse(const std::string& text)
{
    auto root = std::make_unique<ZpXmlItem>();
    ZpMemoryStream stream;
    stream.Write(text.data(), static_cast<int32_t>(text.size()));
    stream.Seek(0, kZpSeekBegin);
    EXPECT_TRUE(root->LoadFromStream(stream));
    return root;
}

void ExpectTable(const ZpSignalGenerator& g, const std::function<double(int)>& expected, double tolerance,
                 const char* what)
{
    for (int i = 0; i < kN; ++i)
        ASSERT_NEAR(g.GetTable()[i], expected(i), tolerance) << what << " " << i;
    EXPECT_EQ(g.GetTable()[kN], g.GetTable()[0]);
}

TEST(ZpSignalGenerator, NewGeneratorRendersTheSine)
{
    ZpSignalGenerator g;
    EXPECT_EQ(g.value, 5.0);
    ExpectTable(
        g, [](int i) { return Shape(5)[i]; }, 0.0, "sine");
    EXPECT_EQ(g.GetValue(0.25), 1.0f);
    EXPECT_EQ(g.GetValue(1.25), 1.0f);
    EXPECT_EQ(g.tableStep, 8192.0);
    EXPECT_EQ(g.speedRatio, 1.0);
    // A morph between two shapes.
    g.value = 12.25;
    g.Update();
    ExpectTable(
        g, [](int i) { return 0.75 * Shape(12)[i] + 0.25 * Shape(13)[i]; }, 1e-6, "morph");
}

TEST(ZpSignalGenerator, ValueIsBoundedToTheCatalogue)
{
    for (double v : {16.0, -2.0})
    {
        ZpSignalGenerator g;
        g.value = v;
        g.Update();
        ZpXmlItem e("g");
        g.Store(&e);
        EXPECT_EQ(e.GetAttribute("value", ""), ZpString(v > 0 ? "15.000000000000" : "0.000000000000"));
        ExpectTable(
            g, [&](int i) { return Shape(v > 0 ? 15 : 0)[i] / (v > 0 ? 1.0 : 1.0); }, 2e-3, "bounded");
    }
}

TEST(ZpSignalGenerator, StepsEnvelopeAndScaling)
{
    ZpSignalGenerator g;
    g.StepDepth = 1.0;
    g.Update();
    // Eight runs of 1024 samples alternating 1 and -1; the shape and the envelope are ignored.
    ExpectTable(
        g, [](int i) { return (i / 1024) % 2 == 0 ? 1.0 : -1.0; }, 0.0, "steps");

    // Thirteen steps end at trunc(8192 (j + 1) / 13).
    g.StepItemCount = 13;
    for (int j = 0; j < 13; ++j)
        g.Step[j] = static_cast<float>(j) / 12.0f;
    g.Update();
    ExpectTable(
        g,
        [](int i) {
            int j = 0;
            while (static_cast<int64_t>(kN) * (j + 1) / 13 <= i)
                ++j;
            return static_cast<float>(j) / 12.0f;
        },
        1e-7, "thirteen steps");

    // A table whose largest magnitude is below 0.1 is scaled by 10, not up to 1.
    g.StepItemCount = 2;
    g.Step[0] = 0.05f;
    g.Step[1] = -0.02f;
    g.Update();
    EXPECT_FLOAT_EQ(g.GetTable()[0], 0.5f);
    EXPECT_FLOAT_EQ(g.GetTable()[kN - 1], -0.2f);

    // The custom envelope alone (default: the four-point sine-like curve, peak 1).
    ZpSignalGenerator e;
    e.EnvelopeDepth = 1.0;
    e.Update();
    ZpEnvelopeComputer computer(e.Envelope);
    ExpectTable(
        e, [&](int i) { return computer.GetValue(i / 8192.0); }, 1e-6, "envelope");
    // Half envelope, half sine, then a quarter of steps on top.
    ZpSignalGenerator m;
    m.EnvelopeDepth = 0.5;
    m.StepDepth = 0.25;
    m.Update();
    ZpEnvelopeComputer c2(m.Envelope);
    double peak = 0.0;
    auto raw = [&](int i) {
        const double v = 0.5 * Shape(5)[i] + 0.5 * c2.GetValue(i / 8192.0);
        return 0.75 * v + 0.25 * ((i / 1024) % 2 == 0 ? 1.0 : -1.0);
    };
    for (int i = 0; i < kN; ++i)
        peak = std::fmax(peak, std::abs(raw(i)));
    ZpEnvelopeComputer c3(m.Envelope);
    ExpectTable(
        m,
        [&](int i) {
            const double v = 0.5 * Shape(5)[i] + 0.5 * c3.GetValue(i / 8192.0);
            return (0.75 * v + 0.25 * ((i / 1024) % 2 == 0 ? 1.0 : -1.0)) / peak;
        },
        1e-5, "mixed");
}

TEST(ZpSignalGenerator, ShapeOperationsFollowTheirClosedForms)
{
    const float* sine = Shape(5);
    {
        ZpSignalGenerator g;
        g.operations.Skew = 0.5;
        g.Update();
        const double s = std::pow(3.0, 0.5);
        ExpectTable(
            g,
            [&](int i) {
                const double t = i / 8191.0;
                const float gt = static_cast<float>(2 * (s - 1) * t * t * t - 3 * (s - 1) * t * t + s * t);
                return Interpolate(sine, 8191.0 * static_cast<double>(gt));
            },
            2e-5, "skew");
    }
    for (double fs : {0.5, -0.5})
    {
        ZpSignalGenerator g;
        g.operations.FullSkew = fs;
        g.Update();
        const double e = std::pow(10.0, 0.5);
        ExpectTable(
            g,
            [&](int i) {
                const double t = i / 8191.0;
                return Interpolate(sine, 8191.0 * (fs > 0 ? std::pow(t, e) : 1 - std::pow(1 - t, e)));
            },
            2e-5, "full skew");
    }
    {
        // Halve 0.5 on the full saw moves its zero crossing from 4096 to 4096 + 2047.
        ZpSignalGenerator g;
        g.value = 13.0;
        g.operations.Halve = 0.5;
        g.Update();
        EXPECT_EQ(g.GetTable()[6143], 0.0f);
        EXPECT_GT(g.GetTable()[6142], 0.0f);
        EXPECT_LT(g.GetTable()[6144], 0.0f);
        EXPECT_EQ(g.GetTable()[0], 1.0f);
    }
    {
        // Harmonic 2 with amplitude 1 and phase 0 adds the shape played twice per period.
        ZpSignalGenerator g;
        g.operations.Harmonic[0] = 1.0;
        g.Update();
        double peak = 0.0;
        for (int i = 0; i < kN; ++i)
            peak = std::fmax(peak, std::abs(static_cast<double>(static_cast<float>(sine[i] + sine[(2 * i) % kN]))));
        ExpectTable(
            g, [&](int i) { return (sine[i] + sine[(2 * i) % kN]) / peak; }, 1e-6, "harmonic");
        // With a phase of a quarter period the harmonic starts a quarter in.
        g.operations.Harmonic[0] = 0.0;
        g.operations.Harmonic[2] = 0.5; // harmonic 4
        g.operations.HarmonicPhase[2] = 1.25;
        g.Update();
        peak = 0.0;
        auto raw = [&](int i) { return sine[i] + 0.5 * Interpolate(sine, 2048.0 + 4.0 * i); };
        for (int i = 0; i < kN; ++i)
            peak = std::fmax(peak, std::abs(raw(i)));
        ExpectTable(
            g, [&](int i) { return raw(i) / peak; }, 1e-5, "phased harmonic");
        // A negative phase starts the harmonic that far before the period's start: the positions
        // below zero wrap to the period's end.
        g.operations.HarmonicPhase[2] = -0.3;
        g.Update();
        peak = 0.0;
        auto early = [&](int i) { return sine[i] + 0.5 * Interpolate(sine, std::fmod(-0.3 * kN + 4.0 * i + kN, kN)); };
        for (int i = 0; i < kN; ++i)
            peak = std::fmax(peak, std::abs(early(i)));
        ExpectTable(
            g, [&](int i) { return early(i) / peak; }, 1e-5, "harmonic with a negative phase");
    }
    {
        // The identity transform reads the shape at 8192 i / 8191; an inverting amplitude transfer
        // flips the sign.
        ZpSignalGenerator g;
        g.operations.TransformEnable = true;
        g.operations.AmplitudeTransformEnable = true;
        g.operations.AmplitudeTransform[0].y = 1.0;
        g.operations.AmplitudeTransform[1].y = -1.0;
        g.Update();
        ExpectTable(
            g, [&](int i) { return -Interpolate(sine, 8192.0 * static_cast<float>(i / 8191.0)); }, 1e-5, "transforms");
    }
}

TEST(ZpSignalGenerator, StoreAndLoadRoundTrip)
{
    ZpSignalGenerator g;
    g.value = 7.5;
    g.Smoothness = 0.25;
    g.EnvelopeDepth = 0.3;
    g.StepItemCount = 5;
    g.StepDepth = 0.4;
    g.Step[4] = 0.125f;
    g.operations.Skew = -0.2;
    g.operations.Harmonic[6] = 0.5;
    g.operations.HarmonicPhase[6] = 0.75;
    g.operations.TransformEnable = true;
    g.operations.Transform.AddPoint(0.5, 0.25);
    g.operations.Transform.Normalize();
    g.Envelope[1].y = 0.5;
    g.Update();
    ZpXmlItem e("g");
    g.Store(&e);
    EXPECT_EQ(e.FindSubItem("Step")->GetAttribute("Item4", ""), ZpString("0.125000"));
    EXPECT_FALSE(e.FindSubItem("Step")->HasAttribute("Item5"));
    EXPECT_EQ(e.FindSubItem("Operations")->GetAttribute("Harmonic8", ""), ZpString("0.500000000000"));
    EXPECT_FALSE(e.FindSubItem("Operations")->HasAttribute("Halve"));
    EXPECT_EQ(e.FindSubItem("Operations")->GetAttribute("TransformEnable", ""), ZpString("1"));

    ZpSignalGenerator back;
    back.Load(&e);
    EXPECT_EQ(back.value, 7.5);
    EXPECT_EQ(back.Smoothness, 0.25);
    EXPECT_EQ(back.StepItemCount, 5);
    EXPECT_EQ(back.Step[4], 0.125f);
    EXPECT_EQ(back.operations.Transform.GetCount(), 3);
    EXPECT_EQ(back.Envelope[1].y, 0.5);
    for (int i = 0; i <= kN; ++i)
        ASSERT_NEAR(back.GetTable()[i], g.GetTable()[i], 1e-6) << i;
    ZpSignalGenerator copy;
    copy = g;
    EXPECT_EQ(copy.GetTable()[1234], g.GetTable()[1234]);
    EXPECT_EQ(copy.Envelope.GetCount(), g.Envelope.GetCount());
}

TEST(ZpSignalGenerator, LoadingBoundsEveryNumber)
{
    // The count bounds the step array before the steps are read; skew, full skew and halve stay in
    // -1..1, the depths in 0..1; numbers that are not finite fall back to the defaults.
    auto doc = Parse("<g value=\"5\" EnvelopeDepth=\"1e300\" Smoothness=\"-4\">"
                     "<Step StepItemCount=\"100\" StepDepth=\"7\" Item0=\"1e39\" Item1=\"0.5\" Item40=\"3\"/>"
                     "<Operations Skew=\"5\" FullSkew=\"-3\" Halve=\"2\" Harmonic2=\"1e308\"/></g>");
    ZpSignalGenerator g;
    g.Load(doc.get());
    EXPECT_EQ(g.StepItemCount, 32);
    EXPECT_EQ(g.StepDepth, 1.0);
    EXPECT_EQ(g.EnvelopeDepth, 1.0);
    EXPECT_EQ(g.Smoothness, 0.0);
    EXPECT_EQ(g.Step[0], 0.0f);
    EXPECT_EQ(g.Step[1], 0.5f);
    EXPECT_EQ(g.operations.Skew, 1.0);
    EXPECT_EQ(g.operations.FullSkew, -1.0);
    EXPECT_EQ(g.operations.Halve, 1.0);
    EXPECT_EQ(g.operations.Harmonic[0], 1.0);
    for (int i = 0; i <= kN; ++i)
        ASSERT_TRUE(std::isfinite(g.GetTable()[i])) << i;

    auto zero = Parse("<g><Step StepItemCount=\"0\"/><Operations Halve=\"-9\"/></g>");
    ZpSignalGenerator h;
    h.StepDepth = 0.5;
    h.Load(zero.get());
    EXPECT_EQ(h.StepItemCount, 1);
    EXPECT_EQ(h.operations.Halve, -1.0);
    for (int i = 0; i <= kN; ++i)
        ASSERT_TRUE(std::isfinite(h.GetTable()[i])) << i;
}

} // namespace

// The running sum of the table, normalised to -1 .. 1; with seamless ends the second half bends
// towards the mirrored first half when the period does not close by itself.
TEST(ZpSignalGenerator, IntegrateMakesTheNormalisedRunningSum)
{
    // One step: a constant (the rendering scales by the peak, but never by more than 10).
    auto steps = [](float level) {
        ZpSignalGenerator g;
        g.StepItemCount = 1;
        g.Step[0] = level / 10.0f;
        g.StepDepth = 1.0;
        g.Update();
        return g;
    };
    {
        // A constant integrates to a ramp from -1 (the first point) to 1 (the last).
        ZpSignalGenerator g = steps(0.5f);
        ASSERT_FLOAT_EQ(g.GetTable()[100], 0.5f);
        g.Integrate(false);
        const float* t = g.GetTable();
        EXPECT_FLOAT_EQ(t[0], -1.0f);
        EXPECT_FLOAT_EQ(t[kN - 1], 1.0f);
        EXPECT_FLOAT_EQ(t[kN], t[0]);
        for (int k : {1, 2048, 4095, 6000})
            EXPECT_NEAR(t[k], -1.0 + 2.0 * k / (kN - 1), 1e-5) << k;
        EXPECT_TRUE(g.IsIntegrated());
    }
    {
        // Seamless: point 8191 - k = (1 - k / 4096) t(k) + (k / 4096) t(8191 - k).
        ZpSignalGenerator g = steps(0.5f);
        g.Integrate(true);
        const float* t = g.GetTable();
        EXPECT_FLOAT_EQ(t[kN - 1], t[0]);
        for (int k : {1, 1000, 2048, 4095})
        {
            const double head = -1.0 + 2.0 * k / (kN - 1), tail = -1.0 + 2.0 * (kN - 1 - k) / (kN - 1);
            EXPECT_NEAR(t[kN - 1 - k], (1.0 - k / 4096.0) * head + (k / 4096.0) * tail, 1e-5) << k;
        }
        EXPECT_NEAR(t[2000], -1.0 + 2.0 * 2000 / (kN - 1), 1e-5) << "the first half stays";
    }
    {
        // Zeros stay zeros: too flat to scale, the guard 0.
        ZpSignalGenerator g = steps(0.0f);
        g.Integrate(true);
        for (int k = 0; k <= kN; k++)
            ASSERT_EQ(g.GetTable()[k], 0.0f) << k;
    }
    {
        // The default sine integrates to -cos (the running sum lies half a point later); it closes
        // by itself, so seamless changes nothing. Integrating again integrates the shape, not the
        // integral.
        ZpSignalGenerator plain, seamless;
        ASSERT_NEAR(plain.GetTable()[kN / 4], 1.0, 1e-6);
        plain.Integrate(false);
        seamless.Integrate(true);
        for (int k = 0; k < kN; k += 97)
        {
            EXPECT_NEAR(plain.GetTable()[k], -std::cos(2.0 * 3.14159265358979323846 * (k + 0.5) / kN), 2e-5) << k;
            ASSERT_EQ(plain.GetTable()[k], seamless.GetTable()[k]) << k;
        }
        EXPECT_LE(std::abs(plain.GetTable()[kN - 1] - plain.GetTable()[0]), 0.001f);
        ZpSignalGenerator copy = plain;
        EXPECT_TRUE(copy.IsIntegrated()) << "copying carries the flag";
        copy.Integrate(false);
        for (int k = 0; k < kN; k += 97)
            ASSERT_EQ(copy.GetTable()[k], plain.GetTable()[k]) << k;
    }
}

namespace {

// The table of a generator rendered at the morph position value.
std::vector<float> TableAt(double value)
{
    ZpSignalGenerator g;
    g.value = value;
    g.Update();
    return std::vector<float>(g.GetTable(), g.GetTable() + kN + 1);
}

// Renders g at the morph positions 5 and 2.5 in turn, at least 100 times and until the other
// thread has counted 10 passes; then stops that thread and waits for it.
void RenderInTurn(ZpSignalGenerator& g, const std::atomic<int32_t>& passes, std::atomic<bool>& stop, std::thread& other)
{
    for (int32_t i = 0; i < 100 || passes.load() < 10; ++i)
    {
        g.value = i % 2 == 0 ? 5.0 : 2.5;
        g.Update();
    }
    stop = true;
    other.join();
}

} // namespace

// A render on one thread while another reads the table under the output lock, as a product's
// blocks do: every read sees one whole period (of the shape before or after), and the numbers
// Update writes beside it read whole too (under ThreadSanitizer plain fields are a race).
TEST(ZpSignalGenerator, RenderPublishesWholeTablesUnderTheOutputLock)
{
    ZpSignalGenerator g;
    const std::vector<float> first = TableAt(5.0), second = TableAt(2.5);
    ASSERT_NE(first, second);
    ZpLock output;
    g.SetOutputLock(&output);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> reads{0};
    std::thread reader([&]() {
        std::vector<float> seen(kN + 1);
        while (!stop.load())
        {
            {
                ZpLockGuard guard(output);
                std::memcpy(seen.data(), g.GetTable(), seen.size() * sizeof(float));
            }
            const double fraction = g.morphFraction;
            EXPECT_TRUE(seen == first || seen == second);
            EXPECT_TRUE(fraction == 0.0 || fraction == 0.5) << fraction;
            EXPECT_EQ(g.tableStep, 8192.0);
            EXPECT_EQ(g.speedRatio, 1.0);
            reads++;
        }
    });
    RenderInTurn(g, reads, stop, reader);
}

// A copy made on a host's thread under the output lock (as the vibrato takes its shape for the
// realistic integral) while the GUI thread renders the source: the copy reads the source under
// the source's lock, so it holds one whole render and its integral is made from that (under
// ThreadSanitizer an unlocked copy races with the render's work tables).
TEST(ZpSignalGenerator, CopyWhileTheSourceRendersHoldsOneWholeRender)
{
    ZpSignalGenerator g;
    const std::vector<float> first = TableAt(5.0), second = TableAt(2.5);
    ZpLock output;
    g.SetOutputLock(&output);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> copies{0};
    std::thread host([&]() {
        ZpSignalGenerator copy;
        int32_t tries = 0;
        while (!stop.load())
        {
            {
                ZpLockGuard guard(output);
                if ((tries++ & 1) == 0)
                    copy = g;
                else if (!copy.TryCopyFrom(g))
                    continue;
            }
            const std::vector<float> seen(copy.GetTable(), copy.GetTable() + kN + 1);
            EXPECT_TRUE(seen == first || seen == second);
            EXPECT_TRUE(copy.morphFraction == 0.0 || copy.morphFraction == 0.5) << copy.morphFraction;
            copy.Integrate(true);
            copies++;
        }
    });
    RenderInTurn(g, copies, stop, host);
}

// A state loaded and stored on a host's thread while the audio thread renders the generator
// (RenderPrepared, after a moved setting): loading writes the settings, and storing reads them,
// under the generator's lock, so the render reads no half-loaded steps or operations and the
// table at the end is the loaded settings' (under ThreadSanitizer the unlocked writes race).
TEST(ZpSignalGenerator, LoadAndStoreWhileTheAudioThreadRenders)
{
    ZpSignalGenerator a, b;
    a.StepDepth = 0.5;
    a.StepItemCount = 3;
    a.Step[1] = -0.25f;
    a.operations.Skew = 0.5;
    a.Update();
    b.StepDepth = 0.5;
    b.StepItemCount = 7;
    b.operations.Harmonic[2] = 0.5;
    b.Update();
    ZpXmlItem first("g"), second("g");
    a.Store(&first);
    b.Store(&second);
    ZpSignalGenerator g;
    ZpLock output;
    g.SetOutputLock(&output);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> passes{0};
    std::thread audio([&]() {
        while (!stop.load())
        {
            {
                ZpLockGuard guard(output);
                g.RenderPrepared();
            }
            passes++;
            // A block's period: a thread that waits for the output lock gets it between blocks
            // (the lock is not fair, and a render under a sanitizer takes as long as a pause).
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::thread host([&]() {
        while (!stop.load())
        {
            ZpXmlItem e("g");
            g.Store(&e);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int32_t i = 0; i < 10 || passes.load() < 10; i++)
        g.Load(i % 2 == 0 ? &first : &second);
    g.Load(&second);
    stop = true;
    audio.join();
    host.join();
    // The last load was of b's settings.
    EXPECT_EQ(g.StepItemCount, 7);
    ZpLockGuard guard(output);
    EXPECT_TRUE(g.RenderPrepared());
    for (int32_t k = 0; k <= kN; k += 61)
        ASSERT_EQ(g.GetTable()[k], b.GetTable()[k]) << k;
}

// TryCopyFrom does not wait while another thread holds the source's lock (a render): it leaves the
// copy as it was; once the lock is free, or on the thread that holds it, it copies.
TEST(ZpSignalGenerator, TryCopyFromDoesNotWaitForARender)
{
    ZpSignalGenerator source, copy;
    source.value = 2.5;
    source.Update();
    const std::vector<float> before(copy.GetTable(), copy.GetTable() + kN + 1);
    std::atomic<int32_t> stage{0};
    std::thread renderer([&]() {
        ZpLockGuard guard(source.GetLock());
        stage = 1;
        while (stage.load() != 2)
            std::this_thread::yield();
    });
    while (stage.load() != 1)
        std::this_thread::yield();
    EXPECT_FALSE(copy.TryCopyFrom(source));
    EXPECT_EQ(std::vector<float>(copy.GetTable(), copy.GetTable() + kN + 1), before);
    EXPECT_EQ(copy.value, ZpSignalGeneratorCatalogue::kDefaultShape);
    stage = 2;
    renderer.join();
    EXPECT_TRUE(copy.TryCopyFrom(source));
    EXPECT_EQ(copy.value, 2.5);
    EXPECT_EQ(copy.GetTable()[kN / 3], source.GetTable()[kN / 3]);
    {
        ZpLockGuard guard(source.GetLock());
        source.value = 5.0;
        source.Update();
        EXPECT_TRUE(copy.TryCopyFrom(source)) << "the lock is re-entrant";
    }
    EXPECT_EQ(copy.value, 5.0);
}

// The output lock is taken before the generator's on every path: a thread that holds the output
// lock (a product's processing lock during a load or automation) and then takes the generator's,
// as Update's callers do, never meets an integral or a settings swap that holds the generator's
// lock while it waits for the output lock. The tables come out as without an output lock.
TEST(ZpSignalGenerator, IntegrateAndSwapTakeTheOutputLockFirst)
{
    struct Case
    {
        const char* name;
        std::function<void(ZpSignalGenerator&)> work;
    };
    const Case cases[] = {
        // Integrated already: the second integral renders the shape afresh and publishes it.
        {"integrate", [](ZpSignalGenerator& g) { g.Integrate(true); }},
        {"swap",
         [](ZpSignalGenerator& g) {
             ZpSignalGenerator other;
             other.value = 2.5;
             other.Update();
             g.SwapSettings(other);
         }},
    };
    for (const Case& c : cases)
    {
        ZpSignalGenerator g, expected;
        g.Integrate(true);
        expected.Integrate(true);
        c.work(expected);
        ZpLock output;
        g.SetOutputLock(&output);
        std::thread other;
        {
            ZpLockGuard reader(output);
            other = std::thread([&]() { c.work(g); });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            bool taken = false;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!taken && std::chrono::steady_clock::now() < end)
            {
                taken = g.GetLock().Lock(0) == 0;
                std::this_thread::yield();
            }
            if (taken)
                g.GetLock().Unlock();
            EXPECT_TRUE(taken) << c.name << ": the generator's lock waits for the output lock";
        }
        other.join();
        for (int k = 0; k <= kN; k += 61)
            ASSERT_EQ(g.GetTable()[k], expected.GetTable()[k]) << c.name << " " << k;
        EXPECT_EQ(g.IsIntegrated(), expected.IsIntegrated()) << c.name;
    }
}
