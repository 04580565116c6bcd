// Portable real FFT: the reference path, also used for the sizes the SIMD path does not cover.
#include "platform/ipp/zp_ipp_fft_internal.h"

namespace {

// Input and output must be different buffers: results go to other positions than the inputs came
// from, so working in place would overwrite values still to be read.
void Radix4Stage(const float* xr, const float* xi, float* yr, float* yi, const ZpIppFftStage& stage)
{
    const int s = stage.stride;
    const int m = stage.length / 4;
    const float* tw = stage.twiddles;
    for (int p = 0; p < m; ++p)
    {
        const float w1r = tw[p], w1i = tw[m + p];
        const float w2r = tw[2 * m + p], w2i = tw[3 * m + p];
        const float w3r = tw[4 * m + p], w3i = tw[5 * m + p];
        const float* ar = xr + s * p;
        const float* ai = xi + s * p;
        // s * m is M/4 at each radix-4 stage, so the four inputs always lie a quarter of the array
        // apart. For M = 16, the second stage has s = 4, m = 1 and again a distance of 4.
        const int sm = s * m;
        float* outR = yr + s * 4 * p;
        float* outI = yi + s * 4 * p;
        for (int q = 0; q < s; ++q)
        {
            const float t0r = ar[q] + ar[q + 2 * sm], t0i = ai[q] + ai[q + 2 * sm];
            const float t1r = ar[q] - ar[q + 2 * sm], t1i = ai[q] - ai[q + 2 * sm];
            const float t2r = ar[q + sm] + ar[q + 3 * sm], t2i = ai[q + sm] + ai[q + 3 * sm];
            // t3 = -i (b - d)
            const float t3r = ai[q + sm] - ai[q + 3 * sm], t3i = ar[q + 3 * sm] - ar[q + sm];
            outR[q] = t0r + t2r;
            outI[q] = t0i + t2i;
            const float u1r = t1r + t3r, u1i = t1i + t3i;
            const float u2r = t0r - t2r, u2i = t0i - t2i;
            const float u3r = t1r - t3r, u3i = t1i - t3i;
            outR[q + s] = u1r * w1r - u1i * w1i;
            outI[q + s] = u1r * w1i + u1i * w1r;
            outR[q + 2 * s] = u2r * w2r - u2i * w2i;
            outI[q + 2 * s] = u2r * w2i + u2i * w2r;
            outR[q + 3 * s] = u3r * w3r - u3i * w3i;
            outI[q + 3 * s] = u3r * w3i + u3i * w3r;
        }
    }
}

// A length-2 stage has only p = 0, whose twiddle is 1, so no multiplication is needed.
void Radix2Stage(const float* xr, const float* xi, float* yr, float* yi, int s)
{
    for (int q = 0; q < s; ++q)
    {
        const float ar = xr[q], ai = xi[q], br = xr[q + s], bi = xi[q + s];
        yr[q] = ar + br;
        yi[q] = ai + bi;
        yr[q + s] = ar - br;
        yi[q + s] = ai - bi;
    }
}

// Runs the complex stages from (re, im) with (re2, im2) as the other buffer; returns the buffer
// holding the result (0: first, 1: second).
int RunStages(const IppsFFTSpec_R_32f& spec, float* re, float* im, float* re2, float* im2)
{
    float* xr = re;
    float* xi = im;
    float* yr = re2;
    float* yi = im2;
    for (int i = 0; i < spec.stageCount; ++i)
    {
        const ZpIppFftStage& stage = spec.stages[i];
        if (stage.length == 2)
            Radix2Stage(xr, xi, yr, yi, stage.stride);
        else
            Radix4Stage(xr, xi, yr, yi, stage);
        // Only the local pointers are exchanged, so the caller learns from the returned parity
        // where the result is. M = 32 runs lengths 32, 8 and 2, three stages, and ends in the
        // second buffer.
        float* t = xr;
        xr = yr;
        yr = t;
        t = xi;
        xi = yi;
        yi = t;
    }
    return spec.stageCount % 2;
}

} // namespace

void ZpIppFftForwardGeneric(const IppsFFTSpec_R_32f& spec, float* data, float* work)
{
    const int m = spec.m;
    float* ar = work;
    float* ai = work + m;
    float* br = work + 2 * m;
    float* bi = work + 3 * m;
    // Copying the input out first lets the separation below overwrite data freely.
    for (int j = 0; j < m; ++j)
    {
        ar[j] = data[2 * j];
        ai[j] = data[2 * j + 1];
    }
    const int result = RunStages(spec, ar, ai, br, bi);
    const float* zr = result == 0 ? ar : br;
    const float* zi = result == 0 ? ai : bi;

    // X[0] and X[N/2] are both real and share the first two slots. For x = 1, 2, 3, 4, Z[0] is 4 +
    // 6i, giving 10 and -2.
    data[0] = zr[0] + zi[0];
    data[1] = zr[0] - zi[0];
    // Each k also writes its mirror M - k, so half the range is enough; k = M/2 is its own mirror
    // and is written once.
    for (int k = 1; k <= m / 2; ++k)
        ZpIppFftSeparateBins(spec, zr, zi, data, k);
}

void ZpIppFftInverseGeneric(const IppsFFTSpec_R_32f& spec, float* data, float* work)
{
    const int m = spec.m;
    float* ar = work;
    float* ai = work + m;
    float* br = work + 2 * m;
    float* bi = work + 3 * m;
    // Z[k] = (X[k] + conj X[j]) + i (X[k] - conj X[j]) W^-k with j = M - k; Z[j] follows from the
    // same terms.
    ar[0] = data[0] + data[1];
    // No halving here: the packed 10, -2, ... of x = 1, 2, 3, 4 gives 8 + 12i, twice the forward
    // Z[0]. That 2 times the M of the unscaled stages makes the total factor N.
    ai[0] = data[0] - data[1];
    for (int k = 1; k <= m / 2; ++k)
        ZpIppFftCombineBins(spec, data, ar, ai, k);
    // Inverse = forward with real and imaginary parts exchanged.
    const int result = RunStages(spec, ai, ar, bi, br);
    // The arrays went in exchanged, so ar or br holds the real part again and no further swap is
    // needed.
    const float* zr = result == 0 ? ar : br;
    const float* zi = result == 0 ? ai : bi;
    for (int j = 0; j < m; ++j)
    {
        data[2 * j] = zr[j];
        data[2 * j + 1] = zi[j];
    }
}
