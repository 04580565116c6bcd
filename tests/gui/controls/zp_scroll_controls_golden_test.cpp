// The scrolling and dividing controls drawn by the default pack, each in its states, through the
// window system of the build: both builds must give the goldens under tests/golden/controls.
#include "gui/controls/zp_color_controls.h"
#include "gui/controls/zp_scroll_bar.h"
#include "gui/controls/zp_splitter.h"
#include "gui/controls/zp_tab_set.h"
#include "gui/controls/zp_zoomer.h"
#include "zp_scroll_controls_fixture.h"

namespace {

// A control that fills itself with one colour (the cells of the splitter).
class Swatch : public ZpControl
{
public:
    Swatch(ZpControl* parent, ZpColor color)
        : ZpControl(parent, ZpString())
        , mColor(color)
    {
        SetControlType(int32_t(ZpControlType::kNobackground));
    }
    void DrawContent(ZpDrawer& drawer) override
    {
        const ZpSize size = GetShownSize();
        drawer.FillRectangle(ZpRect(0, 0, size.width - 1, size.height - 1), mColor, ZpColorOp(1));
    }

private:
    ZpColor mColor;
};

class ZpScrollControlsGoldenTest : public ZpScrollControlsTest
{
};

} // namespace

TEST_F(ZpScrollControlsGoldenTest, ScrollBarsZoomersSplitterAndTabSets)
{
    ZpControl* root = MakeWindow(360, 272);
    root->SetControlType(int32_t(ZpControlType::kPanel));
    // Below the window's caption band.
    auto place = [](ZpControl* c, int32_t x, int32_t y, int32_t w, int32_t h) {
        c->SetPosition(x, y + 4);
        c->SetSize(w, h);
    };
    // Scroll bars: at the start, in the middle with a small thumb, disabled.
    auto* h1 = new ZpScrollBar(root, ZpString("h1"), 1, 0, 99, 0, 10, 1);
    place(h1, 8, 8, 140, 12);
    auto* h2 = new ZpScrollBar(root, ZpString("h2"), 1, 0, 999, 500, 10, 1);
    place(h2, 8, 26, 140, 12);
    auto* h3 = new ZpScrollBar(root, ZpString("h3"), 1, 0, 99, 0, 10, 1);
    place(h3, 8, 44, 140, 12);
    h3->ResetRange(false);
    auto* v1 = new ZpScrollBar(root, ZpString("v1"), 0, 0, 99, 60, 30, 1);
    place(v1, 156, 8, 12, 120);
    // Zoomers: full range (zoom-out and default disabled), zoomed in to the minimum.
    auto* z1 = new ZpZoomer(root, ZpString("z1"), 1, 0.0, 1.0, 7, 0.1);
    place(z1, 8, 64, 140, 16);
    auto* z2 = new ZpZoomer(root, ZpString("z2"), 1, 0.0, 1.0, 7, 0.25);
    place(z2, 8, 86, 140, 16);
    z2->SetRange(0.0, 1.0, 0.5, 0.25, false);
    auto* z3 = new ZpZoomer(root, ZpString("z3"), 0, 0.0, 1.0, 7, 0.1);
    place(z3, 176, 8, 16, 120);
    z3->SetRange(0.0, 1.0, 0.2, 0.5, false);
    // A 2 x 2 splitter with its first column bar being dragged.
    auto* s = new ZpSplitter(root, ZpString("split"));
    place(s, 8, 136, 200, 96);
    s->SetGridSize(2, 2);
    // Blue, green, red, alpha: red, green, blue and yellow cells.
    const ZpColor colors[] = {ZpColor(80, 80, 200, 255), ZpColor(80, 160, 80, 255), ZpColor(200, 80, 80, 255),
                              ZpColor(80, 200, 200, 255)};
    for (int32_t i = 0; i < 4; ++i)
        s->SetCell(i % 2, i / 2, new Swatch(s, colors[i]));
    s->SetColumnSize(0, 60.0);
    s->SetColumnSize(1, 140.0);
    // Tab sets: one that scrolls (the third tab selected), one that fits all its tabs.
    auto* t1 = new ZpTabSet(root, ZpString("t1"));
    place(t1, 216, 136, 136, 24);
    auto* t2 = new ZpTabSet(root, ZpString("t2"), true);
    place(t2, 216, 168, 136, 24);
    for (const char* text : {"One", "Two", "Three", "Four"})
    {
        t1->AddTab(ZpContent(ZpString(text)), nullptr, 0);
        if (text[0] != 'F')
            t2->AddTab(ZpContent(ZpString(text)), nullptr, 0);
    }
    t1->SetSelection(ZpStorageRef<int32_t>(2), false);
    t2->SetSelection(ZpStorageRef<int32_t>(1), false);
    Show();
    // The pointer over the fitting set's first tab.
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kMouseMove, t2->GetOriginX() + 10, t2->GetOriginY() + 8));
    ZpBitmap buffer;
    Capture(buffer);
    ZpExpectGoldenIn(buffer, "controls", "scroll_controls");
    const int32_t x = s->GetOriginX() + int32_t(s->GetColumns()[0].size) + 1, y = s->GetOriginY() + 20;
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftDown, x, y));
    Capture(buffer);
    ZpExpectGoldenIn(buffer, "controls", "scroll_controls_dragging");
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftUp, x, y));
    // A scroll bar's thumb held by the pointer: the bar pressed and highlighted.
    const int32_t tx = h2->GetOriginX() + (h2->GetThumbStart() + h2->GetThumbEnd()) / 2, ty = h2->GetOriginY() + 6;
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kMouseMove, tx, ty));
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftDown, tx, ty));
    ASSERT_TRUE(h2->IsDragging());
    Capture(buffer);
    ZpExpectGoldenIn(buffer, "controls", "scroll_controls_thumb_held");
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftUp, tx, ty));
}

TEST_F(ZpScrollControlsGoldenTest, ColourAndVectorPieces)
{
    ZpControl* root = MakeWindow(460, 300);
    root->SetControlType(int32_t(ZpControlType::kPanel));
    auto place = [](ZpControl* c, int32_t x, int32_t y, int32_t w, int32_t h) {
        c->SetPosition(x, y + 4);
        c->SetSize(w, h);
    };
    // The picker in value mode, on an orange of saturation 200 and value 220.
    auto* field = new ZpColorEditorField(root, ZpString("field"));
    place(field, 8, 0, 312, 256);
    field->SetHSV(20, 200, 220);
    field->SetMode(2);
    // Swatches: the shape colour at full and half opacity, an explicit colour with round corners
    // and an inset, and a disabled one.
    const int32_t x = 340;
    auto* full = new ZpColorBox(root, ZpString("full"));
    place(full, x, 0, 48, 24);
    auto* half = new ZpColorBox(root, ZpString("half"));
    place(half, x + 56, 0, 48, 24);
    half->SetStyleColor(1, 128);
    auto* round = new ZpColorBox(root, ZpString("round"));
    place(round, x, 32, 48, 24);
    round->SetColor(ZpColor(40, 160, 230, 255));
    round->SetCornerRadius(6);
    round->SetInset(3);
    auto* disabled = new ZpColorBox(root, ZpString("disabled"));
    place(disabled, x + 56, 32, 48, 24);
    disabled->SetColor(ZpColor(40, 160, 230, 255));
    disabled->SetEnabled(false);
    // Vector editors: pointing down-right (y down), and up-right with y up.
    auto* down = new ZpVector2DEditor(root, ZpString("down"),
                                      ZpStorageRef<ZpVector2DEditor::Vector>(ZpVector2DEditor::Vector{0.6, 0.8}));
    place(down, x, 72, 64, 64);
    auto* up = new ZpVector2DEditor(root, ZpString("up"),
                                    ZpStorageRef<ZpVector2DEditor::Vector>(ZpVector2DEditor::Vector{0.6, 0.8}));
    place(up, x, 144, 64, 64);
    up->SetYUp(true);
    Show();
    ZpBitmap buffer;
    Capture(buffer);
    ZpExpectGoldenIn(buffer, "controls", "colour_and_vector_editors");
}
