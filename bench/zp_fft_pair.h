#pragma once

// Real FFT of 2^order points, forward and inverse, beside FFTW's measured plans: both sides start
// every transform by copying the same random input into their buffer (ours is in place), and must
// agree before they are timed. Shared by the native benchmark and the win32 timing program.
#include "bench/zp_bench_rounds.h"
#include "platform/ipp/zp_ipp_core.h"
#include "platform/ipp/zp_ipp_fft.h"

#include <fftw3.h>

#include <cstring>
#include <vector>

namespace ZpBench {

// The input as a packed spectrum for the inverse transforms: the same values, bin N/2 in [1].
struct FftPair
{
    explicit FftPair(int order)
        : n(1 << order)
        , source(Noise(static_cast<std::size_t>(n), 1))
    {
        ippsFFTInitAlloc_R_32f(&spec, order, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast);
        int bytes = 0;
        ippsFFTGetBufSize_R_32f(spec, &bytes);
        work.resize(static_cast<std::size_t>(bytes) + 1);
        data.resize(static_cast<std::size_t>(n));
        in = fftwf_alloc_real(static_cast<std::size_t>(n));
        out = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
        forward = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
        inverse = fftwf_plan_dft_c2r_1d(n, out, in, FFTW_MEASURE);
        // Half spectrum of the source read as Perm: bin 0 = [0], bin N/2 = [1], bin k = [2k], [2k+1].
        half.assign(static_cast<std::size_t>(n + 2), 0.0f);
        half[0] = source[0];
        half[static_cast<std::size_t>(n)] = source[1];
        for (int k = 1; k < n / 2; ++k)
        {
            half[static_cast<std::size_t>(2 * k)] = source[static_cast<std::size_t>(2 * k)];
            half[static_cast<std::size_t>(2 * k + 1)] = source[static_cast<std::size_t>(2 * k + 1)];
        }
    }
    FftPair(const FftPair&) = delete;
    FftPair& operator=(const FftPair&) = delete;
    ~FftPair()
    {
        ippsFFTFree_R_32f(spec);
        fftwf_destroy_plan(forward);
        fftwf_destroy_plan(inverse);
        fftwf_free(in);
        fftwf_free(out);
    }
    void OursForward()
    {
        std::memcpy(data.data(), source.data(), source.size() * sizeof(float));
        ippsFFTFwd_RToPerm_32f_I(data.data(), spec, work.data());
    }
    void OursInverse()
    {
        std::memcpy(data.data(), source.data(), source.size() * sizeof(float));
        ippsFFTInv_PermToR_32f_I(data.data(), spec, work.data());
    }
    void FftwForward()
    {
        std::memcpy(in, source.data(), source.size() * sizeof(float));
        fftwf_execute(forward);
    }
    void FftwInverse()
    {
        std::memcpy(out, half.data(), half.size() * sizeof(float));
        fftwf_execute(inverse);
    }
    // FFTW's half spectrum in Perm order.
    std::vector<float> FftwAsPerm() const
    {
        std::vector<float> perm(static_cast<std::size_t>(n));
        perm[0] = out[0][0];
        perm[1] = out[n / 2][0];
        for (int k = 1; k < n / 2; ++k)
        {
            perm[static_cast<std::size_t>(2 * k)] = out[k][0];
            perm[static_cast<std::size_t>(2 * k + 1)] = out[k][1];
        }
        return perm;
    }
    bool ForwardAgrees()
    {
        OursForward();
        FftwForward();
        return RelativeDifference(data, FftwAsPerm(), data.size()) < 1e-5;
    }
    bool InverseAgrees()
    {
        OursInverse();
        FftwInverse();
        return RelativeDifference(data, in, data.size()) < 1e-5;
    }

    int n;
    std::vector<float> source, half, data;
    IppsFFTSpec_R_32f* spec = nullptr;
    std::vector<Ipp8u> work;
    float* in;
    fftwf_complex* out;
    fftwf_plan forward, inverse;
};

} // namespace ZpBench
