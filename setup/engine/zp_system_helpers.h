#pragma once
// Small system helpers of the setup program: the current folder, drive information for the
// downloader's free-space check, path pieces and whole-block reads.

#include "core/zp_string.h"
#include "io/zp_stream.h"

struct ZpDriveInfo
{
    enum Type : int32_t
    {
        kFixed = 0,
        kRemovable = 1,
        kNetwork = 2,
        kOptical = 3,
        kRamDisk = 4,
        kUnknown = 5,
    };
    ZpString rootPath; // with a trailing backslash
    ZpString volumeName;
    ZpString fileSystemName;
    int32_t type = kUnknown;
    int64_t totalBytes = 0;
    int64_t freeBytes = 0; // available to the calling user
};

// path with a trailing backslash (an empty path stays empty).
ZpString ZpDriveRootPath(const ZpString& path);
// Makes path the process's current folder; a failure is not reported.
void ZpSetCurrentDirectory(const ZpString& path);
// Type, names and sizes of the drive of path (an empty path: type unknown, no sizes).
ZpDriveInfo ZpGetDriveInfo(const ZpString& path);
// The text before the first backslash, else before the first slash, else the whole path.
ZpString ZpGetPathDrivePart(const ZpString& path);
// name in the folder of path.
ZpString ZpGetSiblingPath(const ZpString& path, const ZpString& name);
// One Read into the whole block; the count read.
int32_t ZpReadIntoBlock(ZpStream& stream, ZpMemoryBlock& block);

// The 32-bit program runs on 64-bit Windows: the program files folder's path holds "x86" (any
// letter case).
bool ZpIs64BitSystem();
