// Double section runs. One section: scalar, the products that wait for no output formed first.
// Cascades: two lanes, lane l holding sections l G .. l G + G - 1 (G groups), pipelined.
#include "dsp/kernels/zp_biquad_filter.h"
#include "dsp/kernels/zp_biquad_pipeline.h"

#include <emmintrin.h>

namespace {

// One sample of one section: ((c1 s0 + c3 s2) + (c2 s1 + c4 s3)) + c0 x + 1e-15, state (s2, s3, x, y).
inline double Step(const double* c, double* s, double x)
{
    const double y = ((c[1] * s[0] + c[3] * s[2]) + (c[2] * s[1] + c[4] * s[3])) + c[0] * x + kZpDenormalGuard;
    s[0] = s[2];
    s[1] = s[3];
    s[2] = x;
    s[3] = y;
    return y;
}

template <typename In, typename Out>
void RunDouble(const double* coefficients, double* state, const In* input, Out* output, int count)
{
    if (count <= 0)
        return;
    double s[4] = {state[0], state[1], state[2], state[3]};
    for (int i = 0; i < count; ++i)
        output[i] = static_cast<Out>(Step(coefficients, s, static_cast<double>(input[i])));
    for (int i = 0; i < 4; ++i)
        state[i] = s[i];
}

constexpr int kLanes = 2;
constexpr int kMaxGroups = kZpBiquadPipelineMaxSections / kLanes;

// Up to kZpBiquadPipelineMaxSections sections, count >= sections >= 2.
void Cascade(const double* coefficients, double* states, int sections, const float* input, float* output, int count)
{
    auto step = [&](int v, float x) {
        return static_cast<float>(Step(coefficients + 5 * v, states + 4 * v, static_cast<double>(x)));
    };
    float pipe[kZpBiquadPipelineMaxSections] = {};
    ZpBiquadPipelineFill(step, sections, input, pipe);

    const int groups = (sections + kLanes - 1) / kLanes;
    // Lanes past the last section compute zeros that nobody reads.
    __m128d k[kMaxGroups][5], s[kMaxGroups][4], x[kMaxGroups], guard[kMaxGroups];
    for (int j = 0; j < groups; ++j)
    {
        double c[5][kLanes] = {}, h[4][kLanes] = {}, in[kLanes] = {}, g[kLanes] = {};
        for (int l = 0; l < kLanes; ++l)
        {
            const int v = l * groups + j;
            if (v >= sections)
                continue;
            for (int i = 0; i < 5; ++i)
                c[i][l] = coefficients[5 * v + i];
            for (int i = 0; i < 4; ++i)
                h[i][l] = states[4 * v + i];
            in[l] = static_cast<double>(pipe[v]);
            g[l] = kZpDenormalGuard;
        }
        for (int i = 0; i < 5; ++i)
            k[j][i] = _mm_loadu_pd(c[i]);
        for (int i = 0; i < 4; ++i)
            s[j][i] = _mm_loadu_pd(h[i]);
        x[j] = _mm_loadu_pd(in);
        guard[j] = _mm_loadu_pd(g);
    }
    const int lastLane = (sections - 1) / groups, lastGroup = (sections - 1) % groups;
    for (int t = sections - 1; t < count; ++t)
    {
        x[0] = _mm_move_sd(x[0], _mm_cvtps_pd(_mm_load_ss(input + t)));
        __m128d passed[kMaxGroups];
        for (int j = 0; j < groups; ++j)
        {
            const __m128d y = _mm_add_pd(
                _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(k[j][1], s[j][0]), _mm_mul_pd(k[j][3], s[j][2])),
                                      _mm_add_pd(_mm_mul_pd(k[j][2], s[j][1]), _mm_mul_pd(k[j][4], s[j][3]))),
                           _mm_mul_pd(k[j][0], x[j])),
                guard[j]);
            s[j][0] = s[j][2];
            s[j][1] = s[j][3];
            s[j][2] = x[j];
            s[j][3] = y;
            passed[j] = _mm_cvtps_pd(_mm_cvtpd_ps(y)); // written as float, read back by the next section
        }
        const __m128d last = passed[lastGroup];
        output[t - (sections - 1)] =
            static_cast<float>(_mm_cvtsd_f64(lastLane == 0 ? last : _mm_unpackhi_pd(last, last)));
        for (int j = groups - 1; j > 0; --j)
            x[j] = passed[j - 1];
        x[0] = _mm_unpacklo_pd(x[0], passed[groups - 1]); // lane 1 continues lane 0's last section
    }
    for (int j = 0; j < groups; ++j)
    {
        double h[4][kLanes], in[kLanes];
        for (int i = 0; i < 4; ++i)
            _mm_storeu_pd(h[i], s[j][i]);
        _mm_storeu_pd(in, x[j]);
        for (int l = 0; l < kLanes; ++l)
        {
            const int v = l * groups + j;
            if (v >= sections)
                continue;
            for (int i = 0; i < 4; ++i)
                states[4 * v + i] = h[i][l];
            pipe[v] = static_cast<float>(in[l]);
        }
    }
    ZpBiquadPipelineDrain(step, sections, pipe, output + (count - sections + 1));
}

} // namespace

void BiquadRunDoubleSSE(const double* coefficients, double* state, const float* input, float* output, int count)
{
    RunDouble(coefficients, state, input, output, count);
}

void BiquadRunDoubleIOSSE(const double* coefficients, double* state, const double* input, double* output, int count)
{
    RunDouble(coefficients, state, input, output, count);
}

void BiquadRunCascadeDoubleSSE(const double* coefficients, double* states, int sections, const float* input,
                               float* output, int count)
{
    if (count <= 0 || sections <= 0)
        return;
    for (int first = 0; first < sections; first += kZpBiquadPipelineMaxSections)
    {
        const int n = sections - first < kZpBiquadPipelineMaxSections ? sections - first : kZpBiquadPipelineMaxSections;
        const float* in = first == 0 ? input : output;
        if (n == 1 || count < n)
            for (int v = 0; v < n; ++v)
                RunDouble(coefficients + 5 * (first + v), states + 4 * (first + v), v == 0 ? in : output, output,
                          count);
        else
            Cascade(coefficients + 5 * first, states + 4 * first, n, in, output, count);
    }
}
