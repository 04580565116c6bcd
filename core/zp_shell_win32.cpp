/*
 * Starts programs with CreateProcessW and opens documents and addresses with ShellExecuteExW. Both
 * routes end in one helper that optionally waits for the process and closes its handle. Texts are
 * first converted to wide strings, with slashes turned into backslashes only where the text is a
 * path.
 */
#include "core/zp_shell.h"

#include "core/zp_path.h"
#include "core/zp_platform_win32.h"
#include "core/zp_shell_internal.h"

#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <thread>

namespace {

std::wstring toSystem(const ZpString& text, bool path)
{
    std::wstring result(static_cast<size_t>(text.GetLength()), L'\0');
    for (int32_t i = 0; i < text.GetLength(); ++i)
    {
        const char16_t c = text[i];
        result[static_cast<size_t>(i)] = (path && c == u'/') ? L'\\' : static_cast<wchar_t>(c);
    }
    return result;
}

// Takes over the handle and closes it whether or not it waits. A null handle counts as success
// with exit code 0, since the shell can open a target without starting a process.
bool waitForProcess(HANDLE process, bool wait, int32_t& exitCode)
{
    exitCode = 0;
    if (process == nullptr)
        return true;
    if (wait)
    {
        WaitForSingleObject(process, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        exitCode = static_cast<int32_t>(code);
    }
    CloseHandle(process);
    return true;
}

} // namespace

bool ZpSystemIsProgram(const ZpString& path)
{
    const ZpString extension = ZpGetFileExtension(path);
    // Other files, batch files included, are left to ZpSystemShellOpen by ZpExecute.
    return extension.CompareNoCase("exe") == 0 || extension.CompareNoCase("com") == 0;
}

bool ZpSystemStartProgram(const ZpString& program, const std::vector<ZpString>& arguments,
                          const ZpString& workingDirectory, bool wait, int32_t& exitCode)
{
    // Given separately from the command line, so the system need not work out where a program path
    // with blanks ends.
    const std::wstring application = toSystem(program, true);
    ZpString line = ZpQuoteCommandLineArgument(ZpString(ZpAsUtf16(application.c_str())));
    for (const ZpString& a : arguments)
    {
        line.AppendChar(u' ');
        line.Append(ZpQuoteCommandLineArgument(a));
    }
    // CreateProcessW may write into this buffer, so it has to be a modifiable string. Slashes
    // stay, because an argument such as "/x" is not a path.
    std::wstring commandLine = toSystem(line, false);
    const std::wstring directory = toSystem(workingDirectory, true);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                        nullptr, directory.empty() ? nullptr : directory.c_str(), &startup, &info))
        return false;
    // The thread handle is not used, but it would leak if left open; the process handle goes to
    // waitForProcess.
    CloseHandle(info.hThread);
    return waitForProcess(info.hProcess, wait, exitCode);
}

bool ZpSystemShellOpen(const ZpString& target, const ZpString& workingDirectory, bool wait, int32_t& exitCode)
{
    // The shell may need COM; it is set up on a thread of our own, never on the host's thread.
    const bool isPath = ZpIsAbsolutePath(target);
    // An address must keep its slashes, so only an absolute path is converted.
    const std::wstring file = toSystem(target, isPath);
    const std::wstring directory = toSystem(workingDirectory, true);
    bool ok = false;
    HANDLE process = nullptr;
    // The lambda writes to locals by reference; the join below keeps them alive and makes ok and
    // process ready to read.
    std::thread worker([&] {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        // The first flag asks for the process handle that waiting needs; the second keeps the
        // shell from showing its own error boxes.
        info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
        info.lpVerb = L"open";
        info.lpFile = file.c_str();
        info.lpDirectory = directory.empty() ? nullptr : directory.c_str();
        info.nShow = SW_SHOWNORMAL;
        ok = ShellExecuteExW(&info) != 0;
        process = info.hProcess;
        // Only a successful CoInitializeEx, S_FALSE included, may be paired with CoUninitialize.
        if (SUCCEEDED(com))
            CoUninitialize();
    });
    worker.join();
    if (!ok)
        return false;
    return waitForProcess(process, wait, exitCode);
}

uint32_t ZpSystemRegisterClipboardFormat(const ZpString& name)
{
    return RegisterClipboardFormatW(toSystem(name, false).c_str());
}

bool ZpSystemRecycle(const ZpString& path)
{
    // The shell wants a list of paths ended by an empty one.
    std::wstring from = toSystem(path, true);
    // The first zero ends the path, the second ends the list.
    from.push_back(L'\0');
    from.push_back(L'\0');
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    // FOF_ALLOWUNDO is what asks for the recycle bin instead of a plain delete.
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    // The call can return 0 although part of the operation was aborted, so both are checked.
    return SHFileOperationW(&operation) == 0 && !operation.fAnyOperationsAborted;
}
