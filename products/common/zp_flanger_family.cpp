#include "products/common/zp_flanger_family.h"

#include "core/zp_exception.h"
#include "plugin/framework/zp_settings_document.h"
#include "products/common/zp_host_sync.h"

void ZpSetupDelayLineProduct(ZpEffectDescription& description, ZpEffectParameter* records, int32_t count,
                             int32_t syncRecord, ZpAudioPluginHostSync& sync, ZpEffectSpecialParameter& shape,
                             ZpSignalGenerator* generator, void** editor)
{
    ZpEffectParameter* r = records + syncRecord;
    sync.SetupParameters(r, r + 1, r + 2, r + 3, ZpString(), false);
    for (int32_t k = 1; k < 4; k++)
        r[k].mFlags = kZpParameterExposed | kZpParameterRandom | kZpParameterCallsUpdate;
    r[0].mFlags = static_cast<uint8_t>(r[0].mFlags | kZpParameterCallsUpdate);
    shape.mKind = 0;
    shape.mText1 = "Shape";
    shape.mPointer1 = generator;
    shape.mPointer2 = editor;
    description.mRecords = records;
    description.mRecordCount = count;
    description.mSpecialRecords = &shape;
    description.mSpecialCount = 1;
    description.mFlags0 = static_cast<uint8_t>(description.mFlags0 | 0x04 | ZpEffectDescription::kUsesHostTime);
    description.mFlags1 = static_cast<uint8_t>(description.mFlags1 | 0x01);
}

ZpFlangerFamilyPlugin::ZpFlangerFamilyPlugin(const ZpString& productName, ZpPluginInterfaceFunction interfaceFunction)
    : ZpZephaneAudioEffectPlugin(productName, interfaceFunction)
{
    mRandomButton = true;
}

ZpZephaneAudioEffectPlugin::ShellOption ZpFlangerFamilyPlugin::GetShellOption(int32_t) const
{
    return {"Sinc", "High-quality sinc interpolation",
            "Provides maximum audio quality, but requires more CPU and induces a little latency."};
}

ZpFlangerFamilyPlugin::~ZpFlangerFamilyPlugin() = default;

void ZpFlangerFamilyPlugin::InitProcessing()
{
    if (ZpAudioEffectPlugin* product = GetProduct(); product != nullptr && product != mSincProduct)
    {
        product->CustomRequest(kZpSincSettingRequest, reinterpret_cast<intptr_t>(&mSinc[0]));
        mSincProduct = product;
    }
    ZpZephaneAudioEffectPlugin::InitProcessing();
}

void ZpFlangerFamilyPlugin::StoreStandardSettings(bool store, ZpXmlItem* item)
{
    ZpZephaneAudioEffectPlugin::StoreStandardSettings(store, item);
    ZpGuardEntry("ZpAudioEffectPluginToAudioPluginAdapter::StoreStandardSettings", [&]() {
        if (item == nullptr)
            return;
        if (store)
            item->SetAttributeInt("Sinc", mSinc[0] != 0 ? 1 : 0);
        else if (item->HasAttribute("Sinc"))
            mSinc[0] = ZpSettingsDocument::ReadInteger(*item, "Sinc", 0) != 0 ? 1 : 0;
    });
}

void ZpFlangerFamilyPlugin::SetSinc(bool on)
{
    const uint8_t value = on ? 1 : 0;
    if (mSinc[0] == value)
        return;
    {
        ZpLockGuard editor(GetEditorLock(), -1);
        ZpLockGuard processing(GetProcessingLock(), -1);
        mSinc[0] = value;
    }
    InitProcessing();
}
