// State loading from a host: the bytes go through the settings document (zlib or plain XML) into
// a plug-in with a product behind it (the maker's layer: slots, multi-parameters, mappings), which
// must stay usable, switch slots and save a loadable state again.
#include "plugin/framework/zp_maker_plugin.h"
#include "plugin/framework/zp_settings_document.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// A product with one record of each kind the document stores.
class FuzzProduct : public ZpAudioEffectPlugin
{
public:
    FuzzProduct()
    {
        static const char* const kItems[2] = {"A", "B"};
        ZpEffectParameter::SetupFloat(mRecords[0], "Gain", "Gain", "", -24.0, 24.0, 0.0);
        ZpEffectParameter::SetupInteger(mRecords[1], "Steps", "Steps", 1, 16, 4);
        ZpEffectParameter::SetupEnumeration(mRecords[2], "Mode", "Mode", kItems, 2, 0);
        ZpEffectParameter::SetupBoolean(mRecords[3], "On", "On", true);
        mRecords[4].mKind = kZpParameterText;
        mRecords[4].mKey = "Label";
        for (ZpEffectParameter& record : mRecords)
            record.mFlags = kZpParameterExposed;
        mDescription.mRecords = mRecords;
        mDescription.mRecordCount = 5;
    }
    int32_t InitProcessing(int32_t, int32_t) override { return 0; }
    void ProcessAudio(ZpHostTimeInfo*, float** inputs, float** outputs, int32_t count) override
    {
        for (int c = 0; c < 2; c++)
            if (outputs[c] != nullptr)
                for (int32_t i = 0; i < count; i++)
                    outputs[c][i] = inputs != nullptr && inputs[c] != nullptr ? inputs[c][i] : 0.0f;
    }
    ZpEffectParameter mRecords[5];
};

intptr_t FuzzInterface(void* effect, int32_t code, ZpPluginArguments* arguments)
{
    return ZpProductInterface<FuzzProduct>(effect, code, arguments);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<ZpZephaneAudioEffectPlugin> plugin = [] {
        auto p = std::make_unique<ZpZephaneAudioEffectPlugin>("Fuzz", &FuzzInterface);
        p->Initialize("Zephane", 100, 100);
        return p;
    }();
    ZpSettingsDocument document;
    if (!document.Load(data, size))
        return 0;
    plugin->Store(document, false);
    // The loaded plug-in processes finite audio and saves a state that loads again.
    float left[64], right[64];
    for (int i = 0; i < 64; i++)
        left[i] = right[i] = 0.25f;
    float* pointers[128] = {left, right};
    plugin->ProcessAudio(pointers, pointers, 64);
    for (float y : left)
        if (!std::isfinite(y))
            std::abort();
    if (plugin->GetCurrentSlot() < 0 || plugin->GetCurrentSlot() > 7 || plugin->mMaxLFOBlockSize < 1)
        std::abort();
    for (const ZpControllerMapping& mapping : plugin->mControllers)
        if (mapping.mChannel < 0 || mapping.mChannel > 16 || mapping.mController < 0 || mapping.mController > 129 ||
            !(mapping.mValue >= 0.0 && mapping.mValue <= 1.0))
            std::abort();
    for (int32_t m = 0; m < 4; m++)
        if (!std::isfinite(plugin->GetMultiParameter(m).mSwitchTime.mReal.mValue))
            std::abort();
    // Slots hold what was loaded: switching through one and back must work.
    plugin->SelectSlot((plugin->GetCurrentSlot() + 1) & 7);
    plugin->SelectSlot((plugin->GetCurrentSlot() + 7) & 7);
    plugin->ProcessAudio(pointers, pointers, 64);
    ZpSettingsDocument saved;
    plugin->Store(saved, true);
    const std::vector<uint8_t> bytes = saved.Save();
    ZpSettingsDocument again;
    if (!again.Load(bytes.data(), bytes.size()))
        std::abort();
    return 0;
}
