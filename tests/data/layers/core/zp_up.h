// Fixture of the layer check: a core header that reaches up into io.
#pragma once
#include "core/zp_string.h"
#include "io/zp_stream.h"
