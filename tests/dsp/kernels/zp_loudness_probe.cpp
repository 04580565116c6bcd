// Drives ZpLoudnessMeter for zp_loudness_check.py.
//   zp_loudness_probe coefficients RATE
//     prints "stage1 b0 b1 b2 a1 a2" and "stage2 ..." (a0 = 1)
//   zp_loudness_probe measure RATE CHANNELS BLOCK FILE
//     FILE: interleaved 32-bit floats; after every block prints "end M S I" (LU, end in frames)
#include "dsp/kernels/zp_loudness_meter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void PrintStage(const char* name, const ZpBiquadFilter& f)
{
    // y = c0 x + c3 x1 + c1 x2 + c4 y1 + c2 y2
    const double* c = f.GetCoefficients();
    std::printf("%s %.17g %.17g %.17g %.17g %.17g\n", name, c[0], c[3], c[1], -c[4], -c[2]);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "coefficients") == 0)
    {
        ZpLoudnessMeter meter;
        meter.SetSampleRate(std::atof(argv[2]));
        PrintStage("stage1", meter.GetStage(0));
        PrintStage("stage2", meter.GetStage(1));
        return 0;
    }
    if (argc >= 6 && std::strcmp(argv[1], "measure") == 0)
    {
        const int channels = std::atoi(argv[3]);
        const int block = std::atoi(argv[4]);
        FILE* file = std::fopen(argv[5], "rb");
        if (file == nullptr || channels < 1 || channels > 8 || block < 1)
            return 2;
        ZpLoudnessMeter meter;
        meter.SetChannelCount(channels);
        meter.SetSampleRate(std::atof(argv[2]));
        std::vector<float> frames(static_cast<size_t>(block) * static_cast<size_t>(channels));
        std::vector<float> one(static_cast<size_t>(block));
        long long end = 0;
        for (;;)
        {
            const size_t got = std::fread(frames.data(), sizeof(float) * static_cast<size_t>(channels),
                                          static_cast<size_t>(block), file);
            if (got == 0)
                break;
            for (int c = 0; c < channels; c++)
            {
                for (size_t k = 0; k < got; k++)
                    one[k] = frames[k * static_cast<size_t>(channels) + static_cast<size_t>(c)];
                meter.AddSamples(c, one.data(), static_cast<int32_t>(got));
            }
            end += static_cast<long long>(got);
            std::printf("%lld %.6f %.6f %.6f\n", end, meter.GetLoudness(ZpLoudnessMeter::kMomentary),
                        meter.GetLoudness(ZpLoudnessMeter::kShortTerm),
                        meter.GetLoudness(ZpLoudnessMeter::kIntegrated));
        }
        std::fclose(file);
        return 0;
    }
    std::fprintf(stderr, "usage: zp_loudness_probe coefficients RATE | measure RATE CHANNELS BLOCK FILE\n");
    return 2;
}
