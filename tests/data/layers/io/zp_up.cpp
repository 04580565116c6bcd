// Fixture of the layer check: io reaching into graphics.
#include "core/zp_string.h"
#  include "graphics/zp_color.h"
