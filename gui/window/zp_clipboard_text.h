#pragma once
// Text on the clipboard, on top of the clipboard's data blocks: UTF-16 under the system's Unicode
// text format, the 8-bit text format when reading falls back. Clipboard data may come from any
// other process: reads stop at the end of the block whatever it holds, and oversized text is
// refused.

#include "core/zp_string.h"

#include <cstdint>

// The system's clipboard formats for text.
constexpr uint32_t kZpClipboardText = 1;
constexpr uint32_t kZpClipboardUnicodeText = 13;
// The longest text a read accepts, in UTF-16 code units.
constexpr int32_t kZpMaxClipboardText = 16 * 1024 * 1024;

// Puts the text (with its terminating zero) on the clipboard; nothing for an empty text.
void ZpSetClipboardText(const ZpString& text);
// The clipboard's text up to its first zero or the end of its block; false (text emptied) when the
// clipboard has none. Text longer than kZpMaxClipboardText throws "Clipboard text is too long.".
bool ZpGetClipboardText(ZpString& text);
