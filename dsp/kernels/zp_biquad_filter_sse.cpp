// Float section runs. One section: scalar, the products that wait for no output formed first.
// Cascades: four lanes, lane l holding sections l G .. l G + G - 1 (G groups), pipelined.
#include "dsp/kernels/zp_biquad_filter.h"
#include "dsp/kernels/zp_biquad_pipeline.h"

#include <xmmintrin.h>

namespace {

// One sample of one section: ((c1 s0 + c3 s2) + (c2 s1 + c4 s3)) + c0 x + 1e-15, state (s2, s3, x, y).
inline float Step(const float* c, float* s, float x)
{
    const float y = ((c[1] * s[0] + c[3] * s[2]) + (c[2] * s[1] + c[4] * s[3])) + c[0] * x + kZpDenormalGuardFloat;
    s[0] = s[2];
    s[1] = s[3];
    s[2] = x;
    s[3] = y;
    return y;
}

void Run(const float* coefficients, float* state, const float* input, float* output, int count)
{
    if (count <= 0)
        return;
    float s[4] = {state[0], state[1], state[2], state[3]};
    for (int i = 0; i < count; ++i)
        output[i] = Step(coefficients, s, input[i]);
    for (int i = 0; i < 4; ++i)
        state[i] = s[i];
}

constexpr int kLanes = 4;
constexpr int kMaxGroups = kZpBiquadPipelineMaxSections / kLanes;

// Up to kZpBiquadPipelineMaxSections sections, count >= sections >= 2.
void Cascade(const float* coefficients, float* states, int sections, const float* input, float* output, int count)
{
    auto step = [&](int v, float x) { return Step(coefficients + 5 * v, states + 4 * v, x); };
    float pipe[kZpBiquadPipelineMaxSections] = {};
    ZpBiquadPipelineFill(step, sections, input, pipe);

    const int groups = (sections + kLanes - 1) / kLanes;
    // Lanes past the last section compute zeros that nobody reads.
    __m128 k[kMaxGroups][5], s[kMaxGroups][4], x[kMaxGroups], guard[kMaxGroups];
    for (int j = 0; j < groups; ++j)
    {
        float c[5][kLanes] = {}, h[4][kLanes] = {}, in[kLanes] = {}, g[kLanes] = {};
        for (int l = 0; l < kLanes; ++l)
        {
            const int v = l * groups + j;
            if (v >= sections)
                continue;
            for (int i = 0; i < 5; ++i)
                c[i][l] = coefficients[5 * v + i];
            for (int i = 0; i < 4; ++i)
                h[i][l] = states[4 * v + i];
            in[l] = pipe[v];
            g[l] = kZpDenormalGuardFloat;
        }
        for (int i = 0; i < 5; ++i)
            k[j][i] = _mm_loadu_ps(c[i]);
        for (int i = 0; i < 4; ++i)
            s[j][i] = _mm_loadu_ps(h[i]);
        x[j] = _mm_loadu_ps(in);
        guard[j] = _mm_loadu_ps(g);
    }
    const int lastLane = (sections - 1) / groups, lastGroup = (sections - 1) % groups;
    for (int t = sections - 1; t < count; ++t)
    {
        x[0] = _mm_move_ss(x[0], _mm_load_ss(input + t));
        __m128 y[kMaxGroups];
        for (int j = 0; j < groups; ++j)
        {
            y[j] = _mm_add_ps(
                _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(k[j][1], s[j][0]), _mm_mul_ps(k[j][3], s[j][2])),
                                      _mm_add_ps(_mm_mul_ps(k[j][2], s[j][1]), _mm_mul_ps(k[j][4], s[j][3]))),
                           _mm_mul_ps(k[j][0], x[j])),
                guard[j]);
            s[j][0] = s[j][2];
            s[j][1] = s[j][3];
            s[j][2] = x[j];
            s[j][3] = y[j];
        }
        float last[kLanes];
        _mm_storeu_ps(last, y[lastGroup]);
        output[t - (sections - 1)] = last[lastLane];
        for (int j = groups - 1; j > 0; --j)
            x[j] = y[j - 1];
        // Lane l + 1 continues lane l's last section: (-, y0, y1, y2) of the last group.
        x[0] = _mm_move_ss(_mm_shuffle_ps(y[groups - 1], y[groups - 1], _MM_SHUFFLE(2, 1, 0, 0)), x[0]);
    }
    for (int j = 0; j < groups; ++j)
    {
        float h[4][kLanes], in[kLanes];
        for (int i = 0; i < 4; ++i)
            _mm_storeu_ps(h[i], s[j][i]);
        _mm_storeu_ps(in, x[j]);
        for (int l = 0; l < kLanes; ++l)
        {
            const int v = l * groups + j;
            if (v >= sections)
                continue;
            for (int i = 0; i < 4; ++i)
                states[4 * v + i] = h[i][l];
            pipe[v] = in[l];
        }
    }
    ZpBiquadPipelineDrain(step, sections, pipe, output + (count - sections + 1));
}

} // namespace

void BiquadRunSSE(const float* coefficients, float* state, const float* input, float* output, int count)
{
    Run(coefficients, state, input, output, count);
}

void BiquadRunCascadeSSE(const float* coefficients, float* states, int sections, const float* input, float* output,
                         int count)
{
    if (count <= 0 || sections <= 0)
        return;
    for (int first = 0; first < sections; first += kZpBiquadPipelineMaxSections)
    {
        const int n = sections - first < kZpBiquadPipelineMaxSections ? sections - first : kZpBiquadPipelineMaxSections;
        const float* in = first == 0 ? input : output;
        if (n == 1 || count < n)
            for (int v = 0; v < n; ++v)
                Run(coefficients + 5 * (first + v), states + 4 * (first + v), v == 0 ? in : output, output, count);
        else
            Cascade(coefficients + 5 * first, states + 4 * first, n, in, output, count);
    }
}
