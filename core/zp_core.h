#pragma once

// Umbrella header of the core runtime.
#include "core/zp_exception.h"
#include "core/zp_formatter.h"
#include "core/zp_memory.h"
#include "core/zp_object.h"
#include "core/zp_string.h"
#include "core/zp_translation.h"
#include "core/zp_version.h"
