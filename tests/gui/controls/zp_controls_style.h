#pragma once
// The default style pack of the build as a textured style, for tests that measure and draw the
// standard controls as a user sees them: ZpNewDefaultPackStyle (its definition read when its
// window manager initialises it) and the golden comparison.

#include "gui/styles/zp_style_golden.h"
