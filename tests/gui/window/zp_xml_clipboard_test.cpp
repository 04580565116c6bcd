/*
 * Puts XML items on the clipboard under a registered format, reads them back, and feeds the loader
 * data that is no valid document. Items are compared by their serialised text, so one string
 * comparison covers name, attributes, values and children. The clipboard is state shared by the
 * tests, so each one puts there, or clears, what it needs before it loads.
 */
#include "gui/window/zp_xml_clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/window/zp_clipboard.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"
#include "io/zp_zlib_stream.h"
#include "tests/gui/window/zp_clipboard_test_util.h"
#include "tests/io/zp_io_test_util.h"

using namespace ZpIoTest;
using ZpClipboardTest::WhileBusy;

namespace {

const char* const kFormatName = "Zephane Test Document";

std::string saveText(ZpXmlItem& item)
{
    ZpMemoryStream memory;
    item.SaveToStream(memory, false, "utf-8");
    const std::vector<uint8_t> bytes = StreamBytes(memory);
    return std::string(bytes.begin(), bytes.end());
}

void buildDocument(ZpXmlItem& root)
{
    root.SetName("ZpColor");
    // The value holds characters that XML must escape in an attribute. The newline matters too:
    // written raw, a conforming parser would hand it back as a space.
    root.SetAttribute("name", U16(u"Caf\u00e9 & <Bar> \"q\"\nline"));
    root.SetValue("FF8000C0");
    ZpXmlItem* child = root.AddSubItem("child");
    child->SetAttributeInt("id", 7);
    // These characters take two, three and four bytes in UTF-8, and the last two need surrogate
    // pairs in UTF-16.
    child->SetValue(U16(u"\u0141\u00f3d\u017a \u20ac \U0001F600 \U0010FE41"));
    child->AddSubItem("leaf");
}

// Bypasses the XML writer, so a test can offer the loader bytes that no save would produce.
void putBytes(uint32_t format, const std::string& bytes)
{
    ZpMemoryBlock block;
    block.AllocateData(static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        block.GetData()[i] = static_cast<uint8_t>(bytes[i]);
    WhileBusy([&] { ZpSetClipboardData(format, block); });
}

// Takes the length from the block and not from a terminator, so zero bytes inside the data are
// kept.
std::string clipboardBytes(uint32_t format)
{
    ZpMemoryBlock block;
    WhileBusy([&] { ZpGetClipboardData(format, block); });
    return std::string(reinterpret_cast<const char*>(block.GetData()), static_cast<size_t>(block.GetSize()));
}

// The message of the ZpException that loading into item throws, or "" when loading succeeds.
std::string loadFailure(uint32_t format, ZpXmlItem& item)
{
    try
    {
        WhileBusy([&] { ZpLoadXmlFromClipboard(format, item); });
    }
    catch (const ZpException& e)
    {
        // An exception without text must not return "", because callers read that as a successful
        // load.
        return e.GetMessage().ToUTF8String().empty() ? "(empty message)" : e.GetMessage().ToUTF8String();
    }
    return std::string();
}

} // namespace

TEST(ZpXmlClipboard, DocumentRoundTripsAsIndentedUtf8Text)
{
    const uint32_t format = ZpRegisterClipboardFormat(kFormatName);
    ASSERT_NE(format, 0u);
    ZpXmlItem original;
    buildDocument(original);
    WhileBusy([&] { ZpSaveXmlToClipboard(format, original); });

    // Plain, uncompressed text: exactly what a save to a file writes.
    const std::string onClipboard = clipboardBytes(format);
    EXPECT_EQ(onClipboard, saveText(original));
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ZpColor ";
    EXPECT_EQ(onClipboard.compare(0, declaration.size(), declaration), 0) << onClipboard;
    // U+10FE41 is the four bytes F4 8F B9 81. Encoding its two surrogates separately would give
    // six bytes and fail here.
    EXPECT_NE(onClipboard.find("\xF4\x8F\xB9\x81"), std::string::npos) << "standard UTF-8 for U+10FE41";

    // The target starts with its own name, attribute and child, so a load that merged instead of
    // replacing would leave them in the saved text and raise the attribute count above one.
    ZpXmlItem loaded("previous");
    loaded.SetAttribute("stale", "1");
    loaded.AddSubItem("stale");
    WhileBusy([&] { ZpLoadXmlFromClipboard(format, loaded); });
    EXPECT_EQ(saveText(loaded), saveText(original));
    EXPECT_EQ(loaded.GetName().ToUTF8String(), "ZpColor");
    EXPECT_EQ(loaded.GetAttributeCount(), 1);
}

TEST(ZpXmlClipboard, EmptyClipboardOrAnotherProductsFormatGivesNoDocument)
{
    const uint32_t mine = ZpRegisterClipboardFormat(kFormatName);
    const uint32_t theirs = ZpRegisterClipboardFormat("Other Product Document");
    ASSERT_NE(mine, theirs);
    ZpXmlItem item("kept");
    item.SetAttribute("a", "b");
    const std::string before = saveText(item);

    WhileBusy([] { ZpEmptyClipboard(); });
    std::string message = loadFailure(mine, item);
    EXPECT_EQ(message.compare(0, 30, "No data present in clipboard. "), 0) << message;
    EXPECT_EQ(saveText(item), before);

    // Now the clipboard does hold a document, but under the other format. The loader must report
    // it as missing, just as with an empty clipboard.
    ZpXmlItem foreign("foreign");
    WhileBusy([&] { ZpSaveXmlToClipboard(theirs, foreign); });
    message = loadFailure(mine, item);
    EXPECT_EQ(message.compare(0, 30, "No data present in clipboard. "), 0) << message;
    EXPECT_EQ(saveText(item), before);
}

TEST(ZpXmlClipboard, ForeignDataIsRefusedAndLeavesTheItem)
{
    const uint32_t format = ZpRegisterClipboardFormat(kFormatName);
    std::string compressed;
    {
        ZpXmlItem document("compressed");
        ZpMemoryStream memory;
        document.SaveCompressed(memory, "utf-8");
        const std::vector<uint8_t> bytes = StreamBytes(memory);
        compressed.assign(bytes.begin(), bytes.end());
    }
    std::string binary;
    // 131 is odd, so the low byte runs through all 256 values, twice in 512 steps: 17, 148, 23 and
    // so on.
    for (int i = 0; i < 512; ++i)
        binary.push_back(static_cast<char>((i * 131 + 17) & 0xFF));
    // Entries with zero bytes pass their length, since a string built from the bare literal would
    // end at the first zero.
    const std::string garbage[] = {
        "not a document at all",
        std::string("\0\0\0\0", 4),
        binary,
        "<root><child></root>",
        "<root attribute=\"unterminated",
        "<root><child>text",
        "</closing>",
        "<?xml version=\"1.0\"?>",
        std::string("\xFF\xFE<\0r\0o\0o\0t\0/\0>\0", 16), // UTF-16 text
        compressed,                                       // the clipboard carries plain text only
    };
    for (const std::string& bytes : garbage)
    {
        SCOPED_TRACE(testing::Message() << "data of " << bytes.size() << " bytes");
        // Clears the previous payload, so a load cannot be judged on data from an earlier round.
        WhileBusy([] { ZpEmptyClipboard(); });
        putBytes(format, bytes);
        ZpXmlItem item("kept");
        item.SetAttribute("a", "b");
        item.AddSubItem("child")->SetValue("value");
        const std::string before = saveText(item);
        EXPECT_NE(loadFailure(format, item), "") << "refused with an error";
        EXPECT_EQ(saveText(item), before);
    }
}
