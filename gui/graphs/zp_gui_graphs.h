#pragma once
// Everything of the graph editors and meters.

#include "gui/graphs/models/zp_adsr.h"
#include "gui/graphs/models/zp_envelope.h"
#include "gui/graphs/models/zp_envelope_computer.h"
#include "gui/graphs/models/zp_signal_generator.h"
#include "gui/graphs/zp_axis_layout.h"
#include "gui/graphs/zp_bar_graph.h"
#include "gui/graphs/zp_color_editor.h"
#include "gui/graphs/zp_envelope_graph.h"
#include "gui/graphs/zp_graph_editor.h"
#include "gui/graphs/zp_peak_meter.h"
#include "gui/graphs/zp_signal_generator_editor.h"
