// The four block processors of the spectral analyzer; spectra arrive as natural logarithms.

#include "dsp/analyzer/zp_frequency_analyzer.h"

#include "dsp/kernels/zp_vector_kernels.h"
#include "platform/ipp/zp_ipp_vector.h"

#include <algorithm>

using Analyzer = ZpSpectralAnalyzerT<float, 1024>;

namespace {

// A transform of n points gives n / 2 bins, so 1024 gives 512. A size of 1 or less gives none, and
// Add and Get then return without touching their buffers.
int BinsFor(int n)
{
    return n > 1 ? n / 2 : 0;
}

} // namespace

// Sliding average: bins hold the running sum of the last `filled` spectra of the ring.
class Analyzer::BlockProcessorAverage : public Analyzer::BlockProcessor
{
public:
    // Rebuilds only when the bin count or the ring length changes, so a repeated call with the
    // same sizes keeps the average gathered so far. A history below 1 counts as 1.
    void Setup(int history, int n, const double*) override
    {
        const int count = BinsFor(n);
        const int length = std::max(1, history);
        if (GetBinCount() == count && static_cast<int>(mRing.size()) == length)
            return;
        bins.assign(static_cast<std::size_t>(count), 0.0f);
        mRing.assign(static_cast<std::size_t>(length), std::vector<float>(static_cast<std::size_t>(count), 0.0f));
        mIndex = mFilled = 0;
    }
    void SetupFrom(int history, int n, const double* spectraPerSecond, RingStock* stock) override
    {
        const int count = BinsFor(n);
        const auto length = static_cast<std::size_t>(std::max(1, history));
        // The length is at least 1, so a ring that matches it has a front entry to measure.
        if (stock != nullptr && !(GetBinCount() == count && mRing.size() == length))
            for (auto& ring : stock->rings)
                if (ring.size() == length && static_cast<int>(ring.front().size()) == count)
                {
                    // As Setup makes it: zeros of the new length; the old ring leaves with the stock.
                    bins.assign(static_cast<std::size_t>(count), 0.0f);
                    // The swap does not clear anything, so the stocked ring must already hold
                    // zeros: Add subtracts whatever its slot contains from the sum.
                    mRing.swap(ring);
                    mIndex = mFilled = 0;
                    return;
                }
        Setup(history, n, spectraPerSecond);
    }
    void Reset() override
    {
        std::fill(bins.begin(), bins.end(), 0.0f);
        for (auto& entry : mRing)
            std::fill(entry.begin(), entry.end(), 0.0f);
        mIndex = mFilled = 0;
    }
    // Takes the spectrum in the slot out of the sum and puts the new one in, so the cost does not
    // grow with the history. The subtraction must come before the copy that overwrites the slot.
    // With a ring of 3 and the values 1, 2, 3 in a bin, the sum is 6; adding 4 gives 6 - 1 + 4 =
    // 9, and Get returns 3.
    void Add(const float* spectrum, int count) override
    {
        const int m = std::min(count, GetBinCount());
        if (m <= 0 || mRing.empty())
            return;
        float* slot = mRing[static_cast<std::size_t>(mIndex)].data();
        VectorSubtract(bins.data(), slot, m);
        VectorAdd(bins.data(), spectrum, m);
        ippsCopy_32f(spectrum, slot, m);
        mIndex = (mIndex + 1) % static_cast<int>(mRing.size());
        mFilled = std::min(mFilled + 1, static_cast<int>(mRing.size()));
    }
    void Get(float* out, int count) const override
    {
        const int m = std::min(count, GetBinCount());
        if (m <= 0)
            return;
        // Divides by the spectra received, not by the ring length, so the average is right while
        // the ring is still filling. Before the first spectrum the output is the log floor.
        if (mFilled > 0)
            VectorMultiplyScalar(out, bins.data(), m, 1.0f / static_cast<float>(mFilled));
        else
            ippsSet_32f(kLogFloor, out, m);
    }

private:
    std::vector<std::vector<float>> mRing;
    int mFilled = 0;
    // The slot the next Add overwrites; once the ring is full, that is the oldest spectrum.
    int mIndex = 0;
};

// Average of all spectra since the last Reset or change of bin count. Only the sum and the count
// are kept, so the history length is ignored and old spectra keep their full weight.
class Analyzer::BlockProcessorAverageInfinite : public Analyzer::BlockProcessor
{
public:
    void Setup(int, int n, const double*) override
    {
        const int count = BinsFor(n);
        if (GetBinCount() == count)
            return;
        bins.assign(static_cast<std::size_t>(count), 0.0f);
        mCount = 0;
    }
    void Reset() override
    {
        std::fill(bins.begin(), bins.end(), 0.0f);
        mCount = 0;
    }
    void Add(const float* spectrum, int count) override
    {
        const int m = std::min(count, GetBinCount());
        if (m <= 0)
            return;
        VectorAdd(bins.data(), spectrum, m);
        ++mCount;
    }
    void Get(float* out, int count) const override
    {
        const int m = std::min(count, GetBinCount());
        if (m <= 0)
            return;
        if (mCount > 0)
            VectorMultiplyScalar(out, bins.data(), m, static_cast<float>(1.0 / mCount));
        else
            ippsSet_32f(kLogFloor, out, m);
    }

private:
    int mCount = 0;
};

// Holds the highest value of each bin since the last Reset or change of bin count. Get copies the
// bins as they are, so before the first Add it returns kEmptyPeak.
class Analyzer::BlockProcessorMaximumInfinite : public Analyzer::BlockProcessor
{
public:
    void Setup(int, int n, const double*) override
    {
        const int count = BinsFor(n);
        if (GetBinCount() != count)
            bins.assign(static_cast<std::size_t>(count), kEmptyPeak);
    }
    void Reset() override { std::fill(bins.begin(), bins.end(), kEmptyPeak); }
    void Add(const float* spectrum, int count) override
    {
        const int m = std::min(count, GetBinCount());
        if (m > 0)
            ippsMaxEvery_32f_I(spectrum, bins.data(), m);
    }
    void Get(float* out, int count) const override
    {
        const int m = std::min(count, GetBinCount());
        if (m > 0)
            ippsCopy_32f(bins.data(), out, m);
    }
};

// Peak that falls by one log unit per second.
class Analyzer::BlockProcessorMaximum : public Analyzer::BlockProcessorMaximumInfinite
{
public:
    void Setup(int history, int n, const double* spectraPerSecond) override
    {
        BlockProcessorMaximumInfinite::Setup(history, n, spectraPerSecond);
        const double fps = spectraPerSecond != nullptr ? *spectraPerSecond : 0.0;
        // Worked out on each call, even when the bins are kept, so a new spectrum rate takes
        // effect without losing the peaks. At 50 spectra per second each Add lowers the peak by 1
        // / 50 = 0.02. A null or near-zero rate gives 0, and the peaks then hold.
        mFalloff = fps > 1e-9 ? static_cast<float>(-1.0 / fps) : 0.0f;
    }
    void Add(const float* spectrum, int count) override
    {
        const int m = std::min(count, GetBinCount());
        if (m <= 0)
            return;
        // The fall comes before the comparison, so a new peak enters at its full height instead of
        // one step lower.
        VectorAddScalar(bins.data(), m, mFalloff);
        ippsMaxEvery_32f_I(spectrum, bins.data(), m);
    }

private:
    float mFalloff = 0.0f;
};

// Type 0 and unknown numbers give the sliding average, so the result is never null.
std::unique_ptr<Analyzer::BlockProcessor> Analyzer::CreateBlockProcessor(int type)
{
    switch (type)
    {
    case 1:
        return std::make_unique<BlockProcessorAverageInfinite>();
    case 2:
        return std::make_unique<BlockProcessorMaximum>();
    case 3:
        return std::make_unique<BlockProcessorMaximumInfinite>();
    default:
        return std::make_unique<BlockProcessorAverage>();
    }
}
