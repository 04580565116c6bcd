/*
 * Converts between strings and clipboard blocks, writing UTF-16 with the low byte first. Reading
 * tries the Unicode format and turns to 8-bit text only when that block cannot be read; a Unicode
 * block that is present but empty counts as an empty text and returns true.
 */
#include "gui/window/zp_clipboard_text.h"

#include "core/zp_exception.h"
#include "gui/window/zp_clipboard.h"
#include "gui/window/zp_clipboard_internal.h"

#include <string>

namespace {

// The block of a format, or false when the clipboard has none.
bool ReadFormat(uint32_t format, ZpMemoryBlock& block)
{
    try
    {
        ZpGetClipboardData(format, block);
        return true;
    }
    catch (const ZpException& e)
    {
        // The refusal is recognised by its translated message, so this literal must match the one
        // in ZpThrowClipboardTooLarge. Other clipboard errors count as a missing format.
        if (e.GetMessage() == ZpTranslate("The clipboard data are too large."))
            ZpThrow("Clipboard text is too long.");
        return false;
    }
}

} // namespace

void ZpSetClipboardText(const ZpString& text)
{
    if (text.IsEmpty())
        return;
    ZpMemoryBlock block;
    // One unit more for the terminating zero: "Hi" takes 3 units, the 6 bytes 48 00 69 00 00 00.
    const int32_t units = text.GetLength() + 1;
    block.AllocateData(units * 2);
    uint8_t* bytes = block.GetData();
    for (int32_t i = 0; i < units; ++i)
    {
        const char16_t c = i < text.GetLength() ? text[i] : u'\0';
        bytes[2 * i] = static_cast<uint8_t>(c & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(c >> 8);
    }
    // Replaces everything, so that no older 8-bit text remains beside the new text.
    ZpLibraryInternals::ZpReplaceClipboardData(kZpClipboardUnicodeText, block);
}

bool ZpGetClipboardText(ZpString& text)
{
    text = ZpString();
    ZpMemoryBlock block;
    std::u16string units;
    if (ReadFormat(kZpClipboardUnicodeText, block))
    {
        // A block of odd size or without a terminating zero ends where the block ends.
        const int32_t count = block.GetSize() / 2;
        const uint8_t* bytes = block.GetData();
        for (int32_t i = 0; i < count; ++i)
        {
            const char16_t c = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
            if (c == u'\0')
                break;
            // Tested after the zero, so a text of exactly the maximum length followed by its
            // terminator is accepted.
            if (static_cast<int32_t>(units.size()) >= kZpMaxClipboardText)
                ZpThrow("Clipboard text is too long.");
            units.push_back(c);
        }
    }
    else if (ReadFormat(kZpClipboardText, block))
    {
        // 8-bit text is read as Latin-1.
        const int32_t count = block.GetSize();
        const uint8_t* bytes = block.GetData();
        for (int32_t i = 0; i < count && bytes[i] != 0; ++i)
        {
            // Needed here because a block within the byte limit can hold about twice the permitted
            // number of 8-bit characters.
            if (static_cast<int32_t>(units.size()) >= kZpMaxClipboardText)
                ZpThrow("Clipboard text is too long.");
            units.push_back(static_cast<char16_t>(bytes[i]));
        }
    }
    else
        return false;
    text = ZpString::FromU16(units);
    return true;
}
