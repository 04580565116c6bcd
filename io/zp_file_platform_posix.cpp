/*
 * Implements the platform file operations with POSIX calls: paths are turned into UTF-8 bytes, and
 * truncating and syncing go past the FILE to its descriptor.
 */
#include "io/zp_file_platform_internal.h"

#include "io/zp_encoding.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace ZpLibraryInternals {

namespace {

std::string toNativePath(const ZpString& path)
{
    // No terminator is requested because c_str() supplies the zero.
    const ZpMemoryBlock utf8 = ZpEncodeUTF8(path, false);
    return std::string(reinterpret_cast<const char*>(utf8.GetData()), size_t(utf8.GetSize()));
}

} // namespace

FILE* ZpOpenCFile(const ZpString& path, const char* mode)
{
    return fopen(toNativePath(path).c_str(), mode);
}

FILE* ZpCreateNewCFile(const ZpString& path, bool& exists)
{
    exists = false;
    // O_EXCL makes the existence check and the creation one step, so of two processes racing for a
    // name only one succeeds.
    const int fd = open(toNativePath(path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        exists = errno == EEXIST;
        return nullptr;
    }
    FILE* file = fdopen(fd, "w+b");
    if (file == nullptr)
    {
        // A failed fdopen leaves the descriptor open, and the empty file already holds the name;
        // without the unlink a retry would report it as taken.
        close(fd);
        unlink(toNativePath(path).c_str());
    }
    return file;
}

bool ZpSeekCFile(FILE* file, int64_t offset, int origin)
{
    return fseeko(file, off_t(offset), origin) == 0;
}

int64_t ZpTellCFile(FILE* file)
{
    // A failure comes back as -1.
    return int64_t(ftello(file));
}

bool ZpTruncateCFile(FILE* file, int64_t length)
{
    return ftruncate(fileno(file), off_t(length)) == 0;
}

bool ZpSyncCFile(FILE* file)
{
    return fsync(fileno(file)) == 0;
}

bool ZpReplaceFile(const ZpString& source, const ZpString& target)
{
    // The swap cannot cross file systems.
    return rename(toNativePath(source).c_str(), toNativePath(target).c_str()) == 0;
}

bool ZpRemoveFile(const ZpString& path)
{
    return remove(toNativePath(path).c_str()) == 0;
}

uint32_t ZpCurrentProcessId()
{
    return uint32_t(getpid());
}

void ZpWriteConsoleText(const ZpString& text)
{
    const ZpMemoryBlock utf8 = ZpEncodeUTF8(text, false);
    if (utf8.GetSize() > 0)
        fwrite(utf8.GetData(), 1, size_t(utf8.GetSize()), stdout);
}

} // namespace ZpLibraryInternals
