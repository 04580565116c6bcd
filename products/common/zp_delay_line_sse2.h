#pragma once
// The SSE2 body of the windowed-sinc read (compiled with SSE2; called only when the processor has
// it): (1 - u) x (samples . a) + u x (samples . b) over 37 taps, a and b 16-byte aligned.

#include <cstdint>

namespace ZpAudioFilters {

double SincBlendSSE2(const float* samples, const double* a, const double* b, double u);

} // namespace ZpAudioFilters
