/*
 * Runs the smoothing filter over reference cases from a data file and over a few hand-made curves.
 * Each case is filtered twice into a separate buffer and once in place, by the direct or the FFT
 * path as the case asks. The other tests cover the change of path at 30 taps, values held past
 * both ends of the curve, and an empty input.
 */
#include "dsp/analyzer/zp_smoothing_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

struct Case
{
    int taps = 0, count = 0;
    bool fft = false;
    std::vector<float> kernel, input;
    std::vector<double> expected;
};

// Consumes exactly one line. At the end of the file it returns an empty row, which the size checks
// of the test then catch.
std::vector<double> ReadRow(std::istream& in)
{
    std::string line;
    std::getline(in, line);
    std::istringstream row(line);
    std::vector<double> values;
    double v = 0.0;
    while (row >> v)
        values.push_back(v);
    return values;
}

// Cases written by tests/data/dsp/make_smoothing_filter_reference.py (numpy).
std::vector<Case> LoadCases()
{
    const char* root = std::getenv("ZP_TEST_DATA");
    std::ifstream in(std::string(root != nullptr ? root : "tests/data") + "/dsp/smoothing_filter.txt");
    std::vector<Case> cases;
    std::string header;
    // A case takes four lines: header, kernel, input, expected. A blank line between cases would
    // be read as a header and shift the rest.
    while (std::getline(in, header))
    {
        Case c;
        int fft = 0;
        std::istringstream(header) >> c.taps >> c.count >> fft;
        c.fft = fft != 0;
        for (double v : ReadRow(in))
            c.kernel.push_back(static_cast<float>(v));
        for (double v : ReadRow(in))
            c.input.push_back(static_cast<float>(v));
        c.expected = ReadRow(in);
        cases.push_back(std::move(c));
    }
    return cases;
}

} // namespace

TEST(ZpSmoothingFilter, MatchesNumpyOnBothPathsWithEdgeReplication)
{
    const std::vector<Case> cases = LoadCases();
    // A data file that cannot be opened gives no cases, so this count keeps the test from passing
    // on nothing.
    ASSERT_EQ(cases.size(), 12u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE("taps " + std::to_string(c.taps) + " count " + std::to_string(c.count) +
                     (c.fft ? " fft" : " direct"));
        // Taps count one side of the kernel: 30 taps mean 61 weights.
        ASSERT_EQ(c.kernel.size(), size_t(2 * c.taps + 1));
        ASSERT_EQ(c.input.size(), size_t(c.count));
        ASSERT_EQ(c.expected.size(), size_t(c.count));
        ZpSmoothingFilter filter;
        filter.SetKernel(c.kernel.data(), c.taps);
        EXPECT_EQ(filter.UsesFFT(c.fft), c.fft && c.taps > 30);
        std::vector<float> out(c.input.size());
        // Twice: the second run reuses the kernel spectrum and the work buffer.
        for (int run = 0; run < 2; ++run)
        {
            filter.ApplyKernel(out.data(), c.input.data(), c.count, c.fft);
            for (int i = 0; i < c.count; ++i)
                ASSERT_NEAR(out[i], c.expected[i], 2e-6) << "at " << i;
        }
        // In place gives the same.
        std::vector<float> inPlace = c.input;
        filter.ApplyKernel(inPlace.data(), inPlace.data(), c.count, c.fft);
        EXPECT_EQ(inPlace, out);
    }
}

TEST(ZpSmoothingFilter, ConstantCurveStaysConstantAndOneValueTakesTheKernelSum)
{
    // 30 and 31 lie on either side of the path change, so 30 runs directly although the FFT is
    // asked for.
    for (int taps : {30, 31, 100})
    {
        std::vector<float> kernel(2 * taps + 1, 1.0f / float(2 * taps + 1));
        ZpSmoothingFilter filter;
        filter.SetKernel(kernel.data(), taps);
        std::vector<float> curve(1024, 0.25f), out(1024);
        filter.ApplyKernel(out.data(), curve.data(), 1024, true);
        for (float v : out)
            ASSERT_NEAR(v, 0.25f, 1e-6f) << "taps " << taps;

        kernel.assign(kernel.size(), 0.5f);
        // Replaces a kernel that has already been used. A spectrum left from the old one, whose
        // weights sum to 1, would give 3 below instead of the new sum.
        filter.SetKernel(kernel.data(), taps);
        const float one = 3.0f;
        float result = 0.0f;
        // With one value, each weight meets the same replicated sample: at 30 taps 3 * 0.5 * 61 =
        // 91.5.
        filter.ApplyKernel(&result, &one, 1, true);
        EXPECT_NEAR(result, 3.0f * 0.5f * float(2 * taps + 1), 1e-3f) << "taps " << taps;
    }
}

TEST(ZpSmoothingFilter, NothingHappensWithoutValues)
{
    ZpSmoothingFilter filter;
    const float kernel[3] = {0.25f, 0.5f, 0.25f};
    filter.SetKernel(kernel, 1);
    float out = 7.0f;
    filter.ApplyKernel(&out, &out, 0, true);
    EXPECT_EQ(out, 7.0f);
}
