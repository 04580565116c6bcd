#pragma once
// Helpers for the product tests: a product behind the framework's adapter at a sample rate, its
// state saved and loaded, and stereo blocks through it in place or out of place.

#include "plugin/framework/zp_effect_adapter.h"
#include "support/zp_counting_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using ZpProductAdapter = ZpAudioEffectPluginToAudioPluginAdapter;

inline std::unique_ptr<ZpProductAdapter> ZpMakeProduct(const char* name, ZpPluginInterfaceFunction entry,
                                                       int32_t rate = 44100)
{
    auto plugin = std::make_unique<ZpProductAdapter>(name, entry);
    plugin->Initialize();
    plugin->SetSampleRate(rate);
    plugin->InitProcessing(); // as a host's resume does
    return plugin;
}

template <class Product>
Product& ZpProductOf(ZpProductAdapter& plugin)
{
    return *static_cast<Product*>(plugin.GetProduct());
}

inline std::vector<uint8_t> ZpSaveProductState(ZpProductAdapter& plugin)
{
    ZpSettingsDocument document;
    plugin.Store(document, true);
    return document.Save();
}

inline void ZpLoadProductXml(ZpProductAdapter& plugin, const std::string& xml)
{
    ZpSettingsDocument document;
    ASSERT_TRUE(document.ParseXml(xml.data(), xml.size())) << xml;
    plugin.Store(document, false);
}

// Stereo blocks of block samples; out of place into scratch buffers that are copied back.
inline void ZpRunStereo(ZpProductAdapter& plugin, std::vector<float>& left, std::vector<float>& right, int32_t block,
                        bool inPlace = true)
{
    std::vector<float> outLeft(inPlace ? 0 : left.size()), outRight(inPlace ? 0 : right.size());
    for (size_t at = 0; at < left.size(); at += static_cast<size_t>(block))
    {
        const int32_t n = static_cast<int32_t>(std::min(left.size() - at, static_cast<size_t>(block)));
        float* in[128] = {left.data() + at, right.data() + at};
        float* out[128] = {};
        if (!inPlace)
        {
            out[0] = outLeft.data() + at;
            out[1] = outRight.data() + at;
        }
        plugin.ProcessAudio(in, inPlace ? in : out, n);
    }
    if (!inPlace)
    {
        std::copy(outLeft.begin(), outLeft.end(), left.begin());
        std::copy(outRight.begin(), outRight.end(), right.begin());
    }
}

// Allocations while the blocks after the first run in place (the first may set things up).
inline int64_t ZpAllocationsAfterFirstBlock(ZpProductAdapter& plugin, std::vector<float>& left,
                                            std::vector<float>& right, int32_t block)
{
    float* first[128] = {left.data(), right.data()};
    plugin.ProcessAudio(first, first, block);
    ZpCountingHooks hooks;
    for (size_t at = static_cast<size_t>(block); at + static_cast<size_t>(block) <= left.size();
         at += static_cast<size_t>(block))
    {
        float* io[128] = {left.data() + at, right.data() + at};
        plugin.ProcessAudio(io, io, block);
    }
    return hooks.GetAllocations();
}
