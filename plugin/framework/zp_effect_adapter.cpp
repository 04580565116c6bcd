#include "plugin/framework/zp_effect_adapter.h"
#include "plugin/framework/zp_audio_plugin_editor.h"
#include "plugin/framework/zp_plugin_parameters.h"

#include "core/zp_display_text.h"
#include "core/zp_exception.h"
#include "core/zp_formatter.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"
#include "plugin/framework/zp_framework_helpers.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr const char* kNoTime = nullptr;

// The sub-elements of an item as compact UTF-8 XML, without the item itself.
std::string SubItemsText(const ZpXmlItem& item)
{
    if (item.GetSubItemCount() == 0)
        return std::string();
    ZpXmlItem wrapper("settings");
    wrapper.CopyFrom(item);
    while (wrapper.GetAttributeCount() > 0)
        wrapper.RemoveAttribute(wrapper.GetAttributeAt(0).mName);
    wrapper.SetValue(ZpString());
    ZpMemoryStream stream;
    wrapper.SaveToStream(stream, true, "utf-8");
    const std::string text(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
    const size_t open = text.find("<settings>");
    const size_t close = text.rfind("</settings>");
    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::string();
    return text.substr(open + 10, close - open - 10);
}

} // namespace

// ---------------------------------------------------------------- RecordAdapter

ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::RecordAdapter(ZpAudioEffectPluginToAudioPluginAdapter* owner,
                                                                      std::vector<int32_t> records)
    : mOwner(owner)
    , mRecords(std::move(records))
{
    mParameterCount = static_cast<int32_t>(mRecords.size());
}

ZpEffectParameter* ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::Record(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(mRecords.size()) || mOwner->mProduct == nullptr)
        return nullptr;
    return mOwner->mProduct->GetDescription().GetRecord(mRecords[static_cast<size_t>(index)]);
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
    default:
        return 0.0;
    }
}

double ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::ToNormalised(const ZpEffectParameter& r, double v)
{
    double x = 0.0;
    switch (r.mKind)
    {
    case kZpParameterReal:
    {
        const double range = r.mReal.mMaximum - r.mReal.mMinimum;
        x = range > 0.0 ? (v - r.mReal.mMinimum) / range : 0.0;
        x = std::clamp(x, 0.0, 1.0);
        if (r.mCurve == 1)
            x = std::sqrt(x);
        else if (r.mCurve == 2)
            x = std::sqrt(std::sqrt(x));
        break;
    }
    case kZpParameterInteger:
    {
        const double range = static_cast<double>(r.mInteger.mMaximum) - r.mInteger.mMinimum;
        x = range > 0.0 ? (v - r.mInteger.mMinimum) / range : 0.0;
        break;
    }
    case kZpParameterEnumeration:
        x = r.mEnumeration.mCount > 1 ? v / (r.mEnumeration.mCount - 1) : 0.0;
        break;
    case kZpParameterBoolean:
        x = v > 0.5 ? 1.0 : 0.0;
        break;
    default:
        break;
    }
    return std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 0.0;
}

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
        return r.mInteger.mMinimum +
               std::floor(x * (static_cast<double>(r.mInteger.mMaximum) - r.mInteger.mMinimum) + 0.5);
    case kZpParameterEnumeration:
        return r.mEnumeration.mCount > 1 ? std::floor(x * (r.mEnumeration.mCount - 1) + 0.5) : 0.0;
    case kZpParameterBoolean:
        return x > 0.5 ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

void ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::SetValue(int32_t index, double value, bool silent)
{
    ZpEffectParameter* r = Record(index);
    if (r == nullptr)
        return;
    const double v = FromNormalised(*r, value);
    switch (r->mKind)
    {
    case kZpParameterReal:
        r->mReal.mValue = v;
        break;
    case kZpParameterInteger:
        r->mInteger.mValue = static_cast<int32_t>(v);
        break;
    case kZpParameterEnumeration:
        r->mEnumeration.mValue = static_cast<int32_t>(v);
        break;
    case kZpParameterBoolean:
        r->mBoolean.mValue = v > 0.5 ? 1 : 0;
        break;
    default:
        break;
    }
    if (silent)
        return;
    mOwner->mProduct->ParameterChanged(mRecords[static_cast<size_t>(index)]);
    if ((r->mFlags & kZpParameterCallsUpdate) != 0)
        mOwner->mProduct->Update();
    mOwner->NeedUpdateEditor(this);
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

const double* ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::GetValueStampAddress(int32_t index)
{
    ZpEffectParameter* r = Record(index);
    return r != nullptr && r->mKind == kZpParameterReal ? &r->mReal.mValue : nullptr;
}

ZpString ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::GetName(int32_t index)
{
    ZpEffectParameter* r = Record(index);
    return r != nullptr ? r->mName : ZpString();
}

ZpString ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::GetID(int32_t index)
{
    ZpEffectParameter* r = Record(index);
    return r != nullptr ? r->mKey : ZpString();
}

ZpString ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::TextOf(const ZpEffectParameter& r, double v) const
{
    switch (r.mKind)
    {
    case kZpParameterReal:
        if (r.mValueToText != nullptr)
            return r.mValueToText(r, v, r.mCallbackData);
        if (!r.mDisplayPattern.IsEmpty())
        {
            ZpFormatter formatter(r.mDisplayPattern);
            formatter.AddReal(v);
            return formatter.GetText();
        }
        return ZpString::FromDouble(v, 2);
    case kZpParameterInteger:
        return ZpString::FromInteger(static_cast<int64_t>(v));
    case kZpParameterEnumeration:
    {
        const int32_t i = static_cast<int32_t>(v);
        if (r.mEnumeration.mItems != nullptr && i >= 0 && i < r.mEnumeration.mCount)
            return ZpString::FromText(r.mEnumeration.mItems[i]);
        return ZpString();
    }
    case kZpParameterBoolean:
        return v > 0.5 ? ZpString("On") : ZpString("Off");
    default:
        return ZpString();
    }
}

ZpString ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::GetValueName(int32_t index)
{
    ZpEffectParameter* r = Record(index);
    return r != nullptr ? TextOf(*r, ProductValue(*r)) : ZpString();
}

ZpString ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::GetValueNameFrom01(int32_t index, double x)
{
    ZpEffectParameter* r = Record(index);
    return r != nullptr ? TextOf(*r, FromNormalised(*r, x)) : ZpString();
}

double ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::ParseValueName(int32_t index, const ZpString& text)
{
    ZpEffectParameter* r = Record(index);
    if (r == nullptr)
        return 0.0;
    if (r->mKind == kZpParameterEnumeration && r->mEnumeration.mItems != nullptr)
        for (int32_t i = 0; i < r->mEnumeration.mCount; i++)
            if (ZpString::FromText(r->mEnumeration.mItems[i]).CompareNoCase(text) == 0)
                return ToNormalised(*r, i);
    if (r->mKind == kZpParameterBoolean)
    {
        if (text.CompareNoCase(ZpString("On")) == 0)
            return 1.0;
        if (text.CompareNoCase(ZpString("Off")) == 0)
            return 0.0;
    }
    // Gain records read their decibel text as the display values do ("silence" and "-inf" are 0);
    // a text without a number leaves the parameter where it is.
    double value = 0.0;
    const bool linear = r->mValueToText == &ZpAudioEffectPlugin::LinearAmplitudeText;
    const bool squareRoot = r->mValueToText == &ZpAudioEffectPlugin::SquareRootAmplitudeText;
    if (r->mKind == kZpParameterReal && (linear || squareRoot))
    {
        if (!ZpParseVolumeText(text, &value))
            return ToNormalised(*r, ProductValue(*r));
        return ToNormalised(*r, squareRoot ? std::sqrt(value) : value);
    }
    if (r->mKind == kZpParameterReal && r->mValueToText == &ZpAudioEffectPlugin::PercentText)
    {
        if (!ZpParsePercentsText(text, &value))
            return ToNormalised(*r, ProductValue(*r));
        return ToNormalised(*r, value);
    }
    if (!ZpReadLeadingNumber(text, &value))
        return ToNormalised(*r, ProductValue(*r));
    return ToNormalised(*r, value);
}

bool ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::IsInterpolated(int32_t index)
{
    ZpEffectParameter* r = Record(index);
    return r != nullptr && r->mKind == kZpParameterReal && (r->mFlags & kZpParameterTransitions) != 0;
}

int32_t ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter::GetType(int32_t index)
{
    ZpEffectParameter* r = Record(index);
    return r != nullptr ? r->mKind : 1;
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
    default:
        return 0.5;
    }
}

// ---------------------------------------------------------------- the adapter

ZpAudioEffectPluginToAudioPluginAdapter::ZpAudioEffectPluginToAudioPluginAdapter(
    const ZpString& productName, ZpPluginInterfaceFunction interfaceFunction)
    : mInterface(interfaceFunction)
{
    mProductName = productName;
    mTimeCopy = ZpHostTimeInfo{-1.0, -1.0, -1.0, -1, -1};
    (void)kNoTime;
}

ZpAudioEffectPluginToAudioPluginAdapter::~ZpAudioEffectPluginToAudioPluginAdapter()
{
    // No refresh may reach the adapters or the product while they go; the editor's panel refers
    // to the host object.
    StopAutomationUpdates();
    DestroyEditor();
    ClearAutomationAdapters();
    mProduct = nullptr;
    mHost.reset(); // sends the end code to the product
}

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
    mInputNames = {"Left", "Right"};
    mOutputNames = {"Left", "Right"};
    if (description.mInputBusCount >= 2)
    {
        mInputNames.push_back("Sidechain Left");
        mInputNames.push_back("Sidechain Right");
    }
    mHost->SetCallback(kZpHostDropTemporaryAdapters, &OnDropTemporaryAdapters);
    mHost->SetCallback(kZpHostParameterSetChanged, &OnParameterSetChanged);
    mHost->SetCallback(kZpHostReconnectEditors, &OnReconnectEditors);
    mHost->SetCallback(kZpHostBlockSizeLimitChanged, &OnBlockSizeLimitChanged);
    mHost->Register(0, this);
    if (description.mMIDIListener != nullptr)
    {
        AddListener(description.mMIDIListener);
        mReceivesMIDI = true;
    }
    CreateParameterAdapters();
    UpdateParameterMap();
    TakeOverBlockSizeLimit();
    InitProcessing();
}

void ZpAudioEffectPluginToAudioPluginAdapter::CreateParameterAdapters()
{
    const ZpEffectDescription& description = mProduct->GetDescription();
    std::vector<int32_t> exposed;
    for (int32_t i = 0; i < description.GetRecordCount(); i++)
    {
        const ZpEffectParameter* r = description.GetRecord(i);
        if (r != nullptr && (r->mFlags & kZpParameterExposed) != 0 && r->mKind >= kZpParameterReal &&
            r->mKind <= kZpParameterBoolean)
            exposed.push_back(i);
    }
    if (!exposed.empty())
        AddAutomationAdapter(new RecordAdapter(this, std::move(exposed)));
    // Adapters the product makes and keeps (special records of kind 3), in their order.
    const bool pointers = (description.mFlags0 & ZpEffectDescription::kPointerRecords) != 0;
    const int32_t specials = pointers ? static_cast<int32_t>(description.mSpecialPointers.size())
                                      : (description.mSpecialRecords != nullptr ? description.mSpecialCount : 0);
    for (int32_t i = 0; i < specials; i++)
    {
        const ZpEffectSpecialParameter* special =
            pointers ? description.mSpecialPointers[static_cast<size_t>(i)] : &description.mSpecialRecords[i];
        if (special == nullptr || special->mKind != 3 || special->mPointer1 == nullptr)
            continue;
        auto* adapter = static_cast<AutomationAdapter*>(special->mPointer1);
        adapter->mOwned = false;
        AddAutomationAdapter(adapter);
    }
}

void ZpAudioEffectPluginToAudioPluginAdapter::TakeOverBlockSizeLimit()
{
    // A limit below one sample means none.
    const int32_t limit = mProduct->GetDescription().mBlockSizeLimit;
    mProductBlockSizeLimit.store(limit > 0 ? limit : 2147483647);
}

void ZpAudioEffectPluginToAudioPluginAdapter::BeforeProcessing(float**, float**, int32_t, bool)
{
    mSubBlockLimit = mProductBlockSizeLimit.load(std::memory_order_relaxed);
    mInterpolationBlockSize = mMaxLFOBlockSize;
}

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
            adapter->ChangeAdapters([&]() {
                adapter->ClearAutomationAdapters();
                adapter->CreateParameterAdapters();
                adapter->UpdateParameterMap();
            });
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

void ZpAudioEffectPluginToAudioPluginAdapter::InitProcessing()
{
    if (mProduct == nullptr)
    {
        ZpAudioPlugin::InitProcessing();
        return;
    }
    ZpGuardEntry("ZpAudioEffectPluginToAudioPluginAdapter::InitProcessing", [&]() {
        RaiseReinitialisation();
        ZpReinitialisationGuard lower(*this);
        ZpLockGuard editor(mEditorLock, -1);
        ZpLockGuard processing(mProcessingLock, -1);
        const int32_t rate = mHostSampleRate * GetEffectiveUpsampling();
        mProduct->InitProcessingAndUpdate(std::max(GetOutputChannelsPerGroup(), 1), rate);
        mProductLatency = std::max(mProduct->GetLatency(), 0);
        ZpAudioPlugin::InitProcessing();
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

void ZpAudioEffectPluginToAudioPluginAdapter::Process(float** inputs, float** outputs, int32_t count)
{
    if (mProduct == nullptr)
        return;
    if (mUsesHostTime)
        mTimeCopy = mTime;
    mProduct->ProcessAudio(&mTimeCopy, inputs, outputs, count);
}

void ZpAudioEffectPluginToAudioPluginAdapter::ProcessUpdate()
{
    if (mProduct != nullptr)
        mProduct->ProcessUpdate();
    DeliverEditorUpdates();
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

void ZpAudioEffectPluginToAudioPluginAdapter::StoreRecords(ZpSettingsDocument& document, bool store)
{
    // The product stores its records (and whatever it adds) as attributes of a "settings" item.
    ZpXmlItem item("settings");
    if (store)
    {
        mProduct->StoreParameters(&item);
        for (int32_t i = 0; i < item.GetAttributeCount(); i++)
        {
            const ZpAttribute& attribute = item.GetAttributeAt(i);
            document.SetText(attribute.mName.ToUTF8String().c_str(), attribute.mValue);
        }
        document.SetContent(SubItemsText(item));
        return;
    }
    // The sub-elements first: content that is no XML fails the load before anything changed.
    if (!document.GetContent().empty())
    {
        const std::string text = "<settings>" + document.GetContent() + "</settings>";
        ZpMemoryStream stream;
        stream.Write(text.data(), static_cast<int32_t>(text.size()));
        stream.Seek(0, kZpSeekBegin);
        if (!item.LoadFromStream(stream))
            ZpThrow("Invalid settings.");
        item.SetName("settings");
    }
    for (int32_t i = 0; i < document.GetCount(); i++)
        item.SetAttribute(document.GetNameAt(i), document.GetValueAt(i));
    mProduct->LoadParameters(&item);
}

void ZpAudioEffectPluginToAudioPluginAdapter::Store(ZpSettingsDocument& document, bool store)
{
    ZpGuardEntry("ZpAudioEffectPluginToAudioPluginAdapter::Store", [&]() {
        if (mProduct == nullptr)
            return;
        if (store)
        {
            StoreRecords(document, true);
            document.SetText("ChannelMode", ZpString(kChannelModes[mChannelMode & 7].mName));
            if (mBypass.load())
                document.SetInteger("Bypass", 1);
            else
                document.Remove("Bypass");
            if (mMaxLFOBlockSize == 256)
                document.Remove("MaxLFOBlockSize");
            else
                document.SetInteger("MaxLFOBlockSize", mMaxLFOBlockSize);
            document.SetInteger("upsampling", mUpsampling);
            document.SetInteger("hqupsampling", mHighQuality ? 1 : 0);
            return;
        }
        RaiseReinitialisation();
        ZpReinitialisationGuard lower(*this);
        {
            ZpLockGuard editor(mEditorLock, -1);
            ZpLockGuard processing(mProcessingLock, -1);
            StoreRecords(document, false);
            if (document.Has("ChannelMode"))
            {
                const ZpString name = document.GetText("ChannelMode");
                int32_t mode = 0;
                for (int32_t m = 0; m < 8; m++)
                    if (ZpString(kChannelModes[m].mName).CompareNoCase(name) == 0)
                        mode = m;
                mChannelMode = mode;
            }
            if (mChannelMode == 7 && mChannelsPerGroup <= 2)
                mChannelMode = 0;
            mBypass = document.GetInteger("Bypass", 0) != 0;
            // Block sizes below 1 or absurdly large fall back to the default.
            mMaxLFOBlockSize = static_cast<int32_t>(document.GetInteger("MaxLFOBlockSize", 256, 1, 1 << 20));
            mInterpolationBlockSize = mMaxLFOBlockSize;
            if (document.Has("upsampling"))
                mUpsampling = static_cast<int32_t>(std::clamp<int64_t>(document.GetInteger("upsampling", 1), 1, 16));
            mHighQuality = document.GetInteger("hqupsampling", 1) != 0;
        }
        InitProcessing();
    });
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
    }
    void ParameterEdited(int32_t record) override
    {
        ZpEffectDescription* description = GetPlugin() != nullptr ? GetPlugin()->mDescription : nullptr;
        ZpEffectParameter* r = description != nullptr ? description->GetRecord(record) : nullptr;
        if (r == nullptr || r->mKey.IsEmpty())
            return;
        const int32_t index = mAdapter->FindParameterIndex(r->mKey);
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
    editor->GetMinimalSize(width, height);
    editor->SetSize(std::max(width, 320), std::max(height, 120));
    SetEditorControl(editor);
    return true;
}
