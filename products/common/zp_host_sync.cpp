/*
 * Ties an oscillator's phase and speed to the host's tempo and song position. Length, type and
 * phase live in parameter records, at first the object's own and after SetupParameters the
 * caller's, and the getters clamp what those records hold. UpdateRate turns length and type into a
 * cached multiplier for Apply, so it has to run after either changes, while Apply reads the phase
 * offset afresh. Store and LoadLegacyLength convert between list indices and the numbers kept in a
 * settings item.
 */
#include "products/common/zp_host_sync.h"

#include "core/zp_display_text.h"
#include "core/zp_library.h"
#include "core/zp_translation.h"
#include "io/zp_xml_item.h"
#include "plugin/framework/zp_midi_processor.h"

#include <algorithm>
#include <cmath>

namespace {

ZpString FormatDegreesText(const ZpEffectParameter&, double value, void*)
{
    return ZpFormatDegrees(value);
}

// The record's kind decides which value is read; a null record or one of another kind counts as
// index 0.
int32_t IndexOf(const ZpEffectParameter* record)
{
    if (record == nullptr)
        return 0;
    if (record->mKind == kZpParameterEnumeration)
        return record->mEnumeration.mValue;
    if (record->mKind == kZpParameterInteger)
        return record->mInteger.mValue;
    return 0;
}

void SetIndex(ZpEffectParameter* record, int32_t index)
{
    if (record == nullptr)
        return;
    if (record->mKind == kZpParameterEnumeration)
        record->mEnumeration.mValue = index;
    else if (record->mKind == kZpParameterInteger)
        record->mInteger.mValue = index;
}

} // namespace

// Index 7 is "1", and each step up the list halves the length and so doubles the rate.
const char* const ZpAudioPluginHostSync::kWholePeriodNames[kLengthCount] = {
    "128", "64", "32", "16", "8", "4", "2", "1", "1 / 2", "1 / 4", "1 / 8", "1 / 16", "1 / 32", "1 / 64", "1 / 128"};
// The same indices and rates under labels half as long: index 7 reads "1 / 2" here.
const char* const ZpAudioPluginHostSync::kHalfPeriodNames[kLengthCount] = {
    "64",    "32",    "16",     "8",      "4",      "2",       "1",      "1 / 2",
    "1 / 4", "1 / 8", "1 / 16", "1 / 32", "1 / 64", "1 / 128", "1 / 256"};
// The order is tied to UpdateRate, which tests for 1 (triplets) and 2 (dotted).
const char* const ZpAudioPluginHostSync::kTypeNames[kTypeCount] = {"Straight", "Triplets", "Dotted"};

ZpAudioPluginHostSync::ZpAudioPluginHostSync()
    : mEnabledRecord(&mOwnRecords[0])
    , mLengthRecord(&mOwnRecords[1])
    , mTypeRecord(&mOwnRecords[2])
    , mPhaseRecord(&mOwnRecords[3])
{
    // Setting up the object's own records lets the getters and Apply work before SetupParameters
    // is called; UpdateRate reads these records, so it comes second.
    SetupRecords(&mOwnRecords[0], &mOwnRecords[1], &mOwnRecords[2], &mOwnRecords[3], ZpString(), false);
    UpdateRate();
}

void ZpAudioPluginHostSync::SetupRecords(ZpEffectParameter* enabledRecord, ZpEffectParameter* length,
                                         ZpEffectParameter* type, ZpEffectParameter* phase, const ZpString& keySuffix,
                                         bool halfPeriodNames)
{
    enabledRecord->mKind = kZpParameterSection;
    enabledRecord->mKey = ZpString("sync") + keySuffix;
    enabledRecord->mName = ZpTranslate("Synchronization");
    enabledRecord->mDescription =
        ZpTranslate("<name>Synchronization panel</name> contains parameters for to-host synchronization.");
    enabledRecord->mFlags = static_cast<uint8_t>(enabledRecord->mFlags & ~0x80u);
    // The section record holds the address of this object's enabled value, so the object must stay
    // in place for as long as the record is used.
    enabledRecord->mSection = ZpEffectParameter::Section{&enabled.mRaw, enabled, 3, nullptr};

    ZpEffectParameter::SetupEnumeration(*length, ZpTranslate("Length"), ZpString("synclength__") + keySuffix,
                                        halfPeriodNames ? kHalfPeriodNames : kWholePeriodNames, kLengthCount,
                                        kDefaultLength);
    length->mDescription = ZpTranslate("<name>Length</name> defines note length, therefore speed.");
    ZpEffectParameter::SetupEnumeration(*type, ZpTranslate("Type"), ZpString("synctype") + keySuffix, kTypeNames,
                                        kTypeCount, 0);
    type->mDescription = ZpTranslate("<name>Type</name> defines note type, such as straight notes or triplets. "
                                     "Triplets run 1.5 times and dotted notes 4/3 times as fast as straight notes "
                                     "of the same length.");
    ZpEffectParameter::SetupFloat(
        *phase, ZpTranslate("Phase"), ZpString("syncphase") + keySuffix,
        ZpTranslate("<name>Phase</name> defines phase offset of the to-host synchronization."), 0.0, 1.0, kDefaultPhase,
        ZpString(), &FormatDegreesText);
}

void ZpAudioPluginHostSync::SetupParameters(ZpEffectParameter* enabledRecord, ZpEffectParameter* length,
                                            ZpEffectParameter* type, ZpEffectParameter* phase,
                                            const ZpString& keySuffix, bool halfPeriodNames)
{
    if (enabledRecord == nullptr || length == nullptr || type == nullptr || phase == nullptr)
        return;
    // The new records are set up from the defaults; values in the records used before are not
    // carried over.
    SetupRecords(enabledRecord, length, type, phase, keySuffix, halfPeriodNames);
    mEnabledRecord = enabledRecord;
    mLengthRecord = length;
    mTypeRecord = type;
    mPhaseRecord = phase;
    UpdateRate();
}

void ZpAudioPluginHostSync::CopySettingsFrom(const ZpAudioPluginHostSync& other)
{
    // Only values are copied; this object goes on using the records it already points to.
    enabled = other.enabled;
    SetLength(other.GetLength());
    SetType(other.GetType());
    SetPhase(other.GetPhase());
    UpdateRate();
}

int32_t ZpAudioPluginHostSync::GetLength() const
{
    return std::clamp(IndexOf(mLengthRecord), 0, kLengthCount - 1);
}

void ZpAudioPluginHostSync::SetLength(int32_t index)
{
    // The cached multiplier is not touched here, so UpdateRate must follow before Apply can use
    // the new length.
    SetIndex(mLengthRecord, std::clamp(index, 0, kLengthCount - 1));
}

int32_t ZpAudioPluginHostSync::GetType() const
{
    return std::clamp(IndexOf(mTypeRecord), 0, kTypeCount - 1);
}

void ZpAudioPluginHostSync::SetType(int32_t index)
{
    SetIndex(mTypeRecord, std::clamp(index, 0, kTypeCount - 1));
}

double ZpAudioPluginHostSync::GetPhase() const
{
    const double p = mPhaseRecord != nullptr ? mPhaseRecord->mReal.mValue : kDefaultPhase;
    // The finite test is needed because std::clamp would pass a NaN through, and from here it
    // would reach the oscillator's phase.
    return std::isfinite(p) ? std::clamp(p, 0.0, 1.0) : kDefaultPhase;
}

void ZpAudioPluginHostSync::SetPhase(double phase)
{
    if (mPhaseRecord != nullptr)
        mPhaseRecord->mReal.mValue = std::isfinite(phase) ? std::clamp(phase, 0.0, 1.0) : kDefaultPhase;
}

void ZpAudioPluginHostSync::UpdateRate()
{
    // Index 7 gives 1, one cycle in four quarter notes. Index 9, "1 / 4", gives 2^2 = 4, and as
    // triplets 4 x 1.5 = 6.
    double rate = std::ldexp(1.0, GetLength() - 7);
    const int32_t type = GetType();
    if (type == 1)
        rate *= 1.5;
    else if (type == 2)
        rate *= 4.0 / 3.0; // dotted: 4/3 as fast as straight notes of the same length
    mRateMultiplier = rate;
}

// A result of false means that phase and increment were left untouched. The increment is in cycles
// per sample: at tempo 120, 48000 Hz and multiplier 4 it is 120 / (48000 x 240) x 4 = 1 / 24000,
// one cycle in half a second.
bool ZpAudioPluginHostSync::Apply(const ZpHostTimeInfo* time, double* phase, double* increment, double sampleRate) const
{
    // A tempo of 0 or below (stopped or unknown) keeps the last period rather than dividing by it.
    if (enabled == 0 || time == nullptr || !(time->mTempo > 0.0) || !std::isfinite(time->mTempo) || !(sampleRate > 0.0))
        return false;
    *increment = time->mTempo / (sampleRate * 240.0) * mRateMultiplier;
    const double position = time->mSongPosition;
    // Without a usable position the phase is left to run on from its present value, and only the
    // increment follows the tempo.
    if (position >= 0.0 && std::isfinite(position))
    {
        // The position counts quarter notes: position 6 with multiplier 1 and offset 0.25 gives y
        // = 1.5 + 0.25 = 1.75, so the phase is 0.75.
        const double y = position * mRateMultiplier * 0.25 + GetPhase();
        *phase = y - std::floor(y);
        if (*phase >= 1.0)
            *phase = 0.0;
    }
    return true;
}

void ZpAudioPluginHostSync::Randomize()
{
    // Length and type are taken from the seed's bits from 16 up, the phase from the returned
    // number; enabled stays as it is.
    ZpRandom();
    SetLength(static_cast<int32_t>((ZpRandomSeed >> 16) % kLengthCount));
    ZpRandom();
    SetType(static_cast<int32_t>((ZpRandomSeed >> 16) % kTypeCount));
    const int32_t r = ZpRandom();
    SetPhase(r / 32767.0);
    UpdateRate();
}

void ZpAudioPluginHostSync::Store(bool store, ZpXmlItem* item)
{
    if (item == nullptr)
        return;
    if (store)
    {
        // Values that match what loading assumes remove their attribute, so that a reused item
        // does not keep an older one.
        if (enabled != 0)
            item->SetAttributeInt("Enabled", 1);
        else
            item->RemoveAttribute("Enabled");
        // Stored relative to index 7: "1 / 4" (index 9) is written as 2, and a missing attribute
        // loads as index 7.
        item->SetAttributeInt("Length", GetLength() - 7);
        if (GetType() != 0)
            item->SetAttributeInt("Type", GetType());
        else
            item->RemoveAttribute("Type");
        // The tolerance is so small that in practice only the exact default is left out.
        if (std::abs(GetPhase() - kDefaultPhase) < 1e-50)
            item->RemoveAttribute("Phase");
        else
            item->SetAttributeDouble("Phase", GetPhase());
        return;
    }
    enabled = item->GetAttribute("Enabled", "0").ToInteger(10) != 0 ? 1 : 0;
    const int64_t length = item->GetAttribute("Length", "0").ToInteger(10);
    // Clamped before narrowing, so a number out of range lands on an end of the list: 20 becomes
    // index 14, and -20 index 0.
    SetLength(static_cast<int32_t>(std::clamp<int64_t>(length + 7, 0, kLengthCount - 1)));
    const int64_t type = item->GetAttribute("Type", "0").ToInteger(10);
    SetType(static_cast<int32_t>(std::clamp<int64_t>(type, 0, kTypeCount - 1)));
    SetPhase(item->HasAttribute("Phase") ? item->GetFoundAttribute().ToDouble() : kDefaultPhase);
    UpdateRate();
}

bool ZpAudioPluginHostSync::LoadLegacyLength(ZpXmlItem* item)
{
    if (item == nullptr)
        return false;
    // The two attributes count from different offsets: 3 under the first name and 4 under the
    // second both give index 7. When both are present, the second wins.
    bool found = false;
    if (item->HasAttribute("parametersynclength"))
    {
        SetLength(static_cast<int32_t>(std::clamp<int64_t>(item->GetFoundAttribute().ToInteger(10) + 4, 0, 14)));
        found = true;
    }
    if (item->HasAttribute("parametersynclength_"))
    {
        SetLength(static_cast<int32_t>(std::clamp<int64_t>(item->GetFoundAttribute().ToInteger(10) + 3, 0, 14)));
        found = true;
    }
    if (found)
        UpdateRate();
    return found;
}
