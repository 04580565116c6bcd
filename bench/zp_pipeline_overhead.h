#pragma once

// The plug-in pipeline's cost per block: blocks through the host-facing plug-in beside its product
// called directly. Shared by the native benchmark and the win32 timing program, which runs it under
// Wine.
#include "bench/zp_bench_rounds.h"
#include "plugin/framework/zp_effect_adapter.h"
#include "tests/plugin/test_product/zp_test_product.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace ZpBench {

// Where the near-empty product's last block had its frame (the stack's place, for the report).
inline uintptr_t gNearEmptyFrame = 0;

// Gain and pan, like the test product, without its delay: the framework's share at its largest.
class NearEmptyProduct : public ZpAudioEffectPlugin
{
public:
    NearEmptyProduct()
    {
        ZpEffectParameter::SetupFloat(mRecords[0], "Gain", "Gain", "", -24.0, 24.0, -3.0);
        ZpEffectParameter::SetupFloat(mRecords[1], "Pan", "Pan", "", -1.0, 1.0, 0.2);
        for (ZpEffectParameter& record : mRecords)
            record.mFlags = kZpParameterExposed | kZpParameterTransitions;
        mDescription.mRecords = mRecords;
        mDescription.mRecordCount = 2;
    }
    int32_t InitProcessing(int32_t, int32_t) override { return 0; }
    // In zp_pipeline_products.cpp, beside the block's code as the products' are (ZP_BLOCK_CODE
    // takes no inline function).
    void ProcessAudio(ZpHostTimeInfo*, float** inputs, float** outputs, int32_t count) override;
    ZpEffectParameter mRecords[2];
};

// A product that does nothing: the pipeline's own time a block, in nanoseconds.
class NullProduct : public ZpAudioEffectPlugin
{
public:
    int32_t InitProcessing(int32_t, int32_t) override { return 0; }
    void ProcessAudio(ZpHostTimeInfo*, float**, float**, int32_t) override;
};

enum class Product
{
    kTest,
    kNearEmpty,
    kNull,
};

inline const char* ProductName(Product product)
{
    return product == Product::kTest        ? "test product"
           : product == Product::kNearEmpty ? "near-empty product"
                                            : "null product";
}

// The machine's speed at the moment: the time-stamp counter's ticks for one pass of a loop like a
// product's (256 samples, a ramp, a gain), the median of 21 timings of 16 passes (or of the
// timings and passes given: a short probe between rounds).
[[gnu::noinline]] inline double ReferenceTicks(int timings = 21, int passes = 16)
{
    alignas(64) static float in[256], out[256];
    for (int i = 0; i < 256; i++)
        in[i] = 0.001f * static_cast<float>(i);
    double times[21];
    timings = std::clamp(timings, 1, 21);
    for (int r = 0; r < timings; r++)
    {
        const uint64_t t0 = TickClock::Now();
        for (int k = 0; k < passes; k++)
        {
            for (int i = 0; i < 256; i++)
                out[i] = in[i] * 0.7f * static_cast<float>(1.0 + 0.001 * i);
            Escape(out);
        }
        times[r] = static_cast<double>(TickClock::Now() - t0) / passes;
    }
    std::sort(times, times + timings);
    return times[timings / 2];
}

// Whether a reference pass of these ticks ran more than 15 % slower than the fastest one: the
// machine itself slowed (in a virtual machine, for stretches of seconds).
inline bool Slowed(double ticks, double fastest)
{
    return ticks > 1.15 * fastest;
}

// Runs the reference loop until the machine's speed settles: in a virtual machine a processor
// that was idle runs slower for a second or more, and the pipeline's share grows while it does.
// Stops once half a second brought no pass 1 % faster than the fastest before it, after five
// seconds at most; gives the fastest pass's ticks.
inline double WarmUp(const TickClock& clock)
{
    const uint64_t start = TickClock::Now();
    uint64_t lastGain = start;
    double fastest = ReferenceTicks();
    for (;;)
    {
        const uint64_t now = TickClock::Now();
        if (clock.Seconds(now - lastGain) >= 0.5 || clock.Seconds(now - start) >= 5.0)
            return fastest;
        const double ticks = ReferenceTicks();
        if (ticks < 0.99 * fastest)
            lastGain = TickClock::Now();
        fastest = std::min(fastest, ticks);
    }
}

// The pipeline's share of a block the product must stay under, in percent: 2.5 % of the test
// product's time, 10 % of the near-empty one's.
inline double OverheadGoal(Product product)
{
    return product == Product::kTest ? 2.5 : 10.0;
}

// Stereo blocks of n samples, as both host adapters set them up.
inline void PrepareForBlocks(ZpAudioPlugin& plugin, int32_t n)
{
    plugin.SetChannelCounts(2, 2);
    plugin.SetSampleRate(44100);
    plugin.SetMaxBlockSize(n);
    plugin.InitProcessing();
}

// n samples of input (a sine on the left, a cosine on the right) and two pairs of outputs, in one
// block of memory at fixed places: each buffer starts on a 64-byte line, 64 bytes after the one
// before it, and the first on a page. Where they lie against each other and against the pages
// (4K aliasing between loads and stores) is then the same in every process and every build, not
// whatever the heap's history gave.
struct BlockBuffers
{
    explicit BlockBuffers(int32_t n)
        : arena(static_cast<size_t>(6 * Stride(n) + kPage / sizeof(float)))
    {
        const uintptr_t at = reinterpret_cast<uintptr_t>(arena.data());
        float* first = arena.data() + ((kPage - at % kPage) % kPage) / sizeof(float);
        std::span<float>* buffers[6] = {&l, &r, &ol, &orr, &dl, &dr};
        for (size_t k = 0; k < 6; k++)
            *buffers[k] = std::span<float>(first + k * Stride(n), static_cast<size_t>(n));
        for (int32_t i = 0; i < n; i++)
        {
            l[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(0.031 * i));
            r[static_cast<size_t>(i)] = static_cast<float>(0.4 * std::cos(0.017 * i));
        }
        in[0] = l.data();
        in[1] = r.data();
        out[0] = ol.data();
        out[1] = orr.data();
        directOut[0] = dl.data();
        directOut[1] = dr.data();
    }
    BlockBuffers(const BlockBuffers&) = delete;
    BlockBuffers& operator=(const BlockBuffers&) = delete;
    static constexpr uintptr_t kPage = 4096;
    // n samples rounded up to whole lines, and one line between buffers.
    static size_t Stride(int32_t n) { return (static_cast<size_t>(n) + 15) / 16 * 16 + 16; }
    static bool Equal(std::span<const float> a, std::span<const float> b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    std::vector<float> arena;
    std::span<float> l, r, ol, orr, dl, dr;
    float* in[128] = {};
    float* out[128] = {};
    float* directOut[128] = {};
};

// Blocks of n samples of the test product (or the near-empty one) through the pipeline and through
// its product called directly. First two instances get the same input, one through the pipeline
// and the other's product called directly, and their outputs must be equal sample for sample. The
// timed sides then call one instance, through the pipeline and its product directly, on the same
// buffers: the product's work touches the same memory on both sides (with two instances, where
// the product's buffers lie against the host's moves the product's own time by more than the
// pipeline costs). The thread's flush-to-zero mode is the caller's.
class PipelineOverhead
{
public:
    // round: blocks a side in a round.
    PipelineOverhead(Product product, int32_t n, int round = 16)
        : mBlock(n)
        , mRound(round)
        , mBuffers(n)
    {
        auto make = [&]() {
            auto plugin = std::make_unique<ZpAudioEffectPluginToAudioPluginAdapter>(
                "Bench", product == Product::kTest        ? &ZpProductInterface<ZpTestProduct>
                         : product == Product::kNearEmpty ? &ZpProductInterface<NearEmptyProduct>
                                                          : &ZpProductInterface<NullProduct>);
            plugin->Initialize();
            PrepareForBlocks(*plugin, n);
            return plugin;
        };
        mPlugin = make();
        auto reference = make();
        for (int k = 0; k < 8; k++)
        {
            mPlugin->ProcessAudio(mBuffers.in, mBuffers.out, n);
            reference->GetProduct()->ProcessAudio(&mTime, mBuffers.in, mBuffers.directOut, n);
            mAgree = mAgree && BlockBuffers::Equal(mBuffers.ol, mBuffers.dl) && BlockBuffers::Equal(mBuffers.orr, mBuffers.dr);
        }
        mProduct = mPlugin->GetProduct();
    }

    bool Agree() const { return mAgree; }

    int GetRound() const { return mRound; }

    // One round of GetRound() blocks a side, the side going first alternating from round to round;
    // adds each side's seconds and gives the round's ratio.
    double Round(double& pipeline, double& direct)
    {
        double p = 0.0, d = 0.0;
        for (int side = 0; side < 2; side++)
        {
            const bool pipelineSide = (side == 0) == (mRounds % 2 == 0);
            const uint64_t t0 = TickClock::Now();
            if (pipelineSide)
                PipelineBlocks();
            else
                DirectBlocks();
            (pipelineSide ? p : d) += mClock.Seconds(TickClock::Now() - t0);
        }
        mRounds++;
        pipeline += p;
        direct += d;
        return d > 0.0 ? p / d : 1.0;
    }

    const float* Output() const { return mBuffers.ol.data(); }

    // Addresses that decide how memory accesses meet: the buffers' and the near-empty product's
    // frame on each side (0 for the other products).
    void Placement(uintptr_t& in, uintptr_t& out, uintptr_t& pipelineFrame, uintptr_t& directFrame, uintptr_t& plugin,
                   uintptr_t& product)
    {
        plugin = reinterpret_cast<uintptr_t>(mPlugin.get());
        product = reinterpret_cast<uintptr_t>(mProduct);
        in = reinterpret_cast<uintptr_t>(mBuffers.in[0]);
        out = reinterpret_cast<uintptr_t>(mBuffers.out[0]);
        gNearEmptyFrame = 0;
        mPlugin->ProcessAudio(mBuffers.in, mBuffers.out, mBlock);
        pipelineFrame = gNearEmptyFrame;
        gNearEmptyFrame = 0;
        mProduct->ProcessAudio(&mTime, mBuffers.in, mBuffers.out, mBlock);
        directFrame = gNearEmptyFrame;
    }

private:
    // Each side's loop in a function of its own, starting on a line: where the caller's code falls
    // moves neither (a loop inlined into it made the direct side up to 2 % faster or slower from
    // one build of the caller to the next).
    [[gnu::noinline, gnu::aligned(64)]] void PipelineBlocks()
    {
        for (int k = 0; k < mRound; k++)
            mPlugin->ProcessAudio(mBuffers.in, mBuffers.out, mBlock);
    }
    // The product through its virtual slot, as the pipeline calls it.
    [[gnu::noinline, gnu::aligned(64)]] void DirectBlocks()
    {
        for (int k = 0; k < mRound; k++)
            mProduct->ProcessAudio(&mTime, mBuffers.in, mBuffers.out, mBlock);
    }

    TickClock mClock;
    int32_t mBlock;
    int mRound;
    BlockBuffers mBuffers;
    ZpHostTimeInfo mTime;
    std::unique_ptr<ZpAudioEffectPluginToAudioPluginAdapter> mPlugin;
    ZpAudioEffectPlugin* mProduct = nullptr;
    bool mAgree = true;
    int mRounds = 0;
};

} // namespace ZpBench
