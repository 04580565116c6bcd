/*
 * Checks the vector kernels against scalar arithmetic written out in the tests. The parameterised
 * fixture runs the front functions once on the portable path and once on the SSE path, chosen
 * through a global switch, while other tests call the SSE routines directly. Test arrays come from
 * a helper that sets their misalignment and surrounds them with guard values. Tests that change
 * the switch put it back to SSE, because the last test expects to find it there.
 */
#include "dsp/kernels/zp_vector_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Lies outside the random sample range of -2 to 2, so a stray write of a sample cannot pass for an
// untouched guard.
constexpr float kGuardValue = -777.25f;
constexpr int kGuard = 8;
// Covers empty input, fewer than four elements, exact multiples of four, and sizes that leave a
// remainder after groups of four.
const int kSizes[] = {0, 1, 3, 4, 5, 17, 64, 1023};

// An array of count floats starting offset floats after a 16-byte boundary, with guard zones.
class Buffer
{
public:
    // A fixed seed makes the contents repeatable, and different seeds keep the operands of one
    // test distinct. The offset is meant to be 0 to 3.
    Buffer(int count, int offset, unsigned seed)
        : mCount(count)
        , mOffset(offset)
    {
        // Aligning moves the start by at most 3 floats and the offset by 3 more. The 8 extra
        // floats cover both, so a full guard zone remains after the data.
        mStorage.assign(static_cast<std::size_t>(count + 2 * kGuard + 8), kGuardValue);
        std::mt19937 gen(seed);
        std::uniform_real_distribution<float> dist(-2.0f, 2.0f);
        for (int i = 0; i < count; ++i)
            Data()[i] = dist(gen);
    }
    float* Data()
    {
        auto address = reinterpret_cast<std::uintptr_t>(mStorage.data() + kGuard);
        // Rounds up to a multiple of 16: 0x1004 + 15 = 0x1013, and clearing the low four bits
        // gives 0x1010. An aligned address stays as it is.
        address = (address + 15) & ~static_cast<std::uintptr_t>(15);
        return reinterpret_cast<float*>(address) + mOffset;
    }
    // Returns a copy, so tests can keep the inputs after a kernel has overwritten the buffer.
    std::vector<float> Values() { return std::vector<float>(Data(), Data() + mCount); }
    bool GuardsIntact()
    {
        const float* d = Data();
        // Checks four floats on each side, the width of one SSE register, so a whole four-lane
        // store just past either end is noticed.
        for (int i = 1; i <= kGuard / 2; ++i)
            if (d[-i] != kGuardValue || d[mCount + i - 1] != kGuardValue)
                return false;
        return true;
    }

private:
    int mCount;
    int mOffset;
    std::vector<float> mStorage;
};

class ZpVectorKernels : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override { ZpVectorKernelsSelect(GetParam()); }
    // The selection outlives the test, so it is put back here, which happens even when an ASSERT
    // ends the test body early.
    void TearDown() override { ZpVectorKernelsSelect(true); }
};

std::string PathName(const testing::TestParamInfo<bool>& info)
{
    return info.param ? "SSE" : "Portable";
}

// One element-wise front function against its formula in double; exact when the formula is a single
// operation (rounding once is then the IEEE result).
struct ElementCase
{
    const char* name;
    std::function<void(float* dst, const float* a, const float* b, int n)> run;
    // Receives the destination's value from before the call, which the accumulating and in-place
    // functions use as an operand.
    std::function<double(float dst, float a, float b)> formula;
    // A sum or product of two floats, computed in double and then cast to float, equals the
    // directly rounded float result, so equality can be demanded. With two operations, the
    // intermediate rounding differs.
    bool exact;
};

// Constants such as 0.37f are widened from float because the kernel receives the float, which is
// not the double 0.37. Values like 0.25, -1.5 and 3.0 are exact in both types.
const ElementCase kElementCases[] = {
    {"AddScalar", [](float* d, const float*, const float*, int n) { VectorAddScalar(d, n, 0.37f); },
     [](float d, float, float) { return double(d) + double(0.37f); }, true},
    {"MultiplyScalar", [](float* d, const float* a, const float*, int n) { VectorMultiplyScalar(d, a, n, -1.7f); },
     [](float, float a, float) { return double(a) * double(-1.7f); }, true},
    {"MultiplyAddScalar", [](float* d, const float* a, const float*, int n) { VectorMultiplyAddScalar(d, a, n, 0.3f); },
     [](float d, float a, float) { return double(d) + double(a) * double(0.3f); }, false},
    {"Add", [](float* d, const float* a, const float*, int n) { VectorAdd(d, a, n); },
     [](float d, float a, float) { return double(d) + double(a); }, true},
    {"Subtract", [](float* d, const float* a, const float*, int n) { VectorSubtract(d, a, n); },
     [](float d, float a, float) { return double(d) - double(a); }, true},
    {"Multiply", [](float* d, const float* a, const float* b, int n) { VectorMultiply(d, a, b, n); },
     [](float, float a, float b) { return double(a) * double(b); }, true},
    {"Mix", [](float* d, const float* a, const float* b, int n) { VectorMix(d, a, 0.25f, b, -1.5f, n); },
     [](float, float a, float b) { return double(a) * 0.25 + double(b) * -1.5; }, false},
    {"Scale", [](float* d, const float*, const float*, int n) { VectorScale(d, n, 3.0f); },
     [](float d, float, float) { return double(d) * 3.0; }, true},
    {"Clamp", [](float* d, const float*, const float*, int n) { VectorClamp(d, n, -0.5f, 1.25f); },
     [](float d, float, float) { return std::min(std::max(double(d), -0.5), 1.25); }, true},
};

} // namespace

TEST_P(ZpVectorKernels, ElementWiseFrontFunctionsOverAwkwardSizesAndOffsets)
{
    for (const ElementCase& c : kElementCases)
        for (int n : kSizes)
            for (int offset = 0; offset < 4; ++offset)
            {
                SCOPED_TRACE(testing::Message() << c.name << " n=" << n << " offset=" << offset);
                // The three arrays never share an alignment: offset 0 for dst goes with 1 for a
                // and 3 for b.
                Buffer dst(n, offset, 1), a(n, (offset + 1) % 4, 2), b(n, (offset + 3) % 4, 3);
                const std::vector<float> before = dst.Values(), av = a.Values(), bv = b.Values();
                c.run(dst.Data(), a.Data(), b.Data(), n);
                for (int i = 0; i < n; ++i)
                {
                    const double want = c.formula(before[i], av[i], bv[i]);
                    // The tolerance is absolute for results up to 1 in magnitude and relative
                    // above that.
                    if (c.exact)
                        ASSERT_EQ(dst.Data()[i], static_cast<float>(want)) << i;
                    else
                        ASSERT_NEAR(dst.Data()[i], want, 4e-7 * std::max(1.0, std::abs(want))) << i;
                }
                EXPECT_TRUE(dst.GuardsIntact());
            }
}

TEST_P(ZpVectorKernels, MultiplyScalarInPlace)
{
    Buffer d(19, 1, 4);
    const std::vector<float> v = d.Values();
    VectorMultiplyScalar(d.Data(), d.Data(), 19, 0.5f);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(d.Data()[i], v[i] * 0.5f);
}

TEST_P(ZpVectorKernels, SumAndClampOrder)
{
    for (int n : kSizes)
    {
        Buffer d(n, n % 4, 5);
        const std::vector<float> v = d.Values();
        float running = 0.0f;
        double exact = 0.0;
        for (float x : v)
        {
            running += x;
            exact += x;
        }
        const float sum = VectorSum(d.Data(), n);
        // The SSE result is compared with the double sum, and its tolerance grows with the count,
        // to about 0.01 at 1023 elements.
        if (GetParam())
            EXPECT_NEAR(sum, exact, 1e-5 * (n + 1)); // four lanes: another order of additions
        else
            EXPECT_EQ(sum, running); // each addition rounded to float, in index order
    }
    // With a count of 0 the pointer may be null and the sum is 0.
    EXPECT_EQ(VectorSum(nullptr, 0), 0.0f);
    // low above high: the portable form gives low, the SSE form high.
    float v[6] = {-3, -1, 0, 1, 3, 5};
    // With reversed bounds the order of the two limits decides the result: min(max(5, 2), 1) is 1,
    // but max(min(5, 1), 2) is 2.
    VectorClamp(v, 6, 2.0f, 1.0f);
    for (float x : v)
        EXPECT_EQ(x, GetParam() ? 1.0f : 2.0f);
}

TEST_P(ZpVectorKernels, MultiplyRamp)
{
    Buffer src(37, 1, 6), dst(37, 2, 7);
    const std::vector<float> s = src.Values();
    VectorMultiplyRamp(dst.Data(), src.Data(), 37, 0.5f, 0.01f);
    float g = 0.5f;
    for (int i = 0; i < 37; ++i)
    {
        EXPECT_EQ(dst.Data()[i], s[i] * g) << i; // the ramp accumulates in float
        // The step is added after use, so element 0 gets exactly the start gain. Computing 0.5f +
        // i * 0.01f instead would round differently and break the equality.
        g += 0.01f;
    }
    // Step 0, gain 1: a copy, or nothing on the same array. Step 0, gain 0.5: a scaling.
    VectorMultiplyRamp(dst.Data(), src.Data(), 37, 1.0f, 0.0f);
    EXPECT_EQ(dst.Values(), s);
    VectorMultiplyRamp(src.Data(), src.Data(), 37, 1.0f, 0.0f);
    EXPECT_EQ(src.Values(), s);
    VectorMultiplyRamp(dst.Data(), src.Data(), 37, 0.5f, 0.0f);
    for (int i = 0; i < 37; ++i)
        EXPECT_EQ(dst.Data()[i], s[i] * 0.5f);
    EXPECT_TRUE(dst.GuardsIntact());
}

TEST_P(ZpVectorKernels, MidSideRoundTripAlsoInPlace)
{
    // Mode 0 writes to separate arrays, mode 1 overwrites both inputs, and mode 2 overwrites only
    // the left input with mid.
    for (int mode = 0; mode < 3; ++mode)
    {
        SCOPED_TRACE(mode);
        Buffer l(23, 0, 8), r(23, 3, 9), m(23, 1, 10), s(23, 2, 11);
        const std::vector<float> left = l.Values(), right = r.Values();
        float* mid = mode == 0 ? m.Data() : l.Data();
        float* side = mode == 0 ? s.Data() : (mode == 1 ? r.Data() : s.Data());
        EncodeMidSide(mid, side, l.Data(), r.Data(), 23);
        for (int i = 0; i < 23; ++i)
        {
            // The factor 0.5 sits entirely in the encoder, so decoding is a plain sum and
            // difference. Left 1 and right 0.5 give mid 0.75 and side 0.25, and these give back
            // 0.75 + 0.25 = 1 and 0.75 - 0.25 = 0.5.
            EXPECT_EQ(mid[i], (left[i] + right[i]) * 0.5f);
            EXPECT_EQ(side[i], (left[i] - right[i]) * 0.5f);
        }
        // Modes 1 and 2 decode over mid and side themselves, so a pair must be read completely
        // before either of its outputs is stored.
        float* outLeft = mode == 0 ? l.Data() : mid;
        float* outRight = mode == 0 ? r.Data() : side;
        DecodeMidSide(outLeft, outRight, mid, side, 23);
        for (int i = 0; i < 23; ++i)
        {
            EXPECT_NEAR(outLeft[i], left[i], 5e-7);
            EXPECT_NEAR(outRight[i], right[i], 5e-7);
        }
    }
}

// Runs each TEST_P of the fixture with false and true, reported as Portable and SSE.
INSTANTIATE_TEST_SUITE_P(Paths, ZpVectorKernels, testing::Bool(), PathName);

TEST(ZpVectorKernelsSSE, Reductions)
{
    for (int n : {4, 5, 7, 16, 17, 33, 1023})
        for (int offset = 0; offset < 4; ++offset)
        {
            SCOPED_TRACE(testing::Message() << n << " " << offset);
            Buffer a(n, offset, 20), b(n, (offset + 2) % 4, 21);
            const std::vector<float> x = a.Values(), y = b.Values();
            double sum = 0, sumAbs = 0, dot = 0, squares = 0;
            // The extremes start from the first element because the samples may all have one sign,
            // which needs n of at least 1. A magnitude is never negative, so 0 is a valid start
            // for it.
            float mx = x[0], mn = x[0], mag = 0;
            for (int i = 0; i < n; ++i)
            {
                sum += x[i];
                sumAbs += std::abs(x[i]);
                // Widening one factor first makes the product exact in double, leaving the
                // reference with negligible error.
                dot += double(x[i]) * y[i];
                squares += double(x[i]) * x[i];
                mx = std::max(mx, x[i]);
                mn = std::min(mn, x[i]);
                mag = std::max(mag, std::abs(x[i]));
            }
            float out = 0, out2 = 0;
            VectorMaximumSSE(a.Data(), n, &out);
            EXPECT_EQ(out, mx);
            VectorMinimumSSE(a.Data(), n, &out);
            EXPECT_EQ(out, mn);
            // The minimum goes to the first output and the maximum to the second.
            VectorMinMaxSSE(a.Data(), n, &out, &out2);
            EXPECT_EQ(out, mn);
            EXPECT_EQ(out2, mx);
            VectorMaximumMagnitudeSSE(a.Data(), n, &out);
            EXPECT_EQ(out, mag);
            // Extremes are compared exactly because no rounding is involved, but sums depend on
            // the order of additions. The bound grows with n, and is four times wider for
            // products, which reach 4 where samples reach 2.
            const double tol = 1e-6 * (n + 1);
            VectorSumSSE(a.Data(), n, &out);
            EXPECT_NEAR(out, sum, tol);
            VectorSumMagnitudeSSE(a.Data(), n, &out);
            EXPECT_NEAR(out, sumAbs, tol);
            VectorDotProductSSE(a.Data(), b.Data(), n, &out);
            EXPECT_NEAR(out, dot, tol * 4);
            VectorSumSquaresSSE(a.Data(), n, &out);
            EXPECT_NEAR(out, squares, tol * 4);
        }
    const float peak[] = {-3, 1, 2, 0};
    float out = 0;
    // The largest magnitude belongs to the negative -3; a plain maximum would give 2.
    VectorMaximumMagnitudeSSE(peak, 4, &out);
    EXPECT_EQ(out, 3.0f);
    // The preset 42 shows that a count of 0 still writes the output.
    out = 42.0f;
    VectorSumSSE(peak, 0, &out);
    EXPECT_EQ(out, 0.0f);
}

TEST(ZpVectorKernelsSSE, ScaledAndDualOutputForms)
{
    const float k = 0.75f;
    for (int n : {0, 1, 5, 17, 64, 1023})
    {
        SCOPED_TRACE(n);
        Buffer a(n, 1, 30), b(n, 2, 31), d1(n, 0, 32), d2(n, 3, 33);
        const std::vector<float> x = a.Values(), y = b.Values(), o1 = d1.Values(), o2 = d2.Values();
        // Takes one function of the index for each output's expected value. For kernels with a
        // single output, the second function returns the old contents of d2, which proves that the
        // array was left alone.
        auto check = [&](auto f1, auto f2, bool tol) {
            for (int i = 0; i < n; ++i)
            {
                if (tol)
                {
                    EXPECT_NEAR(d1.Data()[i], f1(i), 1e-6 * std::max(1.0, std::abs(double(f1(i)))));
                    EXPECT_NEAR(d2.Data()[i], f2(i), 1e-6 * std::max(1.0, std::abs(double(f2(i)))));
                }
                else
                {
                    // Equality holds only if the expected expression performs the same float
                    // operations in the same grouping as the kernel: (x * y) * k and x * (y * k)
                    // can round differently.
                    EXPECT_EQ(d1.Data()[i], f1(i));
                    EXPECT_EQ(d2.Data()[i], f2(i));
                }
            }
            EXPECT_TRUE(d1.GuardsIntact());
            EXPECT_TRUE(d2.GuardsIntact());
        };
        // The accumulating kernels read their outputs, so both arrays must return to their initial
        // contents before the next kernel runs. Otherwise the expectations based on o1 and o2
        // would not apply.
        auto reset = [&] {
            std::copy(o1.begin(), o1.end(), d1.Data());
            std::copy(o2.begin(), o2.end(), d2.Data());
        };
        VectorMultiplyScalar2SSE(d1.Data(), d2.Data(), a.Data(), n, k);
        check([&](int i) { return x[i] * k; }, [&](int i) { return x[i] * k; }, false);
        reset();
        VectorMultiplyAddScalar2SSE(d1.Data(), d2.Data(), a.Data(), n, k);
        check([&](int i) { return o1[i] + x[i] * k; }, [&](int i) { return o2[i] + x[i] * k; }, false);
        reset();
        VectorMultiplyScaledSSE(d1.Data(), a.Data(), b.Data(), n, k);
        check([&](int i) { return (x[i] * y[i]) * k; }, [&](int i) { return o2[i]; }, false);
        reset();
        VectorMultiplyScaled2SSE(d1.Data(), d2.Data(), a.Data(), b.Data(), n, k);
        check([&](int i) { return (x[i] * y[i]) * k; }, [&](int i) { return (x[i] * y[i]) * k; }, false);
        reset();
        VectorMultiplyAccumulateSSE(d1.Data(), a.Data(), b.Data(), n);
        check([&](int i) { return o1[i] + x[i] * y[i]; }, [&](int i) { return o2[i]; }, false);
        reset();
        VectorMultiplyScaledAccumulateSSE(d1.Data(), a.Data(), b.Data(), n, k);
        check([&](int i) { return o1[i] + (x[i] * y[i]) * k; }, [&](int i) { return o2[i]; }, false);
        reset();
        VectorMultiplyScaledAccumulate2SSE(d1.Data(), d2.Data(), a.Data(), b.Data(), n, k);
        check([&](int i) { return o1[i] + (x[i] * y[i]) * k; }, [&](int i) { return o2[i] + (x[i] * y[i]) * k; },
              false);
        reset();
        // Each old value decays on its own and is then raised to the input if that is larger. An
        // old value of 1 becomes 0.9 - 0.01 = 0.89, which stays for an input of 0.5 but gives way
        // to 0.95.
        PeakDecaySSE(d1.Data(), a.Data(), n, 0.9f, -0.01f);
        check([&](int i) { return std::max(o1[i] * 0.9f + -0.01f, x[i]); }, [&](int i) { return o2[i]; }, false);
        reset();
        // The first two coefficients form the first output and the last two the second. Inputs 1
        // and 0.5 give 1 * 1 + 0.5 * 2 = 2 and 1 * 3 + 0.5 * 4 = 5. Four distinct coefficients
        // reveal a swapped pair.
        StereoMatrixSSE(d1.Data(), d2.Data(), a.Data(), b.Data(), n, 1, 2, 3, 4);
        check([&](int i) { return x[i] * 1 + y[i] * 2; }, [&](int i) { return x[i] * 3 + y[i] * 4; }, false);
        reset();
        StereoMatrixAccumulateSSE(d1.Data(), d2.Data(), a.Data(), b.Data(), n, 1, 2, 3, 4);
        // The old output is added last, after the two products have been summed; another grouping
        // could change the rounding.
        check([&](int i) { return (x[i] * 1 + y[i] * 2) + o1[i]; },
              [&](int i) { return (x[i] * 3 + y[i] * 4) + o2[i]; }, false);
        reset();
        // The fifth argument is a per-sample gain applied to both inputs before the matrix. Here b
        // serves as right input and as gain, so x = 1 and y = 0.5 give 0.5 * 1 + 0.25 * 2 = 1 in
        // the first output.
        StereoMatrixGainSSE(d1.Data(), d2.Data(), a.Data(), b.Data(), b.Data(), n, 1, 2, 3, 4);
        check([&](int i) { return (x[i] * y[i]) * 1 + (y[i] * y[i]) * 2; },
              [&](int i) { return (x[i] * y[i]) * 3 + (y[i] * y[i]) * 4; }, false);
        reset();
        StereoMatrixGainAccumulateSSE(d1.Data(), d2.Data(), a.Data(), b.Data(), b.Data(), n, 1, 2, 3, 4);
        check([&](int i) { return ((x[i] * y[i]) * 1 + (y[i] * y[i]) * 2) + o1[i]; },
              [&](int i) { return ((x[i] * y[i]) * 3 + (y[i] * y[i]) * 4) + o2[i]; }, false);
    }
}

TEST(ZpVectorKernelsSSE, ComplexRoutines)
{
    for (int pairs : {1, 3, 4, 5, 9, 64})
    {
        SCOPED_TRACE(pairs);
        // Complex values are stored as interleaved real and imaginary floats, so a buffer holds 2
        // * pairs floats while the routines take the count in pairs.
        Buffer a(2 * pairs, 1, 40), b(2 * pairs, 2, 41), d(2 * pairs, 3, 42);
        const std::vector<float> x = a.Values(), y = b.Values(), o = d.Values();
        ComplexMultiplySSE(d.Data(), a.Data(), b.Data(), pairs);
        for (int i = 0; i < pairs; ++i)
        {
            // For example, (1 + 2i)(0.5 + 1i) has real part 0.5 - 2 = -1.5 and imaginary part 1 +
            // 1 = 2.
            const std::complex<double> p =
                std::complex<double>(x[2 * i], x[2 * i + 1]) * std::complex<double>(y[2 * i], y[2 * i + 1]);
            EXPECT_NEAR(d.Data()[2 * i], p.real(), 1e-6);
            EXPECT_NEAR(d.Data()[2 * i + 1], p.imag(), 1e-6);
        }
        // Restores the initial contents, which the accumulating form adds to.
        std::copy(o.begin(), o.end(), d.Data());
        ComplexMultiplyAccumulateSSE(d.Data(), a.Data(), b.Data(), pairs);
        for (int i = 0; i < pairs; ++i)
        {
            const std::complex<double> p =
                std::complex<double>(x[2 * i], x[2 * i + 1]) * std::complex<double>(y[2 * i], y[2 * i + 1]);
            EXPECT_NEAR(d.Data()[2 * i], o[2 * i] + p.real(), 2e-6);
            EXPECT_NEAR(d.Data()[2 * i + 1], o[2 * i + 1] + p.imag(), 2e-6);
        }
        Buffer m(pairs, 1, 43);
        const std::vector<float> mo = m.Values();
        ComplexMagnitudeSSE(m.Data(), a.Data(), pairs);
        for (int i = 0; i < pairs; ++i)
        {
            // Clearing the low two bits rounds down to a multiple of four: 9 pairs give 8
            // magnitudes, and 3 pairs give none. A caller has to compute the remaining ones
            // itself.
            if (i < (pairs & ~3))
                EXPECT_NEAR(m.Data()[i], std::hypot(double(x[2 * i]), double(x[2 * i + 1])), 3e-7 * 3);
            else
                EXPECT_EQ(m.Data()[i], mo[i]); // a remainder of one to three pairs is not written
        }
        EXPECT_TRUE(d.GuardsIntact());
        EXPECT_TRUE(m.GuardsIntact());
    }
}

TEST(ZpVectorKernelsSSE, IntegerConversions)
{
    const float in[] = {40000.0f, 2.5f, 3.5f, -2.5f, -40000.0f, 0.49f, 32767.6f};
    int16_t s16[7];
    int32_t s32[7];
    ConvertFloatToInt16SSE(s16, in, 7, 1.0f);
    EXPECT_EQ(s16[0], -25536); // low 16 bits of 40000
    EXPECT_EQ(s16[1], 2);      // ties to even
    EXPECT_EQ(s16[2], 4);
    EXPECT_EQ(s16[3], -2);
    // The same wrap from below: -40000 + 65536 = 25536.
    EXPECT_EQ(s16[4], 25536);
    EXPECT_EQ(s16[5], 0);
    EXPECT_EQ(s16[6], -32768); // 32768 wraps
    // The limits apply before narrowing to 16 bits, so 40000 and 32767.6 both end at 32767 instead
    // of wrapping.
    ConvertFloatToInt16ClampedSSE(s16, in, 7, 1.0f, -32768.0f, 32767.0f);
    EXPECT_EQ(s16[0], 32767);
    EXPECT_EQ(s16[4], -32768);
    EXPECT_EQ(s16[6], 32767);
    // Scaling comes before rounding: 2.5 * 2 = 5, whereas rounding first would give 2 * 2 = 4.
    ConvertFloatToInt32SSE(s32, in, 7, 2.0f);
    EXPECT_EQ(s32[0], 80000);
    EXPECT_EQ(s32[1], 5);
    EXPECT_EQ(s32[3], -5);
    // The limits apply before the scale: 40000 becomes 1 and then 10, and 0.49 becomes 4.9.
    // Scaling first would cap both at 1.
    ConvertFloatToInt32ClampedSSE(s32, in, 7, 10.0f, -1.0f, 1.0f);
    EXPECT_EQ(s32[0], 10);
    EXPECT_EQ(s32[5], 5); // 4.9 -> 5
    const int16_t i16[] = {-32768, -1, 0, 1, 32767, 1000};
    float f[6];
    ConvertInt16ToFloatSSE(f, i16, 6, 1.0f / 32768.0f);
    EXPECT_EQ(f[0], -1.0f);
    EXPECT_EQ(f[4], 32767.0f / 32768.0f);
    EXPECT_EQ(f[5], 1000.0f / 32768.0f);
    const int32_t i32[] = {-7, 1 << 24, 5, 6, 7};
    ConvertInt32ToFloatSSE(f, i32, 5, 0.5f);
    EXPECT_EQ(f[0], -3.5f);
    EXPECT_EQ(f[1], 8388608.0f);
    EXPECT_EQ(f[4], 3.5f);
}

TEST(ZpVectorKernelsSSE, Resampling)
{
    // Cubic through a cubic polynomial's samples of degree <= 2 is exact; at integer positions the
    // sample itself. Index limited to lastIndex.
    std::vector<float> src(20);
    for (int i = 0; i < 20; ++i)
        src[i] = static_cast<float>(0.5 * i * i - 3 * i + 1);
    const double position = 2.25, step = 0.5;
    float out[10];
    // The base is src + 1, so call position 2.25 is index 3.25 in src, where the polynomial gives
    // 5.28125 - 9.75 + 1 = -3.46875.
    ResampleCubicSSE(&position, &step, 10, src.data() + 1, out, 15);
    for (int k = 0; k < 10; ++k)
    {
        const double p = position + k * step + 1; // index in src
        EXPECT_NEAR(out[k], 0.5 * p * p - 3 * p + 1, 1e-4) << k;
    }
    // The caller must advance the position itself between blocks.
    EXPECT_EQ(position, 2.25); // not updated
    std::vector<int16_t> s16(20);
    for (int i = 0; i < 20; ++i)
        s16[i] = static_cast<int16_t>(1000 * i);
    const double p0 = 3.0, st = 0.25;
    ResampleLinearInt16SSE(&p0, &st, 8, s16.data() + 1, out, 16);
    // Samples are scaled by 1 / 32768. The first output, at position 3, reads index 4 of s16: 4000
    // / 32768, about 0.122.
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(out[k], 1000.0 * (p0 + 1 + k * st) / 32768.0, 1e-7) << k;
    ResampleCubicInt16SSE(&p0, &st, 8, s16.data() + 1, out, 16);
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(out[k], 1000.0 * (p0 + 1 + k * st) / 32768.0, 1e-6) << k;
    // Beyond the last index the position keeps growing from the last index: f > 1 extrapolates.
    const double far = 30.0, none = 0.0;
    // The index is held at 16, which is element 17 of s16, and the fraction becomes 30 - 16 = 14.
    // With a slope of 1000 per sample the result is (17000 + 14000) / 32768.
    ResampleLinearInt16SSE(&far, &none, 1, s16.data() + 1, out, 16);
    EXPECT_NEAR(out[0], (1000.0 * 17 + 14 * 1000.0) / 32768.0, 1e-6);
}

TEST(ZpVectorKernelsFront, ParameterRampAndCpuFeatures)
{
    double previous = 0.5, start = -1, step = -1;
    // An unchanged target needs no ramp. The result is false, but start and step are still
    // written, as their -1 presets show.
    EXPECT_FALSE(ZpComputeParameterRamp(0.5, previous, 64, &start, &step));
    EXPECT_EQ(start, 0.5);
    EXPECT_EQ(step, 0.0);
    // A changed target ramps from the old value by (0.75 - 0.5) / 64 per sample. The call also
    // stores the target in previous, so repeating it reports no change.
    EXPECT_TRUE(ZpComputeParameterRamp(0.75, previous, 64, &start, &step));
    EXPECT_EQ(start, 0.5);
    EXPECT_EQ(step, 0.25 / 64);
    EXPECT_EQ(previous, 0.75);
    EXPECT_FALSE(ZpComputeParameterRamp(0.75, previous, 64, &start, &step));
    // An empty block leaves previous at 0.75, so the move to 0.9 is still pending for the next
    // block that has samples.
    EXPECT_FALSE(ZpComputeParameterRamp(0.9, previous, 0, &start, &step)); // no division by zero
    EXPECT_EQ(previous, 0.75);

    // Bits 25 and 26 of the CPUID feature word in EDX report SSE and SSE2, so this test needs an
    // x86 processor with both.
    EXPECT_NE(ReadCpuFeaturesEDX() & (1u << 25), 0u);
    EXPECT_NE(ReadCpuFeaturesEDX() & (1u << 26), 0u);
    EXPECT_TRUE(ZpVectorKernelsUseSSE());
    ZpVectorKernelsSelect(false);
    EXPECT_FALSE(ZpVectorKernelsUseSSE());
    // Leaves the SSE path selected for tests that run afterwards.
    ZpVectorKernelsSelect(true);
}
