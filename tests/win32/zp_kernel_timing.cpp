// The audio thread's kernels in the win32 build, run under Wine, beside their references in the
// same process: the biquad runners and chains against plain loops over the same sections, and the
// real FFT from 64 to 65536 points against FFTW's measured plans. Prints each pair's medians and
// ratio (ours / reference) with its goal; fails when the two sides of a pair do not agree.
// Argument: the rounds a pair (default 31; CI runs a few).
#include "bench/zp_biquad_pairs.h"
#include "bench/zp_fft_pair.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 31;
    bool ok = true;
    using ZpBench::BiquadPairKind;
    struct Biquad
    {
        const char* ours;
        const char* reference;
        BiquadPairKind kind;
        double goal;
    };
    const Biquad biquads[] = {
        {"cascade runner (double)", "plain loop (double)", BiquadPairKind::kCascadeDouble, 1.0},
        {"cascade runner (float)", "plain loop (float)", BiquadPairKind::kCascadeFloat, 1.0},
        {"section runs (double)", "plain loop (double)", BiquadPairKind::kSectionBySectionDouble, 1.0},
        {"section runs (float)", "plain loop (float)", BiquadPairKind::kSectionBySectionFloat, 1.0},
        {"section runs (double)", "formula loop (double)", BiquadPairKind::kSectionFormulaDouble, 0.0},
        {"section runs (float)", "formula loop (float)", BiquadPairKind::kSectionFormulaFloat, 0.0},
        {"chain, mono", "plain loop (double)", BiquadPairKind::kChainMono, 1.0},
        {"chain, stereo", "lane runner (double)", BiquadPairKind::kChainStereo, 1.0},
    };
    // ns a sample and section, over ten sections and both channels of 512 samples.
    const auto perSample = ZpBench::PerOperation(2.0 * ZpBench::Biquads::kSections * ZpBench::Biquads::kBlock);
    for (const Biquad& b : biquads)
    {
        ZpBench::BiquadPair pair = ZpBench::MakeBiquadPair(b.kind);
        const ZpBench::PairResult result = ZpBench::RunPair(pair.mOurs, pair.mReference, rounds, 8);
        ok = ZpBench::ReportPair(b.ours, b.reference, result, perSample, pair.mAgree, b.goal) && ok;
    }
    for (int order = 6; order <= 16; order++)
    {
        ZpBench::FftPair p(order);
        const int repeat = std::max(4, (1 << 20) / p.n);
        char ours[48], reference[48];
        std::snprintf(ours, sizeof ours, "real FFT forward, %d", p.n);
        std::snprintf(reference, sizeof reference, "FFTW r2c, %d", p.n);
        const bool forward = p.ForwardAgrees();
        ok = ZpBench::ReportPair(ours, reference,
                                 ZpBench::RunPair([&] { p.OursForward(); }, [&] { p.FftwForward(); }, rounds, repeat),
                                 ZpBench::PerOperation(1), forward, 1.2) &&
             ok;
        std::snprintf(ours, sizeof ours, "real FFT inverse, %d", p.n);
        std::snprintf(reference, sizeof reference, "FFTW c2r, %d", p.n);
        const bool inverse = p.InverseAgrees();
        ok = ZpBench::ReportPair(ours, reference,
                                 ZpBench::RunPair([&] { p.OursInverse(); }, [&] { p.FftwInverse(); }, rounds, repeat),
                                 ZpBench::PerOperation(1), inverse) &&
             ok;
    }
    return ok ? 0 : 1;
}
