/*
 * Changes the current folder and collects drive information through the Windows API. The type is
 * found first, then the names, then the sizes, and a failing step leaves the later fields at their
 * defaults.
 */
#include "setup/engine/zp_system_helpers.h"

#include "core/zp_platform_win32.h"

void ZpSetCurrentDirectory(const ZpString& path)
{
    ZpString p = path;
    SetCurrentDirectoryW(ZpAsWide(p.GetWideText()));
}

ZpDriveInfo ZpGetDriveInfo(const ZpString& path)
{
    ZpDriveInfo info;
    info.rootPath = ZpDriveRootPath(path);
    if (path.IsEmpty())
        return info;
    // The root with its trailing backslash is used, because the volume calls below expect that
    // form.
    ZpString root = info.rootPath;
    const wchar_t* wide = ZpAsWide(root.GetWideText());
    switch (GetDriveTypeW(wide))
    {
    case DRIVE_REMOVABLE: info.type = ZpDriveInfo::kRemovable; break;
    case DRIVE_FIXED: info.type = ZpDriveInfo::kFixed; break;
    case DRIVE_REMOTE: info.type = ZpDriveInfo::kNetwork; break;
    case DRIVE_CDROM: info.type = ZpDriveInfo::kOptical; break;
    case DRIVE_RAMDISK: info.type = ZpDriveInfo::kRamDisk; break;
    default: info.type = ZpDriveInfo::kUnknown; break;
    }
    wchar_t volume[MAX_PATH + 1] = {}, system[MAX_PATH + 1] = {};
    // This fails, for example, for an optical drive without a disc: the type is still returned,
    // with empty names and zero sizes.
    if (!GetVolumeInformationW(wide, volume, MAX_PATH, nullptr, nullptr, nullptr, system, MAX_PATH))
        return info;
    info.volumeName = ZpString(ZpAsUtf16(volume));
    info.fileSystemName = ZpString(ZpAsUtf16(system));
    ULARGE_INTEGER available{}, total{}, free{};
    if (GetDiskFreeSpaceExW(wide, &available, &total, &free))
    {
        info.totalBytes = static_cast<int64_t>(total.QuadPart);
        // The caller's share is taken, which a disk quota can make smaller than the free space of
        // the whole volume.
        info.freeBytes = static_cast<int64_t>(available.QuadPart);
    }
    return info;
}
