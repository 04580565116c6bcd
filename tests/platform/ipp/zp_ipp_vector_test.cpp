/*
 * Runs the layer's vector, FFT, window, image and processor-control functions on small or seeded
 * inputs and compares the results with plain C++ loops, closed formulas or known values. Simple
 * arithmetic is compared bit for bit, while logarithms, dot products, convolutions and windows get
 * tolerances fitted to float rounding. Statuses are mostly checked with ASSERT, which leaves the
 * test at once, so later checks don't read output that was not produced. The processor tests
 * change the SSE control register and the kernel selection, which outlive a test, and put them
 * back at the end.
 */
#include "platform/ipp/zp_ipp_vector.h"

#include "platform/ipp/zp_ipp_core.h"
#include "platform/ipp/zp_ipp_fft.h"
#include "platform/ipp/zp_ipp_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The same seed gives the same values on each run, drawn from lo up to but excluding hi. The
// distribution's algorithm is left to the standard library, so expected values must be computed
// from the returned vector and not stored as constants.
std::vector<float> Random(std::size_t n, unsigned seed, float lo = -1.0f, float hi = 1.0f)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(lo, hi);
    std::vector<float> v(n);
    for (float& x : v)
        x = dist(gen);
    return v;
}

// Stricter than ==: 0.0 and -0.0 differ, while a NaN matches a NaN with the same bits.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(ZpIppVector, ElementWiseOperationsAreExact)
{
    // Not a multiple of 4, 8 or 16, so a loop over whole vectors leaves a remainder: 37 = 4 * 8 +
    // 5. Both the vector part and the tail get checked.
    const int n = 37;
    const std::vector<float> a = Random(n, 1), b = Random(n, 2);
    std::vector<float> dst(n);

    ASSERT_EQ(ippsAdd_32f(a.data(), b.data(), dst.data(), n), ippStsNoErr);
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(SameBits(dst[i], a[i] + b[i]));
    // Sub is the second minus the first.
    ASSERT_EQ(ippsSub_32f(a.data(), b.data(), dst.data(), n), ippStsNoErr);
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(SameBits(dst[i], b[i] - a[i]));
    // The in-place calls use dst as second operand and result, so it must be reloaded with b
    // before each one.
    dst = b;
    ASSERT_EQ(ippsSub_32f_I(a.data(), dst.data(), n), ippStsNoErr);
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(SameBits(dst[i], b[i] - a[i]));
    dst = b;
    ASSERT_EQ(ippsAdd_32f_I(a.data(), dst.data(), n), ippStsNoErr);
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(SameBits(dst[i], b[i] + a[i]));
    dst = b;
    // Near 0.5 floats are about 6e-8 apart, so there the constant rounds away and the element must
    // come back unchanged. It shows only in elements very close to zero.
    ASSERT_EQ(ippsAddC_32f_I(1e-15f, dst.data(), n), ippStsNoErr);
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(SameBits(dst[i], b[i] + 1e-15f));
    ASSERT_EQ(ippsMulC_32f(a.data(), 0.3f, dst.data(), n), ippStsNoErr);
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(SameBits(dst[i], a[i] * 0.3f));
    dst = b;
    ASSERT_EQ(ippsAddProductC_32f(a.data(), 0.3f, dst.data(), n), ippStsNoErr);
    // A tolerance and not SameBits, because product and sum may be rounded once or twice. Below 1
    // neighbouring floats are at most 6e-8 apart, so 1e-7 covers one step.
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(dst[i], b[i] + a[i] * 0.3f, 1e-7);
    dst = b;
    ASSERT_EQ(ippsMaxEvery_32f_I(a.data(), dst.data(), n), ippStsNoErr);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(dst[i], std::max(a[i], b[i]));
    ASSERT_EQ(ippsSet_32f(-2.5f, dst.data(), n), ippStsNoErr);
    for (float v : dst)
        EXPECT_EQ(v, -2.5f);
    ASSERT_EQ(ippsZero_32f(dst.data(), n), ippStsNoErr);
    // Checked as bits so that -0.0 would fail.
    for (float v : dst)
        EXPECT_TRUE(SameBits(v, 0.0f));
    std::vector<double> d(5, 3.0), d2(5);
    ASSERT_EQ(ippsCopy_64f(d.data(), d2.data(), 5), ippStsNoErr);
    EXPECT_EQ(d2, d);
    ASSERT_EQ(ippsZero_64f(d.data(), 5), ippStsNoErr);
    EXPECT_EQ(d, std::vector<double>(5, 0.0));
    ASSERT_EQ(ippsCopy_32f(a.data(), dst.data(), n), ippStsNoErr);
    EXPECT_EQ(dst, a);
}

TEST(ZpIppVector, MoveHandlesOverlapBothWays)
{
    std::vector<float> v(20), want(20);
    for (int i = 0; i < 20; ++i)
        v[i] = static_cast<float>(i);
    want = v;
    // Elements 5..16 go to 0..11, so 5..11 are both source and destination. A copy running from
    // the end backwards would overwrite sources before reading them.
    ASSERT_EQ(ippsMove_32f(v.data() + 5, v.data(), 12), ippStsNoErr); // down
    for (int i = 0; i < 12; ++i)
        want[i] = static_cast<float>(i + 5);
    EXPECT_EQ(v, want);
    for (int i = 0; i < 20; ++i)
        v[i] = want[i] = static_cast<float>(i);
    // The opposite overlap: a plain forward copy would put 0 into element 5 and later read it back
    // for element 10, which must become 5.
    ASSERT_EQ(ippsMove_32f(v.data(), v.data() + 5, 12), ippStsNoErr); // up
    for (int i = 0; i < 12; ++i)
        want[i + 5] = static_cast<float>(i);
    EXPECT_EQ(v, want);
}

TEST(ZpIppVector, ExtremesGiveTheFirstIndexOnTies)
{
    // The maximum 5 stands at 1 and 3 and the minimum -2 at 2 and 4, so a search that let later
    // equals win would return 3 and 4.
    const float data[] = {1.0f, 5.0f, -2.0f, 5.0f, -2.0f, 0.0f};
    float value = 0;
    int index = -1;
    ASSERT_EQ(ippsMaxIndx_32f(data, 6, &value, &index), ippStsNoErr);
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(index, 1);
    ASSERT_EQ(ippsMinIndx_32f(data, 6, &value, &index), ippStsNoErr);
    EXPECT_EQ(value, -2.0f);
    EXPECT_EQ(index, 2);
    ASSERT_EQ(ippsMax_32f(data, 6, &value), ippStsNoErr);
    EXPECT_EQ(value, 5.0f);
    ASSERT_EQ(ippsMin_32f(data, 1, &value), ippStsNoErr);
    EXPECT_EQ(value, 1.0f);
}

TEST(ZpIppVector, ThresholdAcceptsNegativeLevels)
{
    std::vector<float> v = {-30.0f, -23.0f, -23.02585f, -100.0f, 0.0f};
    // Only elements strictly below the level are raised to it: -30 and -100 change, while -23 and
    // the element equal to the level stay.
    ASSERT_EQ(ippsThreshold_LT_32f_I(v.data(), 5, -23.02585f), ippStsNoErr);
    EXPECT_EQ(v, (std::vector<float>{-23.02585f, -23.0f, -23.02585f, -23.02585f, 0.0f}));
    std::vector<float> w = {0.0f, 1e-12f, 2e-10f};
    ASSERT_EQ(ippsThreshold_LT_32f_I(w.data(), 3, 1e-10f), ippStsNoErr);
    EXPECT_EQ(w, (std::vector<float>{1e-10f, 1e-10f, 2e-10f}));
}

TEST(ZpIppVector, BadSizesAndNullPointersWriteNothing)
{
    float v[4] = {1, 2, 3, 4};
    // out, index and the contents of v are sentinels: the calls below must return their error
    // before storing anything, which the last four checks confirm.
    float out = 42.0f;
    int index = 42;
    for (int len : {0, -1})
    {
        EXPECT_EQ(ippsSet_32f(9.0f, v, len), ippStsSizeErr);
        EXPECT_EQ(ippsZero_32f(v, len), ippStsSizeErr);
        EXPECT_EQ(ippsAddC_32f_I(9.0f, v, len), ippStsSizeErr);
        EXPECT_EQ(ippsMax_32f(v, len, &out), ippStsSizeErr);
        EXPECT_EQ(ippsMaxIndx_32f(v, len, &out, &index), ippStsSizeErr);
        EXPECT_EQ(ippsMinIndx_32f(v, len, &out, &index), ippStsSizeErr);
        EXPECT_EQ(ippsDotProd_32f(v, v, len, &out), ippStsSizeErr);
        EXPECT_EQ(ippsMove_32f(v + 1, v, len), ippStsSizeErr);
        EXPECT_EQ(ippsWinHann_32f_I(v, len), ippStsSizeErr);
    }
    // Windows need at least three points: 2 is refused here, while 3 is the shortest length
    // accepted in the window test.
    EXPECT_EQ(ippsWinHann_32f_I(v, 2), ippStsSizeErr);
    EXPECT_EQ(ippsAdd_32f(v, nullptr, v, 4), ippStsNullPtrErr);
    EXPECT_EQ(ippsMax_32f(v, 4, nullptr), ippStsNullPtrErr);
    EXPECT_EQ(out, 42.0f);
    EXPECT_EQ(index, 42);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[3], 4.0f);
}

TEST(ZpIppVector, TranscendentalsAgainstDouble)
{
    // The lower bound keeps the inputs above zero, so Ln has no reason to return its warning.
    std::vector<float> v = Random(300, 3, 1e-10f, 100.0f);
    const std::vector<float> x = v;
    ASSERT_EQ(ippsLn_32f_I(v.data(), 300), ippStsNoErr);
    // The error bound is relative for logarithms beyond 1 in size and absolute below that, since
    // the logarithm goes to 0 near x = 1 and a relative bound would become impossibly tight.
    for (int i = 0; i < 300; ++i)
        EXPECT_NEAR(v[i], std::log(static_cast<double>(x[i])),
                    2.4e-7 * std::max(1.0, std::abs(std::log(static_cast<double>(x[i])))));
    ASSERT_EQ(ippsExp_32f_I(v.data(), 300), ippStsNoErr);
    // v still holds the logarithms, so Exp must bring back x. An absolute error in the logarithm
    // becomes a relative one here: near ln 100 = 4.6 floats are 4.8e-7 apart, so rounding alone
    // can cost 2.4e-7 of the 5e-7 allowed.
    for (int i = 0; i < 300; ++i)
        EXPECT_NEAR(v[i], x[i], 5e-7 * x[i]);

    float special[3] = {0.0f, -1.0f, 1.0f};
    EXPECT_GT(ippsLn_32f_I(special, 3), 0); // a warning, and every element written
    EXPECT_TRUE(std::isinf(special[0]) && special[0] < 0);
    EXPECT_TRUE(std::isnan(special[1]));
    EXPECT_EQ(special[2], 0.0f);
    // e^100 is about 2.7e43, beyond the largest float of about 3.4e38.
    float big = 100.0f;
    EXPECT_EQ(ippsExp_32f_I(&big, 1), ippStsOverflow);
    EXPECT_TRUE(std::isinf(big));

    // 4 * kPi is not exactly a multiple of pi, so its sine is tiny but not zero. The absolute
    // tolerance below suits such a result.
    const double in[] = {0.0, 1.0, -2.5, 4 * kPi, 1e-3};
    double s[5], c[5];
    ASSERT_EQ(ippsSinCos_64f_A53(in, s, c, 5), ippStsNoErr);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(s[i], std::sin(in[i]), 1e-15);
        EXPECT_NEAR(c[i], std::cos(in[i]), 1e-15);
    }
}

TEST(ZpIppVector, DotProductAccumulatesInDouble)
{
    const int n = 100000;
    const std::vector<float> a = Random(n, 4), b = Random(n, 5);
    long double want = 0;
    for (int i = 0; i < n; ++i)
        want += static_cast<long double>(a[i]) * b[i];
    float got = 0;
    ASSERT_EQ(ippsDotProd_32f(a.data(), b.data(), n, &got), ippStsNoErr);
    // The first term scales with the sum. The second keeps the bound usable if the positive and
    // negative products nearly cancel.
    EXPECT_NEAR(got, static_cast<double>(want), 1e-6 * std::abs(static_cast<double>(want)) + 1e-6);
}

TEST(ZpIppVector, MagnitudeAndPhaseReadPairsLiterally)
{
    // Pair 0 of a Perm buffer is (R0, R(N/2)).
    const Ipp32fc pairs[] = {{3.0f, 4.0f}, {-1.0f, 0.0f}, {0.0f, -2.0f}, {1e-20f, 1e-20f}, {-1.0f, 1e-15f}};
    float mag[5], ph[5];
    ASSERT_EQ(ippsMagnitude_32fc(pairs, mag, 5), ippStsNoErr);
    ASSERT_EQ(ippsPhase_32fc(pairs, ph, 5), ippStsNoErr);
    for (int i = 0; i < 5; ++i)
    {
        // The fourth pair is the hard one for the magnitude: its squares, 1e-40, are subnormal as
        // floats and would lose digits if not computed in a wider type.
        const std::complex<double> z(pairs[i].re, pairs[i].im);
        EXPECT_NEAR(mag[i], std::abs(z), 2.4e-7 * std::abs(z));
        EXPECT_NEAR(ph[i], std::arg(z), 4e-7);
    }
    EXPECT_EQ(mag[0], 5.0f);
}

TEST(ZpIppVector, MulPermThenInverseIsCircularConvolution)
{
    for (int order : {3, 6, 10})
    {
        SCOPED_TRACE(order);
        const int n = 1 << order;
        const std::vector<float> x = Random(n, 6), h = Random(n, 7);
        std::vector<double> want(n, 0.0);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                want[(i + j) % n] += static_cast<double>(x[i]) * h[j];
        // The inverse must divide by n. Without any scaling, forward followed by inverse would
        // return the convolution n times too large.
        IppsFFTSpec_R_32f* spec = nullptr;
        ASSERT_EQ(ippsFFTInitAlloc_R_32f(&spec, order, IPP_FFT_DIV_INV_BY_N, ippAlgHintFast), ippStsNoErr);
        std::vector<float> fx = x, fh = h, out(n);
        ASSERT_EQ(ippsFFTFwd_RToPerm_32f_I(fx.data(), spec, nullptr), ippStsNoErr);
        ASSERT_EQ(ippsFFTFwd_RToPerm_32f_I(fh.data(), spec, nullptr), ippStsNoErr);
        ASSERT_EQ(ippsMulPerm_32f(fx.data(), fh.data(), out.data(), n), ippStsNoErr);
        // Runs after the out-of-place call because it overwrites fx, which that call still needs
        // as input. Both must give the same product.
        ASSERT_EQ(ippsMulPerm_32f_I(fh.data(), fx.data(), n), ippStsNoErr);
        EXPECT_EQ(out, fx);
        ASSERT_EQ(ippsFFTInv_PermToR_32f_I(out.data(), spec, nullptr), ippStsNoErr);
        double maxRef = 0, maxErr = 0;
        for (int i = 0; i < n; ++i)
        {
            maxRef = std::max(maxRef, std::abs(want[i]));
            maxErr = std::max(maxErr, std::abs(want[i] - out[i]));
        }
        // The worst error is measured against the largest expected element, as single elements may
        // lie close to zero.
        EXPECT_LT(maxErr / maxRef, 1e-5);
        ippsFFTFree_R_32f(spec);
    }
}

TEST(ZpIppVector, WindowsMatchTheirClosedForms)
{
    struct Case
    {
        const char* name;
        IppStatus (*window)(Ipp32f*, int);
        // The lambdas below convert to this plain pointer because they capture nothing. kPi needs
        // no capture, being a namespace-scope constant.
        double (*formula)(int i, int n);
    };
    const Case cases[] = {
        {"Hann", ippsWinHann_32f_I, [](int i, int n) { return 0.5 - 0.5 * std::cos(2 * kPi * i / (n - 1)); }},
        {"BlackmanStd", ippsWinBlackmanStd_32f_I,
         [](int i, int n) {
             return 0.42 - 0.5 * std::cos(2 * kPi * i / (n - 1)) + 0.08 * std::cos(4 * kPi * i / (n - 1));
         }},
        {"Bartlett", ippsWinBartlett_32f_I,
         [](int i, int n) {
             // Rises from 0 to the centre and falls again: for n = 4 the weights are 0, 2/3, 2/3,
             // 0.
             const double x = 2.0 * i / (n - 1);
             return i <= (n - 1) / 2.0 ? x : 2.0 - x;
         }},
    };
    for (const Case& c : cases)
        for (int n : {3, 4, 7, 1024, 4096})
        {
            SCOPED_TRACE(testing::Message() << c.name << " " << n);
            std::vector<float> w(n);
            // The window functions multiply the data in place, so starting from ones leaves the
            // bare weights.
            ASSERT_EQ(ippsSet_32f(1.0f, w.data(), n), ippStsNoErr);
            ASSERT_EQ(c.window(w.data(), n), ippStsNoErr);
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(w[i], c.formula(i, n), 1.2e-7) << i;
            // Symmetric.
            for (int i = 0; i < n / 2; ++i)
                EXPECT_EQ(w[i], w[n - 1 - i]) << i;
        }
    // Ends: Hann and Bartlett exactly 0, Blackman within 1e-7; Bartlett centre of odd N is 1.
    std::vector<float> w(9, 1.0f);
    ippsWinBartlett_32f_I(w.data(), 9);
    EXPECT_EQ(w[0], 0.0f);
    EXPECT_EQ(w[4], 1.0f);
    std::vector<float> h(8, 1.0f);
    ippsWinHann_32f_I(h.data(), 8);
    EXPECT_EQ(h[0], 0.0f);
    // With an even length the peak falls between two samples: elements 3 and 4 of 8 are both about
    // 0.95 and none reaches 1.
    EXPECT_EQ(h[3], h[4]);
    EXPECT_LT(h[3], 1.0f);
    // Applied to data, not only to ones.
    std::vector<float> d(5, 2.0f);
    ippsWinBartlett_32f_I(d.data(), 5);
    // The weights 0, 0.5, 1, 0.5, 0 times 2.
    EXPECT_EQ(d, (std::vector<float>{0.0f, 1.0f, 2.0f, 1.0f, 0.0f}));
}

TEST(ZpIppVector, AlignedAllocation)
{
    Ipp32f* p = ippsMalloc_32f(33);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
    // Writes the last of the 33 elements, so the block must hold the full count.
    p[32] = 1.0f;
    ippsFree(p);
    ippsFree(nullptr);
    EXPECT_EQ(ippsMalloc_8u(0), nullptr);
}

TEST(ZpIppCpu, FlushToZeroAffectsSseArithmetic)
{
    const unsigned int saved = ZpIppGetMxcsr();
    // volatile makes the multiplications happen at run time, under the control register set at
    // that moment, and not during compilation.
    volatile float tiny = 1e-30f;
    volatile float factor = 1e-10f;
    ASSERT_EQ(ippSetFlushToZero(0, nullptr), ippStsNoErr);
    // The product, 1e-40, lies below the smallest normal float of about 1.2e-38 but is still
    // representable as a subnormal.
    float product = tiny * factor;
    EXPECT_NE(product, 0.0f); // a subnormal
    EXPECT_EQ(std::fpclassify(product), FP_SUBNORMAL);
    // Preset to a value other than 0 or 1, so the 1 expected below must have been stored by the
    // call.
    unsigned int mask = 7;
    ASSERT_EQ(ippSetFlushToZero(1, &mask), ippStsNoErr);
    EXPECT_EQ(mask, 1u); // underflow was masked
    EXPECT_NE(ZpIppGetMxcsr() & 0x8000u, 0u);
    EXPECT_EQ(ZpIppGetMxcsr() & 0x0040u, 0u); // DAZ untouched
    product = tiny * factor;
    EXPECT_EQ(product, 0.0f);
    // Without this, later tests on this thread would see their subnormal results flushed to zero.
    ZpIppSetMxcsr(saved);
    EXPECT_EQ(ZpIppGetMxcsr(), saved);
}

TEST(ZpIppCpu, DetectionAndStaticInit)
{
    // Both builds require SSE2 (x86-64, or i686 built with -msse2).
    EXPECT_TRUE(ZpIppCpuHasSSE());
    EXPECT_TRUE(ZpIppCpuHasSSE2());
    EXPECT_EQ(ippStaticInit(), ippStsNoErr);
    EXPECT_EQ(ippInit(), ippStsNoErr);
    // Expects the SIMD kernels to be selected on entry, so tests that switch to the portable ones
    // must switch back, as this one does.
    EXPECT_TRUE(ZpIppUsingSimdKernels());
    ZpIppSelectKernels(false);
    EXPECT_FALSE(ZpIppUsingSimdKernels());
    ZpIppSelectKernels(true);
}

TEST(ZpIppImage, CopiesRowsOfFourBytePixels)
{
    // 5x3 pixels out of an 8-pixel-wide source into a 6-pixel-wide destination.
    std::vector<Ipp8u> src(8 * 4 * 4), dst(6 * 4 * 3, 0xEE);
    // The 128 source bytes run from 0 to 127, all different and none equal to the filler 0xEE, so
    // a misplaced or surplus byte shows.
    for (std::size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<Ipp8u>(i);
    // Strides are in bytes: 8 * 4 = 32 and 6 * 4 = 24. The source starts one pixel in, and each
    // row copies 5 * 4 = 20 bytes, so the last 4 of each destination row must keep 0xEE.
    ASSERT_EQ(ippiCopy_8u_C4R(src.data() + 4, 32, dst.data(), 24, {5, 3}), ippStsNoErr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6 * 4; ++x)
        {
            const Ipp8u want = x < 20 ? src[static_cast<std::size_t>(y * 32 + 4 + x)] : Ipp8u(0xEE);
            EXPECT_EQ(dst[static_cast<std::size_t>(y * 24 + x)], want) << y << " " << x;
        }
    EXPECT_EQ(ippiCopy_8u_C4R(src.data(), 32, dst.data(), 24, {0, 3}), ippStsSizeErr);
    EXPECT_EQ(ippiCopy_8u_C4R(nullptr, 32, dst.data(), 24, {1, 1}), ippStsNullPtrErr);
}
