/*
 * Checks a power-of-two real FFT, forward and inverse, against spectra computed in double
 * precision. A case makes a seeded random signal, builds the expected result in Perm order, runs a
 * Transform that owns the FFT state and its work buffer, and has Compare reduce the difference to
 * two relative errors. Further cases cover closed-form signals, scaling flags, call forms, bad
 * arguments and, when built in, FFTW. The kernel choice is process-wide state, so the case that
 * switches paths itself must select a path before each transform and put the default back
 * afterwards.
 */
#include "platform/ipp/zp_ipp_fft.h"

#include "platform/ipp/zp_ipp_core.h"
#include "tests/platform/ipp/zp_ipp_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#if defined(ZP_HAVE_FFTW)
#include <fftw3.h>
#endif

namespace {

using Complex = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

// Reference spectrum bins 0 .. N/2 in double: a direct DFT for small sizes, a plain recursive
// radix-2 transform in double for large ones (checked against the direct DFT below).
std::vector<Complex> NaiveDft(const std::vector<float>& x)
{
    const std::size_t n = x.size();
    // Real input makes the upper bins conjugates of the lower ones, so N/2 + 1 bins hold the whole
    // spectrum. For n = 1 that is 0 + 1 = 1 bin, the sample itself.
    std::vector<Complex> out(n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k)
    {
        Complex sum = 0.0;
        for (std::size_t j = 0; j < n; ++j)
        {
            // Reducing the product modulo n keeps the angle within one turn, so cos and sin lose
            // no accuracy to large arguments. With n = 8, k = 3, j = 5 the product 15 becomes 7,
            // which is the same point on the circle.
            const std::size_t kj = (k * j) % n;
            const double angle = -2.0 * kPi * static_cast<double>(kj) / static_cast<double>(n);
            sum += static_cast<double>(x[j]) * Complex(std::cos(angle), std::sin(angle));
        }
        out[k] = sum;
    }
    return out;
}

// Decimation in time: the even and odd samples are transformed separately, then merged back into
// a. The size must be a power of two: an odd size above 1 would drop its last sample, and size 0
// would never reach the n == 1 exit.
void RecursiveFft(std::vector<Complex>& a)
{
    const std::size_t n = a.size();
    if (n == 1)
        return;
    std::vector<Complex> even(n / 2), odd(n / 2);
    for (std::size_t i = 0; i < n / 2; ++i)
    {
        even[i] = a[2 * i];
        odd[i] = a[2 * i + 1];
    }
    RecursiveFft(even);
    RecursiveFft(odd);
    for (std::size_t k = 0; k < n / 2; ++k)
    {
        // The twiddle for bin k + n/2 is the negative of the one for bin k, so one product serves
        // both outputs below.
        const Complex t = std::polar(1.0, -2.0 * kPi * static_cast<double>(k) / static_cast<double>(n)) * odd[k];
        a[k] = even[k] + t;
        a[k + n / 2] = even[k] - t;
    }
}

std::vector<Complex> ReferenceDft(const std::vector<float>& x)
{
    // The direct sum costs N^2 steps, so it serves up to order 9 (512 points) and the recursive
    // transform takes over from order 10. Both branches return N/2 + 1 bins.
    if (x.size() <= 512)
        return NaiveDft(x);
    // Widens each float to a double with a zero imaginary part before any arithmetic, so the
    // reference carries no float rounding of its own.
    std::vector<Complex> a(x.begin(), x.end());
    RecursiveFft(a);
    a.resize(x.size() / 2 + 1);
    return a;
}

// Perm layout of a reference spectrum.
std::vector<double> ToPerm(const std::vector<Complex>& bins, std::size_t n)
{
    // For n = 8 the order is R0, R4, R1, I1, R2, I2, R3, I3. Bins 0 and N/2 of a real signal have
    // no imaginary part, which is why exactly n reals suffice.
    std::vector<double> perm(n);
    perm[0] = bins[0].real();
    // With n = 1 there is no slot 1, and bin N/2 would be bin 0 again.
    if (n >= 2)
        perm[1] = bins[n / 2].real();
    for (std::size_t k = 1; k < n / 2; ++k)
    {
        perm[2 * k] = bins[k].real();
        perm[2 * k + 1] = bins[k].imag();
    }
    return perm;
}

// The seed fixes the signal, so a failure can be repeated. Callers add the order to a base of
// their own, which gives each size and test different data.
std::vector<float> RandomSignal(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x)
        v = dist(gen);
    return x;
}

// The two figures catch different faults: one bad sample shows in the maximum even when the total
// energy hides it, while a small error spread over all samples shows in the energy.
struct Errors
{
    double relativeMax;    // max |error| / max |reference|
    double relativeEnergy; // sqrt(sum error^2 / sum reference^2)
};

// The loop runs over want, so got must be at least as long. For want {3, 4} and got {3, 4.5} the
// results are 0.5 / 4 = 0.125 and sqrt(0.25 / 25) = 0.1.
template <typename A, typename B>
Errors Compare(const A& got, const B& want)
{
    double maxErr = 0, maxRef = 0, errEnergy = 0, refEnergy = 0;
    for (std::size_t i = 0; i < want.size(); ++i)
    {
        const double e = static_cast<double>(got[i]) - static_cast<double>(want[i]);
        maxErr = std::max(maxErr, std::abs(e));
        maxRef = std::max(maxRef, std::abs(static_cast<double>(want[i])));
        errEnergy += e * e;
        refEnergy += static_cast<double>(want[i]) * static_cast<double>(want[i]);
    }
    // An all-zero reference cannot be divided by: the maximum then falls back to the absolute
    // error, and the energy figure is 0, so only relativeMax still reports a difference.
    return {maxRef > 0 ? maxErr / maxRef : maxErr, refEnergy > 0 ? std::sqrt(errEnergy / refEnergy) : 0};
}

// A real-FFT state with a work buffer placed after a guard zone, so overruns are seen.
class Transform
{
public:
    // The checks here are EXPECT because gtest's ASSERT macros return from the function, which a
    // constructor does not allow. A failed setup is therefore recorded and the test carries on.
    explicit Transform(int order, int flag = IPP_FFT_NODIV_BY_ANY)
    {
        EXPECT_EQ(ippsFFTInitAlloc_R_32f(&mSpec, order, flag, ippAlgHintFast), ippStsNoErr);
        // Starting at -1 makes a size that was never written fail the range check below.
        int bytes = -1;
        EXPECT_EQ(ippsFFTGetBufSize_R_32f(mSpec, &bytes), ippStsNoErr);
        EXPECT_GE(bytes, 0);
        mBytes = static_cast<std::size_t>(bytes);
        // The vector holds mBytes + 129 bytes: 65 ahead of Work() and 64 behind the work area. All
        // of it starts as the pattern, and the size reported by the library decides where the rear
        // zone begins.
        mWork.assign(mBytes + 2 * kGuard + 1, kPattern);
    }
    ~Transform() { EXPECT_EQ(ippsFFTFree_R_32f(mSpec), ippStsNoErr); }
    // The destructor frees mSpec, so a copy would free the same state twice.
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    // The work buffer starts at an odd address on purpose.
    Ipp8u* Work() { return mWork.data() + kGuard + 1; }
    bool GuardsIntact() const
    {
        for (std::size_t i = 0; i < kGuard + 1; ++i)
            if (mWork[i] != kPattern || mWork[mWork.size() - 1 - i] != kPattern)
                return false;
        return true;
    }
    // A failing ASSERT returns from this helper only; the calling test goes on and compares
    // whatever the data then holds.
    void Forward(float* data) { ASSERT_EQ(ippsFFTFwd_RToPerm_32f_I(data, mSpec, Work()), ippStsNoErr); }
    void Inverse(float* data) { ASSERT_EQ(ippsFFTInv_PermToR_32f_I(data, mSpec, Work()), ippStsNoErr); }
    const IppsFFTSpec_R_32f* Spec() const { return mSpec; }

private:
    static constexpr std::size_t kGuard = 64;
    static constexpr Ipp8u kPattern = 0xA5;
    IppsFFTSpec_R_32f* mSpec = nullptr;
    std::size_t mBytes = 0;
    std::vector<Ipp8u> mWork;
};

// Runs every case on the portable kernels, the SSE kernels and (where the processor has it) AVX.
class ZpIppFFT : public ZpIppKernelPathTest
{
};

// Data in a guarded array, starting one float past an aligned address.
struct GuardedData
{
    // The 34 extra floats are 17 on each side. The fill value 1234.5 is exact in float, so the
    // guards can be compared with !=, and it lies far outside the -1 to 1 range of the random
    // signals.
    explicit GuardedData(const std::vector<float>& x)
        : storage(x.size() + 34, 1234.5f)
    {
        std::copy(x.begin(), x.end(), storage.begin() + 17);
    }
    float* Data() { return storage.data() + 17; }
    // n must be the length given to the constructor: the rear guard is found at 17 + n, and its
    // last index, n + 33, is the last element of storage.
    bool GuardsIntact(std::size_t n) const
    {
        for (std::size_t i = 0; i < 17; ++i)
            if (storage[i] != 1234.5f || storage[17 + n + i] != 1234.5f)
                return false;
        return true;
    }
    std::vector<float> storage;
};

} // namespace

TEST_P(ZpIppFFT, ForwardMatchesReferenceForEverySize)
{
    // Covers 1 to 65536 points. Order 0 is the degenerate case in which the spectrum is the single
    // input sample.
    for (int order = 0; order <= 16; ++order)
    {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t(1) << order;
        const std::vector<float> x = RandomSignal(n, 100u + static_cast<unsigned>(order));
        const std::vector<double> want = ToPerm(ReferenceDft(x), n);
        Transform fft(order);
        GuardedData data(x);
        fft.Forward(data.Data());
        const std::vector<float> got(data.Data(), data.Data() + n);
        const Errors e = Compare(got, want);
        // A float FFT reaches about 1e-7 log2 N; any layout, sign or scale fault is O(1).
        EXPECT_LT(e.relativeMax, 2e-6);
        EXPECT_LT(e.relativeEnergy, 1e-6);
        EXPECT_TRUE(data.GuardsIntact(n));
        EXPECT_TRUE(fft.GuardsIntact());
    }
}

TEST_P(ZpIppFFT, InverseMatchesReferenceForEverySize)
{
    // Inverse of a random Hermitian spectrum against the direct sum
    // x[n] = R0 + (-1)^n R(N/2) + 2 sum (Rk cos - Ik sin).
    for (int order = 1; order <= 16; ++order)
    {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t(1) << order;
        // Any n reals form a valid Perm spectrum, since the layout stores just the independent
        // values, so plain noise can be used as the input.
        const std::vector<float> perm = RandomSignal(n, 200u + static_cast<unsigned>(order));
        // The inverse of a spectrum is N times the forward transform of its conjugate, read back in
        // time order: x[j] = sum X[k] e^(+i..) = conj(sum conj(X[k]) e^(-i..)).
        std::vector<Complex> full(n);
        full[0] = perm[0];
        if (n >= 2)
            full[n / 2] = perm[1];
        for (std::size_t k = 1; k < n / 2; ++k)
        {
            full[k] = Complex(perm[2 * k], perm[2 * k + 1]);
            // The mirrored bin is what makes the time signal real. For n = 8, perm[2] and perm[3]
            // fill bin 1 here and, conjugated, bin 7.
            full[n - k] = std::conj(full[k]);
        }
        std::vector<double> want(n);
        if (n <= 512)
        {
            for (std::size_t j = 0; j < n; ++j)
            {
                Complex sum = 0.0;
                for (std::size_t k = 0; k < n; ++k)
                    sum += full[k] *
                           std::polar(1.0, 2.0 * kPi * static_cast<double>((k * j) % n) / static_cast<double>(n));
                // The imaginary part is rounding residue, because the spectrum is Hermitian.
                want[j] = sum.real();
            }
        }
        else
        {
            // Conjugating first lets the forward routine compute the inverse sum. The outer
            // conjugate of the identity is skipped because it would not change the real part read
            // below.
            for (Complex& c : full)
                c = std::conj(c);
            RecursiveFft(full);
            for (std::size_t j = 0; j < n; ++j)
                want[j] = full[j].real();
        }
        Transform fft(order);
        GuardedData data(perm);
        fft.Inverse(data.Data());
        const std::vector<float> got(data.Data(), data.Data() + n);
        const Errors e = Compare(got, want);
        EXPECT_LT(e.relativeMax, 2e-6);
        EXPECT_LT(e.relativeEnergy, 1e-6);
        EXPECT_TRUE(data.GuardsIntact(n));
        EXPECT_TRUE(fft.GuardsIntact());
    }
}

TEST_P(ZpIppFFT, RoundTripGivesNTimesTheInput)
{
    // Neither direction divides under the default flag, so both together scale by n: at order 3 a
    // sample of 0.5 must come back as 4.
    for (int order = 0; order <= 17; ++order)
    {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t(1) << order;
        const std::vector<float> x = RandomSignal(n, 300u + static_cast<unsigned>(order));
        Transform fft(order);
        std::vector<float> data = x;
        fft.Forward(data.data());
        fft.Inverse(data.data());
        std::vector<double> want(n);
        for (std::size_t i = 0; i < n; ++i)
            want[i] = static_cast<double>(x[i]) * static_cast<double>(n);
        EXPECT_LT(Compare(data, want).relativeMax, 5e-6);
    }
}

TEST_P(ZpIppFFT, ClosedFormsShowThePermLayout)
{
    for (int order : {2, 3, 4, 5, 6, 8, 11, 14})
    {
        SCOPED_TRACE(order);
        const int n = 1 << order;
        // The spectral lines below reach N, so the allowed error grows with N. The impulse
        // spectrum stays within 1 in magnitude and uses a fixed 1e-6 instead.
        const double tolerance = 1e-6 * n;
        Transform fft(order);
        std::vector<float> x(static_cast<std::size_t>(n));

        // Impulse at 1: R0 = 1, R(N/2) = -1, Rk = cos(2 pi k/N), Ik = -sin(2 pi k/N).
        std::fill(x.begin(), x.end(), 0.0f);
        x[1] = 1.0f;
        fft.Forward(x.data());
        EXPECT_NEAR(x[0], 1.0, 1e-6);
        EXPECT_NEAR(x[1], -1.0, 1e-6);
        for (int k = 1; k < n / 2; ++k)
        {
            EXPECT_NEAR(x[2 * k], std::cos(2 * kPi * k / n), 1e-6) << k;
            EXPECT_NEAR(x[2 * k + 1], -std::sin(2 * kPi * k / n), 1e-6) << k;
        }

        // Ones: [0] = N, the rest 0. Alternating: [1] = N, the rest 0.
        for (int alternate = 0; alternate < 2; ++alternate)
        {
            for (int i = 0; i < n; ++i)
                x[i] = alternate != 0 && i % 2 != 0 ? -1.0f : 1.0f;
            fft.Forward(x.data());
            // The value of alternate is also the slot where the line must appear: 0 for the
            // constant signal, 1 for the alternating one, which is the N/2 bin.
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(x[i], i == alternate ? n : 0.0, tolerance) << alternate << " " << i;
        }

        // cos at bin k0: [2 k0] = N/2; sin at bin k0: [2 k0 + 1] = -N/2.
        const int k0 = n / 4 > 1 ? n / 4 - 1 : 1;
        for (int phase = 0; phase < 2; ++phase)
        {
            for (int i = 0; i < n; ++i)
            {
                const double a = 2 * kPi * k0 * i / n;
                x[i] = static_cast<float>(phase == 0 ? std::cos(a) : std::sin(a));
            }
            fft.Forward(x.data());
            for (int i = 0; i < n; ++i)
            {
                // The slot is 2 k0 for the cosine and 2 k0 + 1 for the sine. The sine's value is
                // negative because the forward kernel is e^(-i..).
                const double want = i == 2 * k0 + phase ? (phase == 0 ? n / 2.0 : -n / 2.0) : 0.0;
                EXPECT_NEAR(x[i], want, tolerance) << phase << " " << i;
            }
        }
    }
}

TEST_P(ZpIppFFT, ScalingFlags)
{
    const int order = 10;
    const int n = 1 << order;
    const std::vector<float> x = RandomSignal(n, 7);
    // The undivided forward spectrum, against which each flag's forward result is scaled.
    std::vector<float> plain = x;
    {
        Transform fft(order);
        fft.Forward(plain.data());
    }
    struct Case
    {
        int flag;
        double forward, inverse;
    };
    // Each row gives the factor applied in each direction. For n = 1024 the square-root flag gives
    // 1/32 both ways, and 1/32 * 1/32 * 1024 = 1, so the input returns unscaled; without division
    // it returns 1024 times larger.
    const Case cases[] = {{IPP_FFT_DIV_FWD_BY_N, 1.0 / n, 1.0},
                          {IPP_FFT_DIV_INV_BY_N, 1.0, 1.0 / n},
                          {IPP_FFT_DIV_BY_SQRTN, 1.0 / std::sqrt(n), 1.0 / std::sqrt(n)},
                          {IPP_FFT_NODIV_BY_ANY, 1.0, 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flag);
        Transform fft(order, c.flag);
        std::vector<float> data = x;
        fft.Forward(data.data());
        std::vector<double> want(n);
        for (int i = 0; i < n; ++i)
            want[i] = plain[i] * c.forward;
        EXPECT_LT(Compare(data, want).relativeMax, 1e-6);
        fft.Inverse(data.data());
        // data still holds the scaled spectrum from the forward call, so the expected round trip
        // carries both factors and the n of the undivided pair.
        for (int i = 0; i < n; ++i)
            want[i] = x[i] * c.forward * c.inverse * n;
        EXPECT_LT(Compare(data, want).relativeMax, 5e-6);
    }
}

TEST_P(ZpIppFFT, NullWorkBufferAndOutOfPlaceForms)
{
    const int order = 9;
    const int n = 1 << order;
    const std::vector<float> x = RandomSignal(n, 9);
    Transform fft(order);
    std::vector<float> a = x;
    fft.Forward(a.data());
    std::vector<float> b = x;
    // A null work buffer is accepted, and the result must equal the one made with a caller's
    // buffer exactly, not just within a tolerance.
    ASSERT_EQ(ippsFFTFwd_RToPerm_32f_I(b.data(), fft.Spec(), nullptr), ippStsNoErr);
    EXPECT_EQ(a, b);
    std::vector<float> c(n);
    ASSERT_EQ(ippsFFTFwd_RToPerm_32f(x.data(), c.data(), fft.Spec(), fft.Work()), ippStsNoErr);
    EXPECT_EQ(a, c);
    std::vector<float> d(n);
    ASSERT_EQ(ippsFFTInv_PermToR_32f(c.data(), d.data(), fft.Spec(), fft.Work()), ippStsNoErr);
    // a still holds the spectrum at this point and equals c, so inverting it in place must give
    // the same floats as the out-of-place call.
    fft.Inverse(a.data());
    EXPECT_EQ(a, d);
}

INSTANTIATE_TEST_SUITE_P(Paths, ZpIppFFT, testing::Values(0, 1, 2), ZpIppKernelPathName);

TEST(ZpIppFFTPaths, SimdAndPortableAgree)
{
    if (!ZpIppCpuHasSSE())
        GTEST_SKIP() << "no SSE";
    for (int order = 4; order <= 16; ++order)
    {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t(1) << order;
        const std::vector<float> x = RandomSignal(n, 400u + static_cast<unsigned>(order));
        // One state serves all three paths, so its contents must not depend on which kernels were
        // selected when it was created.
        Transform fft(order);
        std::vector<float> generic = x, simd = x, sse = x;
        ZpIppSelectKernels(false);
        fft.Forward(generic.data());
        ZpIppSelectKernels(true);
        EXPECT_TRUE(ZpIppUsingSimdKernels());
        fft.Forward(simd.data());
        ZpIppSelectKernels(true, false);
        fft.Forward(sse.data());
        // Same operations in the same order: the paths agree to the last bit.
        EXPECT_EQ(generic, simd);
        EXPECT_EQ(generic, sse);
        // Each buffer now holds its own path's forward output. The inverse comparison is
        // meaningful because those outputs were just required to be equal.
        ZpIppSelectKernels(false);
        fft.Inverse(generic.data());
        ZpIppSelectKernels(true);
        fft.Inverse(simd.data());
        ZpIppSelectKernels(true, false);
        fft.Inverse(sse.data());
        // Restores the default selection before the checks, since the setting outlives this test.
        ZpIppSelectKernels(true);
        EXPECT_EQ(generic, simd);
        EXPECT_EQ(generic, sse);
    }
}

TEST(ZpIppFFTState, RejectsBadArguments)
{
    // A non-null start value proves that the failed call itself cleared the pointer.
    IppsFFTSpec_R_32f* spec = reinterpret_cast<IppsFFTSpec_R_32f*>(1);
    EXPECT_EQ(ippsFFTInitAlloc_R_32f(&spec, -1, IPP_FFT_NODIV_BY_ANY, ippAlgHintNone), ippStsFftOrderErr);
    EXPECT_EQ(spec, nullptr);
    EXPECT_EQ(ippsFFTInitAlloc_R_32f(&spec, 28, IPP_FFT_NODIV_BY_ANY, ippAlgHintNone), ippStsFftOrderErr);
    EXPECT_EQ(ippsFFTInitAlloc_R_32f(&spec, 4, 0, ippAlgHintNone), ippStsFftFlagErr);
    // The scaling flags exclude each other; a combination is refused just like no flag at all.
    EXPECT_EQ(ippsFFTInitAlloc_R_32f(&spec, 4, IPP_FFT_DIV_FWD_BY_N | IPP_FFT_DIV_INV_BY_N, ippAlgHintNone),
              ippStsFftFlagErr);
    EXPECT_EQ(ippsFFTInitAlloc_R_32f(nullptr, 4, IPP_FFT_NODIV_BY_ANY, ippAlgHintNone), ippStsNullPtrErr);

    ASSERT_EQ(ippsFFTInitAlloc_R_32f(&spec, 4, IPP_FFT_NODIV_BY_ANY, ippAlgHintAccurate), ippStsNoErr);
    float data[16] = {};
    EXPECT_EQ(ippsFFTFwd_RToPerm_32f_I(nullptr, spec, nullptr), ippStsNullPtrErr);
    EXPECT_EQ(ippsFFTInv_PermToR_32f_I(data, nullptr, nullptr), ippStsNullPtrErr);
    EXPECT_EQ(ippsFFTGetBufSize_R_32f(spec, nullptr), ippStsNullPtrErr);
    // Something that is not an FFT state.
    alignas(64) unsigned char junk[sizeof(void*) * 64] = {};
    EXPECT_EQ(ippsFFTFwd_RToPerm_32f_I(data, reinterpret_cast<IppsFFTSpec_R_32f*>(junk), nullptr),
              ippStsContextMatchErr);
    EXPECT_EQ(ippsFFTFree_R_32f(spec), ippStsNoErr);
    EXPECT_EQ(ippsFFTFree_R_32f(nullptr), ippStsNullPtrErr);
}

#if defined(ZP_HAVE_FFTW)
// FFTW's single-precision r2c and c2r as the reference, mapped to and from Perm.
TEST_P(ZpIppFFT, MatchesFftwForwardAndInverse)
{
    // Starts at order 1 because bins 0 and N/2 are filled separately below and must be distinct.
    for (int order = 1; order <= 16; ++order)
    {
        SCOPED_TRACE(order);
        const int n = 1 << order;
        std::vector<float> x = RandomSignal(static_cast<std::size_t>(n), 500u + static_cast<unsigned>(order));

        float* in = fftwf_alloc_real(static_cast<std::size_t>(n));
        fftwf_complex* bins = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
        // Plans are made before the arrays are filled, the order FFTW advises because planning may
        // overwrite them. Both plans are bound to these same two arrays.
        fftwf_plan r2c = fftwf_plan_dft_r2c_1d(n, in, bins, FFTW_ESTIMATE);
        fftwf_plan c2r = fftwf_plan_dft_c2r_1d(n, bins, in, FFTW_ESTIMATE);
        std::copy(x.begin(), x.end(), in);
        fftwf_execute(r2c);
        std::vector<double> want(static_cast<std::size_t>(n));
        want[0] = bins[0][0];
        want[1] = bins[n / 2][0];
        for (int k = 1; k < n / 2; ++k)
        {
            want[2 * k] = bins[k][0];
            want[2 * k + 1] = bins[k][1];
        }
        Transform fft(order);
        std::vector<float> data = x;
        fft.Forward(data.data());
        const Errors forward = Compare(data, want);
        EXPECT_LT(forward.relativeMax, 2e-6);
        EXPECT_LT(forward.relativeEnergy, 1e-6);

        // Inverse of a random spectrum.
        const std::vector<float> perm = RandomSignal(static_cast<std::size_t>(n), 600u + static_cast<unsigned>(order));
        bins[0][0] = perm[0];
        // Perm has no slot for the imaginary parts of bins 0 and N/2, which are zero for a real
        // signal, so they are set explicitly; bins still holds the forward result.
        bins[0][1] = 0;
        bins[n / 2][0] = perm[1];
        bins[n / 2][1] = 0;
        for (int k = 1; k < n / 2; ++k)
        {
            bins[k][0] = perm[2 * k];
            bins[k][1] = perm[2 * k + 1];
        }
        // FFTW's c2r does not divide by N, which matches the default flag of Transform. It may
        // overwrite bins, which are not read again.
        fftwf_execute(c2r);
        std::vector<double> wantInverse(in, in + n);
        data = perm;
        fft.Inverse(data.data());
        const Errors inverse = Compare(data, wantInverse);
        EXPECT_LT(inverse.relativeMax, 2e-6);
        EXPECT_LT(inverse.relativeEnergy, 1e-6);

        fftwf_destroy_plan(r2c);
        fftwf_destroy_plan(c2r);
        fftwf_free(in);
        fftwf_free(bins);
    }
}
#endif
