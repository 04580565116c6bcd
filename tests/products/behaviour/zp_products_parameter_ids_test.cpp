// Every product's parameters as links, MIDI mappings and modulation targets find them again: no
// two parameters share an ID, and each record's settings key (the ID that earlier versions stored)
// finds its own parameter, not one whose new ID happens to equal it.

#include "products/zp_analyzer/zp_analyzer_effect.h"
#include "products/zp_auto_pitch/zp_auto_pitch_effect.h"
#include "products/zp_autopan/zp_autopan_effect.h"
#include "products/zp_compressor/zp_compressor_effect.h"
#include "products/zp_equalizer/zp_equalizer_effect.h"
#include "products/zp_flanger/zp_flanger_effect.h"
#include "products/zp_freq_shifter/zp_freq_shifter_effect.h"
#include "products/zp_limiter/zp_limiter_effect.h"
#include "products/zp_oscillator/zp_oscillator_effect.h"
#include "products/zp_phaser/zp_phaser_effect.h"
#include "products/zp_ring_modulator/zp_ring_modulator_effect.h"
#include "products/zp_stereo_expander/zp_stereo_expander_effect.h"
#include "products/zp_tremolo/zp_tremolo_effect.h"
#include "products/zp_tuner/zp_tuner_effect.h"
#include "products/zp_utility/zp_utility_effect.h"
#include "products/zp_vibrato/zp_vibrato_effect.h"
#include "products/zp_wave_shaper/zp_wave_shaper_effect.h"

#include "support/zp_product_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// One test builds each product from a table of plug-in entry points and walks its parameters by
// index. An ID seen for the first time goes back through FindParameterIndex, as does the stored
// key of a record adapter, and both must return the index the walk is at. A count kept across all
// products shows at the end that the key check really ran.
struct Entry
{
    const char* name;
    ZpPluginInterfaceFunction entry;
};

// Only products with a row here are tested.
const Entry kEntries[] = {
    {"ZpAnalyzer", &ZpAnalyzerAudioEffectPluginInterface},
    {"ZpAutoPitch", &ZpAutoPitchAudioEffectPluginInterface},
    {"ZpAutopan", &ZpAutopanAudioEffectPluginInterface},
    {"ZpCompressor", &ZpCompressorAudioEffectPluginInterface},
    {"ZpEqualizer", &ZpEqualizerAudioEffectPluginInterface},
    {"ZpFlanger", &ZpFlangerAudioEffectPluginInterface},
    {"ZpFreqShifter", &ZpFrequencyShifterAudioEffectPluginInterface},
    {"ZpLimiter", &ZpLimiterAudioEffectPluginInterface},
    {"ZpOscillator", &ZpOscillatorAudioEffectPluginInterface},
    {"ZpPhaser", &ZpPhaserAudioEffectPluginInterface},
    {"ZpRingModulator", &ZpRingModulatorAudioEffectPluginInterface},
    {"ZpStereoExpander", &ZpStereoExpanderAudioEffectPluginInterface},
    {"ZpTremolo", &ZpTremoloAudioEffectPluginInterface},
    {"ZpTuner", &ZpTunerAudioEffectPluginInterface},
    {"ZpUtility", &ZpUtilityAudioEffectPluginInterface},
    {"ZpVibrato", &ZpVibratoAudioEffectPluginInterface},
    {"ZpWaveShaper", &ZpWaveShaperAudioEffectPluginInterface},
};

} // namespace

TEST(ZpProductsParameterIDs, AreDistinctAndTheEarlierKeysFindTheirOwnParameter)
{
    int32_t records = 0;
    for (const Entry& e : kEntries)
    {
        SCOPED_TRACE(e.name);
        auto plugin = ZpMakeProduct(e.name, e.entry);
        const int32_t total = plugin->GetTotalParameterCount();
        // Created anew for each product, so two products may use the same ID.
        std::map<std::string, int32_t> seen;
        for (int32_t i = 0; i < total; i++)
        {
            const std::string id = plugin->GetParameterID(i).ToUTF8String();
            // On a duplicate, emplace keeps the earlier entry: if indices 3 and 9 share an ID,
            // then at i = 9 fresh is false and at->second is still 3.
            auto [at, fresh] = seen.emplace(id, i);
            EXPECT_TRUE(fresh) << "\"" << id << "\" is the ID of parameters " << at->second << " and " << i;
            if (fresh)
            {
                EXPECT_EQ(plugin->FindParameterIndex(ZpString(id.c_str())), i) << id;
            }
            int32_t local = 0;
            auto* adapter = dynamic_cast<ZpProductAdapter::RecordAdapter*>(plugin->FindAdapter(i, &local));
            // The cast gives null for an adapter of another type; those parameters and records
            // with an empty key are not counted.
            if (adapter == nullptr || adapter->GetStoredKey().IsEmpty())
                continue;
            records++;
            // Together with the ID lookup above, this rules out a key that spells another
            // parameter's ID: if the key of parameter 5 were the ID of parameter 2, one string
            // would have to return both 5 and 2.
            EXPECT_EQ(plugin->FindParameterIndex(adapter->GetStoredKey()), i)
                << "key \"" << adapter->GetStoredKey().ToUTF8String() << "\" of \"" << id << "\"";
        }
    }
    // Without this the test would still pass if the cast failed for every adapter and no key was
    // looked up.
    EXPECT_GT(records, 100);
}
