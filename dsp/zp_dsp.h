#pragma once
// Everything of the DSP kernels and the analyzer's building blocks.

#include "dsp/analyzer/zp_biquad_chain.h"
#include "dsp/analyzer/zp_signal_window.h"
#include "dsp/kernels/zp_biquad_filter.h"
#include "dsp/kernels/zp_envelope_segments.h"
#include "dsp/kernels/zp_meter_ballistics.h"
#include "dsp/kernels/zp_saturator.h"
#include "dsp/kernels/zp_signal_shapes.h"
#include "dsp/kernels/zp_smoothing_kernel.h"
#include "dsp/kernels/zp_vector_kernels.h"
