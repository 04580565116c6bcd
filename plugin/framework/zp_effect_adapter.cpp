/*
 * Puts an effect product, made through its interface function, behind the plug-in interface that a
 * host drives. Each exposed record of the product's table gets an adapter that converts between
 * the host's 0 ... 1 and the record's own range; compound values get adapters of their own.
 * Initialize has to run first: it makes the product, then the adapters, the parameter map and the
 * processing state. Blocks pass through BeforeProcessing, Process and AfterProcessing, with
 * ProcessPlainBlock as a short way for quiet ones. Methods that need both locks take the editor
 * lock before the processing lock.
 */
#include "plugin/framework/zp_effect_adapter.h"
#include "plugin/framework/zp_audio_plugin_editor.h"
#include "plugin/framework/zp_plugin_parameters.h"

#include "core/zp_display_text.h"
#include "core/zp_exception.h"
#include "core/zp_formatter.h"
#include "core/zp_library.h"
#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "io/zp_xml_item.h"
#include "io/zp_xml_serializer.h"
#include "plugin/framework/zp_framework_helpers.h"
#include "plugin/framework/zp_parameter_adapters.h"
#include "plugin/framework/zp_plugin_configuration.h"
#include "plugin/framework/zp_record_adapters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

constexpr const char* kNoTime = nullptr;

} // namespace

// ---------------------------------------------------------------- RecordAdapter

ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::RecordAdapter(ZpAudioEffectPluginToAudioPluginAdapter* owner,
                                                                      int32_t record)
    : mOwner(owner)
    , mRecord(record)
{
    mParameterCount = 1;
}

// Looks the record up at each call instead of keeping a pointer, since a product may replace its
// record arrays (OnParameterSetChanged). Null means a local index other than 0, no product or no
// such record; callers turn it into a neutral result such as 0, an empty text or no action.
ZpEffectParameter* ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::Record(int32_t index) const
{
    if (index != 0 || mOwner->mProduct == nullptr)
        return nullptr;
    return mOwner->mProduct->GetDescription().GetRecord(mRecord);
}

double ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::ProductValue(const ZpEffectParameter& r)
{
    switch (r.mKind)
    {
    case kZpParameterReal:
        return r.mReal.mValue;
    case kZpParameterInteger:
        return r.mInteger.mValue;
    case kZpParameterEnumeration:
        return r.mEnumeration.mValue;
    case kZpParameterBoolean:
        return r.mBoolean.mValue != 0 ? 1.0 : 0.0;
    case kZpParameterSection:
        // A running block may use the switch byte at the same moment, so it is read with a relaxed
        // atomic load, the counterpart of the store in Write.
        return r.mSection.mSwitch != nullptr && ZpRelaxedLoad(r.mSection.mSwitch) != 0 ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

// Maps a product value to 0 ... 1 with the inverse of the curve in FromNormalised. With curve 1
// and a range of 0 to 4, a value of 1 is a quarter of the range and gives sqrt(0.25) = 0.5; back
// again, 0.5 * 0.5 * 4 = 1. Curve 2 takes the fourth root, so 0.0625 of the range gives 0.5.
double ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::ToNormalised(const ZpEffectParameter& r, double v)
{
    double x = 0.0;
    switch (r.mKind)
    {
    case kZpParameterReal:
    {
        const double range = r.mReal.mMaximum - r.mReal.mMinimum;
        x = range > 0.0 ? (v - r.mReal.mMinimum) / range : 0.0;
        // The clamp comes before the roots: a value below the minimum would otherwise be negative
        // here, and its square root is not a number.
        x = std::clamp(x, 0.0, 1.0);
        if (r.mCurve == 1)
            x = std::sqrt(x);
        else if (r.mCurve == 2)
            x = std::sqrt(std::sqrt(x));
        break;
    }
    case kZpParameterInteger:
    {
        // One limit is widened to double before the subtraction, because the difference of two
        // 32-bit limits may not fit in 32 bits: from -2000000000 to 2000000000 it is 4000000000.
        const double range = static_cast<double>(r.mInteger.mMaximum) - r.mInteger.mMinimum;
        x = range > 0.0 ? (v - r.mInteger.mMinimum) / range : 0.0;
        break;
    }
    case kZpParameterEnumeration:
        // Item i of n sits at i / (n - 1), so the first is at 0 and the last at 1: of 4 items,
        // item 1 gives 0.333. A list of one item or none gives 0 instead of a division by zero.
        x = r.mEnumeration.mCount > 1 ? v / (r.mEnumeration.mCount - 1) : 0.0;
        break;
    case kZpParameterBoolean:
    case kZpParameterSection:
        x = v > 0.5 ? 1.0 : 0.0;
        break;
    default:
        break;
    }
    // The integer and enumeration cases rely on this clamp. The finite test has to stand beside
    // it, since std::clamp lets a NaN through.
    return std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 0.0;
}

// Maps a host value to the product's own units. Input that is not finite counts as 0 and the rest
// is clamped first, so the result stays within the record's limits, which the casts to int32_t in
// Write rely on.
double ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::FromNormalised(const ZpEffectParameter& r, double x)
{
    x = std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 0.0;
    switch (r.mKind)
    {
    case kZpParameterReal:
    {
        double shaped = r.mCurve == 1 ? x * x : (r.mCurve == 2 ? x * x * x * x : x);
        return r.mReal.mMinimum + shaped * (r.mReal.mMaximum - r.mReal.mMinimum);
    }
    case kZpParameterInteger:
    {
        // Truncated: 0.95 of 0 ... 10 is 9. The small allowance keeps the value that GetValue gave
        // (k / range times range may come out just below k).
        const double range = static_cast<double>(r.mInteger.mMaximum) - r.mInteger.mMinimum;
        return r.mInteger.mMinimum + std::floor(x * range + 1e-9);
    }
    case kZpParameterEnumeration:
    {
        // Equal bins: item i takes x in [i / count, (i + 1) / count).
        const int32_t count = r.mEnumeration.mCount;
        if (count <= 1)
            return 0.0;
        // Works out floor(count * x) by rounding to the nearest, halves going up. For 4 items, x =
        // 0.5 gives y = 1.5, and i moves from 1 to 2. Item 1 was given out as 0.333, which makes y
        // = 0.83 and i = 1 again, so a value from ToNormalised finds its own item.
        const double y = count * x - 0.5;
        double i = std::floor(y);
        if (y - i >= 0.5)
            i += 1.0;
        // At x = 1 the rounding gives count itself (4 items: y = 3.5, i = 4), one past the last
        // item; the clamp brings it back to 3.
        return std::clamp(i, 0.0, static_cast<double>(count - 1));
    }
    case kZpParameterBoolean:
    case kZpParameterSection:
        return x >= 0.5 ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

// A record that interpolates takes the write as its pending target and keeps its present value,
// which SetRampValue moves. Any other record gets the value at once.
void ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::SetValue(int32_t index, double value, bool silent)
{
    ZpEffectParameter* r = Record(index);
    if (r != nullptr)
        Write(r, value, silent, (r->mFlags & kZpParameterInterpolating) != 0);
}

// Converts and stores a host value for SetValue and SetRampValue. The pending argument picks the
// field of real and integer records; the other kinds have a single value and take the write at
// once. The value is stored before anyone is told, so the product's reaction finds the new one.
void ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::Write(ZpEffectParameter* r, double value, bool silent,
                                                                   bool pending)
{
    const double v = FromNormalised(*r, value);
    switch (r->mKind)
    {
    case kZpParameterReal:
        (pending ? r->mReal.mPending : r->mReal.mValue) = v;
        break;
    case kZpParameterInteger:
        (pending ? r->mInteger.mPending : r->mInteger.mValue) = static_cast<int32_t>(v);
        break;
    case kZpParameterEnumeration:
        r->mEnumeration.mValue = static_cast<int32_t>(v);
        break;
    case kZpParameterBoolean:
        r->mBoolean.mValue = v > 0.5 ? 1 : 0;
        break;
    case kZpParameterSection:
        // The switch is the product's own byte, which its blocks read meanwhile.
        if (r->mSection.mSwitch != nullptr)
            std::atomic_ref<uint8_t>(*r->mSection.mSwitch).store(v > 0.5 ? 1 : 0, std::memory_order_relaxed);
        break;
    default:
        break;
    }
    // A silent write ends here, and neither product nor editor hears of it. A caller such as
    // GenerateRandomSettings has to bring the product up to date itself, there through
    // InitProcessing.
    if (silent)
        return;
    // The product hears which record changed before the general Update, which runs only for
    // records whose flag asks for it. The editor's refresh is requested last, after the product
    // has reacted.
    mOwner->mProduct->ParameterChanged(mRecord);
    if ((r->mFlags & kZpParameterCallsUpdate) != 0)
        mOwner->mProduct->Update();
    mOwner->NeedUpdateEditor(this);
}

void ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::SetInterpolating(int32_t index, bool on)
{
    ZpEffectParameter* r = Record(index);
    if (r == nullptr || (r->mKind != kZpParameterReal && r->mKind != kZpParameterInteger))
        return;
    // The pending value is set to the present one before the flag changes, so a reader that finds
    // the flag set gets the value in force and not a target left from an earlier ramp.
    if (r->mKind == kZpParameterReal)
        r->mReal.mPending = r->mReal.mValue;
    else
        r->mInteger.mPending = r->mInteger.mValue;
    if (on)
        r->mFlags |= kZpParameterInterpolating;
    else
        r->mFlags &= static_cast<uint8_t>(~kZpParameterInterpolating);
}

// Gives the target a ramp is heading for, or the present value of a record that does not
// interpolate. The flag decides, because the pending field goes stale once interpolation is off
// and writes go to the value itself.
double ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::GetPendingValue(int32_t index)
{
    ZpEffectParameter* r = Record(index);
    if (r == nullptr)
        return 0.0;
    if ((r->mFlags & kZpParameterInterpolating) == 0)
        return GetValue(index);
    if (r->mKind == kZpParameterReal)
        return ToNormalised(*r, r->mReal.mPending);
    if (r->mKind == kZpParameterInteger)
        return ToNormalised(*r, r->mInteger.mPending);
    return GetValue(index);
}

// A step of a ramp goes to the value itself and leaves the pending target as it is. It is silent,
// so a ramp does not call Update at every step.
void ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::SetRampValue(int32_t index, double value)
{
    ZpEffectParameter* r = Record(index);
    if (r != nullptr)
        Write(r, value, true, false);
}

double ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::GetValue(int32_t index)
{
    ZpEffectParameter* r = Record(index);
    return r != nullptr ? ToNormalised(*r, ProductValue(*r)) : 0.0;
}

// The product's own value: the normalised value is a function of it.
double ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::GetValueStamp(int32_t index)
{
    ZpEffectParameter* r = Record(index);
    return r != nullptr ? ProductValue(*r) : 0.0;
}

// Only a real record holds a double that can be pointed at. For the other kinds the caller gets
// null and has GetValueStamp, which converts.
const double* ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::GetValueStampAddress(int32_t index)
{
    ZpEffectParameter* r = Record(index);
    return r != nullptr && r->mKind == kZpParameterReal ? &r->mReal.mValue.mRaw : nullptr;
}

ZpString ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::GetName(int32_t index)
{
    ZpEffectParameter* r = Record(index);
    if (r == nullptr)
        return ZpString();
    if (mSection.IsEmpty())
        return r->mName;
    ZpFormatter formatter("{0} ({1})");
    formatter.AddString(r->mName);
    formatter.AddString(mSection);
    return formatter.GetText();
}

ZpString ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::GetNameWithoutSection(int32_t index)
{
    ZpEffectParameter* r = Record(index);
    return r != nullptr ? r->mName : ZpString();
}

ZpString ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::GetSection(int32_t index)
{
    ZpEffectParameter* r = Record(index);
    return r != nullptr ? ZpJoinTexts(r->mGroupText, mSection) : ZpString();
}

// The ID is the group, a blank and the name with its section, as in "Filter Gain (Low)". Stored
// links and mappings refer to it, so a changed text loses them unless FindEarlierParameterKey
// still finds the record by its settings key.
ZpString ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::GetID(int32_t index)
{
    ZpEffectParameter* r = Record(index);
    if (r == nullptr)
        return ZpString();
    if (r->mGroupText.IsEmpty())
        return GetName(index);
    ZpString id = r->mGroupText;
    id.AppendText(" ");
    id.Append(GetName(index));
    return id;
}

ZpString ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::GetStoredKey() const
{
    ZpEffectParameter* r = Record(0);
    return r != nullptr ? r->mKey : ZpString();
}

ZpString ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::GetValueName(int32_t index)
{
    ZpEffectParameter* r = Record(index);
    return r != nullptr ? TextOf(*r, ProductValue(*r)) : ZpString();
}

// The text for a value that is not set. It goes through FromNormalised first, so an integer or
// list record names the step it would land on: with 0 ... 10, 0.95 gives the text of 9.
ZpString ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::GetValueNameFrom01(int32_t index, double x)
{
    ZpEffectParameter* r = Record(index);
    return r != nullptr ? TextOf(*r, FromNormalised(*r, x)) : ZpString();
}

bool ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::Parse(const ZpEffectParameter& r, const ZpString& text,
                                                                   double* value) const
{
    // Gain records read their decibel text as the display values do ("silence" and "-inf" are 0).
    return ZpReadParameterText(r, text, value);
}

// Text that cannot be read gives the present value, so a mistyped entry leaves the parameter where
// it was. Numbers beyond the range end up at 0 or 1 through ToNormalised.
double ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::ParseValueName(int32_t index, const ZpString& text)
{
    ZpEffectParameter* r = Record(index);
    if (r == nullptr)
        return 0.0;
    double value = 0.0;
    if (!Parse(*r, text, &value))
        return ToNormalised(*r, ProductValue(*r));
    return ToNormalised(*r, value);
}

double ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::GetDefaultValue(int32_t index)
{
    ZpEffectParameter* r = Record(index);
    if (r == nullptr)
        return 0.5;
    switch (r->mKind)
    {
    case kZpParameterReal:
        return ToNormalised(*r, r->mReal.mDefault);
    case kZpParameterInteger:
        return ToNormalised(*r, r->mInteger.mDefault);
    case kZpParameterEnumeration:
        return ToNormalised(*r, r->mEnumeration.mDefault);
    case kZpParameterBoolean:
        return r->mBoolean.mDefault != 0 ? 1.0 : 0.0;
    case kZpParameterSection:
        return r->mSection.mSwitchDefault != 0 ? 1.0 : 0.0;
    default:
        return 0.5;
    }
}

bool ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::CanRandomize()
{
    ZpEffectParameter* r = Record(0);
    return r != nullptr && (r->mFlags & kZpParameterRandom) != 0;
}

// Moves the value by a random step either way, or replaces it by the draw if amount is 1 or more.
// With a value of 0.5, amount 0.2 and a draw of 0.75 the result is 0.5 + 0.25 * 2 * 0.2 = 0.6. The
// clamp catches steps past either end; records without the random flag keep their value.
void ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::Randomize(double amount)
{
    if (!std::isfinite(amount) || !CanRandomize())
        return;
    const double draw = ZpRandom() * (1.0 / 32767.0);
    const double value = amount < 1.0 ? GetValue(0) + (draw - 0.5) * 2.0 * amount : draw;
    SetValue(0, std::clamp(value, 0.0, 1.0), true);
}

void ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::UpdateEditor()
{
    if (ZpPluginParameters* panel = Panel())
        panel->UpdateParameterControl(mRecord);
}

// PrepareEdit takes the value in the product's own units, converted as Write converts it, so both
// see the same number. The object returned belongs to the caller.
std::unique_ptr<ZpObject> ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::PrepareValue(int32_t index,
                                                                                             double value)
{
    ZpEffectParameter* r = Record(index);
    return r != nullptr ? mOwner->mProduct->PrepareEdit(mRecord, FromNormalised(*r, value)) : nullptr;
}

// ---------------------------------------------------------------- the adapter

ZpAudioEffectPluginToAudioPluginAdapter::ZpAudioEffectPluginToAudioPluginAdapter(
    const ZpString& productName, ZpPluginInterfaceFunction interfaceFunction)
    : mInterface(interfaceFunction)
{
    mProductName = productName;
    // A product without the host-time flag is given this copy unchanged at every block, since only
    // mUsesHostTime makes the blocks refill it.
    mTimeCopy = ZpHostTimeInfo{-1.0, -1.0, -1.0, -1, -1};
    (void)kNoTime;
    for (int32_t i = 0; i < kMultiParameters; i++)
    {
        mMultiParameters[static_cast<size_t>(i)] = std::make_unique<ZpMultiParameter>(i + 1);
        mMultiParameters[static_cast<size_t>(i)]->SetPlugin(this);
    }
    for (ZpControllerMapping& mapping : mControllers)
        mapping.mPlugin = this;
    for (ZpNoteControllerMapping& mapping : mNoteControllers)
        mapping.mPlugin = this;
}

ZpAudioEffectPluginToAudioPluginAdapter::~ZpAudioEffectPluginToAudioPluginAdapter()
{
    // No refresh may reach the adapters or the product while they go; the editor's panel refers
    // to the host object.
    StopAutomationUpdates();
    DestroyEditor();
    ClearAutomationAdapters();
    for (auto& multi : mMultiParameters)
        multi->mHostAdapter = nullptr;
    // Cleared before the host goes, so that a call arriving while the product shuts down finds
    // none and returns, as RegisteredAdapter does.
    mProduct = nullptr;
    mHost.reset(); // sends the end code to the product
}

// Builds what needs a live product, in an order that matters: the adapters before the map of their
// indices, the map before BindDryWet looks a parameter up, and the processing state before
// ReadActivePresets, which may load a preset. It throws if the product cannot be made.
void ZpAudioEffectPluginToAudioPluginAdapter::Initialize()
{
    ZpPluginSystem system;
    ZpAudioEffectPluginHost* host = nullptr;
    if (CreateAudioEffectPluginHost(&system, mInterface, mProductName, &host) != kZpCreateHostOk)
        ZpThrow("Error creating plugin.");
    mHost.reset(host);
    mHost->mOwner = mHost.get();
    mProduct = static_cast<ZpAudioEffectPlugin*>(mHost->GetPluginObject());
    if (mProduct == nullptr)
        ZpThrow("Error creating plugin.");
    mProduct->SetLockReference(&mProcessingLock);
    ZpEffectDescription& description = mProduct->GetDescription();
    description.mMeterDataInUse = &description.mMeterData;
    mUsesHostTime = (description.mFlags0 & ZpEffectDescription::kUsesHostTime) != 0;
    mGainReduction = (description.mFlags1 & ZpEffectDescription::kReportsGainReduction) != 0;
    NameChannels(description.mInputBusCount, !mReducedShell && IsSurroundEnabled());
    mHost->SetCallback(kZpHostDropTemporaryAdapters, &OnDropTemporaryAdapters);
    mHost->SetCallback(kZpHostParameterSetChanged, &OnParameterSetChanged);
    mHost->SetCallback(kZpHostReconnectEditors, &OnReconnectEditors);
    mHost->SetCallback(kZpHostBlockSizeLimitChanged, &OnBlockSizeLimitChanged);
    // The callbacks above get only the host object and find this adapter through slot 0, see
    // RegisteredAdapter. Until this line they find none and do nothing.
    mHost->Register(0, this);
    if (description.mMIDIListener != nullptr)
    {
        AddListener(description.mMIDIListener);
        mReceivesMIDI = true;
    }
    CreateParameterAdapters();
    CreateExtraParameterAdapters();
    CreateMultiParameterAdapters();
    UpdateParameterMap();
    BindDryWet();
    TakeOverBlockSizeLimit();
    InitProcessing();
    if (!mReducedShell)
        ReadActivePresets();
}

// Makes one group of 2 or 8 names for the main input and output, and one more input group per side
// chain. With 3 buses in stereo there are 2 side chains, so the inputs are In L, In R, Sidechain L
// 1, Sidechain R 1, Sidechain L 2 and Sidechain R 2.
void ZpAudioEffectPluginToAudioPluginAdapter::NameChannels(int32_t busCount, bool surround)
{
    auto name = [](const char* prefix, const ZpString& channel, int32_t bus) {
        ZpString text = prefix;
        text.Append(channel);
        if (bus > 0)
        {
            text.AppendText(" ");
            text.Append(ZpString::FromInteger(bus));
        }
        return text;
    };
    mInputNames.clear();
    mOutputNames.clear();
    const int32_t perGroup = surround ? 8 : 2;
    auto channel = [&](int32_t c) { return surround ? ZpString::FromInteger(c) : ZpString(c == 0 ? "L" : "R"); };
    for (int32_t c = 0; c < perGroup; c++)
    {
        mInputNames.push_back(name("In ", channel(c), 0));
        mOutputNames.push_back(name("Out ", channel(c), 0));
    }
    // Side-chain buses: one without a number, or numbered from 1 when there are several. Surround
    // names put the bus before the channel ("Sidechain 1 0"), stereo names after it ("Sidechain L 1").
    const int32_t sideChains = std::clamp(busCount, 1, kGroups) - 1;
    for (int32_t k = 1; k <= sideChains; k++)
        for (int32_t c = 0; c < perGroup; c++)
        {
            const int32_t bus = sideChains == 1 ? 0 : k;
            if (surround && bus > 0)
                mInputNames.push_back(name("Sidechain ", ZpString::FromInteger(k), 0) + ZpString(" ") + channel(c));
            else
                mInputNames.push_back(name("Sidechain ", channel(c), bus));
        }
    mChannelsPerGroup = perGroup;
}

// Walks the product's record table for the records a host may see, then the compound values. A
// product with pointer records may change its arrays while it lives; OnParameterSetChanged then
// clears the adapters and runs this again, so it must not depend on running only once.
void ZpAudioEffectPluginToAudioPluginAdapter::CreateParameterAdapters()
{
    ZpEffectDescription& description = mProduct->GetDescription();
    const bool temporary = (description.mFlags0 & ZpEffectDescription::kPointerRecords) != 0;
    // The section that a record's name is given with: the last exposed section record's name,
    // until a record ends it (more flag 0x08).
    ZpString section;
    for (int32_t i = 0; i < description.GetRecordCount(); i++)
    {
        const ZpEffectParameter* r = description.GetRecord(i);
        if (r == nullptr)
            continue;
        // This test comes before the one for exposed records, so that a hidden record can end a
        // section too.
        if ((r->mMoreFlags & 0x08) != 0)
            section = ZpString();
        if ((r->mFlags & kZpParameterExposed) == 0)
            continue;
        // Actions and unknown kinds are a fault of the product's table; the adapters made so far
        // stay registered and go with the others.
        if (r->mKind < kZpParameterNone || r->mKind > kZpParameterText || r->mKind == kZpParameterAction)
            ZpThrow("Invalid plugin parameter type.");
        if (r->mKind == kZpParameterSection)
            section = r->mName;
        // Sections are parameters when they carry a switch; texts and actions are none.
        if (RecordAdapter* adapter = ZpMakeRecordAdapter(this, *r, i))
        {
            adapter->SetSectionText(section);
            adapter->mOrderKey = r->mHostTag;
            AddAutomationAdapter(adapter);
        }
    }
    // The compound values: signal generators (4 values), ADSR envelopes (11) and adapters the
    // product made itself.
    const int32_t specialCount =
        temporary ? static_cast<int32_t>(description.mSpecialPointers.size())
                  : (description.mSpecialRecords != nullptr ? description.mSpecialCount : 0);
    for (int32_t i = 0; i < specialCount; i++)
    {
        ZpEffectSpecialParameter* special =
            temporary ? description.mSpecialPointers[static_cast<size_t>(i)] : &description.mSpecialRecords[i];
        if (special == nullptr || special->mPointer1 == nullptr)
            continue;
        AutomationAdapter* adapter = nullptr;
        if (special->mKind == 0 || special->mKind == 1)
        {
            ZpSpecialParameterAdapter* made =
                special->mKind == 0
                    ? static_cast<ZpSpecialParameterAdapter*>(
                          new ZpSignalGeneratorParameterAdapter(static_cast<ZpSignalGenerator*>(special->mPointer1)))
                    : new ZpADSRParameterAdapter(static_cast<ZpADSR*>(special->mPointer1));
            made->mProduct = mProduct;
            made->mEditor = static_cast<void**>(special->mPointer2);
            made->mName = special->mText1;
            adapter = made;
        }
        else if (special->mKind == 3)
        {
            adapter = static_cast<AutomationAdapter*>(special->mPointer1);
            // The product made this adapter and keeps it, so clearing the list must not delete it.
            // The adapters of kinds 0 and 1 are made here instead and go with the list.
            adapter->mOwned = false;
        }
        else
            continue;
        adapter->mPlugin = this;
        adapter->mTemporary = temporary;
        adapter->mSection = special->mText2;
        adapter->mOrderKey = special->mValue;
        AddAutomationAdapter(adapter);
    }
}

void ZpAudioEffectPluginToAudioPluginAdapter::CreateMultiParameterAdapters()
{
    if (mReducedShell)
        return;
    for (auto& multi : mMultiParameters)
        multi->CreateHostAdapters();
}

// Looks up again which parameter each stored key means, since a change in the set of parameters
// can leave the old indices pointing elsewhere.
void ZpAudioEffectPluginToAudioPluginAdapter::ResolveParameterKeys()
{
    for (auto& multi : mMultiParameters)
        multi->ResolveKeys(true);
    // The blocks read the mappings while they deliver MIDI, under the processing lock: the keys
    // are looked up before it (that allocates), and the indices and keys put in place under it.
    // The replaced keys go after the lock.
    std::array<ZpResolvedKey, kControllers> controllers;
    // Both arrays are declared ahead of the lock guard. Locals go in reverse order, so the guard
    // releases the lock first and the old keys, swapped into the arrays below, are freed after it.
    std::array<ZpResolvedKey, kNoteControllers> notes;
    for (size_t i = 0; i < controllers.size(); i++)
        controllers[i] = ZpResolveParameterKey(*this, mControllers[i].mKey, true);
    for (size_t i = 0; i < notes.size(); i++)
        notes[i] = ZpResolveParameterKey(*this, mNoteControllers[i].mKey, true);
    ZpLockGuard processing(mProcessingLock, -1);
    for (size_t i = 0; i < controllers.size(); i++)
    {
        mControllers[i].mParameterIndex = controllers[i].mIndex;
        std::swap(mControllers[i].mKey, controllers[i].mKey);
    }
    for (size_t i = 0; i < notes.size(); i++)
    {
        mNoteControllers[i].mParameterIndex = notes[i].mIndex;
        std::swap(mNoteControllers[i].mKey, notes[i].mKey);
    }
}

int32_t ZpAudioEffectPluginToAudioPluginAdapter::FindEarlierParameterKey(const ZpString& key)
{
    // Links, mappings and modulation targets stored before the IDs were the names: a key that is
    // now nobody's ID is the settings key it was then, with the prefix before it.
    if (key.IsEmpty())
        return -1;
    // A key may lack its band, which then counts as the first: "Gain" also matches a record with
    // the name prefix "Band 1" and the settings key "Gain".
    ZpString banded = "Band 1 ";
    banded.Append(key);
    const AdapterUse use(*this);
    for (int32_t i = 0; i < mTotalParameters; i++)
    {
        int32_t local = 0;
        auto* adapter = dynamic_cast<RecordAdapter*>(FindAdapter(i, &local));
        if (adapter == nullptr || local != 0)
            continue;
        ZpString earlier = adapter->GetStoredKey();
        if (earlier.IsEmpty())
            continue;
        if (!adapter->mNamePrefix.IsEmpty())
        {
            ZpString prefixed = adapter->mNamePrefix;
            prefixed.AppendText(" ");
            prefixed.Append(earlier);
            earlier = prefixed;
        }
        if (earlier == key || earlier == banded)
            return i;
    }
    return -1;
}

// A search, because records and parameters do not match one to one: hidden records have no
// parameter and compound values take several. -1 means that the host has no parameter for this
// record.
int32_t ZpAudioEffectPluginToAudioPluginAdapter::ParameterIndexOfRecord(int32_t record)
{
    const AdapterUse use(*this);
    for (int32_t i = 0; i < mTotalParameters; i++)
    {
        int32_t local = 0;
        auto* adapter = dynamic_cast<RecordAdapter*>(FindAdapter(i, &local));
        if (adapter != nullptr && local == 0 && adapter->GetRecordIndex() == record)
            return i;
    }
    return -1;
}

void ZpAudioEffectPluginToAudioPluginAdapter::BindDryWet()
{
    if (!mControllerBindings)
        return;
    const int32_t index = FindParameterIndex("Dry/wet");
    // An index alone is not enough: the parameter's own ID has to be this text, in any letter
    // case, or nothing is bound.
    if (index < 0 || GetParameterID(index).CompareNoCase("Dry/wet") != 0)
        return;
    // The blocks read the mappings under the processing lock: the mapping is made before it and
    // put in place under it; the replaced one goes after it.
    ZpControllerMapping bound;
    // Declared ahead of the lock guard and so destroyed after the lock is released, along with the
    // mapping it was swapped for.
    bound.mPlugin = this;
    bound.mEnabled = true;
    bound.mParameterIndex = index;
    bound.mKey = GetParameterID(index);
    ZpLockGuard processing(mProcessingLock, -1);
    if (!mControllers[0].mEnabled)
        std::swap(mControllers[0], bound);
}

void ZpAudioEffectPluginToAudioPluginAdapter::SetMultiParameterMappings()
{
    // The first mapping (on its own controller) drives the first multi-parameter, the next ones
    // (on controller 20 + their number) the named multi-parameters. The keys are made and looked
    // up before the processing lock, under which the blocks read the mappings, and put in place
    // under it; the replaced keys go after it.
    static_assert(kControllers > kMultiParameters);
    // The first entry stands for multi-parameter 1, named or not. If 1 and 3 have names, the list
    // is 1, 1, 3: mapping 0 keeps its controller and drives number 1, mapping 1 on controller 21
    // drives number 1 too, and mapping 2 on controller 22 drives number 3. Later mappings are left
    // as they are.
    std::array<int32_t, 1 + kMultiParameters> numbers{1};
    std::array<ZpResolvedKey, 1 + kMultiParameters> keys;
    int32_t count = 1;
    for (int32_t n = 0; n < kMultiParameters; n++)
        if (!mMultiParameters[static_cast<size_t>(n)]->mName.IsEmpty())
            numbers[static_cast<size_t>(count++)] = n + 1;
    for (int32_t i = 0; i < count; i++)
    {
        ZpString key = "MultiParameter ";
        key.Append(ZpString::FromInteger(numbers[static_cast<size_t>(i)]));
        keys[static_cast<size_t>(i)] = ZpResolveParameterKey(*this, key, true);
    }
    ZpLockGuard processing(mProcessingLock, -1);
    for (int32_t i = 0; i < count; i++)
    {
        ZpControllerMapping& mapping = mControllers[i];
        if (i > 0)
            mapping.mController = 20 + i;
        mapping.mEnabled = true;
        mapping.mValue = 0.0;
        mapping.mMaxValue = 1.0;
        mapping.mRangeMode = kZpRangeInterval;
        mapping.mParameterIndex = keys[static_cast<size_t>(i)].mIndex;
        std::swap(mapping.mKey, keys[static_cast<size_t>(i)].mKey);
    }
}

void ZpAudioEffectPluginToAudioPluginAdapter::TakeOverBlockSizeLimit()
{
    // A limit below one sample means none.
    const int32_t limit = mProduct->GetDescription().mBlockSizeLimit;
    mProductBlockSizeLimit.store(limit > 0 ? limit : 2147483647);
    NoteBlockChange();
}

void ZpAudioEffectPluginToAudioPluginAdapter::BeforeProcessing(float** inputs, float**, int32_t count, bool)
{
    if (mReducedShell)
    {
        mSubBlockLimit = mProductBlockSizeLimit.load(std::memory_order_relaxed);
        mInterpolationBlockSize = mMaxLFOBlockSize;
        return;
    }
    bool switching = false;
    // The usual block: nothing pending and no switch modes (checked here, without the calls).
    for (auto& multi : mMultiParameters)
    {
        if (multi->HasPendingApply())
            multi->ApplyPending();
        // One switching multi-parameter is enough to shorten the sub-blocks, so the rest are not
        // asked here; Process asks those with a switch mode again at each sub-block.
        if (!switching && multi->mMode != ZpMultiParameter::kNormal && multi->DetectSwitch())
            switching = true;
    }
    if (IsEditorOpen() && inputs != nullptr)
        FeedMeters(mInputPeaks, inputs, count);
    int32_t limit = mProductBlockSizeLimit.load(std::memory_order_relaxed);
    // While something switches, the product is called in short pieces, so the switch moves in fine
    // steps: without a limit from the product and with a size of 256, no sub-block is longer than
    // 256 samples.
    if (switching)
        limit = std::min(limit, std::max(mMaxLFOBlockSize, 1));
    mSubBlockLimit = limit;
    mInterpolationBlockSize = mMaxLFOBlockSize;
}

// The short way for a block with nothing pending, no switch modes and no open editor; other blocks
// take the base class's full way. A step added to BeforeProcessing, Process or AfterProcessing has
// to be added here too if quiet blocks need it.
void ZpAudioEffectPluginToAudioPluginAdapter::ProcessPlainBlock(float** inputs, float** outputs, int32_t count)
{
    // Quiet: no apply pending and every multi-parameter in mode Normal (read without branches).
    static_assert(kMultiParameters == 4);
    const ZpMultiParameter& m0 = *mMultiParameters[0];
    const ZpMultiParameter& m1 = *mMultiParameters[1];
    const ZpMultiParameter& m2 = *mMultiParameters[2];
    const ZpMultiParameter& m3 = *mMultiParameters[3];
    const bool pending = m0.HasPendingApply() | m1.HasPendingApply() | m2.HasPendingApply() | m3.HasPendingApply();
    const int32_t modes = m0.mMode | m1.mMode | m2.mMode | m3.mMode; // kNormal is 0
    if (pending || modes != ZpMultiParameter::kNormal || mProduct == nullptr || (!mReducedShell && IsEditorOpen()))
    {
        ZpAudioPlugin::ProcessPlainBlock(inputs, outputs, count);
        return;
    }
    // BeforeProcessing's and AfterProcessing's share of such a block, with Process between.
    mSubBlockLimit = mProductBlockSizeLimit.load(std::memory_order_relaxed);
    mInterpolationBlockSize = mMaxLFOBlockSize;
    // A block passes in one piece only if it is within the product's limit and, while
    // interpolation is not idle, within the interpolation size. With a size of 256, a block of 512
    // passes whole when idle and goes to ProcessLocked otherwise.
    if (count > std::max(mSubBlockLimit, 1) || (count > mInterpolationBlockSize && !InterpolationIdle()))
    {
        ProcessLocked(inputs, outputs, count, true, true);
        return;
    }
    if (mUsesHostTime)
        mTimeCopy = mTime;
    RenderChangedShapes();
    mProduct->ProcessAudio(&mTimeCopy, inputs, outputs, count);
    AdvanceShapeClock(count);
    ZpMeterData* meters = mReducedShell ? nullptr : mProduct->GetDescription().mMeterDataInUse;
    // AfterProcessing does not run on this way, so the gains are reset here; otherwise they would
    // carry over into the next block.
    if (meters != nullptr)
        meters->ResetGains();
    // The host's time as it is at each quiet block: what the copy would hold. The gains are read
    // only from a product that reports its gain reduction.
    AllowQuietBlocks(count,
                     QuietBlock{mProduct, mUsesHostTime ? &mTime : &mTimeCopy, mGainReduction ? meters : nullptr});
}

// Runs after the product, since it reads the gains left in the meter data and then resets them for
// the next block. With the editor closed no levels are gathered, but the gains are still reset.
void ZpAudioEffectPluginToAudioPluginAdapter::AfterProcessing(float**, float** outputs, int32_t count, bool)
{
    if (mProduct == nullptr || mReducedShell)
        return;
    ZpMeterData* meters = mProduct->GetDescription().mMeterDataInUse;
    if (IsEditorOpen() && outputs != nullptr)
    {
        FeedMeters(mOutputPeaks, outputs, count);
        if (mGainReduction && meters != nullptr)
            for (int32_t i = 0; i < mMeterShown; i++)
            {
                // There are 8 gains, and the shown channels may start past them, so the index
                // wraps: channel 9 reads gain 1.
                const float gain = meters->mGains[(mMeterFirst + i) & 7];
                std::atomic<float>& peak = mGainPeaks[i];
                // The deepest reduction (the smallest gain) since the last update counts.
                const float held = peak.load(std::memory_order_relaxed);
                if (held == 0.0f || gain < held)
                    peak.store(gain, std::memory_order_relaxed);
            }
        // The release pairs with the acquire in DeliverQueuedWork: a reader that sees the flag
        // also sees the peaks stored before it.
        mMetersFed.store(true, std::memory_order_release);
    }
    if (meters != nullptr)
        meters->ResetGains();
}

// Keeps the largest absolute sample of each shown channel until DeliverQueuedWork takes it. A peak
// only rises here, so blocks that reach 0.3, 0.8 and 0.5 between two updates leave 0.8. A channel
// without a buffer keeps its peak.
void ZpAudioEffectPluginToAudioPluginAdapter::FeedMeters(std::atomic<float>* peaks, float** channels, int32_t count)
{
    for (int32_t i = 0; i < mMeterShown; i++)
    {
        const int32_t channel = mMeterFirst + i;
        const float* samples = channel < kChannelSlots ? channels[channel] : nullptr;
        if (samples == nullptr)
            continue;
        float peak = 0.0f;
        for (int32_t k = 0; k < count; k++)
            peak = std::max(peak, std::abs(samples[k]));
        if (peak > peaks[i].load(std::memory_order_relaxed))
            peaks[i].store(peak, std::memory_order_relaxed);
    }
}

// With 16 channels and 8 shown, the first may be 0 ... 8. The held peaks belong to the channels
// shown before, so they are cleared, under the lock that keeps a block from feeding them
// meanwhile.
void ZpAudioEffectPluginToAudioPluginAdapter::SetMeterFirstChannel(int32_t first)
{
    ZpLockGuard processing(mProcessingLock, -1);
    mMeterFirst = std::clamp(first, 0, std::max(mMeterChannels - mMeterShown, 0));
    for (int32_t i = 0; i < 8; i++)
    {
        mInputPeaks[i].store(0.0f);
        mOutputPeaks[i].store(0.0f);
        mGainPeaks[i].store(0.0f);
    }
}

void ZpAudioEffectPluginToAudioPluginAdapter::InitProcessingActivePresets()
{
    ZpLockGuard editor(mEditorLock, -1);
    ZpLockGuard processing(mProcessingLock, -1);
    const int32_t channels = std::max(GetOutputChannelsPerGroup(), 1) * std::max(GetOutputGroupCount(), 1);
    mMeterChannels = channels;
    mMeterShown = std::min(channels, 8);
    // The window keeps its place if it still fits: with 16 channels a start of 10 moves back to 8.
    // With 2 channels, channels - 8 is -6, and the outer maximum makes it 0.
    mMeterFirst = std::max(std::min(mMeterFirst, channels - 8), 0);
    if (std::abs(mHostSampleRate - mMeterRate) >= 1e-50)
        mMeterRate = mHostSampleRate;
    for (int32_t i = 0; i < 8; i++)
    {
        mInputPeaks[i].store(0.0f);
        mOutputPeaks[i].store(0.0f);
        mGainPeaks[i].store(0.0f);
    }
}

// The cast takes slot 0 to hold exactly this class, as Initialize registers it. With
// pointerRecordsOnly, products with a fixed record table are left out too.
ZpAudioEffectPluginToAudioPluginAdapter* ZpAudioEffectPluginToAudioPluginAdapter::RegisteredAdapter(
    ZpPluginHost* host, bool pointerRecordsOnly)
{
    auto* adapter =
        host != nullptr ? static_cast<ZpAudioEffectPluginToAudioPluginAdapter*>(host->FindRegistered(0)) : nullptr;
    if (adapter == nullptr || adapter->mProduct == nullptr)
        return nullptr;
    if (pointerRecordsOnly && (adapter->mProduct->GetDescription().mFlags0 & ZpEffectDescription::kPointerRecords) == 0)
        return nullptr;
    return adapter;
}

void ZpAudioEffectPluginToAudioPluginAdapter::OnDropTemporaryAdapters(ZpPluginHost* host)
{
    ZpGuardEntry("ZpAudioEffectPluginToAudioPluginAdapter::DropTemporaryAdapters", [&]() {
        if (ZpAudioEffectPluginToAudioPluginAdapter* adapter = RegisteredAdapter(host, false))
        {
            adapter->DestroyTemporaryAutomationAdapters();
            // The map is made anew at once, since dropped adapters shift the indices of those
            // after them.
            adapter->UpdateParameterMap();
        }
    });
}

void ZpAudioEffectPluginToAudioPluginAdapter::OnParameterSetChanged(ZpPluginHost* host)
{
    ZpGuardEntry("ZpAudioEffectPluginToAudioPluginAdapter::ParameterSetChanged", [&]() {
        // The product has changed the pointer arrays of its records: the adapters are made again.
        // A running block and host calls on other threads never meet a half-made list.
        if (ZpAudioEffectPluginToAudioPluginAdapter* adapter = RegisteredAdapter(host, true))
        {
            adapter->ChangeAdapters([&]() {
                adapter->ClearAutomationAdapters();
                adapter->CreateParameterAdapters();
                adapter->CreateExtraParameterAdapters();
                adapter->CreateMultiParameterAdapters();
                adapter->UpdateParameterMap();
            });
            // The mappings still hold indices of the old list. Their keys are looked up only after
            // ChangeAdapters has returned, as the lookup needs the finished list and takes the
            // processing lock itself.
            adapter->ResolveParameterKeys();
        }
    });
}

void ZpAudioEffectPluginToAudioPluginAdapter::OnReconnectEditors(ZpPluginHost* host)
{
    ZpGuardEntry("ZpAudioEffectPluginToAudioPluginAdapter::ReconnectEditors", [&]() {
        if (ZpAudioEffectPluginToAudioPluginAdapter* adapter = RegisteredAdapter(host, true))
        {
            const AdapterUse use(*adapter);
            for (auto& automation : adapter->mAdapters)
                automation->ConnectEditor();
        }
    });
}

void ZpAudioEffectPluginToAudioPluginAdapter::OnBlockSizeLimitChanged(ZpPluginHost* host)
{
    ZpGuardEntry("ZpAudioEffectPluginToAudioPluginAdapter::BlockSizeLimitChanged", [&]() {
        if (ZpAudioEffectPluginToAudioPluginAdapter* adapter = RegisteredAdapter(host, false))
            adapter->TakeOverBlockSizeLimit();
    });
}

void ZpAudioEffectPluginToAudioPluginAdapter::TransportRestarted(double samplePosition, bool started)
{
    if (mProduct == nullptr)
        return;
    mProduct->RestartTransport(samplePosition);
    // From the transport's start the parameters hold their values, without a ramp from before.
    if (started)
        mProduct->ResetSmoothing();
}

// Sets up the product and the base class for the present rate and channel layout. Callers such as
// GenerateRandomSettings already hold both locks, so these have to let the same thread in twice.
void ZpAudioEffectPluginToAudioPluginAdapter::InitProcessing()
{
    if (mProduct == nullptr)
    {
        ZpAudioPlugin::InitProcessing();
        return;
    }
    ZpGuardEntry("ZpAudioEffectPluginToAudioPluginAdapter::InitProcessing", [&]() {
        {
            // Raised before the wait for the locks, so that blocks come out silent from here on
            // instead of waiting; the guard lowers it however the scope is left.
            RaiseReinitialisation();
            ZpReinitialisationGuard lower(*this);
            ZpLockGuard editor(mEditorLock, -1);
            ZpLockGuard processing(mProcessingLock, -1);
            // The product runs at the raised rate: a host rate of 44100 with 4 times upsampling
            // gives 176400. The multi-parameters get the same rate below, as they advance with the
            // product's sub-blocks.
            const int32_t rate = mHostSampleRate * GetEffectiveUpsampling();
            mProduct->InitProcessingAndUpdate(std::max(GetOutputChannelsPerGroup(), 1), rate);
            // Asked only once the product knows its rate, and kept, so that GetLatency answers
            // without the product. A negative latency counts as 0.
            mProductLatency = std::max(mProduct->GetLatency(), 0);
            ZpAudioPlugin::InitProcessing();
            ZpLockGuard multiLock(&GetMultiParameterLock());
            for (auto& multi : mMultiParameters)
                multi->mSampleRate = rate;
        }
        if (!mReducedShell)
            InitProcessingActivePresets();
    });
}

int32_t ZpAudioEffectPluginToAudioPluginAdapter::GetLatency()
{
    return mProductLatency;
}

int32_t ZpAudioEffectPluginToAudioPluginAdapter::GetTailSize()
{
    return mProduct != nullptr ? mProduct->GetTailSize() : -1;
}

// Handles one sub-block, and the order matters: the switches advance first, the shapes moved by
// the writes are rendered, the product reads them, and only then does the shape clock move on by
// the samples just made.
void ZpAudioEffectPluginToAudioPluginAdapter::Process(float** inputs, float** outputs, int32_t count)
{
    if (mProduct == nullptr)
        return;
    if (mUsesHostTime)
        mTimeCopy = mTime;
    for (auto& multi : mMultiParameters)
        if (multi->mMode != ZpMultiParameter::kNormal)
        {
            multi->DetectSwitch();
            multi->AdvanceSwitch(count);
        }
    // The shapes that this sub-block's writes moved, before the product reads them.
    RenderChangedShapes();
    mProduct->ProcessAudio(&mTimeCopy, inputs, outputs, count);
    AdvanceShapeClock(count);
}

void ZpAudioEffectPluginToAudioPluginAdapter::ProcessUpdate()
{
    if (mProduct != nullptr && IsEditorOpen())
        mProduct->ProcessUpdate();
    DeliverQueuedWork();
    DeliverEditorUpdates();
}

// The reader's side of the queue that PostLearn fills. The positions count up and only the slot
// index is taken modulo kLearnSlots, so equal positions mean an empty queue. An event is one
// packed number: channel 3 and controller 7 make 3 * 256 + 7 = 775, which the shift and the mask
// take apart again.
void ZpAudioEffectPluginToAudioPluginAdapter::DeliverQueuedWork()
{
    const uint32_t write = mLearnWrite.load(std::memory_order_acquire);
    uint32_t read = mLearnRead.load(std::memory_order_relaxed);
    for (; read != write; read++)
    {
        const uint32_t pair = mLearn[read % kLearnSlots].load(std::memory_order_relaxed);
        if (mOnLearn)
            mOnLearn(static_cast<int32_t>(pair >> 8), static_cast<int32_t>(pair & 0xFF));
    }
    // Moved on only after the slots have been read, so that PostLearn cannot overwrite one still
    // in use.
    mLearnRead.store(read, std::memory_order_release);
    if (mMetersFed.exchange(false, std::memory_order_acquire))
    {
        MeterLevels levels;
        levels.mShown = mMeterShown;
        levels.mFirst = mMeterFirst;
        for (int32_t i = 0; i < 8; i++)
        {
            levels.mInputs[i] = mInputPeaks[i].exchange(0.0f);
            levels.mOutputs[i] = mOutputPeaks[i].exchange(0.0f);
            const float gain = mGainPeaks[i].exchange(0.0f);
            // 0 means that no gain was stored since the last update; it is reported as 1, no
            // reduction.
            levels.mGainReduction[i] = gain == 0.0f ? 1.0f : gain;
        }
        if (mOnMeters)
            mOnMeters(levels);
    }
}

void ZpAudioEffectPluginToAudioPluginAdapter::PostLearn(int32_t channel, int32_t controller)
{
    // A full queue drops the newest event: learning needs only the latest few.
    const uint32_t write = mLearnWrite.load(std::memory_order_relaxed);
    // The unsigned difference is the number of waiting events, even after the write position has
    // wrapped past the 32-bit limit.
    if (write - mLearnRead.load(std::memory_order_acquire) >= kLearnSlots)
        return;
    mLearn[write % kLearnSlots].store(static_cast<uint32_t>((channel << 8) | (controller & 0xFF)),
                                      std::memory_order_relaxed);
    mLearnWrite.store(write + 1, std::memory_order_release);
}

// The base class handles the event first, then the mappings follow it. They are read without a
// lock here, as MIDI is delivered inside a block that holds the processing lock. Channels come in
// counted from 0 and are posted counted from 1.
bool ZpAudioEffectPluginToAudioPluginAdapter::ProcessMIDIController(int32_t delta, double time, int32_t channel,
                                                                    int32_t controller, double value)
{
    const bool result = ZpAudioPlugin::ProcessMIDIController(delta, time, channel, controller, value);
    for (const ZpControllerMapping& mapping : mControllers)
        if (mapping.Matches(channel, controller))
            SetParameter(mapping.mParameterIndex, mapping.Map(value), false);
    PostLearn(channel + 1, controller);
    return result;
}

void ZpAudioEffectPluginToAudioPluginAdapter::ProcessAftertouch(int32_t delta, double time, int32_t channel,
                                                                int32_t note, double pressure)
{
    ZpAudioPlugin::ProcessAftertouch(delta, time, channel, note, pressure);
    for (const ZpControllerMapping& mapping : mControllers)
        if (mapping.Matches(channel, ZpControllerMapping::kAftertouch))
            SetParameter(mapping.mParameterIndex, mapping.Map(pressure), false);
    PostLearn(channel + 1, ZpControllerMapping::kAftertouch);
}

void ZpAudioEffectPluginToAudioPluginAdapter::ProcessPitchBend(int32_t delta, double time, int32_t channel, double bend)
{
    ZpAudioPlugin::ProcessPitchBend(delta, time, channel, bend);
    // Mappings take 0 ... 1, while a bend runs from -1 to 1: the centre, 0, becomes 0.5.
    for (const ZpControllerMapping& mapping : mControllers)
        if (mapping.Matches(channel, ZpControllerMapping::kPitchBend))
            SetParameter(mapping.mParameterIndex, mapping.Map((bend + 1.0) / 2.0), false);
    PostLearn(channel + 1, ZpControllerMapping::kPitchBend);
}

void ZpAudioEffectPluginToAudioPluginAdapter::ProcessNote(int32_t delta, double time, int32_t channel, int32_t note,
                                                          double velocity, bool on)
{
    ZpAudioPlugin::ProcessNote(delta, time, channel, note, velocity, on);
    if (!on)
        return;
    // Channel 0 in a mapping stands for all channels and the others count from 1, so a note with
    // channel 2 matches mappings for 0 and 3.
    for (const ZpNoteControllerMapping& mapping : mNoteControllers)
        if (mapping.mEnabled && (mapping.mChannel == 0 || mapping.mChannel == channel + 1))
            SetParameter(mapping.mParameterIndex, mapping.GetValue(note, mPitchBend), false);
}

// Edits in the panel arrive here through ParameterEdited, so the multi-parameters can record them
// too, after the base class has had them.
void ZpAudioEffectPluginToAudioPluginAdapter::SendAutomation(int32_t index, double value)
{
    ZpAudioPlugin::SendAutomation(index, value);
    for (auto& multi : mMultiParameters)
        multi->Record(index, value);
}

void ZpAudioEffectPluginToAudioPluginAdapter::Update()
{
    if (mProduct != nullptr)
        mProduct->Update();
}

void ZpAudioEffectPluginToAudioPluginAdapter::UpdateEditor()
{
    if (mProduct != nullptr)
        mProduct->UpdateEditor();
}

void ZpAudioEffectPluginToAudioPluginAdapter::GenerateRandomSettings(double amount)
{
    ZpGuardEntry("ZpAudioEffectPluginToAudioPluginAdapter::GenerateRandomSettings", [&]() {
        RaiseReinitialisation();
        ZpReinitialisationGuard lower(*this);
        ZpLockGuard editor(mEditorLock, -1);
        ZpLockGuard processing(mProcessingLock, -1);
        {
            // Records are written silently, without an update for each; the single InitProcessing
            // at the end brings the product up to date.
            const AdapterUse use(*this);
            for (auto& adapter : mAdapters)
                adapter->Randomize(amount);
        }
        GenerateExtraRandomSettings(amount);
        InitProcessing();
    });
}

// ---------------------------------------------------------------- the settings document

void ZpAudioEffectPluginToAudioPluginAdapter::Store(ZpSettingsDocument& document, bool store)
{
    Store(store, &document.GetRoot());
}

void ZpAudioEffectPluginToAudioPluginAdapter::StoreSettings(bool store, ZpXmlItem* item)
{
    ZpGuardEntry("ZpAudioEffectPluginToAudioPluginAdapter::StoreSettings", [&]() {
        if (mProduct == nullptr || item == nullptr)
            return;
        // Loading takes long: blocks meanwhile come out silent instead of waiting.
        std::optional<ZpReinitialisationGuard> lower;
        // Declared ahead of the locks, so it is lowered after they are released. Storing leaves it
        // empty, and the blocks go on sounding.
        if (!store)
        {
            RaiseReinitialisation();
            lower.emplace(*this);
        }
        ZpLockGuard editor(mEditorLock, -1);
        if (store)
        {
            // Storing only reads, and the audio thread goes on meanwhile: what it writes is read
            // as relaxed values or under short holds of the processing lock; the editor lock keeps
            // every other change out.
            item->RemoveAllSubItems();
            mProduct->StoreParameters(item);
            StoreStandardSettings(store, item);
            return;
        }
        ZpLockGuard processing(mProcessingLock, -1);
        mProduct->LoadParameters(item);
        StoreStandardSettings(store, item);
        // The product is set up afresh while both locks are still held, so no block runs between
        // the loaded values and their setup.
        InitProcessing();
    });
    if (!store)
        ActualiseAfterLoading();
}

void ZpAudioEffectPluginToAudioPluginAdapter::StoreStandardSettings(bool store, ZpXmlItem* item)
{
    ZpGuardEntry("ZpAudioEffectPluginToAudioPluginAdapter::StoreStandardSettings", [&]() {
        StoreExtraSettings(store, item);
        if (mControllerBindings)
            StoreControllers(store, item);
        if (!mReducedShell)
        {
            StoreMultiParameters(store, item);
            StoreActivePresets(store, item);
        }
        if (store)
            item->SetAttributeInt("CurrentPresetIndex", mCurrentPresetIndex);
        else
            mCurrentPresetIndex = static_cast<int32_t>(
                ZpSettingsDocument::ReadInteger(*item, "CurrentPresetIndex", mCurrentPresetIndex, 0, INT32_MAX));
    });
}

void ZpAudioEffectPluginToAudioPluginAdapter::StoreControllers(bool store, ZpXmlItem* item)
{
    StoreControllers(store, item, mControllers, mNoteControllers);
}

// Takes the arrays as arguments, so mappings other than the adapter's own can be read or written
// in the same form. They must have the full kControllers and kNoteControllers entries, as no
// length is passed.
void ZpAudioEffectPluginToAudioPluginAdapter::StoreControllers(bool store, ZpXmlItem* item,
                                                               ZpControllerMapping* controllers,
                                                               ZpNoteControllerMapping* notes)
{
    ZpGuardEntry("ZpAudioEffectPluginToAudioPluginAdapter::StoreControllers", [&]() {
        ZpXmlSerializer controllerItems(store, item->GetOrAddSubItem("Controllers"));
        controllerItems.SerializeNumberedArray(controllers, kControllers, "Controller", 0);
        ZpXmlSerializer noteItems(store, item->GetOrAddSubItem("NoteControllers"));
        noteItems.SerializeNumberedArray(notes, kNoteControllers, "NoteController", 0);
    });
}

void ZpAudioEffectPluginToAudioPluginAdapter::StoreMultiParameters(bool store, ZpXmlItem* item)
{
    ZpGuardEntry("ZpAudioEffectPluginToAudioPluginAdapter::StoreMultiParameters", [&]() {
        ZpXmlItem* element = item->GetOrAddSubItem("MultiParameters");
        for (int32_t i = 0; i < kMultiParameters; i++)
        {
            // The element names count from 0 but the parameter keys from 1: MultiParameter0
            // belongs to the key "MultiParameter 1". Stored settings depend on these names.
            const ZpString name = ZpString("MultiParameter") + ZpString::FromInteger(i);
            ZpXmlItem* child = store ? element->AddSubItem(name) : element->GetOrAddSubItem(name);
            ZpXmlSerializer serializer(store, child);
            mMultiParameters[static_cast<size_t>(i)]->Serialize(serializer);
        }
    });
}

void ZpAudioEffectPluginToAudioPluginAdapter::StoreActivePresets(bool store, ZpXmlItem* item)
{
    ZpGuardEntry("ZpAudioEffectPluginToAudioPluginAdapter::StoreActivePresets", [&]() {
        if (store)
        {
            ZpXmlItem* element = item->GetOrAddSubItem("ActivePreset");
            if (mEditFlag)
                element->SetAttribute("Edit", "1");
            else
                element->RemoveAttribute("Edit");
            if (mCurrentActivePreset != 0)
                element->SetAttributeInt("CurrentActivePreset", mCurrentActivePreset);
            else
                element->RemoveAttribute("CurrentActivePreset");
            return;
        }
        ZpXmlItem* element = item->FindSubItem("ActivePreset");
        if (element == nullptr)
        {
            // Settings without this element count as edited, and the present preset index is left
            // alone.
            mEditFlag = true;
            return;
        }
        mEditFlag = ZpSettingsDocument::ReadInteger(*element, "Edit", 0) != 0;
        // An index the list cannot hold reads as 0.
        mCurrentActivePreset =
            static_cast<int32_t>(ZpSettingsDocument::ReadInteger(*element, "CurrentActivePreset", 0, 0, kMaxActivePresets - 1));
    });
}

// Adds the shell's attributes to what StoreSettings handles. On loading, the InitProcessing at the
// end is needed although StoreSettings has already run one, since channel mode, block size and
// upsampling are read only after it.
void ZpAudioEffectPluginToAudioPluginAdapter::Store(bool store, ZpXmlItem* item)
{
    ZpGuardEntry("ZpAudioEffectPluginToAudioPluginAdapter::Store", [&]() {
        if (mProduct == nullptr || item == nullptr)
            return;
        StoreSettings(store, item);
        if (store)
        {
            item->SetAttribute("ChannelMode", ZpString(kChannelModes[mChannelMode & 7].mName));
            if (mBypass.load())
                item->SetAttributeInt("Bypass", 1);
            else
                item->RemoveAttribute("Bypass");
            // 256 is also the fallback on loading, so the attribute can be left out at that value.
            // The two numbers must stay equal.
            if (mMaxLFOBlockSize == 256)
                item->RemoveAttribute("MaxLFOBlockSize");
            else
                item->SetAttributeInt("MaxLFOBlockSize", mMaxLFOBlockSize);
            if (mOversampling)
            {
                item->SetAttributeInt("upsampling", mUpsampling);
                item->SetAttributeInt("hqupsampling", mHighQuality ? 1 : 0);
            }
            if (mChannelMode == 7 && mChannelsPerGroup <= 2)
                mChannelMode = 0;
            return;
        }
        {
            ZpLockGuard editor(mEditorLock, -1);
            ZpLockGuard processing(mProcessingLock, -1);
            if (item->HasAttribute("ChannelMode"))
            {
                const ZpString name = item->GetFoundAttribute();
                int32_t mode = 0;
                for (int32_t m = 0; m < 8; m++)
                    if (ZpString(kChannelModes[m].mName).CompareNoCase(name) == 0)
                        mode = m;
                mChannelMode = mode;
            }
            // Read after ChannelMode, so this attribute wins if both are there: 0 selects mode 0
            // and any other number mode 7.
            if (item->HasAttribute("EnableSurroundProcessing"))
            {
                mChannelMode = ZpSettingsDocument::ReadInteger(*item, "EnableSurroundProcessing", 0) != 0 ? 7 : 0;
                ResetPassThroughDelay();
            }
            // Mode 7 needs more than 2 channels per group, so surround settings loaded into a
            // stereo layout fall back to mode 0.
            if (mChannelMode == 7 && mChannelsPerGroup <= 2)
            {
                mChannelMode = 0;
                ResetPassThroughDelay();
            }
            mBypass = ZpSettingsDocument::ReadInteger(*item, "Bypass", 0) != 0;
            // Block sizes below 1 or absurdly large fall back to the default.
            mMaxLFOBlockSize = static_cast<int32_t>(ZpSettingsDocument::ReadInteger(*item, "MaxLFOBlockSize", 256, 1, 1 << 20));
            mInterpolationBlockSize = mMaxLFOBlockSize;
            if (mOversampling)
            {
                if (item->HasAttribute("upsampling"))
                    mUpsampling = static_cast<int32_t>(std::clamp<int64_t>(
                        ZpSettingsDocument::ReadInteger(*item, "upsampling", mUpsampling, INT32_MIN, INT32_MAX), 1, 16));
                mHighQuality = ZpSettingsDocument::ReadInteger(*item, "hqupsampling", 1) != 0;
            }
        }
        InitProcessing();
    });
}

// ---------------------------------------------------------------- active presets

ZpString ZpAudioEffectPluginToAudioPluginAdapter::GetActivePresetsPath() const
{
    // The name is joined without a separator: a product called Echo has the file
    // Echopresets.active in the user's application data folder.
    ZpString name = mProductName;
    name.AppendText("presets.active");
    return ZpJoinPath(ZpGetSystemPath(kZpUserAppData), name);
}

std::vector<ZpAudioEffectPluginToAudioPluginAdapter::ActivePreset>
ZpAudioEffectPluginToAudioPluginAdapter::ParseActivePresets(ZpXmlItem& root)
{
    std::vector<ActivePreset> list;
    ZpXmlItem::Iterator it(&root, "preset");
    // The data stays hexadecimal text until LoadActivePreset decodes it, so a damaged entry does
    // not spoil the rest of the list.
    while (ZpXmlItem* entry = it.Next())
    {
        if (static_cast<int32_t>(list.size()) >= kMaxActivePresets)
            break;
        list.push_back({entry->GetAttribute("Name", ZpString()), entry->GetValue()});
    }
    return list;
}

// Starts from an empty state, so a missing or unreadable file leaves no presets. LoadActivePreset
// is called in each case and returns at once on an empty list.
void ZpAudioEffectPluginToAudioPluginAdapter::ReadActivePresets()
{
    ZpGuardEntry("ZpAudioEffectPluginToAudioPluginAdapter::ReadActivePresets", [&]() {
        mCurrentActivePreset = 0;
        mEditFlag = false;
        mPanelFlag = false;
        mActivePresets.clear();
        try
        {
            const ZpString path = GetActivePresetsPath();
            if (ZpPathExists(path))
            {
                ZpXmlItem root;
                root.LoadFromFile(path);
                mActivePresets = ParseActivePresets(root);
            }
        }
        catch (const ZpException&)
        {
            mActivePresets.clear();
        }
        LoadActivePreset();
    });
}

namespace {

int HexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Hexadecimal pairs (blanks between them ignored); false for anything else or an odd digit count.
bool DecodeHex(const ZpString& text, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    // Holds the first digit of a pair, or -1 between pairs. For "4a" it becomes 4, and the second
    // digit completes 4 * 16 + 10 = 74.
    int high = -1;
    for (int32_t i = 0; i < text.GetLength(); i++)
    {
        const char16_t c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        const int v = HexValue(c);
        if (v < 0)
            return false;
        if (high < 0)
            high = v;
        else
        {
            bytes.push_back(static_cast<uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    // A digit still waiting means an odd count. Text without digits fails too, so an empty preset
    // is not taken for a document.
    return high < 0 && !bytes.empty();
}

} // namespace

void ZpAudioEffectPluginToAudioPluginAdapter::LoadActivePreset()
{
    ZpGuardEntry("LoadActivePreset", [&]() {
        if (mCurrentActivePreset < 0 || mCurrentActivePreset >= static_cast<int32_t>(mActivePresets.size()))
        {
            // The list changed since the document was stored (or is empty): nothing of it loads.
            mCurrentActivePreset = 0;
            return;
        }
        // Kept aside because StoreSettings reads the ActivePreset element of the loaded document,
        // which may change the index and the edit flag; both are set again after the load.
        const int32_t index = mCurrentActivePreset;
        std::vector<uint8_t> bytes;
        ZpSettingsDocument document;
        // Decoded and parsed in full before StoreSettings touches the product, so a damaged preset
        // leaves the present settings as they were.
        if (!DecodeHex(mActivePresets[static_cast<size_t>(index)].mData, bytes) ||
            !document.Load(bytes.data(), bytes.size()))
            ZpThrow("The active preset cannot be read.");
        StoreSettings(false, &document.GetRoot());
        // Comes after the load, which may have replaced the controller mappings by those of the
        // preset.
        SetMultiParameterMappings();
        mCurrentActivePreset = index;
        mEditFlag = false;
        mPanelFlag = mEditFlag;
    });
}

void ZpAudioEffectPluginToAudioPluginAdapter::UpdateUpsamplingFactor(int32_t factor)
{
    if (!mOversampling)
        return;
    // The same order as in InitProcessing: the blocks are silenced before the wait for the editor
    // lock and then the processing lock.
    RaiseReinitialisation();
    ZpReinitialisationGuard lower(*this);
    ZpLockGuard editor(mEditorLock, -1);
    ZpLockGuard processing(mProcessingLock, -1);
    SetUpsampling(factor, mHighQuality);
}

void ZpAudioEffectPluginToAudioPluginAdapter::SetHighQualityUpsampling(bool on)
{
    if (!mOversampling)
        return;
    RaiseReinitialisation();
    ZpReinitialisationGuard lower(*this);
    ZpLockGuard editor(mEditorLock, -1);
    ZpLockGuard processing(mProcessingLock, -1);
    SetUpsampling(mUpsampling, on);
}

void ZpAudioEffectPluginToAudioPluginAdapter::SetMaxLFOBlockSize(int32_t samples)
{
    ZpLockGuard processing(mProcessingLock, -1);
    // The range is the one Store accepts on loading, so a size set here can be stored and read
    // back.
    mMaxLFOBlockSize = std::clamp(samples, 1, 1 << 20);
    mInterpolationBlockSize = mMaxLFOBlockSize;
    NoteBlockChange();
}

int32_t ZpAudioEffectPluginToAudioPluginAdapter::SelectParameter(ZpControl* owner, int32_t preselected)
{
    return ZpSelectParameter(*this, owner, preselected);
}

// ---------------------------------------------------------------- the editor

namespace {

// The panel of the adapter's editor: every edit is sent to the host as automation.
class PluginParametersExt : public ZpPluginParameters
{
public:
    PluginParametersExt(ZpControl* parent, ZpAudioEffectPluginToAudioPluginAdapter* adapter)
        : ZpPluginParameters(parent, ZpString("MainPluginParameters"))
        , mAdapter(adapter)
    {
        // The panel makes itself known to the adapter and uses it again in its destructor, so the
        // adapter has to outlive it; the adapter's own destructor destroys the editor early for
        // that.
        mAdapter->mParametersPanel = this;
    }
    ~PluginParametersExt() override
    {
        // Another panel may have taken this place meanwhile, and its pointer must stay.
        if (mAdapter->mParametersPanel == this)
            mAdapter->mParametersPanel = nullptr;
    }
    // The edited value is read back through GetParameter, so the host gets it normalised. A record
    // that is no parameter has the index -1 and sends nothing.
    void ParameterEdited(int32_t record) override
    {
        ZpEffectDescription* description = GetPlugin() != nullptr ? GetPlugin()->mDescription : nullptr;
        ZpEffectParameter* r = description != nullptr ? description->GetRecord(record) : nullptr;
        if (r == nullptr)
            return;
        const int32_t index = mAdapter->ParameterIndexOfRecord(record);
        if (index >= 0)
            mAdapter->SendAutomation(index, mAdapter->GetParameter(index));
    }

private:
    ZpAudioEffectPluginToAudioPluginAdapter* mAdapter;
};

} // namespace

bool ZpAudioEffectPluginToAudioPluginAdapter::HasEditor()
{
    return mHost != nullptr && mHost->mDescription != nullptr;
}

bool ZpAudioEffectPluginToAudioPluginAdapter::GetDefaultStyleConfiguration(ZpXmlItem& configuration)
{
    return mProduct != nullptr && mProduct->GetDefaultStyleConfiguration(configuration);
}

// May be called again, as an existing editor is kept. The control is handed over only once panel,
// product and size are set.
bool ZpAudioEffectPluginToAudioPluginAdapter::CreateEditor()
{
    if (GetEditorControl() != nullptr)
        return true;
    if (!HasEditor())
        return false;
    auto* editor = new ZpEditor(this, ZpString("editor"));
    auto* panel = new PluginParametersExt(editor, this);
    editor->SetClientLayoutControl(panel);
    panel->SetPlugin(mHost.get());
    int32_t width = 0;
    int32_t height = 0;
    // Asked for after SetPlugin, so that the panel's controls can count in it. A minimal size of
    // 200 by 400 opens at 320 by 400.
    editor->GetMinimalSize(width, height);
    editor->SetSize(std::max(width, 320), std::max(height, 120));
    SetEditorControl(editor);
    return true;
}
