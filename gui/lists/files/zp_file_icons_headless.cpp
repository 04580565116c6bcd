// Without the Windows shell there are no file-type icons: files show their names alone.
#include "gui/lists/files/zp_file_icons.h"

bool ZpLoadShellIcon(const ZpString& /*path*/, bool /*directory*/, ZpBitmap& /*bitmap*/, int32_t /*size*/)
{
    return false;
}
