/*
 * Changes the current folder and reads drive sizes through POSIX calls; a path that statvfs
 * rejects keeps the unknown type and zero sizes.
 */
#include "setup/engine/zp_system_helpers.h"

#include <sys/statvfs.h>
#include <unistd.h>

void ZpSetCurrentDirectory(const ZpString& path)
{
    if (chdir(path.ToUTF8String().c_str()) != 0)
    {
        // Not reported, as on Windows.
    }
}

ZpDriveInfo ZpGetDriveInfo(const ZpString& path)
{
    ZpDriveInfo info;
    info.rootPath = ZpDriveRootPath(path);
    if (path.IsEmpty())
        return info;
    struct statvfs fs = {};
    // Asks about path itself, since rootPath's added backslash would count as part of a name here.
    if (statvfs(path.ToUTF8String().c_str(), &fs) != 0)
        return info;
    info.type = ZpDriveInfo::kFixed;
    // Block counts are in f_frsize units: 1000 blocks of 4096 give 4096000 bytes.
    info.totalBytes = static_cast<int64_t>(fs.f_blocks) * static_cast<int64_t>(fs.f_frsize);
    info.freeBytes = static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
    return info;
}
