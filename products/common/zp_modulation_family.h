#pragma once
// What the modulation products share besides the modulator engine: the value texts of their
// frequency and phase records, the LFO shape in their settings, and the Rate control that tempo
// synchronisation replaces.

#include "plugin/framework/zp_plugin_contract.h"

#include <cmath>

class ZpAudioPluginHostSync;
class ZpSignalGenerator;
class ZpXmlItem;

// The fractional part of an LFO phase (x - floor x, in [0, 1)).
inline double ZpWrapPhase(double x)
{
    return x - std::floor(x);
}

// The phase of an LFO that ran free from start at increment periods a sample for position samples
// (start itself for a negative position: the host gave none).
inline double ZpPhaseAtPosition(double start, double increment, double position)
{
    if (!(position >= 0.0) || !std::isfinite(increment))
        return start;
    return ZpWrapPhase(start + std::fmod(position * increment, 1.0));
}

// 10^value shown as a frequency ("1000 Hz", "2.00 Hz").
ZpString ZpLogFrequencyText(const ZpEffectParameter& parameter, double value, void* data);
// A fraction of a period shown in degrees and percent ("90\u00B0 (25.0%)").
ZpString ZpPhaseText(const ZpEffectParameter& parameter, double value, void* data);

// Typed texts of those records, their reverse: a frequency ("2 Hz", "1.5 kHz") as its logarithm
// (positive frequencies only), a phase in degrees as a fraction of a period.
bool ZpReadLogFrequencyText(const ZpEffectParameter& parameter, const ZpString& text, double* value, void* data);
bool ZpReadPhaseText(const ZpEffectParameter& parameter, const ZpString& text, double* value, void* data);
// Gives every record shown by ZpLogFrequencyText or ZpPhaseText that has no reader its reader, so
// that hosts and the parameters panel read typed texts in the units shown.
void ZpAddModulationTextReaders(ZpEffectParameter* records, int32_t count);

// The shape from the sub-item of that name; without one (older documents) no custom envelope and
// the catalogue position from the attribute of that name, kept when absent, held in 0..15.
void ZpLoadModulationShape(ZpSignalGenerator& generator, ZpXmlItem& item, const ZpString& subItem,
                           const ZpString& attribute);

// Updates the synchronisation's rate and enables the Rate record while synchronisation is off;
// a change of that is reported to the host (call code 2).
void ZpUpdateSyncedRate(ZpAudioEffectPlugin& plugin, ZpAudioPluginHostSync& sync, ZpEffectParameter& rate);
