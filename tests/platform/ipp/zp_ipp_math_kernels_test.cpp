// The vector sine/cosine, phase and magnitude kernels (portable, SSE2, AVX and AVX-512 where the processor
// has them) against the scalar functions (the sine, cosine and magnitude bit for bit, the phase's
// float) and against the C library within an ulp, over dense tables with the edges of every
// branch: zeros, tiny and subnormal values, the quadrant and octant boundaries, where the reduction
// needs its further pieces, the limit of the medium reduction, the switch points of the arc
// tangent's table, and values the vector path leaves to the scalar one (large, non-finite, zero
// parts).
#include "platform/ipp/zp_ipp_core.h"
#include "platform/ipp/zp_ipp_math.h"
#include "platform/ipp/zp_ipp_vector.h"
#include "tests/platform/ipp/zp_ipp_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

double Step(double x, std::int64_t ulps)
{
    std::int64_t b;
    std::memcpy(&b, &x, sizeof b);
    b += x < 0 ? -ulps : ulps;
    double y;
    std::memcpy(&y, &b, sizeof y);
    return y;
}

// Ulps between two finite values of one type, over the line on which neighbours are 1 apart.
template <typename T, typename I>
std::int64_t Ulps(T a, T b)
{
    auto line = [](T v) {
        I bits;
        std::memcpy(&bits, &v, sizeof bits);
        const I magnitude = bits & static_cast<I>(~(static_cast<I>(1) << (8 * sizeof(I) - 1)));
        return bits < 0 ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    };
    const std::int64_t d = line(a) - line(b);
    return d < 0 ? -d : d;
}

std::vector<double> SinCosArguments()
{
    const double pi = 3.14159265358979323846;
    std::vector<double> x = {0.0,
                             -0.0,
                             1e-300,
                             -1e-300,
                             4.9e-324,
                             -4.9e-324,
                             0x1p-27,
                             -0x1p-27,
                             std::nextafter(0x1p-27, 0.0),
                             0x1.921fb54442d18p-1,
                             -0x1.921fb54442d18p-1,
                             0x1.921fb54442d18p+20,
                             std::nextafter(0x1.921fb54442d18p+20, 0.0),
                             -1.7e6,
                             1e22,
                             -1e300,
                             1.7976931348623157e308};
    // Dense over the range the products use, and around every multiple of pi/4 up to 64 pi: the
    // quadrant boundaries, the switch at pi/4 and the cancellation that needs further pieces.
    for (int i = -120000; i <= 120000; ++i)
        x.push_back(i * 1e-4);
    for (int k = -256; k <= 256; ++k)
        for (int u = -40; u <= 40; ++u)
            x.push_back(Step(k * (pi / 4), u));
    std::mt19937_64 random(53);
    std::uniform_real_distribution<double> wide(-2e6, 2e6);
    for (int i = 0; i < 20000; ++i)
        x.push_back(wide(random));
    return x;
}

std::vector<Ipp32fc> PhaseArguments()
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float special[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e-45f, -1e-45f, 1.2e-38f, 3e38f, -3e38f, inf, -inf, nan};
    std::vector<Ipp32fc> z;
    for (float re : special)
        for (float im : special)
            z.push_back({re, im});
    // Every angle on a fine circle, radii from tiny to huge.
    for (int i = 0; i < 200000; ++i)
    {
        const double a = -3.2 + 6.4 * i / 200000.0;
        const double r = std::ldexp(1.0, i % 200 - 100);
        z.push_back({static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))});
    }
    // The switch points: |im| = |re| and 2 |re| (the direct ratio up to 2), the ratio at the middle
    // between eighths (the table's index), each with its neighbours, in all four quadrants.
    std::mt19937 random(53);
    std::uniform_real_distribution<float> unit(0.01f, 100.0f);
    for (int i = 0; i < 4000; ++i)
    {
        const float re = unit(random);
        for (int e = 1; e <= 33; ++e)
        {
            const float ratio = e <= 16 ? (e - 0.5f) / 8.0f : e == 17 ? 2.0f : 1.0f / ((e - 17.5f) / 8.0f);
            const float im = re * ratio;
            for (const float v : {std::nextafter(im, 0.0f), im, std::nextafter(im, inf)})
                for (const float sr : {1.0f, -1.0f})
                    for (const float si : {1.0f, -1.0f})
                        z.push_back({sr * re, si * v});
        }
    }
    return z;
}

} // namespace

// Every case on the portable kernels, SSE2 and (where the processor has them) AVX and AVX-512.
class ZpIppMathKernels : public ZpIppKernelPathTest
{
};

TEST_P(ZpIppMathKernels, SinCosHasTheScalarBitsWithinAnUlpOfTheCLibrary)
{
    const std::vector<double> x = SinCosArguments();
    const int n = static_cast<int>(x.size());
    std::vector<double> s(x.size()), c(x.size());
    ASSERT_EQ(ippsSinCos_64f_A53(x.data(), s.data(), c.data(), n), ippStsNoErr);
    std::int64_t worst = 0;
    for (int i = 0; i < n; ++i)
    {
        double ws, wc;
        ZpIppSinCos(x[static_cast<std::size_t>(i)], &ws, &wc);
        ASSERT_EQ(ZpIppBits(s[static_cast<std::size_t>(i)]), ZpIppBits(ws))
            << "sin of " << x[static_cast<std::size_t>(i)];
        ASSERT_EQ(ZpIppBits(c[static_cast<std::size_t>(i)]), ZpIppBits(wc))
            << "cos of " << x[static_cast<std::size_t>(i)];
        // The C library within an ulp, or within 2^-60 (1 + |x|) absolutely: some C libraries
        // reduce by a 66-bit pi, which is that far off (the layer's own reduction is checked
        // against correctly rounded values elsewhere).
        const double v = x[static_cast<std::size_t>(i)];
        if (std::abs(v) < 1e6)
            for (const auto& [got, library] : {std::pair{ws, std::sin(v)}, std::pair{wc, std::cos(v)}})
                if (std::abs(got - library) > 0x1p-60 * (1.0 + std::abs(v)))
                    worst = std::max(worst, Ulps<double, std::int64_t>(got, library));
    }
    EXPECT_LE(worst, 1);
    // Non-finite arguments give NaN, in any lane.
    const double inf = std::numeric_limits<double>::infinity();
    const double odd[] = {1.0, inf, 2.0, -inf, std::numeric_limits<double>::quiet_NaN()};
    double os[5], oc[5];
    ASSERT_EQ(ippsSinCos_64f_A53(odd, os, oc, 5), ippStsNoErr);
    for (const int i : {1, 3, 4})
        EXPECT_TRUE(std::isnan(os[i]) && std::isnan(oc[i])) << i;
    EXPECT_EQ(os[0], ZpIppSin(1.0));
    EXPECT_EQ(ZpIppBits(oc[2]), ZpIppBits(ZpIppCos(2.0)));
}

TEST_P(ZpIppMathKernels, SinCosLengthsOffsetsAndInPlace)
{
    std::vector<double> x(1100);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 0.37 * static_cast<double>(i) - 200.0;
    for (const int len : {1, 2, 3, 5, 17, 1023})
        for (const int offset : {0, 1, 3})
        {
            std::vector<double> s(x.size() + 2, 7.0), c(x.size() + 2, 7.0);
            ASSERT_EQ(ippsSinCos_64f_A53(x.data() + offset, s.data() + 1 + offset, c.data() + 1 + offset, len),
                      ippStsNoErr);
            for (int i = 0; i < static_cast<int>(s.size()); ++i)
            {
                const bool inside = i >= 1 + offset && i < 1 + offset + len;
                double ws = 7.0, wc = 7.0;
                if (inside)
                    ZpIppSinCos(x[static_cast<std::size_t>(i - 1)], &ws, &wc);
                ASSERT_EQ(ZpIppBits(s[static_cast<std::size_t>(i)]), ZpIppBits(ws)) << len << " " << offset << " " << i;
                ASSERT_EQ(ZpIppBits(c[static_cast<std::size_t>(i)]), ZpIppBits(wc)) << len << " " << offset << " " << i;
            }
        }
    // The sine over its own argument.
    std::vector<double> y(x.begin(), x.begin() + 9), cosine(9);
    ASSERT_EQ(ippsSinCos_64f_A53(y.data(), y.data(), cosine.data(), 9), ippStsNoErr);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(ZpIppBits(y[i]), ZpIppBits(ZpIppSin(x[i])));
    EXPECT_EQ(ippsSinCos_64f_A53(x.data(), y.data(), cosine.data(), 0), ippStsSizeErr);
    EXPECT_EQ(ippsSinCos_64f_A53(x.data(), nullptr, cosine.data(), 4), ippStsNullPtrErr);
}

TEST_P(ZpIppMathKernels, PhaseIsTheScalarFloatWithinAFloatUlpOfTheCLibrary)
{
    // The vector arc tangent is within 1.5 ulp in double: its float is the scalar one (rounded
    // from a result within an ulp) except next to a float's midpoint, where it may be the
    // neighbour.
    const std::vector<Ipp32fc> z = PhaseArguments();
    const int n = static_cast<int>(z.size());
    std::vector<float> phase(z.size());
    ASSERT_EQ(ippsPhase_32fc(z.data(), phase.data(), n), ippStsNoErr);
    std::int64_t worst = 0, worstScalar = 0;
    int differ = 0;
    for (int i = 0; i < n; ++i)
    {
        const Ipp32fc v = z[static_cast<std::size_t>(i)];
        const float got = phase[static_cast<std::size_t>(i)];
        const float scalar = static_cast<float>(ZpIppAtan2(static_cast<double>(v.im), static_cast<double>(v.re)));
        ASSERT_EQ(std::isnan(got), std::isnan(scalar)) << "phase of (" << v.re << ", " << v.im << ")";
        if (std::isnan(got))
            continue;
        differ += ZpIppBits(got) != ZpIppBits(scalar) ? 1 : 0;
        worstScalar = std::max(worstScalar, Ulps<float, std::int32_t>(got, scalar));
        const float library = static_cast<float>(std::atan2(static_cast<double>(v.im), static_cast<double>(v.re)));
        worst = std::max(worst, Ulps<float, std::int32_t>(got, library));
    }
    EXPECT_LE(worstScalar, 1);
    EXPECT_LE(differ, 2) << "of " << n;
    EXPECT_LE(worst, 1);
    // Signs of zeros, and pi for a negative real axis.
    const Ipp32fc axes[] = {{1.0f, 0.0f}, {1.0f, -0.0f}, {-1.0f, 0.0f}, {-1.0f, -0.0f}, {0.0f, 1.0f}, {0.0f, -0.0f}};
    float a[6];
    ASSERT_EQ(ippsPhase_32fc(axes, a, 6), ippStsNoErr);
    EXPECT_EQ(ZpIppBits(a[0]), ZpIppBits(0.0f));
    EXPECT_EQ(ZpIppBits(a[1]), ZpIppBits(-0.0f));
    EXPECT_EQ(a[2], 3.14159265358979f);
    EXPECT_EQ(a[3], -3.14159265358979f);
    EXPECT_EQ(a[4], 1.57079632679490f);
    EXPECT_EQ(ZpIppBits(a[5]), ZpIppBits(-0.0f));
}

TEST_P(ZpIppMathKernels, MagnitudeHasTheScalarBits)
{
    // Every lane is the square root of the double sum of squares, rounded once to float (infinite
    // and NaN parts included); lengths that leave a tail.
    const std::vector<Ipp32fc> z = PhaseArguments();
    for (const int len : {static_cast<int>(z.size()), 1, 3, 5})
    {
        std::vector<float> m(static_cast<std::size_t>(len));
        ASSERT_EQ(ippsMagnitude_32fc(z.data(), m.data(), len), ippStsNoErr);
        for (int i = 0; i < len; ++i)
        {
            const Ipp32fc v = z[static_cast<std::size_t>(i)];
            const double re = v.re, im = v.im;
            const float want = static_cast<float>(std::sqrt(re * re + im * im));
            ASSERT_EQ(ZpIppBits(m[static_cast<std::size_t>(i)]), ZpIppBits(want)) << "(" << v.re << ", " << v.im << ")";
        }
    }
}

TEST_P(ZpIppMathKernels, PhaseLengthsAndOffsets)
{
    std::vector<Ipp32fc> z(1100);
    for (std::size_t i = 0; i < z.size(); ++i)
        z[i] = {std::cos(0.01f * static_cast<float>(i)) * 3.0f, std::sin(0.013f * static_cast<float>(i)) - 0.2f};
    for (const int len : {1, 2, 3, 5, 17, 1023})
        for (const int offset : {0, 1, 3})
        {
            std::vector<float> out(z.size() + 2, 7.0f);
            ASSERT_EQ(ippsPhase_32fc(z.data() + offset, out.data() + 1 + offset, len), ippStsNoErr);
            for (int i = 0; i < static_cast<int>(out.size()); ++i)
            {
                const bool inside = i >= 1 + offset && i < 1 + offset + len;
                const Ipp32fc v = inside ? z[static_cast<std::size_t>(i - 1)] : Ipp32fc{};
                const float want =
                    inside ? static_cast<float>(ZpIppAtan2(static_cast<double>(v.im), static_cast<double>(v.re)))
                           : 7.0f;
                ASSERT_LE((Ulps<float, std::int32_t>(out[static_cast<std::size_t>(i)], want)), 1)
                    << len << " " << offset << " " << i;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Paths, ZpIppMathKernels, testing::Values(0, 1, 2, 3), ZpIppKernelPathName);

// The vector phase is the same function on every SIMD path: lane by lane the same operations, the
// same bits (the products' outputs do not depend on the processor). Dense arguments and noise, at
// lengths and offsets that leave every kind of tail, against SSE2's.
TEST(ZpIppMathKernelPaths, PhaseHasTheSameBitsOnEverySimdPath)
{
    std::vector<Ipp32fc> z = PhaseArguments();
    std::mt19937 random(20261230u);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    for (int i = 0; i < 20000; ++i)
        z.push_back({noise(random), noise(random)});
    const int n = static_cast<int>(z.size());
    auto phases = [&](int offset, int len) {
        std::vector<float> out(static_cast<std::size_t>(len));
        EXPECT_EQ(ippsPhase_32fc(z.data() + offset, out.data(), len), ippStsNoErr);
        return out;
    };
    ZpIppSelectKernels(true, false, false);
    const std::vector<float> reference = phases(0, n);
    struct Path
    {
        bool available, avx512;
    };
    for (const Path path : {Path{ZpIppCpuHasAVX(), false}, Path{ZpIppCpuHasAVX512(), true}})
    {
        if (!path.available)
            continue;
        ZpIppSelectKernels(true, true, path.avx512);
        for (const int offset : {0, 3})
            for (const int len : {n - 3, 1, 7, 15, 17, 31})
            {
                const std::vector<float> out = phases(offset, len);
                for (int i = 0; i < len; ++i)
                    ASSERT_EQ(ZpIppBits(out[static_cast<std::size_t>(i)]),
                              ZpIppBits(reference[static_cast<std::size_t>(offset + i)]))
                        << (path.avx512 ? "AVX-512" : "AVX") << ", " << len << " from " << offset << ", at " << i;
            }
    }
    ZpIppSelectKernels(true);
}
