#pragma once

#include <cstdint>

#include "core/zp_shell.h" // ZpRegisterClipboardFormat
#include "core/zp_string.h"

class ZpMemoryStream;

// The system clipboard. Every function opens the clipboard without an owner window, may be called
// from any thread and closes the clipboard again on every path. Failures throw ZpException (code
// 0) with a translated message followed by the system's error text. Private formats are numbered
// by ZpRegisterClipboardFormat.

// Removes every format from the clipboard.
void ZpEmptyClipboard();

// Puts the bytes of block on the clipboard under format, replacing earlier data of that format and
// leaving the other formats in place. Nothing happens for an empty block.
void ZpSetClipboardData(uint32_t format, const ZpMemoryBlock& block);
// What one format may bring from the clipboard (any program can put data of any size there): a
// text of 16 Mi UTF-16 units with its terminator (kZpMaxClipboardText).
constexpr int32_t kZpMaxClipboardBytes = (32 << 20) + 2;

// Replaces the content of block by the clipboard data of format. No data of the format throws
// "No data present in clipboard. "; data of more than kZpMaxClipboardBytes are refused before they
// are copied: "The clipboard data are too large." (code 0).
void ZpGetClipboardData(uint32_t format, ZpMemoryBlock& block);

// Compacts the stream and puts its bytes on the clipboard under format (as ZpSetClipboardData).
void ZpSetClipboardStream(uint32_t format, ZpMemoryStream& stream);
// Makes the stream hold the clipboard data of format, at position 0. On failure the stream is
// left as it was.
void ZpGetClipboardStream(uint32_t format, ZpMemoryStream& stream);
