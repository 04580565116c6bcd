#pragma once
// Float vector kernels. The front functions run the SSE routine when the processor has SSE and the
// portable loop otherwise (the choice is made once at library load, see ZpVectorKernelsSelect);
// the SSE routines below the front functions are called directly where a product needs them.
// Counts are signed element counts (pairs for complex routines); a count of 0 or less writes
// nothing. No routine allocates, locks or throws; none requires aligned arrays.

#include <cstdint>

// Processor identification leaf 1.
uint32_t ReadCpuFeaturesECX();
uint32_t ReadCpuFeaturesEDX();

// Chooses the SSE (useSSE and the processor has SSE) or the portable forms of the front functions.
// Run once at load with the processor's flag; tests switch it to reach both paths.
void ZpVectorKernelsSelect(bool useSSE);
bool ZpVectorKernelsUseSSE();

// ---- front functions
// data[i] = data[i] + value
void VectorAddScalar(float* data, int count, float value);
// dst[i] = src[i] * factor; dst may equal src
void VectorMultiplyScalar(float* dst, const float* src, int count, float factor);
// dst[i] = dst[i] + src[i] * factor
void VectorMultiplyAddScalar(float* dst, const float* src, int count, float factor);
// dst[i] = dst[i] + src[i]
void VectorAdd(float* dst, const float* src, int count);
// dst[i] = dst[i] - src[i]
void VectorSubtract(float* dst, const float* src, int count);
// dst[i] = a[i] * b[i]
void VectorMultiply(float* dst, const float* a, const float* b, int count);
// dst[i] = a[i] * ka + b[i] * kb
void VectorMix(float* dst, const float* a, float ka, const float* b, float kb, int count);
// data[i] limited to [low, high]. Portable: when low > high every element becomes low; the SSE
// form gives high (min(max(x, low), high)). Callers pass low <= high.
void VectorClamp(float* data, int count, float low, float high);
// Float sum (the portable form rounds each addition to float; 0 for count 0).
float VectorSum(const float* data, int count);
// data[i] = data[i] * factor
void VectorScale(float* data, int count, float factor);
// dst[i] = src[i] * g, g starting at gain and stepping by step, accumulated in float.
void VectorMultiplyRamp(float* dst, const float* src, int count, float gain, float step);
// mid = (left + right) * 0.5, side = (left - right) * 0.5; the outputs may be the inputs.
void EncodeMidSide(float* mid, float* side, const float* left, const float* right, int count);
// left = mid + side, right = mid - side; the outputs may be the inputs.
void DecodeMidSide(float* left, float* right, const float* mid, const float* side, int count);

// Per-block smoothing of a parameter from the value reached at the end of the previous block
// (previous) to current: returns false with start = current, step = 0 when they differ by less
// than 1e-50; otherwise start = previous, step = (current - previous) / count, previous = current.
bool ZpComputeParameterRamp(double current, double& previous, int count, double* start, double* step);

// ---- SSE routines. Reductions write one value to out; minimum, maximum, min/max and absolute
// maximum need count >= 4 (smaller counts fall back to a plain loop).
void VectorMaximumSSE(const float* data, int count, float* out);
void VectorMinimumSSE(const float* data, int count, float* out);
void VectorMinMaxSSE(const float* data, int count, float* outMin, float* outMax);
void VectorMaximumMagnitudeSSE(const float* data, int count, float* out);
void VectorSumSSE(const float* data, int count, float* out);
void VectorSumMagnitudeSSE(const float* data, int count, float* out);
void VectorDotProductSSE(const float* a, const float* b, int count, float* out);
void VectorSumSquaresSSE(const float* data, int count, float* out);
void VectorAddScalarSSE(float* data, int count, float value);
void VectorAddSSE(float* dst, const float* src, int count);
void VectorSubtractSSE(float* dst, const float* src, int count);
void VectorScaleSSE(float* data, int count, float factor);
void VectorClampSSE(float* data, int count, float low, float high);
void VectorMultiplyScalarSSE(float* dst, const float* src, int count, float factor);
// dst1[i] = dst2[i] = src[i] * factor
void VectorMultiplyScalar2SSE(float* dst1, float* dst2, const float* src, int count, float factor);
void VectorMultiplyAddScalarSSE(float* dst, const float* src, int count, float factor);
// dst1[i] += src[i] * factor, dst2[i] += src[i] * factor
void VectorMultiplyAddScalar2SSE(float* dst1, float* dst2, const float* src, int count, float factor);
void VectorMultiplySSE(float* dst, const float* a, const float* b, int count);
// dst[i] = (a[i] * b[i]) * factor
void VectorMultiplyScaledSSE(float* dst, const float* a, const float* b, int count, float factor);
void VectorMultiplyScaled2SSE(float* dst1, float* dst2, const float* a, const float* b, int count, float factor);
void VectorMixSSE(float* dst, const float* a, float ka, const float* b, float kb, int count);
// dst[i] += a[i] * b[i]
void VectorMultiplyAccumulateSSE(float* dst, const float* a, const float* b, int count);
// dst[i] += (a[i] * b[i]) * factor
void VectorMultiplyScaledAccumulateSSE(float* dst, const float* a, const float* b, int count, float factor);
void VectorMultiplyScaledAccumulate2SSE(float* dst1, float* dst2, const float* a, const float* b, int count,
                                        float factor);
// Complex pairs (re, im): dst = a * b; dst += a * b.
void ComplexMultiplySSE(float* dst, const float* a, const float* b, int count);
void ComplexMultiplyAccumulateSSE(float* dst, const float* a, const float* b, int count);
// dst[i] = |src pair i|; only whole groups of four pairs are written (count & ~3).
void ComplexMagnitudeSSE(float* dst, const float* src, int count);
// dst[i] = max(dst[i] * factor + offset, src[i])
void PeakDecaySSE(float* dst, const float* src, int count, float factor, float offset);
// dst1 = a*k11 + b*k12, dst2 = a*k21 + b*k22 (Gain: a*g, b*g in place of a, b; Accumulate: added to
// the outputs).
void StereoMatrixSSE(float* dst1, float* dst2, const float* a, const float* b, int count, float k11, float k12,
                     float k21, float k22);
void StereoMatrixGainSSE(float* dst1, float* dst2, const float* a, const float* b, const float* g, int count, float k11,
                         float k12, float k21, float k22);
void StereoMatrixAccumulateSSE(float* dst1, float* dst2, const float* a, const float* b, int count, float k11,
                               float k12, float k21, float k22);
void StereoMatrixGainAccumulateSSE(float* dst1, float* dst2, const float* a, const float* b, const float* g, int count,
                                   float k11, float k12, float k21, float k22);

// Integer conversions (SSE2): nearest integer, ties to even; the 16-bit forms keep the low 16 bits;
// the clamped forms limit the float input to [low, high] before scaling.
void ConvertInt16ToFloatSSE(float* dst, const int16_t* src, int count, float factor);
void ConvertInt32ToFloatSSE(float* dst, const int32_t* src, int count, float factor);
void ConvertFloatToInt16SSE(int16_t* dst, const float* src, int count, float factor);
void ConvertFloatToInt32SSE(int32_t* dst, const float* src, int count, float factor);
void ConvertFloatToInt16ClampedSSE(int16_t* dst, const float* src, int count, float factor, float low, float high);
void ConvertFloatToInt32ClampedSSE(int32_t* dst, const float* src, int count, float factor, float low, float high);

// Resampling from *position in steps of *step (neither is updated); the source index is truncated
// and limited to lastIndex; src must be readable from index -1 to lastIndex + 2.
// Cubic: c = (y1 - y-1)/2, v = y0 - y1, w = c + v, a = w + v + (y2 - y0)/2, b = w + a,
// result = ((a f - b) f + c) f + y0; the int16 forms scale by 2^-15.
void ResampleCubicSSE(const double* position, const double* step, int count, const float* src, float* dst,
                      int lastIndex);
void ResampleCubicInt16SSE(const double* position, const double* step, int count, const int16_t* src, float* dst,
                           int lastIndex);
// ((1 - f) src[i] + f src[i+1]) * 2^-15
void ResampleLinearInt16SSE(const double* position, const double* step, int count, const int16_t* src, float* dst,
                            int lastIndex);
