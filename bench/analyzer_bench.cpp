// The analyzer engine on a stereo 48 kHz stream (left and right into their own analysis, the
// sliding average on), beside the same framing, Hann window, FFTW transform, magnitudes, logarithms
// and running-sum average written plainly over FFTW: ns per input sample of each channel, ratio
// ours / FFTW. One timed call feeds n samples of each channel in blocks of 512, which is always
// the same number of frames.

#include "dsp/analyzer/zp_frequency_analyzer.h"
#include "zp_bench_pair.h"

#include <fftw3.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Runs two implementations of one spectrum analysis over the same looping stereo signal and times
// them against each other. A Rig owns both sides and the stream, and each timed call moves the
// shared stream position forward by one frame length. The reference borrows the engine's window,
// window sum and overlap, so the engine is configured first. The benchmark then passes identical
// input through both and compares the left spectra, and timing starts only when they agree.
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr double kPi = 3.14159265358979323846;

struct Stream
{
    // 65536 samples, a whole number of blocks. Next hands out a bare pointer that must stay
    // readable for kBlock samples: the last position is 65024, and 65024 + 512 ends exactly at the
    // end.
    std::vector<float> left = std::vector<float>(kBlock * 128);
    std::vector<float> right = std::vector<float>(kBlock * 128);
    int position = 0;
    Stream()
    {
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            left[i] = static_cast<float>(0.5 * std::sin(2 * kPi * 997.0 * static_cast<double>(i) / kRate));
            right[i] = static_cast<float>(0.3 * std::sin(2 * kPi * 3001.0 * static_cast<double>(i) / kRate));
        }
    }
    const float* Next(const std::vector<float>& channel) const { return channel.data() + position; }
    // 65024 + 512 wraps to 0. Both tones jump in phase there, but the two sides meet the same
    // jump.
    void Advance() { position = (position + kBlock) % static_cast<int>(left.size()); }
};

// One channel framed and transformed through FFTW.
struct FftwChannel
{
    // Overlap must stay below n: Feed restarts each frame with overlap samples in place, and with
    // a full frame it would take nothing and loop forever.
    int n;
    int overlap;
    int fill = 0;
    std::vector<float> frame;
    std::vector<float> window;
    std::vector<float> magnitudes;
    // One slot of log magnitudes per past frame. For each bin, sum holds the total over the slots,
    // up to rounding.
    std::vector<std::vector<float>> ring;
    std::vector<float> sum;
    int ringIndex = 0;
    float* in;
    fftwf_complex* out;
    fftwf_plan plan;
    float correction = 1.0f;

    FftwChannel(int size, int keep, const float* coefficients, float windowSum)
        : n(size), overlap(keep), frame(static_cast<std::size_t>(size)), window(coefficients, coefficients + size),
          magnitudes(static_cast<std::size_t>(size / 2)), sum(static_cast<std::size_t>(size / 2))
    {
        in = fftwf_alloc_real(static_cast<std::size_t>(n));
        // A real transform gives n / 2 + 1 bins. The last one, at half the sample rate, is
        // computed but left out of the magnitudes.
        out = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
        // Planning with FFTW_MEASURE overwrites both buffers, so it has to come before any samples
        // are placed in them.
        plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
        correction = 1.0f / windowSum;
    }
    // Must run with a history of at least 1 before Feed completes a frame, since Feed indexes the
    // ring and takes a remainder by its size.
    void SetHistory(int history)
    {
        ring.assign(static_cast<std::size_t>(history), std::vector<float>(static_cast<std::size_t>(n / 2), 0.0f));
    }
    ~FftwChannel()
    {
        fftwf_destroy_plan(plan);
        fftwf_free(out);
        fftwf_free(in);
    }
    // Accepts any count and may finish no frame or several. With n = 1024 and an overlap of 992
    // the hop is 32, so once the frame has filled, a block of 512 finishes 16 frames.
    void Feed(const float* x, int count)
    {
        while (count > 0)
        {
            const int take = std::min(count, n - fill);
            std::copy(x, x + take, frame.begin() + fill);
            fill += take;
            x += take;
            count -= take;
            // Reached only when the input has run out, so count is 0 and this ends the loop. The
            // partial frame waits for the next call.
            if (fill < n)
                continue;
            for (int i = 0; i < n; ++i)
                in[i] = frame[static_cast<std::size_t>(i)] * window[static_cast<std::size_t>(i)];
            fftwf_execute(plan);
            // The 1e-10 floor bounds the logarithm at about -23. A silent bin would otherwise give
            // minus infinity, and subtracting it from the running sum later would leave NaN there
            // for good.
            for (int k = 0; k < n / 2; ++k)
                magnitudes[static_cast<std::size_t>(k)] =
                    std::log(std::max(std::sqrt(out[k][0] * out[k][0] + out[k][1] * out[k][1]) * correction, 1e-10f));
            std::vector<float>& slot = ring[static_cast<std::size_t>(ringIndex)];
            for (int k = 0; k < n / 2; ++k)
            {
                const auto j = static_cast<std::size_t>(k);
                // Adding the newest value and removing the oldest costs the same for any history
                // length. Slots start at zero, so the sum covers only the frames seen so far until
                // the ring has gone round once.
                sum[j] += magnitudes[j] - slot[j];
                slot[j] = magnitudes[j];
            }
            ringIndex = (ringIndex + 1) % static_cast<int>(ring.size());
            std::copy(frame.end() - overlap, frame.end(), frame.begin());
            fill = overlap;
        }
    }
};

struct Rig
{
    ZpSpectralAnalyzer engine;
    ZpSpectralAnalyzer::Analysis left, right;
    std::unique_ptr<FftwChannel> fftwLeft, fftwRight;
    Stream stream;

    Rig(int n, int overlapFactor)
    {
        engine.Setup(kRate, n, 20000);
        ZpSpectralAnalyzer::AnalysisConfig config;
        config.averageLength = 0.1;
        config.overlapFraction = 1.0 - 1.0 / overlapFactor;
        engine.ConfigureAnalysis(left, config);
        engine.ConfigureAnalysis(right, config);
        const ZpSignalWindow& w = engine.GetWindow();
        fftwLeft = std::make_unique<FftwChannel>(n, left.overlapSamples, w.GetCoefficients(), w.GetSum());
        fftwRight = std::make_unique<FftwChannel>(n, left.overlapSamples, w.GetCoefficients(), w.GetSum());
        // Number of hops in the averaging time, rounded down: n = 1024 with 768 kept gives 48000 /
        // 256 * 0.1 = 18.75, so 18. Long frames without overlap come out as 0 and are raised to 1.
        const int history = std::max(1, static_cast<int>(kRate / (n - left.overlapSamples) * config.averageLength));
        fftwLeft->SetHistory(history);
        fftwRight->SetHistory(history);
        size = n;
    }
    int size = 0;
    // Size must be a multiple of kBlock for a call to feed exactly size samples. All registered
    // sizes are.
    void Ours()
    {
        for (int i = 0; i < size; i += kBlock)
        {
            engine.FeedAnalysis(left, stream.Next(stream.left), kBlock);
            engine.FeedAnalysis(right, stream.Next(stream.right), kBlock);
            stream.Advance();
        }
    }
    void Reference()
    {
        for (int i = 0; i < size; i += kBlock)
        {
            fftwLeft->Feed(stream.Next(stream.left), kBlock);
            fftwRight->Feed(stream.Next(stream.right), kBlock);
            stream.Advance();
        }
    }
};

void BM_AnalyzerStereo48k(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int overlap = static_cast<int>(state.range(1));
    Rig rig(n, overlap);
    // Both sides see the same frames: compare the last level-0 spectra after the same input.
    for (int i = 0; i < 3; ++i)
    {
        // Ours advances the stream, so the position is put back before Reference runs. Without
        // this the two sides would analyse different stretches of the signal.
        const int position = rig.stream.position;
        rig.Ours();
        rig.stream.position = position;
        rig.Reference();
    }
    std::vector<double> ours(static_cast<std::size_t>(n / 2)), reference(static_cast<std::size_t>(n / 2));
    for (int k = 0; k < n / 2; ++k)
    {
        // Both sides hold logarithms. They are turned back to linear magnitudes so that the
        // relative difference is one of amplitude.
        ours[static_cast<std::size_t>(k)] = std::exp(static_cast<double>(rig.left.GetMagnitudes()[k]));
        reference[static_cast<std::size_t>(k)] = std::exp(static_cast<double>(rig.fftwLeft->magnitudes[static_cast<std::size_t>(k)]));
    }
    const double difference = ZpBench::RelativeDifference(ours, reference, static_cast<std::size_t>(n / 2));
    if (difference > 1e-3)
    {
        state.SkipWithError("spectra differ");
        return;
    }
    ZpBench::TimePair(state, [&] { rig.Ours(); }, [&] { rig.Reference(); });
    // Per input sample of each channel: a call feeds n samples of each.
    state.counters["ns_ours"] = state.counters["ns_ours"] / n;
    state.counters["ns_reference"] = state.counters["ns_reference"] / n;
}

} // namespace

BENCHMARK(BM_AnalyzerStereo48k)->ArgsProduct({{1024, 2048, 4096, 8192, 16384}, {1, 2, 4, 8, 16, 32}});

BENCHMARK_MAIN();
