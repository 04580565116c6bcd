#include "core/zp_file_system.h"

#include "core/zp_file_system_internal.h"
#include "core/zp_path_internal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string toNative(const ZpString& path)
{
    return path.ToUTF8String();
}

ZpString fromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != 0 ? ZpString::FromUTF8(value) : ZpString();
}

ZpString homeFolder()
{
    ZpString home = fromEnvironment("HOME");
    return home.IsEmpty() ? ZpString("/") : home;
}

ZpString below(const ZpString& base, const char* name)
{
    ZpString result = base;
    if (result.GetLength() == 0 || result[result.GetLength() - 1] != u'/')
        result.AppendChar(u'/');
    result.AppendText(name);
    return result;
}

class PosixFolder : public ZpFileEnumeratorState
{
public:
    PosixFolder(DIR* dir, const std::string& path)
        : mDir(dir)
        , mPath(path)
    {
    }
    ~PosixFolder() override { closedir(mDir); }

    bool Read(ZpFileEntry& entry) override
    {
        while (dirent* d = readdir(mDir))
        {
            entry.name = ZpString::FromUTF8(d->d_name);
            const std::string full = mPath + "/" + d->d_name;
            struct stat st
            {
            };
            unsigned char type = d->d_type;
            if (type == DT_UNKNOWN)
            {
                if (lstat(full.c_str(), &st) != 0)
                    continue;
                type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
            }
            entry.isLink = type == DT_LNK;
            if (entry.isLink)
                entry.isDirectory = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            else
                entry.isDirectory = type == DT_DIR;
            return true;
        }
        return false;
    }

private:
    DIR* mDir;
    std::string mPath;
};

} // namespace

ZpString ZpGetSystemCurrentDirectory()
{
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) == nullptr)
        return ZpString("/");
    return ZpString::FromUTF8(buffer);
}

bool ZpSystemHasSingleRoot()
{
    return true;
}

bool ZpSystemGetFolder(int32_t index, ZpString& path)
{
    // The nearest Linux counterparts of the Windows folders; the rest do not exist here.
    switch (index)
    {
    case kZpCommonAppData:
        path = "/var/lib";
        return true;
    case kZpUserAppData:
        path = fromEnvironment("XDG_DATA_HOME");
        if (path.IsEmpty())
            path = below(homeFolder(), ".local/share");
        return true;
    case kZpUserDocuments:
        path = below(homeFolder(), "Documents");
        return true;
    case kZpUserDesktop:
        path = below(homeFolder(), "Desktop");
        return true;
    case kZpFontsFolder:
        path = "/usr/share/fonts";
        return true;
    case kZpTemporaryFolder:
        path = fromEnvironment("TMPDIR");
        if (path.IsEmpty())
            path = "/tmp";
        return true;
    default:
        errno = ENOENT;
        return false;
    }
}

ZpString ZpSystemLastErrorText()
{
    const int error = errno;
    if (error == 0)
        return ZpString();
    return ZpString::FromUTF8(std::strerror(error));
}

ZpFileInfo ZpSystemFileInfo(const ZpString& path, bool followLinks)
{
    ZpFileInfo info;
    const std::string native = toNative(path);
    struct stat st
    {
    };
    if (lstat(native.c_str(), &st) != 0)
        return info;
    info.exists = true;
    info.isLink = S_ISLNK(st.st_mode);
    if (info.isLink)
    {
        struct stat target
        {
        };
        const bool resolved = stat(native.c_str(), &target) == 0;
        if (followLinks)
        {
            if (!resolved)
                return ZpFileInfo();
            st = target;
        }
        info.isDirectory = resolved && S_ISDIR(target.st_mode);
    }
    else
        info.isDirectory = S_ISDIR(st.st_mode);
    info.size = static_cast<int64_t>(st.st_size);
    info.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return info;
}

bool ZpSystemVolumeAvailable(const ZpString&)
{
    return true;
}

bool ZpSystemCreateDirectory(const ZpString& path)
{
    return mkdir(toNative(path).c_str(), 0777) == 0;
}

bool ZpSystemRename(const ZpString& from, const ZpString& to)
{
    const std::string source = toNative(from);
    const std::string target = toNative(to);
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the no-replace flag.
    struct stat st
    {
    };
    if (lstat(target.c_str(), &st) == 0)
    {
        errno = EEXIST;
        return false;
    }
    return rename(source.c_str(), target.c_str()) == 0;
}

bool ZpSystemDeleteFile(const ZpString& path)
{
    return unlink(toNative(path).c_str()) == 0;
}

bool ZpSystemRemoveDirectory(const ZpString& path)
{
    return rmdir(toNative(path).c_str()) == 0;
}

bool ZpSystemDeleteLink(const ZpString& path)
{
    return unlink(toNative(path).c_str()) == 0;
}

std::unique_ptr<ZpFileEnumeratorState> ZpSystemOpenFolder(const ZpString& path)
{
    const std::string native = toNative(path);
    DIR* dir = opendir(native.c_str());
    if (dir == nullptr)
        return nullptr;
    return std::make_unique<PosixFolder>(dir, native);
}

std::unique_ptr<ZpFileEnumeratorState> ZpSystemOpenDrives()
{
    return nullptr;
}

FILE* ZpSystemOpenFile(const ZpString& path, bool write)
{
    return std::fopen(toNative(path).c_str(), write ? "wb" : "rb");
}
