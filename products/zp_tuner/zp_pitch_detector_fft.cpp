/*
 * Collects samples into overlapping frames and estimates the frequency of the strongest partial in
 * each. Process fills mInput and calls AnalyseFrame whenever it is full, then keeps the second
 * half for the next frame. The phases that one frame leaves in mPreviousPhase refine the next
 * frame's result, so the first frame after SetSampleRate gives no estimate.
 */
#include "products/zp_tuner/zp_pitch_detector_fft.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

ZpPitchDetectorFFT::ZpPitchDetectorFFT()
    : mInput(kFrame, 0.0f)
    , mWindow(kFrame)
    , mSpectrum(kFrame)
    , mPreviousPhase(kFrame / 2, 0.0f)
{
    for (int i = 0; i < kFrame; i++)
        mWindow[static_cast<size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * kPi * i / kFrame));
    mFFT.SetSize(kFrame);
}

void ZpPitchDetectorFFT::SetSampleRate(int32_t rate)
{
    mRate = rate;
    // Old samples need no clearing, since a frame is analysed only after all of it has been
    // refilled.
    mFill = 0;
    mHavePrevious = false;
    mEstimate.store(0.0, std::memory_order_relaxed);
}

void ZpPitchDetectorFFT::Process(const float* samples, int32_t count)
{
    if (samples == nullptr || mRate <= 0)
        return;
    for (int32_t i = 0; i < count;)
    {
        // At least 1, because mFill is below kFrame whenever the loop starts.
        const int32_t n = std::min(count - i, kFrame - mFill);
        std::copy_n(samples + i, n, mInput.begin() + mFill);
        mFill += n;
        i += n;
        if (mFill == kFrame)
        {
            AnalyseFrame();
            std::copy(mInput.begin() + kHop, mInput.end(), mInput.begin());
            mFill = kFrame - kHop;
        }
    }
}

void ZpPitchDetectorFFT::AnalyseFrame()
{
    for (int i = 0; i < kFrame; i++)
    {
        const float v = mInput[static_cast<size_t>(i)] * mWindow[static_cast<size_t>(i)];
        // A single NaN would spread through the transform into every bin.
        mSpectrum[static_cast<size_t>(i)] = std::isfinite(v) ? v : 0.0f;
    }
    mFFT.Forward(mSpectrum.data());
    const double binWidth = static_cast<double>(mRate) / kFrame;
    // One bin of margin on each side: at 48000 Hz a bin is 11.71875 Hz wide, which gives bins 4 to
    // 171.
    const int first = std::max(1, static_cast<int>(std::ceil(50.0 / binWidth)) - 1);
    const int last = std::min(kFrame / 2 - 1, static_cast<int>(2000.0 / binWidth) + 1);
    int best = -1;
    // Power at or below this floor leaves best at -1, so silence keeps the last estimate.
    float bestPower = 1e-12f;
    for (int k = first; k <= last; k++)
    {
        const float re = mSpectrum[static_cast<size_t>(2 * k)], im = mSpectrum[static_cast<size_t>(2 * k + 1)];
        const float power = re * re + im * im;
        if (power > bestPower)
        {
            bestPower = power;
            best = k;
        }
    }
    if (best > 0 && mHavePrevious)
    {
        const float re = mSpectrum[static_cast<size_t>(2 * best)], im = mSpectrum[static_cast<size_t>(2 * best + 1)];
        // The advance over one hop beyond that of the bin's centre, wrapped to -pi..pi.
        double d = std::atan2(im, re) - mPreviousPhase[static_cast<size_t>(best)] - 2.0 * kPi * best * kHop / kFrame;
        d -= 2.0 * kPi * std::floor((d + kPi) / (2.0 * kPi));
        // The hop is half a frame, so d / pi is the distance from the bin's centre in bins. For
        // 440 Hz at 48000 Hz, bin 38 with d of about -1.424 gives 37.547 bins, which is 440 Hz.
        const double frequency = (best + d * kFrame / (2.0 * kPi * kHop)) * binWidth;
        if (frequency >= 50.0 && frequency <= 2000.0)
            mEstimate.store(frequency, std::memory_order_relaxed);
    }
    // Stored for the whole range, as the next frame's strongest bin may be another one, and only
    // after the old phases were used above.
    for (int k = first; k <= last; k++)
        mPreviousPhase[static_cast<size_t>(k)] =
            std::atan2(mSpectrum[static_cast<size_t>(2 * k + 1)], mSpectrum[static_cast<size_t>(2 * k)]);
    mHavePrevious = true;
}
