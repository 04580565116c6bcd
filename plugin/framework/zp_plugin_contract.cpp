#include "plugin/framework/zp_plugin_contract.h"

#include "core/zp_display_text.h"

#include "core/zp_library.h"
#include "dsp/kernels/zp_vector_kernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

// ---------------------------------------------------------------- parameter records

namespace {

// A record's cached gain before its first conversion (GetGainRamp): no value equals it.
constexpr double kNoGainYet = std::numeric_limits<double>::quiet_NaN();

} // namespace

ZpEffectParameter::ZpEffectParameter()
{
    const ZpRelaxed<double> zero{0.0};
    mReal = Real{0.0, 1.0, 0.0, zero, zero, zero, ZpRelaxed<double>{kNoGainYet}, ZpRelaxed<double>{1.0}};
}

void ZpEffectParameter::SetupFloat(ZpEffectParameter& record, const ZpString& name, const ZpString& key,
                                   const ZpString& description, double minimum, double maximum, double defaultValue,
                                   const ZpString& pattern, ZpParameterTextCallback callback)
{
    record.mKind = kZpParameterReal;
    record.mName = name;
    record.mKey = key;
    record.mDescription = description;
    record.mDisplayPattern = pattern;
    record.mValueToText = callback;
    const ZpRelaxed<double> start{defaultValue};
    record.mReal = Real{
        minimum, maximum, defaultValue, start, start, start, ZpRelaxed<double>{kNoGainYet}, ZpRelaxed<double>{1.0}};
}

void ZpEffectParameter::SetupInteger(ZpEffectParameter& record, const ZpString& name, const ZpString& key,
                                     int32_t minimum, int32_t maximum, int32_t defaultValue)
{
    record.mKind = kZpParameterInteger;
    record.mName = name;
    record.mKey = key;
    const ZpRelaxed<int32_t> start{defaultValue};
    record.mInteger = Integer{minimum, maximum, defaultValue, start, start};
}

void ZpEffectParameter::SetupEnumeration(ZpEffectParameter& record, const ZpString& name, const ZpString& key,
                                         const char* const* items, int32_t count, int32_t defaultIndex)
{
    record.mKind = kZpParameterEnumeration;
    record.mName = name;
    record.mKey = key;
    record.mEnumeration = Enumeration{items, count, defaultIndex, ZpRelaxed<int32_t>{defaultIndex}, 0};
}

void ZpEffectParameter::SetupBoolean(ZpEffectParameter& record, const ZpString& name, const ZpString& key,
                                     bool defaultValue)
{
    record.mKind = kZpParameterBoolean;
    record.mName = name;
    record.mKey = key;
    const auto value = static_cast<uint8_t>(defaultValue);
    record.mBoolean = Boolean{value, ZpRelaxed<uint8_t>{value}};
}

bool ZpEffectParameter::GetRamp(int32_t count, double* start, double* step)
{
    double previous = mReal.mPrevious;
    const bool ramp = ZpComputeParameterRamp(mReal.mValue, previous, count > 0 ? count : 1, start, step);
    mReal.mPrevious = previous;
    return ramp;
}

// ---------------------------------------------------------------- meter data

ZpMeterData::ZpMeterData()
{
    for (Level& level : mLevels)
        level = Level{0, 0, 0, 0.0f, 0.0f};
    for (float& gain : mGains)
        gain = 0.0f;
    ResetLevels();
    ResetGains();
}

ZpMeterData::~ZpMeterData()
{
    delete mObject;
}

void ZpMeterData::ResetLevels()
{
    for (Level& level : mLevels)
    {
        if (level.mCount < level.mLimit)
            level.mFlag = 0;
        level.mPrevious = level.mCurrent;
        level.mCount = 0;
    }
}

void ZpMeterData::SetObject(ZpObject* object)
{
    if (object == mObject)
        return;
    delete mObject;
    mObject = object;
}

// ---------------------------------------------------------------- description

ZpEffectDescription::ZpEffectDescription() = default;

ZpEffectDescription::~ZpEffectDescription()
{
    mRecordPointers.clear();
    mSpecialPointers.clear();
}

// ---------------------------------------------------------------- ZpPlugin

ZpPlugin::ZpPlugin()
    : mLockReference(&mPluginLock)
{
}

ZpPlugin::~ZpPlugin() = default;

ZpPlugin* ZpPlugin::ConnectHost(void* host, ZpPluginHostCallback callback)
{
    mHostObject = host;
    mHostCallback = callback;
    return this;
}

intptr_t ZpPlugin::CallHost(int32_t code, ZpPluginArguments* arguments)
{
    if (mHostCallback == nullptr)
        return -1;
    return mHostCallback(mHostObject, code, arguments);
}

intptr_t ZpPlugin::Dispatch(int32_t code, ZpPluginArguments* arguments)
{
    ZpPluginArguments empty;
    ZpPluginArguments& a = arguments != nullptr ? *arguments : empty;
    switch (code)
    {
    case 0:
        return reinterpret_cast<intptr_t>(
            ConnectHost(a.GetPointer<void>(1), reinterpret_cast<ZpPluginHostCallback>(a.GetValue(2))));
    case 1:
    {
        // No guarded operation may still be running when the object goes.
        mLockReference->Lock(-1);
        mLockReference->Unlock();
        delete this;
        return 0;
    }
    case 2:
        return reinterpret_cast<intptr_t>(&mDescription);
    case 3:
        OnCreated();
        return 0;
    case 4:
    {
        const intptr_t index = a.GetValue(1);
        ParameterChanged(static_cast<int32_t>(index));
        const int32_t count = mDescription.mRecords != nullptr ? mDescription.mRecordCount : 0;
        if (index < 0 || index >= count || (mDescription.mRecords[index].mFlags & kZpParameterCallsUpdate) != 0)
            Update();
        return 0;
    }
    case 5:
        CreateEditor(a.GetPointer<void>(1));
        return 0;
    case 6:
        EditorClosed(a.GetPointer<void>(1));
        return 0;
    case 11:
        return StoreParameters(a.GetPointer<ZpXmlItem>(1)) ? -1 : 0;
    case 12:
        return LoadParameters(a.GetPointer<ZpXmlItem>(1)) ? -1 : 0;
    case 13:
        CustomCommand();
        return 0;
    case 14:
        return CustomQuery(a.GetValue(1));
    case 15:
    {
        const double* amount = a.GetPointer<double>(1);
        return Randomize(amount != nullptr ? *amount : 0.0);
    }
    case 20:
        return CustomRequest(a.GetValue(1), a.GetValue(2));
    default:
        return -1;
    }
}

void ZpPlugin::ResetSmoothing()
{
    if (mDescription.mRecords == nullptr)
        return;
    for (int32_t i = 0; i < mDescription.mRecordCount; i++)
    {
        ZpEffectParameter& record = mDescription.mRecords[i];
        if (record.mKind == kZpParameterReal)
            record.mReal.mPrevious = record.mReal.mValue;
    }
}

int32_t ZpPlugin::Randomize(double amount)
{
    const double unitFactor = 3.0518509475997192e-05; // 1 / 32767
    if (!std::isfinite(amount))
        return 0;
    auto drawOffset = [unitFactor](double d) {
        const double u = ZpRandom() * unitFactor;
        const double x = 2.0 * d * u - d;
        double whole = std::floor(x);
        if (x - whole >= 0.5)
            whole += 1.0;
        return whole;
    };
    const int32_t count = mDescription.mRecords != nullptr ? mDescription.mRecordCount : 0;
    for (int32_t i = 0; i < count; i++)
    {
        ZpEffectParameter& r = mDescription.mRecords[i];
        if ((r.mFlags & kZpParameterRandom) == 0)
            continue;
        switch (r.mKind)
        {
        case kZpParameterReal:
        {
            const double o = amount * (r.mReal.mMaximum - r.mReal.mMinimum);
            const double u = ZpRandom() * unitFactor;
            double value = r.mReal.mValue + 2.0 * o * u - o;
            value = std::fmin(std::fmax(value, r.mReal.mMinimum), r.mReal.mMaximum);
            r.mReal.mValue = value;
            break;
        }
        case kZpParameterInteger:
        {
            const double d = amount * (static_cast<double>(r.mInteger.mMaximum) - r.mInteger.mMinimum);
            double value = r.mInteger.mValue + drawOffset(d);
            value = std::fmin(std::fmax(value, r.mInteger.mMinimum), r.mInteger.mMaximum);
            r.mInteger.mValue = static_cast<int32_t>(value);
            break;
        }
        case kZpParameterEnumeration:
        {
            const double d = amount * r.mEnumeration.mCount;
            double value = r.mEnumeration.mValue + drawOffset(d);
            value = std::fmin(std::fmax(value, 0.0), std::fmax(r.mEnumeration.mCount - 1.0, 0.0));
            r.mEnumeration.mValue = static_cast<int32_t>(value);
            break;
        }
        case kZpParameterBoolean:
            if (amount + 1e-50 >= 0.5)
            {
                ZpRandom();
                r.mBoolean.mValue = static_cast<uint8_t>((ZpRandomSeed >> 16) & 1u);
            }
            break;
        case kZpParameterSection:
            if (r.mSection.mSwitch != nullptr && amount + 1e-50 >= 0.5)
            {
                ZpRandom();
                *r.mSection.mSwitch = static_cast<uint8_t>((ZpRandomSeed >> 16) & 1u);
            }
            break;
        default:
            break;
        }
    }
    Update();
    ResetSmoothing();
    return 0;
}

// ---------------------------------------------------------------- ZpAudioEffectPlugin

intptr_t ZpAudioEffectPlugin::Dispatch(int32_t code, ZpPluginArguments* arguments)
{
    ZpPluginArguments empty;
    ZpPluginArguments& a = arguments != nullptr ? *arguments : empty;
    switch (code)
    {
    case 100:
        return InitProcessingAndUpdate(static_cast<int32_t>(a.GetValue(1)), static_cast<int32_t>(a.GetValue(2)));
    case 101:
        ProcessAudio(a.GetPointer<ZpHostTimeInfo>(1), a.GetPointer<float*>(2), a.GetPointer<float*>(3),
                     static_cast<int32_t>(a.GetValue(4)));
        return 0;
    case 102:
        return IsOutputSilent();
    case 103:
        return GetLatency();
    case 104:
        SkipSamples(static_cast<int32_t>(a.GetValue(1)));
        return 0;
    case 105:
        return GetTailSize();
    case 106:
        ProcessUpdate();
        return 0;
    case 107:
        UpdateEditor();
        return 0;
    default:
        return ZpPlugin::Dispatch(code, arguments);
    }
}

int32_t ZpAudioEffectPlugin::InitProcessingAndUpdate(int32_t channelCount, int32_t sampleRate)
{
    const int32_t result = InitProcessing(channelCount, sampleRate);
    Update();
    ResetSmoothing();
    return result;
}

ZpString ZpAudioEffectPlugin::LinearAmplitudeText(const ZpEffectParameter& /*parameter*/, double value, void*)
{
    // The unit is part of the text: hosts show it as it is ("-6.02 dB", "silence").
    return ZpFormatVolume(value);
}

ZpString ZpAudioEffectPlugin::PercentText(const ZpEffectParameter& /*parameter*/, double value, void*)
{
    return ZpFormatPercents(value);
}

ZpString ZpAudioEffectPlugin::TimeInMsText(const ZpEffectParameter& /*parameter*/, double value, void*)
{
    return ZpFormatTimeMs(value);
}

bool ZpReadParameterText(const ZpEffectParameter& r, const ZpString& text, double* value)
{
    double v = 0.0;
    const bool real = r.mKind == kZpParameterReal;
    if (real && r.mTextToValue != nullptr)
    {
        if (!r.mTextToValue(r, text, &v, r.mCallbackData) || !std::isfinite(v))
            return false;
        *value = v;
        return true;
    }
    const bool linear = r.mValueToText == &ZpAudioEffectPlugin::LinearAmplitudeText;
    const bool squareRoot = r.mValueToText == &ZpAudioEffectPlugin::SquareRootAmplitudeText;
    if (real && (linear || squareRoot))
    {
        // "silence" and "-inf" read as gain 0.
        if (!ZpParseVolumeText(text, &v))
            return false;
        *value = squareRoot ? std::sqrt(v) : v;
        return true;
    }
    if (real && r.mValueToText == &ZpAudioEffectPlugin::PercentText)
    {
        if (!ZpParsePercentsText(text, &v))
            return false;
        *value = v;
        return true;
    }
    if (!ZpReadLeadingNumber(text, &v) || !std::isfinite(v))
        return false;
    *value = real && r.mValueToText == &ZpAudioEffectPlugin::TimeInMsText ? v * 0.001 : v;
    return true;
}

ZpString ZpAudioEffectPlugin::SquareRootAmplitudeText(const ZpEffectParameter& /*parameter*/, double value, void*)
{
    return ZpFormatVolume(value * value);
}

bool ZpAudioEffectPlugin::GetGainRamp(ZpEffectParameter& parameter, int32_t count, double* start, double* step,
                                      double* factor)
{
    const double k = factor != nullptr ? *factor : 1.0;
    const int32_t n = count > 0 ? count : 1;
    double rampStart = 0.0;
    double rampStep = 0.0;
    if (parameter.mValueToText == &LinearAmplitudeText)
    {
        const bool moves = parameter.GetRamp(n, &rampStart, &rampStep);
        *start = rampStart * k;
        *step = moves ? rampStep * k : 0.0;
        return moves;
    }
    const bool moves = parameter.GetRamp(1, &rampStart, &rampStep);
    const bool squareRoot = parameter.mValueToText == &SquareRootAmplitudeText;
    auto gainOf = [squareRoot](double v) { return squareRoot ? v * v : std::pow(10.0, v * 0.05); };
    const double a = rampStart;
    const double b = a + (moves ? rampStep : 0.0);
    // A held decibel value keeps its gain: the power (a long x87 routine in the win32 build) runs
    // again only when the value moves.
    ZpEffectParameter::Real& real = parameter.mReal;
    if (!squareRoot && !(real.mGainOf == a))
    {
        real.mGain = gainOf(a);
        real.mGainOf = a;
    }
    *start = (squareRoot ? gainOf(a) : static_cast<double>(real.mGain)) * k;
    *step = moves ? (gainOf(b) * k - *start) / n : 0.0;
    return moves;
}

void ZpAudioEffectPlugin::ApplyGain(ZpEffectParameter& parameter, float** channels, int32_t channelCount, int32_t count,
                                    double* factor)
{
    if (channels == nullptr || count <= 0)
        return;
    double start = 1.0;
    double step = 0.0;
    const bool ramp = GetGainRamp(parameter, count, &start, &step, factor);
    for (int32_t c = 0; c < channelCount; c++)
    {
        float* channel = channels[c];
        if (channel == nullptr)
            continue;
        if (ramp)
            VectorMultiplyRamp(channel, channel, count, static_cast<float>(start), static_cast<float>(step));
        else if (std::abs(start - 1.0) >= 1e-50)
            VectorScale(channel, count, static_cast<float>(start));
    }
}

void ZpAudioEffectPlugin::MixGain(ZpEffectParameter& parameter, float** inputs, float** outputs, int32_t channelCount,
                                  int32_t count, double* factor, bool add)
{
    if (outputs == nullptr || count <= 0)
        return;
    double start = 1.0;
    double step = 0.0;
    const bool ramp = GetGainRamp(parameter, count, &start, &step, factor);
    for (int32_t c = 0; c < channelCount; c++)
    {
        float* out = outputs[c];
        const float* in = inputs != nullptr ? inputs[c] : nullptr;
        if (out == nullptr)
            continue;
        if (in == nullptr)
        {
            if (!add)
                std::fill_n(out, count, 0.0f);
            continue;
        }
        if (ramp)
        {
            if (!add)
            {
                VectorMultiplyRamp(out, in, count, static_cast<float>(start), static_cast<float>(step));
                continue;
            }
            // The gain advances by step after every sample, accumulated in single precision as the
            // ramp of VectorMultiplyRamp.
            float gain = static_cast<float>(start);
            const float delta = static_cast<float>(step);
            for (int32_t i = 0; i < count; i++)
            {
                out[i] += in[i] * gain;
                gain += delta;
            }
        }
        else if (add)
            VectorMultiplyAddScalar(out, in, count, static_cast<float>(start));
        else if (std::abs(start - 1.0) < 1e-50)
        {
            if (out != in)
                std::copy_n(in, count, out);
        }
        else
            VectorMultiplyScalar(out, in, count, static_cast<float>(start));
    }
}
