#pragma once

#include <cstdint>

#include "core/zp_string.h"

namespace ZpLibraryInternals {

// Throws the translated message followed by the system's description of the failure.
[[noreturn]] void ZpThrowClipboardError(const char* message, const ZpString& systemText);
// Throws the refusal of data beyond kZpMaxClipboardBytes.
[[noreturn]] void ZpThrowClipboardTooLarge();

// ZpSetClipboardData that empties the clipboard right after opening it: the block is then the
// clipboard's only content. Nothing happens for an empty block.
void ZpReplaceClipboardData(uint32_t format, const ZpMemoryBlock& block);

} // namespace ZpLibraryInternals
