// The colour editor: a drag on the hue-saturation-value field and typed hexadecimal digits set the
// colour and every slider, black and greys keep the hue and saturation sliders, and a colour
// copied in one editor is pasted in another through the colour clipboard format.
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_color_controls.h"
#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_scroll_controls_fixture.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/graphs/zp_color_editor.h"
#include "io/zp_xml_item.h"

#include <chrono>
#include <thread>

namespace {

class ZpColorEditorTest : public ZpScrollControlsTest
{
protected:
    void SetUp() override
    {
        ZpScrollControlsTest::SetUp();
        ZpRegisterColorEditor();
    }
    // Two editors side by side in a shown window.
    void MakeEditors()
    {
        ZpControl* root = MakeWindow(1100, 420);
        root->SetControlType(int32_t(ZpControlType::kPanel));
        for (int32_t i = 0; i < 2; ++i)
        {
            editors[i] = new ZpColorEditor(root, ZpString(i == 0 ? "first" : "second"));
            editors[i]->SetPosition(i * 550, 0);
            editors[i]->SetSize(540, 410);
            editors[i]->GetNotifyEvent().Connect(&notes, &ZpNotifyCounter::OnNotify);
        }
        Show();
    }
    static int32_t Number(ZpColorEditor* editor, int32_t index)
    {
        return static_cast<ZpValueInt*>(editor->GetTracker(index)->GetValue())->GetNumber();
    }
    // A mouse event at control coordinates, through the window.
    void Mouse(ZpControl* control, int32_t type, int32_t x, int32_t y)
    {
        window->DispatchEvent(ZpMouseEvent(type, control->GetOriginX() + x, control->GetOriginY() + y));
    }
    static void Type(ZpControl* control, const char* text)
    {
        for (const char* p = text; *p != 0; ++p)
        {
            ZpSystemEvent event;
            event.type = ZpSystemEvent::kCharacter;
            event.character = uint16_t(*p);
            control->OnEvent(event);
        }
    }

    ZpColorEditor* editors[2] = {};
    ZpNotifyCounter notes;
};

} // namespace

TEST_F(ZpColorEditorTest, FieldDragSetsHueSaturationValueAndKeepsAlpha)
{
    MakeEditors();
    ZpColorEditor* e = editors[0];
    e->SetColor(ZpColor(0, 0, 0, 100), true);
    ZpColorEditorField* field = e->GetField();
    ASSERT_EQ(field->GetMode(), 0);
    // Press in the field and drag to its right edge, half way up.
    Mouse(field, ZpSystemEvent::kLeftDown, 40, 200);
    Mouse(field, ZpSystemEvent::kMouseMove, 120, 160);
    Mouse(field, ZpSystemEvent::kMouseMove, 255, 128);
    Mouse(field, ZpSystemEvent::kLeftUp, 255, 128);
    Pump();
    EXPECT_GE(notes.Count(), 1);
    ZpColor expected = field->GetColor();
    expected.a = 100;
    EXPECT_EQ(e->GetColor(), expected);
    EXPECT_EQ(Number(e, 3), 100);
    EXPECT_EQ(Number(e, 4), field->GetHue());
    EXPECT_EQ(Number(e, 5), field->GetSaturation());
    EXPECT_EQ(Number(e, 6), field->GetValue());
    EXPECT_GT(field->GetSaturation(), 200);
    EXPECT_EQ(e->GetHexEdit()->GetText(), ZpColorButton::FormatColor(expected).ToUpper());

    // Black keeps the saturation and hue sliders; a grey keeps only the hue.
    const int32_t hue = Number(e, 4), saturation = Number(e, 5);
    e->SetColor(ZpColor(0, 0, 0, 255), true);
    EXPECT_EQ(Number(e, 4), hue);
    EXPECT_EQ(Number(e, 5), saturation);
    EXPECT_EQ(Number(e, 6), 0);
    e->SetColor(ZpColor(90, 90, 90, 255), true);
    EXPECT_EQ(Number(e, 4), hue);
    EXPECT_EQ(Number(e, 5), 0);
    EXPECT_EQ(Number(e, 6), 90);
}

TEST_F(ZpColorEditorTest, TypedHexDigitsSetTheColour)
{
    MakeEditors();
    ZpColorEditor* e = editors[0];
    const struct
    {
        const char* typed;
        ZpColor color; // blue, green, red, alpha
    } cases[] = {
        {"FF000080", ZpColor(0, 0, 255, 128)},
        {"00ff00", ZpColor(0, 255, 0, 255)},
        {"102030", ZpColor(0x30, 0x20, 0x10, 255)},
    };
    for (const auto& c : cases)
    {
        e->GetHexEdit()->SetText(ZpString());
        Type(e->GetHexEdit(), c.typed);
        Pump();
        EXPECT_EQ(e->GetColor(), c.color) << c.typed;
        EXPECT_EQ(Number(e, 0), c.color.r) << c.typed;
        EXPECT_EQ(Number(e, 3), c.color.a) << c.typed;
        EXPECT_EQ(e->GetHexEdit()->GetText().ToUTF8String(), c.typed);
    }
    // Not a digit: the colour stays.
    e->GetHexEdit()->SetText(ZpString());
    Type(e->GetHexEdit(), "xyz");
    Pump();
    EXPECT_EQ(e->GetColor(), cases[2].color);
    // The "color" attribute reads the same way.
    ZpXmlItem item(ZpString("coloreditor"));
    item.SetAttribute(ZpString("color"), ZpString("FF000080"));
    e->LoadFromXml(item);
    EXPECT_EQ(e->GetColor(), ZpColor(0, 0, 255, 128));
}

TEST_F(ZpColorEditorTest, ColourCopiedInOneEditorIsPastedInAnother)
{
    MakeEditors();
    editors[0]->SetColor(ZpColor(0x40, 0x80, 0xC0, 0x20), true);
    editors[1]->SetColor(ZpColor(1, 2, 3, 4), true);
    // The clipboard may be busy for a moment under Wine: the round trip is tried again.
    bool pasted = false;
    for (int32_t attempt = 0; attempt < 50 && !pasted; ++attempt)
    {
        editors[0]->Copy(ZpOnClickParams{});
        editors[1]->Paste(ZpOnClickParams{});
        pasted = editors[1]->GetColor() == editors[0]->GetColor();
        if (!pasted)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(pasted);
    EXPECT_EQ(Number(editors[1], 0), 0xC0);
    EXPECT_EQ(Number(editors[1], 3), 0x20);
    EXPECT_EQ(editors[1]->GetHexEdit()->GetText().ToUTF8String(), "C0804020");
}
