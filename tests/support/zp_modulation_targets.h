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

// Every operation of a shape's table at a costly setting: the skews, the halving, seven harmonics
// read between the points, a phase transform and a transfer curve of a point each.
inline void ZpSetCostlyShapeOperations(ZpSignalGenerator& g)
{
    ZpSignalShapeOperations& op = g.operations;
    op.Skew = 0.5;
    op.FullSkew = -0.4;
    op.Halve = 0.3;
    for (int m = 0; m < 7; m++)
    {
        op.Harmonic[m] = 0.3;
        op.HarmonicPhase[m] = 0.1 * (m + 1);
    }
    op.TransformEnable = true;
    op.Transform.AddPoint(0.3, 0.6);
    op.AmplitudeTransformEnable = true;
    op.AmplitudeTransform.AddPoint(-0.5, 0.2);
}
