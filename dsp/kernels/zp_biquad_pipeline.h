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
