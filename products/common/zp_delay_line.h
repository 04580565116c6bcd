#pragma once
// Circular single-precision delay lines with fractional reads: a 4-point Catmull-Rom read and a
// 37-tap windowed-sinc read (Kaiser-windowed low-pass, 128 phases, linear between phases), and the
// modulated line that reads a swept offset behind its write position. Resizing keeps the stored
// signal, resampled linearly to the new length. Reads, writes and Process never allocate; Resize
// allocates only when the line grows beyond every length it had before.

#include <cstdint>
#include <memory>

namespace ZpAudioFilters {

// Half of the symmetric interpolation kernel, h(j / 128) for j = 0 .. kSincTableSize - 1: a sinc with
// zero crossings every 1.2026888 samples under a Kaiser window (beta 10.1, ending at 19.25 samples),
// scaled so that the whole kernel sums to 128. The last entry is 0.
inline constexpr int32_t kSincTableSize = 2464;
inline constexpr int32_t kSincPhases = 128;
inline constexpr int32_t kSincTaps = 37;
inline constexpr int32_t kSincHalfTaps = 18;
const double* SincTable();

// The value at window position 18 + fraction (0 <= fraction < 1) of 37 consecutive samples.
float SincKernel(const float* window, double fraction);

// Resamples the first oldLength samples linearly over newLength samples, in place; the buffer holds
// max(oldLength, newLength) samples. Nothing when newLength < 2 or the lengths are equal.
void Stretch(float* samples, int32_t oldLength, int32_t newLength);

template <class T>
class Delay
{
    static_assert(sizeof(T) == sizeof(float), "the lines hold single-precision samples");

public:
    Delay() = default;
    Delay(const Delay&) = delete;
    Delay& operator=(const Delay&) = delete;
    virtual ~Delay() = default;

    int32_t GetLength() const noexcept { return mLength; }
    int32_t GetHead() const noexcept { return mHead; }
    // For bodies that store the samples themselves: where the next write goes (0 .. length - 1).
    void SetHead(int32_t head) noexcept { mHead = head; }
    const T* GetSamples() const noexcept { return mSamples.get(); }
    T* GetSamples() noexcept { return mSamples.get(); }

    // Any index into 0 .. n - 1 (n > 0). The modulated reads ask for indices below twice the
    // length: no division for those.
    static int32_t WrapIndex(int32_t index, int32_t n) noexcept
    {
        if (index >= 0 && index < n)
            return index;
        if (index >= n && index - n < n)
            return index - n;
        int32_t i = index % n;
        return i < 0 ? i + n : i;
    }

    // Largest magnitude stored.
    float GetPeakAbs() const noexcept
    {
        float peak = 0.0f;
        for (int32_t i = 0; i < mLength; i++)
        {
            const float a = mSamples[i] < 0 ? -mSamples[i] : mSamples[i];
            peak = a > peak ? a : peak;
        }
        return peak;
    }

    // Zeroes the content (length and head stay).
    void Clear() noexcept
    {
        for (int32_t i = 0; i < mLength; i++)
            mSamples[i] = 0;
    }

    // Fixed delay of N samples: returns the sample written N samples ago and stores the new one.
    T Process(T sample) noexcept
    {
        T out = mSamples[mHead];
        mSamples[mHead] = sample;
        if (++mHead >= mLength)
            mHead = 0;
        return out;
    }
    // Process over a block: out[i] is what Process(in[i]) returns, in turn (in and out apart;
    // a length of at least 1). The first outputs are the stored samples from the head on, the
    // rest the block's own input a length back; the ring keeps the block's last inputs.
    void ProcessBlock(const T* in, T* out, int32_t count) noexcept
    {
        const int32_t n = mLength;
        const int32_t stored = count < n ? count : n;
        for (int32_t i = 0, j = mHead; i < stored; i++)
        {
            out[i] = mSamples[j];
            j = j + 1 >= n ? 0 : j + 1;
        }
        for (int32_t i = stored; i < count; i++)
            out[i] = in[i - n];
        const int32_t from = count - stored;
        int32_t j = static_cast<int32_t>((mHead + static_cast<int64_t>(from)) % n);
        for (int32_t i = from; i < count; i++)
        {
            mSamples[j] = in[i];
            j = j + 1 >= n ? 0 : j + 1;
        }
        mHead = j;
    }
    void Write(T sample) noexcept
    {
        mSamples[mHead] = sample;
        if (++mHead >= mLength)
            mHead = 0;
    }

    // Catmull-Rom between samples index and index + 1 (index taken modulo N); needs N >= 4.
    T ReadCubic(int32_t index, double fraction) const noexcept
    {
        const int32_t n = mLength;
        int32_t i = Wrap(index);
        const T* s = mSamples.get();
        double xm, x0, x1, x2;
        if (i > 0 && i + 2 < n)
        {
            xm = s[i - 1];
            x0 = s[i];
            x1 = s[i + 1];
            x2 = s[i + 2];
        }
        else
        {
            xm = s[i == 0 ? n - 1 : i - 1];
            x0 = s[i];
            x1 = s[(i + 1) % n];
            x2 = s[(i + 2) % n];
        }
        const double f = static_cast<float>(fraction);
        const double c1 = static_cast<float>(0.5 * (x1 - xm));
        const double c2 = static_cast<float>(2.0 * x1 + xm - 0.5 * (5.0 * x0 + x2));
        const double c3 = static_cast<float>(0.5 * (3.0 * (x0 - x1) - xm + x2));
        return static_cast<T>(x0 + f * (c1 + f * (c2 + f * c3)));
    }

    // Windowed sinc between samples index and index + 1 (index taken modulo N); needs N >= 37.
    T ReadSinc(int32_t index, double fraction) const noexcept
    {
        const int32_t n = mLength;
        const int32_t c = Wrap(index);
        if (c >= kSincHalfTaps && c + kSincHalfTaps < n)
            return static_cast<T>(SincKernel(reinterpret_cast<const float*>(mSamples.get()) + c - kSincHalfTaps, fraction));
        float window[kSincTaps];
        int32_t j = c - kSincHalfTaps + n;
        for (int32_t k = 0; k < kSincTaps; k++, j++)
            window[k] = static_cast<float>(mSamples[j % n]);
        return static_cast<T>(SincKernel(window, fraction));
    }

    // Room for capacity samples, so that no later Resize up to it allocates; the length and the
    // content stay.
    void Reserve(int32_t capacity)
    {
        if (capacity <= mCapacity)
            return;
        std::unique_ptr<T[]> grown(new T[static_cast<size_t>(capacity)]());
        for (int32_t i = 0; i < mLength; i++)
            grown[i] = mSamples[(mHead + i) % mLength];
        mSamples = std::move(grown);
        mCapacity = capacity;
        mHead = 0;
    }

    // Sets the length (at least 1). The ring is unrolled (oldest first, head 0) and its content
    // stretched or compressed over the new length; the same length changes nothing.
    void Resize(int32_t length)
    {
        if (length < 1)
            length = 1;
        if (length == mLength)
            return;
        const int32_t old = mLength;
        if (length > mCapacity)
        {
            std::unique_ptr<T[]> grown(new T[static_cast<size_t>(length)]());
            for (int32_t i = 0; i < old; i++)
                grown[i] = mSamples[(mHead + i) % old];
            mSamples = std::move(grown);
            mCapacity = length;
        }
        else
            Unroll();
        mHead = 0;
        float* p = reinterpret_cast<float*>(mSamples.get());
        for (int32_t i = old; i < length; i++)
            p[i] = 0.0f;
        Stretch(p, old, length);
        mLength = length;
    }

protected:
    int32_t Wrap(int32_t index) const noexcept { return WrapIndex(index, mLength); }

    // Moves the samples so that the oldest is at index 0 (three reversals, no storage).
    void Unroll() noexcept
    {
        if (mHead == 0 || mLength == 0)
            return;
        Reverse(0, mHead);
        Reverse(mHead, mLength);
        Reverse(0, mLength);
        mHead = 0;
    }
    void Reverse(int32_t from, int32_t to) noexcept
    {
        for (--to; from < to; from++, to--)
        {
            T t = mSamples[from];
            mSamples[from] = mSamples[to];
            mSamples[to] = t;
        }
    }

    std::unique_ptr<T[]> mSamples;
    int32_t mCapacity = 0;
    int32_t mLength = 0;
    int32_t mHead = 0;
};

// A line read at a modulated offset behind its write position. The owner sizes it to
// 2 x Center + Margin, so every offset down to -(2 x Center + 1) finds the read's whole support.
template <class T>
class Vibrato : public Delay<T>
{
public:
    static constexpr int32_t kCubicMargin = 5;
    static constexpr int32_t kSincMargin = 39;

    double Center = 0.0;
    double HalfLength = 0.0;
    int32_t Margin = kCubicMargin;
    bool Sinc = false;

    // Read before the current sample is written, a delay of (Margin - Margin / 2) - offset samples:
    // 3 - offset with the cubic margin, 20 - offset with the sinc margin. Offsets are 0 or negative.
    T ReadCubicAt(double offset) const noexcept
    {
        int32_t whole;
        const double fraction = Position(offset, whole);
        return this->ReadCubic(this->mHead + whole, fraction);
    }
    T ReadSincAt(double offset) const noexcept
    {
        int32_t whole;
        const double fraction = Position(offset, whole);
        return this->ReadSinc(this->mHead + whole, fraction);
    }

private:
    double Position(double offset, int32_t& whole) const noexcept
    {
        const double p = static_cast<double>(Margin / 2) + 2.0 * Center + offset;
        whole = static_cast<int32_t>(p);
        return p - whole;
    }
};

// True when each of the first count lines holds only samples below level in magnitude.
template <class Line>
bool AllBelow(const Line* lines, int32_t count, float level) noexcept
{
    for (int32_t c = 0; c < count; c++)
        if (lines[c].GetPeakAbs() >= level)
            return false;
    return true;
}

} // namespace ZpAudioFilters
