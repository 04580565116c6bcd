#include "core/zp_file_system.h"

#include "core/zp_exception.h"
#include "core/zp_file_system_internal.h"
#include "core/zp_formatter.h"
#include "core/zp_lock.h"
#include "core/zp_translation.h"

#include <cstdio>
#include <cstring>

namespace {

bool isSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

// Builds the message of a failed system call: the translated pattern with the paths, then a
// blank and the system's error text (read first, before anything else can change it).
template <class... Args>
[[noreturn]] void throwFileError(const char* pattern, const Args&... args)
{
    const ZpString error = ZpGetLastErrorText();
    ZpFormatter formatter(ZpTranslate(pattern));
    (formatter.Add(args), ...);
    ZpString message = formatter.GetText();
    if (!error.IsEmpty())
    {
        message.AppendChar(u' ');
        message.Append(error);
    }
    throw ZpException(ZpString(), message, 0);
}

struct SystemPathOverrides
{
    ZpLock lock;
    ZpString paths[kZpTemporaryFolder + 1];
};

SystemPathOverrides& getOverrides()
{
    static SystemPathOverrides overrides;
    return overrides;
}

// Length of the part of a UNC or device path that names a share or a device rather than folders
// ("//server/share", "//?/C:", "//?/UNC/server/share"); 0 for other paths.
int32_t rootPrefixLength(const ZpString& path)
{
    const int32_t n = path.GetLength();
    if (n < 2 || !isSeparator(path[0]) || !isSeparator(path[1]))
        return 0;
    int32_t components = 2;
    int32_t i = 2;
    if (n >= 4 && (path[2] == u'?' || path[2] == u'.') && isSeparator(path[3]))
    {
        i = 4;
        components = 1;
        if (n >= 8 && ZpString("UNC").CompareNoCase(0, path, 4, 3) == 0 && (n == 7 || isSeparator(path[7])))
        {
            i = 8;
            components = 2;
        }
    }
    for (int32_t c = 0; c < components; ++c)
    {
        while (i < n && !isSeparator(path[i]))
            ++i;
        if (c + 1 < components && i < n)
            ++i;
    }
    return i;
}

void deleteVisitor(const ZpString& path, void*, bool isDirectory, bool isLink)
{
    if (isLink)
        ZpDeleteLink(path);
    else if (isDirectory)
        ZpRemoveDirectory(path);
    else
        ZpDeleteFile(path);
}

} // namespace

// ---------------------------------------------------------------- system

ZpString ZpGetSystemPath(int32_t index)
{
    if (index >= 0 && index <= kZpTemporaryFolder)
    {
        SystemPathOverrides& overrides = getOverrides();
        ZpLockGuard guard(&overrides.lock);
        if (!overrides.paths[index].IsEmpty())
            return overrides.paths[index];
    }
    ZpString path;
    if (index >= 0 && index <= kZpTemporaryFolder && ZpSystemGetFolder(index, path))
        return ZpNormalizePath(path);
    if (index == kZpCommonDocuments)
        return ZpGetSystemPath(kZpUserDocuments);
    throwFileError("Could not retrieve system path.");
}

void ZpSetSystemPathOverride(int32_t index, const ZpString& path)
{
    if (index < 0 || index > kZpTemporaryFolder)
        return;
    SystemPathOverrides& overrides = getOverrides();
    ZpLockGuard guard(&overrides.lock);
    overrides.paths[index] = path.IsEmpty() ? ZpString() : ZpNormalizePath(path);
}

ZpString ZpGetLastErrorText()
{
    const ZpString text = ZpSystemLastErrorText();
    return text.IsEmpty() ? ZpString("No error description available.") : text;
}

// ---------------------------------------------------------------- tests

bool ZpPathExists(const ZpString& path)
{
    return path.IsEmpty() || ZpSystemFileInfo(path, false).exists;
}

bool ZpDirectoryExists(const ZpString& path)
{
    if (path.IsEmpty() || (path.GetLength() == 2 && path[1] == u':'))
        return true;
    return ZpSystemFileInfo(path, true).isDirectory;
}

bool ZpDirectoryAccessible(const ZpString& path)
{
    if (path.IsEmpty())
        return true;
    if (!ZpSystemVolumeAvailable(path))
        return false;
    return ZpSystemFileInfo(path, true).isDirectory;
}

bool ZpIsLink(const ZpString& path)
{
    return !path.IsEmpty() && ZpSystemFileInfo(path, false).isLink;
}

ZpFileInfo ZpGetFileInfo(const ZpString& path)
{
    return ZpSystemFileInfo(path, false);
}

// ---------------------------------------------------------------- changes

void ZpCreateDirectory(const ZpString& path)
{
    if (ZpDirectoryExists(path))
        return;
    if (!ZpSystemCreateDirectory(path))
        throwFileError("Could not create path \"{0}\".", path);
}

void ZpCreatePath(const ZpString& path)
{
    if (ZpDirectoryExists(path))
        return;
    // The share or device part of a UNC path is not a folder to create.
    const int32_t prefix = rootPrefixLength(path);
    for (int32_t i = prefix; i < path.GetLength(); ++i)
    {
        if (!isSeparator(path[i]))
            continue;
        const ZpString level = path.Mid(0, i);
        if (!level.IsEmpty() && i > prefix)
            ZpCreateDirectory(level);
    }
    ZpCreateDirectory(path);
    if (!ZpDirectoryExists(path))
        throwFileError("Could not create path \"{0}\".", path);
}

void ZpRenameFile(const ZpString& from, const ZpString& to)
{
    // Exact comparison: names that differ only in case or accents are a rename too.
    if (from == to)
        return;
    if (!ZpSystemRename(from, to))
        throwFileError("Could not rename file \"{0}\" to \"{1}\".", from, to);
}

void ZpDeleteFile(const ZpString& path)
{
    if (!ZpSystemDeleteFile(path))
        throwFileError("Could not delete file \"{0}\".", path);
}

void ZpRemoveDirectory(const ZpString& path)
{
    if (!ZpSystemRemoveDirectory(path))
        throwFileError("Could not remove directory \"{0}\".", path);
}

void ZpDeleteLink(const ZpString& path)
{
    if (!ZpSystemDeleteLink(path))
        throwFileError("Could not delete file \"{0}\".", path);
}

void ZpForEachFile(const ZpString& path, ZpFileVisitor visitor, void* user, bool keepRoot)
{
    const ZpFileInfo info = ZpSystemFileInfo(path, false);
    if (info.isLink)
    {
        // Never through a link: the link itself is the entry (kept when it is the kept root).
        if (!keepRoot)
            visitor(path, user, info.isDirectory, true);
        return;
    }
    if (!ZpDirectoryExists(path))
    {
        visitor(path, user, false, false);
        return;
    }
    // The entries are read first, so that visitors that delete do not disturb the listing.
    std::vector<ZpFileEntry> entries;
    {
        ZpFileEnumerator enumerator(path, true, true, nullptr);
        ZpFileEntry entry;
        while (enumerator.Next(entry))
            entries.push_back(entry);
    }
    for (const ZpFileEntry& entry : entries)
    {
        const ZpString child = ZpJoinPath(path, entry.name);
        if (entry.isLink)
            visitor(child, user, entry.isDirectory, true);
        else if (entry.isDirectory)
            ZpForEachFile(child, visitor, user, false);
        else
            visitor(child, user, false, false);
    }
    if (!keepRoot)
        visitor(path, user, true, false);
}

void ZpDeletePath(const ZpString& path, bool keepRoot)
{
    ZpForEachFile(path, &deleteVisitor, nullptr, keepRoot);
}

void ZpCopyFile(const ZpString& from, const ZpString& to)
{
    struct File
    {
        FILE* file;
        ~File()
        {
            if (file != nullptr)
                std::fclose(file);
        }
    };
    File source{ZpSystemOpenFile(from, false)};
    if (source.file == nullptr)
        throwFileError("File \"{0}\" could not be open. Make sure it exists.", from);
    File target{ZpSystemOpenFile(to, true)};
    if (target.file == nullptr)
        throwFileError(
            "File \"{0}\" could not be created. Make sure there is no write-protected file already existing.", to);
    unsigned char buffer[16384];
    for (;;)
    {
        const size_t n = std::fread(buffer, 1, sizeof buffer, source.file);
        if (n > 0 && std::fwrite(buffer, 1, n, target.file) != n)
            throwFileError("Error writing to file \"{0}\". Probably disk full.", to);
        if (n < sizeof buffer)
        {
            if (std::ferror(source.file) != 0)
                throwFileError("Error reading from file \"{0}\".", from);
            break;
        }
    }
    FILE* written = target.file;
    target.file = nullptr;
    if (std::fclose(written) != 0)
        throwFileError("Error writing to file \"{0}\". Probably disk full.", to);
}

bool ZpSameFileContent(const ZpString& a, const ZpString& b)
{
    FILE* first = ZpSystemOpenFile(a, false);
    FILE* second = first != nullptr ? ZpSystemOpenFile(b, false) : nullptr;
    bool same = second != nullptr;
    unsigned char x[4096];
    unsigned char y[4096];
    while (same)
    {
        const size_t n = std::fread(x, 1, sizeof x, first);
        same = std::fread(y, 1, sizeof y, second) == n && std::memcmp(x, y, n) == 0 && std::ferror(first) == 0 &&
               std::ferror(second) == 0;
        if (n < sizeof x)
            break;
    }
    if (first != nullptr)
        std::fclose(first);
    if (second != nullptr)
        std::fclose(second);
    return same;
}

void ZpCopyPath(const ZpString& from, const ZpString& to)
{
    if (ZpIsLink(from))
        return;
    if (!ZpDirectoryExists(from))
    {
        ZpCopyFile(from, to);
        return;
    }
    ZpCreatePath(to);
    ZpStringList names;
    ZpGetFileList(true, true, from, from, false, names);
    for (int32_t i = 0; i < names.GetCount(); ++i)
    {
        const ZpString child = ZpJoinPath(from, names[i]);
        if (ZpIsLink(child))
            continue;
        ZpCopyPath(child, ZpJoinPath(to, names[i]));
    }
}

// ---------------------------------------------------------------- lists

void ZpFileTypeFilter::AddType(const ZpString& description, const ZpStringList& extensions)
{
    Type type;
    type.description = description;
    type.extensions = extensions;
    type.extensions.Sort();
    mTypes.push_back(type);
}

bool ZpFileTypeFilter::Accepts(const ZpString& fileName) const
{
    const ZpString extension = ZpGetFileExtension(fileName);
    for (const Type& type : mTypes)
    {
        if (type.extensions.GetCount() == 0)
            return true;
        if (!extension.IsEmpty() && type.extensions.Find(extension) >= 0)
            return true;
    }
    return false;
}

ZpFileEnumerator::ZpFileEnumerator(const ZpString& path, bool includeDirectories, bool includeFiles,
                                   const ZpFileTypeFilter* filter)
    : mPath(path)
    , mIncludeDirectories(includeDirectories)
    , mIncludeFiles(includeFiles)
    , mFilter(filter)
{
    if (!path.IsEmpty())
    {
        if (!ZpDirectoryAccessible(path))
            throwFileError("Could not access path \"{0}\" to get file list.", path);
        mState = ZpSystemOpenFolder(path);
    }
    else if (includeDirectories)
        mState = ZpSystemOpenDrives();
}

ZpFileEnumerator::~ZpFileEnumerator() = default;

bool ZpFileEnumerator::Next(ZpFileEntry& entry)
{
    if (!mState)
        return false;
    ZpFileEntry e;
    while (mState->Read(e))
    {
        const ZpString& name = e.name;
        if (name.GetLength() > 0 && name[0] == u'.' && !(name.GetLength() >= 3 && name[1] != u'.'))
            continue;
        if (e.isDirectory)
        {
            if (!mIncludeDirectories)
                continue;
        }
        else if (!mIncludeFiles || (mFilter != nullptr && !mFilter->Accepts(name)))
            continue;
        entry = e;
        return true;
    }
    mState.reset();
    return false;
}

void ZpListFiles(bool includeDirectories, bool includeFiles, const ZpString& path, const ZpString& namePrefix,
                 bool recursive, ZpStringList& target, const ZpFileTypeFilter* filter,
                 ZpDirectoryFilter* directoryFilter)
{
    if (directoryFilter != nullptr && !directoryFilter->Accept(path))
        return;
    ZpFileEnumerator enumerator(path, includeDirectories || recursive, includeFiles, filter);
    ZpFileEntry entry;
    while (enumerator.Next(entry))
    {
        const ZpString name = ZpJoinPath(namePrefix, entry.name);
        if (entry.isDirectory)
        {
            if (includeDirectories)
                target.Add(name);
            if (recursive && !entry.isLink)
                ZpListFiles(includeDirectories, includeFiles, ZpJoinPath(path, entry.name), name, true, target, filter,
                            directoryFilter);
        }
        else
            target.Add(name);
    }
}

void ZpGetFileList(bool includeDirectories, bool includeFiles, const ZpString& base, const ZpString& path,
                   bool recursive, ZpStringList& target, const ZpFileTypeFilter* filter,
                   ZpDirectoryFilter* directoryFilter)
{
    const ZpString normalized = ZpNormalizePath(path);
    const ZpString prefix = base.IsEmpty() ? normalized : ZpRelativePath(normalized, ZpNormalizePath(base));
    if (ZpDirectoryExists(normalized))
    {
        ZpListFiles(includeDirectories, includeFiles, normalized, prefix, recursive, target, filter, directoryFilter);
        if (!recursive)
            target.Sort();
    }
    else if (ZpPathExists(normalized) && includeFiles)
    {
        if (filter == nullptr || filter->Accepts(normalized))
            target.Add(prefix);
    }
}
