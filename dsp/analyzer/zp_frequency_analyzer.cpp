/*
 * Turns blocks of audio into a smoothed spectrum on a fixed set of display points. Setup chooses
 * the decimation, transform size, window and frequency maps that analyses share, and
 * ConfigureAnalysis must follow it; until the sizes agree, feeding does nothing and reading gives
 * zeros. Fed samples are decimated, collected into overlapping frames, transformed to magnitudes
 * and handed to the block processors, while in super-resolution each level also feeds the next at
 * half the rate. GetSpectrum reads the processors, maps bins to points and blends the levels.
 * Feeding, configuring and reading one analysis take turns on its lock.
 */
#include "dsp/analyzer/zp_frequency_analyzer.h"

#include "core/zp_exception.h"
#include "dsp/kernels/zp_vector_kernels.h"
#include "platform/ipp/zp_ipp_fft.h"
#include "platform/ipp/zp_ipp_vector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

using Analyzer = ZpSpectralAnalyzerT<float, 1024>;

namespace {

constexpr double kLog10MinFrequency = 1.3010299956639813; // log10 20
constexpr int kMinSize = 256;
// Longest ring of the sliding average, in floats over all its entries.
constexpr int kMaxRingFloats = 1 << 22;
constexpr int kMaxHistory = 4096;
// Least hop between frames, as a fraction of the FFT size.
constexpr double kMaxOverlapFraction = 1.0 - 1.0 / 32.0;

// Rounds up to a power of two, from 256 to the largest supported size: 3000 gives 4096, and zero
// or a negative n gives 256.
int PowerOfTwoSize(int n)
{
    int size = kMinSize;
    while (size < n && size < Analyzer::kMaxSize)
        size *= 2;
    return size;
}

// The host rate that Setup takes (an unusable one reads 44100) and the decimation to at most
// 50 kHz for it.
int Decimation(double& hostRate)
{
    // Tested first because a NaN would pass both range comparisons below.
    hostRate = std::isfinite(hostRate) ? hostRate : 44100.0;
    if (hostRate < 1000.0 || hostRate > 4000000.0)
        hostRate = 44100.0;
    int d = 1;
    if (hostRate > 100000.0)
    {
        // The quotient is rounded up to a power of two, then halved if the rate would drop below
        // 50 kHz: 192000 gives 3, then 4, and as 48000 is too low, 2.
        d = static_cast<int>(hostRate) / 50000;
        if (d > 2)
        {
            int p = 1;
            while (p < d)
                p *= 2;
            d = p;
        }
        if (hostRate / d < 50000.0)
            d /= 2;
        d = std::max(d, 1);
    }
    return d;
}

// A level's length of the sliding average, in spectra.
int History(double levelFps, double averageLength, int n)
{
    // Long transforms get fewer entries: the limit is 2048 for n = 4096 but 512 for 16384.
    // Clamping as a double keeps a huge product from overflowing the cast.
    const double frames = std::floor(levelFps * averageLength);
    const int ringLimit = std::min(kMaxHistory, kMaxRingFloats / (n / 2));
    return static_cast<int>(std::clamp(frames, 1.0, static_cast<double>(ringLimit)));
}

// Natural logarithm of positive normal floats (the magnitudes after their 1e-10 floor), in a loop
// the compiler vectorises: x = 2^e m with m in [sqrt(1/2), sqrt(2)), ln m = 2 atanh((m-1)/(m+1))
// by its series to t^9 (|t| < 0.172, error below 1e-9 relative).
void LogPositive(float* x, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const uint32_t bits = std::bit_cast<uint32_t>(x[i]);
        const uint32_t mantissa = (bits & 0x007FFFFFu) | 0x3F800000u;
        // A mantissa above sqrt(2) is halved and its exponent raised, which keeps t small: 1.5
        // becomes 0.75 with e = 1, so the result is 0.6931 - 0.2877 = 0.4055.
        const bool high = mantissa > 0x3FB504F3u; // above sqrt(2)
        const float m = std::bit_cast<float>(high ? mantissa - 0x00800000u : mantissa);
        const float e = static_cast<float>(static_cast<int>(bits >> 23) - (high ? 126 : 127));
        const float t = (m - 1.0f) / (m + 1.0f);
        const float t2 = t * t;
        const float series =
            t * (2.0f + t2 * (0.6666666667f + t2 * (0.4f + t2 * (0.2857142857f + t2 * 0.2222222222f))));
        x[i] = e * 0.6931471806f + series;
    }
}

double Finite(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

// ---------------------------------------------------------------- ZpRealFFT

ZpRealFFT::~ZpRealFFT()
{
    if (mSpec != nullptr)
        ippsFFTFree_R_32f(mSpec);
}

void ZpRealFFT::SetSize(int n)
{
    if (n == mSize)
        return;
    int order = 0;
    while ((1 << order) < n && order < 20)
        ++order;
    // A bad size throws before the old transform is freed, so that one stays usable: 1000 stops at
    // order 10, and 1024 is not 1000.
    if (n < 2 || (1 << order) != n)
        throw ZpException("Invalid FFT size.");
    if (mSpec != nullptr)
        ippsFFTFree_R_32f(mSpec);
    // Cleared before the new allocation so that a failure leaves no dangling pointer for the
    // destructor, and a later call with the former size does not return early.
    mSpec = nullptr;
    mSize = 0;
    if (ippsFFTInitAlloc_R_32f(&mSpec, order, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast) != ippStsNoErr || mSpec == nullptr)
        throw ZpException("Out of memory.");
    int bytes = 0;
    ippsFFTGetBufSize_R_32f(mSpec, &bytes);
    mBuffer.assign(static_cast<std::size_t>(std::max(bytes, 1)), 0);
    mOrder = order;
    mSize = n;
    mInverseSize = 1.0f / static_cast<float>(n);
}

// The result overwrites data in the library's Perm order, on which Transform relies: bin 0, bin
// n/2, then real and imaginary pairs from index 2.
void ZpRealFFT::Forward(float* data)
{
    if (mSpec != nullptr)
        ippsFFTFwd_RToPerm_32f_I(data, mSpec, mBuffer.data());
}

void ZpRealFFT::Inverse(float* data)
{
    if (mSpec == nullptr)
        return;
    ippsFFTInv_PermToR_32f_I(data, mSpec, mBuffer.data());
    const float factor = normalize ? gain * mInverseSize : gain;
    if (std::abs(factor - 1.0f) > 1e-20f)
        ippsMulC_32f_I(factor, data, mSize);
}

// ---------------------------------------------------------------- FrequencyMap

void Analyzer::FrequencyMap::Setup(int n, double mapRate, double low, double high, int pointCount)
{
    const int m = std::clamp(pointCount, 0, kPoints);
    // Points sit in the middle of equal steps in log frequency: 1024 points from 20 to 20000 Hz
    // start at about 20.07 Hz.
    const double step = m > 0 ? (std::log10(high) - std::log10(low)) / m : 0.0;
    float points[kPoints];
    for (int k = 0; k < m; ++k)
        points[k] = static_cast<float>(std::pow(10.0, std::log10(low) + (k + 0.5) * step));
    fMin = low;
    fMax = high;
    SetupPoints(n, mapRate, points, m);
}

void Analyzer::FrequencyMap::SetupPoints(int n, double mapRate, const float* points, int pointCount)
{
    count = std::clamp(pointCount, 0, kPoints);
    fftSize = std::max(n, 2);
    rate = mapRate > 0.0 ? mapRate : 44100.0;
    const int half = fftSize / 2;
    const double nyquist = rate / 2.0;
    const double perHz = fftSize / rate;
    validCount = 0;
    for (int k = 0; k < count; ++k)
    {
        frequency[k] = points[k];
        const double hz = frequency[k];
        // Frequencies must ascend: the last point below Nyquist sets the count, and all points
        // before it are taken as valid.
        if (hz < nyquist)
            validCount = k + 1;
        binPosition[k] = static_cast<float>(std::min(perHz * hz, static_cast<double>(half - 1)));
    }
    // Points closer than one bin to their predecessor interpolate; from the first one further apart
    // on, each point takes the maximum of the bins nearer to it than to its neighbours.
    mFirstBand = validCount;
    // For 1024 points from 20 to 20000 Hz and 4096 samples at 48000 Hz, the switch comes near 1.74
    // kHz. If no gap exceeds one bin, every valid point interpolates.
    for (int k = 1; k < validCount; ++k)
        if (binPosition[k] - binPosition[k - 1] > 1.0f)
        {
            mFirstBand = k;
            break;
        }
    // One step past the last valid point closes its band, mirroring the half distance to its
    // predecessor: points at bins 200 and 202 close at 203.
    for (int k = mFirstBand; k <= validCount && k > 0; ++k)
    {
        const double previous = binPosition[k - 1];
        double edge;
        if (k < validCount)
            edge = 0.5 * (previous + static_cast<double>(binPosition[k]));
        else
            edge = previous + 0.5 * (previous - static_cast<double>(binPosition[k >= 2 ? k - 2 : 0]));
        // Rounding up gives the first bin at or above the edge. A band ends where the next one
        // starts, so neighbours neither share a bin nor leave one out.
        mBandStart[k] = static_cast<int>(std::clamp(std::ceil(edge), 0.0, static_cast<double>(half)));
    }
}

void Analyzer::FrequencyMap::MapSpectrum(const float* src, float* dst) const
{
    const int half = fftSize / 2;
    for (int k = 0; k < mFirstBand; ++k)
    {
        const int j = static_cast<int>(binPosition[k]);
        const float f = binPosition[k] - static_cast<float>(j);
        // A geometric blend, linear in decibels: bins of 1 and 16 with f = 0.25 give 2. It needs
        // values that are not negative.
        if (j + 1 < half)
            dst[k] = std::pow(src[j + 1], f) * std::pow(src[j], 1.0f - f);
        else
            dst[k] = src[std::min(j, half - 1)];
    }
    for (int k = mFirstBand; k < validCount; ++k)
    {
        const int lo = mBandStart[k];
        const int hi = mBandStart[k + 1];
        // A band is empty when its edges coincide, as happens for points capped to the last bin;
        // the point then reads the bin it lies in.
        if (hi > lo)
        {
            float peak = src[lo];
            for (int j = lo + 1; j < hi; ++j)
                peak = std::max(peak, src[j]);
            dst[k] = peak;
        }
        else
            dst[k] = src[std::min(static_cast<int>(binPosition[k]), half - 1)];
    }
    for (int k = validCount; k < count; ++k)
        dst[k] = 0.0f;
}

// ---------------------------------------------------------------- Analysis

Analyzer::Analysis::Analysis() = default;
Analyzer::Analysis::~Analysis() = default;

bool Analyzer::Analysis::HasProcessor(int level, int type) const
{
    return level >= 0 && level < kLevels && type >= 0 && type < kTypes &&
           mLevels[level].processors[type] != nullptr;
}

// ---------------------------------------------------------------- engine

Analyzer::ZpSpectralAnalyzerT()
{
    mWindow.SetKaiserAttenuation(170.0);
}

Analyzer::~ZpSpectralAnalyzerT() = default;

void Analyzer::Setup(double hostRate, int n, int maxFrequency)
{
    const int d = Decimation(hostRate);
    mHostRate = hostRate;
    if (hostRate > 100000.0)
        ZpBiquadCascade3::DesignLowPass(mDecimationFilter, 24900.0f, static_cast<float>(hostRate));
    mDecimation = d;
    mSampleRate = hostRate / d;
    // Each super-resolution level is low-passed at 0.2 of its rate before every second sample is
    // kept; the design depends only on that ratio, so one serves every level.
    ZpBiquadCascade3::DesignLowPass(mLevelFilter, 0.2f * static_cast<float>(mSampleRate), static_cast<float>(mSampleRate));

    const int size = PowerOfTwoSize(n);
    mFFT.SetSize(size);
    if (mWindow.GetSize() != size)
        mWindow.Generate(size, kZpWindowHann, false);
    // Dividing by the window's sum cancels both the window and the undivided transform: a constant
    // input of 1 reads 1 at bin 0.
    mWindowCorrection = mWindow.GetSum() > 0.0f ? 1.0f / mWindow.GetSum() : 1.0f;

    // The display always spans 20 Hz to 20 kHz (or the lower maximum asked for); points above the
    // Nyquist frequency of the analysis read 0.
    const double top = maxFrequency > 20 && maxFrequency < 20000 ? maxFrequency : 20000.0;
    // The maps depend on these three alone and take the longest here: an editor that opens, or a
    // setting that changes, sets the engine up again under its owner's lock, which blocks wait for.
    if (size == mMainMap.fftSize && mSampleRate == mMainMap.rate && top == mMainMap.fMax)
        return;
    // The main map comes first because each level map takes its slice of frequencies from it, at a
    // rate that halves per level.
    mMainMap.Setup(size, mSampleRate, 20.0, top, kPoints);
    for (int i = 0; i < kLevels; ++i)
        mLevelMaps[i].SetupPoints(size, mSampleRate / (1 << i), mMainMap.frequency + kLevelStart[i],
                                  kLevelEnd[i] - kLevelStart[i] + 1);
}

void Analyzer::PrepareRings(RingStock& stock, double hostRate, int n, const AnalysisConfig& c)
{
    if (!c.processorEnabled[0])
        return;
    const int d = Decimation(hostRate);
    n = PowerOfTwoSize(n);
    const double fraction = std::clamp(Finite(c.overlapFraction, 0.5), 0.0, kMaxOverlapFraction);
    // Must follow the same arithmetic as ConfigureAnalysis, or the rings would not have the
    // lengths asked for there. With n = 4096, a fraction of 0.75 and a rate of 48000, the hop is
    // 1024 and fps 46.875, so an average length of 0.1 gives 4 spectra.
    const int hop = n - (static_cast<int>(n * fraction) & ~3);
    const double fps = hostRate / d / hop;
    const double averageLength = std::clamp(Finite(c.averageLength, 0.1), 0.0, 3600.0);
    const int levels = c.superResolution ? kLevels : 1;
    for (int i = 0; i < levels; ++i)
        stock.rings.emplace_back(static_cast<std::size_t>(History(fps / (1 << i), averageLength, n)),
                                 std::vector<float>(static_cast<std::size_t>(n / 2), 0.0f));
}

void Analyzer::ConfigureAnalysis(Analysis& a, const AnalysisConfig& c, RingStock* stock)
{
    ZpLockGuard guard(a.lock);
    const int n = mFFT.GetSize();
    if (n <= 0)
        return;
    const double fraction = std::clamp(Finite(c.overlapFraction, 0.5), 0.0, kMaxOverlapFraction);
    a.averageLength = std::clamp(Finite(c.averageLength, 0.1), 0.0, 3600.0);
    // A multiple of 4: 0.9 of 4096 becomes 3684, not 3686. The limit of 31/32 leaves at least n/32
    // new samples per frame, so the hop is never zero.
    a.overlapSamples = static_cast<int>(n * fraction) & ~3;
    a.superResolution = c.superResolution;
    a.logMagnitudes = c.logMagnitudes;
    if (a.mSize != n)
    {
        a.mWork.assign(static_cast<std::size_t>(n), 0.0f);
        a.mScratch.assign(static_cast<std::size_t>(n), 0.0f);
        a.mReadout.assign(static_cast<std::size_t>(n / 2), 0.0f);
        a.mDeharmonize.assign(static_cast<std::size_t>(n / 2), 0.0f);
        a.mSize = n;
    }
    // The filter states get their library objects here, not on the audio thread.
    for (int s = 0; s < 3; ++s)
    {
        if (mDecimation > 1)
            a.mDecimationState[s].SynchronizeFloat(mDecimationFilter[s]);
        for (auto& level : a.mLevels)
            level.down[s].SynchronizeFloat(mLevelFilter[s]);
    }
    // A phase left over from a larger decimation would break the index in FeedAnalysis: with d = 2
    // and phase 3, (d - phase) % d is -1.
    a.mDecimationPhase = 0;

    const int hop = n - a.overlapSamples;
    const double fps = mSampleRate / hop;
    const int levels = a.superResolution ? kLevels : 1;
    for (int t = 0; t < kTypes; ++t)
        for (int i = 0; i < levels; ++i)
        {
            auto& slot = a.mLevels[i].processors[t];
            if (!c.processorEnabled[t])
                slot.reset();
            else if (slot == nullptr)
                slot = CreateBlockProcessor(t);
        }
    for (int i = 0; i < levels; ++i)
    {
        // Each level gets half the samples of the one before, so half the frames; a shorter
        // history then covers about the same time.
        const double levelFps = fps / (1 << i);
        SetupLevel(a, i, History(levelFps, a.averageLength, n), levelFps, stock);
    }
    for (int i = levels; i < kLevels; ++i)
    {
        Analysis::Level& level = a.mLevels[i];
        // Swapping gives the memory back, where clear would keep it. AppendToLevel ignores a level
        // whose frame is empty.
        std::vector<float>().swap(level.frame);
        std::vector<float>().swap(level.magnitudes);
        std::vector<float>().swap(level.carry);
        level.fill = 0;
        for (auto& p : level.processors)
            p.reset();
    }
}

void Analyzer::SetupLevel(Analysis& a, int i, int history, double fps, RingStock* stock)
{
    const int n = a.mSize;
    Analysis::Level& level = a.mLevels[i];
    level.frame.assign(static_cast<std::size_t>(n), 0.0f);
    level.magnitudes.assign(static_cast<std::size_t>(n / 2), kLogFloor);
    level.carry.assign(static_cast<std::size_t>(n), 0.0f);
    level.fill = 0;
    level.downPhase = 0;
    for (auto& p : level.processors)
        if (p != nullptr)
            p->SetupFrom(history, n, &fps, stock);
}

void Analyzer::FeedAnalysis(Analysis& a, const float* samples, int count)
{
    ZpLockGuard guard(a.lock);
    const int n = a.mSize;
    if (n <= 0 || n != mFFT.GetSize() || samples == nullptr || count <= 0)
        return;
    if (mDecimation <= 1)
    {
        AppendToLevel(a, 0, samples, count);
        return;
    }
    // Filtered in chunks of the scratch; the phase of the kept samples runs on across blocks.
    const int d = mDecimation;
    while (count > 0)
    {
        const int chunk = std::min(count, n);
        float* scratch = a.mScratch.data();
        ZpBiquadCascade3::Process(mDecimationFilter, a.mDecimationState, samples, scratch, chunk);
        int kept = 0;
        int phase = a.mDecimationPhase;
        // With d = 4 and phase 3, a chunk of 10 keeps samples 1, 5 and 9 and leaves phase 1, so
        // the next chunk starts at 3, four after the last.
        for (int i = (d - phase) % d; i < chunk; i += d)
            scratch[kept++] = scratch[i];
        a.mDecimationPhase = (phase + chunk) % d;
        AppendToLevel(a, 0, scratch, kept);
        samples += chunk;
        count -= chunk;
    }
}

void Analyzer::FeedSilence(Analysis& a, int count)
{
    ZpLockGuard guard(a.lock);
    const int n = a.mSize;
    if (n <= 0 || n != mFFT.GetSize() || count <= 0)
        return;
    const int d = std::max(mDecimation, 1);
    // As many samples as decimating count samples would keep.
    const int phase = a.mDecimationPhase;
    const int first = (d - phase) % d;
    // Matches the loop in FeedAnalysis without filtering: d = 4, phase 3 and count 10 give first =
    // 1 and 3 kept samples.
    int kept = count > first ? 1 + (count - 1 - first) / d : 0;
    a.mDecimationPhase = static_cast<int>((phase + static_cast<long long>(count)) % d);
    std::fill(a.mScratch.begin(), a.mScratch.end(), 0.0f);
    while (kept > 0)
    {
        const int chunk = std::min(kept, n);
        AppendToLevel(a, 0, a.mScratch.data(), chunk);
        kept -= chunk;
    }
}

void Analyzer::AppendToLevel(Analysis& a, int level, const float* samples, int count)
{
    Analysis::Level& l = a.mLevels[level];
    const int n = a.mSize;
    if (static_cast<int>(l.frame.size()) != n)
        return;
    while (count > 0)
    {
        // At least 1, because AnalyzeFrame sets fill back to the overlap, which is less than n.
        // With n = 4096 and an overlap of 3072, 10000 samples into an empty frame give 6 analyses
        // and leave fill at 3856.
        const int take = std::min(count, n - l.fill);
        ippsCopy_32f(samples, l.frame.data() + l.fill, take);
        l.fill += take;
        samples += take;
        count -= take;
        if (l.fill >= n)
            AnalyzeFrame(a, level);
    }
}

void Analyzer::AnalyzeFrame(Analysis& a, int level)
{
    Analysis::Level& l = a.mLevels[level];
    const int n = a.mSize;
    const int overlap = a.overlapSamples;
    if (a.superResolution && level < kLevels - 1)
    {
        // The new part of the frame, low-passed, then every second sample (the phase runs on from
        // frame to frame) goes to the next level.
        float* carry = l.carry.data();
        // Sending the overlap too would feed the same audio to the next level repeatedly.
        const int fresh = n - overlap;
        ZpBiquadCascade3::Process(mLevelFilter, l.down, l.frame.data() + overlap, carry, fresh);
        int kept = 0;
        for (int i = l.downPhase; i < fresh; i += 2)
            carry[kept++] = carry[i];
        l.downPhase = (l.downPhase + fresh) & 1;
        // Deeper levels finish first, so listeners at level 0 are told after every level has taken
        // its share.
        AppendToLevel(a, level + 1, carry, kept);
    }
    Transform(a, level);
    for (auto& p : l.processors)
        if (p != nullptr)
            p->Add(l.magnitudes.data(), n / 2);
    // The tail moves only after filtering and transforming have read the frame. The ranges overlap
    // once more than half is kept, hence a move and not a copy.
    if (overlap > 0)
        ippsMove_32f(l.frame.data() + n - overlap, l.frame.data(), overlap);
    l.fill = overlap;
    // Listeners run on the feeding thread while a.lock is held, so slow work there holds up
    // readers.
    if (level == 0)
        for (Listener* listener : a.listeners)
            listener->OnSpectrum(a);
}

void Analyzer::Transform(Analysis& a, int level)
{
    Analysis::Level& l = a.mLevels[level];
    const int n = a.mSize;
    float* work = a.mWork.data();
    VectorMultiply(work, l.frame.data(), mWindow.GetCoefficients(), n);
    mFFT.Forward(work);
    VectorAddScalar(work, n, 1e-15f);
    // Index 1 holds the n/2 bin, which is dropped, so n/2 magnitudes remain.
    work[1] = 0.0f;
    float* magnitudes = l.magnitudes.data();
    magnitudes[0] = std::abs(work[0]);
    ippsMagnitude_32fc(reinterpret_cast<const Ipp32fc*>(work + 2), magnitudes + 1, n / 2 - 1);
    VectorScale(magnitudes, n / 2, mWindowCorrection);
    if (a.logMagnitudes)
    {
        // The floor must precede LogPositive, which cannot take zero; 1e-10 becomes about -23.03.
        ippsThreshold_LT_32f_I(magnitudes, n / 2, 1e-10f);
        LogPositive(magnitudes, n / 2);
    }
}

void Analyzer::GetSpectrum(Analysis& a, float* out, int type, double deharmonize)
{
    ZpLockGuard guard(a.lock);
    const int n = a.mSize;
    const int half = n / 2;
    const int levels = a.superResolution ? kLevels : 1;
    bool ready = n > 0 && n == mFFT.GetSize() && type >= 0 && type < kTypes;
    for (int i = 0; ready && i < levels; ++i)
        ready = a.mLevels[i].processors[type] != nullptr;
    if (!ready)
    {
        ippsZero_32f(out, kPoints);
        return;
    }
    float* readout = a.mReadout.data();
    if (levels == 1)
    {
        a.mLevels[0].processors[type]->Get(readout, half);
        if (a.logMagnitudes)
            ippsExp_32f_I(readout, half);
        Deharmonize(readout, a.mDeharmonize.data(), half, deharmonize);
        mMainMap.MapSpectrum(readout, out);
        return;
    }
    ippsZero_32f(out, kPoints);
    float* local = a.mLocal;
    for (int i = 0; i < kLevels; ++i)
    {
        a.mLevels[i].processors[type]->Get(readout, half);
        if (a.logMagnitudes)
            ippsExp_32f_I(readout, half);
        Deharmonize(readout, a.mDeharmonize.data(), half, deharmonize);
        ippsZero_32f(local, kPoints);
        mLevelMaps[i].MapSpectrum(readout, local + kLevelStart[i]);
        // Keeps the logarithm finite, also for points past the level's Nyquist frequency, which
        // the map sets to 0.
        ippsThreshold_LT_32f_I(local, kPoints, 1e-10f);
        ippsLn_32f_I(local, kPoints);
        CrossfadeLevel(i, local);
        const int start = kLevelStart[i];
        VectorAdd(out + start, local + start, kLevelEnd[i] - start + 1);
    }
    // Adding weighted logarithms makes a weighted geometric mean: 0.1 and 0.4 at half weight each
    // give 0.2.
    ippsExp_32f_I(out, kPoints);
}

void Analyzer::CrossfadeLevel(int i, float* buffer)
{
    const int* f = kFadePoints;
    if (i < kLevels - 1)
    {
        // Level i rises over the points where level i + 1 falls, so their weights sum to 1: with m
        // = 4 they are 0, 0.25, 0.5, 0.75 and 1, 0.75, 0.5, 0.25.
        const int m = f[i + 1] - f[i + 2] + 1;
        VectorMultiplyRamp(buffer + f[i + 2], buffer + f[i + 2], m, 0.0f, 1.0f / static_cast<float>(m));
    }
    if (i >= 1)
    {
        const int m = f[i] - f[i + 1] + 1;
        VectorMultiplyRamp(buffer + f[i + 1], buffer + f[i + 1], m, 1.0f, -1.0f / static_cast<float>(m));
    }
}

// Resets the processors alone: frames, fill counts and filter histories carry on, so the next
// frame can still contain earlier samples.
void Analyzer::ResetAnalysis(Analysis& a)
{
    ZpLockGuard guard(a.lock);
    for (auto& level : a.mLevels)
        for (auto& p : level.processors)
            if (p != nullptr)
                p->Reset();
}

void Analyzer::Deharmonize(float* x, float* s, int count, double amount)
{
    if (!(amount > 1e-10) || count < 2)
        return;
    amount = std::min(amount, 1.0);
    float before = 0.0f;
    ippsMax_32f(x, count, &before);
    if (!(before > 1e-5f))
        return;
    // The factors are read from this copy, since x changes with every pass.
    ippsCopy_32f(x, s, count);
    // The share that stays whatever the copy holds: an amount of 0.1 gives 0.9^16, about 0.185,
    // and 1 gives 0.
    const float e = static_cast<float>(std::pow(1.0 - amount, 16.0));
    const float f = 1.0f - e;
    for (int h = 2; h <= 4; ++h)
    {
        x[0] *= e;
        int j = 1;
        for (int k = 1; k < count; k += h, ++j)
            x[j] *= e + f * s[k];
        for (; j < count; ++j)
            x[j] *= e;
    }
    float after = 0.0f;
    ippsMax_32f(x, count, &after);
    // Brings the loudest bin back to its former level: 0.5 before and 0.1 after scale by 5.
    if (after > 1e-20f)
        VectorScale(x, count, before / after);
}

int Analyzer::FindPeaks(const float* d, int peaks[kMaxPeaks])
{
    float top = 0.0f;
    ippsMax_32f(d, kPoints, &top);
    if (!(top > 1e-10f))
        return 0;
    // As amplitudes, only points within 20 dB of the highest count.
    const float threshold = 0.1f * top;
    int found = 0;
    for (int k = 2; k < kPoints - 2; ++k)
    {
        const float v = d[k];
        // The comparisons are strict, so a plateau of equal values gives no peak; the loop's
        // limits keep all four neighbours inside the array.
        if (!(v > threshold && v > d[k - 2] && v > d[k - 1] && v > d[k + 1] && v > d[k + 2]))
            continue;
        // Insert into the list of the loudest, which stays sorted.
        int at = found < kMaxPeaks ? found : kMaxPeaks;
        // With 0.9 and 0.5 listed, 0.7 stops at slot 1 and pushes 0.5 down. Equal heights keep the
        // lower index first.
        while (at > 0 && d[peaks[at - 1]] < v)
            --at;
        if (at >= kMaxPeaks)
            continue;
        const int last = std::min(found, kMaxPeaks - 1);
        for (int i = last; i > at; --i)
            peaks[i] = peaks[i - 1];
        peaks[at] = k;
        found = std::min(found + 1, kMaxPeaks);
    }
    return found;
}
