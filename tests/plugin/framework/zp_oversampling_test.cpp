#include "plugin/framework/zp_oversampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;

struct Reference
{
    std::vector<double> taps;
    std::vector<std::pair<double, double>> response;
};

// Reads a kernel written by tests/data/plugin/make_fir_reference.py (numpy).
Reference LoadReference(const char* name)
{
    Reference result;
    const char* root = std::getenv("ZP_TEST_DATA");
    std::ifstream in(std::string(root != nullptr ? root : "tests/data") + "/plugin/" + name);
    int taps = 0, rate = 0, factor = 0;
    in >> taps >> rate >> factor;
    for (int i = 0; i < taps; i++)
    {
        double v = 0.0;
        in >> v;
        result.taps.push_back(v);
    }
    std::string word;
    in >> word;
    double f = 0.0, m = 0.0;
    while (in >> f >> m)
        result.response.emplace_back(f, m);
    return result;
}

double Magnitude(const float* taps, int n, double frequency, double rate)
{
    double re = 0.0, im = 0.0;
    for (int k = 0; k < n; k++)
    {
        re += taps[k] * std::cos(2.0 * kPi * frequency / rate * k);
        im -= taps[k] * std::sin(2.0 * kPi * frequency / rate * k);
    }
    return std::sqrt(re * re + im * im);
}

} // namespace

TEST(ZpFirKernel, MatchesKaiserDesignAndResponse)
{
    struct Case
    {
        const char* file;
        int capacity;
        double hostRate;
        int factor;
    } cases[] = {{"fir_513_44100_4.txt", 513, 44100.0, 4}, {"fir_2049_48000_8.txt", 2049, 48000.0, 8}};
    for (const Case& c : cases)
    {
        const Reference reference = LoadReference(c.file);
        ASSERT_EQ(static_cast<int>(reference.taps.size()), c.capacity) << c.file;
        ZpFirKernel kernel(c.capacity);
        const double rate = c.hostRate * c.factor;
        kernel.Design(static_cast<float>(0.49 * c.hostRate), static_cast<float>(rate), c.capacity, -1.0, true);
        EXPECT_EQ(kernel.GetTapCount(), c.capacity);
        EXPECT_NEAR(kernel.GetTaps()[c.capacity / 2], 0.98 / c.factor, 1e-6);
        double worst = 0.0;
        for (int i = 0; i < c.capacity; i++)
            worst = std::max(worst, std::abs(kernel.GetTaps()[i] - reference.taps[static_cast<size_t>(i)]));
        EXPECT_LT(worst, 2e-7) << c.file;
        // Magnitude response by a direct DFT of our taps against numpy's.
        double worstResponse = 0.0;
        for (const auto& [frequency, magnitude] : reference.response)
        {
            const double ours = Magnitude(kernel.GetTaps(), c.capacity, frequency, rate);
            worstResponse = std::max(worstResponse, std::abs(ours - magnitude));
            if (frequency < 0.45 * c.hostRate)
            {
                EXPECT_NEAR(ours, 1.0, 1e-3) << frequency;
            }
            if (frequency > 0.56 * c.hostRate)
            {
                EXPECT_LT(ours, 1e-5) << frequency;
            }
        }
        EXPECT_LT(worstResponse, 1e-5) << c.file;
    }
}

TEST(ZpFirConvolution, StreamingEqualsDirectConvolutionDelayedByOneBlock)
{
    ZpFirKernel kernel(513);
    kernel.Design(0.49f * 44100.0f, 4.0f * 44100.0f, 513, -1.0, true);
    kernel.PrepareSpectrum();
    ZpFirConvolution state(512);
    state.Reset();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const int total = 5000;
    std::vector<float> input(total), output(total, 99.0f);
    for (float& x : input)
        x = noise(random);
    // Odd chunk sizes, including 0 and 1.
    const int chunks[] = {0, 1, 3, 511, 512, 513, 1000, 7, 2049};
    int done = 0;
    for (int i = 0; done < total; i++)
    {
        const int n = std::min(chunks[i % 9], total - done);
        std::vector<float> in(input.begin() + done, input.begin() + done + n);
        ZpFirConvolution::Process(kernel, state, in.data(), in.data(), n); // in place
        std::copy(in.begin(), in.end(), output.begin() + done);
        done += n;
    }
    double worst = 0.0;
    for (int t = 0; t < total; t++)
    {
        double expected = 0.0;
        const int s = t - 512;
        for (int k = 0; k < 513; k++)
            if (s - k >= 0)
                expected += static_cast<double>(kernel.GetTaps()[k]) * input[static_cast<size_t>(s - k)];
        worst = std::max(worst, std::abs(expected - output[static_cast<size_t>(t)]));
    }
    EXPECT_LT(worst, 2e-5);
}

TEST(ZpOversamplingChannel, HighQualityRoundTripReproducesSineAfterLatency)
{
    struct Case
    {
        int rate;
        int factor;
        int latency;
        bool longFilter;
    } cases[] = {{44100, 4, 384, false}, {48000, 8, 768, true}, {44100, 2, 768, false}, {96000, 16, 384, true}};
    for (const Case& c : cases)
    {
        ZpOversamplingChannel channel;
        channel.mHostRate = c.rate;
        channel.mFactor = c.factor;
        channel.Setup();
        EXPECT_EQ(channel.UsesLongFilter(), c.longFilter);
        ASSERT_EQ(channel.GetLatency(), c.latency);
        const int total = 8192, block = 300;
        std::vector<float> input(total), output(total);
        for (int i = 0; i < total; i++)
            input[static_cast<size_t>(i)] = 0.8f * static_cast<float>(std::sin(2.0 * kPi * 1000.0 * i / c.rate));
        for (int done = 0; done < total; done += block)
        {
            const int n = std::min(block, total - done);
            channel.Upsample(&input[static_cast<size_t>(done)], n);
            // The product: copies its input to its output.
            std::copy(channel.GetUpBuffer(), channel.GetUpBuffer() + n * c.factor, channel.GetWorkBuffer());
            channel.Downsample(&output[static_cast<size_t>(done)], n, false);
        }
        double worst = 0.0;
        for (int i = c.latency + 100; i < total; i++)
            worst = std::max(worst, static_cast<double>(std::abs(output[static_cast<size_t>(i)] -
                                                                 input[static_cast<size_t>(i - c.latency)])));
        EXPECT_LT(worst, 1e-4) << c.rate << " x" << c.factor;
    }
}

TEST(ZpOversamplingChannel, CubicPathDelaysByTwoSamplesAndContinuesAcrossShortBlocks)
{
    ZpOversamplingChannel whole, pieces;
    for (ZpOversamplingChannel* channel : {&whole, &pieces})
    {
        channel->mHostRate = 44100;
        channel->mFactor = 4;
        channel->mHighQuality = false;
        channel->mBiquadOn = false;
        channel->Setup();
    }
    EXPECT_EQ(whole.GetLatency(), 2);
    const int total = 64;
    std::vector<float> input(total);
    for (int i = 0; i < total; i++)
        input[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.1 * i));
    whole.Upsample(input.data(), total);
    std::vector<float> all(whole.GetUpBuffer(), whole.GetUpBuffer() + total * 4);
    std::vector<float> joined;
    const int sizes[] = {1, 2, 3, 1, 5, 52};
    int done = 0;
    for (int n : sizes)
    {
        pieces.Upsample(&input[static_cast<size_t>(done)], n);
        joined.insert(joined.end(), pieces.GetUpBuffer(), pieces.GetUpBuffer() + n * 4);
        done += n;
    }
    ASSERT_EQ(done, total);
    for (int i = 0; i < total * 4; i++)
        EXPECT_FLOAT_EQ(joined[static_cast<size_t>(i)], all[static_cast<size_t>(i)]) << i;
    // Group k at t = 0 is x[k - 2]; the interpolated points pass through the samples.
    for (int k = 2; k < total; k++)
        EXPECT_FLOAT_EQ(all[static_cast<size_t>(k * 4)], input[static_cast<size_t>(k - 2)]);
    // Between samples the cubic follows the sine closely.
    for (int k = 4; k < total; k++)
        EXPECT_NEAR(all[static_cast<size_t>(k * 4 + 2)], std::sin(0.1 * (k - 1.5)), 2e-4);
}

TEST(ZpOversamplingChannel, CubicWithLowPassKeepsLowFrequencySine)
{
    ZpOversamplingChannel channel;
    channel.mHostRate = 44100;
    channel.mFactor = 8;
    channel.mHighQuality = false;
    channel.Setup();
    const int total = 4096;
    std::vector<float> input(total), output(total);
    for (int i = 0; i < total; i++)
        input[static_cast<size_t>(i)] = static_cast<float>(std::sin(2.0 * kPi * 500.0 * i / 44100.0));
    channel.Upsample(input.data(), total);
    std::copy(channel.GetUpBuffer(), channel.GetUpBuffer() + total * 8, channel.GetWorkBuffer());
    channel.Downsample(output.data(), total, false);
    // Two samples of the cubic plus the low-pass's low-frequency group delay, sqrt(2) / (2 pi fc) for
    // a second-order Butterworth section.
    const double delay = 2.0 + std::sqrt(2.0) / (2.0 * kPi * 0.49 * 44100.0) * 44100.0;
    double worst = 0.0;
    for (int i = 1000; i < total; i++)
        worst = std::max(
            worst, std::abs(output[static_cast<size_t>(i)] - std::sin(2.0 * kPi * 500.0 * (i - delay) / 44100.0)));
    EXPECT_LT(worst, 2e-3);
}

TEST(ZpOversamplingChannel, FactorOneDoesNothingAndConstantPassesInHighQuality)
{
    ZpOversamplingChannel idle;
    EXPECT_EQ(idle.GetLatency(), 0);
    float sample = 0.25f;
    idle.Upsample(&sample, 1);
    idle.Downsample(&sample, 1, false);
    EXPECT_EQ(sample, 0.25f);

    ZpOversamplingChannel channel;
    channel.mFactor = 4;
    channel.Setup();
    std::vector<float> input(4096, 0.5f), output(4096);
    channel.Upsample(input.data(), 4096);
    std::copy(channel.GetUpBuffer(), channel.GetUpBuffer() + 4096 * 4, channel.GetWorkBuffer());
    channel.Downsample(output.data(), 4096, false);
    for (int i = 1000; i < 4096; i++)
        EXPECT_NEAR(output[static_cast<size_t>(i)], 0.5f, 1e-4) << i;
    // A null input is silence.
    channel.Upsample(nullptr, 16);
    for (int i = 0; i < 64; i++)
        ASSERT_TRUE(std::isfinite(channel.GetUpBuffer()[i]));
}
