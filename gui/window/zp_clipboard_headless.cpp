/*
 * Implements the clipboard functions on a map in process memory, so nothing is exchanged with
 * other programs. Both ways of writing meet in putData, which differs only in whether it clears
 * the map first. One mutex guards the map, and data are copied on the way in and out, so callers
 * never hold references into it.
 */
#include "gui/window/zp_clipboard.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "core/zp_exception.h"
#include "gui/window/zp_clipboard_internal.h"

using ZpLibraryInternals::ZpThrowClipboardError;

// An in-memory clipboard with the system's rules: data kept per format until replaced or emptied.

namespace {

struct HeadlessClipboard
{
    std::mutex mLock;
    std::map<uint32_t, std::vector<uint8_t>> mData;
};

HeadlessClipboard& clipboard()
{
    // Built on first use; the language makes this initialization thread-safe.
    static HeadlessClipboard instance;
    return instance;
}

[[noreturn]] void fail(const char* message)
{
    ZpThrowClipboardError(message, ZpTranslate("No error description available."));
}

} // namespace

void ZpEmptyClipboard()
{
    HeadlessClipboard& board = clipboard();
    std::lock_guard<std::mutex> guard(board.mLock);
    board.mData.clear();
}

namespace {

void putData(uint32_t format, const ZpMemoryBlock& block, bool emptyFirst)
{
    const int32_t size = block.GetSize();
    // Tested before the format, so an empty block returns quietly even under format 0, and does
    // not clear the board even with emptyFirst.
    if (size <= 0 || block.GetData() == nullptr)
        return;
    if (format == 0)
        fail("Error accessing clipboard. ");
    // Copied before locking and clearing: if the allocation throws, the old contents are still
    // there.
    std::vector<uint8_t> bytes(block.GetData(), block.GetData() + size);
    HeadlessClipboard& board = clipboard();
    std::lock_guard<std::mutex> guard(board.mLock);
    if (emptyFirst)
        board.mData.clear();
    board.mData[format] = std::move(bytes);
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
    // The caller's block is assigned only at the end, after the lock is released, so a failed read
    // leaves it unchanged.
    ZpMemoryBlock copy;
    {
        HeadlessClipboard& board = clipboard();
        std::lock_guard<std::mutex> guard(board.mLock);
        const auto found = board.mData.find(format);
        if (found == board.mData.end())
            fail("No data present in clipboard. ");
        const std::vector<uint8_t>& bytes = found->second;
        if (bytes.size() > size_t(kZpMaxClipboardBytes))
            ZpLibraryInternals::ZpThrowClipboardTooLarge();
        // The size check above also keeps this cast within int32_t.
        copy.AllocateData(static_cast<int32_t>(bytes.size()));
        if (!bytes.empty())
            std::memcpy(copy.GetData(), bytes.data(), bytes.size());
    }
    block = copy;
}
