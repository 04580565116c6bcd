#pragma once
// Points every modulator of a shell and its first multi-parameter at the parameters that
// parameter(i) names: modulator m's targets are parameter(m), parameter(m + 1), ... up to
// `targets` of them, the multi-parameter's links parameter(0), parameter(1), ... up to `links`.
// The modulators run at 1 Hz in high speed and the multi-parameter is enabled.

#include "plugin/framework/zp_multi_parameter.h"
#include "products/common/zp_modulator_shell.h"

#include <cstdint>

template <class Parameter>
void ZpAimModulation(ZpModulatorShellPlugin& plugin, Parameter parameter, int32_t targets, int32_t links)
{
    for (int32_t m = 0; m < ZpModulatorShellPlugin::kModulators; m++)
    {
        ZpLFO& lfo = plugin.GetModulator(m);
        lfo.Frequency.mReal.mValue = 1.0;
        lfo.HiSpeed = true;
        lfo.ChangeTargetParameter(0, parameter(m));
        for (int32_t i = 1; i < targets; i++)
            lfo.AddTarget(i - 1, parameter(i + m));
        lfo.SwitchEnabled(true);
    }
    ZpMultiParameter& multi = plugin.GetMultiParameter(0);
    multi.GetLink(0).mParameterIndex = parameter(0);
    for (int32_t i = 1; i < links; i++)
        multi.AddLink().mParameterIndex = parameter(i);
    multi.mEnabled.mBoolean.mValue = 1;
}
