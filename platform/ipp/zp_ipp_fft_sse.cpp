// SSE real FFT: the same algorithm as the portable path, four butterflies per instruction. The first
// complex stage (stride 1) works across four consecutive butterflies and transposes its outputs; the
// later stages (stride >= 4) work across the stride.
#include "platform/ipp/zp_ipp_fft_internal.h"
#include "platform/ipp/zp_ipp_fft_lanes.h"

#include <xmmintrin.h>

namespace {

using L = ZpIppFftLanes4;
using Butterfly = ZpIppFftButterfly<L>;

// Stage with stride >= 4: input padded by kPadIn, output by kPadOut (or, with kToData, written to
// the interleaved real output yr). Stride 4 takes one vector per butterfly, its twiddles from the
// replicated table; wider strides work across the stride.
template <int kPadIn, int kPadOut, bool kToData>
void Radix4Stage(const float* xr, const float* xi, float* yr, float* yi, const ZpIppFftStage& stage)
{
    if (stage.stride != 4 || stage.replicated == nullptr)
    {
        ZpIppFftRadix4Strided<L, kPadIn, kPadOut, kToData>(xr, xi, yr, yi, stage);
        return;
    }
    const int m = stage.length / 4;
    const int quarter = 4 * m + kPadIn;
    const int shift = ZpIppFftLog2(m);
    const float* rep = stage.replicated;
    Butterfly o;
    for (int p = 0; p < m; ++p)
    {
        const float* w = rep + 24 * p;
        ZpIppFftRadix4<L>(_mm_load_ps(xr + 4 * p), _mm_load_ps(xi + 4 * p), _mm_load_ps(xr + 4 * p + quarter),
                          _mm_load_ps(xi + 4 * p + quarter), _mm_load_ps(xr + 4 * p + 2 * quarter),
                          _mm_load_ps(xi + 4 * p + 2 * quarter), _mm_load_ps(xr + 4 * p + 3 * quarter),
                          _mm_load_ps(xi + 4 * p + 3 * quarter), _mm_load_ps(w), _mm_load_ps(w + 4), _mm_load_ps(w + 8),
                          _mm_load_ps(w + 12), _mm_load_ps(w + 16), _mm_load_ps(w + 20), o);
        const int base = 16 * p;
        const int pad = ((4 * p) >> shift) * kPadOut; // the four outputs share one quarter
        if constexpr (kToData)
        {
            ZpIppFftStorePairs<L>(yr, base, o.y0r, o.y0i);
            ZpIppFftStorePairs<L>(yr, base + 4, o.y1r, o.y1i);
            ZpIppFftStorePairs<L>(yr, base + 8, o.y2r, o.y2i);
            ZpIppFftStorePairs<L>(yr, base + 12, o.y3r, o.y3i);
        }
        else
        {
            float* outR = yr + base + pad;
            float* outI = yi + base + pad;
            _mm_store_ps(outR, o.y0r);
            _mm_store_ps(outI, o.y0i);
            _mm_store_ps(outR + 4, o.y1r);
            _mm_store_ps(outI + 4, o.y1i);
            _mm_store_ps(outR + 8, o.y2r);
            _mm_store_ps(outI + 8, o.y2i);
            _mm_store_ps(outR + 12, o.y3r);
            _mm_store_ps(outI + 12, o.y3i);
        }
    }
}

// The stage templates for the shared stage driver and the transforms.
struct Kernels : ZpIppFftLaneKernels<L>
{
    template <int kPadIn, int kPadOut, bool kToData>
    static void Radix4(const float* xr, const float* xi, float* yr, float* yi, const ZpIppFftStage& stage)
    {
        Radix4Stage<kPadIn, kPadOut, kToData>(xr, xi, yr, yi, stage);
    }
};

template <int kPad>
void Forward(const IppsFFTSpec_R_32f& spec, float* data, float* work)
{
    ZpIppFftForwardLanes<L, Kernels, kPad>(spec, data, work);
}

template <int kPad>
void Inverse(const IppsFFTSpec_R_32f& spec, float* data, float* work)
{
    ZpIppFftInverseLanes<L, Kernels, kPad>(spec, data, work);
}

} // namespace

void ZpIppFftForwardSSE(const IppsFFTSpec_R_32f& spec, float* data, float* work)
{
    if (spec.m < kZpIppFftMinSimdComplex)
        ZpIppFftForwardGeneric(spec, data, work);
    else if (spec.m < kZpIppFftPadFromComplexLength)
        Forward<0>(spec, data, work);
    else
        Forward<kZpIppFftQuarterPad>(spec, data, work);
}

void ZpIppFftInverseSSE(const IppsFFTSpec_R_32f& spec, float* data, float* work)
{
    if (spec.m < kZpIppFftMinSimdComplex)
        ZpIppFftInverseGeneric(spec, data, work);
    else if (spec.m < kZpIppFftPadFromComplexLength)
        Inverse<0>(spec, data, work);
    else
        Inverse<kZpIppFftQuarterPad>(spec, data, work);
}
