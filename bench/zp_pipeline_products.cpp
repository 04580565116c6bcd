// The timing programs' own products' blocks, beside the pipeline's usual block as the products'
// are (ZP_BLOCK_CODE).
#include "bench/zp_pipeline_overhead.h"

namespace ZpBench {

// On a line of its own: on this machine a loop this short runs up to half as fast again by where
// it falls in a 64-byte line, and the cost of the pipeline's switch of the denormal mode before it
// moves with that (from 1 to 11 % in a timing of the loop alone).
ZP_BLOCK_CODE [[gnu::aligned(64)]] void NearEmptyProduct::ProcessAudio(ZpHostTimeInfo*, float** inputs, float** outputs,
                                                                       int32_t count)
{
    gNearEmptyFrame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    double start = 1.0, step = 0.0, factor = 1.0;
    GetGainRamp(mRecords[0], count, &start, &step, &factor);
    const double pan = mRecords[1].mReal.mValue;
    const float k[2] = {static_cast<float>(pan > 0 ? 1 - pan : 1), static_cast<float>(pan < 0 ? 1 + pan : 1)};
    for (int c = 0; c < 2; c++)
    {
        const float* in = inputs[c];
        float* out = outputs[c];
        for (int32_t i = 0; i < count; i++)
            out[i] = in[i] * k[c] * static_cast<float>(start + step * i);
    }
}

ZP_BLOCK_CODE void NullProduct::ProcessAudio(ZpHostTimeInfo*, float**, float**, int32_t)
{
}

} // namespace ZpBench
