// The 32-bit build computes with SSE (no x87 extended intermediates, no fused multiply-add), so the
// layer's results are bit-identical to the native build's. The fingerprints below were recorded by
// the native build; the win32 build must reproduce them.
#include "platform/ipp/zp_ipp_core.h"
#include "platform/ipp/zp_ipp_fft.h"
#include "platform/ipp/zp_ipp_iir.h"
#include "platform/ipp/zp_ipp_vector.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <vector>

static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must be evaluated in SSE registers");

namespace {

// Deterministic input independent of the standard library: a 32-bit LCG mapped to [-1, 1).
std::vector<float> Input(int n, std::uint32_t seed)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (float& x : v)
    {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(static_cast<std::int32_t>(seed >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
    }
    return v;
}

// FNV-1a over the bit patterns.
std::uint64_t Fingerprint(const std::vector<float>& v)
{
    std::uint64_t h = 1469598103934665603ull;
    for (float x : v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        for (int i = 0; i < 4; ++i)
        {
            h ^= (bits >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
    return h;
}

std::uint64_t FftFingerprint(int order, bool simd, bool allowAvx = true)
{
    ZpIppSelectKernels(simd, allowAvx);
    IppsFFTSpec_R_32f* spec = nullptr;
    ippsFFTInitAlloc_R_32f(&spec, order, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast);
    std::vector<float> v = Input(1 << order, 12345u + static_cast<std::uint32_t>(order));
    ippsFFTFwd_RToPerm_32f_I(v.data(), spec, nullptr);
    std::vector<float> both = v;
    ippsFFTInv_PermToR_32f_I(v.data(), spec, nullptr);
    both.insert(both.end(), v.begin(), v.end());
    ippsFFTFree_R_32f(spec);
    ZpIppSelectKernels(true);
    return Fingerprint(both);
}

} // namespace

TEST(ZpIppPrecision, NoExtendedIntermediates)
{
    volatile float big = 16777216.0f, one = 1.0f;
    const float sum = big + one; // 2^24 + 1 is not a float
    EXPECT_EQ(sum - big, 0.0f);
    volatile double a = 1.0, tiny = 1e-17;
    EXPECT_EQ((a + tiny) - a, 0.0);
    // a * b + c rounded twice (no contraction into a fused multiply-add).
    // (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24 rounds to 1 + 2^-11; fused, the 2^-24 would survive.
    volatile float x = 1.0f + 1.0f / 4096.0f, z = -(1.0f + 1.0f / 2048.0f);
    EXPECT_EQ(x * x + z, 0.0f) << "contracted";
}

TEST(ZpIppPrecision, FingerprintsMatchTheNativeBuild)
{
    struct Case
    {
        int order;
        std::uint64_t generic, simd;
    };
    const Case cases[] = {
        {4, 9380973191198344976ull, 9380973191198344976ull},
        {10, 10288780635417038586ull, 10288780635417038586ull},
        {15, 606666522012616871ull, 606666522012616871ull},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.order);
        EXPECT_EQ(FftFingerprint(c.order, false), c.generic);
        EXPECT_EQ(FftFingerprint(c.order, true), c.simd);
        EXPECT_EQ(FftFingerprint(c.order, true, false), c.simd); // SSE where AVX is taken by default
    }
    // Biquad (double taps), dot product, magnitudes.
    const double taps[6] = {0.2, 0.4, 0.2, 1.0, -0.7, 0.25};
    IppsIIRState64f_32f* state = nullptr;
    ASSERT_EQ(ippsIIRInitAlloc64f_BiQuad_32f(&state, taps, 1, nullptr), ippStsNoErr);
    std::vector<float> v = Input(4096, 99u);
    ippsIIR64f_32f_I(v.data(), 4096, state);
    ippsIIRFree64f_32f(state);
    float dot = 0;
    ippsDotProd_32f(v.data(), v.data(), 4096, &dot);
    std::vector<float> mag(2048);
    ippsMagnitude_32fc(reinterpret_cast<const Ipp32fc*>(v.data()), mag.data(), 2048);
    v.insert(v.end(), mag.begin(), mag.end());
    v.push_back(dot);
    EXPECT_EQ(Fingerprint(v), 382830872102001823ull);
}
