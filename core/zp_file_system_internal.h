#pragma once

#include "core/zp_file_system.h"

#include <cstdio>

// Platform side of the file-system helpers. Paths arrive as the caller gave them; each platform
// converts separators as its system needs. The bool functions leave the system's error for
// ZpGetLastErrorText.

bool ZpSystemGetFolder(int32_t index, ZpString& path);
ZpString ZpSystemLastErrorText();
ZpFileInfo ZpSystemFileInfo(const ZpString& path, bool followLinks);
// Whether the volume of the path (drive root or share) is available.
bool ZpSystemVolumeAvailable(const ZpString& path);
bool ZpSystemCreateDirectory(const ZpString& path);
// Fails when the target exists (unless it is the same file, renamed in case only).
bool ZpSystemRename(const ZpString& from, const ZpString& to);
bool ZpSystemDeleteFile(const ZpString& path);
bool ZpSystemRemoveDirectory(const ZpString& path);
bool ZpSystemDeleteLink(const ZpString& path);
// Opens a file for reading ("rb") or writing ("wb": created or truncated); null on failure.
FILE* ZpSystemOpenFile(const ZpString& path, bool write);

// One folder listing; entries in the system's order.
class ZpFileEnumeratorState
{
public:
    ZpFileEnumeratorState() = default;
    ZpFileEnumeratorState(const ZpFileEnumeratorState&) = delete;
    ZpFileEnumeratorState& operator=(const ZpFileEnumeratorState&) = delete;
    virtual ~ZpFileEnumeratorState() = default;
    // False at the end.
    virtual bool Read(ZpFileEntry& entry) = 0;
};

// Null when the folder cannot be opened.
std::unique_ptr<ZpFileEnumeratorState> ZpSystemOpenFolder(const ZpString& path);
// The drives ("C:") as directory entries; none on a single-root system.
std::unique_ptr<ZpFileEnumeratorState> ZpSystemOpenDrives();
