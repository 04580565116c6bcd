/*
 * Compares the signal shape tables, the phase lookup, the table resampler and the smoothing kernel
 * with reference files and hand-worked values. The helpers feed the tests: one loads rows from a
 * text file, the other initialises the catalogue and returns one shape's table. The smoothing test
 * builds its input from two catalogue tables, so a wrong table can show up there as well.
 */
#include "dsp/kernels/zp_signal_shapes.h"

#include "dsp/kernels/zp_smoothing_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Reference
{
    // Holds a shape number in signal_shapes.txt and a smoothing width in smoothing.txt.
    double key;
    int index;
    double value;
};

// Reference tables written by tools/gen_curve_references.py with numpy.
std::vector<Reference> ReadReference(const char* name)
{
    // Without ZP_TEST_DATA the path is relative, so the tests must then run from the directory
    // that contains tests/data.
    const char* dir = std::getenv("ZP_TEST_DATA");
    const std::string path = std::string(dir != nullptr ? dir : "tests/data") + "/dsp/" + name;
    std::ifstream in(path);
    // This check does not stop the test. A file that cannot be opened yields no rows, and the
    // callers' ASSERT on the row count ends the test.
    EXPECT_TRUE(in.good()) << path;
    std::vector<Reference> rows;
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Reference r{};
        fields >> r.key >> r.index >> r.value;
        rows.push_back(r);
    }
    return rows;
}

const float* Table(int shape)
{
    // Initialising on each lookup lets a test run alone or in any order. Table(5) is also called
    // twice to form one iterator range, so repeated calls must return the same address.
    ZpSignalGeneratorCatalogue::Initialize();
    return ZpSignalGeneratorCatalogue::GetTable(shape);
}

TEST(ZpSignalGeneratorCatalogue, TablesMatchTheirClosedFormsComputedByNumpy)
{
    const std::vector<Reference> rows = ReadReference("signal_shapes.txt");
    ASSERT_GT(rows.size(), 2000u);
    int seen[16] = {};
    for (const Reference& r : rows)
    {
        const int shape = static_cast<int>(r.key);
        ++seen[shape];
        // Each value is computed in double and stored as float: one float step at most apart.
        ASSERT_NEAR(Table(shape)[r.index], r.value, 1.2e-7)
            << ZpSignalGeneratorCatalogue::GetName(shape) << " " << r.index;
    }
    // The total row count alone could be met by a few shapes, so each of the 16 must have more
    // than 100 rows.
    for (int s = 0; s < 16; ++s)
        EXPECT_GT(seen[s], 100) << s;
}

TEST(ZpSignalGeneratorCatalogue, NamesAndMarkedValues)
{
    const char* names[16] = {
        "Exponencial",    "Triangle",     "Sine power 8",     "Sine power 4", "Sine square", "Sine", "Harmonics",
        "More harmonics", "Disharmonics", "Sine square root", "Sine 4-root",  "Rectangle",   "Saw",  "Full saw",
        "Noise",          "Mess"};
    for (int s = 0; s < 16; ++s)
        EXPECT_STREQ(ZpSignalGeneratorCatalogue::GetName(s), names[s]);
    EXPECT_EQ(ZpSignalGeneratorCatalogue::GetName(16), nullptr);
    // A table holds one cycle in 8192 entries, so 2048 is the quarter-cycle peak of the sine and
    // 6144 its trough.
    EXPECT_EQ(Table(5)[2048], 1.0f);
    EXPECT_EQ(Table(5)[6144], -1.0f);
    EXPECT_EQ(Table(1)[1024], 0.5f);
    EXPECT_EQ(Table(11)[15], 1.0f);
    EXPECT_EQ(Table(11)[4095], 0.0f);
    // Entry 4100 lies four steps past the midpoint 4096, on a sloped edge that has reached -4/15.
    EXPECT_EQ(Table(11)[4100], static_cast<float>(-4.0 / 15.0));
    EXPECT_EQ(Table(12)[4096], 0.5f);
    EXPECT_EQ(Table(13)[4096], 0.0f);
    EXPECT_EQ(Table(8)[0], 0.0f);
    EXPECT_EQ(Table(8)[8191], 0.0f);
    // The tables lie back to back.
    EXPECT_EQ(ZpSignalGeneratorCatalogue::GetTable(6), ZpSignalGeneratorCatalogue::GetTable(5) + 8192);
}

TEST(ZpSignalGeneratorCatalogue, SplitShape)
{
    struct Case
    {
        double shape;
        int index;
        double fraction;
    };
    // The index stops at 14 so that index + 1 is still one of the 16 tables. Shape 15.0 therefore
    // becomes index 14 with fraction 1.0, and larger values give the same pair. Negative and NaN
    // shapes become index 0, fraction 0.
    const Case cases[] = {{5.25, 5, 0.25}, {15.0, 14, 1.0}, {16.0, 14, 1.0},       {-2.0, 0, 0.0},
                          {0.0, 0, 0.0},   {14.5, 14, 0.5}, {std::nan(""), 0, 0.0}};
    for (const Case& c : cases)
    {
        int index = -1;
        EXPECT_EQ(ZpSignalGeneratorCatalogue::SplitShape(c.shape, &index), c.fraction) << c.shape;
        EXPECT_EQ(index, c.index) << c.shape;
    }
}

TEST(ZpSignalTableValue, InterpolatesAndWrapsThePhase)
{
    // The lookup needs 8193 entries: the first is repeated at the end so that a position after
    // entry 8191 has a right-hand neighbour.
    std::vector<float> table(Table(5), Table(5) + 8192);
    table.push_back(table[0]);
    EXPECT_EQ(ZpSignalTableValue(table.data(), 0.25), 1.0f);
    EXPECT_EQ(ZpSignalTableValue(table.data(), 1.5), ZpSignalTableValue(table.data(), 0.5));
    EXPECT_EQ(ZpSignalTableValue(table.data(), 7.25), 1.0f);
    // A negative phase wraps upwards: -0.75 + 1 = 0.25, the sine's peak.
    EXPECT_NEAR(ZpSignalTableValue(table.data(), -0.75), 1.0f, 1e-6);
    // Half-way between two entries, and between the last and the repeated first.
    EXPECT_FLOAT_EQ(ZpSignalTableValue(table.data(), 100.5 / 8192.0), 0.5f * (table[100] + table[101]));
    EXPECT_FLOAT_EQ(ZpSignalTableValue(table.data(), 8191.5 / 8192.0), 0.5f * (table[8191] + table[0]));
    EXPECT_EQ(ZpSignalTableValue(table.data(), std::nan("")), table[0]);
    // Either side of a position of 2^31, where the index no longer fits 32 bits: entry 8191 and
    // the repeated first, then entries 0 and 1, half-way each.
    EXPECT_FLOAT_EQ(ZpSignalTableValue(table.data(), 2147483647.5 / 8192.0), 0.5f * (table[8191] + table[0]));
    EXPECT_FLOAT_EQ(ZpSignalTableValue(table.data(), 2147483648.5 / 8192.0), 0.5f * (table[0] + table[1]));
    // The position is 2^32 + 100.25. Since 2^32 is a multiple of 8192, it wraps to 100.25, which
    // weights entry 100 by 0.75 and entry 101 by 0.25.
    EXPECT_FLOAT_EQ(ZpSignalTableValue(table.data(), 4294967396.25 / 8192.0), 0.75f * table[100] + 0.25f * table[101]);
}

TEST(ResampleTableLinear, Examples)
{
    const float src[3] = {0.0f, 1.0f, 0.0f};
    float dst[5] = {};
    // End samples map to end samples, so the source step is (3 - 1) / (5 - 1) = 0.5 and the
    // positions are 0, 0.5, 1, 1.5 and 2.
    ResampleTableLinear(dst, 5, src, 3);
    const float expected[5] = {0.0f, 0.5f, 1.0f, 0.5f, 0.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(dst[i], expected[i]) << i;
    float one[4] = {};
    ResampleTableLinear(one, 4, src + 1, 1);
    for (float v : one)
        EXPECT_EQ(v, 1.0f);
    float down[2] = {};
    // Two outputs fall on source positions 0 and 2. The 1 between them is skipped, not averaged
    // in.
    ResampleTableLinear(down, 2, src, 3);
    EXPECT_EQ(down[0], 0.0f);
    EXPECT_EQ(down[1], 0.0f);
}

// ------------------------------------------------------------------------------------- smoothing

TEST(ZpSmoothingKernel, DirectAndFFTPathsMatchNumpy)
{
    std::vector<float> input(8192);
    for (int i = 0; i < 8192; ++i)
        input[static_cast<size_t>(i)] =
            static_cast<float>(static_cast<double>(Table(5)[i]) + 0.5 * static_cast<double>(Table(14)[i]));
    const std::vector<Reference> rows = ReadReference("smoothing.txt");
    ASSERT_FALSE(rows.empty());
    // Rounding up gives radii of 13, 26 and 128.
    for (double width : {12.8, 25.6, 128.0})
        for (bool cyclic : {true, false})
        {
            ZpSmoothingKernel kernel(width);
            EXPECT_EQ(kernel.GetRadius(), static_cast<int>(std::ceil(width)));
            std::vector<float> out = input;
            kernel.Process(out.data(), out.data(), 8192, cyclic); // in place
            int compared = 0;
            // The rows carry no cyclic flag, so both edge modes are held to the same reference
            // values.
            for (const Reference& r : rows)
                if (std::abs(r.key - width) < 1e-6)
                {
                    ASSERT_NEAR(out[static_cast<size_t>(r.index)], r.value, 4e-6)
                        << "width " << width << " cyclic " << cyclic << " index " << r.index;
                    ++compared;
                }
            // Guards against a width that matches no key, for which the loop would compare
            // nothing.
            EXPECT_GT(compared, 100);
        }
}

TEST(ZpSmoothingKernel, KernelIsANormalisedGaussian)
{
    ZpSmoothingKernel kernel(2.5);
    ASSERT_EQ(kernel.GetRadius(), 3);
    const float* k = kernel.GetKernel();
    double side = 0.0;
    // The unnormalised weight at distance j is exp(-(2j / width)^2), about 0.527 for j = 1. Each
    // is rounded to float before the double sum, as the exact comparison below requires.
    for (int j = 1; j <= 3; ++j)
        side += static_cast<double>(static_cast<float>(std::exp(-(2.0 * j / 2.5) * (2.0 * j / 2.5))));
    EXPECT_DOUBLE_EQ(kernel.GetKernelSum(), 1.0 + 2.0 * side);
    double sum = 0.0;
    for (int j = 0; j < 7; ++j)
        sum += static_cast<double>(k[j]);
    EXPECT_NEAR(sum, 1.0, 1e-6);
    EXPECT_EQ(k[0], k[6]);
    // k[3] is the centre of the seven weights. Normalisation cancels in the ratio, leaving
    // exp(-0.64).
    EXPECT_FLOAT_EQ(k[4] / k[3], static_cast<float>(std::exp(-0.64)));
    // Radius 0 passes the samples through; a non-positive width gives radius 0.
    ZpSmoothingKernel none(0.0);
    float data[3] = {1.0f, -2.0f, 3.0f};
    none.Process(data, data, 3, true);
    EXPECT_EQ(data[1], -2.0f);
    none.Configure(std::nan(""));
    EXPECT_EQ(none.GetRadius(), 0);
}

} // namespace
