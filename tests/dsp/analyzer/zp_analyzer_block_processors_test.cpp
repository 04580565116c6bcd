#include "dsp/analyzer/zp_frequency_analyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <vector>

namespace {

using Analyzer = ZpSpectralAnalyzer;
constexpr int kN = 64; // 32 bins
constexpr int kBins = kN / 2;

// The processors' meaning in double precision over log spectra: the mean of the last `history`
// spectra, the mean since reset, the peak falling 1/fps per spectrum, the peak since reset.
struct Reference
{
    int type;
    int history;
    double fps;
    std::deque<std::vector<double>> ring;
    std::vector<double> sum = std::vector<double>(kBins, 0.0);
    int count = 0;
    std::vector<double> peak = std::vector<double>(kBins, -400.0);

    void Add(const std::vector<float>& s)
    {
        std::vector<double> d(s.begin(), s.end());
        ring.push_back(d);
        if (static_cast<int>(ring.size()) > history)
            ring.pop_front();
        ++count;
        for (int k = 0; k < kBins; ++k)
        {
            sum[static_cast<std::size_t>(k)] += d[static_cast<std::size_t>(k)];
            if (type == 2)
                peak[static_cast<std::size_t>(k)] -= 1.0 / fps;
            peak[static_cast<std::size_t>(k)] = std::max(peak[static_cast<std::size_t>(k)], d[static_cast<std::size_t>(k)]);
        }
    }
    double Get(int k) const
    {
        switch (type)
        {
        case 0:
        {
            if (ring.empty())
                return -23.02585;
            double total = 0.0;
            for (const auto& entry : ring)
                total += entry[static_cast<std::size_t>(k)];
            return total / static_cast<double>(ring.size());
        }
        case 1:
            return count > 0 ? sum[static_cast<std::size_t>(k)] / count : -23.02585;
        default:
            return peak[static_cast<std::size_t>(k)];
        }
    }
};

} // namespace

TEST(ZpAnalyzerBlockProcessorTest, EveryTypeFollowsTheLogDomainReference)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> level(-23.0f, 0.0f);
    for (int type = 0; type < 4; ++type)
    {
        auto processor = Analyzer::CreateBlockProcessor(type);
        const double fps = 20.0;
        processor->Setup(10, kN, &fps);
        Reference reference{type, 10, fps, {}};
        std::vector<float> out(kBins);
        // An empty processor: the floor for the averages, the empty peak for the maxima.
        processor->Get(out.data(), kBins);
        EXPECT_FLOAT_EQ(out[5], type < 2 ? -23.02585f : -400.0f) << type;
        for (int step = 0; step < 37; ++step)
        {
            std::vector<float> s(kBins);
            for (float& v : s)
                v = level(random);
            processor->Add(s.data(), kBins);
            reference.Add(s);
            processor->Get(out.data(), kBins);
            for (int k = 0; k < kBins; ++k)
                ASSERT_NEAR(out[static_cast<std::size_t>(k)], reference.Get(k), 2e-4) << type << " " << step << " " << k;
        }
    }
}

TEST(ZpAnalyzerBlockProcessorTest, SetupResetAndFalloff)
{
    const double fps = 20.0;
    std::vector<float> loud(kBins, 0.0f);
    std::vector<float> quiet(kBins, -10.0f);
    std::vector<float> out(kBins);
    // Three spectra into a ring of ten: divided by three.
    auto average = Analyzer::CreateBlockProcessor(0);
    average->Setup(10, kN, &fps);
    for (int i = 0; i < 3; ++i)
        average->Add(i == 0 ? loud.data() : quiet.data(), kBins);
    average->Get(out.data(), kBins);
    EXPECT_NEAR(out[0], -20.0f / 3.0f, 1e-5f);
    // The same set-up keeps it, a new history or size clears it.
    average->Setup(10, kN, &fps);
    average->Get(out.data(), kBins);
    EXPECT_NEAR(out[0], -20.0f / 3.0f, 1e-5f);
    average->Setup(11, kN, &fps);
    average->Get(out.data(), kBins);
    EXPECT_FLOAT_EQ(out[0], -23.02585f);
    // The since-reset average keeps its state over a set-up with the same size; Reset clears it.
    auto infinite = Analyzer::CreateBlockProcessor(1);
    infinite->Setup(1, kN, &fps);
    infinite->Add(quiet.data(), kBins);
    infinite->Setup(5, kN, &fps);
    infinite->Get(out.data(), kBins);
    EXPECT_FLOAT_EQ(out[0], -10.0f);
    infinite->Reset();
    infinite->Get(out.data(), kBins);
    EXPECT_FLOAT_EQ(out[0], -23.02585f);
    // A held peak of ln 1 = 0 at 20 spectra per second reads -1 after 20 lower spectra.
    auto maximum = Analyzer::CreateBlockProcessor(2);
    maximum->Setup(1, kN, &fps);
    maximum->Add(loud.data(), kBins);
    for (int i = 0; i < 20; ++i)
        maximum->Add(quiet.data(), kBins);
    maximum->Get(out.data(), kBins);
    EXPECT_NEAR(out[0], -1.0f, 1e-4f);
    maximum->Reset();
    maximum->Get(out.data(), kBins);
    EXPECT_FLOAT_EQ(out[0], -400.0f);
    // Fewer values than bins touch only those values.
    std::vector<float> small(4, 123.0f);
    maximum->Get(small.data(), 4);
    EXPECT_FLOAT_EQ(small[3], -400.0f);
    // Any unknown type is the sliding average.
    auto other = Analyzer::CreateBlockProcessor(99);
    other->Setup(2, kN, &fps);
    other->Get(out.data(), kBins);
    EXPECT_FLOAT_EQ(out[0], -23.02585f);
}
