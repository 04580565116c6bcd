// The "presets.active" list: a document of "preset" entries whose texts are hexadecimal settings
// (zlib or plain XML). Any list, with any current index, loads into the test product without harm
// and leaves an index within the list (or 0).
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"
#include "plugin/framework/zp_maker_plugin.h"
#include "tests/plugin/test_product/zp_test_product.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<ZpZephaneAudioEffectPlugin> plugin = [] {
        auto p = std::make_unique<ZpZephaneAudioEffectPlugin>("ZpFuzzActive", &ZpTestProductAudioEffectPluginInterface);
        p->Initialize("Zephane", 100, 100);
        return p;
    }();
    if (size < 1 || size > (1u << 20))
        return 0;
    ZpXmlItem root;
    try
    {
        ZpMemoryStream stream;
        stream.AttachBuffer(data + 1, static_cast<int32_t>(size - 1));
        ZpXmlLoadLimits limits;
        limits.mMaxNodes = 20000;
        limits.mMaxBytes = 4 << 20;
        if (!root.LoadFromStream(stream, limits))
            return 0;
    }
    catch (...)
    {
        return 0;
    }
    plugin->mActivePresets = ZpAudioEffectPluginToAudioPluginAdapter::ParseActivePresets(root);
    if (static_cast<int32_t>(plugin->mActivePresets.size()) > ZpAudioEffectPluginToAudioPluginAdapter::kMaxActivePresets)
        std::abort();
    // The first byte picks the current index, sometimes beyond the list.
    plugin->mCurrentActivePreset = static_cast<int8_t>(data[0]);
    plugin->LoadActivePreset();
    if (plugin->mCurrentActivePreset < 0 ||
        (plugin->mCurrentActivePreset != 0 &&
         plugin->mCurrentActivePreset >= static_cast<int32_t>(plugin->mActivePresets.size())))
        std::abort();
    float left[64], right[64];
    for (int i = 0; i < 64; i++)
        left[i] = right[i] = 0.25f;
    float* pointers[128] = {left, right};
    plugin->ProcessAudio(pointers, pointers, 64);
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
