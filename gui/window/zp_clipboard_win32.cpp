#include "gui/window/zp_clipboard.h"

#include <cstring>
#include <limits>

#include "core/zp_exception.h"
#include "core/zp_lock.h"
#include "core/zp_platform_win32.h"
#include "core/zp_translation.h"
#include "gui/window/zp_clipboard_internal.h"

using ZpLibraryInternals::ZpThrowClipboardError;

namespace {

// The system's text for the calling thread's last error; read it before any further system call.
ZpString lastErrorText()
{
    const DWORD error = GetLastError();
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    ZpString text;
    if (n > 0 && buffer != nullptr)
    {
        DWORD length = n;
        while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n'))
            --length;
        text = ZpString(ZpAsUtf16(buffer), static_cast<int32_t>(length));
    }
    if (buffer != nullptr)
        LocalFree(buffer);
    if (text.IsEmpty())
        text = ZpTranslate("No error description available.");
    return text;
}

[[noreturn]] void fail(const char* message)
{
    ZpThrowClipboardError(message, lastErrorText());
}

// Opened without a window, the clipboard belongs to no thread in particular: another thread of
// the process may open it again meanwhile, and the first close then closes it under both. The
// process's own openings take turns; other processes are kept out by the system.
class ProcessTurn
{
public:
    ProcessTurn() { lock().Lock(); }
    ~ProcessTurn() { lock().Unlock(); }
    ProcessTurn(const ProcessTurn&) = delete;
    ProcessTurn& operator=(const ProcessTurn&) = delete;

private:
    static ZpLock& lock()
    {
        static ZpLock instance;
        return instance;
    }
};

// Holds the clipboard open for one scope.
class OpenClipboardScope
{
public:
    explicit OpenClipboardScope(const char* failure)
    {
        if (!OpenClipboard(nullptr))
            fail(failure);
    }
    ~OpenClipboardScope() { CloseClipboard(); }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;

private:
    ProcessTurn mTurn;
};

// Holds a global memory block locked for one scope.
class GlobalLockScope
{
public:
    explicit GlobalLockScope(HGLOBAL memory)
        : mMemory(memory)
        , mData(GlobalLock(memory))
    {
    }
    ~GlobalLockScope()
    {
        if (mData != nullptr)
            GlobalUnlock(mMemory);
    }
    GlobalLockScope(const GlobalLockScope&) = delete;
    GlobalLockScope& operator=(const GlobalLockScope&) = delete;
    void* GetData() const { return mData; }

private:
    HGLOBAL mMemory;
    void* mData;
};

} // namespace

void ZpEmptyClipboard()
{
    OpenClipboardScope clipboard("Error opening system clipboard. ");
    if (!EmptyClipboard())
        fail("Error accessing clipboard. ");
}

namespace {

// Puts a copy of the block under the format; with emptyFirst the clipboard is emptied once opened.
void putData(uint32_t format, const ZpMemoryBlock& block, bool emptyFirst)
{
    const int32_t size = block.GetSize();
    if (size <= 0 || block.GetData() == nullptr)
        return;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size));
    if (memory == nullptr)
        fail("System memory error occured. ");
    {
        GlobalLockScope lock(memory);
        if (lock.GetData() == nullptr)
        {
            const ZpString text = lastErrorText();
            GlobalFree(memory);
            ZpThrowClipboardError("System memory error occured. ", text);
        }
        std::memcpy(lock.GetData(), block.GetData(), static_cast<size_t>(size));
    }
    const ProcessTurn turn;
    if (!OpenClipboard(nullptr))
    {
        const ZpString text = lastErrorText();
        GlobalFree(memory);
        ZpThrowClipboardError("Error opening system clipboard. ", text);
    }
    if ((emptyFirst && !EmptyClipboard()) || SetClipboardData(format, memory) == nullptr)
    {
        const ZpString text = lastErrorText();
        GlobalFree(memory);
        CloseClipboard();
        ZpThrowClipboardError("Error accessing clipboard. ", text);
    }
    // The system owns the memory from here on.
    CloseClipboard();
}

} // namespace

void ZpSetClipboardData(uint32_t format, const ZpMemoryBlock& block)
{
    putData(format, block, false);
}

namespace ZpLibraryInternals {

void ZpReplaceClipboardData(uint32_t format, const ZpMemoryBlock& block)
{
    putData(format, block, true);
}

} // namespace ZpLibraryInternals

void ZpGetClipboardData(uint32_t format, ZpMemoryBlock& block)
{
    OpenClipboardScope clipboard("Error accessing clipboard. ");
    HANDLE data = format != 0 ? GetClipboardData(format) : nullptr;
    if (data == nullptr)
        fail("No data present in clipboard. ");
    // Data of another kind than a global memory block (a foreign program's handle under the same
    // format) fails to lock and is refused.
    GlobalLockScope lock(static_cast<HGLOBAL>(data));
    if (lock.GetData() == nullptr)
        fail("System memory error occured. ");
    const SIZE_T size = GlobalSize(static_cast<HGLOBAL>(data));
    // Refused before anything is copied (the scopes close the clipboard).
    if (size > static_cast<SIZE_T>(kZpMaxClipboardBytes))
        ZpLibraryInternals::ZpThrowClipboardTooLarge();
    ZpMemoryBlock copy;
    copy.AllocateData(static_cast<int32_t>(size));
    if (size > 0)
        std::memcpy(copy.GetData(), lock.GetData(), size);
    block = copy;
}
