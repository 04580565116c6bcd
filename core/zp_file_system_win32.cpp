#include "core/zp_file_system.h"

#include "core/zp_file_system_internal.h"
#include "core/zp_path_internal.h"
#include "core/zp_platform_win32.h"

#include <shlobj.h>

#include <string>

namespace {

// The system's form of a path: backslashes (required after "\\?\"), zero-terminated.
std::wstring toSystem(const ZpString& path)
{
    std::wstring result(static_cast<size_t>(path.GetLength()), L'\0');
    for (int32_t i = 0; i < path.GetLength(); ++i)
    {
        const char16_t c = path[i];
        result[static_cast<size_t>(i)] = c == u'/' ? L'\\' : static_cast<wchar_t>(c);
    }
    return result;
}

ZpString fromSystem(const wchar_t* text)
{
    return ZpString(ZpAsUtf16(text));
}

int64_t fileTimeValue(const FILETIME& time)
{
    return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

const int kFolderIds[] = {35, 26, 46, 5, 38, 43, 22, 11, 23, 2, 25, 16, 36, 20};

class FindFolder : public ZpFileEnumeratorState
{
public:
    FindFolder(HANDLE find, const WIN32_FIND_DATAW& first)
        : mFind(find)
        , mData(first)
    {
    }
    ~FindFolder() override
    {
        if (mFind != INVALID_HANDLE_VALUE)
            FindClose(mFind);
    }

    bool Read(ZpFileEntry& entry) override
    {
        if (mFind == INVALID_HANDLE_VALUE)
            return false;
        entry.name = fromSystem(mData.cFileName);
        entry.isDirectory = (mData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.isLink = (mData.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (!FindNextFileW(mFind, &mData))
        {
            FindClose(mFind);
            mFind = INVALID_HANDLE_VALUE;
        }
        return true;
    }

private:
    HANDLE mFind;
    WIN32_FIND_DATAW mData;
};

class DriveList : public ZpFileEnumeratorState
{
public:
    DriveList()
    {
        const DWORD n = GetLogicalDriveStringsW(260, mBuffer);
        if (n == 0 || n > 260)
            mBuffer[0] = 0;
        mCursor = mBuffer;
    }

    bool Read(ZpFileEntry& entry) override
    {
        if (*mCursor == 0)
            return false;
        entry.name = ZpString(ZpAsUtf16(mCursor), 2);
        entry.isDirectory = true;
        entry.isLink = false;
        mCursor += wcslen(mCursor) + 1;
        return true;
    }

private:
    wchar_t mBuffer[261] = {};
    const wchar_t* mCursor;
};

} // namespace

ZpString ZpGetSystemCurrentDirectory()
{
    wchar_t buffer[520];
    const DWORD n = GetCurrentDirectoryW(520, buffer);
    if (n == 0 || n >= 520)
        return ZpString();
    return fromSystem(buffer);
}

bool ZpSystemHasSingleRoot()
{
    return false;
}

bool ZpSystemGetFolder(int32_t index, ZpString& path)
{
    wchar_t buffer[MAX_PATH + 1] = {};
    if (index == kZpTemporaryFolder)
    {
        const DWORD n = GetTempPathW(MAX_PATH, buffer);
        if (n != 0 && n <= MAX_PATH)
        {
            path = fromSystem(buffer);
            return true;
        }
        ZpString windows;
        if (!ZpSystemGetFolder(kZpWindowsFolder, windows))
            return false;
        path = ZpJoinPath(ZpNormalizePath(windows), "temp");
        return true;
    }
    if (FAILED(SHGetFolderPathW(nullptr, kFolderIds[index], nullptr, SHGFP_TYPE_CURRENT, buffer)))
        return false;
    path = fromSystem(buffer);
    return true;
}

ZpString ZpSystemLastErrorText()
{
    const DWORD error = GetLastError();
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (n == 0 || text == nullptr)
        return ZpString();
    ZpString result = fromSystem(text);
    LocalFree(text);
    return result;
}

ZpFileInfo ZpSystemFileInfo(const ZpString& path, bool followLinks)
{
    ZpFileInfo info;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const std::wstring native = toSystem(path);
    if (!GetFileAttributesExW(native.c_str(), GetFileExInfoStandard, &data))
        return info;
    info.exists = true;
    info.isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    info.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info.size = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    info.modified = fileTimeValue(data.ftLastWriteTime);
    if (info.isLink && followLinks)
    {
        // What the link leads to; a dangling link leads nowhere.
        HANDLE file = CreateFileW(native.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return ZpFileInfo();
        BY_HANDLE_FILE_INFORMATION target{};
        const bool ok = GetFileInformationByHandle(file, &target) != 0;
        CloseHandle(file);
        if (!ok)
            return ZpFileInfo();
        info.isDirectory = (target.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        info.size = static_cast<int64_t>((static_cast<uint64_t>(target.nFileSizeHigh) << 32) | target.nFileSizeLow);
        info.modified = fileTimeValue(target.ftLastWriteTime);
    }
    return info;
}

bool ZpSystemVolumeAvailable(const ZpString& path)
{
    std::wstring root;
    const int32_t n = path.GetLength();
    if (n >= 2 && path[1] == u':')
    {
        root = toSystem(path.Mid(0, 2));
        root += L'\\';
    }
    else if (n >= 2 && (path[0] == u'/' || path[0] == u'\\') && (path[1] == u'/' || path[1] == u'\\') &&
             !(n >= 3 && (path[2] == u'?' || path[2] == u'.')))
    {
        // \\server\share\ of a UNC path.
        int32_t separators = 0;
        int32_t i = 2;
        for (; i < n; ++i)
        {
            if ((path[i] == u'/' || path[i] == u'\\') && ++separators == 2)
                break;
        }
        root = toSystem(path.Mid(0, i));
        root += L'\\';
    }
    else
        return true;
    return GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0) != 0;
}

bool ZpSystemCreateDirectory(const ZpString& path)
{
    return CreateDirectoryW(toSystem(path).c_str(), nullptr) != 0;
}

bool ZpSystemRename(const ZpString& from, const ZpString& to)
{
    const std::wstring source = toSystem(from);
    const std::wstring target = toSystem(to);
    if (CompareStringOrdinal(source.c_str(), -1, target.c_str(), -1, TRUE) != CSTR_EQUAL)
        return MoveFileW(source.c_str(), target.c_str()) != 0;
    // A change of case only: some file systems take the move of a file onto its own name as done,
    // so the file goes through a temporary name in the same folder.
    std::wstring temporary = source + L".zp-rename-" + std::to_wstring(GetCurrentProcessId());
    if (!MoveFileW(source.c_str(), temporary.c_str()))
        return false;
    if (MoveFileW(temporary.c_str(), target.c_str()))
        return true;
    const DWORD error = GetLastError();
    MoveFileW(temporary.c_str(), source.c_str());
    SetLastError(error);
    return false;
}

bool ZpSystemDeleteFile(const ZpString& path)
{
    const std::wstring native = toSystem(path);
    SetFileAttributesW(native.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(native.c_str()) != 0;
}

bool ZpSystemRemoveDirectory(const ZpString& path)
{
    return RemoveDirectoryW(toSystem(path).c_str()) != 0;
}

bool ZpSystemDeleteLink(const ZpString& path)
{
    // A directory link (junction or directory symbolic link) is removed as a directory: that
    // removes the link and leaves its target alone.
    const std::wstring native = toSystem(path);
    const DWORD attributes = GetFileAttributesW(native.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return RemoveDirectoryW(native.c_str()) != 0;
    SetFileAttributesW(native.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(native.c_str()) != 0;
}

std::unique_ptr<ZpFileEnumeratorState> ZpSystemOpenFolder(const ZpString& path)
{
    const std::wstring pattern = toSystem(ZpJoinPath(path, "*"));
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return nullptr;
    return std::make_unique<FindFolder>(find, data);
}

std::unique_ptr<ZpFileEnumeratorState> ZpSystemOpenDrives()
{
    return std::make_unique<DriveList>();
}

FILE* ZpSystemOpenFile(const ZpString& path, bool write)
{
    return _wfopen(toSystem(path).c_str(), write ? L"wb" : L"rb");
}
