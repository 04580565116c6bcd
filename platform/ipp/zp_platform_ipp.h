#pragma once
// Everything of the signal-processing layer.

#include "platform/ipp/zp_ipp_core.h"
#include "platform/ipp/zp_ipp_fft.h"
#include "platform/ipp/zp_ipp_iir.h"
#include "platform/ipp/zp_ipp_image.h"
#include "platform/ipp/zp_ipp_types.h"
#include "platform/ipp/zp_ipp_vector.h"
