// Every product of the table at rates from 8 kHz to 384 kHz and blocks from 1 to 4096 samples: the
// same input processed in place and out of place gives the same samples, all finite. A product
// that reads an input after writing that channel's output, or keeps per-block state keyed to the
// buffers, differs between the two.

#include "products/zp_autopan/zp_autopan_effect.h"
#include "products/zp_compressor/zp_compressor_effect.h"
#include "products/zp_freq_shifter/zp_freq_shifter_effect.h"
#include "products/zp_limiter/zp_limiter_effect.h"
#include "products/zp_phaser/zp_phaser_effect.h"
#include "products/zp_ring_modulator/zp_ring_modulator_effect.h"
#include "products/zp_stereo_expander/zp_stereo_expander_effect.h"
#include "products/zp_tremolo/zp_tremolo_effect.h"
#include "products/zp_tuner/zp_tuner_effect.h"
#include "products/zp_utility/zp_utility_effect.h"
#include "products/zp_wave_shaper/zp_wave_shaper_effect.h"

#include "support/zp_product_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Product
{
    const char* name;
    ZpPluginInterfaceFunction entry;
    // Settings beyond the defaults that reach more of the processing (empty: the defaults).
    const char* settings;
};

const Product kProducts[] = {
    {"ZpCompressor", &ZpCompressorAudioEffectPluginInterface,
     "<settings parameterkneemodeEnum=\"Soft\" parameterlinkchannels=\"0\" parameterattack=\"0\"/>"},
    {"ZpPhaser", &ZpPhaserAudioEffectPluginInterface, ""},
    {"ZpFreqShifter", &ZpFrequencyShifterAudioEffectPluginInterface,
     "<settings parameterShift=\"0.5\" parameterFeedBack=\"0.5\"/>"},
    {"ZpTremolo", &ZpTremoloAudioEffectPluginInterface, ""},
    {"ZpAutopan", &ZpAutopanAudioEffectPluginInterface, ""},
    {"ZpRingModulator", &ZpRingModulatorAudioEffectPluginInterface, ""},
    {"ZpStereoExpander", &ZpStereoExpanderAudioEffectPluginInterface,
     "<settings parameterdelaydepth=\"0.5\"/>"},
    {"ZpUtility", &ZpUtilityAudioEffectPluginInterface, ""},
    {"ZpLimiter", &ZpLimiterAudioEffectPluginInterface, ""},
    {"ZpWaveShaper", &ZpWaveShaperAudioEffectPluginInterface, ""},
    {"ZpTuner", &ZpTunerAudioEffectPluginInterface, ""},
};

// A burst of noise, then a sine, then silence: 8192 samples, the channels different.
void Signal(std::vector<float>& left, std::vector<float>& right)
{
    uint32_t seed = 12345;
    left.assign(8192, 0.0f);
    right.assign(8192, 0.0f);
    for (size_t i = 0; i < 6144; i++)
    {
        seed = seed * 1664525u + 1013904223u;
        const float noise = static_cast<float>(static_cast<int32_t>(seed >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
        const float sine = static_cast<float>(0.5 * std::sin(0.07 * static_cast<double>(i)));
        left[i] = i < 2048 ? 0.9f * noise : sine;
        right[i] = i < 2048 ? -0.6f * noise : 0.5f * sine;
    }
}

std::unique_ptr<ZpProductAdapter> Make(const Product& product, int32_t rate)
{
    auto plugin = ZpMakeProduct(product.name, product.entry, rate);
    plugin->SetMaxBlockSize(4096);
    if (product.settings[0] != 0)
        ZpLoadProductXml(*plugin, product.settings);
    return plugin;
}

} // namespace

TEST(ZpProductsBlockShapes, InPlaceEqualsOutOfPlaceAndStaysFiniteAtEveryRateAndBlockSize)
{
    for (const Product& product : kProducts)
        for (int32_t rate : {8000, 22050, 44100, 96000, 384000})
            for (int32_t block : {1, 7, 256, 4096})
            {
                std::vector<float> inPlace[2], outOfPlace[2];
                Signal(inPlace[0], inPlace[1]);
                Signal(outOfPlace[0], outOfPlace[1]);
                auto a = Make(product, rate);
                auto b = Make(product, rate);
                ZpRunStereo(*a, inPlace[0], inPlace[1], block, true);
                ZpRunStereo(*b, outOfPlace[0], outOfPlace[1], block, false);
                for (int32_t c = 0; c < 2; c++)
                {
                    for (float v : inPlace[c])
                        ASSERT_TRUE(std::isfinite(v)) << product.name << " " << rate << " " << block;
                    ASSERT_EQ(std::memcmp(inPlace[c].data(), outOfPlace[c].data(), inPlace[c].size() * sizeof(float)), 0)
                        << product.name << " at " << rate << " Hz in blocks of " << block << ", channel " << c;
                }
            }
}
