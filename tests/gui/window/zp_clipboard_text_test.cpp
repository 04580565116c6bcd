#include "gui/window/zp_clipboard_text.h"

#include <gtest/gtest.h>

#include <string>

#include "core/zp_exception.h"
#include "gui/window/zp_clipboard.h"

namespace {

std::u16string Units(const ZpString& text)
{
    std::u16string out;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        out.push_back(text[i]);
    return out;
}

} // namespace

TEST(ZpClipboardText, UnicodeTextRoundTrips)
{
    ZpEmptyClipboard();
    ZpSetClipboardText(ZpString::FromU16(u"Gain \u00e9\u20ac 12 dB"));
    ZpString text;
    ASSERT_TRUE(ZpGetClipboardText(text));
    EXPECT_EQ(Units(text), u"Gain \u00e9\u20ac 12 dB");
}
