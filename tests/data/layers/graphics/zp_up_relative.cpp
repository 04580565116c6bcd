// Fixture of the layer check: graphics may use io and core, but the relative include reaches gui.
#include "io/zp_stream.h"
#include "core/zp_string.h"
#include "zp_local.h"
#include <vector>
#include "../gui/window/zp_clipboard.h"
