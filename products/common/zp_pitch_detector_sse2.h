#pragma once
// The phase-vocoder step of the pitch analysis two bins at a time (SSE2): the scalar loop's
// operations in double lanes, the same bits.

#include <cstdint>

// For bins k .. stop-1 (two at a time from k): the phase advance d = phase - previous - k step
// wrapped into [-pi, pi] by whole turns, trueFrequency = (k + d overlap / (2 pi)) width and
// previous = phase; a non-finite phase gives 0 for both. Returns the first bin left to the scalar
// loop. |d| must stay below 2^31 pi (the turns are 32-bit integers).
int32_t ZpTrueFrequenciesSSE2(const float* phase, double* previous, double* trueFrequency, int32_t k, int32_t stop,
                              double step, double overlapFactor, double binWidth);

// The values of the first smallest and the first largest of v[0 .. count) (count >= 1), as the
// walks with v[i] < lowest and v[i] > highest find them: NaN is never taken, unless v[0] is NaN.
// Lanes, each from v[0]; their results are equal values but for the sign of zero, so a zero is
// taken from the first zero of v, as the walk takes it.
void ZpPitchMinMaxSSE2(const float* v, int32_t count, float* lowest, float* highest);

// For the peak isolation, bins i = 1 .. count - 1 of w (count >= 2), four at a time: codes[i] bit
// 0 w[i] < w[i - 1]; bit 1 w[i - 1] < w[i] and w[i + 1] < w[i]; bit 2 lowest < w[i], not
// w[i] < w[i - 1], and w[i + 1] < w[i]; bit 3 w[i - 1] < w[i] (no w[count]: bits 1 and 2 are 0
// there).
void ZpPitchPeakCodesSSE2(const float* w, int32_t count, float lowest, uint8_t* codes);
