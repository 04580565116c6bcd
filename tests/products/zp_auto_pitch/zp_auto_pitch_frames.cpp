// Writes frames of the pitch shifter for the numpy check of the formant processing: for each
// setting, a vowel-like frame's spectrum before and after the first channel's shift (dry 0, wet 1,
// no pitch class, the shift ratio set by Detune) and the envelope the shifter used.
//
//   zp_auto_pitch_frames OUTPUT.txt
//
// Lines: "case a s cents ratio bins", then "in" with the N packed spectrum values, "out" with the
// N values after the shift, "envelope" with bins values (all in float's 9 significant digits).
#include "plugin/framework/zp_effect_adapter.h"
#include "products/zp_auto_pitch/zp_auto_pitch_effect.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using P = ZpAutoPitchAudioEffectPlugin;
constexpr double kPi = 3.14159265358979323846;

void WriteValues(std::FILE* file, const char* name, const float* values, int32_t count)
{
    std::fprintf(file, "%s", name);
    for (int32_t i = 0; i < count; i++)
        std::fprintf(file, " %.9g", static_cast<double>(values[i]));
    std::fprintf(file, "\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: zp_auto_pitch_frames OUTPUT.txt\n");
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "w");
    if (file == nullptr)
        return 1;
    struct Setting
    {
        double keep, shift, cents;
    } settings[] = {{1.0, 0.0, 300.0},   {1.0, 0.0, -400.0}, {0.0, 4.0, 0.0},
                    {0.5, -3.0, -200.0}, {0.0, 0.0, 700.0},  {0.3, 2.5, 1200.0}};
    const int32_t rate = 44100;
    for (const Setting& s : settings)
    {
        auto plugin = std::make_unique<ZpAudioEffectPluginToAudioPluginAdapter>("ZpAutoPitch",
                                                                                &ZpAutoPitchAudioEffectPluginInterface);
        plugin->Initialize();
        plugin->SetSampleRate(rate);
        plugin->InitProcessing();
        P& product = *static_cast<P*>(plugin->GetProduct());
        for (int32_t k = 0; k < 12; k++)
            product.GetScaleAdapter().SetValue(k, 0.0, true);
        product.GetRecord(P::kKeepFormants).mReal.mValue = s.keep;
        product.GetRecord(P::kFormantShift).mReal.mValue = s.shift;
        product.Update();
        P::FFTProcessor& processor = product.GetProcessor(0);
        // The channel's factor directly: shifts beyond the Detune parameter's range too.
        processor.mPitchFactor = std::exp2(s.cents / 1200.0);
        // Dry 0, wet 1: what the shift adds is all there is.
        float silence[256] = {};
        product.GetRecord(P::kDryWet).mReal.mValue = 2.0;
        product.GetRecord(P::kDryWet).mReal.mPrevious = 2.0;
        float* io[8] = {silence, silence};
        product.ProcessAudio(nullptr, io, io, 1);

        // A vowel: harmonics of 150 Hz under two resonances, windowed and transformed.
        const int32_t n = processor.GetFrameSize();
        std::vector<float> frame(static_cast<size_t>(n));
        ZpRealFFT fft;
        fft.SetSize(n);
        for (int32_t pass = 0; pass < 2; pass++)
        {
            for (int32_t i = 0; i < n; i++)
            {
                double v = 0.0;
                for (int32_t h = 1; h * 150.0 < 8000.0; h++)
                {
                    const double f = h * 150.0;
                    const double level = 1.0 / (1.0 + std::pow((f - 700.0) / 150.0, 2)) +
                                         0.5 / (1.0 + std::pow((f - 2200.0) / 300.0, 2)) + 0.01;
                    v += level * std::sin(2 * kPi * f * (i + pass * n / 4) / rate + h);
                }
                frame[static_cast<size_t>(i)] = static_cast<float>(v * (0.5 - 0.5 * std::cos(2 * kPi * i / (n - 1))));
            }
            fft.Forward(frame.data());
            std::vector<float> in = frame;
            processor.ProcessSpectrum(n, frame.data());
            if (pass == 1)
            {
                std::fprintf(file, "case %.17g %.17g %.17g %.17g %d %d\n", s.keep, s.shift, s.cents,
                             product.GetCorrectionRatio() * processor.mPitchFactor, n / 2,
                             product.HasCorrection() ? 1 : 0);
                WriteValues(file, "in", in.data(), n);
                WriteValues(file, "out", frame.data(), n);
                WriteValues(file, "envelope", processor.GetEnvelope(), n / 2);
            }
        }
    }
    std::fclose(file);
    return 0;
}
