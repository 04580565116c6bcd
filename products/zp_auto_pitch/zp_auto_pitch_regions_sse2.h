#pragma once
// The peaks of a frame's magnitudes and the regions between them (SSE2).

#include <cstdint>

// The peaks of m: bins 2 .. bins - 3 strictly above both neighbours on either side, in order, to
// peaks (which must hold three more values than there are peaks); flags[k] is 1 at a peak and 0
// elsewhere for those bins. Four bins at a time. Returns the count.
int32_t ZpAutoPitchFindPeaksSSE2(const float* m, int32_t bins, int32_t* peaks, uint8_t* flags);

// The regions' boundaries: boundaries[0] = 1, boundaries[i + 1] the first lowest bin of m between
// peaks i and i + 1, boundaries[count] = bins; flags as ZpAutoPitchFindPeaksSSE2 leaves them. Walks
// from peak to peak with selects (in noise every comparison is a coin toss, and the gaps between
// peaks vary), four stretches side by side.
void ZpAutoPitchFindBoundariesSSE2(const float* m, const int32_t* peaks, const uint8_t* flags, int32_t count,
                                   int32_t bins, int32_t* boundaries);
