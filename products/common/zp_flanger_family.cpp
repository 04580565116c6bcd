/*
 * Carries one interpolation byte between the settings window, the settings document and the
 * product. InitProcessing hands the product the byte's address, and the product sees later changes
 * through that pointer. SetSinc changes the byte under both locks and then runs InitProcessing
 * again.
 */
#include "products/common/zp_flanger_family.h"

#include "core/zp_exception.h"
#include "plugin/framework/zp_settings_document.h"

void ZpSetupShapeRecord(ZpEffectDescription& description, ZpEffectSpecialParameter& shape, ZpSignalGenerator* generator,
                        void** editor)
{
    // The description keeps the address of shape, not a copy, so shape must live as long as the
    // description is used.
    shape.mKind = 0;
    shape.mText1 = "Shape";
    shape.mPointer1 = generator;
    shape.mPointer2 = editor;
    description.mSpecialRecords = &shape;
    description.mSpecialCount = 1;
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
    // A product that already has the address is skipped; a new one gets it before the base class
    // initialises processing.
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
    // Runs after the scope above has released both locks.
    InitProcessing();
}
