#include "products/zp_auto_pitch/zp_auto_pitch_effect.h"
#include "products/zp_auto_pitch/zp_auto_pitch_envelope_sse2.h"
#include "products/zp_auto_pitch/zp_auto_pitch_regions_sse2.h"
#include "products/zp_auto_pitch/zp_auto_pitch_shift_sse2.h"

#include "core/zp_display_text.h"
#include "core/zp_formatter.h"
#include "core/zp_library.h"
#include "io/zp_xml_item.h"
#include "platform/ipp/zp_ipp_vector.h"
#include "products/common/zp_channel_loop.h"
#include "products/common/zp_pitch_detector_sse2.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTiny = 1e-50;

const char* const kPitchClassNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Scale types at root C: Chromatic, Major, Minor, Pentatonic.
constexpr bool kScales[4][12] = {
    {true, true, true, true, true, true, true, true, true, true, true, true},
    {true, false, true, false, true, true, false, true, false, true, false, true},
    {true, false, true, true, false, true, false, true, true, false, true, false},
    {true, false, true, false, true, false, false, true, false, true, false, false},
};

const char* const kAutoTuneHelp = "<name>Auto-tune panel</name> contains parameters controlling the auto-tuning "
                                  "algorithm. Most of them affect the naturality of the output.";
const char* const kDetuneHelp = "<name>Detune</name> defines global pitch change in cents of a semitone.";
const char* const kSpeedHelp =
    "<name>Speed</name> defines how quickly the plugin adjusts, when a note has been changed. Higher speed makes "
    "the results immediately in tune, but can cause less natural results.";
const char* const kDepthHelp =
    "<name>Depth</name> defines how accurate the output should be. With 100% depth the output usually sounds "
    "\"machine-like\", exactly in tune. With lower depth the plugin tolerates more deviations.";
const char* const kEffectsHelp =
    "<name>Effects panel</name> contains additional parameters that affect resulting sound.";
const char* const kDryWetHelp =
    "<name>Dry/wet</name> defines amount of the dry & wet signals. Note that if you don't apply any global pitch "
    "shifting and leave C0 key enabled, than the C0 will basically contain the dry signal.";
const char* const kWidthHelp =
    "<name>Width</name> defines pitch difference between channels. This can generally be used to perform some "
    "kind of stereo expansion or make the track sound like it has been recorded twice and panned hard left and "
    "hard right.";
const char* const kKeepFormantsHelp =
    "<name>Keep formants</name> makes the vocoder algorithm try to smaller the altering of the spectral envelope. "
    "When a voice is shifted, its formants, the resonances of the throat and the mouth, move with it, and the "
    "voice sounds smaller or larger than it is. The resonances of a real voice stay where they are, more or less "
    "whatever note is sung by the singer. Keeping formats tries to approximate these physical laws.";
const char* const kFormantShiftHelp =
    "<name>Formant shift</name> lets you manually alter the formant information, which generally results in no "
    "pitch shifting, but creating the mickey-mouse effect for example.";

using Plugin = ZpAutoPitchAudioEffectPlugin;

// "{0.02}% wet, {1.02}% dry": wet min(1, v), dry min(1, 2 - |v|).
// Dry/wet is typed in percent, as it is shown.
bool ReadDryWetText(const ZpEffectParameter&, const ZpString& text, double* value, void*)
{
    return ZpParsePercentsText(text, value);
}

ZpString DryWetText(const ZpEffectParameter&, double value, void*)
{
    ZpFormatter formatter(ZpString("{0.02}% wet, {1.02}% dry"));
    formatter.AddReal(std::min(1.0, value) * 100.0);
    formatter.AddReal(std::min(1.0, 2.0 - std::abs(value)) * 100.0);
    return formatter.GetText();
}

// The angle wrapped by whole turns into [-pi, pi] (integer division truncating toward zero):
// a = (1 - trunc(-|phi| / pi)) / 2, phi - 2 pi a for phi > 0 and phi + 2 pi a otherwise (-phi / pi
// and phi / pi of the two cases are both -|phi| / pi). A select, not a branch: the sign is random
// from region to region.
double WrapPhase(double phi)
{
    const int64_t a = (1 - static_cast<int64_t>(-std::abs(phi) / kPi)) / 2;
    const double turns = 2.0 * kPi * static_cast<double>(a);
    return phi > 0.0 ? phi - turns : phi + turns;
}

} // namespace

// ---------------------------------------------------------------- FFTProcessor

Plugin::FFTProcessor::FFTProcessor()
{
    Setup(GetOverlap(), static_cast<int32_t>(mSampleRate), GetFrameSize());
}

void Plugin::FFTProcessor::SetOwner(ZpAutoPitchAudioEffectPlugin* owner, int32_t channel, bool detectsPitch)
{
    mOwner = owner;
    mChannel = std::clamp(channel, 0, kChannels - 1);
    mDetectsPitch = detectsPitch;
}

void Plugin::FFTProcessor::Reset()
{
    ZpAudioFFTProcessor::Reset();
    Setup(GetOverlap(), static_cast<int32_t>(mSampleRate), GetFrameSize());
}

void Plugin::FFTProcessor::SetSampleRate(double rate)
{
    mSampleRate = std::isfinite(rate) && rate >= 1.0 ? rate : 44100.0;
    ApplyFrameSize();
    Setup(GetOverlap(), static_cast<int32_t>(mSampleRate), GetFrameSize());
}

void Plugin::FFTProcessor::ProcessSpectrum(int32_t frameSize, float* spectrum)
{
    if (mOwner == nullptr || frameSize / 2 > kBins)
        return;
    AnalyseSpectrum(frameSize, spectrum);
    PrepareSpectrum(frameSize, spectrum);
    ShiftSpectrum(frameSize, spectrum);
}

void Plugin::FFTProcessor::AnalyseSpectrum(int32_t frameSize, const float* spectrum)
{
    const int32_t bins = frameSize / 2;
    ComputeTrueFrequencies(frameSize, spectrum, 1, bins);
    if (mDetectsPitch)
    {
        const int32_t k = FindFundamentalBin(frameSize);
        if (k > 0)
        {
            const double f = mTrueFrequency[k];
            if (f >= kMinFrequency && f <= kMaxFrequency)
            {
                mDetectedFrequency = f;
                mDetectedNote = 12.0 * std::log2(f / ZpNoteReferenceFrequency) + 60.0;
            }
        }
    }
    // Peaks: strictly above both neighbours on either side. Regions: from bin 1, split at the first
    // lowest bin between neighbouring peaks, up to bins. Without branches on the magnitudes: in
    // noise every comparison is a coin toss.
    const float* m = mMagnitude;
    mPeakCount = ZpAutoPitchFindPeaksSSE2(m, bins, mPeaks, mPeakFlags);
    ZpAutoPitchFindBoundariesSSE2(m, mPeaks, mPeakFlags, mPeakCount, bins, mBoundaries);
    float lowest = 0.0f;
    ZpPitchMinMaxSSE2(m, std::max(bins, 1), &lowest, &mStrongest);
}

void Plugin::FFTProcessor::ComputeEnvelope(int32_t bins)
{
    float* v = mEnvelope;
    std::memcpy(v, mMagnitude, static_cast<size_t>(bins) * sizeof(float));
    for (const float x : {0.7f, 0.5f, 0.3f})
    {
        // Backwards with 1 - x on the value, then forwards with x.
        ZpAutoPitchSmoothPassSSE2(v, bins, true, 1.0f - x, x);
        ZpAutoPitchSmoothPassSSE2(v, bins, false, x, x);
    }
}

void Plugin::FFTProcessor::PrepareSpectrum(int32_t frameSize, float* spectrum)
{
    mKeepFormants = mOwner->mRecords[kKeepFormants].mReal.mValue;
    const double shift = mOwner->mRecords[kFormantShift].mReal.mValue;
    mFormantRatio = std::abs(mKeepFormants) < kTiny && std::abs(shift) < kTiny ? 1.0 : std::exp2(-shift / 12.0);
    // The frame's output is the wet signal (with the zero-frequency and Nyquist pair as it came);
    // the dry signal (the input one frame later) and both gains are applied per sample as the
    // frame's samples leave (MixDry).
    std::fill_n(spectrum + 1, std::max(frameSize - 1, 0), 0.0f);
}

void Plugin::FFTProcessor::ShiftSpectrum(int32_t frameSize, float* spectrum)
{
    const int32_t bins = frameSize / 2;
    const int32_t hop = GetHop();
    ZpAutoPitchAudioEffectPlugin& owner = *mOwner;
    if (mDetectsPitch && mDetectedFrequency > 0.0)
        owner.CorrectNote(12.0 * std::log2(mDetectedFrequency / ZpNoteReferenceFrequency) + 60.0, hop);
    else if (mDetectsPitch)
        owner.mDisplayTargetNote = -1; // audio runs, no pitch yet: no note to show
    const bool valid = owner.mHasCorrection;
    const double c = owner.mCorrectionRatio * mPitchFactor;
    const double g = 1.0;
    const double a = mKeepFormants;
    const double r = mFormantRatio;
    const bool formants = !(std::abs(a) < kTiny && std::abs(r - 1.0) < kTiny);
    PhaseMemory& memory = owner.mPhaseMemory[mChannel];

    std::fill_n(mBest, bins, 0.0);
    // Silence: the next sounding frame starts from zero phases.
    if (mStrongest < 1.0f)
        memory.mSilent = true;
    else if (memory.mSilent)
    {
        memory.mSilent = false;
        std::fill(std::begin(memory.mPhase), std::end(memory.mPhase), 0.0);
    }
    // Downward shifts write below what later regions still read: new phases go to a copy.
    double* phase = memory.mPhase;
    if (c < 1.0)
    {
        std::memcpy(mPhaseCopy, memory.mPhase, static_cast<size_t>(bins) * sizeof(double));
        phase = mPhaseCopy;
    }
    if (formants && valid)
        ComputeEnvelope(bins);

    // The regions' phases first, before any moves: their divisions then overlap, where each would
    // otherwise wait for the previous region's moves (whose lengths vary). The regions end at the
    // first one whose destination would reach beyond the last bin.
    int32_t regions = 0;
    for (; valid && regions < mPeakCount; ++regions)
    {
        const int32_t p = mPeaks[regions];
        const int32_t d = static_cast<int32_t>(std::floor(c * p + 0.5));
        if (mBoundaries[regions + 1] + d - p > bins)
            break;
        mRegionDestination[regions] = d;
        mRegionSource[regions] = memory.mPhase[std::clamp(d, 0, bins - 1)];
    }
    ZpAutoPitchShiftFrame frame;
    frame.magnitude = mMagnitude;
    frame.phase = mPhase;
    frame.envelope = formants ? mEnvelope : nullptr;
    frame.trueFrequency = mTrueFrequency;
    frame.peaks = mPeaks;
    frame.boundaries = mBoundaries;
    frame.destinations = mRegionDestination;
    frame.sources = mRegionSource;
    frame.phases = mRegionPhase;
    // Upward shifts write the memory itself: where an earlier region has written the value a
    // region's phase read, the phase is taken again from the new value.
    frame.memory = memory.mPhase;
    frame.best = mBest;
    frame.newPhase = phase;
    frame.c = c;
    frame.width = GetBinWidth();
    frame.step = 2.0 * kPi / GetOverlap();
    frame.gain = g;
    frame.keep = a;
    frame.ratio = r;
    frame.bins = bins;
    frame.wrap = &WrapPhase;
    ZpAutoPitchRegionPhasesSSE2(frame, regions);
    const bool reached = ZpAutoPitchMoveRegionsSSE2(frame, regions);
    if (reached)
    {
        ippsSinCos_64f_A53(phase, mSine, mCosine, bins);
        for (int32_t j = 1; j < bins; ++j)
        {
            spectrum[2 * j] += static_cast<float>(mCosine[j] * mBest[j]);
            spectrum[2 * j + 1] += static_cast<float>(mSine[j] * mBest[j]);
        }
    }
    if (phase != memory.mPhase)
        std::memcpy(memory.mPhase, phase, static_cast<size_t>(bins) * sizeof(double));
}

// ---------------------------------------------------------------- the scale adapter

Plugin::AutomationAdapterType::AutomationAdapterType(ZpAutoPitchAudioEffectPlugin* owner)
    : mOwner(owner)
{
    mParameterCount = 12;
}

void Plugin::AutomationAdapterType::SetValue(int32_t index, double value, bool silent)
{
    if (index < 0 || index >= 12)
        return;
    {
        ZpOptionalLockGuard guard(mOwner->GetLockReference(), -1);
        mOwner->SetScaleFlag(index, value > 0.5);
        mOwner->mReported[index] = value > 0.5; // the host set it: nothing to report back
    }
    if (silent)
        return;
    mOwner->Update();
    if (mPlugin != nullptr)
        mPlugin->NeedUpdateEditor(this);
}

double Plugin::AutomationAdapterType::GetValue(int32_t index)
{
    return index >= 0 && index < 12 && mOwner->GetScaleFlag(index) ? 1.0 : 0.0;
}

ZpString Plugin::AutomationAdapterType::GetName(int32_t index)
{
    return ZpString(PitchClassName(index));
}

ZpString Plugin::AutomationAdapterType::GetValueName(int32_t index)
{
    return ZpString(GetValue(index) > 0.5 ? "On" : "Off");
}

ZpString Plugin::AutomationAdapterType::GetValueNameFrom01(int32_t, double x)
{
    return ZpString(x > 0.5 ? "On" : "Off");
}

double Plugin::AutomationAdapterType::ParseValueName(int32_t, const ZpString& text)
{
    return text.ToInteger(10) != 0 ? 1.0 : 0.0;
}

// ---------------------------------------------------------------- the effect

Plugin::ZpAutoPitchAudioEffectPlugin()
{
    using P = ZpEffectParameter;
    P& autoTune = mRecords[kAutoTuneSection];
    autoTune.mKind = kZpParameterSection;
    autoTune.mName = "Auto-tune";
    autoTune.mDescription = kAutoTuneHelp;
    autoTune.mSection = P::Section{nullptr, 0, 0, nullptr};
    autoTune.mFlags = kZpParameterExposed | kZpParameterCallsUpdate | kZpParameterRandom;
    P::SetupFloat(mRecords[kDepth], "Depth", "AutoTuneDepth", kDepthHelp, 0.0, 1.0, 0.5, ZpString(),
                  &ZpAudioEffectPlugin::PercentText);
    P::SetupFloat(mRecords[kSpeed], "Speed", "AutoTuneSpeed", kSpeedHelp, 0.0, 1.0, 0.5, ZpString(),
                  &ZpAudioEffectPlugin::PercentText);
    P::SetupFloat(mRecords[kDetune], "Detune", "Detune", kDetuneHelp, -100.0, 100.0, 0.0, "{+0.1} cents");
    P& effects = mRecords[kEffectsSection];
    effects.mKind = kZpParameterSection;
    effects.mName = "Effects";
    effects.mDescription = kEffectsHelp;
    effects.mSection = P::Section{nullptr, 0, 0, nullptr};
    effects.mFlags = kZpParameterExposed | kZpParameterCallsUpdate | kZpParameterRandom | kZpParameterMainContainer;
    P::SetupFloat(mRecords[kDryWet], "Dry/wet", "DryWet", kDryWetHelp, 0.0, 2.0, 2.0, ZpString(), &DryWetText);
    mRecords[kDryWet].mTextToValue = &ReadDryWetText;
    P::SetupFloat(mRecords[kWidth], "Width", "Width", kWidthHelp, -100.0, 100.0, 0.0, "{+0.1} cents");
    P::SetupFloat(mRecords[kKeepFormants], "Keep formants", "KeepFormants", kKeepFormantsHelp, 0.0, 1.0, 1.0,
                  ZpString(), &ZpAudioEffectPlugin::PercentText);
    P::SetupFloat(mRecords[kFormantShift], "Formant shift", "FormantShift", kFormantShiftHelp, -12.0, 12.0, 0.0,
                  "{+0.02} semitones");
    for (const int32_t i : {kDetune, kDryWet, kWidth})
        mRecords[i].mFlags = kZpParameterExposed | kZpParameterCallsUpdate | kZpParameterRandom;
    for (const int32_t i : {kDepth, kSpeed, kKeepFormants, kFormantShift})
        mRecords[i].mFlags = kZpParameterExposed | kZpParameterRandom;
    mDescription.mFlags0 |= 0x04;
    mDescription.mRecords = mRecords;
    mDescription.mRecordCount = kRecordCount;
    mSpecial[0].mKind = 3;
    mSpecial[0].mText1 = "Scale";
    mSpecial[0].mText2 = "Scale";
    mSpecial[0].mPointer1 = static_cast<ZpAudioPlugin::AutomationAdapter*>(&mScaleAdapter);
    mDescription.mSpecialRecords = mSpecial;
    mDescription.mSpecialCount = 1;
    for (auto& processor : mProcessors)
        processor = std::make_unique<FFTProcessor>();
    mCorrector.speed = mRecords[kSpeed].mReal.mValue;
    mCorrector.depth = mRecords[kDepth].mReal.mValue;
    mCorrector.Update();
}

Plugin::~ZpAutoPitchAudioEffectPlugin() = default;

int32_t Plugin::FrameSizeForRate(int32_t rate)
{
    const int64_t m = static_cast<int64_t>(rate) * 1024 / 44100;
    int64_t size = m;
    if (m > 2)
    {
        int64_t p = 1;
        while (p < m)
            p *= 2;
        size = m - p / 2 <= p - m ? p / 2 : p;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(size, 2, kMaxFrameSize));
}

const char* Plugin::PitchClassName(int32_t pitchClass)
{
    return kPitchClassNames[((pitchClass % 12) + 12) % 12];
}

bool Plugin::ScaleFlag(int32_t type, int32_t root, int32_t pitchClass)
{
    const int32_t t = std::clamp(type, 0, 3);
    return kScales[t][(((pitchClass - root) % 12) + 12) % 12];
}

int32_t Plugin::InitProcessing(int32_t channelCount, int32_t sampleRate)
{
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    // The framework hands at most a group of eight channels.
    mChannelCount = std::clamp(channelCount, 0, kChannels);
    mSampleRate = sampleRate;
    const int32_t size = FrameSizeForRate(sampleRate);
    for (int32_t i = 0; i < mChannelCount; ++i)
    {
        FFTProcessor& processor = *mProcessors[i];
        processor.SetOwner(this, i, i == 0);
        processor.SetSynthesisWindow(true);
        processor.SetSampleRate(sampleRate);
        processor.SetOverlap(4);
        // Window and transform are sized here, so that the audio thread allocates nothing.
        if (processor.GetFrameSize() != size)
            processor.SetFrameSize(size);
        processor.Reset();
    }
    mCorrector.sampleRate = sampleRate;
    mCorrector.Update();
    ResetPhases();
    ClearDry();
    return 0;
}

void Plugin::Update()
{
    if (mSampleRate < 1)
        return;
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    const double detune = mRecords[kDetune].mReal.mValue / 100.0;
    const double width = mRecords[kWidth].mReal.mValue / 100.0;
    const int32_t n = std::max(mChannelCount, 1);
    // One channel has no spread (and no step to divide by n - 1 = 0).
    const double step = n > 1 ? std::exp2((width / (n - 1)) / 12.0) : 1.0;
    const double start = n > 1 ? std::exp2((detune - (width / n) * (n / 2)) / 12.0) : std::exp2(detune / 12.0);
    double factor = start;
    for (int32_t i = 0; i < kChannels; ++i)
    {
        mProcessors[i]->mPitchFactor = factor;
        factor *= step;
    }
}

void Plugin::CorrectNote(double note, int32_t hop)
{
    mCorrector.Step(note, hop);
    const double output = mCorrector.correctedNote;
    mCorrectionRatio = output < 0.0 ? 1.0 : std::exp2((output - note) / 12.0);
    mHasCorrection = true;
    mDisplayDetectedNote = note;
    mDisplayOutputNote = output;
    mDisplayTargetNote = mCorrector.target;
}

ZP_BLOCK_CODE void Plugin::ProcessAudio(ZpHostTimeInfo*, float** inputs, float** outputs, int32_t count)
{
    if (inputs == nullptr || outputs == nullptr || count <= 0)
        return;
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    // A non-finite block starts the frames again from silence.
    const ZpNonFiniteGuard finite(inputs, outputs, mChannelCount, count, [this] {
        for (int32_t c = 0; c < kChannels; ++c)
            mProcessors[c]->Reset();
        ResetPhases();
        ClearDry();
    });
    double start = 0.0, step = 0.0;
    mRecords[kDryWet].GetRamp(count, &start, &step);
    mDryGain = std::min(1.0, 2.0 - std::abs(start));
    mWetGain = std::min(1.0, start);
    const double speed = mRecords[kSpeed].mReal.mValue, depth = mRecords[kDepth].mReal.mValue;
    if (std::abs(speed - mCorrector.speed) >= kTiny || std::abs(depth - mCorrector.depth) >= kTiny)
    {
        mCorrector.speed = speed;
        mCorrector.depth = depth;
        mCorrector.Update();
    }
    const int32_t channels = mChannelCount;
    // A missing input is silence: the output is cleared and processed in place.
    for (int32_t c = 0; c < channels; ++c)
        if (inputs[c] == nullptr && outputs[c] != nullptr)
            std::fill_n(outputs[c], count, 0.0f);
    auto input = [&](int32_t c) -> const float* { return inputs[c] != nullptr ? inputs[c] : outputs[c]; };

    const bool midSide = channels == 2 && std::abs(mRecords[kWidth].mReal.mValue) < kTiny && outputs[0] != nullptr &&
                         outputs[1] != nullptr;
    // Pieces end where the channels' next frame completes (their frames fall on the same samples):
    // the frame of the first channel detects and corrects before the others shift by the same
    // ratio, so the stream does not depend on how the host cuts its blocks.
    for (int32_t at = 0; at < count;)
    {
        const int32_t n = std::min({count - at, kWorkBlock, mProcessors[0]->GetSamplesToFrame()});
        if (midSide)
        {
            // Mid and side: pitch is detected on the mid, the side follows the same correction.
            const float* l = input(0) + at;
            const float* r = input(1) + at;
            for (int32_t i = 0; i < n; ++i)
            {
                mMid[i] = (l[i] + r[i]) * 0.5f;
                mSide[i] = (l[i] - r[i]) * 0.5f;
            }
            DelayDry(0, l, mDry[0], n);
            DelayDry(1, r, mDry[1], n);
            float* out0 = outputs[0] + at;
            float* out1 = outputs[1] + at;
            mProcessors[0]->Process(out0, mMid, n);
            mProcessors[1]->Process(out1, mSide, n);
            for (int32_t i = 0; i < n; ++i)
            {
                const float m = out0[i], s = out1[i];
                out0[i] = m + s;
                out1[i] = m - s;
            }
            MixDry(out0, mDry[0], n, start + at * step, step);
            MixDry(out1, mDry[1], n, start + at * step, step);
        }
        else
            for (int32_t c = 0; c < channels; ++c)
                if (outputs[c] != nullptr)
                {
                    DelayDry(c, input(c) + at, mDry[0], n);
                    mProcessors[c]->Process(outputs[c] + at, input(c) + at, n);
                    MixDry(outputs[c] + at, mDry[0], n, start + at * step, step);
                }
        at += n;
    }
}

void Plugin::DelayDry(int32_t channel, const float* in, float* dry, int32_t count)
{
    float* line = mDryLines[channel];
    const int32_t n = std::clamp(mProcessors[channel]->GetFrameSize(), 1, ZpAudioFFTProcessor::kMaxFrame);
    int32_t at = mDryAt[channel] % n;
    // Up to the line's end at a time: each sample leaves the line as the new one takes its place.
    for (int32_t i = 0; i < count;)
    {
        const int32_t run = std::min(count - i, n - at);
        std::memcpy(dry + i, line + at, static_cast<size_t>(run) * sizeof(float));
        std::memcpy(line + at, in + i, static_cast<size_t>(run) * sizeof(float));
        i += run;
        at += run;
        if (at == n)
            at = 0;
    }
    mDryAt[channel] = at;
}

void Plugin::MixDry(float* out, const float* dry, int32_t count, double mix, double step)
{
    // Dry/wet v: dry gain min(1, 2 - |v|), wet gain min(1, v), at every sample of the ramp.
    if (step == 0.0)
    {
        // A held value: i step is the same zero at every sample, and so are both gains.
        const double v = mix + 0.0 * step;
        const double wet = std::min(1.0, v), gain = std::min(1.0, 2.0 - std::abs(v));
        for (int32_t i = 0; i < count; ++i)
            out[i] = static_cast<float>(wet * out[i] + gain * dry[i]);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const double v = mix + i * step;
        out[i] = static_cast<float>(std::min(1.0, v) * out[i] + std::min(1.0, 2.0 - std::abs(v)) * dry[i]);
    }
}

void Plugin::ClearDry()
{
    for (int32_t c = 0; c < kChannels; ++c)
        std::fill(std::begin(mDryLines[c]), std::end(mDryLines[c]), 0.0f);
    std::fill(std::begin(mDryAt), std::end(mDryAt), 0);
}

int32_t Plugin::GetLatency()
{
    return mProcessors[0]->GetFrameSize();
}

bool Plugin::StoreParameters(ZpXmlItem* item)
{
    if (item == nullptr)
        return false;
    const bool result = ZpAudioEffectPlugin::StoreParameters(item);
    char scale[13] = {};
    for (int32_t k = 0; k < 12; ++k)
        scale[k] = GetScaleFlag(k) ? '1' : '0';
    item->SetAttribute("Scale", ZpString::FromText(scale));
    item->SetAttributeInt("ScaleType", mScaleType);
    item->SetAttributeInt("ScaleNote", mScaleNote);
    return result;
}

bool Plugin::LoadParameters(ZpXmlItem* item)
{
    if (item == nullptr)
        return false;
    {
        ZpOptionalLockGuard guard(GetLockReference(), -1);
        // Only a whole scale of twelve characters is taken.
        const ZpString scale = item->GetAttribute("Scale", "");
        if (scale.GetLength() == 12)
            for (int32_t k = 0; k < 12; ++k)
            {
                SetScaleFlag(k, scale[k] == '1');
                mReported[k] = GetScaleFlag(k);
            }
        mScaleType =
            static_cast<int32_t>(std::clamp<int64_t>(item->GetAttribute("ScaleType", "0").ToInteger(10), 0, 3));
        mScaleNote =
            static_cast<int32_t>(std::clamp<int64_t>(item->GetAttribute("ScaleNote", "0").ToInteger(10), 0, 11));
    }
    ZpAudioEffectPlugin::LoadParameters(item);
    return false;
}

void Plugin::SynchronizeScale()
{
    // What was reported is compared and marked under the processing lock (a host's automation
    // writes it there, on the audio thread too); the host hears of it after the lock is released.
    bool moved[12] = {};
    bool flags[12] = {};
    {
        ZpOptionalLockGuard guard(GetLockReference(), -1);
        for (int32_t k = 0; k < 12; ++k)
        {
            flags[k] = GetScaleFlag(k);
            moved[k] = flags[k] != mReported[k];
            mReported[k] = flags[k];
        }
    }
    for (int32_t k = 0; k < 12; ++k)
    {
        // The opposite first, so that a host that missed a change still sees a movement.
        ZpAudioPlugin* plugin = mScaleAdapter.mPlugin;
        if (moved[k] && plugin != nullptr)
        {
            plugin->SendAutomation(mScaleAdapter.mFirstIndex + k, flags[k] ? 0.0 : 1.0);
            plugin->SendAutomation(mScaleAdapter.mFirstIndex + k, flags[k] ? 1.0 : 0.0);
        }
    }
    Update();
}

void Plugin::ApplyScale(int32_t root)
{
    {
        ZpOptionalLockGuard guard(GetLockReference(), -1);
        mScaleNote = std::clamp(root, 0, 11);
        for (int32_t k = 0; k < 12; ++k)
            SetScaleFlag(k, ScaleFlag(mScaleType, mScaleNote, k));
    }
    // The host hears of it after the lock is released: the audio thread never waits on a host call.
    SynchronizeScale();
    RedrawPiano();
}

void Plugin::ResetScale()
{
    {
        ZpOptionalLockGuard guard(GetLockReference(), -1);
        for (int32_t k = 0; k < 12; ++k)
            SetScaleFlag(k, true);
    }
    SynchronizeScale();
    ResetPhases();
    RedrawPiano();
}

void Plugin::RestartTransport(double)
{
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    for (int32_t i = 0; i < mChannelCount; ++i)
        mProcessors[i]->Reset();
    ResetPhases();
    mCorrector.target = -1;
    mCorrector.ramp = 0.0;
    mCorrector.deviation = 0.0;
}

void Plugin::ResetPhases()
{
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    for (int32_t c = 0; c < kChannels; ++c)
    {
        FFTProcessor& processor = *mProcessors[c];
        processor.Setup(processor.GetOverlap(), static_cast<int32_t>(processor.GetSampleRate()),
                        processor.GetFrameSize());
        std::fill(std::begin(mPhaseMemory[c].mPhase), std::end(mPhaseMemory[c].mPhase), 0.0);
        mPhaseMemory[c].mSilent = false;
    }
}

extern "C" intptr_t ZpAutoPitchAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    return ZpProductInterface<ZpAutoPitchAudioEffectPlugin>(effect, code, arguments);
}
