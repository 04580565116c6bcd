#pragma once
// One smoothing pass of the spectral envelope eight values at a time (SSE2).

#include <cstdint>

// c[k] = g v[k] + x c[k - 1] + 1e-15 over v in place, from the front (backwards: from the back),
// starting from c = 0: in each group of four the recurrence's sums by doubling (b + x b shifted by
// one, then + x^2 that shifted by two), then x^j times the last value before the group (two groups
// a step). The same recurrence as the plain loop with other roundings.
void ZpAutoPitchSmoothPassSSE2(float* v, int32_t count, bool backwards, float g, float x);
