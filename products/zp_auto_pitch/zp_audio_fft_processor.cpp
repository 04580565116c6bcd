#include "products/zp_auto_pitch/zp_audio_fft_processor.h"

#include "dsp/kernels/zp_vector_kernels.h"

#include <algorithm>
#include <cstring>

ZpAudioFFTProcessor::ZpAudioFFTProcessor()
{
    std::memset(mInput, 0, sizeof(mInput));
    std::memset(mOutput, 0, sizeof(mOutput));
    std::memset(mSpectrum, 0, sizeof(mSpectrum));
    ApplyFrameSize();
}

void ZpAudioFFTProcessor::SetFrameSize(int32_t frameSize)
{
    if (frameSize < 2 || frameSize > kMaxFrame || (frameSize & (frameSize - 1)) != 0)
        return;
    mFrameSize = frameSize;
    ApplyFrameSize();
}

void ZpAudioFFTProcessor::SetOverlap(int32_t overlap)
{
    mOverlap = std::clamp(overlap, 1, mFrameSize);
}

void ZpAudioFFTProcessor::ApplyFrameSize()
{
    mFFT.SetSize(mFrameSize);
    if (mWindow.GetCount() == mFrameSize && mWindow.GetType() == kZpWindowHann)
        return;
    mWindow.Generate(mFrameSize, kZpWindowHann, false);
    // Called from the constructor too, where the dynamic type is still this class.
    ZpAudioFFTProcessor::Reset();
}

void ZpAudioFFTProcessor::Reset()
{
    std::memset(mInput, 0, sizeof(mInput));
    std::memset(mOutput, 0, sizeof(mOutput));
    mFill = 0;
    mReadPosition = 0;
}

void ZpAudioFFTProcessor::ProcessSpectrum(int32_t, float*)
{
}

void ZpAudioFFTProcessor::ProcessFrame(float* output, int32_t count)
{
    const int32_t n = mFrameSize;
    const int32_t hop = GetHop();
    VectorMultiply(mSpectrum, mInput, mWindow.GetCoefficients(), n);
    mFFT.Forward(mSpectrum);
    VectorAddScalar(mSpectrum, n, 1e-15f);
    ProcessSpectrum(n, mSpectrum);
    FrameProcessed();
    mFFT.Inverse(mSpectrum);
    if (mSynthesisWindow)
        VectorMultiply(mSpectrum, mSpectrum, mWindow.GetCoefficients(), n);
    VectorAdd(mOutput + n, mSpectrum, n);
    // The samples owed before the accumulator moves down by one hop (positions below N are complete).
    std::memcpy(output, mOutput + mReadPosition, static_cast<size_t>(count) * sizeof(float));
    mReadPosition += count - hop;
    // The accumulator moves down by one hop; the input keeps the overlapping part.
    std::memmove(mOutput, mOutput + hop, static_cast<size_t>(2 * n - hop) * sizeof(float));
    std::memset(mOutput + 2 * n - hop, 0, static_cast<size_t>(hop) * sizeof(float));
    std::memmove(mInput, mInput + hop, static_cast<size_t>(n - hop) * sizeof(float));
    mFill = n - hop;
}

void ZpAudioFFTProcessor::Process(float* output, const float* input, int32_t count)
{
    const int32_t n = mFrameSize;
    const int32_t hop = GetHop();
    if (output == nullptr || count <= 0)
        return;
    // The transform is sized by ApplyFrameSize, never here (that would allocate on the audio thread).
    if (input == nullptr || mFFT.GetSize() != n || mWindow.GetCount() != n)
    {
        std::fill_n(output, count, 0.0f);
        return;
    }
    mFFT.normalize = false;
    const float sum = mSynthesisWindow ? mWindow.GetEnergy() : mWindow.GetSum();
    mFFT.gain = sum > 0.0f ? 1.0f / (sum * static_cast<float>(mOverlap)) : 0.0f;
    while (count > 0)
    {
        // Pieces that end at most at the next full frame: each piece's input is taken before its
        // output is written, so in-place calls read every input sample first.
        const int32_t take = std::min(count, n - mFill);
        std::memcpy(mInput + mFill, input, static_cast<size_t>(take) * sizeof(float));
        mFill += take;
        int32_t owed = take;
        float* out = output;
        if (mFill == n)
        {
            const int32_t copied = std::min(hop, owed);
            ProcessFrame(out, copied);
            out += copied;
            owed -= copied;
        }
        if (owed > 0)
        {
            std::memcpy(out, mOutput + mReadPosition, static_cast<size_t>(owed) * sizeof(float));
            mReadPosition += owed;
        }
        input += take;
        output += take;
        count -= take;
    }
}
