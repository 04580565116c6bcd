// Fixture of the layer check: the window system may use graphics, io and core.
#include "graphics/zp_color.h"
#include "io/zp_stream.h"
