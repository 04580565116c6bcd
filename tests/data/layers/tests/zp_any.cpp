// Fixture of the layer check: tests may include anything.
#include "gui/window/zp_clipboard.h"
