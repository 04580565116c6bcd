/*
 * Empty version of the parking call, so callers need no platform check.
 */
#include "zp_test_pointer.h"

void ZpParkTestPointer() {}
