// The graph editor: geometry and the value-to-pixel mapping, zooming by wheel, keys and gestures,
// the offer of events to graphs, window state, grid snapping and the XML element.
#include "zp_graph_editor_fixture.h"

#include "graphics/zp_drawer_to_bitmap.h"
#include "graphics/zp_font.h"
#include "gui/graphs/zp_axis_layout.h"
#include "gui/window/zp_style.h"
#include "gui/window/layouts/zp_xml_loader.h"

#include <cmath>
#include <limits>
#include <memory>

TEST_F(ZpGraphEditorTest, SizesAndPlotFollowTheMargins)
{
    MakeEditor(300, 200);
    int32_t w = 0, h = 0;
    editor->GetMinimalSize(w, h);
    // The margins checked below, 41 left, 5 right, 5 top and 17 bottom, plus a plot of 60 by 30:
    // 46 + 60 = 106 and 22 + 30 = 52.
    EXPECT_EQ(w, 106);
    EXPECT_EQ(h, 52);
    editor->GetDefaultSize(w, h);
    // The same margins around a plot of 156 by 156.
    EXPECT_EQ(w, 202);
    EXPECT_EQ(h, 178);
    editor->SetSetting(ZpGraphEditor::kRightLabels, true);
    editor->SetSetting(ZpGraphEditor::kXLabels, false);
    editor->GetMinimalSize(w, h);
    // Right labels widen the right margin from 5 to 41, so 106 + 36 = 142. Without X labels the
    // bottom margin shrinks from 17 to 5, so 52 - 12 = 40.
    EXPECT_EQ(w, 142);
    EXPECT_EQ(h, 40);
    // Both settings go back before the window is shown, since the plot position below is checked
    // against the first set of margins.
    editor->SetSetting(ZpGraphEditor::kRightLabels, false);
    editor->SetSetting(ZpGraphEditor::kXLabels, true);
    Show();
    const ZpRect c = editor->GetClientRect();
    const ZpRect& p = editor->GetPlotRect();
    EXPECT_EQ(p.left, c.left + 41);
    EXPECT_EQ(p.top, c.top + 5);
    EXPECT_EQ(p.right, c.right - 5);
    EXPECT_EQ(p.bottom, c.bottom - 17);
    EXPECT_LT(c.right, 299) << "ZoomerY takes the right edge";
    EXPECT_LT(c.bottom, 199) << "ZoomerX takes the bottom edge";
    EXPECT_EQ(editor->GetFrameRect().left, p.left - 1);
    EXPECT_EQ(editor->GetFrameRect().bottom, p.bottom + 1);
    // The overlay area is not even on all sides: it reaches 2 pixels past the plot at the left and
    // bottom, but up to the client edge at the top and right.
    EXPECT_EQ(editor->GetOverlayRect().left, p.left - 2);
    EXPECT_EQ(editor->GetOverlayRect().top, c.top);
    EXPECT_EQ(editor->GetOverlayRect().right, c.right);
    EXPECT_EQ(editor->GetOverlayRect().bottom, p.bottom + 2);
}

// A label strip is as wide as its widest label needs (41 pixels at least), so "silence" or
// "-100000.0%" is never cut off at the plot.
TEST_F(ZpGraphEditorTest, LabelStripsTakeTheWidthOfTheirWidestLabel)
{
    MakeEditor(300, 200);
    std::unique_ptr<ZpDrawerToZpBitmap> drawer = editor->GetStyle().CreateDrawer(nullptr, *editor);
    ZpFont* font = drawer->GetStdFont(3);
    ASSERT_NE(font, nullptr);
    // Asks the editor anew at every call, so changes to the range or the renderer show in the
    // result.
    const auto leftMargin = [&] {
        int32_t l = 0, t = 0, r = 0, b = 0;
        editor->GetMargins(l, t, r, b);
        return l;
    };
    EXPECT_EQ(leftMargin(), 41) << "0.0% to 100.0% fit the usual strip";
    editor->mYMinimum = -1000.0;
    editor->mYMaximum = 1000.0;
    const ZpString widest = editor->FormatY(-1000.0);
    // Makes sure that this label really exceeds the minimum strip; otherwise the next check would
    // not show that the strip grows.
    EXPECT_GT(font->GetTextWidth(widest) + 3, 41) << widest.ToUTF8String();
    EXPECT_EQ(leftMargin(), font->GetTextWidth(widest) + 3) << widest.ToUTF8String();
    // The editor keeps a plain pointer to this local object, so it has to be cleared before the
    // test returns; the fixture's editor outlives it.
    ZpAxisRendererVolumedB volume(0);
    editor->mYAxisRenderer = &volume;
    // At least, not exactly: "silence" is just one of the labels the strip has to hold.
    EXPECT_GE(leftMargin(), font->GetTextWidth(ZpString("silence")) + 3);
    Show();
    // The renderer's labels, the widest among them, lie inside the strip.
    const ZpRect c = editor->GetClientRect();
    // Counts the pixel columns from the client's left edge up to 4 before the plot, both included.
    // That is the left margin less 3, the same 3 pixels that are added to the text width above.
    const int32_t strip = editor->GetPlotRect().left - 4 - c.left + 1;
    for (const char* text : {"silence", "-120 dB", "0 dB"})
        EXPECT_LE(font->GetTextWidth(ZpString(text)), strip) << text;
    // Clears the pointer while volume still exists.
    editor->mYAxisRenderer = nullptr;
}

TEST_F(ZpGraphEditorTest, PixelsAndFractionsMapBothWays)
{
    MakeEditor(300, 200);
    Show();
    const ZpRect& p = editor->GetPlotRect();
    const double L = p.left, R = p.right, T = p.top, B = p.bottom;
    struct Case
    {
        double xFrom, xTo, yFrom, yTo;
        double px, py;
        double fx, fy;
    };
    // In the last row the view is 0.5 wide and starts at 0.25, so a quarter of the plot is 0.25 +
    // 0.25 * 0.5 = 0.375. Pixel rows grow downwards, so B belongs to the low end of the Y view.
    const Case cases[] = {
        {0, 1, 0, 1, L, B, 0, 1 - 1},
        {0, 1, 0, 1, R, T, 1, 1},
        {0, 1, 0, 1, (L + R) / 2, (T + B) / 2, 0.5, 0.5},
        {0.25, 0.75, 0.5, 1, L, B, 0.25, 0.5},
        {0.25, 0.75, 0.5, 1, R, T, 0.75, 1},
        {0.25, 0.75, 0.5, 1, L + (R - L) / 4, B - (B - T) / 4, 0.375, 0.625},
    };
    for (const Case& c : cases)
    {
        // The view is set directly in the fields, without the zoomers, because the mapping reads
        // nothing else that changes between the cases.
        editor->mXFrom = c.xFrom, editor->mXTo = c.xTo, editor->mYFrom = c.yFrom, editor->mYTo = c.yTo;
        EXPECT_NEAR(editor->XFromPixel(c.px), c.fx, 1e-12) << c.px;
        EXPECT_NEAR(editor->YFromPixel(c.py), c.fy, 1e-12) << c.py;
    }
    // Fraction to pixel as graphs draw: (R - L + 1) pixels per view, truncated.
    editor->mXFrom = 0, editor->mXTo = 1, editor->mYFrom = 0, editor->mYTo = 1;
    // This span is one pixel more than the R - L used from pixel to fraction, so the two
    // directions are not exact inverses: pixel R gives 1.0, but 1.0 gives R + 1.
    const double W = R - L + 1, H = B - T + 1;
    EXPECT_EQ(editor->PixelFromX(0.0), p.left);
    EXPECT_EQ(editor->PixelFromX(0.5), int32_t(L + std::trunc(0.5 * W)));
    EXPECT_EQ(editor->PixelFromX(1.0), p.right + 1) << "the end of the axis is one past the last pixel";
    EXPECT_EQ(editor->PixelFromY(0.0), p.bottom);
    // B - H is T - 1, one row above the plot, the counterpart of the column past the right end.
    EXPECT_EQ(editor->PixelFromY(1.0), int32_t(B - H));
    editor->mXFrom = 0.5, editor->mXTo = 0.75;
    // 0.625 lies halfway through the view from 0.5 to 0.75: 0.125 / 0.25 of the span, cut to whole
    // pixels.
    EXPECT_EQ(editor->PixelFromX(0.625), int32_t(L + std::trunc(0.125 * W / 0.25)));
    // Values of the range.
    editor->mXMinimum = 20, editor->mXMaximum = 120;
    // (45 - 20) / (120 - 20) = 0.25.
    EXPECT_DOUBLE_EQ(editor->XToFraction(45), 0.25);
    EXPECT_DOUBLE_EQ(editor->XFromFraction(0.25), 45);
}

TEST_F(ZpGraphEditorTest, DigitKeysAndTheWheelZoom)
{
    MakeEditor(300, 200);
    Show();
    struct Case
    {
        char16_t key;
        double size;
    };
    // Digit n shows 0.75 to the power n - 1 of the axis, and 0 counts as 10: '5' gives 0.75^4 =
    // 0.31640625, '0' gives 0.75^9. The keys are mixed in order to show that the size does not
    // depend on the view before.
    for (const Case& c : {Case{u'1', 1.0}, Case{u'5', 0.31640625}, Case{u'0', 0.075084686279296875}, Case{u'2', 0.75},
                          Case{u'9', 0.1001129150390625}})
    {
        Character(c.key);
        EXPECT_NEAR(XSize(), c.size, 1e-12) << char(c.key);
        EXPECT_NEAR(YSize(), c.size, 1e-12) << char(c.key);
    }
    Character(u'1');
    const ZpRect& p = editor->GetPlotRect();
    // A wheel delta of -60 gives 0 notches: zoom in, about the point under the pointer.
    const int32_t x = p.left + (p.right - p.left) / 4;
    // Read before zooming, because the same pixel stands for another fraction once the view
    // changes.
    const double at = editor->XFromPixel(x);
    Mouse(ZpSystemEvent::kMouseWheel, x, (p.top + p.bottom) / 2, 0, -60);
    EXPECT_NEAR(XSize(), 0.5, 1e-12);
    EXPECT_NEAR(YSize(), 0.5, 1e-12);
    EXPECT_NEAR(editor->XFromPixel(x), at, 1e-9) << "the point stays under the pointer";
    // A full notch of -120 zooms out and doubles the view from 0.5 back to 1.0.
    Mouse(ZpSystemEvent::kMouseWheel, x, (p.top + p.bottom) / 2, 0, -120);
    EXPECT_NEAR(XSize(), 1.0, 1e-12);
    // Never narrower than 1e-8 of the axis.
    for (int i = 0; i < 40; ++i)
        Mouse(ZpSystemEvent::kMouseWheel, x, p.top + 3, 0, 120);
    // Halving 40 times would give about 9e-13. The limit takes hold at the 27th step, where 2^-27
    // is about 7.5e-9.
    EXPECT_NEAR(XSize(), 1e-8, 1e-15);
    EXPECT_GE(editor->mXFrom, 0.0);
    EXPECT_LE(editor->mXTo, 1.0);
}

TEST_F(ZpGraphEditorTest, AltDragZoomsToTheRectangleAndAltCtrlDragScrolls)
{
    MakeEditor(300, 200);
    Show();
    const ZpRect& p = editor->GetPlotRect();
    const int32_t W = p.right - p.left, H = p.bottom - p.top;
    // The drag runs from the upper left to the lower right: y1 is the higher point on screen and
    // so the larger value, which is why mYFrom is compared with fy2 and mYTo with fy1.
    const int32_t x1 = p.left + W / 4, x2 = p.left + W / 2, y1 = p.bottom - H / 2, y2 = p.bottom - H / 4;
    // The fractions are taken before the gesture, as it changes the view they are computed from.
    const double fx1 = editor->XFromPixel(x1), fx2 = editor->XFromPixel(x2);
    const double fy1 = editor->YFromPixel(y1), fy2 = editor->YFromPixel(y2);
    Mouse(ZpSystemEvent::kLeftDown, x1, y1, kZpModifierAlt | kZpModifierLeftButton);
    EXPECT_TRUE(editor->HasSetting(ZpGraphEditor::kZoomRectangle));
    EXPECT_EQ(editor->GetCursor(x1, y1), int32_t(ZpStdCursor::kCross));
    Mouse(ZpSystemEvent::kMouseMove, x2, y2, kZpModifierAlt | kZpModifierLeftButton);
    // The release no longer carries the left button flag, but Alt is still held.
    Mouse(ZpSystemEvent::kLeftUp, x2, y2, kZpModifierAlt);
    EXPECT_FALSE(editor->HasSetting(ZpGraphEditor::kZoomRectangle));
    EXPECT_NEAR(editor->mXFrom, fx1, 1e-12);
    EXPECT_NEAR(editor->mXTo, fx2, 1e-12);
    EXPECT_NEAR(editor->mYFrom, fy2, 1e-12) << "the lower corner";
    EXPECT_NEAR(editor->mYTo, fy1, 1e-12);

    // Scrolling: dragging right by a quarter of the plot moves the view left by a quarter of it.
    const double from = editor->mXFrom, size = XSize(), yFrom = editor->mYFrom;
    Mouse(ZpSystemEvent::kLeftDown, x2, y1, kZpModifierAlt | kZpModifierCtrl | kZpModifierLeftButton);
    EXPECT_TRUE(editor->HasSetting(ZpGraphEditor::kScrollDrag));
    EXPECT_EQ(editor->GetCursor(x2, y1), int32_t(ZpStdCursor::kMove));
    Mouse(ZpSystemEvent::kMouseMove, x2 + W / 4, y1 - H / 4, kZpModifierAlt | kZpModifierCtrl | kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kLeftUp, x2 + W / 4, y1 - H / 4, kZpModifierAlt | kZpModifierCtrl);
    EXPECT_FALSE(editor->HasSetting(ZpGraphEditor::kScrollDrag));
    // W / 4 is an integer division, repeated here so that the expected shift matches the pixels
    // really dragged. The view starts near 0.25 with a size near 0.25 and ends near 0.19, clear of
    // the axis end at 0.
    EXPECT_NEAR(editor->mXFrom, from - size * (W / 4) / W, 1e-9);
    EXPECT_NEAR(XSize(), size, 1e-12);
    EXPECT_NEAR(editor->mYFrom, yFrom - YSize() * (H / 4) / H, 1e-9) << "dragging up shows lower values";
}

TEST_F(ZpGraphEditorTest, ZeroRectanglesAndSingleAxisZoomLeaveTheViewAlone)
{
    MakeEditor(300, 200);
    Show();
    const ZpRect& p = editor->GetPlotRect();
    const int32_t x = (p.left + p.right) / 2, y = (p.top + p.bottom) / 2;
    // Zero width.
    Mouse(ZpSystemEvent::kLeftDown, x, p.top + 10, kZpModifierAlt | kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kMouseMove, x, p.bottom - 10, kZpModifierAlt | kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kLeftUp, x, p.bottom - 10, kZpModifierAlt);
    // The rectangle has a height, yet Y stays too: being empty on one axis cancels the zoom on
    // both.
    EXPECT_DOUBLE_EQ(XSize(), 1.0);
    EXPECT_DOUBLE_EQ(YSize(), 1.0);
    // Outside the plot no gesture starts.
    Mouse(ZpSystemEvent::kLeftDown, p.left - 3, y, kZpModifierAlt | kZpModifierLeftButton);
    EXPECT_FALSE(editor->HasSetting(ZpGraphEditor::kZoomRectangle));
    Mouse(ZpSystemEvent::kLeftUp, p.left - 3, y, kZpModifierAlt);

    // Only X zoom: no Alt gestures, while the wheel and the digits still zoom X.
    editor->SetSetting(ZpGraphEditor::kYZoom, false);
    // The layout is redone after the setting changes, so that the check of ZoomerY and the clicks
    // below meet the new state.
    editor->Relayout();
    Pump();
    EXPECT_FALSE(editor->GetZoomerY()->IsVisible());
    Mouse(ZpSystemEvent::kLeftDown, p.left + 10, p.top + 10, kZpModifierAlt | kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kMouseMove, x, y, kZpModifierAlt | kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kLeftUp, x, y, kZpModifierAlt);
    EXPECT_DOUBLE_EQ(XSize(), 1.0);
    Mouse(ZpSystemEvent::kRightDoubleClick, x, y, kZpModifierAlt);
    EXPECT_DOUBLE_EQ(XSize(), 1.0) << "Alt double clicks need both zooms";
    Mouse(ZpSystemEvent::kMouseWheel, x, y, 0, 120);
    EXPECT_NEAR(XSize(), 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(YSize(), 1.0);
    // X goes to 0.75^4 although it stood at 0.5, and Y still ignores the key.
    Character(u'5');
    EXPECT_NEAR(XSize(), 0.31640625, 1e-12);
    EXPECT_DOUBLE_EQ(YSize(), 1.0);
}

TEST_F(ZpGraphEditorTest, AltDoubleClicksZoomAtThePoint)
{
    MakeEditor(300, 200);
    Show();
    const ZpRect& p = editor->GetPlotRect();
    const int32_t x = p.left + 30, y = p.bottom - 30;
    // A right double click halves the view on both axes; the left one below doubles it again.
    Mouse(ZpSystemEvent::kRightDoubleClick, x, y, kZpModifierAlt);
    Mouse(ZpSystemEvent::kRightUp, x, y, kZpModifierAlt);
    EXPECT_NEAR(XSize(), 0.5, 1e-12);
    EXPECT_NEAR(YSize(), 0.5, 1e-12);
    Mouse(ZpSystemEvent::kLeftDoubleClick, x, y, kZpModifierAlt);
    Mouse(ZpSystemEvent::kLeftUp, x, y, kZpModifierAlt);
    EXPECT_NEAR(XSize(), 1.0, 1e-12);
}

TEST_F(ZpGraphEditorTest, GraphsSeeEventsInListOrderAndTheFirstTakesTheRanges)
{
    MakeEditor(300, 200);
    std::vector<int32_t> log;
    // The three graphs write to one log, so it shows the order between them as well as who was
    // asked.
    ZpRecordingGraph a(1, &log), b(2, &log), c(3, &log);
    a.range[0] = -5, a.range[1] = 5, a.range[2] = 20, a.range[3] = 20000;
    b.range[0] = 100, b.range[1] = 200;
    editor->AddGraph(&a, true);
    editor->AddGraph(&b, true);
    editor->AddGraph(&c, false);
    // b is added with the same argument, yet its 100 to 200 does not replace the range that a
    // gave.
    EXPECT_EQ(editor->mXMinimum, -5);
    EXPECT_EQ(editor->mXMaximum, 5);
    EXPECT_EQ(editor->mYMinimum, 20);
    EXPECT_EQ(editor->mYMaximum, 20000);
    Show();
    EXPECT_GT(a.viewChanges, 0);
    const ZpRect& p = editor->GetPlotRect();
    const int32_t x = (p.left + p.right) / 2, y = (p.top + p.bottom) / 2;
    // A nonzero answer ends the offering. a answers 0, so the event passes on to b and stops
    // there.
    b.answer = 1;
    Mouse(ZpSystemEvent::kLeftDown, x, y, kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kLeftUp, x, y);
    EXPECT_EQ(log, (std::vector<int32_t>{1, 2, 1, 2})) << "b hides the events from c";
    // A hidden or disabled graph gets nothing.
    log.clear();
    // b still answers 1, but while hidden it is not asked and so no longer keeps events from c.
    b.SetFlag(ZpGraph::kVisible, false);
    a.SetFlag(ZpGraph::kEnabled, false);
    Mouse(ZpSystemEvent::kLeftDown, x, y, kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kLeftUp, x, y);
    EXPECT_EQ(log, (std::vector<int32_t>{3, 3}));
    // A handled wheel does not zoom.
    c.answer = 1;
    // The other two graphs are out of play, so c's answer alone keeps the editor from zooming.
    Mouse(ZpSystemEvent::kMouseWheel, x, y, 0, 120);
    EXPECT_DOUBLE_EQ(XSize(), 1.0);
}

TEST_F(ZpGraphEditorTest, RangesThatAreNotFiniteOrEmptyFallBackToTheUnitRange)
{
    MakeEditor(300, 200);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ZpRecordingGraph a(1, nullptr);
    // X has an end that is no number, Y has two equal ends. Both would spoil the mapping, which
    // divides by the width of the range.
    a.range[0] = nan, a.range[1] = 1, a.range[2] = 3, a.range[3] = 3;
    editor->AddGraph(&a, true);
    EXPECT_EQ(editor->mXMinimum, 0.0);
    EXPECT_EQ(editor->mXMaximum, 1.0);
    // Both ends are replaced together, so the 3 that a gave is gone from either end.
    EXPECT_EQ(editor->mYMinimum, 0.0);
    EXPECT_EQ(editor->mYMaximum, 1.0);
    EXPECT_TRUE(std::isfinite(editor->XToFraction(0.5)));
}

TEST_F(ZpGraphEditorTest, TheFirstGraphAddedIsPaintedOnTop)
{
    MakeEditor(200, 150);
    ZpRecordingGraph red(1, nullptr), blue(2, nullptr), top(3, nullptr);
    // The colour's arguments run blue, green, red, alpha, so this one is red and the next one
    // blue.
    red.fill = ZpColor(0, 0, 255, 255);
    blue.fill = ZpColor(255, 0, 0, 255);
    editor->AddGraph(&red, false);
    // Both graphs fill the whole plot, so the pixel shows whichever was painted last: red,
    // although it was added first.
    editor->AddGraph(&blue, false);
    Show();
    ZpBitmap buffer;
    Capture(buffer);
    const ZpRect& p = editor->GetPlotRect();
    const int32_t x = editor->GetOriginX() + p.left + 10, y = editor->GetOriginY() + p.top + 10;
    EXPECT_EQ(buffer.GetPixel(x, y).r, 255);
    EXPECT_EQ(buffer.GetPixel(x, y).b, 0);
    // A top-layer graph goes above both.
    blue.SetFlag(ZpGraph::kTopLayer, true);
    editor->Invalidate();
    Capture(buffer);
    EXPECT_EQ(buffer.GetPixel(x, y).b, 255);
}

TEST_F(ZpGraphEditorTest, WindowStateHasOneItemPerGraph)
{
    MakeEditor(300, 200);
    ZpRecordingGraph a(1, nullptr), b(2, nullptr), c(3, nullptr);
    // a and c have no state and return false when asked to save.
    b.state = "two";
    editor->AddGraph(&a, false);
    editor->AddGraph(&b, false);
    editor->AddGraph(&c, false);
    Show();
    ZpXmlItem state(ZpString("state"));
    editor->SaveState(state);
    // Items are written even for graphs that saved nothing, so the number in a name keeps matching
    // the graph's place in the list.
    for (const char* name : {"graph0", "graph1", "graph2"})
        EXPECT_NE(state.FindSubItem(ZpString(name)), nullptr) << name;
    EXPECT_EQ(state.FindSubItem(ZpString("graph1"))->GetAttribute(ZpString("v"), ZpString()).ToUTF8String(), "two");
    ZpXmlItem partial(ZpString("state"));
    partial.AddSubItem(ZpString("graph1"))->SetAttribute(ZpString("v"), ZpString("back"));
    editor->LoadState(partial);
    // "-" is the initial value of loaded. A call with an item lacking the attribute would have
    // left an empty string, so this shows that LoadState was not called.
    EXPECT_EQ(a.loaded, "-") << "no item: untouched";
    EXPECT_EQ(b.loaded, "back");
    EXPECT_EQ(c.loaded, "-");
}

namespace {

class GridLabels : public ZpAxisRendererList
{
public:
    // Puts labels at chosen positions, so the grid lines are known in advance; the label text
    // plays no part in the checks.
    explicit GridLabels(std::initializer_list<double> positions)
    {
        for (double p : positions)
            AddLabel(p, ZpString("|"));
    }
};

} // namespace

TEST_F(ZpGraphEditorTest, SnappingGoesToTheNearestGridLineOfTheLastPaint)
{
    MakeEditor(300, 200);
    EXPECT_DOUBLE_EQ(editor->SnapX(0.6), 0.6) << "no grid yet";
    GridLabels labels({0.0, 0.3, 1.0});
    // A plain pointer to a local object again, cleared at the end of the test.
    editor->mXAxisRenderer = &labels;
    Show();
    ZpBitmap buffer;
    Capture(buffer);
    // Painting takes in just the inner label at 0.3. The ends 0 and 1 join when SnapX runs, which
    // is why the count below is 3.
    ASSERT_EQ(editor->GetXGridValues().GetCount(), 1);
    struct Case
    {
        double in, out;
    };
    // 0.15 and 0.65 lie halfway between two lines and go to the upper one. Values off the axis go
    // to the nearer end, so -2 gives 0 and 7 gives 1.
    for (const Case& c : {Case{0.6, 0.3}, Case{0.9, 1.0}, Case{0.65, 1.0}, Case{0.1, 0.0}, Case{0.15, 0.3},
                          Case{-2.0, 0.0}, Case{7.0, 1.0}})
        EXPECT_DOUBLE_EQ(editor->SnapX(c.in), c.out) << c.in;
    EXPECT_EQ(editor->GetXGridValues().GetCount(), 3) << "0 and 1 added once";
    EXPECT_DOUBLE_EQ(editor->SnapY(0.37), 0.37) << "no Y renderer: the Y grid stays empty";
    // A view of 0.1 or less falls back to the regular grid, which snaps nowhere.
    editor->GetZoomerX()->SetZoom(0.05, true);
    Pump();
    // The grid is rebuilt by painting, so a capture has to come between the zoom and the checks.
    Capture(buffer);
    EXPECT_EQ(editor->GetXGridValues().GetCount(), 0);
    EXPECT_DOUBLE_EQ(editor->SnapX(0.6), 0.6);
    editor->mXAxisRenderer = nullptr;
}

TEST_F(ZpGraphEditorTest, XmlCreatesAnEditorWithDefaultSettings)
{
    ZpControl* root = MakeWindow(300, 240);
    ZpXmlItem item(ZpString("panel"));
    // The loader picks the control by this element name, and its id becomes the control's name.
    // This relies on the registration in the fixture's SetUp.
    ZpXmlItem* e = item.AddSubItem(ZpString("grapheditor"));
    e->SetAttribute(ZpString("id"), ZpString("curve"));
    ZpControl::LoadChildren(root, item, false);
    ASSERT_EQ(root->GetChildCount(), 1);
    // The cast gives null for a control of another type, so the next check also proves the type.
    auto* created = dynamic_cast<ZpGraphEditor*>(root->GetChild(0));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetName().ToUTF8String(), "curve");
    EXPECT_EQ(created->GetGraphCount(), 0);
    EXPECT_TRUE(created->HasSetting(ZpGraphEditor::kXZoom));
    EXPECT_TRUE(created->HasSetting(ZpGraphEditor::kLeftLabels));
    EXPECT_FALSE(created->HasSetting(ZpGraphEditor::kRightLabels));
    EXPECT_EQ(created->GetZoomerX()->GetName().ToUTF8String(), "ZoomerX");
    EXPECT_EQ(created->GetZoomerY()->GetName().ToUTF8String(), "ZoomerY");
}

namespace {

// A fixed style colour for the colour rules.
class OneColorDrawer : public ZpDrawer
{
public:
    explicit OneColorDrawer(ZpColor c)
        : mColor(c)
    {
    }
    // Gives the same colour for whatever index is asked and notes the index, so a test can check
    // both.
    void GetStdColor(ZpColor& color, int32_t index) override
    {
        color = mColor;
        lastIndex = index;
    }
    // Stays -1 until a style colour is requested.
    int32_t lastIndex = -1;

private:
    ZpColor mColor;
};

} // namespace

TEST_F(ZpGraphEditorTest, GraphColoursScaleTheAlphaByTheOpacity)
{
    MakeEditor(200, 150);
    struct Case
    {
        ZpColor own;
        float opacity;
        ZpColor style;
        ZpColor expected;
    };
    const ZpColor shape(10, 20, 30, 200);
    // An own colour with alpha 0 counts as unset and the style colour is used. Alpha is multiplied
    // by the opacity and cut: 255 * 0.5 = 127.5 gives 127. Opacity above 1 acts as 1, zero or less
    // leaves an alpha of 1, and NaN acts as full opacity.
    const Case cases[] = {
        {ZpColor(0, 0, 0, 0), 1.0f, shape, ZpColor(10, 20, 30, 200)},
        {ZpColor(0, 0, 0, 0), 0.5f, shape, ZpColor(10, 20, 30, 100)},
        {ZpColor(1, 2, 3, 255), 0.5f, shape, ZpColor(1, 2, 3, 127)},
        {ZpColor(1, 2, 3, 255), 3.0f, shape, ZpColor(1, 2, 3, 255)},
        {ZpColor(1, 2, 3, 255), 0.0f, shape, ZpColor(1, 2, 3, 1)},
        {ZpColor(1, 2, 3, 255), -1.0f, shape, ZpColor(1, 2, 3, 1)},
        {ZpColor(0, 0, 0, 0), std::numeric_limits<float>::quiet_NaN(), shape, ZpColor(10, 20, 30, 200)},
    };
    for (const Case& c : cases)
    {
        ZpRecordingGraph graph(1, nullptr);
        graph.mOwnColor = c.own;
        graph.mOpacity = c.opacity;
        graph.mColorIndex = 6;
        OneColorDrawer drawer(c.style);
        const ZpColor got = graph.GetColor(*editor, drawer);
        EXPECT_EQ(got.b, c.expected.b) << c.opacity;
        EXPECT_EQ(got.g, c.expected.g) << c.opacity;
        EXPECT_EQ(got.r, c.expected.r) << c.opacity;
        EXPECT_EQ(got.a, c.expected.a) << c.opacity;
        // With an own colour set, the index is not checked, since the style colour has no part in
        // the result.
        if (c.own.a == 0)
        {
            EXPECT_EQ(drawer.lastIndex, 6);
        }
    }
}

TEST_F(ZpGraphEditorTest, OverlayGraphsPaintThroughTheirOwnPainterInEditorCoordinates)
{
    MakeEditor(200, 150);
    ZpRecordingGraph overlay(1, nullptr);
    overlay.SetFlag(ZpGraph::kOverlay, true);
    overlay.fill = ZpColor(0, 255, 0, 255);
    editor->AddGraph(&overlay, false);
    // The overlay flag is set before the graph is added, and the painter exists from then on,
    // before the window is shown.
    ASSERT_NE(overlay.GetOverlayPainter(), nullptr);
    EXPECT_EQ(overlay.GetOverlayPainter()->GetParent(), editor);
    Show();
    const ZpRect& o = editor->GetOverlayRect();
    // The painter covers the overlay area, which starts left of and above the plot, so its own
    // origin differs from the editor's.
    EXPECT_EQ(overlay.GetOverlayPainter()->GetPosX(), o.left);
    EXPECT_EQ(overlay.GetOverlayPainter()->GetPosY(), o.top);
    EXPECT_EQ(overlay.GetOverlayPainter()->GetWidth(), int32_t(o.GetWidth()));
    ZpBitmap buffer;
    Capture(buffer);
    // The graph fills the plot rectangle: the painter's drawer keeps the editor's coordinates.
    const ZpRect& p = editor->GetPlotRect();
    const int32_t ox = editor->GetOriginX(), oy = editor->GetOriginY();
    // The two opposite corners, both inside the plot, prove that the fill is not shifted by the
    // painter's offset.
    EXPECT_EQ(buffer.GetPixel(ox + p.left, oy + p.top).g, 255);
    EXPECT_EQ(buffer.GetPixel(ox + p.right, oy + p.bottom).g, 255);
    // This pixel lies within the painter, which starts at p.left - 2, but outside the plot, so the
    // green stops where the graph's rectangle does.
    EXPECT_NE(buffer.GetPixel(ox + p.left - 1, oy + p.top).g, 255) << "nothing left of the plot";
    // Another thread may ask for a repaint of the painter alone.
    overlay.GetOverlayPainter()->RequestRepaint();
}
