// The equalizer's state from a host: bands, the older three-band form, "halfgain" and the analyzer
// element go through the settings document into the plug-in, which must stay usable (finite
// audio, sections within their slots and below Nyquist) and save a state that loads again.
#include "plugin/framework/zp_effect_adapter.h"
#include "plugin/framework/zp_settings_document.h"
#include "products/zp_equalizer/zp_equalizer_effect.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<ZpAudioEffectPluginToAudioPluginAdapter> plugin = [] {
        auto p = std::make_unique<ZpAudioEffectPluginToAudioPluginAdapter>("ZpEqualizer",
                                                                           &ZpEqualizerAudioEffectPluginInterface);
        p->Initialize();
        p->SetSampleRate(22050);
        return p;
    }();
    ZpSettingsDocument document;
    if (!document.Load(data, size))
        return 0;
    plugin->Store(document, false);
    auto& product = *static_cast<ZpEqualizerAudioEffectPlugin*>(plugin->GetProduct());
    const ZpEqualizerBands& bands = product.GetProcessor();
    if (bands.GetActiveSectionCount() > ZpEqualizerBands::kMaxSections)
        std::abort();
    // The sections run at the processing rate: the host's rate times the state's upsampling.
    const double rate = 22050.0 * plugin->GetEffectiveUpsampling();
    if (bands.GetSampleRate() != rate)
        std::abort();
    for (int32_t i = 0; i < bands.GetActiveSectionCount(); i++)
        if (!(bands.GetSections()[i].GetFrequency() < rate / 2) ||
            !(std::abs(bands.GetSections()[i].GetGain()) <= 60.0))
            std::abort();
    float left[256], right[256];
    for (int i = 0; i < 256; i++)
        left[i] = right[i] = i == 0 ? 1.0f : 0.0f;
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
