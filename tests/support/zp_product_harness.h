#pragma once
// A product behind the framework's effect adapter for tests: made at a sample rate, blocks of
// stereo through it in place or out of place, and its state saved and loaded.

#include "plugin/framework/zp_effect_adapter.h"
#include "plugin/framework/zp_settings_document.h"
#include "support/zp_counting_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace zp_test {

constexpr double kPi = 3.14159265358979323846;

using ZpInterfaceFunction = intptr_t (*)(void*, int32_t, ZpPluginArguments*);

inline std::unique_ptr<ZpAudioEffectPluginToAudioPluginAdapter> MakeProductPlugin(const char* name,
                                                                                  ZpInterfaceFunction function,
                                                                                  int32_t rate)
{
    auto plugin = std::make_unique<ZpAudioEffectPluginToAudioPluginAdapter>(name, function);
    plugin->Initialize();
    plugin->SetSampleRate(rate);
    plugin->InitProcessing();
    return plugin;
}

// The adapter's index of a record: the records of kinds 1 to 4 with flag 0x01 count, in order.
inline int32_t ExposedIndex(ZpAudioEffectPlugin& product, int32_t record)
{
    int32_t index = 0;
    for (int32_t r = 0; r < record; r++)
    {
        const ZpEffectParameter* p = product.GetDescription().GetRecord(r);
        if ((p->mFlags & kZpParameterExposed) != 0 && p->mKind >= kZpParameterReal && p->mKind <= kZpParameterBoolean)
            index++;
    }
    return index;
}

// A record set through the host, in product units.
inline void SetRecord(ZpAudioEffectPluginToAudioPluginAdapter& plugin, int32_t record, double value)
{
    auto& product = *static_cast<ZpAudioEffectPlugin*>(plugin.GetProduct());
    const ZpEffectParameter& r = *product.GetDescription().GetRecord(record);
    double x = value;
    if (r.mKind == kZpParameterReal)
        x = (value - r.mReal.mMinimum) / (r.mReal.mMaximum - r.mReal.mMinimum);
    else if (r.mKind == kZpParameterInteger)
        x = (value - r.mInteger.mMinimum) / (r.mInteger.mMaximum - r.mInteger.mMinimum);
    plugin.SetParameter(ExposedIndex(product, record), x);
}

inline std::vector<uint8_t> SaveState(ZpAudioEffectPluginToAudioPluginAdapter& plugin)
{
    ZpSettingsDocument document;
    plugin.Store(document, true);
    return document.Save();
}

inline void LoadState(ZpAudioEffectPluginToAudioPluginAdapter& plugin, const std::vector<uint8_t>& state)
{
    ZpSettingsDocument document;
    ASSERT_TRUE(document.Load(state.data(), state.size()));
    plugin.Store(document, false);
}

// A saved state as XML text (the sub-elements are searched in it).
inline std::string StateContent(const std::vector<uint8_t>& state)
{
    ZpSettingsDocument document;
    return document.Load(state.data(), state.size()) ? document.ToXml() : std::string();
}

inline void LoadXml(ZpAudioEffectPluginToAudioPluginAdapter& plugin, const std::string& xml)
{
    ZpSettingsDocument document;
    ASSERT_TRUE(document.ParseXml(xml.data(), xml.size())) << xml;
    plugin.Store(document, false);
}

// Stereo through the plug-in in blocks, in place or through out (two channels as long as the
// input) and copied back; allocates nothing.
inline void RunBlocks(ZpAudioEffectPluginToAudioPluginAdapter& plugin, std::vector<float>& left,
                      std::vector<float>& right, int32_t block, std::vector<float>* out = nullptr)
{
    for (size_t at = 0; at < left.size(); at += static_cast<size_t>(block))
    {
        const int32_t n = static_cast<int32_t>(std::min(left.size() - at, static_cast<size_t>(block)));
        float* in[128] = {left.data() + at, right.data() + at};
        float* separate[128] = {};
        if (out != nullptr)
        {
            separate[0] = out[0].data() + at;
            separate[1] = out[1].data() + at;
        }
        plugin.ProcessAudio(in, out != nullptr ? separate : in, n);
    }
    if (out != nullptr)
    {
        std::copy(out[0].begin(), out[0].end(), left.begin());
        std::copy(out[1].begin(), out[1].end(), right.begin());
    }
}

// A loud stereo signal (0.9, -0.9) through the plug-in make(rate) gives, at each rate, in place
// and out of place, in blocks of 1 to 4096 frames after a first block of 4096: every sample stays
// finite and the blocks allocate nothing. perBlock(plugin, block) runs before each block.
template <class Make, class PerBlock>
void ExpectFiniteWithoutAllocation(std::initializer_list<int32_t> rates, Make make, PerBlock perBlock)
{
    for (int32_t rate : rates)
        for (bool inPlace : {true, false})
        {
            auto plugin = make(rate);
            std::vector<float> left(4096, 0.9f), right(4096, -0.9f);
            std::vector<float> out[2] = {left, right};
            RunBlocks(*plugin, left, right, 4096, inPlace ? nullptr : out);
            ZpCountingHooks hooks;
            for (int32_t block : {1, 2, 31, 256, 1000, 4096})
            {
                perBlock(*plugin, block);
                std::fill(left.begin(), left.end(), 0.9f);
                std::fill(right.begin(), right.end(), -0.9f);
                RunBlocks(*plugin, left, right, block, inPlace ? nullptr : out);
                for (size_t i = 0; i < left.size(); i++)
                    ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << rate << " " << block;
            }
            EXPECT_EQ(hooks.GetAllocations(), 0) << rate;
        }
}

inline std::vector<float> Sine(double hertz, int32_t rate, size_t count, double amplitude = 1.0)
{
    std::vector<float> x(count);
    for (size_t i = 0; i < count; i++)
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * hertz * static_cast<double>(i) / rate));
    return x;
}

// Amplitude of the component at a frequency (exact for a whole number of periods in the signal).
inline double Amplitude(const std::vector<float>& x, double hertz, int32_t rate)
{
    std::complex<double> sum = 0.0;
    for (size_t i = 0; i < x.size(); i++)
        sum += static_cast<double>(x[i]) * std::polar(1.0, -2.0 * kPi * hertz * static_cast<double>(i) / rate);
    return 2.0 * std::abs(sum) / static_cast<double>(x.size());
}

} // namespace zp_test
