#include "gui/controls/zp_color_controls.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "core/zp_shell.h"
#include "gui/window/layouts/zp_xml_loader_fixture.h"
#include "gui/window/zp_clipboard.h"
#include "gui/window/zp_clipboard_test_util.h"
#include "gui/window/zp_xml_clipboard.h"
#include "io/zp_xml_item.h"
#include "zp_scroll_controls_fixture.h"

namespace {

uint32_t ColorFormat()
{
    return ZpRegisterClipboardFormat(ZpString(kZpColorClipboardFormat));
}

// Puts raw bytes under the colour format (the only format on the clipboard).
void PutColorData(const char* bytes)
{
    ZpClipboardTest::WhileBusy([&] {
        ZpEmptyClipboard();
        ZpMemoryBlock block;
        block.CreateEmpty();
        block.AllocateData(int32_t(std::strlen(bytes)));
        std::memcpy(block.GetData(), bytes, std::strlen(bytes));
        ZpSetClipboardData(ColorFormat(), block);
        return 0;
    });
}

// The colour copy and paste swallow a busy clipboard: under Wine another program may hold it for
// a moment, so the round trip is tried again a few times.
bool PasteAfterCopy(ZpColor copied, ZpColor& pasted)
{
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        ZpCopyColorToClipboard(copied);
        if (ZpPasteColorFromClipboard(pasted))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

class ZpColorControlsTest : public ZpScrollControlsTest
{
};

} // namespace

TEST_F(ZpColorControlsTest, ColoursRoundTripThroughTheClipboardAsRedGreenBlueAlpha)
{
    const ZpColor orange(0, 128, 255, 200); // blue, green, red, alpha
    ZpColor pasted;
    ASSERT_TRUE(PasteAfterCopy(orange, pasted));
    EXPECT_EQ(pasted, orange);
    // What another plug-in reads: a document whose root holds eight hexadecimal digits.
    ZpXmlItem document;
    ZpClipboardTest::WhileBusy([&] {
        ZpLoadXmlFromClipboard(ColorFormat(), document);
        return 0;
    });
    EXPECT_EQ(document.GetName().ToUTF8String(), "ZpColor");
    EXPECT_EQ(document.GetValue().ToUTF8String(), "FF8000C8");
    // The root's name is not checked; lower-case digits are read too.
    PutColorData("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Other>10203040</Other>\n");
    ZpColor other;
    ASSERT_TRUE(ZpPasteColorFromClipboard(other));
    EXPECT_EQ(other, ZpColor(0x30, 0x20, 0x10, 0x40));
    PutColorData("<ZpColor>a0b0c0d0</ZpColor>");
    ASSERT_TRUE(ZpPasteColorFromClipboard(other));
    EXPECT_EQ(other, ZpColor(0xc0, 0xb0, 0xa0, 0xd0));
}

TEST_F(ZpColorControlsTest, PastingWithoutAColourLeavesTheColourAndRaisesNothing)
{
    const ZpColor kept(1, 2, 3, 4);
    const char* documents[] = {"<ZpColor>FF8000</ZpColor>", "<ZpColor>FF8000C8AA</ZpColor>",
                               "<ZpColor>GG8000C8</ZpColor>", "<ZpColor>FF80", "not xml at all", ""};
    for (const char* text : documents)
    {
        if (*text != 0)
            PutColorData(text);
        else
            ZpClipboardTest::WhileBusy([] {
                ZpEmptyClipboard();
                return 0;
            });
        ZpColor color = kept;
        EXPECT_FALSE(ZpPasteColorFromClipboard(color)) << text;
        EXPECT_EQ(color, kept) << text;
    }
}

TEST_F(ZpColorControlsTest, OversizedColourDataIsRefusedUnparsed)
{
    // A valid colour document behind a megabyte of blanks, and one of many elements.
    const std::string colour = "<ZpColor>10203040</ZpColor>";
    std::string padded(1 << 20, ' ');
    padded += colour;
    std::string nested = "<ZpColor>10203040";
    for (int i = 0; i < 100; ++i)
        nested += "<a/>";
    nested += "</ZpColor>";
    const ZpColor kept(1, 2, 3, 4);
    for (const std::string& text : {padded, nested})
    {
        PutColorData(text.c_str());
        ZpColor color = kept;
        EXPECT_FALSE(ZpPasteColorFromClipboard(color)) << text.size();
        EXPECT_EQ(color, kept);
    }
    // Just under the cap it is still read.
    std::string fits(size_t(kMaxColorClipboardBytes) - colour.size(), ' ');
    fits += colour;
    PutColorData(fits.c_str());
    ZpColor color = kept;
    EXPECT_TRUE(ZpPasteColorFromClipboard(color));
    EXPECT_EQ(color, ZpColor(0x30, 0x20, 0x10, 0x40));
}

TEST_F(ZpColorControlsTest, FieldAndStripPicksClampToTheirRanges)
{
    ZpControl* root = MakeWindow(400, 300);
    root->SetControlType(int32_t(ZpControlType::kPanel));
    auto* field = new ZpColorEditorField(root, ZpString("field"));
    field->SetPosition(0, 0);
    field->SetSize(312, 256);
    ZpNotifyCounter counter;
    field->GetNotifyEvent().Connect(&counter, &ZpNotifyCounter::OnNotify);
    Show();
    const int32_t ox = field->GetOriginX(), oy = field->GetOriginY();
    struct Case
    {
        int32_t mode, dx, dy;
        int32_t hue, saturation, value;
    };
    // From hue 0, saturation 128, value 128.
    const Case cases[] = {
        {0, 300, 55, 200, 128, 128},  // the strip sets the hue
        {0, 260, -5, 200, 255, 255},  // still the field (u = 255), above the top: v = 255
        {0, 40, 400, 200, 40, 0},     // below the bottom: v = 0
        {1, 10, 0, 10, 40, 255},      // mode 1: the field is hue and value
        {1, 280, 255, 10, 0, 255},    // and the strip the saturation
        {2, 100, 100, 100, 155, 255}, // mode 2: hue and saturation
        {2, 270, 205, 100, 155, 50},  // the strip the value
    };
    for (const Case& c : cases)
    {
        field->SetMode(c.mode);
        // Pressed inside, then dragged (the field holds the mouse) to the point.
        window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftDown, ox + c.dx, oy + 128));
        window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kMouseMove, ox + c.dx, oy + c.dy));
        window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftUp, ox + c.dx, oy + c.dy));
        EXPECT_EQ(field->GetHue(), c.hue) << c.mode << " " << c.dx << "," << c.dy;
        EXPECT_EQ(field->GetSaturation(), c.saturation) << c.mode << " " << c.dx << "," << c.dy;
        EXPECT_EQ(field->GetValue(), c.value) << c.mode << " " << c.dx << "," << c.dy;
    }
    Pump();
    EXPECT_EQ(counter.Count(), 14);
    // A move without the button held changes nothing.
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kMouseMove, ox + 5, oy + 5));
    EXPECT_EQ(field->GetHue(), 100);
    // The strip's top row shows its component at 255: in mode 2 the value.
    ZpColor top = field->GetStripBitmap().GetPixel(0, 0);
    ZpColor expected(0, 0, 0, 255);
    expected.SetHSV(100, 155, 255);
    EXPECT_EQ(top.r, expected.r);
    EXPECT_EQ(top.g, expected.g);
    EXPECT_EQ(top.b, expected.b);
}

TEST_F(ZpColorControlsTest, VectorEditorSetsUnitDirections)
{
    ZpControl* root = MakeWindow(300, 200);
    root->SetControlType(int32_t(ZpControlType::kPanel));
    auto* editor = new ZpVector2DEditor(root, ZpString("vector"));
    editor->SetPosition(0, 0);
    editor->SetSize(65, 65);
    ZpVector2DEditor::Vector bound{0.5, 0.5};
    auto* other = new ZpVector2DEditor(root, ZpString("other"), ZpStorageRef<ZpVector2DEditor::Vector>(&bound));
    other->SetPosition(100, 0);
    other->SetSize(65, 65);
    Show();
    EXPECT_FALSE(editor->IsValueSet());
    const ZpRect client = editor->GetClientRect();
    const int32_t cx = editor->GetOriginX() + (client.left + client.right) / 2;
    const int32_t cy = editor->GetOriginY() + (client.top + client.bottom) / 2;
    struct Case
    {
        int32_t dx, dy;
        bool yUp;
        double x, y;
    };
    const Case cases[] = {{0, 0, false, 0, 0},    {20, 0, false, 1, 0}, {0, -10, false, 0, -1},
                          {0, -10, true, 0, 1},   {3, 4, false, 0.6, 0.8}, {-3, -4, true, -0.6, 0.8}};
    for (const Case& c : cases)
    {
        editor->SetYUp(c.yUp);
        window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftDown, cx + c.dx, cy + c.dy));
        window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftUp, cx + c.dx, cy + c.dy));
        EXPECT_NEAR(editor->GetVector().x, c.x, 1e-12) << c.dx << "," << c.dy;
        EXPECT_NEAR(editor->GetVector().y, c.y, 1e-12) << c.dx << "," << c.dy;
        EXPECT_TRUE(editor->IsValueSet());
    }
    other->SetFromPoint(other->GetOriginX() + (client.left + client.right) / 2 + 7, cy);
    EXPECT_DOUBLE_EQ(bound.x, 1.0);
    EXPECT_DOUBLE_EQ(bound.y, 0.0);
    ZpXmlItem state(ZpString("state"));
    other->SaveState(state);
    EXPECT_EQ(state.GetAttribute(ZpString("x"), ZpString()).ToDouble(), 1.0);
    // The XML creator builds an editor with its own value, not yet set.
    auto item = ZpParseXml("<w><vector2deditor id=\"v\"/></w>");
    ZpControl::LoadChildren(root, *item, false);
    auto* loaded = dynamic_cast<ZpVector2DEditor*>(ZpFindControl(root, "v"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->IsValueSet());
    EXPECT_TRUE(loaded->HasFlag(ZpControl::kTabStop));
}
