/*
 * Checks how clipboard text is read when the block was not written by the text functions: without
 * a terminating zero, with an odd size, in the 8-bit format or far too long. The blocks are put as
 * raw bytes with ZpSetClipboardData and read with ZpGetClipboardText. The calls run without
 * retries.
 */
#include "gui/window/zp_clipboard_text.h"

#include <gtest/gtest.h>

#include <string>

#include "core/zp_exception.h"
#include "gui/window/zp_clipboard.h"

// The in-memory clipboard keeps blocks exactly as written, as another process may leave them.

namespace {

ZpMemoryBlock BlockOf(const std::string& bytes)
{
    ZpMemoryBlock block;
    block.AllocateData(static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        block.GetData()[i] = static_cast<uint8_t>(bytes[i]);
    return block;
}

std::u16string Units(const ZpString& text)
{
    std::u16string out;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        out.push_back(text[i]);
    return out;
}

} // namespace

TEST(ZpClipboardText, ForeignBlocksAreReadOnlyUpToTheirEnd)
{
    struct Case
    {
        uint32_t format;
        std::string bytes;
        std::u16string expected;
    };
    // The lengths are given explicitly to keep the zeros. UTF-16 units are two bytes, low byte
    // first, so 5 bytes hold two units and a half one that is dropped.
    const Case cases[] = {
        {kZpClipboardUnicodeText, std::string("A\0B\0", 4), u"AB"},    // no terminating zero
        {kZpClipboardUnicodeText, std::string("A\0B\0C", 5), u"AB"},   // odd size
        {kZpClipboardUnicodeText, std::string("A\0\0\0B\0", 6), u"A"}, // stops at the zero
        {kZpClipboardText, std::string("caf\xe9", 4), u"caf\u00e9"},   // 8-bit fallback, no zero
        {kZpClipboardText, std::string("ab\0cd", 5), u"ab"},
    };
    for (const Case& c : cases)
    {
        // Removes the previous case's block, which could otherwise be read in place of the new
        // one.
        ZpEmptyClipboard();
        ZpSetClipboardData(c.format, BlockOf(c.bytes));
        ZpString text;
        ASSERT_TRUE(ZpGetClipboardText(text));
        EXPECT_EQ(Units(text), c.expected);
    }
    ZpEmptyClipboard();
    // A failed read still clears the target.
    ZpString text = ZpString::FromText("old");
    EXPECT_FALSE(ZpGetClipboardText(text));
    EXPECT_TRUE(text.IsEmpty());
}

TEST(ZpClipboardText, OversizedTextIsRefused)
{
    ZpEmptyClipboard();
    ZpMemoryBlock block;
    // One unit over the limit at two bytes each. The loop writes no zero unit that would end the
    // text early.
    block.AllocateData((kZpMaxClipboardText + 1) * 2);
    for (int32_t i = 0; i < block.GetSize(); ++i)
        block.GetData()[i] = (i & 1) == 0 ? 'x' : 0;
    ZpSetClipboardData(kZpClipboardUnicodeText, block);
    ZpString text;
    EXPECT_THROW(ZpGetClipboardText(text), ZpException);
    // Beyond what the clipboard hands out at all: the same refusal.
    block.AllocateData(kZpMaxClipboardBytes + 2);
    ZpSetClipboardData(kZpClipboardUnicodeText, block);
    EXPECT_THROW(ZpGetClipboardText(text), ZpException);
    ZpEmptyClipboard();
}
