#include "io/zp_file_platform_internal.h"

#include <fcntl.h>
#include <io.h>
#include <string>
#include <wchar.h>

#include "core/zp_platform_win32.h"

namespace ZpLibraryInternals {

namespace {

// A zero-terminated wide copy of the path (wchar_t is 16 bits here).
std::wstring toWide(const ZpString& path)
{
    std::wstring result;
    const int32_t n = path.GetLength();
    result.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        result[size_t(i)] = wchar_t(path[i]);
    return result;
}

} // namespace

FILE* ZpOpenCFile(const ZpString& path, const char* mode)
{
    wchar_t wideMode[8] = {};
    for (int i = 0; i < 7 && mode[i] != 0; ++i)
        wideMode[i] = wchar_t(mode[i]);
    return _wfopen(toWide(path).c_str(), wideMode);
}

FILE* ZpCreateNewCFile(const ZpString& path, bool& exists)
{
    exists = false;
    const std::wstring wide = toWide(path);
    // CREATE_NEW fails on any existing name, a link's included.
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
    {
        const DWORD error = GetLastError();
        exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0)
    {
        CloseHandle(handle);
        DeleteFileW(wide.c_str());
        return nullptr;
    }
    FILE* file = _fdopen(fd, "w+b");
    if (file == nullptr)
    {
        _close(fd);
        DeleteFileW(wide.c_str());
    }
    return file;
}

bool ZpSeekCFile(FILE* file, int64_t offset, int origin)
{
    return _fseeki64(file, offset, origin) == 0;
}

int64_t ZpTellCFile(FILE* file)
{
    return _ftelli64(file);
}

bool ZpTruncateCFile(FILE* file, int64_t length)
{
    return _chsize_s(_fileno(file), length) == 0;
}

bool ZpSyncCFile(FILE* file)
{
    return _commit(_fileno(file)) == 0;
}

bool ZpReplaceFile(const ZpString& source, const ZpString& target)
{
    // A target that another thread or process has open (a reader, or a save replacing it at this
    // moment) cannot be replaced: such a conflict passes within moments, so it is retried for
    // about a second before the save fails.
    const std::wstring from = toWide(source);
    const std::wstring to = toWide(target);
    for (int attempt = 0;; ++attempt)
    {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0)
            return true;
        const DWORD error = GetLastError();
        if (attempt >= 100 || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION))
            return false;
        Sleep(10);
    }
}

bool ZpRemoveFile(const ZpString& path)
{
    return DeleteFileW(toWide(path).c_str()) != 0;
}

uint32_t ZpCurrentProcessId()
{
    return uint32_t(GetCurrentProcessId());
}

void ZpWriteConsoleText(const ZpString& text)
{
    fputws(toWide(text).c_str(), stdout);
}

} // namespace ZpLibraryInternals
