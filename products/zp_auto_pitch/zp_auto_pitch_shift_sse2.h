#pragma once
// The regions of a frame's pitch shift (SSE2): their phases two regions at a time, then their bins
// moved to the destinations two at a time, the scalar operations in double lanes, the same bits.

#include <cstdint>

// What the regions of one frame's shift read and write. Region i holds peak p = peaks[i], runs
// from boundaries[i] to boundaries[i + 1] (exclusive) and moves to d = destinations[i].
struct ZpAutoPitchShiftFrame
{
    const float* magnitude = nullptr;      // |X(k)|
    const float* phase = nullptr;          // the analysed phases ph(k)
    const float* envelope = nullptr;       // E(k); null for the plain shift
    const double* trueFrequency = nullptr; // f(k), Hz
    const int32_t* peaks = nullptr;
    const int32_t* boundaries = nullptr;
    const int32_t* destinations = nullptr;
    const double* sources = nullptr; // the phase memory at each destination before any moves
    double* phases = nullptr;        // each region's phase from its source
    const double* memory = nullptr;  // the phase memory as the moves leave it
    double* best = nullptr;          // the largest magnitude per destination bin so far
    double* newPhase = nullptr;      // the new phase per destination bin
    double c = 1.0;                  // the frequency ratio
    double width = 1.0;              // the bin width, Hz
    double step = 0.0;               // 2 pi / overlap
    double gain = 1.0;               // g
    double keep = 0.0;               // a, the keep-formants amount
    double ratio = 1.0;              // r, the formant ratio
    int32_t bins = 0;
    double (*wrap)(double) = nullptr; // phi wrapped into [-pi, pi] by whole turns (the scalar form)
};

// Region i's phase, phases[i] = wrap((c f(p) / width - d) step + d step + sources[i]), for
// regions 0 .. count - 1, two at a time: the wrap A = (1 - trunc(-|phi| / pi)) div 2, phi - 2 pi A
// for phi > 0 and phi + 2 pi A otherwise, as a select (the sign is random from region to region).
// Lanes whose turns do not fit 32 bits (or NaN) take wrap.
void ZpAutoPitchRegionPhasesSSE2(const ZpAutoPitchShiftFrame& frame, int32_t count);

// Regions 0 .. count - 1 in order; a region is skipped when its destination ends below bin 1 and
// starts at bin 1 at the lowest. Its phase phi is phases[i], or, where an earlier region has
// changed memory[d] since (the moves write the memory itself), the same from the new value. Then
// source bins k to j = k + d - p: M = g |X(k)|, for the formant shift times min(4, E(u) / E(k))
// with u = trunc(r (a j + (1 - a) k)) held to 0 .. bins - 1; where M > best[j] (a select: NaN never
// wins), best[j] = M and newPhase[j] = phi + ph(k) - ph(p). The destinations must end at bins at
// the highest. Returns whether any region moved.
bool ZpAutoPitchMoveRegionsSSE2(const ZpAutoPitchShiftFrame& frame, int32_t count);
