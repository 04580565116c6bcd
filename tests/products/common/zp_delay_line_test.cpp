#include "products/common/zp_delay_line.h"

#include "core/zp_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ZpAudioFilters::Delay;
using ZpAudioFilters::Vibrato;
constexpr double kPi = 3.14159265358979323846;

std::vector<double> ReadLine(std::istream& in)
{
    std::string line;
    std::getline(in, line);
    std::istringstream s(line);
    std::vector<double> v;
    for (double x; s >> x;)
        v.push_back(x);
    return v;
}

std::ifstream OpenReference()
{
    const char* dir = std::getenv("ZP_TEST_DATA");
    const std::string path = std::string(dir != nullptr ? dir : "tests/data") + "/products/common/delay_reference.txt";
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    return in;
}

// A line of length n holding values(0) .. values(n - 1) in order (head back at 0).
template <class F>
void Fill(Delay<float>& line, int32_t n, F values)
{
    line.Resize(n);
    for (int32_t i = 0; i < n; i++)
        line.Write(static_cast<float>(values(i)));
}

TEST(ZpDelayLine, TableHasThePublishedRowsAndEndsAtZero)
{
    const double* h = ZpAudioFilters::SincTable();
    const struct { int j; double h; } rows[] = {{0, 0.8314723729548406},     {64, 0.6124609274882937},
                                                {128, 0.1586992324220288},   {256, -0.13174368939679199},
                                                {640, 0.021746367042796304}, {1280, 0.006634270236629583},
                                                {2432, -5.614079862114045e-06}};
    for (const auto& r : rows)
        EXPECT_NEAR(h[r.j], r.h, 1e-5) << r.j;
    EXPECT_EQ(h[ZpAudioFilters::kSincTableSize - 1], 0.0);
    double sum = h[0];
    for (int32_t j = 1; j < ZpAudioFilters::kSincTableSize; j++)
        sum += 2.0 * h[j];
    EXPECT_NEAR(sum, 128.0, 1e-9);
}

TEST(ZpDelayLine, ProcessIsAFixedDelayOfTheLength)
{
    for (int32_t n : {1, 2, 7})
    {
        Delay<float> line;
        line.Resize(n);
        for (int32_t i = 0; i < 20; i++)
            EXPECT_EQ(line.Process(static_cast<float>(i + 1)), i < n ? 0.0f : static_cast<float>(i + 1 - n)) << n;
    }
}

// A block at a time gives what sample by sample gives, for blocks shorter, as long as and longer
// than the line, from every head position the blocks leave.
TEST(ZpDelayLine, ProcessBlockIsProcessSampleBySample)
{
    for (int32_t n : {1, 2, 3, 7, 64})
    {
        Delay<float> blocks, samples;
        blocks.Resize(n);
        samples.Resize(n);
        float next = 1.0f;
        for (int32_t count : {1, 5, 64, 200, 3, 0, 7, 65, 2})
        {
            std::vector<float> in(static_cast<size_t>(count)), out(in.size());
            for (float& v : in)
                v = next++;
            blocks.ProcessBlock(in.data(), out.data(), count);
            for (int32_t i = 0; i < count; i++)
                ASSERT_EQ(out[static_cast<size_t>(i)], samples.Process(in[static_cast<size_t>(i)]))
                    << n << " " << count << " " << i;
            ASSERT_EQ(blocks.GetHead(), samples.GetHead()) << n << " " << count;
        }
        for (int32_t i = 0; i < n; i++)
            EXPECT_EQ(blocks.GetSamples()[i], samples.GetSamples()[i]) << n << " " << i;
    }
}

TEST(ZpDelayLine, CubicReproducesQuadraticsAndItsEndPoints)
{
    // Catmull-Rom is exact for polynomials up to degree 2; use values exact in single precision.
    Delay<float> line;
    auto q = [](double x) { return 0.25 * x * x - 3.0 * x + 2.0; };
    Fill(line, 16, q);
    for (int32_t i : {1, 5, 13})
        for (double f : {0.0, 0.125, 0.5, 0.75, 0.96875})
            EXPECT_NEAR(line.ReadCubic(i, f), q(i + f), 1e-5) << i << " " << f;
    EXPECT_EQ(line.ReadCubic(7, 0.0), static_cast<float>(q(7)));
    EXPECT_NEAR(line.ReadCubic(7, 0.9999999), q(8), 1e-5);
    // Indices are reduced modulo the length, negatives included.
    EXPECT_EQ(line.ReadCubic(7 + 16, 0.5), line.ReadCubic(7, 0.5));
    EXPECT_EQ(line.ReadCubic(7 - 32, 0.5), line.ReadCubic(7, 0.5));
}

TEST(ZpDelayLine, SincIsALowPassWithUnitGainAtDcOverEveryPhase)
{
    Delay<float> line;
    Fill(line, 64, [](int32_t i) { return i == 30 ? 1.0 : 0.0; });
    EXPECT_NEAR(line.ReadSinc(30, 0.0), 0.8314723729548406, 1e-5);
    EXPECT_NEAR(line.ReadSinc(29, 0.0), 0.1586992324220288, 1e-5);
    EXPECT_NEAR(line.ReadSinc(31, 0.0), 0.1586992324220288, 1e-5);
    // DC gain at each of the 128 phases and between them.
    Fill(line, 64, [](int32_t) { return 1.0; });
    double lowest = 2.0, highest = 0.0;
    for (int32_t j = 0; j < 512; j++)
    {
        const double g = line.ReadSinc(30, j / 512.0);
        lowest = std::fmin(lowest, g);
        highest = std::fmax(highest, g);
    }
    EXPECT_GE(lowest, 1.000002 - 1e-7);
    EXPECT_LE(highest, 1.00002 + 1e-7);
}

TEST(ZpDelayLine, SincMatchesTheKernelEvaluatedDirectly)
{
    std::ifstream in = OpenReference();
    int cases = 0;
    for (std::string kind; in >> kind;)
    {
        if (kind == "stretch")
        {
            int32_t m = 0, n = 0;
            in >> m >> n;
            in.ignore();
            const std::vector<double> x = ReadLine(in), y = ReadLine(in);
            ASSERT_EQ(static_cast<int32_t>(x.size()), m);
            ASSERT_EQ(static_cast<int32_t>(y.size()), n);
            // Through Resize, from a ring whose head is not at 0 (the oldest sample sits at 2).
            Delay<float> line;
            line.Resize(m);
            line.Process(0.0f);
            line.Process(0.0f);
            for (double value : x)
                line.Write(static_cast<float>(value));
            line.Resize(n);
            ASSERT_EQ(line.GetHead(), 0);
            for (int32_t j = 0; j < n; j++)
                EXPECT_NEAR(line.GetSamples()[j], y[static_cast<size_t>(j)], 2e-7) << m << "->" << n << " " << j;
        }
        else
        {
            double f = 0.0;
            in >> f;
            in.ignore();
            const std::vector<double> w = ReadLine(in), v = ReadLine(in);
            ASSERT_EQ(w.size(), 37u);
            float window[37];
            for (int k = 0; k < 37; k++)
                window[k] = static_cast<float>(w[static_cast<size_t>(k)]);
            EXPECT_NEAR(ZpAudioFilters::SincKernel(window, f), v.at(0), 2e-5) << f;
        }
        cases++;
    }
    EXPECT_EQ(cases, 14);
}

// Phase of a sine read at fractional positions, against the exact phase: the fit of the output to
// sin and cos over many whole cycles.
double PhaseError(bool sinc, double cycles, double fraction)
{
    Delay<float> line;
    const int32_t n = 4096;
    const double w = 2.0 * kPi * cycles;
    Fill(line, n, [&](int32_t i) { return std::sin(w * i); });
    double s = 0.0, c = 0.0;
    for (int32_t i = 48; i < 48 + 4000; i++) // whole cycles of every frequency tested
    {
        const double y = sinc ? line.ReadSinc(i, fraction) : line.ReadCubic(i, fraction);
        s += y * std::sin(w * (i + fraction));
        c += y * std::cos(w * (i + fraction));
    }
    return std::atan2(c, s);
}

TEST(ZpDelayLine, FractionalDelayKeepsThePhaseOfBandLimitedSines)
{
    for (double f : {0.1, 0.25, 0.5, 0.8})
    {
        for (double cycles : {0.01, 0.1, 0.25, 0.4})
            EXPECT_LT(std::abs(PhaseError(true, cycles, f)), 1e-3) << "sinc " << cycles << " " << f;
        // The cubic read is exact only at low frequencies.
        EXPECT_LT(std::abs(PhaseError(false, 0.01, f)), 1e-4) << "cubic " << f;
    }
}

TEST(ZpDelayLine, WrappingReadsEqualTheReadsOnTheUnrolledRing)
{
    auto v = [](int32_t i) { return std::sin(0.37 * i) + 0.01 * i; };
    Delay<float> ring, flat;
    Fill(ring, 50, v);
    for (int32_t i = 50; i < 50 + 23; i++)
        ring.Write(static_cast<float>(v(i))); // the head is at 23: the oldest sample is v(23)
    Fill(flat, 150, [&](int32_t i) { return v(23 + i % 50); });
    for (int32_t i : {0, 1, 2, 17, 20, 22, 23, 30, 45, 49})
        for (double f : {0.0, 0.3, 0.77})
        {
            // Ring index r holds the same sample as flat index 50 + (r - 23), away from flat's ends.
            const int32_t at = 50 + ((i - 23 + 50) % 50);
            EXPECT_EQ(ring.ReadCubic(i, f), flat.ReadCubic(at, f)) << i << " " << f;
            EXPECT_FLOAT_EQ(ring.ReadSinc(i, f), flat.ReadSinc(at, f)) << i << " " << f;
        }
}

TEST(ZpDelayLine, ResizeStretchesTheContent)
{
    Delay<float> line;
    Fill(line, 11, [](int32_t i) { return 1.0 + 0.5 * i; });
    line.Write(99.0f);
    line.Write(98.0f);
    line.Process(97.0f); // head 3; oldest first: 4 (i = 3) .. 6 (i = 10), 99, 98, 97
    // The same length changes nothing, not even the head.
    line.Resize(11);
    EXPECT_EQ(line.GetHead(), 3);
    Delay<float> ramp;
    Fill(ramp, 11, [](int32_t i) { return 1.0 + 0.5 * i; });
    ramp.Resize(31);
    EXPECT_EQ(ramp.GetHead(), 0);
    for (int32_t j = 0; j < 31; j++)
        EXPECT_NEAR(ramp.GetSamples()[j], 1.0 + 5.0 * j / 30.0, 1e-6) << j;
    // Resizing to 1 keeps only the oldest; zero and negative lengths mean 1.
    line.Resize(0);
    EXPECT_EQ(line.GetLength(), 1);
    EXPECT_EQ(line.GetSamples()[0], 2.5f);
    EXPECT_EQ(line.Process(5.0f), 2.5f);
    // A new line resized holds silence.
    Delay<float> fresh;
    fresh.Resize(9);
    for (int32_t j = 0; j < 9; j++)
        EXPECT_EQ(fresh.GetSamples()[j], 0.0f);
}

TEST(ZpDelayLine, ModulatedReadsDelayByTheMarginPlusTheOffset)
{
    // An impulse written at time 0 is read at delay 3 - x (cubic margin) or 20 - x (sinc margin).
    for (int32_t margin : {Vibrato<float>::kCubicMargin, Vibrato<float>::kSincMargin})
    {
        Vibrato<float> line;
        line.Center = 8;
        line.Margin = margin;
        line.Resize(2 * 8 + margin);
        const double base = margin == 5 ? 3.0 : 20.0;
        for (double x : {0.0, -4.0, -16.0, -17.0})
        {
            line.Clear();
            int32_t peakAt = -1;
            float peak = 0.0f;
            for (int32_t t = 0; t < 60; t++)
            {
                const float r = margin == 5 ? line.ReadCubicAt(x) : line.ReadSincAt(x);
                if (r > peak)
                {
                    peak = r;
                    peakAt = t;
                }
                line.Write(t == 0 ? 1.0f : 0.0f);
            }
            EXPECT_EQ(peakAt, static_cast<int32_t>(base - x)) << margin << " " << x;
            EXPECT_GT(peak, 0.8f);
        }
    }
}

} // namespace

// The SSE2 body and the portable loop sum the same lanes in the same order: the same result.
TEST(ZpDelayLine, SincReadsAgreeWithAndWithoutSSE2)
{
    float window[37];
    for (int k = 0; k < 37; k++)
        window[k] = static_cast<float>(std::sin(0.7 * k) + 0.01 * k * k);
    const bool had = ZpCpuHasSSE2;
    for (double f : {0.0, 1e-9, 0.25, 0.5, 0.71, 127.5 / 128.0, 0.9999999})
    {
        ZpCpuHasSSE2 = true;
        const float vector = ZpAudioFilters::SincKernel(window, f);
        ZpCpuHasSSE2 = false;
        const float portable = ZpAudioFilters::SincKernel(window, f);
        EXPECT_EQ(vector, portable) << f;
    }
    ZpCpuHasSSE2 = had;
}
