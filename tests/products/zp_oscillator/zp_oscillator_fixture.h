/*
 * Builds a modulator shell around the oscillator, ready to render, and reaches the product inside
 * it, so tests can set its records directly while audio runs through the shell.
 */
#pragma once
// The oscillator in the shell with modulators, and the measurements its tests share.

#include "products/common/zp_modulator_shell.h"
#include "products/zp_oscillator/zp_oscillator_effect.h"
#include "support/zp_product_harness.h"
#include "tests/products/zp_oscillator/zp_oscillator_measure.h"

#include <cmath>
#include <memory>
#include <vector>

namespace zp_test {

using Oscillator = ZpOscillatorAudioEffectPlugin;

inline std::unique_ptr<ZpModulatorShellPlugin> MakeOscillator(int32_t rate = 44100)
{
    auto plugin = std::make_unique<ZpModulatorShellPlugin>("ZpOscillator", &ZpOscillatorAudioEffectPluginInterface);
    plugin->Initialize("Zephane", 450, 100);
    // Set before InitProcessing, so that processing starts out at the caller's rate.
    plugin->SetSampleRate(rate);
    plugin->InitProcessing();
    return plugin;
}

inline Oscillator& Product(ZpAudioEffectPluginToAudioPluginAdapter& plugin)
{
    // The cast is unchecked: the adapter must hold an oscillator, as one from MakeOscillator does.
    return *static_cast<Oscillator*>(plugin.GetProduct());
}

} // namespace zp_test
