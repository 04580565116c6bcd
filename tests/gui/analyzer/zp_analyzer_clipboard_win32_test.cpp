// The spectrum exchange between two processes over the system clipboard: a second run of this
// executable copies its analysis of a 1 kHz tone (and writes the spectrum it copied to a file);
// this process pastes it as its comparison and finds the same 1024 values.
#include "gui/graphs/zp_graph_editor_fixture.h"

#include "gui/analyzer/zp_analyzer_advanced.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr int kN = ZpSpectralAnalyzer::kPoints;
constexpr double kPi = 3.14159265358979323846;
const char* const kChildVariable = "ZP_ANALYZER_COPY_TO";

class ZpAnalyzerClipboardProcessTest : public ZpGraphEditorTest
{
};

} // namespace

// Runs only as the child: copies, and writes what it copied to the file the parent named.
TEST_F(ZpAnalyzerClipboardProcessTest, ChildCopiesItsSpectrum)
{
    const char* path = std::getenv(kChildVariable);
    if (path == nullptr)
        GTEST_SKIP() << "run by the two-process test";
    ZpSpectralAnalyzerAdvanced analyzer;
    analyzer.SetDisplayPresent(true);
    analyzer.InitProcessing(96000.0, true);
    std::vector<float> block(960);
    const float* channels[1] = {block.data()};
    for (int n = 0; n < 100; ++n)
    {
        for (int i = 0; i < 960; ++i)
            block[size_t(i)] = float(0.5 * std::sin(2.0 * kPi * 1000.0 * (n * 960 + i) / 96000.0));
        analyzer.AddSamples(channels, 960, 1);
    }
    float spectrum[kN];
    analyzer.GetSpectrum(analyzer.mainAnalysis, spectrum, 0, 0.0);
    ASSERT_TRUE(analyzer.CopySpectrum());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(spectrum), sizeof(spectrum));
    ASSERT_TRUE(out.good());
}

TEST_F(ZpAnalyzerClipboardProcessTest, ASpectrumCopiedInAnotherProcessIsTheComparisonHere)
{
    const std::string self = ::testing::internal::GetArgvs()[0];
    const std::string file = ZpTestEnv("ZP_BINARY_DIR", ".") + "/analyzer_clipboard_child.bin";
    std::remove(file.c_str());
    // cmd: set the child's variable, then run this executable on the child's test alone.
    const std::string command = "set " + std::string(kChildVariable) + "=" + file + "&& \"" + self +
                                "\" --gtest_filter=ZpAnalyzerClipboardProcessTest.ChildCopiesItsSpectrum";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    float expected[kN] = {};
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(expected), sizeof(expected));
    ASSERT_EQ(in.gcount(), std::streamsize(sizeof(expected)));
    ASSERT_GT(*std::max_element(expected, expected + kN), 0.1f);

    ZpSpectralAnalyzerAdvanced analyzer;
    analyzer.InitProcessing(44100.0, true);
    analyzer.OnComparePaste(ZpOnClickParams{});
    EXPECT_TRUE(analyzer.settings.comparisonEnable);
    EXPECT_EQ(std::memcmp(analyzer.settings.comparisonSpectrum, expected, sizeof(expected)), 0);
}
