// The compressor's state from a host: the records, the custom shape, the side-chain settings and
// the older "amplituderatio" and "halfgain" forms go through the settings document into the
// plug-in, which must stay usable (records within their ranges, side-chain sections below Nyquist,
// finite audio) and save a state that loads again.
#include "plugin/framework/zp_effect_adapter.h"
#include "plugin/framework/zp_settings_document.h"
#include "products/zp_compressor/zp_compressor_effect.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<ZpAudioEffectPluginToAudioPluginAdapter> plugin = [] {
        auto p = std::make_unique<ZpAudioEffectPluginToAudioPluginAdapter>("ZpCompressor",
                                                                           &ZpCompressorAudioEffectPluginInterface);
        p->Initialize();
        p->SetSampleRate(22050);
        p->InitProcessing();
        return p;
    }();
    ZpSettingsDocument document;
    if (!document.Load(data, size))
        return 0;
    plugin->Store(document, false);
    auto& product = *static_cast<ZpCompressorAudioEffectPlugin*>(plugin->GetProduct());
    for (int32_t i = 0; i < ZpCompressorAudioEffectPlugin::kRecordCount; i++)
    {
        const ZpEffectParameter& r = product.GetRecord(i);
        if (r.mKind == kZpParameterReal &&
            !(r.mReal.mValue >= r.mReal.mMinimum && r.mReal.mValue <= r.mReal.mMaximum))
            std::abort();
    }
    const double rate = 22050.0 * plugin->GetEffectiveUpsampling();
    if ((product.IsLowPassActive() && !(product.GetLowPass().GetFrequency() < rate / 2)) ||
        (product.IsHighPassActive() && !(product.GetHighPass().GetFrequency() < rate / 2)))
        std::abort();
    float left[256], right[256];
    for (int i = 0; i < 256; i++)
        left[i] = right[i] = static_cast<float>(std::sin(0.3 * i) * (i < 128 ? 1.5 : 0.0));
    float* pointers[128] = {left, right};
    plugin->ProcessAudio(pointers, pointers, 256);
    for (float y : left)
        if (!std::isfinite(y))
            std::abort();
    ZpSettingsDocument saved;
    plugin->Store(saved, true);
    const std::vector<uint8_t> bytes = saved.Save();
    ZpSettingsDocument again;
    if (!again.Load(bytes.data(), bytes.size()))
        std::abort();
    return 0;
}
