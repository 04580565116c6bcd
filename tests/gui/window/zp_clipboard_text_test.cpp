/*
 * Puts text on the system clipboard, reads it back and checks that data under another format are
 * gone afterwards. The writes and the block read use WhileBusy, while the text read has its own
 * loop because it returns false instead of throwing.
 */
#include "gui/window/zp_clipboard_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "core/zp_exception.h"
#include "gui/window/zp_clipboard.h"
#include "tests/gui/window/zp_clipboard_test_util.h"

using ZpClipboardTest::WhileBusy;

namespace {

std::u16string Units(const ZpString& text)
{
    std::u16string out;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        out.push_back(text[i]);
    return out;
}

} // namespace

TEST(ZpClipboardText, UnicodeTextRoundTripsAndReplacesEveryFormat)
{
    // Text is the clipboard's whole content once put: what was there under other formats goes.
    const uint32_t other = ZpRegisterClipboardFormat("Zephane Test Beside Text");
    ZpMemoryBlock block;
    block.AllocateData(5);
    std::memcpy(block.GetData(), "other", 5);
    WhileBusy([] { ZpEmptyClipboard(); });
    // Put after the clipboard was emptied and before the text, so that setting the text is what
    // removes it.
    WhileBusy([&] { ZpSetClipboardData(other, block); });
    WhileBusy([] { ZpSetClipboardText(ZpString::FromU16(u"Gain \u00e9\u20ac 12 dB")); });
    // The reader reports a busy clipboard as no text: ask again for a while.
    ZpString text;
    bool found = false;
    // Up to 2000 tries with 5 ms between them, about 10 seconds.
    for (int attempt = 0; attempt < 2000 && !found; ++attempt)
    {
        found = ZpGetClipboardText(text);
        if (!found)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(Units(text), u"Gain \u00e9\u20ac 12 dB");
    std::string message;
    try
    {
        WhileBusy([&] { ZpGetClipboardData(other, block); });
    }
    catch (const ZpException& e)
    {
        message = e.GetMessage().ToUTF8String();
    }
    // 30 is the length of the expected beginning. Without an exception the message stays empty and
    // the comparison fails.
    EXPECT_EQ(message.compare(0, 30, "No data present in clipboard. "), 0) << message;
}
