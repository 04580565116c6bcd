#pragma once

#include "core/zp_path.h"
#include "core/zp_string.h"
#include "core/zp_string_list.h"

#include <cstdint>
#include <memory>
#include <vector>

// File-system helpers over ZpString paths. Failures throw ZpException (code 0) with the translated
// message, the paths filled in and the system's error text appended. Recursive operations never
// descend into symbolic links or junctions: a link is listed, copied over or deleted as itself.

// System folders (ZpGetSystemPath).
enum ZpSystemFolder : int32_t
{
    kZpCommonAppData = 0,
    kZpUserAppData = 1,
    kZpCommonDocuments = 2, // falls back to the user's documents
    kZpUserDocuments = 3,
    kZpProgramFiles = 4,
    kZpCommonProgramFiles = 5,
    kZpCommonStartMenu = 6,
    kZpUserStartMenu = 7,
    kZpCommonPrograms = 8,
    kZpUserPrograms = 9,
    kZpCommonDesktop = 10,
    kZpUserDesktop = 11,
    kZpWindowsFolder = 12,
    kZpFontsFolder = 13,
    kZpTemporaryFolder = 14,
};

// The folder, normalised; throws "Could not retrieve system path." when the system has none.
ZpString ZpGetSystemPath(int32_t index);
// Tests point a system folder at a folder of their own (an empty path removes the override).
void ZpSetSystemPathOverride(int32_t index, const ZpString& path);
// The system's message for the calling thread's last error; "No error description available."
// when it has none.
ZpString ZpGetLastErrorText();

// True for an empty path; otherwise whether the path names anything (a dangling link counts).
bool ZpPathExists(const ZpString& path);
// True for an empty path and for a drive ("C:"); otherwise whether the path is a directory.
bool ZpDirectoryExists(const ZpString& path);
// True for an empty path; false when the path's volume is not available (a drive without medium);
// otherwise whether the directory exists.
bool ZpDirectoryAccessible(const ZpString& path);
// Whether the path itself is a symbolic link or a junction (not followed).
bool ZpIsLink(const ZpString& path);

struct ZpFileInfo
{
    bool exists = false;
    bool isDirectory = false;
    bool isLink = false;
    int64_t size = 0;
    // Last modification, in the system's units (only for comparison).
    int64_t modified = 0;
};
// What the path names, without following a final link (isDirectory then tells the link's kind).
ZpFileInfo ZpGetFileInfo(const ZpString& path);

void ZpCreateDirectory(const ZpString& path);
// Creates every missing level of the path.
void ZpCreatePath(const ZpString& path);
// Renames or moves; does nothing when the paths are equal character for character (a change of case
// or accents still renames). Never replaces an existing target.
void ZpRenameFile(const ZpString& from, const ZpString& to);
// Clears the attributes (read-only) and deletes the file.
void ZpDeleteFile(const ZpString& path);
// Removes an empty directory.
void ZpRemoveDirectory(const ZpString& path);
// Removes a symbolic link or junction itself, never its target.
void ZpDeleteLink(const ZpString& path);

// Visitor of ZpForEachFile: path, user value, whether it is a directory (visited after its
// contents), whether it is a link (not descended into).
using ZpFileVisitor = void (*)(const ZpString& path, void* user, bool isDirectory, bool isLink);
// Depth first over the tree at path (the path itself last unless keepRoot); a path that is not a
// directory, or is a link, is passed on its own.
void ZpForEachFile(const ZpString& path, ZpFileVisitor visitor, void* user, bool keepRoot);
// Deletes the tree (links as links); with keepRoot the top directory stays, emptied.
void ZpDeletePath(const ZpString& path, bool keepRoot);
// Copies the content of from into to (created or truncated).
void ZpCopyFile(const ZpString& from, const ZpString& to);
// Both files can be read and hold the same bytes.
bool ZpSameFileContent(const ZpString& a, const ZpString& b);
// Copies a file, or a directory tree into to (created when missing). Links inside the tree are
// skipped.
void ZpCopyPath(const ZpString& from, const ZpString& to);

// File types of a file dialog: a file passes when its extension (without the dot, any case) is
// listed by some type, or when some type lists no extension.
class ZpFileTypeFilter
{
public:
    struct Type
    {
        ZpString description;
        ZpStringList extensions; // sorted
    };

    void AddType(const ZpString& description, const ZpStringList& extensions);
    bool Accepts(const ZpString& fileName) const;
    int32_t GetCount() const { return static_cast<int32_t>(mTypes.size()); }
    const Type& GetType(int32_t index) const { return mTypes[static_cast<size_t>(index)]; }

private:
    std::vector<Type> mTypes;
};

// Refuses directories from a listing.
class ZpDirectoryFilter
{
public:
    ZpDirectoryFilter() = default;
    ZpDirectoryFilter(const ZpDirectoryFilter&) = default;
    ZpDirectoryFilter& operator=(const ZpDirectoryFilter&) = default;
    virtual ~ZpDirectoryFilter() = default;
    virtual bool Accept(const ZpString& path) = 0;
};

struct ZpFileEntry
{
    ZpString name;
    bool isDirectory = false;
    bool isLink = false;
};

class ZpFileEnumeratorState;

// Entries of one folder ("." and "..", and two-character names starting with a dot, are skipped);
// with an empty path and directories included, the drives ("C:"). Throws "Could not access path
// \"{0}\" to get file list." when the folder is not accessible.
class ZpFileEnumerator
{
public:
    ZpFileEnumerator(const ZpString& path, bool includeDirectories, bool includeFiles,
                     const ZpFileTypeFilter* filter = nullptr);
    ZpFileEnumerator(const ZpFileEnumerator&) = delete;
    ZpFileEnumerator& operator=(const ZpFileEnumerator&) = delete;
    ~ZpFileEnumerator();

    bool Next(ZpFileEntry& entry);

private:
    ZpString mPath;
    bool mIncludeDirectories;
    bool mIncludeFiles;
    const ZpFileTypeFilter* mFilter;
    std::unique_ptr<ZpFileEnumeratorState> mState;
};

// Appends the names below path, each prefixed by namePrefix; directories are listed when
// includeDirectories and descended into when recursive (links are listed, not descended into).
void ZpListFiles(bool includeDirectories, bool includeFiles, const ZpString& path, const ZpString& namePrefix,
                 bool recursive, ZpStringList& target, const ZpFileTypeFilter* filter = nullptr,
                 ZpDirectoryFilter* directoryFilter = nullptr);
// Names below path relative to base (or prefixed by path when base is empty), with slashes; sorted
// ignoring case when not recursive. A file path gives itself.
void ZpGetFileList(bool includeDirectories, bool includeFiles, const ZpString& base, const ZpString& path,
                   bool recursive, ZpStringList& target, const ZpFileTypeFilter* filter = nullptr,
                   ZpDirectoryFilter* directoryFilter = nullptr);
