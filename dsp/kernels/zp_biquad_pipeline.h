#pragma once
// Filling and draining the pipelined section cascades of the SSE runs. In the pipeline, section v
// works on sample t - v at step t, so within a step no section waits for another; the steady loop
// needs every section busy. These run one section at a time with the scalar step of that section
// (the same arithmetic as a lane), before the first steady step and after the last one.

inline constexpr int kZpBiquadPipelineMaxSections = 32;

// Before the first steady step (t = depth - 1): brings section v through samples 0 .. depth - 2 - v
// and stores in pipe[v] (v >= 1) its input for that step. step(v, x) runs section v on one sample
// and returns what it passes on.
template <typename Step>
void ZpBiquadPipelineFill(Step& step, int depth, const float* input, float* pipe)
{
    float buffer[kZpBiquadPipelineMaxSections];
    for (int i = 0; i + 1 < depth; ++i)
        buffer[i] = input[i];
    for (int v = 0; v + 1 < depth; ++v)
    {
        for (int i = 0; i + 1 < depth - v; ++i)
            buffer[i] = step(v, buffer[i]);
        pipe[v + 1] = buffer[depth - 2 - v];
    }
}

// After the last steady step (t = count - 1), with pipe[v] the input of section v for sample
// count - v: brings every section through sample count - 1 and writes the last depth - 1 outputs.
template <typename Step>
void ZpBiquadPipelineDrain(Step& step, int depth, const float* pipe, float* lastOutputs)
{
    float tail[kZpBiquadPipelineMaxSections];
    int length = 0;
    for (int v = 1; v < depth; ++v)
    {
        for (int i = length; i > 0; --i)
            tail[i] = tail[i - 1];
        tail[0] = pipe[v];
        ++length;
        for (int i = 0; i < length; ++i)
            tail[i] = step(v, tail[i]);
    }
    for (int i = 0; i < length; ++i)
        lastOutputs[i] = tail[i];
}

// The pipelined cascade of sections over a lane type. Lane l of group j holds section l G + j
// (G groups), so a group's input is the previous group's output and only group 0 takes its lanes
// from the input and from the last group. Traits (one per instruction set, kept in its file):
//   T, V, kLanes; V Load(const T*); void Store(T*, V); V Add(V, V); V Mul(V, V);
//   V Passed(V y): what the next section reads of an output (the float it was written as);
//   V WithInput(V x, const float* in): lane 0 of x replaced by the input sample;
//   V Continued(V x, V last): lane 0 of x, then lanes 0 .. kLanes - 2 of last;
//   float Lane(V v, int lane).
// step(v, x) runs section v on one sample in scalar. Needs 2 <= sections <= the maximum and
// count >= sections.
template <typename Traits, typename Step>
void ZpBiquadPipelineRun(const typename Traits::T* coefficients, typename Traits::T* states, int sections,
                         const float* input, float* output, int count, Step& step)
{
    using T = typename Traits::T;
    using V = typename Traits::V;
    constexpr int kLanes = Traits::kLanes;
    constexpr int kMaxGroups = kZpBiquadPipelineMaxSections / kLanes;
    float pipe[kZpBiquadPipelineMaxSections] = {};
    ZpBiquadPipelineFill(step, sections, input, pipe);

    const int groups = (sections + kLanes - 1) / kLanes;
    // Lanes past the last section compute zeros that nobody reads.
    V k[kMaxGroups][5], s[kMaxGroups][4], x[kMaxGroups], guard[kMaxGroups];
    for (int j = 0; j < groups; ++j)
    {
        T c[5][kLanes] = {}, h[4][kLanes] = {}, in[kLanes] = {}, g[kLanes] = {};
        for (int l = 0; l < kLanes; ++l)
        {
            const int v = l * groups + j;
            if (v >= sections)
                continue;
            for (int i = 0; i < 5; ++i)
                c[i][l] = coefficients[5 * v + i];
            for (int i = 0; i < 4; ++i)
                h[i][l] = states[4 * v + i];
            in[l] = static_cast<T>(pipe[v]);
            g[l] = Traits::kGuard;
        }
        for (int i = 0; i < 5; ++i)
            k[j][i] = Traits::Load(c[i]);
        for (int i = 0; i < 4; ++i)
            s[j][i] = Traits::Load(h[i]);
        x[j] = Traits::Load(in);
        guard[j] = Traits::Load(g);
    }
    const int lastLane = (sections - 1) / groups, lastGroup = (sections - 1) % groups;
    for (int t = sections - 1; t < count; ++t)
    {
        x[0] = Traits::WithInput(x[0], input + t);
        V passed[kMaxGroups];
        for (int j = 0; j < groups; ++j)
        {
            // ((c1 s0 + c3 s2) + (c2 s1 + c4 s3)) + c0 x + 1e-15, lane by lane.
            const V y = Traits::Add(
                Traits::Add(Traits::Add(Traits::Add(Traits::Mul(k[j][1], s[j][0]), Traits::Mul(k[j][3], s[j][2])),
                                        Traits::Add(Traits::Mul(k[j][2], s[j][1]), Traits::Mul(k[j][4], s[j][3]))),
                            Traits::Mul(k[j][0], x[j])),
                guard[j]);
            s[j][0] = s[j][2];
            s[j][1] = s[j][3];
            s[j][2] = x[j];
            s[j][3] = y;
            passed[j] = Traits::Passed(y);
        }
        output[t - (sections - 1)] = Traits::Lane(passed[lastGroup], lastLane);
        for (int j = groups - 1; j > 0; --j)
            x[j] = passed[j - 1];
        x[0] = Traits::Continued(x[0], passed[groups - 1]);
    }
    for (int j = 0; j < groups; ++j)
    {
        T h[4][kLanes], in[kLanes];
        for (int i = 0; i < 4; ++i)
            Traits::Store(h[i], s[j][i]);
        Traits::Store(in, x[j]);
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

// A cascade of any length: pipelines of up to the maximum number of sections in turn (the first
// reading input, the others in place on output); single sections and blocks shorter than the
// pipeline through run(coefficients, state, in, out, count), section after section.
template <typename Traits, typename Run>
void ZpBiquadCascade(const typename Traits::T* coefficients, typename Traits::T* states, int sections,
                     const float* input, float* output, int count, Run run)
{
    if (count <= 0 || sections <= 0)
        return;
    for (int first = 0; first < sections; first += kZpBiquadPipelineMaxSections)
    {
        const int n = sections - first < kZpBiquadPipelineMaxSections ? sections - first : kZpBiquadPipelineMaxSections;
        const auto* c = coefficients + 5 * first;
        auto* h = states + 4 * first;
        const float* in = first == 0 ? input : output;
        if (n == 1 || count < n)
            for (int v = 0; v < n; ++v)
                run(c + 5 * v, h + 4 * v, v == 0 ? in : output, output, count);
        else
        {
            auto step = [&](int v, float x) {
                float y;
                run(c + 5 * v, h + 4 * v, &x, &y, 1);
                return y;
            };
            ZpBiquadPipelineRun<Traits>(c, h, n, in, output, count, step);
        }
    }
}
