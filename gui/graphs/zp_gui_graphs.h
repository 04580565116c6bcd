#pragma once
// Everything of the graph editors and meters.

#include "gui/graphs/models/zp_adsr.h"
#include "gui/graphs/models/zp_envelope.h"
#include "gui/graphs/models/zp_envelope_computer.h"
#include "gui/graphs/models/zp_signal_generator.h"
