#pragma once

// Umbrella header of the core runtime.
#include "core/zp_array.h"
#include "core/zp_datetime.h"
#include "core/zp_exception.h"
#include "core/zp_formatter.h"
#include "core/zp_identifier_table.h"
#include "core/zp_list.h"
#include "core/zp_locale.h"
#include "core/zp_map.h"
#include "core/zp_memory.h"
#include "core/zp_object.h"
#include "core/zp_sort.h"
#include "core/zp_string.h"
#include "core/zp_string_list.h"
#include "core/zp_text_utils.h"
#include "core/zp_translation.h"
#include "core/zp_version.h"
