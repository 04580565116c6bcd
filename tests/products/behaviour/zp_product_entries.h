/*
 * Gives tests one table from which they can build a product by its index, without naming its
 * class. An entry pairs a name with a lambda that calls ZpCreateProductPlugin with the product's
 * interface function and its own numbers. The template argument picks the plug-in class, and
 * entries without one take the factory's default. The table is filled on the first call of
 * ZpProductEntries and then shared, so an index means the same product throughout a run.
 */
#pragma once
// The seventeen products as their plug-in entries make them (the entries themselves are linked
// into the plug-in files only).

#include "products/common/zp_flanger_family.h"
#include "products/common/zp_modulator_shell.h"
#include "products/common/zp_product_factory.h"
#include "products/common/zp_reduced_shell.h"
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

#include <functional>
#include <vector>

// Holds the recipe for a product and not the product itself, so listing the table creates no
// plug-in.
struct ZpProductEntry
{
    // Points to a string literal and so stays valid for the whole run. HostEditTest uses it as a
    // test name, which GoogleTest requires to be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Runs the factory on each call. The table keeps no pointer to the result, so the caller must
    // hand it on, as HostEditTest does to its adapter.
    std::function<ZpAudioPlugin*()> make;
};

// Being inline, the function has one table for the whole program, however many source files
// include it.
inline const std::vector<ZpProductEntry>& ZpProductEntries()
{
    // Position matters: index 0 is ZpAnalyzer and index 16 is ZpWaveShaper, and HostEditTest runs
    // over the fixed range from 0 to 17. A new entry needs that bound raised, or the last product
    // goes untested. In ZpShellChoices the members left out keep their defaults, and those named
    // must follow the order of their declaration.
    static const std::vector<ZpProductEntry> products = {
        {"ZpAnalyzer", [] { return ZpCreateProductPlugin<ZpReducedShellPlugin>("ZpAnalyzer", &ZpAnalyzerAudioEffectPluginInterface, 700, 560); }},
        {"ZpAutoPitch", [] { return ZpCreateProductPlugin<ZpReducedShellPlugin>("ZpAutoPitch", &ZpAutoPitchAudioEffectPluginInterface, 410, 100); }},
        {"ZpAutopan", [] { return ZpCreateProductPlugin<ZpMakerLayerWithoutOversampling>("ZpAutopan", &ZpAutopanAudioEffectPluginInterface, 440, 100); }},
        {"ZpCompressor", [] { return ZpCreateProductPlugin("ZpCompressor", &ZpCompressorAudioEffectPluginInterface, 420, 500); }},
        {"ZpEqualizer", [] { return ZpCreateProductPlugin("ZpEqualizer", &ZpEqualizerAudioEffectPluginInterface, 450, 520); }},
        {"ZpFlanger", [] { return ZpCreateProductPlugin<ZpFlangerFamilyPlugin>("ZpFlanger", &ZpFlangerAudioEffectPluginInterface, 440, 100); }},
        {"ZpFreqShifter", [] { return ZpCreateProductPlugin<ZpMakerLayerWithoutOversampling>("ZpFreqShifter", &ZpFrequencyShifterAudioEffectPluginInterface, 470, 100); }},
        {"ZpLimiter", [] { return ZpCreateProductPlugin<ZpReducedShellPlugin>("ZpLimiter", &ZpLimiterAudioEffectPluginInterface, 420, 100, ZpShellChoices{.mRandomButton = true, .mOversampling = true}); }},
        {"ZpOscillator", [] { return ZpCreateProductPlugin<ZpModulatorShellPlugin>("ZpOscillator", &ZpOscillatorAudioEffectPluginInterface, 450, 100); }},
        {"ZpPhaser", [] { return ZpCreateProductPlugin<ZpModulatorShellPlugin>("ZpPhaser", &ZpPhaserAudioEffectPluginInterface, 440, 100); }},
        {"ZpRingModulator", [] { return ZpCreateProductPlugin<ZpModulatorShellPlugin>("ZpRingModulator", &ZpRingModulatorAudioEffectPluginInterface, 500, 100); }},
        {"ZpStereoExpander", [] { return ZpCreateProductPlugin("ZpStereoExpander", &ZpStereoExpanderAudioEffectPluginInterface, 490, 100, ZpShellChoices{.mRandomButton = true, .mSurroundOption = false}); }},
        {"ZpTremolo", [] { return ZpCreateProductPlugin<ZpMakerLayerWithoutOversampling>("ZpTremolo", &ZpTremoloAudioEffectPluginInterface, 440, 100); }},
        {"ZpTuner", [] { return ZpCreateProductPlugin<ZpMinimalShellPlugin>("ZpTuner", &ZpTunerAudioEffectPluginInterface, 410, 100); }},
        {"ZpUtility", [] { return ZpCreateProductPlugin<ZpReducedShellPlugin>("ZpUtility", &ZpUtilityAudioEffectPluginInterface, 410, 100); }},
        {"ZpVibrato", [] { return ZpCreateProductPlugin<ZpFlangerFamilyPlugin>("ZpVibrato", &ZpVibratoAudioEffectPluginInterface, 440, 100); }},
        {"ZpWaveShaper", [] { return ZpCreateProductPlugin<ZpReducedShellPlugin>("ZpWaveShaper", &ZpWaveShaperAudioEffectPluginInterface, 420, 420, ZpShellChoices{.mOversampling = true}); }},
    };
    return products;
}
