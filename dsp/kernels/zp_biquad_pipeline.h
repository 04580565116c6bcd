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
//   float Lane(V v, int lane);
//   kFixedSections: up to how many sections the steady steps are compiled for each count.
// One channel's pipeline in the steady steps: Begin after the fill, Step once a sample, End before
// the drain.
template <typename Traits>
struct ZpBiquadPipelineLanes
{
    using T = typename Traits::T;
    using V = typename Traits::V;
    static constexpr int kLanes = Traits::kLanes;
    static constexpr int kMaxGroups = kZpBiquadPipelineMaxSections / kLanes;

    // Lanes past the last section compute zeros that nobody reads.
    V k[kMaxGroups][5], s[kMaxGroups][4], x[kMaxGroups], guard[kMaxGroups];
    int sections = 0, groups = 0, lastLane = 0, lastGroup = 0;

    void Begin(const T* coefficients, const T* states, int count, const float* pipe)
    {
        sections = count;
        groups = (sections + kLanes - 1) / kLanes;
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
        lastLane = (sections - 1) / groups;
        lastGroup = (sections - 1) % groups;
    }

    // One group's sections on their next samples x: ((c1 s0 + c3 s2) + (c2 s1 + c4 s3)) + c0 x
    // + 1e-15, lane by lane; the states move on and the outputs are returned.
    static V Section(const V (&c)[5], V (&h)[4], V in, V g)
    {
        const V y = Traits::Add(Traits::Add(Traits::Add(Traits::Add(Traits::Mul(c[1], h[0]), Traits::Mul(c[3], h[2])),
                                                        Traits::Add(Traits::Mul(c[2], h[1]), Traits::Mul(c[4], h[3]))),
                                            Traits::Mul(c[0], in)),
                                g);
        h[0] = h[2];
        h[1] = h[3];
        h[2] = in;
        h[3] = y;
        return y;
    }

    // Takes input sample t and returns the cascade's output for sample t - (sections - 1).
    float Step(const float* input)
    {
        x[0] = Traits::WithInput(x[0], input);
        V passed[kMaxGroups];
        for (int j = 0; j < groups; ++j)
            passed[j] = Traits::Passed(Section(k[j], s[j], x[j], guard[j]));
        const float out = Traits::Lane(passed[lastGroup], lastLane);
        for (int j = groups - 1; j > 0; --j)
            x[j] = passed[j - 1];
        x[0] = Traits::Continued(x[0], passed[groups - 1]);
        return out;
    }

    void End(T* states, float* pipe) const
    {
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
    }
};

// The steady steps for a number of sections known when compiling, for channels that share the
// sections' coefficients: Step's operations (its Section) in the same order, with the lanes' values
// in locals (kept in registers, where they fit, the groups unrolled) instead of arrays indexed at
// run time. Takes the channels after Begin and leaves them ready for End; channel c reads
// input[c] and writes output[c] for the steps first .. count - 1.
template <typename Traits, int Sections, int Channels>
void ZpBiquadPipelineSteady(ZpBiquadPipelineLanes<Traits>* const* lanes, const float* const* input,
                            float* const* output, int first, int count)
{
    using V = typename Traits::V;
    constexpr int kGroups = (Sections + Traits::kLanes - 1) / Traits::kLanes;
    constexpr int kLastLane = (Sections - 1) / kGroups, kLastGroup = (Sections - 1) % kGroups;
    V k[kGroups][5], guard[kGroups], s[Channels][kGroups][4], x[Channels][kGroups];
#pragma GCC unroll 16
    for (int j = 0; j < kGroups; ++j)
    {
#pragma GCC unroll 5
        for (int i = 0; i < 5; ++i)
            k[j][i] = lanes[0]->k[j][i];
        guard[j] = lanes[0]->guard[j];
    }
#pragma GCC unroll 4
    for (int c = 0; c < Channels; ++c)
#pragma GCC unroll 16
        for (int j = 0; j < kGroups; ++j)
        {
#pragma GCC unroll 4
            for (int i = 0; i < 4; ++i)
                s[c][j][i] = lanes[c]->s[j][i];
            x[c][j] = lanes[c]->x[j];
        }
    for (int t = first; t < count; ++t)
    {
        float out[Channels];
#pragma GCC unroll 4
        for (int c = 0; c < Channels; ++c)
        {
            x[c][0] = Traits::WithInput(x[c][0], input[c] + t);
            V passed[kGroups];
#pragma GCC unroll 16
            for (int j = 0; j < kGroups; ++j)
                passed[j] = Traits::Passed(ZpBiquadPipelineLanes<Traits>::Section(k[j], s[c][j], x[c][j], guard[j]));
            out[c] = Traits::Lane(passed[kLastGroup], kLastLane);
#pragma GCC unroll 16
            for (int j = kGroups - 1; j > 0; --j)
                x[c][j] = passed[j - 1];
            x[c][0] = Traits::Continued(x[c][0], passed[kGroups - 1]);
        }
#pragma GCC unroll 4
        for (int c = 0; c < Channels; ++c)
            output[c][t - (Sections - 1)] = out[c];
    }
#pragma GCC unroll 4
    for (int c = 0; c < Channels; ++c)
#pragma GCC unroll 16
        for (int j = 0; j < kGroups; ++j)
        {
#pragma GCC unroll 4
            for (int i = 0; i < 4; ++i)
                lanes[c]->s[j][i] = s[c][j][i];
            lanes[c]->x[j] = x[c][j];
        }
}

// The steady steps of channels that share their coefficients, after Begin, through
// ZpBiquadPipelineSteady when sections is one of the counts it is compiled for; false otherwise
// (nothing done: the caller steps them one by one).
template <typename Traits, int Channels, int Sections = 2>
bool ZpBiquadPipelineFixedSteps(ZpBiquadPipelineLanes<Traits>* const* lanes, int sections, const float* const* input,
                                float* const* output, int first, int count)
{
    if constexpr (Sections <= Traits::kFixedSections)
    {
        if (sections == Sections)
        {
            ZpBiquadPipelineSteady<Traits, Sections, Channels>(lanes, input, output, first, count);
            return true;
        }
        return ZpBiquadPipelineFixedSteps<Traits, Channels, Sections + 1>(lanes, sections, input, output, first, count);
    }
    else
        return false;
}

// step(v, x) runs section v on one sample in scalar. Needs 2 <= sections <= the maximum and
// count >= sections.
template <typename Traits, typename Step>
void ZpBiquadPipelineRun(const typename Traits::T* coefficients, typename Traits::T* states, int sections,
                         const float* input, float* output, int count, Step& step)
{
    float pipe[kZpBiquadPipelineMaxSections] = {};
    ZpBiquadPipelineFill(step, sections, input, pipe);
    ZpBiquadPipelineLanes<Traits> lanes;
    lanes.Begin(coefficients, states, sections, pipe);
    ZpBiquadPipelineLanes<Traits>* const channels[1] = {&lanes};
    const float* const inputs[1] = {input};
    float* const outputs[1] = {output};
    if (!ZpBiquadPipelineFixedSteps<Traits, 1>(channels, sections, inputs, outputs, sections - 1, count))
        for (int t = sections - 1; t < count; ++t)
            output[t - (sections - 1)] = lanes.Step(input + t);
    lanes.End(states, pipe);
    ZpBiquadPipelineDrain(step, sections, pipe, output + (count - sections + 1));
}

// Two channels through the same sections, each with its own states: their steps interleaved, so
// that one channel's recursion runs while the other's waits. Each channel gets what
// ZpBiquadPipelineRun gives it.
template <typename Traits, typename StepLeft, typename StepRight>
void ZpBiquadPipelineRunStereo(const typename Traits::T* coefficients, typename Traits::T* statesLeft,
                               typename Traits::T* statesRight, int sections, const float* inputLeft,
                               const float* inputRight, float* outputLeft, float* outputRight, int count,
                               StepLeft& stepLeft, StepRight& stepRight)
{
    float pipeLeft[kZpBiquadPipelineMaxSections] = {}, pipeRight[kZpBiquadPipelineMaxSections] = {};
    ZpBiquadPipelineFill(stepLeft, sections, inputLeft, pipeLeft);
    ZpBiquadPipelineFill(stepRight, sections, inputRight, pipeRight);
    ZpBiquadPipelineLanes<Traits> left, right;
    left.Begin(coefficients, statesLeft, sections, pipeLeft);
    right.Begin(coefficients, statesRight, sections, pipeRight);
    ZpBiquadPipelineLanes<Traits>* const channels[2] = {&left, &right};
    const float* const inputs[2] = {inputLeft, inputRight};
    float* const outputs[2] = {outputLeft, outputRight};
    if (!ZpBiquadPipelineFixedSteps<Traits, 2>(channels, sections, inputs, outputs, sections - 1, count))
        for (int t = sections - 1; t < count; ++t)
        {
            const float l = left.Step(inputLeft + t);
            const float r = right.Step(inputRight + t);
            outputLeft[t - (sections - 1)] = l;
            outputRight[t - (sections - 1)] = r;
        }
    left.End(statesLeft, pipeLeft);
    right.End(statesRight, pipeRight);
    ZpBiquadPipelineDrain(stepLeft, sections, pipeLeft, outputLeft + (count - sections + 1));
    ZpBiquadPipelineDrain(stepRight, sections, pipeRight, outputRight + (count - sections + 1));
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

// Two channels through the same cascade (each channel's input and output may be one buffer, the
// two channels' buffers are distinct): what ZpBiquadCascade gives each.
template <typename Traits, typename Run>
void ZpBiquadCascadeStereo(const typename Traits::T* coefficients, typename Traits::T* statesLeft,
                           typename Traits::T* statesRight, int sections, const float* inputLeft,
                           const float* inputRight, float* outputLeft, float* outputRight, int count, Run run)
{
    if (count <= 0 || sections <= 0)
        return;
    for (int first = 0; first < sections; first += kZpBiquadPipelineMaxSections)
    {
        const int n = sections - first < kZpBiquadPipelineMaxSections ? sections - first : kZpBiquadPipelineMaxSections;
        const auto* c = coefficients + 5 * first;
        auto* hl = statesLeft + 4 * first;
        auto* hr = statesRight + 4 * first;
        const float* inl = first == 0 ? inputLeft : outputLeft;
        const float* inr = first == 0 ? inputRight : outputRight;
        if (n == 1 || count < n)
            for (int v = 0; v < n; ++v)
            {
                run(c + 5 * v, hl + 4 * v, v == 0 ? inl : outputLeft, outputLeft, count);
                run(c + 5 * v, hr + 4 * v, v == 0 ? inr : outputRight, outputRight, count);
            }
        else
        {
            auto stepLeft = [&](int v, float x) {
                float y;
                run(c + 5 * v, hl + 4 * v, &x, &y, 1);
                return y;
            };
            auto stepRight = [&](int v, float x) {
                float y;
                run(c + 5 * v, hr + 4 * v, &x, &y, 1);
                return y;
            };
            ZpBiquadPipelineRunStereo<Traits>(c, hl, hr, n, inl, inr, outputLeft, outputRight, count, stepLeft,
                                              stepRight);
        }
    }
}
