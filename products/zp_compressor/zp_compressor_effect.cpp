/*
 * Compresses audio with a level law expressed in linear amplitude. A detector smooths the input's
 * power, follows its root with attack and release, and the law turns that level into a gain for
 * the sample. Update derives the law, the coefficients and the side-chain filters from the
 * records, and ProcessAudio uses them, so a new rate or parameter value takes effect with the next
 * Update. Both hold the effect's lock, which keeps the law constant during a block. Meter values
 * are computed from the detectors and two peak followers, and ProcessUpdate carries them to the
 * editor on the GUI thread.
 */
#include "products/zp_compressor/zp_compressor_effect.h"

#include "products/zp_compressor/zp_compressor_editor.h"

#include "core/zp_display_text.h"
#include "gui/window/zp_control.h"
#include "io/zp_xml_item.h"
#include "io/zp_xml_serializer.h"
#include "products/common/zp_channel_loop.h"
#include "products/common/zp_unit_envelope.h"

#include <algorithm>
#include <cmath>

namespace {

// The order gives the enumeration's values: 0 hard, 1 linear, 2 soft. ZpCompressorLaw::Setup tests
// for 1 and 2 by number.
const char* const kKneeModes[3] = {"Hard", "Linear", "Soft"};

const char* const kGainHelp =
    "<name>Gain</name> defines power modification applied on the incoming signal. If you set ratio to 1:1 and custom "
    "shape is disabled, then the plugin works simply as a fast gain processor.";
const char* const kOutputGainHelp =
    "<name>Output gain</name> defines power modification applied on the output signal. If you set ratio to 1:1 and "
    "custom shape is disabled, then the plugin works simply as a fast gain processor.";
const char* const kAttackHelp =
    "<name>Attack</name> defines time required for compressor to adapt to input signal power exceeding threshold. "
    "Smaller value causes the power to increase faster.";
const char* const kReleaseHelp =
    "<name>Release</name> defines time required for compressor to adapt to input signal power falling below "
    "threshold. Smaller value causes the power to decrease faster.";
const char* const kRMSHelp =
    "<name>RMS length</name> defines time to reach approximately 36% of original volume intensity when receiving "
    "silence. Therefore increasing this value provides slower response. Conversely, setting this value to minimal "
    "value makes it a peak compressor.";
const char* const kThresholdHelp = "<name>Threshold</name> determines minimal signal power, when the effect starts to apply.";
const char* const kRatioHelp = "<name>Ratio</name> defines compression ratio of input signal above threshold.";
const char* const kKneeModeHelp =
    "<name>Knee type</name> defines the type of knee separating compressed part from the uncompressed one.";
const char* const kKneeSizeHelp = "<name>Knee size</name> defines size of the knee if not hard.";
const char* const kLinkHelp =
    "<name>Link channels</name> defines if the power is defined by all channels together instead of compression "
    "based on separate channel signal powers.";
const char* const kMaximizeHelp =
    "<name>Maximize</name> defines if the resulting signal power should be maximized to approach 0dB if possible.";
const char* const kCustomHelp = "<name>Custom shape</name> is useful to specify your own compression shape.";

constexpr uint8_t kInUseBit = 0x04; // second flag byte
// Added at each step of the detectors and followers, so that their states settle at a tiny
// positive value in silence instead of decaying into denormal numbers.
constexpr double kGuard = 1e-15;
// Lengths up to this one, in seconds, are displayed as "Peak"; it plays no part in the processing.
constexpr double kPeakLength = 0.00001;

ZpString TimeText(const ZpEffectParameter&, double value, void*)
{
    return ZpFormatTimeMs(value);
}

bool ParseTime(const ZpEffectParameter&, const ZpString& text, double* value, void*)
{
    return ZpParseTimeMsText(text, value);
}

ZpString RMSText(const ZpEffectParameter&, double value, void*)
{
    return value <= kPeakLength ? ZpString("Peak") : ZpFormatTimeMs(value);
}

// The counterpart of RMSText: "Peak", in any case and with blanks around it, becomes 0, for which
// Coefficient gives 0 and the power follower takes over each sample's square unsmoothed.
bool ParseRMS(const ZpEffectParameter&, const ZpString& text, double* value, void*)
{
    ZpString t = text;
    t.Trim();
    if (t.CompareNoCase(ZpString("Peak")) == 0)
    {
        *value = 0.0;
        return true;
    }
    return ZpParseTimeMsText(text, value);
}

// The threshold value is the square root of the amplitude threshold.
ZpString ThresholdText(const ZpEffectParameter&, double value, void*)
{
    return ZpFormatVolume(value * value);
}

// The inverse of ThresholdText: an amplitude of 0.25, about -12 dB, is stored as 0.5. A negative
// gain is raised to 0 before the root, and text that can't be parsed leaves the value untouched.
bool ParseThreshold(const ZpEffectParameter&, const ZpString& text, double* value, void*)
{
    double gain = 0.0;
    if (!ZpParseVolumeText(text, &gain))
        return false;
    *value = std::sqrt(std::max(gain, 0.0));
    return true;
}

// exp(-1 / (t fs)), 0 when t fs is below 1e-50.
double Coefficient(double seconds, double rate)
{
    const double length = seconds * rate;
    return length < 1e-50 ? 0.0 : std::exp(-1.0 / length);
}

// The meters' square-root scale of a peak-power follower: 0 at -60 dBFS and below.
double LevelValue(double state)
{
    // Takes the amplitude from the power, subtracts 0.001 (-60 dB) and stretches the rest by 1 /
    // 0.999, so that a state of 1 still gives exactly full scale. A second root then spreads the
    // low levels.
    const double inner = (std::sqrt(std::max(state, 0.0)) - 0.001) * 1.001001001001001;
    return std::sqrt(std::max(inner, 0.0));
}

} // namespace

// ---------------------------------------------------------------- the law

void ZpCompressorLaw::Setup(double threshold, double ratio, int32_t knee, double kneeSize, bool maximize, bool custom,
                            double inputGain, double outputGain)
{
    // T is the threshold as an amplitude and F the output level at full-scale input, found by
    // applying the ratio in decibels. A threshold of 0.5 and a ratio of 2 give T = 0.25, about -12
    // dB, and F = 0.5, about -6 dB.
    T = threshold * threshold;
    const double e = 20.0 * std::log10(T);
    F = std::pow(10.0, (e - e / ratio) / 20.0);
    // Above T the law is the straight line J x + N in amplitude, through (T, T) and (1, F). With T
    // = 0.25 and F = 0.5, J is 1/3 and N is 1/6. At T = 1 the slope would be 0 / 0, so it is set
    // to 1 and the line becomes y = x.
    J = std::abs(T - 1.0) < 1e-50 ? 1.0 : (F - T) / (1.0 - T);
    N = T - J * T;
    // The make-up factor lifts the level reached at full-scale input to 1; for F = 0.5 it is 2.
    mk = maximize ? 1.0 / F : 1.0;
    gi = inputGain;
    // The detector hears the input multiplied by gi, but the gain is applied to the plain input,
    // so the factor must contain the input gain as well as the output gain.
    gigo = inputGain * outputGain;
    R2 = gigo * mk;
    form = kHard;
    tLow = tHigh = T;
    // A custom shape replaces the whole law, including the make-up: mk goes back to 1 and R2 to
    // the plain gains, whatever maximize says.
    if (custom)
    {
        mk = 1.0;
        R2 = gigo;
        form = kCustom;
        return;
    }
    // Without a bend (J = 1) or with a size of zero the form stays hard. Both cases would
    // otherwise lead to a division by zero below.
    if ((knee == 1 || knee == 2) && std::abs(J - 1.0) >= 1e-50 && std::abs(kneeSize) >= 1e-50)
    {
        // The two knee ends lie equally far from the corner (T, T) along the two lines.
        tLow = std::max(1e-20, T - 0.25 * kneeSize * 0.7071067811865476);
        // The distance is taken from the clamped lower end, so the two ends stay equally far from
        // the corner even when a low threshold cuts the knee short. For T = 0.25, J = 1/3 and size
        // 0.25, tLow is 0.2058, d is 0.0625 and tHigh is 0.3093.
        const double d = (T - tLow) * 1.4142135623730951;
        tHigh = T + d / std::sqrt(1.0 + J * J);
        inverseWidth = 1.0 / (tHigh - tLow);
        // These two end levels already contain the make-up, unlike cy and r2 of the soft knee.
        // Gain and GainOf depend on that difference.
        lLow = mk * tLow;
        lHigh = mk * (J * tHigh + N);
        if (knee == 1)
        {
            form = kLinearKnee;
            return;
        }
        // The circle tangent to y = x at (tLow, tLow) and to N + J x at (tHigh, yHigh): its centre is
        // where the normals (1, -1) and (J, -1) through the two points meet.
        const double yHigh = N + J * tHigh;
        const double t = (2.0 * tLow - tHigh - yHigh) / (J - 1.0);
        cx = tHigh + t * J;
        cy = yHigh - t;
        if (!std::isfinite(cx) || !std::isfinite(cy))
            cx = cy = 1.7e308;
        r2 = (cx - tLow) * (cx - tLow) + (cy - tLow) * (cy - tLow);
        form = kSoftKnee;
    }
}

// Gives the output level for detector level x, with make-up but without the input and output
// gains. A custom form falls through to the hard law here; LevelAt handles that form itself.
double ZpCompressorLaw::Level(double x) const
{
    switch (form)
    {
    case kLinearKnee:
        if (x > tLow && x < tHigh)
        {
            const double b = (x - tLow) * inverseWidth;
            return (1.0 - b) * lLow + b * lHigh;
        }
        break;
    // The upper arc of the circle rounds the corner off from below. With T = 0.25, ratio 2, size
    // 0.25 and no make-up, a level of 0.25 comes out at about 0.241; the linear knee's chord gives
    // about 0.233. The max keeps rounding errors from putting a negative number under the root.
    case kSoftKnee:
        if (x > tLow && x < tHigh)
            return mk * (cy + std::sqrt(std::max(r2 - (x - cx) * (x - cx), 0.0)));
        break;
    default:
        break;
    }
    return x > T ? mk * (J * x + N) : mk * x;
}

// The factor for the raw input sample: the law's level divided by x, times the gains. With T =
// 0.25, ratio 2 and gains of 1, a level of 0.5 maps to 1/3, so the factor is 2/3. Below the
// threshold or knee it is the constant R2, so no division by a vanishing level takes place.
double ZpCompressorLaw::Gain(double x) const
{
    switch (form)
    {
    case kLinearKnee:
        if (x >= tHigh)
            return R2 * (J * x + N) / x;
        if (x <= tLow)
            return R2;
        // Level already includes mk, so only gigo is applied here; R2 would count the make-up
        // twice.
        return Level(x) * gigo / x;
    case kSoftKnee:
        if (x >= tHigh)
            return R2 * (J * x + N) / x;
        if (x <= tLow)
            return R2;
        return R2 * (cy + std::sqrt(std::max(r2 - (x - cx) * (x - cx), 0.0))) / x;
    default:
        return x > T ? R2 * (J * x + N) / x : R2;
    }
}

double ZpCompressorLaw::CustomGain(double x, ZpEnvelopeComputer& curve) const
{
    // Written as a negated comparison so that NaN also takes this way out, along with levels too
    // small to divide by.
    if (!(x > 1e-20))
        return R2;
    // The curve maps square roots of amplitudes; above full scale it holds its last level.
    const double u = std::min(std::sqrt(x), 1.0);
    // Successive levels can fall as well as rise, so the computer is set to u before each reading.
    curve.Rewind(u);
    const double s = std::clamp(curve.GetValue(u), 0.0, 1.0);
    // The curve's value is a square root too, hence s * s. At x = 0.25 the curve is read at 0.5; a
    // value of 0.6 there means a level of 0.36 and a gain of 1.44 R2.
    return R2 * s * s / x;
}

// ---------------------------------------------------------------- the effect

ZpCompressorAudioEffectPlugin::ZpCompressorAudioEffectPlugin()
{
    using P = ZpEffectParameter;
    P::SetupFloat(mRecords[kGain], "Gain", "gain", kGainHelp, -24.0, 24.0, 0.0, "{+0.2} dB");
    P::SetupFloat(mRecords[kOutputGain], "Output gain", "outputgain", kOutputGainHelp, -24.0, 24.0, 0.0, "{+0.2} dB");
    P::SetupFloat(mRecords[kAttack], "Attack", "attack", kAttackHelp, 0.0, 1.0, 0.01, ZpString(), &TimeText);
    P::SetupFloat(mRecords[kRelease], "Release", "release", kReleaseHelp, 0.0, 1.0, 0.05, ZpString(), &TimeText);
    P::SetupFloat(mRecords[kRMSLength], "RMS length", "rmslength", kRMSHelp, 0.0, 0.1, 0.001, ZpString(), &RMSText);
    // The range is that of the square root: 0.01 to 1 stands for amplitudes of 0.0001 to 1, or -80
    // to 0 dB.
    P::SetupFloat(mRecords[kThreshold], "Threshold", "threshold", kThresholdHelp, 0.01, 1.0, 0.5, ZpString(),
                  &ThresholdText);
    P::SetupFloat(mRecords[kRatio], "Ratio", "ratio", kRatioHelp, 1.0, 20.0, 1.8, "{0.2} : 1");
    P::SetupEnumeration(mRecords[kKneeMode], "Knee mode", "kneemode", kKneeModes, 3, kHard);
    mRecords[kKneeMode].mDescription = kKneeModeHelp;
    P::SetupFloat(mRecords[kKneeSize], "Knee size", "kneesize", kKneeSizeHelp, 0.0, 1.0, 0.25, ZpString(),
                  &ZpAudioEffectPlugin::PercentText);
    P::SetupBoolean(mRecords[kLinkChannels], "Link channels", "linkchannels", true);
    mRecords[kLinkChannels].mDescription = kLinkHelp;
    P::SetupBoolean(mRecords[kMaximize], "Maximize signal strength to 0dB", "maximize", false);
    mRecords[kMaximize].mDescription = kMaximizeHelp;
    P::SetupBoolean(mRecords[kCustomShape], "Enable custom compressor shape", "customshape", false);
    mRecords[kCustomShape].mDescription = kCustomHelp;
    mRecords[kAttack].mTextToValue = &ParseTime;
    mRecords[kRelease].mTextToValue = &ParseTime;
    mRecords[kRMSLength].mTextToValue = &ParseRMS;
    mRecords[kThreshold].mTextToValue = &ParseThreshold;

    // This assignment overwrites the flags of all records, so the exceptions have to follow it.
    // The two gains then lose the random flag, which keeps randomizing from changing them.
    for (P& r : mRecords)
        r.mFlags = kZpParameterExposed | kZpParameterCallsUpdate | kZpParameterRandom;
    mRecords[kGain].mFlags = kZpParameterExposed | kZpParameterCallsUpdate;
    mRecords[kOutputGain].mFlags = kZpParameterExposed | kZpParameterCallsUpdate;
    for (int32_t index : {kAttack, kRelease, kThreshold, kRatio})
        mRecords[index].mFlags |= kZpParameterStandardFont;
    mRecords[kAttack].mCurve = 2;
    mRecords[kRelease].mCurve = 2;
    mRecords[kRMSLength].mCurve = 1;
    mRecords[kRatio].mCurve = 1;
    // The default knee is hard, where the size has no effect, so its mark starts cleared, as
    // SyncKneeSizeMark would leave it.
    mRecords[kKneeSize].mMoreFlags &= static_cast<uint8_t>(~kInUseBit);
    mDescription.mRecords = mRecords;
    mDescription.mRecordCount = kRecordCount;
    mFast.Setup(256.0);
    mSlow.Setup(256.0);
    ResetCustomShape();
    // Gives the law usable values from the same defaults as the records, because Update does
    // nothing until a sample rate is known.
    mLaw.Setup(0.5, 1.8, kHard, 0.25, false, false, 1.0, 1.0);
}

// While a record is interpolating, its target is in mPending; otherwise mValue holds the value to
// use. Update reads its float parameters through this.
double ZpCompressorAudioEffectPlugin::StageValue(int32_t index) const
{
    const ZpEffectParameter& r = mRecords[index];
    return (r.mFlags & kZpParameterInterpolating) != 0 ? r.mReal.mPending : r.mReal.mValue;
}

// Sets the straight line y = x, which leaves levels up to full scale unchanged. CustomShapeChanged
// and StoreAdditional call this with the lock already held, so the lock has to allow nested
// locking by the same thread.
void ZpCompressorAudioEffectPlugin::ResetCustomShape()
{
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    mShape.points.Clear();
    mShape.Reset(0.0, 1.0);
    mShape.AddPoint(0.5, 0.5);
    mShape.Sort();
    mShapeComputer.Prepare(mShape);
}

void ZpCompressorAudioEffectPlugin::ClearDetectors()
{
    for (Detector& d : mDetectors)
        d = Detector{};
}

void ZpCompressorAudioEffectPlugin::ClearSideChainStates()
{
    for (int32_t c = 0; c < kMaxChannels; c++)
        mLowStates[c] = mHighStates[c] = Section{};
}

// Clears the running states for a new stream. The coefficients and filters depend on the rate, so
// Update has to follow before they fit. The knee mode of -1 matches no real mode and makes that
// Update synchronize the knee size's mark.
int32_t ZpCompressorAudioEffectPlugin::InitProcessing(int32_t channelCount, int32_t sampleRate)
{
    mChannels = std::clamp(channelCount, 0, 128);
    mRate = sampleRate;
    ClearDetectors();
    ClearSideChainStates();
    mFast.state = mSlow.state = 0.0;
    mLastKneeMode = -1;
    return 0;
}

// Keeps the in-use bit of the knee size equal to "the knee isn't hard" and returns true only when
// the bit flipped. ParameterChanged informs the host in that case; Update ignores the result and
// makes no host call.
bool ZpCompressorAudioEffectPlugin::SyncKneeSizeMark()
{
    const bool inUse = mRecords[kKneeMode].mEnumeration.mValue != kHard;
    ZpEffectParameter& size = mRecords[kKneeSize];
    if (((size.mMoreFlags & kInUseBit) != 0) == inUse)
        return false;
    size.mMoreFlags = static_cast<uint8_t>(inUse ? size.mMoreFlags | kInUseBit : size.mMoreFlags & ~kInUseBit);
    return true;
}

void ZpCompressorAudioEffectPlugin::ParameterChanged(int32_t index)
{
    if (index == kKneeMode && SyncKneeSizeMark())
        CallHost(2, nullptr);
}

void ZpCompressorAudioEffectPlugin::Update()
{
    // Without a rate no coefficient can be computed, so the earlier settings stay.
    if (mRate < 1)
        return;
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    const double fs = static_cast<double>(mRate);
    // The lengths are in samples: 0.1 s and 2.5 s, or 4800 and 120000 samples at 48000 Hz.
    mFast.Setup(0.1 * fs);
    mSlow.Setup(2.5 * fs);
    const bool custom = mRecords[kCustomShape].mBoolean.mValue != 0;
    const double ratio = StageValue(kRatio);
    // At a ratio of 1 the law is y = x and F is 1, so make-up changes nothing either and
    // ProcessAudio can just multiply by the gains. The detectors are cleared because they don't
    // run in that mode and would later resume from an old level.
    mSimpleGain = !custom && std::abs(ratio - 1.0) < 1e-50;
    if (mSimpleGain)
        ClearDetectors();
    mAttack = Coefficient(StageValue(kAttack), fs);
    mRelease = Coefficient(StageValue(kRelease), fs);
    mRMS = Coefficient(StageValue(kRMSLength), fs);
    const double gi = std::pow(10.0, StageValue(kGain) / 20.0);
    const double go = std::pow(10.0, StageValue(kOutputGain) / 20.0);
    const int32_t knee = std::clamp(mRecords[kKneeMode].mEnumeration.mValue.Load(), 0, 2);
    if (knee != mLastKneeMode)
    {
        mLastKneeMode = knee;
        SyncKneeSizeMark();
    }
    mLaw.Setup(StageValue(kThreshold), ratio, knee, StageValue(kKneeSize), mRecords[kMaximize].mBoolean.mValue != 0,
               custom, gi, go);

    // A low pass at or above the Nyquist frequency would pass everything: it is not made. A high pass
    // there is held just below it.
    const double limit = 0.49 * fs;
    mLowPassOn = mHighPassOn = false;
    if (mSideChain.enabled)
    {
        // A bound resting at its end of the range, 20 or 20000 Hz, means no filter on that side.
        // With both there, the detector hears the unfiltered input even though the side-chain is
        // enabled.
        const double low = mSideChain.maxFrequency;
        const double high = mSideChain.minFrequency;
        if (low < 20000.0 && low < limit)
        {
            mLowPass.Design(kZpBiquadLowPass, 0.0f, static_cast<float>(low), static_cast<float>(fs), 1.0f);
            mLowPassOn = true;
        }
        if (high - 1e-20 > 20.0)
        {
            mHighPass.Design(kZpBiquadHighPass, 0.0f, static_cast<float>(std::min(high, limit)), static_cast<float>(fs),
                             1.0f);
            mHighPassOn = true;
        }
    }
    // The shape follows the law on the GUI thread (ProcessUpdate): Update may run on the audio thread.
    mFollowLaw = mMetering && !custom;
}

// Rewrites the shape's points and must be called with the lock held. The curve works on square
// roots, so the threshold value itself is the x of the middle point. For T = 0.25, ratio 2 and no
// make-up the point is (0.5, 0.5) and the curve ends at 0.707. Values are capped at 1, the top of
// the curve's range.
void ZpCompressorAudioEffectPlugin::FollowLaw()
{
    // The custom shape starts where the law is: switching it on keeps the sound.
    const double threshold = StageValue(kThreshold);
    mShape.points.Clear();
    mShape.Reset(0.0, std::min(std::sqrt(mLaw.mk * mLaw.F), 1.0));
    mShape.AddPoint(threshold, std::min(std::sqrt(mLaw.mk * mLaw.T), 1.0));
    mShape.Sort();
    mShapeComputer.Prepare(mShape);
}

// The lock covers only the copy and is released before the host is called, so the host never runs
// under it on account of this method. Update then designs the filters from the new values.
void ZpCompressorAudioEffectPlugin::SetSideChain(const SideChain& sideChain)
{
    {
        ZpOptionalLockGuard guard(GetLockReference(), -1);
        mSideChain = sideChain;
    }
    CallHost(1, nullptr);
    Update();
}

// The graph has already changed the points in place; what remains is to prepare the computer that
// CustomGain reads. If Prepare throws, the straight line replaces the shape, so the audio thread
// doesn't meet a half-prepared computer.
void ZpCompressorAudioEffectPlugin::CustomShapeChanged()
{
    {
        ZpOptionalLockGuard guard(GetLockReference(), -1);
        try
        {
            mShapeComputer.Prepare(mShape);
        }
        catch (...)
        {
            ResetCustomShape();
        }
    }
    CallHost(1, nullptr);
    Update();
}

// Turning metering on computes the gain reduction from the current detectors, so the meter has a
// value before the next block. It also fits the shape to the law if the custom shape is off.
void ZpCompressorAudioEffectPlugin::SetMetering(bool on)
{
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    mMetering = on;
    if (on)
    {
        mGainReductionValue = 1.0;
        mFastLevelValue = 0.0;
        mGainReductionValue = GainReduction();
        if (mRecords[kCustomShape].mBoolean.mValue == 0)
            FollowLaw();
    }
}

void ZpCompressorAudioEffectPlugin::CreateEditor(void* panel)
{
    auto* parent = static_cast<ZpControl*>(panel);
    if (parent == nullptr)
        return;
    ZpCompressorEditor* editor = ZpCompressorEditor::Create(*this, parent);
    {
        ZpOptionalLockGuard guard(GetLockReference(), -1);
        mEditor = editor;
    }
    // Metering has to be on before Update, which requests the shape's following only while
    // metering. Refresh comes last, when the values it shows are there.
    SetMetering(true);
    Update();
    editor->Refresh();
}

// Drops the pointer first, so that ProcessUpdate no longer reaches the editor, and then stops the
// work done for the meters.
void ZpCompressorAudioEffectPlugin::EditorClosed(void*)
{
    {
        ZpOptionalLockGuard guard(GetLockReference(), -1);
        mEditor = nullptr;
    }
    SetMetering(false);
}

// For a custom shape the level is recovered from the gain by dividing R2 out again, which leaves s
// * s of CustomGain. R2 can't be zero there, as it is a product of two powers of ten.
double ZpCompressorAudioEffectPlugin::LevelAt(double x)
{
    if (mLaw.form != ZpCompressorLaw::kCustom)
        return mLaw.Level(x);
    return x * mLaw.CustomGain(x, mShapeComputer) / mLaw.R2;
}

// Must give the same results as Gain and CustomGain for each form, since the meters use those; a
// change to the law has to be made in both places. As in Gain, the linear knee takes gigo because
// its end levels contain mk.
template <int Form>
double ZpCompressorAudioEffectPlugin::GainOf(double e)
{
    // The law's Gain without its switch on the form, for the per-sample loops.
    const ZpCompressorLaw& l = mLaw;
    if constexpr (Form == ZpCompressorLaw::kCustom)
        return l.CustomGain(e, mShapeComputer);
    else if constexpr (Form == ZpCompressorLaw::kHard)
        return e > l.T ? l.R2 * (l.J * e + l.N) / e : l.R2;
    else
    {
        if (e >= l.tHigh)
            return l.R2 * (l.J * e + l.N) / e;
        if (e <= l.tLow)
            return l.R2;
        if constexpr (Form == ZpCompressorLaw::kLinearKnee)
        {
            const double b = (e - l.tLow) * l.inverseWidth;
            return ((1.0 - b) * l.lLow + b * l.lHigh) * l.gigo / e;
        }
        else
            return l.R2 * (l.cy + std::sqrt(std::max(l.r2 - (e - l.cx) * (e - l.cx), 0.0))) / e;
    }
}

// Source is indexed from the start of the piece, but inputs and outputs from the start of the
// block, hence from + i for them alone. The detectors are copied to locals for the loop and
// written back afterwards, so that the next piece goes on where this one ended.
template <int Form>
void ZpCompressorAudioEffectPlugin::Compress(float** source, float** inputs, float** outputs, int32_t from,
                                             int32_t count)
{
    const int32_t n = std::min(mChannels, kMaxChannels);
    const double gi = mLaw.gi;
    const double cm = mRMS, ca = mAttack, cr = mRelease;
    if (mRecords[kLinkChannels].mBoolean.mValue != 0)
    {
        // The mean runs over all n channels, and a null channel counts as silent. In stereo with
        // one channel at 0.5 and the other silent, the power is 0.125 and the level about 0.354.
        const double share = n > 0 ? 1.0 / n : 0.0;
        Detector d = mDetectors[0];
        for (int32_t i = 0; i < count; i++)
        {
            double power = 0.0;
            for (int32_t c = 0; c < n; c++)
                if (source[c] != nullptr)
                {
                    const double v = source[c][i] * gi;
                    power += v * v;
                }
            d.p = cm * d.p + (1.0 - cm) * power * share + kGuard;
            const double a = std::sqrt(d.p);
            // A rising level uses the attack factor, a falling one the release factor. With an
            // attack of 10 ms at 48000 Hz, a step from 0 to 1 moves d.e by about 0.002 in the
            // first sample and to about 0.63 after 480.
            const double k = a > d.e ? ca : cr;
            d.e = a * (1.0 - k) + d.e * k + kGuard;
            const double g = GainOf<Form>(d.e);
            // Outputs are written only after the sample's power has been summed over the channels.
            // When source, inputs and outputs are the same buffers, an earlier write would change
            // what the detector hears.
            for (int32_t c = 0; c < n; c++)
                if (inputs[c] != nullptr && outputs[c] != nullptr)
                    outputs[c][from + i] = static_cast<float>(inputs[c][from + i] * g);
        }
        mDetectors[0] = d;
        return;
    }
    // Unlinked, each channel has its own detector and gain. A channel with a missing buffer is
    // skipped and its detector keeps its state.
    for (int32_t c = 0; c < n; c++)
    {
        const float* src = source[c];
        const float* in = inputs[c];
        float* out = outputs[c];
        if (src == nullptr || in == nullptr || out == nullptr)
            continue;
        Detector d = mDetectors[c];
        for (int32_t i = 0; i < count; i++)
        {
            const double v = src[i] * gi;
            d.p = cm * d.p + (1.0 - cm) * v * v + kGuard;
            const double a = std::sqrt(d.p);
            const double k = a > d.e ? ca : cr;
            d.e = a * (1.0 - k) + d.e * k + kGuard;
            out[from + i] = static_cast<float>(in[from + i] * GainOf<Form>(d.e));
        }
        mDetectors[c] = d;
    }
}

ZP_BLOCK_CODE void ZpCompressorAudioEffectPlugin::ProcessAudio(ZpHostTimeInfo*, float** inputs, float** outputs,
                                                               int32_t count)
{
    if (inputs == nullptr || outputs == nullptr || count <= 0)
        return;
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    // The callback clears the recursive states. A NaN or infinity in a detector, filter or
    // follower would otherwise feed itself into the samples that follow.
    const ZpNonFiniteGuard finite(inputs, outputs, mChannels, count, [this] {
        ClearDetectors();
        ClearSideChainStates();
        mFast.state = mSlow.state = 0.0;
    });
    const int32_t n = std::min(mChannels, kMaxChannels);
    if (mSimpleGain)
    {
        const float g = static_cast<float>(mLaw.gigo);
        for (int32_t c = 0; c < mChannels; c++)
            if (inputs[c] != nullptr && outputs[c] != nullptr)
                for (int32_t i = 0; i < count; i++)
                    outputs[c][i] = inputs[c][i] * g;
        if (mMetering)
        {
            FeedFollowers(outputs, count);
            PublishMeters();
        }
        return;
    }
    // Channels beyond the detectors' pass unchanged.
    for (int32_t c = n; c < mChannels; c++)
        if (inputs[c] != nullptr && outputs[c] != nullptr && inputs[c] != outputs[c])
            std::copy_n(inputs[c], count, outputs[c]);

    // Picks the loop for the law's form once per call instead of once per sample; the lock keeps
    // the form from changing meanwhile.
    auto compress = [this](float** source, float** in, float** out, int32_t from, int32_t length) {
        switch (mLaw.form)
        {
        case ZpCompressorLaw::kLinearKnee: Compress<ZpCompressorLaw::kLinearKnee>(source, in, out, from, length); break;
        case ZpCompressorLaw::kSoftKnee: Compress<ZpCompressorLaw::kSoftKnee>(source, in, out, from, length); break;
        case ZpCompressorLaw::kCustom: Compress<ZpCompressorLaw::kCustom>(source, in, out, from, length); break;
        default: Compress<ZpCompressorLaw::kHard>(source, in, out, from, length); break;
        }
    };
    if (!mLowPassOn && !mHighPassOn)
        compress(inputs, inputs, outputs, 0, count);
    else
    {
        // The detector listens to the band-filtered input, piece by piece through the scratch buffers.
        const bool play = mSideChain.play;
        for (int32_t from = 0; from < count; from += kChunk)
        {
            // A piece is never longer than kChunk, the step of the loop, and the last one takes
            // what remains of the block.
            const int32_t length = std::min(kChunk, count - from);
            float* source[kMaxChannels] = {};
            for (int32_t c = 0; c < n; c++)
            {
                if (inputs[c] == nullptr)
                    continue;
                const float* in = inputs[c] + from;
                if (mLowPassOn)
                {
                    BiquadRunSSE(mLowPass.GetCoefficients(), mLowStates[c].s, in, mScratch[c], length);
                    in = mScratch[c];
                }
                // With both filters on, this runs in place on the low pass's result; with the high
                // pass alone it reads the input. At least one filter is on in this branch, so the
                // scratch buffer is filled either way.
                if (mHighPassOn)
                    BiquadRunSSE(mHighPass.GetCoefficients(), mHighStates[c].s, in, mScratch[c], length);
                source[c] = mScratch[c];
            }
            compress(source, inputs, outputs, from, length);
            // The filtered signal replaces the compressed one only after compress has run, so the
            // detectors keep following during playback and the compression continues without a
            // jump when it ends. The output meters then show the filtered signal.
            if (play)
                for (int32_t c = 0; c < n; c++)
                    if (source[c] != nullptr && outputs[c] != nullptr)
                        std::copy_n(mScratch[c], length, outputs[c] + from);
        }
    }
    if (mMetering)
    {
        FeedFollowers(outputs, count);
        PublishMeters();
    }
}

// Takes the block's peak across the channels and lets each follower either jump to its power or
// decay. Raising z to the block length makes the decay independent of how the audio is cut into
// blocks. A null outputs stands for silence, as SkipSamples uses it.
void ZpCompressorAudioEffectPlugin::FeedFollowers(float** outputs, int32_t count)
{
    float peak = 0.0f;
    if (outputs != nullptr)
        for (int32_t c = 0; c < mChannels; c++)
            if (const float* out = outputs[c])
                for (int32_t i = 0; i < count; i++)
                    peak = std::max(peak, std::abs(out[i]));
    const double power = static_cast<double>(peak) * peak;
    for (Follower* f : {&mFast, &mSlow})
        f->state = std::max(power, f->state * std::pow(f->z, count)) + kGuard;
}

// Divides gains and make-up out, so that the result shows the law's reduction alone, on a
// square-root scale: a factor of 0.5 gives about 0.707. Unlinked channels are represented by the
// loudest detector, linked ones by the first, the only one that runs. The plain-gain mode returns
// 2, a value the computed path can't produce.
double ZpCompressorAudioEffectPlugin::GainReduction()
{
    if (mSimpleGain)
        return 2.0;
    double e = mDetectors[0].e;
    if (mRecords[kLinkChannels].mBoolean.mValue == 0)
        for (int32_t c = 1; c < std::min(mChannels, kMaxChannels); c++)
            e = std::max(e, mDetectors[c].e);
    const double gain = mLaw.form == ZpCompressorLaw::kCustom ? mLaw.CustomGain(e, mShapeComputer) : mLaw.Gain(e);
    const double g = mLaw.R2 != 0.0 ? gain / mLaw.R2 : 1.0;
    return g >= 0.999 ? 1.000000001 : std::sqrt(std::max(g, 0.0));
}

// Reads detector and follower states, so the caller must hold the lock.
void ZpCompressorAudioEffectPlugin::PublishMeters()
{
    mGainReductionValue = GainReduction();
    mFastLevelValue = LevelValue(mFast.state);
    mSlowLevelValue = LevelValue(mSlow.state);
}

void ZpCompressorAudioEffectPlugin::ProcessUpdate()
{
    {
        ZpOptionalLockGuard guard(GetLockReference(), -1);
        // The custom shape may have been switched on since Update set the flag. Testing the record
        // again keeps the shape from being overwritten once it is in use.
        if (mFollowLaw && mRecords[kCustomShape].mBoolean.mValue == 0)
            FollowLaw();
        mFollowLaw = false;
        PublishMeters();
    }
    // GUI thread, like CreateEditor and EditorClosed: the pointer cannot go while this runs.
    if (mEditor != nullptr)
        mEditor->Refresh();
}

// Advances the states as if count silent samples had passed: the power only decays and the level
// follows it down, without any audio being written.
void ZpCompressorAudioEffectPlugin::SkipSamples(int32_t count)
{
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    if (mSimpleGain)
    {
        mGainReductionValue = mFastLevelValue = mSlowLevelValue = 0.0;
        return;
    }
    bool active = false;
    const double cm = mRMS, ca = mAttack, cr = mRelease;
    for (Detector& d : mDetectors)
    {
        // The negated comparison also catches NaN, so a spoiled detector is reset here as well as
        // an idle one.
        if (!(d.e >= 1e-20))
        {
            d = Detector{};
            continue;
        }
        active = true;
        for (int32_t i = 0; i < count; i++)
        {
            d.p = cm * d.p + kGuard;
            const double a = std::sqrt(d.p);
            const double k = a > d.e ? ca : cr;
            d.e = a * (1.0 - k) + d.e * k + kGuard;
        }
    }
    // The filters' histories belong to the signal before the gap and would ring into the next
    // block.
    if (mLowPassOn || mHighPassOn)
        ClearSideChainStates();
    if (mMetering && active && count > 0)
        FeedFollowers(nullptr, count);
}

bool ZpCompressorAudioEffectPlugin::LoadParameters(ZpXmlItem* item)
{
    if (item == nullptr)
        return false;
    ZpEnvelope shape = ZpLoadUnitSquareEnvelope(*item, "graph");
    // The shape is read from the item before the base class loads, and the flag is up only during
    // that call. StoreAdditional takes the shape over only when the flag is set, so a call from
    // elsewhere leaves the current shape alone.
    mLoadedShape = shape;
    mShapeLoaded = true;
    const bool result = ZpAudioEffectPlugin::LoadParameters(item);
    mShapeLoaded = false;
    return result;
}

void ZpCompressorAudioEffectPlugin::StoreAdditional(const StoreContext& context)
{
    ZpXmlItem* item = context.mItem;
    if (item == nullptr)
        return;
    if (context.mStore)
    {
        ZpXmlItem* graph = item->GetOrAddSubItem("graph");
        // An item that was stored into before would otherwise keep its old content beside the new
        // points.
        graph->ClearContent();
        {
            ZpOptionalLockGuard guard(GetLockReference(), -1);
            ZpXmlSerializer store(true, graph);
            mShape.Serialize(store);
        }
        // These two zeros mark the current units. On loading, a missing attribute counts as 1 and
        // starts the conversions below, so leaving either out would alter a new state each time it
        // is loaded.
        item->SetAttributeInt("halfgain", 0);
        item->SetAttributeInt("amplituderatio", 0);
        item->SetAttributeInt("SideChainEnable", mSideChain.enabled ? 1 : 0);
        item->SetAttributeDouble("SideChainMinFrequency", mSideChain.minFrequency);
        item->SetAttributeDouble("SideChainMaxFrequency", mSideChain.maxFrequency);
        item->SetAttributeInt("SideChainPlay", mSideChain.play ? 1 : 0);
        return;
    }
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    if (mShapeLoaded)
    {
        mShape = mLoadedShape;
        // A curve needs two points at least; with fewer, the straight line is used.
        if (mShape.GetCount() < 2)
            ResetCustomShape();
        try
        {
            mShapeComputer.Prepare(mShape);
        }
        catch (...)
        {
            ResetCustomShape();
        }
    }
    auto frequency = [item](const char* name, double fallback) {
        // The range matches the trackers'. A value that isn't finite is replaced before clamping,
        // as clamp would let NaN through.
        const double v = item->GetAttribute(name, ZpString::FromDouble(fallback, 6)).ToDouble();
        return std::isfinite(v) ? std::clamp(v, 20.0, 20000.0) : fallback;
    };
    mSideChain.enabled = item->GetAttribute("SideChainEnable", "0").ToInteger(10) != 0;
    mSideChain.minFrequency = frequency("SideChainMinFrequency", 20.0);
    mSideChain.maxFrequency = frequency("SideChainMaxFrequency", 20000.0);
    mSideChain.play = item->GetAttribute("SideChainPlay", "0").ToInteger(10) != 0;

    // Older states stored half the gain; doubled, it stays within the gain's range.
    ZpEffectParameter& gain = mRecords[kGain];
    if (item->GetAttribute("halfgain", "1").ToInteger(10) != 0 && std::abs(gain.mReal.mValue) >= 1e-50)
        gain.mReal.mValue = std::clamp(gain.mReal.mValue * 2.0, gain.mReal.mMinimum, gain.mReal.mMaximum);
    // Older states stored the ratio r of an amplitude law y = T + (1 - T) / r at full scale: the
    // ratio in decibels that reaches the same level. At T = 1 there is no such ratio.
    if (item->GetAttribute("amplituderatio", "1").ToInteger(10) != 0)
    {
        ZpEffectParameter& ratio = mRecords[kRatio];
        // The conversion depends on the threshold, so that record must already hold its loaded
        // value.
        const double threshold = mRecords[kThreshold].mReal.mValue;
        const double t = threshold * threshold;
        const double logT = 20.0 * std::log10(t);
        const double r = ratio.mReal.mValue;
        if (std::abs(logT) > 1e-9 && r > 0.0)
        {
            // Solves T^(1 - 1/R) = y for the decibel ratio R, with k = 1/R. For t = 0.25 and r =
            // 2, y is 0.625, k about 0.661 and the new ratio about 1.51. When k isn't positive no
            // finite ratio reaches y, and the maximum is taken.
            const double y = t + (1.0 - t) / r;
            const double k = 1.0 - 20.0 * std::log10(y) / logT;
            const double converted = k > 0.0 ? 1.0 / k : ratio.mReal.mMaximum;
            ratio.mReal.mValue = std::clamp(std::isfinite(converted) ? converted : ratio.mReal.mMaximum,
                                            ratio.mReal.mMinimum, ratio.mReal.mMaximum);
        }
    }
}

extern "C" intptr_t ZpCompressorAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    return ZpProductInterface<ZpCompressorAudioEffectPlugin>(effect, code, arguments);
}
