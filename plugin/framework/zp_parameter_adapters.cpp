/*
 * Connects normalised 0 to 1 parameters to a single parameter record, to the controls of a signal
 * generator and to the settings of an envelope. SetValue ignores non-finite input, converts to the
 * target's own units and stores the result; GetValue applies the inverse, and the text methods use
 * the same scales, so a change of scale has to be made in all of them. The generator and envelope
 * adapters also bring their target up to date after a change and take the product's lock, if there
 * is a product.
 */
#include "plugin/framework/zp_parameter_adapters.h"

#include "core/zp_display_text.h"
#include "core/zp_formatter.h"
#include "core/zp_library.h"
#include "core/zp_lock.h"
#include "gui/graphs/models/zp_adsr.h"
#include "gui/graphs/models/zp_signal_generator.h"
#include "gui/window/zp_control.h"
#include "plugin/framework/zp_audio_thread.h"
#include "plugin/framework/zp_framework_helpers.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

double Curve(int32_t curve, double x)
{
    return curve == 1 ? x * x : (curve == 2 ? x * x * x * x : x);
}

// Undoes Curve for u in 0 to 1. On the curved scales an input at or below 0 gives 0, since the
// root of a negative number would be NaN.
double InverseCurve(int32_t curve, double u)
{
    if (curve == 1)
        return u > 0.0 ? std::sqrt(u) : 0.0;
    if (curve == 2)
        return u > 0.0 ? std::sqrt(std::sqrt(u)) : 0.0;
    return u;
}

// The number at the start of a text; 0 without one.
double Number(const ZpString& text)
{
    double value = 0.0;
    return ZpReadLeadingNumber(text, &value) && std::isfinite(value) ? value : 0.0;
}

double Random01()
{
    return ZpRandom() * (1.0 / 32767.0);
}

} // namespace

// ---------------------------------------------------------------- custom floating records

ZpCustomParameterAdapter::ZpCustomParameterAdapter(ZpEffectParameter* record, ZpAudioPlugin* plugin)
    : mRecord(record)
{
    // The record is kept by pointer, so it has to outlive the adapter. A null record is allowed:
    // GetValue then gives 0 and writes are ignored.
    mPlugin = plugin;
    if (record != nullptr)
    {
        mName = record->mName;
        mGroupText = record->mGroupText;
        mOrderKey = record->mHostTag;
    }
}

// Callers check the record first, and x is not clamped. Example: with a range of 20 to 20000 and
// curve 1, x = 0.5 gives 20 + 0.25 x 19980 = 5015.
double ZpCustomParameterAdapter::ToValue(double x) const
{
    const ZpEffectParameter::Real& r = mRecord->mReal;
    return r.mMinimum + Curve(mRecord->mCurve, x) * (r.mMaximum - r.mMinimum);
}

double ZpCustomParameterAdapter::ToNormalised(double value) const
{
    const ZpEffectParameter::Real& r = mRecord->mReal;
    const double range = r.mMaximum - r.mMinimum;
    // A record without a range reports its bottom.
    if (!(std::abs(range) > 0.0))
        return 0.0;
    return InverseCurve(mRecord->mCurve, (value - r.mMinimum) / range);
}

void ZpCustomParameterAdapter::SetValue(int32_t index, double value, bool silent)
{
    // While the record interpolates, the new value becomes only the pending target; mValue stays
    // as it is until SetRampValue moves it.
    Write(index, value, silent, mRecord != nullptr && (mRecord->mFlags & kZpParameterInterpolating) != 0);
}

// Writes the actual value even while the record interpolates, and asks for no editor refresh. The
// callbacks still run for each step.
void ZpCustomParameterAdapter::SetRampValue(int32_t index, double value)
{
    Write(index, value, true, false);
}

double ZpCustomParameterAdapter::GetPendingValue(int32_t index)
{
    if (index != 0 || mRecord == nullptr)
        return 0.0;
    if ((mRecord->mFlags & kZpParameterInterpolating) == 0)
        return GetValue(index);
    return ToNormalised(mRecord->mReal.mPending);
}

void ZpCustomParameterAdapter::Write(int32_t index, double value, bool silent, bool pending)
{
    if (index != 0 || mRecord == nullptr || !std::isfinite(value))
        return;
    // The framework's records are read and written on several threads (the audio thread switches
    // and maps them): single values, atomically.
    const double v = ToValue(value);
    (pending ? mRecord->mReal.mPending : mRecord->mReal.mValue) = v;
    if (!silent && mRefresh && mPlugin != nullptr)
        mPlugin->NeedUpdateEditor(this);
    // Callbacks run for silent writes too, after the value is stored and on the thread that wrote
    // it. One that sets this adapter again would re-enter Write.
    for (Callback& callback : mCallbacks)
        callback(*this);
}

double ZpCustomParameterAdapter::GetValue(int32_t index)
{
    if (index != 0 || mRecord == nullptr)
        return 0.0;
    return ToNormalised(mRecord->mReal.mValue);
}

ZpString ZpCustomParameterAdapter::GetName(int32_t index)
{
    if (index != 0)
        return ZpString();
    const ZpString section = GetSection(0);
    if (section.IsEmpty())
        return mName;
    ZpFormatter formatter("{0} ({1})");
    formatter.AddString(mName);
    formatter.AddString(section);
    return formatter.GetText();
}

ZpString ZpCustomParameterAdapter::GetID(int32_t index)
{
    if (mGroupText.IsEmpty())
        return GetName(index);
    ZpString id = mGroupText;
    id.AppendText(" ");
    id.Append(GetName(index));
    return id;
}

ZpString ZpCustomParameterAdapter::GetValueName(int32_t index)
{
    return index == 0 && mRecord != nullptr ? GetValueNameFrom01(0, GetValue(0)) : ZpString();
}

ZpString ZpCustomParameterAdapter::GetValueNameFrom01(int32_t index, double x)
{
    if (index != 0 || mRecord == nullptr)
        return ZpString();
    // The first source available wins: mText gets the normalised x, the record's own callback and
    // the display pattern get the value in record units, and a plain number is the last resort.
    if (mText)
        return mText(x);
    const double v = ToValue(x);
    if (mRecord->mValueToText != nullptr)
        return mRecord->mValueToText(*mRecord, v, mRecord->mCallbackData);
    if (!mRecord->mDisplayPattern.IsEmpty())
    {
        ZpFormatter formatter(mRecord->mDisplayPattern);
        formatter.AddReal(v);
        return formatter.GetText();
    }
    return ZpString::FromDouble(v, 6);
}

double ZpCustomParameterAdapter::ParseValueName(int32_t index, const ZpString& text)
{
    if (index != 0 || mRecord == nullptr)
        return 0.0;
    // mParse has to return a normalised value, while a number in the text is read in record units.
    // A text without a number counts as 0, which is 0.5 in a linear range of -12 to 12.
    if (mParse)
        return mParse(text);
    return ToNormalised(Number(text));
}

bool ZpCustomParameterAdapter::IsInterpolated(int32_t index)
{
    // This is a different flag from the one SetInterpolating switches, so the answer does not
    // depend on whether interpolation is currently on.
    return index == 0 && mRecord != nullptr && (mRecord->mFlags & kZpParameterTransitions) != 0;
}

void ZpCustomParameterAdapter::SetInterpolating(int32_t index, bool on)
{
    if (index != 0 || mRecord == nullptr)
        return;
    // Value and target are made equal before the flag changes, so switching on does not start with
    // a jump to an old target. Switching off drops a target not yet reached.
    mRecord->mReal.mPending = mRecord->mReal.mValue;
    if (on)
        mRecord->mFlags |= kZpParameterInterpolating;
    else
        mRecord->mFlags &= static_cast<uint8_t>(~kZpParameterInterpolating);
}

double ZpCustomParameterAdapter::GetDefaultValue(int32_t index)
{
    if (index != 0 || mRecord == nullptr)
        return 0.5;
    const ZpEffectParameter::Real& r = mRecord->mReal;
    const double range = r.mMaximum - r.mMinimum;
    return std::abs(range) > 0.0 ? (r.mDefault - r.mMinimum) / range : 0.0;
}

bool ZpCustomParameterAdapter::CanRandomize()
{
    return mRecord != nullptr && (mRecord->mFlags & kZpParameterRandom) != 0;
}

void ZpCustomParameterAdapter::UpdateEditor()
{
    if (mOnEditorRefresh)
        mOnEditorRefresh();
}

// ---------------------------------------------------------------- compound values

ZpString ZpSpecialParameterAdapter::GetName(int32_t index)
{
    if (index < 0 || index >= mParameterCount)
        return ZpString();
    ZpString name = mName;
    name.Append(Suffix(index));
    return name;
}

ZpString ZpSpecialParameterAdapter::GetID(int32_t index)
{
    return GetName(index);
}

void ZpSpecialParameterAdapter::Changed()
{
    if (mProduct != nullptr)
        mProduct->ParameterChanged(-1);
    if (EditorOpen() && mPlugin != nullptr)
        mPlugin->NeedUpdateEditor(this);
}

void ZpSpecialParameterAdapter::UpdateEditor()
{
    // GUI thread: the product clears the pointer in EditorClosed, before the control goes.
    if (EditorOpen())
        static_cast<ZpControl*>(*mEditor)->Repaint();
}

ZpSignalGeneratorParameterAdapter::ZpSignalGeneratorParameterAdapter(ZpSignalGenerator* generator)
    : mGenerator(generator)
{
    mParameterCount = 4;
}

ZpString ZpSignalGeneratorParameterAdapter::Suffix(int32_t index) const
{
    static const char* const kSuffixes[4] = {"", " custom morph", " step sequencer", " smoothness"};
    return index >= 0 && index < 4 ? ZpString(kSuffixes[index]) : ZpString();
}

void ZpSignalGeneratorParameterAdapter::SetValue(int32_t index, double value, bool)
{
    if (mGenerator == nullptr || index < 0 || index > 3 || !std::isfinite(value))
        return;
    ZpSynchronizer* const processing = mProduct != nullptr ? mProduct->GetLockReference() : nullptr;
    // The audio thread (a modulator, a multi-parameter, host automation) leaves the render to the
    // plug-in, which bounds how often it runs; a write of the value there already is none.
    if (mPlugin != nullptr && ZpIsAudioThread())
    {
        ZpOptionalLockGuard lock(processing);
        if (mGenerator->SetAutomated(index, value))
            mPlugin->MarkShapeChanged(mGenerator, this);
        return;
    }
    // Another thread renders without the processing lock, which the blocks wait for: the table is
    // made aside and published under that lock (the generator's output lock).
    mGenerator->SetOutputLock(processing);
    mGenerator->SetAutomated(index, value);
    mGenerator->Update();
    ZpOptionalLockGuard lock(processing);
    Changed();
}

double ZpSignalGeneratorParameterAdapter::GetValue(int32_t index)
{
    if (mGenerator == nullptr)
        return 0.0;
    switch (index)
    {
    case 0:
        return mGenerator->value / 15.0;
    case 1:
        return mGenerator->EnvelopeDepth;
    case 2:
        return mGenerator->StepDepth;
    case 3:
        return mGenerator->Smoothness;
    default:
        return 0.0;
    }
}

// Gives the address of the stored number itself, in the generator's units: for index 0 a stamp of
// 7.5 goes with a GetValue of 0.5. The pointer is valid only as long as the generator.
const double* ZpSignalGeneratorParameterAdapter::GetValueStampAddress(int32_t index)
{
    if (mGenerator == nullptr)
        return nullptr;
    switch (index)
    {
    case 0:
        return &mGenerator->value.mRaw;
    case 1:
        return &mGenerator->EnvelopeDepth.mRaw;
    case 2:
        return &mGenerator->StepDepth.mRaw;
    case 3:
        return &mGenerator->Smoothness.mRaw;
    default:
        return nullptr;
    }
}

double ZpSignalGeneratorParameterAdapter::GetValueStamp(int32_t index)
{
    const double* stamp = GetValueStampAddress(index);
    return stamp != nullptr ? ZpRelaxedLoad(stamp) : 0.0;
}

ZpString ZpSignalGeneratorParameterAdapter::GetValueNameFrom01(int32_t index, double x)
{
    if (index == 0)
        return ZpFormatSignalGeneratorShape(15.0 * x);
    if (index >= 1 && index <= 3)
        return ZpFormatPercents(x);
    return ZpString();
}

ZpString ZpSignalGeneratorParameterAdapter::GetValueName(int32_t index)
{
    return GetValueNameFrom01(index, GetValue(index));
}

double ZpSignalGeneratorParameterAdapter::ParseValueName(int32_t index, const ZpString& text)
{
    if (index == 0)
        return Number(text) / 15.0;
    if (index >= 1 && index <= 3)
        return Number(text) * 0.01;
    return 0.0;
}

void ZpSignalGeneratorParameterAdapter::Randomize(double amount)
{
    if (mGenerator == nullptr || !std::isfinite(amount))
        return;
    ZpOptionalLockGuard lock(mProduct != nullptr ? mProduct->GetLockReference() : nullptr);
    const double r1 = Random01();
    // Shifts the current shape by at most amount on the normalised scale. Example: shape 7.5,
    // amount 0.2 and a draw of 1 give 0.5 + 0.2 = 0.7, stored as 10.5.
    mGenerator->value = 15.0 * std::clamp(2.0 * amount * (r1 - 0.5) + mGenerator->value / 15.0, 0.0, 1.0);
    // The result is dropped, but the draw still advances the random sequence; without it the
    // fields below would get other numbers.
    Random01();
    mGenerator->EnvelopeDepth = Random01();
    const double r4 = Random01();
    // Below 1 the depth moves by at most a quarter of amount. From 1 on it is drawn anew with a
    // strong pull to 0: a draw of 0.9 gives about 0.12.
    if (amount < 1.0)
        mGenerator->StepDepth = mGenerator->StepDepth + 2.0 * amount * (r4 - 0.5) * 0.25;
    else
        mGenerator->StepDepth = std::pow(r4, 20.0);
    mGenerator->Update();
    Changed();
}

ZpADSRParameterAdapter::ZpADSRParameterAdapter(ZpADSR* adsr)
    : mADSR(adsr)
{
    mParameterCount = 11;
}

ZpString ZpADSRParameterAdapter::Suffix(int32_t index) const
{
    // The order is the index order that SetValue, GetValue and the text methods rely on: 0 to 4
    // are times, 5 and 6 plain settings, 7 to 9 shapes and 10 the reserved value. Indices 0 to 9
    // also address the envelope's settings directly.
    static const char* const kSuffixes[11] = {" delay",     " attack",       " hold",         " decay",
                                              " release",   " sustain",      " smoothing",    " attack shape",
                                              " decay shape", " release shape", " reserved"};
    return index >= 0 && index < 11 ? ZpString(kSuffixes[index]) : ZpString();
}

void ZpADSRParameterAdapter::SetValue(int32_t index, double x, bool)
{
    if (mADSR == nullptr || index < 0 || index > 10 || !std::isfinite(x))
        return;
    ZpOptionalLockGuard lock(mProduct != nullptr ? mProduct->GetLockReference() : nullptr);
    if (index == 10)
    {
        // Kept in the adapter alone: the envelope is not updated and no change is reported.
        mReserved = x;
        return;
    }
    // Times run up to 10 seconds on a fourth-power scale, which gives short times more of the
    // travel: x = 0.5 stores 10 x 0.0625 = 0.625 s. Shapes run from -1 to 1, so x = 0.25 stores
    // -0.5.
    if (index <= 4)
        mADSR->settings[index] = 10.0 * x * x * x * x;
    else if (index <= 6)
        mADSR->settings[index] = x;
    else
        mADSR->settings[index] = 2.0 * x - 1.0;
    mADSR->Update();
    Changed();
}

double ZpADSRParameterAdapter::GetValue(int32_t index)
{
    if (mADSR == nullptr || index < 0 || index > 10)
        return 0.0;
    if (index == 10)
        return mReserved;
    const double v = mADSR->settings[index];
    if (index <= 4)
        return v > 0.0 ? std::pow(v / 10.0, 0.25) : 0.0;
    if (index <= 6)
        return v;
    return (v + 1.0) / 2.0;
}

ZpString ZpADSRParameterAdapter::GetValueNameFrom01(int32_t index, double x)
{
    if (index < 0 || index > 10)
        return ZpString();
    if (index <= 4)
        return ZpFormatTimeMs(10.0 * x * x * x * x);
    if (index <= 6)
        return ZpFormatPercents(x);
    if (index <= 9)
        return ZpFormatPercents(2.0 * x - 1.0);
    return ZpString::FromDouble(x, 6);
}

ZpString ZpADSRParameterAdapter::GetValueName(int32_t index)
{
    return GetValueNameFrom01(index, GetValue(index));
}

double ZpADSRParameterAdapter::ParseValueName(int32_t index, const ZpString& text)
{
    const double n = Number(text);
    if (index < 0 || index > 10)
        return 0.0;
    // The number is read as milliseconds: 625 is 0.625 s, divided by 10 gives 0.0625, and the
    // fourth root is 0.5.
    if (index <= 4)
        return n > 0.0 ? std::pow(0.001 * n / 10.0, 0.25) : 0.0;
    if (index <= 6)
        return n * 0.01;
    if (index <= 9)
        return (n * 0.01 + 1.0) / 2.0;
    return n;
}

// Ignores the amount and leaves the delay as it is. Values go straight into the settings in their
// stored units, not through SetValue, so Update and Changed run once at the end.
void ZpADSRParameterAdapter::Randomize(double)
{
    if (mADSR == nullptr)
        return;
    ZpOptionalLockGuard lock(mProduct != nullptr ? mProduct->GetLockReference() : nullptr);
    double r = Random01();
    // Squaring favours short times. Attack and decay reach 0.1 s at most, hold 0.01 s and release
    // 10 s; a release draw of 0.5 gives 2.5 s.
    mADSR->settings[ZpADSR::kAttack] = 0.1 * r * r;
    r = Random01();
    mADSR->settings[ZpADSR::kHold] = 0.01 * r * r;
    r = Random01();
    mADSR->settings[ZpADSR::kDecay] = 0.1 * r * r;
    r = Random01();
    mADSR->settings[ZpADSR::kRelease] = 10.0 * r * r;
    mADSR->settings[ZpADSR::kSustain] = Random01();
    r = Random01();
    mADSR->settings[ZpADSR::kSmoothing] = r * r;
    for (int32_t shape : {ZpADSR::kAttackShape, ZpADSR::kDecayShape, ZpADSR::kReleaseShape})
    {
        r = Random01();
        // The lowest random bit picks the sign, and squaring the draw pulls the shape towards 0,
        // the middle of its parameter range.
        const double sign = (ZpRandom() & 1) != 0 ? -1.0 : 1.0;
        mADSR->settings[shape] = sign * r * r;
    }
    mADSR->Update();
    Changed();
}
