/*
 * Puts the cursor on the primary screen's bottom right pixel.
 */
#include "zp_test_pointer.h"

#include <windows.h>

void ZpParkTestPointer()
{
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
}
