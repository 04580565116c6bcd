// The editor's gestures as the headless window system delivers them: injected messages, double
// clicks made from quick presses, the keyboard's character translation and the cursor.
#include "zp_graph_editor_fixture.h"

#include "gui/window/zp_window_system_headless.h"

namespace {

class ZpGraphEditorHeadlessTest : public ZpGraphEditorTest
{
protected:
    ZpWindowSystemHeadless& Headless() { return *static_cast<ZpWindowSystemHeadless*>(ws); }
    void Inject(int32_t type, int32_t x, int32_t y, uint8_t modifiers = 0, int32_t wheel = 0)
    {
        Headless().InjectMouse(window.get(), type, editor->GetOriginX() + x, editor->GetOriginY() + y, modifiers,
                               wheel);
        Pump();
    }
};

} // namespace

TEST_F(ZpGraphEditorHeadlessTest, InjectedGesturesZoomScrollAndSetTheCursor)
{
    MakeEditor(300, 200);
    Show();
    const ZpRect& p = editor->GetPlotRect();
    const int32_t W = p.right - p.left, H = p.bottom - p.top;
    // Alt: the cross, Alt + Ctrl: the move cursor, over the plot without a graph's opinion.
    Headless().SetModifiers(kZpModifierAlt);
    EXPECT_EQ(editor->GetCursor(p.left + 5, p.top + 5), int32_t(ZpStdCursor::kCross));
    Headless().SetModifiers(kZpModifierAlt | kZpModifierCtrl);
    EXPECT_EQ(editor->GetCursor(p.left + 5, p.top + 5), int32_t(ZpStdCursor::kMove));
    Headless().SetModifiers(0);
    EXPECT_NE(editor->GetCursor(p.left + 5, p.top + 5), int32_t(ZpStdCursor::kCross));

    // A zoom rectangle over the right half and the upper half.
    const int32_t x1 = p.left + W / 2, y1 = p.top, x2 = p.right, y2 = p.top + H / 2;
    Inject(ZpSystemEvent::kLeftDown, x1, y1, kZpModifierAlt | kZpModifierLeftButton);
    Inject(ZpSystemEvent::kMouseMove, x2, y2, kZpModifierAlt | kZpModifierLeftButton);
    Inject(ZpSystemEvent::kLeftUp, x2, y2, kZpModifierAlt);
    EXPECT_NEAR(editor->mXFrom, double(W / 2) / W, 1e-12);
    EXPECT_NEAR(editor->mXTo, 1.0, 1e-12);
    EXPECT_NEAR(editor->mYFrom, 1.0 - double(H / 2) / H, 1e-12);
    EXPECT_NEAR(editor->mYTo, 1.0, 1e-12);
    EXPECT_NEAR(editor->GetZoomerY()->GetPosition(), 0.0, 1e-12) << "ZoomerY counts from the top";

    // Scrolling left by a quarter of the plot, then releasing.
    const double from = editor->mXFrom, size = XSize();
    Inject(ZpSystemEvent::kLeftDown, p.left + W / 2, p.top + 10,
           kZpModifierAlt | kZpModifierCtrl | kZpModifierLeftButton);
    Inject(ZpSystemEvent::kMouseMove, p.left + W / 2 + W / 4, p.top + 10,
           kZpModifierAlt | kZpModifierCtrl | kZpModifierLeftButton);
    Inject(ZpSystemEvent::kLeftUp, p.left + W / 2 + W / 4, p.top + 10, kZpModifierAlt | kZpModifierCtrl);
    EXPECT_NEAR(editor->mXFrom, from - size * (W / 4) / W, 1e-9);

    // The keyboard: '1' shows everything again; the arrow keys scroll the zoomed view.
    editor->SetFocus();
    Headless().InjectKey(window.get(), ZpSystemEvent::kKeyDown, '3', 0, u'3');
    Pump();
    EXPECT_NEAR(XSize(), 0.5625, 1e-12);
    const double before = editor->mXFrom;
    Headless().InjectKey(window.get(), ZpSystemEvent::kKeyDown, kZpKeyRight);
    Headless().InjectKey(window.get(), ZpSystemEvent::kKeyUp, kZpKeyRight);
    Pump();
    EXPECT_GT(editor->mXFrom, before) << "Right steps ZoomerX forward";
    Headless().InjectKey(window.get(), ZpSystemEvent::kKeyDown, '1', 0, u'1');
    Pump();
    EXPECT_NEAR(XSize(), 1.0, 1e-12);

    // The wheel zooms at the pointer.
    Inject(ZpSystemEvent::kMouseWheel, p.left + W / 2, p.top + H / 2, 0, 120);
    EXPECT_NEAR(XSize(), 0.5, 1e-12);
    EXPECT_NEAR(YSize(), 0.5, 1e-12);
}

TEST_F(ZpGraphEditorHeadlessTest, PointerReadoutShowsTheValuesBesideThePointer)
{
    MakeEditor(300, 200);
    editor->mXMinimum = 20, editor->mXMaximum = 20000;
    Show();
    const ZpRect& p = editor->GetPlotRect();
    const int32_t x = (p.left + p.right) / 2, y = (p.top + p.bottom) / 2;
    ZpBitmap plain, readout;
    Headless().MovePointer(window->GetPosX() + editor->GetOriginX() + x, window->GetPosY() + editor->GetOriginY() + y);
    Capture(plain);
    editor->SetSetting(ZpGraphEditor::kPointerReadout, true);
    editor->Invalidate();
    Capture(readout);
    const ZpPoint at = editor->GetCursorPosition();
    ASSERT_EQ(at.x - editor->GetOriginX(), x);
    ASSERT_EQ(at.y - editor->GetOriginY(), y);
    // The box lies right of and above the pointer.
    int32_t changed = 0;
    for (int32_t dy = -40; dy < 0; ++dy)
        for (int32_t dx = 10; dx < 80; ++dx)
        {
            const int32_t px = editor->GetOriginX() + x + dx, py = editor->GetOriginY() + y + dy;
            const ZpColor a = plain.GetPixel(px, py), b = readout.GetPixel(px, py);
            changed += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    EXPECT_GT(changed, 200);
    EXPECT_EQ(editor->FormatPoint(0.5, 0.25).ToUTF8String(), "50.0%\n25.0%");
}
