#include "core/zp_version.h"
