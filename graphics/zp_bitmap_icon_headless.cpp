// Without a window system there are no icons to read.
#include "graphics/zp_bitmap.h"

bool ZpBitmap::LoadFromIcon(void* /*icon*/)
{
    Free();
    return false;
}
