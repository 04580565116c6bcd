// The response graph's evaluation against scipy.signal.freqz of the same designed sections, for
// band sets of every type at three rates; and its limits (no sections, a point near Nyquist).
#include "products/zp_equalizer/zp_equalizer_graphs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Band = ZpEqualizerBands::BandPoint;
using R = ZpEqualizerRanges;

// Takes the frequency in hertz and stores its log10, the unit of x: 1000 Hz becomes 3.0. q is the
// stored 0 to 1 position, not Q. Harmonic settings stay at Band's defaults, and the callers change
// them afterwards where needed.
Band Make(int32_t type, double hertz, double gain, double q, int32_t order = 0)
{
    Band b;
    b.type = type;
    b.x = std::log10(hertz);
    b.y = gain;
    b.q = q;
    b.order = order;
    b.enabled = true;
    return b;
}

#ifndef _WIN32
struct Case
{
    const char* name;
    double rate;
    std::vector<Band> bands;
};

// The harmonic bands cover both signs of depth: the peak keeps 24 dB at every octave, while the
// shelf goes from -9 to 4.5 to -2.25 dB in steps of seven semitones.
std::vector<Case> Cases()
{
    Band harmonics = Make(kZpEqPeak, 2000.0, 24.0, 0.6);
    harmonics.harmonicsDepth = 1.0;
    Band alternating = Make(kZpEqLowShelf, 150.0, -9.0, 0.3);
    alternating.harmonicsDepth = -0.5;
    alternating.harmonicsSemitones = 7.0;
    return {
        {"peaks and shelves", 44100.0,
         {Make(kZpEqPeak, 47.0, 6.0, 0.2), Make(kZpEqLowShelf, 112.0, -6.0, 0.87), Make(kZpEqHighShelf, 8000.0, 9.0, 0.5),
          Make(kZpEqPeak, 19500.0, -12.0, 0.95)}},
        {"pass and stop", 48000.0,
         {Make(kZpEqLowPass, 9000.0, 0.0, 0.87, 3), Make(kZpEqHighPass6, 60.0, 0.0, 0.5, 1),
          Make(kZpEqBandPass, 1000.0, 0.0, 0.7, 1), Make(kZpEqNotch, 3000.0, 0.0, 0.4)}},
        {"harmonics", 96000.0, {harmonics, alternating, Make(kZpEqHighPass, 30.0, 0.0, 0.87), Make(kZpEqLowPass6, 15000.0, 0.0, 0.5)}},
    };
}

std::string RunCommand(const std::string& command)
{
    // The result stays empty if the pipe cannot be opened, and the exit status is not looked at,
    // so callers judge success by the text alone.
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Reads "sections" lines "rate b0 b1 b2 a1 a2" and "points" lines "x dB" of one case; prints the
// largest difference in dB between ours and the product of freqz over the sections.
const char* const kScript = R"(
import sys
import numpy as np
from scipy.signal import freqz
sections, points = [], []
for line in open(sys.argv[1]):
    kind, *v = line.split()
    (sections if kind == "s" else points).append([float(t) for t in v])
x = np.array([p[0] for p in points])
ours = np.array([p[1] for p in points])
total = np.ones(len(x))
for rate, b0, b1, b2, a1, a2 in sections:
    _, h = freqz([b0, b1, b2], [1.0, a1, a2], worN=10.0 ** x, fs=rate)
    total = total * np.abs(h)
print(np.max(np.abs(20 * np.log10(total) - ours)) if len(sections) else np.max(np.abs(ours)))
)";
#endif

} // namespace

TEST(ZpEqualizerResponseGraph, EvaluationEqualsTheProductOfFreqzOverTheSections)
{
#ifdef _WIN32
    GTEST_SKIP() << "numpy and scipy run beside the native build";
#else
    // The probe prints 1 only if the import works; its error output is discarded, so any other
    // result means that scipy cannot be used.
    if (RunCommand("/usr/bin/python3 -c 'import scipy.signal; print(1)' 2>/dev/null") != "1\n")
        GTEST_SKIP() << "scipy not available";
    // The process id keeps test runs that happen at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("zp_eq_response_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string script = (dir / "freqz.py").string();
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before Python opens it.
    std::ofstream(script) << kScript;
    for (const Case& c : Cases())
    {
        ZpEqualizerBands processor;
        for (size_t i = 0; i < processor.GetBands().size(); i++)
            processor.GetBands()[i] = i < c.bands.size() ? c.bands[i] : Band();
        // Slots beyond the case's own bands were filled with fresh bands, which are enabled, and
        // have to be switched off.
        for (size_t i = c.bands.size(); i < processor.GetBands().size(); i++)
            processor.GetBands()[i].enabled = false;
        processor.SetProcessingState(c.rate, 1.0f);
        // At least one section per band is required, so a case in which a band was dropped cannot
        // pass.
        ASSERT_GT(processor.GetActiveSectionCount(), static_cast<int32_t>(c.bands.size()) - 1) << c.name;
        ZpEqualizerResponseGraph graph(processor);
        // EvaluateResponse works from the snapshot, so it is taken after the sections are built.
        graph.TakeSnapshot();
        const std::string data = (dir / "case.txt").string();
        {
            // The inner scope closes the file before the command below reads it.
            std::ofstream out(data);
            // 17 significant digits carry a double through text unchanged; the default of 6 would
            // swamp the 1e-8 dB limit.
            out.precision(17);
            for (int32_t i = 0; i < processor.GetActiveSectionCount(); i++)
            {
                // Reordered to b0, b1, b2, a1, a2. The feedback terms are stored negated, while
                // freqz expects the denominator 1 + a1 z^-1 + a2 z^-2, hence the minus signs.
                const double* k = processor.GetSections()[i].GetCoefficients();
                out << "s " << processor.GetSections()[i].GetSampleRate() << ' ' << k[0] << ' ' << k[3] << ' ' << k[1]
                    << ' ' << -k[4] << ' ' << -k[2] << '\n';
            }
            for (int32_t i = 0; i <= 600; i++)
            {
                // 601 points evenly spaced in x, and so logarithmically in hertz, with both ends
                // of the axis included.
                const double x = R::kMinX + (R::kMaxX - R::kMinX) * i / 600.0;
                out << "p " << x << ' ' << graph.EvaluateResponse(x) << '\n';
            }
        }
        const std::string result = RunCommand("/usr/bin/python3 '" + script + "' '" + data + "' 2>&1");
        char* end = nullptr;
        const double difference = std::strtod(result.c_str(), &end);
        // If Python fails, its message arrives here through 2>&1; strtod then converts nothing,
        // end stays at the start, and the message is printed. A printed nan does convert, but
        // fails the comparison below.
        ASSERT_NE(end, result.c_str()) << result;
        EXPECT_LT(difference, 1e-8) << c.name;
    }
    std::filesystem::remove_all(dir);
#endif
}

TEST(ZpEqualizerResponseGraph, FlatWithoutSectionsAndFiniteNearNyquist)
{
    ZpEqualizerBands processor;
    for (Band& b : processor.GetBands())
        b.enabled = false;
    processor.SetProcessingState(44100.0, 1.0f);
    ZpEqualizerResponseGraph graph(processor);
    graph.TakeSnapshot();
    EXPECT_EQ(graph.EvaluateResponse(3.0), 0.0);

    // A high shelf at 20 kHz designed at 44.1 kHz: the top of the axis lies near pi, where the
    // shelf has its full gain; at its corner it has half of it.
    processor.GetBands()[0] = Make(kZpEqHighShelf, 20000.0, 12.0, 0.87);
    // Editing a band does not rebuild the sections, and the graph keeps its old snapshot, so both
    // calls are needed, in this order.
    processor.UpdateFilters();
    graph.TakeSnapshot();
    EXPECT_NEAR(graph.EvaluateResponse(R::kMaxX), 6.0, 0.5);
    // 22049 Hz is 1 Hz below Nyquist and lies beyond kMaxX, so the evaluation is also tried
    // outside the drawn axis.
    EXPECT_NEAR(graph.EvaluateResponse(std::log10(22049.0)), 12.0, 0.5);

    // Dry/wet 0: no section at all, so the curve lies on 0 dB.
    processor.SetProcessingState(44100.0, 0.0f);
    graph.TakeSnapshot();
    EXPECT_EQ(graph.EvaluateResponse(R::kMaxX), 0.0);
}
