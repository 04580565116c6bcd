// The pull-point graph on the headless window system: hit tests, point and width drags, the wheel,
// double and right clicks through the window's dispatch, its XML as untrusted input, and goldens.
#include "zp_graph_editor_fixture.h"

#include "gui/graphs/zp_pull_point_graph.h"
#include "gui/styles/zp_style_golden.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace {

using ZpTestPullPointGraph = ZpPullPointGraph<ZpPullPointList<ZpPullPoint>>;

// Shared set-up for the tests below. MakeGraph must run before X, Y, Drag or Pointer mean
// anything, since it creates the editor, sets the ranges and does the first paint. The graph is a
// member handed to the editor by address, and tests reach its points directly through P to set or
// read values behind the gestures.
class ZpPullPointGraphTest : public ZpGraphEditorTest
{
protected:
    // Each notification appends the point's index, so a vector's size counts the events and its
    // contents show their order. Tests clear a vector when they need to count from zero.
    struct Log : ZpEventTarget
    {
        void OnChange(const ZpOnItemParams<int>& p) { changes.push_back(p.item); }
        void OnRightClick(const ZpOnItemParams<int>& p) { rightClicks.push_back(p.item); }
        std::vector<int> changes, rightClicks;
    };

    // An editor of 300 x 200 over x 0..100, y -10..10 with the points (x, y, width, enabled).
    void MakeGraph(std::initializer_list<ZpPullPoint> points)
    {
        MakeEditor(300, 200);
        graph.mXMinimum = 0.0, graph.mXMaximum = 100.0;
        graph.mYMinimum = -10.0, graph.mYMaximum = 10.0;
        // The list's elements are const and end with the call, so each point is copied to the heap
        // before the graph takes it.
        for (const ZpPullPoint& p : points)
            graph.Add(new ZpPullPoint(p));
        graph.mPointChangeEvent.Connect(&log, &Log::OnChange);
        graph.mPointRightClickEvent.Connect(&log, &Log::OnRightClick);
        editor->AddGraph(&graph, true);
        Show();
        Paint();
    }
    void Paint()
    {
        // The picture is thrown away; the capture is made for the painting it causes.
        ZpBitmap buffer;
        Capture(buffer);
    }
    ZpPullPoint& P(int32_t i) { return *graph[i]; }
    // The cast cuts off the fraction, so a press can land up to a pixel away from the point's
    // exact place. Expected values of free drags are therefore computed back from the integer
    // pixel, not from the point's old value.
    int32_t X(double x) const { return int32_t(graph.XToPixel(x)); }
    int32_t Y(double y) const { return int32_t(graph.YToPixel(y)); }
    // Presses, moves in n steps and releases. The product is formed before the division, so the
    // last step lands exactly on the target even when n does not divide the distance: -25 pixels
    // in 3 steps gives offsets -8, -16, -25. The release carries the modifiers without the button
    // flag.
    void Drag(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t modifiers = 0, int32_t n = 4)
    {
        Mouse(ZpSystemEvent::kLeftDown, x1, y1, uint8_t(modifiers | kZpModifierLeftButton));
        for (int32_t i = 1; i <= n; ++i)
            Mouse(ZpSystemEvent::kMouseMove, x1 + (x2 - x1) * i / n, y1 + (y2 - y1) * i / n,
                  uint8_t(modifiers | kZpModifierLeftButton));
        Mouse(ZpSystemEvent::kLeftUp, x2, y2, modifiers);
    }
    // Where the headless system pointer is, in editor coordinates.
    ZpPoint Pointer()
    {
        const ZpPoint p = ws->GetCursorPosInWindow(window.get());
        return ZpPoint{p.x - editor->GetOriginX(), p.y - editor->GetOriginY()};
    }

    ZpTestPullPointGraph graph;
    Log log;
};

ZpPullPoint Pt(double x, double y, double width = 0.5, bool enabled = true)
{
    ZpPullPoint p;
    p.x = x, p.y = y, p.width = width, p.enabled = enabled;
    return p;
}

} // namespace

TEST_F(ZpPullPointGraphTest, EmptyListPaintsNothingAndHandlesOnlyTheRelease)
{
    MakeGraph({});
    graph.mOwnColor = ZpColor(0, 0, 255, 255);
    ZpBitmap with, without;
    editor->Invalidate();
    Capture(with);
    // The same scene is captured with the graph shown and hidden, so a differing pixel can only
    // come from the graph itself.
    graph.SetFlag(ZpGraph::kVisible, false);
    editor->Invalidate();
    Capture(without);
    graph.SetFlag(ZpGraph::kVisible, true);
    int32_t differences = 0;
    for (int32_t y = 0; y < with.GetHeight(); ++y)
        for (int32_t x = 0; x < with.GetWidth(); ++x)
            differences += with.GetPixel(x, y).r != without.GetPixel(x, y).r;
    EXPECT_EQ(differences, 0);

    // The events go straight to OnEvent to get at its return value. That bypasses the Mouse
    // helper, so the editor's origin has to be added here.
    const int32_t cx = editor->GetOriginX() + 150, cy = editor->GetOriginY() + 100;
    struct Case
    {
        int32_t type, handled;
    } cases[] = {{ZpSystemEvent::kLeftDown, 0},   {ZpSystemEvent::kMouseMove, 0}, {ZpSystemEvent::kLeftDoubleClick, 0},
                 {ZpSystemEvent::kMouseWheel, 0}, {ZpSystemEvent::kRightDown, 1}, {ZpSystemEvent::kLeftUp, 1}};
    for (const Case& c : cases)
    {
        ZpSystemEvent event = ZpMouseEvent(c.type, cx, cy, 120);
        EXPECT_EQ(graph.OnEvent(*editor, event), c.handled) << c.type;
    }
    // Lets anything the release may have posted arrive before the log is checked for being empty.
    Pump();
    EXPECT_TRUE(log.changes.empty());
}

TEST_F(ZpPullPointGraphTest, ViewHitTestsAndCursors)
{
    // Points 0 and 1 share a spot, 0 disabled; 2 and 3 share another, both disabled.
    MakeGraph({Pt(50, 0, 0.5, false), Pt(50, 0), Pt(20, 5, 0.5, false), Pt(20, 5, 0.5, false)});
    const ZpRect& p = editor->GetPlotRect();
    // The ends of the ranges fall on the plot's edges. Y is flipped, because pixel rows grow
    // downward while values grow upward.
    EXPECT_DOUBLE_EQ(graph.XToPixel(0.0), p.left);
    EXPECT_DOUBLE_EQ(graph.XToPixel(100.0), p.right);
    EXPECT_DOUBLE_EQ(graph.YToPixel(-10.0), p.bottom);
    EXPECT_DOUBLE_EQ(graph.YToPixel(10.0), p.top);
    EXPECT_NEAR(graph.PixelToY(graph.YToPixel(3.7)), 3.7, 1e-12);
    EXPECT_EQ(graph.GetHitRadius(), 5) << "the numbered disc";

    EXPECT_EQ(graph.HitPoint(*editor, X(50), Y(0)), 1) << "the enabled one wins";
    // The radius holds for each axis separately: 5 right and 5 up is about 7.07 pixels away and
    // still hits, while 6 along one axis misses. The hit area is a square, not a disc.
    EXPECT_EQ(graph.HitPoint(*editor, X(50) + 5, Y(0) - 5), 1);
    EXPECT_EQ(graph.HitPoint(*editor, X(50) + 6, Y(0)), -1);
    EXPECT_EQ(graph.HitPoint(*editor, X(20), Y(5)), 3) << "the last of the disabled ones";
    // The handle zone reaches 50 pixels past the marker, whatever the width; disabled points have none.
    EXPECT_EQ(graph.HitWidthHandle(*editor, X(50) + 55, Y(0), false), 1);
    // 55 is the hit radius of 5 plus the 50 pixels of the zone, on either side of the marker; 5
    // pixels off vertically still counts.
    EXPECT_EQ(graph.HitWidthHandle(*editor, X(50) - 55, Y(0) + 5, false), 1);
    EXPECT_EQ(graph.HitWidthHandle(*editor, X(50) + 56, Y(0), false), -1);
    EXPECT_EQ(graph.HitWidthHandle(*editor, X(20) + 20, Y(5), false), -1);

    struct Case
    {
        // The cases are the marker, the handle zone, the place where a disabled point's handle
        // would be, and an empty spot. The last two give the same cursor, as there is nothing to
        // grab at either.
        int32_t x, y, cursor;
    } cases[] = {{X(50), Y(0), 9}, {X(50) + 30, Y(0), 12}, {X(20) + 20, Y(5), 0}, {X(80), Y(-8), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(graph.GetCursor(*editor, c.x, c.y, 0), c.cursor) << c.x << "," << c.y;
}

TEST_F(ZpPullPointGraphTest, PointDragsByModifier)
{
    const uint8_t ctrl = kZpModifierCtrl, shift = kZpModifierShift, alt = kZpModifierAlt;
    struct Case
    {
        // Shift holds x, Alt holds y, and Ctrl combines with both. For Ctrl alone, 40 pixels right
        // of a range of 100 add 40 * 0.05 = 2, and 30 pixels up of a range of 20 add 30 * 0.01 =
        // 0.3, so the point ends at (52, 0.3).
        uint8_t modifiers;
        int32_t dx, dy;
        double x, y; // expected, NaN: the pointer's value
    } cases[] = {
        {0, 40, -30, NAN, NAN},
        {shift, 40, -30, 50.0, NAN},
        {alt, 40, -30, NAN, 0.0},
        // Ctrl: 0.0005 of the range per pixel from where the point was.
        {ctrl, 40, -30, 50.0 + 40 * 0.05, 30 * 0.01},
        {uint8_t(ctrl | shift), 40, -30, 50.0, 30 * 0.01},
        {uint8_t(ctrl | alt), 40, -30, 50.0 + 40 * 0.05, 0.0},
    };
    MakeGraph({Pt(50, 0)});
    // Alt + press would start the editor's zoom rectangle.
    editor->SetSetting(ZpGraphEditor::kYZoom, false);
    for (const Case& c : cases)
    {
        // Each case starts from the same place, as the previous drag has moved the point.
        P(0).x = 50.0, P(0).y = 0.0;
        Paint();
        const int32_t x1 = X(50), y1 = Y(0);
        log.changes.clear();
        Drag(x1, y1, x1 + c.dx, y1 + c.dy, c.modifiers);
        // NaN never equals itself, so the marker in the table has to be recognised with isnan.
        const double ex = std::isnan(c.x) ? graph.PixelToX(x1 + c.dx) : c.x;
        const double ey = std::isnan(c.y) ? graph.PixelToY(y1 + c.dy) : c.y;
        EXPECT_NEAR(P(0).x, ex, 1e-9) << int(c.modifiers);
        EXPECT_NEAR(P(0).y, ey, 1e-9) << int(c.modifiers);
        EXPECT_EQ(log.changes, std::vector<int>{0}) << "once, at the release";
    }
    // Past the plot's edge the point stops at the range.
    Paint();
    // 400 pixels is more than the editor's width or height, so the target lies outside it. Left
    // ends at the x minimum, and up ends at the y maximum.
    Drag(X(P(0).x), Y(P(0).y), X(P(0).x) - 400, Y(P(0).y) - 400);
    EXPECT_DOUBLE_EQ(P(0).x, 0.0);
    EXPECT_DOUBLE_EQ(P(0).y, 10.0);

    // Continuous notification: one change per step; a press on a disabled point drags it.
    graph.SetFlag(ZpPullPointGraphBase::kContinuousNotify, true);
    P(0).enabled = false;
    P(0).x = 50.0, P(0).y = 0.0;
    Paint();
    log.changes.clear();
    Mouse(ZpSystemEvent::kLeftDown, X(50), Y(0), kZpModifierLeftButton);
    // Four moves, at 3, 6, 9 and 12 pixels, give four entries before any release; the press itself
    // adds none.
    for (int32_t x = X(50) + 3; x <= X(50) + 12; x += 3)
        Mouse(ZpSystemEvent::kMouseMove, x, Y(0), kZpModifierLeftButton);
    EXPECT_EQ(log.changes, (std::vector<int>{0, 0, 0, 0}));
    Mouse(ZpSystemEvent::kMouseMove, X(60), Y(0), kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kLeftUp, X(60), Y(0));
    EXPECT_NEAR(P(0).x, graph.PixelToX(X(60)), 1e-9);
}

TEST_F(ZpPullPointGraphTest, WidthDragsKeepThePointerAndStopAtTheLimits)
{
    MakeGraph({Pt(50, 0, 0.5), Pt(20, 5, 0.5, false)});
    // 30 pixels is beyond the marker's radius of 5 but inside the handle zone, so the press takes
    // the width and not the point.
    const int32_t x = X(50) + 30, y = Y(0);
    // Right of the point: moving away widens, 0.005 per pixel (Ctrl 0.0005); the pointer goes back.
    Mouse(ZpSystemEvent::kLeftDown, x, y, kZpModifierLeftButton);
    EXPECT_EQ(graph.GetDraggedWidth(), 0);
    EXPECT_EQ(graph.GetCursor(*editor, x, y, 0), 13);
    Mouse(ZpSystemEvent::kMouseMove, x + 10, y, kZpModifierLeftButton);
    EXPECT_NEAR(P(0).width, 0.55, 1e-12);
    // Because the pointer returns to the press position, the next move is measured from there
    // again. The second event at x + 10 therefore counts as 10 more pixels and, with Ctrl, adds
    // 0.005.
    EXPECT_EQ(Pointer().x, x);
    EXPECT_EQ(Pointer().y, y);
    Mouse(ZpSystemEvent::kMouseMove, x + 10, y, uint8_t(kZpModifierLeftButton | kZpModifierCtrl));
    EXPECT_NEAR(P(0).width, 0.555, 1e-12);
    // 400 pixels would add 2.0, so the width stops at 1. The three moves together produce one
    // change, at the release.
    Mouse(ZpSystemEvent::kMouseMove, x + 400, y, kZpModifierLeftButton);
    EXPECT_DOUBLE_EQ(P(0).width, 1.0);
    Mouse(ZpSystemEvent::kLeftUp, x, y);
    EXPECT_EQ(log.changes, std::vector<int>{0});

    // Left of the point: moving right (toward it) narrows, down to 0.
    const int32_t lx = X(50) - 30;
    Mouse(ZpSystemEvent::kLeftDown, lx, y, kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kMouseMove, lx + 20, y, kZpModifierLeftButton);
    EXPECT_NEAR(P(0).width, 0.9, 1e-12);
    // 250 pixels would take off 1.25 from a width of 0.9, so it stops at 0.
    Mouse(ZpSystemEvent::kMouseMove, lx + 250, y, kZpModifierLeftButton);
    EXPECT_DOUBLE_EQ(P(0).width, 0.0);
    Mouse(ZpSystemEvent::kLeftUp, lx, y);

    // A disabled point offers no handle, but the wheel over it changes its width.
    Mouse(ZpSystemEvent::kLeftDown, X(20) + 20, Y(5), kZpModifierLeftButton);
    EXPECT_EQ(graph.GetDraggedWidth(), -1);
    Mouse(ZpSystemEvent::kLeftUp, X(20) + 20, Y(5));
    log.changes.clear();
    // Two notches of 120 add 0.05, that is 0.025 each; with Ctrl a notch counts 0.0005.
    Mouse(ZpSystemEvent::kMouseWheel, X(20), Y(5), 0, 240);
    EXPECT_NEAR(P(1).width, 0.55, 1e-12);
    Mouse(ZpSystemEvent::kMouseWheel, X(20), Y(5), kZpModifierCtrl, -120);
    EXPECT_NEAR(P(1).width, 0.5495, 1e-12);
    // No release follows a wheel step: each one is told at once, in either notification mode.
    EXPECT_EQ(log.changes, (std::vector<int>{1, 1}));
    graph.SetFlag(ZpPullPointGraphBase::kContinuousNotify, true);
    // Thirty notches in one event would add 0.75 to 0.5495. The width stops at 1, and the event is
    // still told once.
    Mouse(ZpSystemEvent::kMouseWheel, X(20), Y(5), 0, 120 * 30);
    EXPECT_DOUBLE_EQ(P(1).width, 1.0);
    EXPECT_EQ(log.changes, (std::vector<int>{1, 1, 1}));
}

TEST_F(ZpPullPointGraphTest, ClicksActiveIndexAndHelp)
{
    MakeGraph({Pt(50, 0), Pt(20, 5)});
    // A double click switches the point and always posts.
    Mouse(ZpSystemEvent::kLeftDoubleClick, X(20), Y(5), kZpModifierLeftButton);
    EXPECT_FALSE(P(1).enabled);
    EXPECT_EQ(log.changes, std::vector<int>{1});
    Mouse(ZpSystemEvent::kLeftUp, X(20), Y(5));
    Mouse(ZpSystemEvent::kLeftDoubleClick, X(20), Y(5), kZpModifierLeftButton);
    EXPECT_TRUE(P(1).enabled);

    // Right press and release on one point; on two points nothing.
    Mouse(ZpSystemEvent::kRightDown, X(50), Y(0), kZpModifierRightButton);
    // The release is 2 pixels away, which is within the hit radius and so still on the same point.
    Mouse(ZpSystemEvent::kRightUp, X(50) + 2, Y(0));
    EXPECT_EQ(log.rightClicks, std::vector<int>{0});
    Mouse(ZpSystemEvent::kRightDown, X(50), Y(0), kZpModifierRightButton);
    Mouse(ZpSystemEvent::kRightUp, X(20), Y(5));
    EXPECT_EQ(log.rightClicks, std::vector<int>{0});

    // The active index follows the press; its release posts even when nothing moved.
    int32_t active = -1;
    // The graph writes through this pointer: the pressed point's index during the press, and -1
    // after the release.
    graph.mActiveIndex = &active;
    log.changes.clear();
    Mouse(ZpSystemEvent::kLeftDown, X(50), Y(0), kZpModifierLeftButton);
    EXPECT_EQ(active, 0);
    Mouse(ZpSystemEvent::kLeftUp, X(50), Y(0));
    EXPECT_EQ(active, -1);
    EXPECT_EQ(log.changes, std::vector<int>{0});

    ZpXmlItem help(ZpString("help"));
    graph.AddHelp(help);
    ZpXmlItem::Iterator it(&help, ZpString("controlitem"));
    int32_t lines = 0;
    while (ZpXmlItem* item = it.Next())
        lines += item->GetValue().IsEmpty() ? 0 : 1;
    EXPECT_EQ(lines, 3);
}

TEST_F(ZpPullPointGraphTest, DocumentsAreUntrustedInput)
{
    ZpTestPullPointGraph g;
    g.mXMinimum = 0.0, g.mXMaximum = 100.0;
    g.mYMinimum = -10.0, g.mYMaximum = 10.0;
    g.Add(new ZpPullPoint(Pt(25, 2.5, 0.25, false)));
    g.Add(new ZpPullPoint(Pt(75, -4, 1.0)));
    ZpXmlItem stored(ZpString("graph"));
    ASSERT_TRUE(g.SaveState(stored));

    ZpTestPullPointGraph copy;
    // The ranges must be set before loading, because loaded values are clamped to them; the stored
    // y of -4 has to lie inside to survive.
    copy.mXMaximum = 100.0, copy.mYMinimum = -10.0, copy.mYMaximum = 10.0;
    copy.LoadState(stored);
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_DOUBLE_EQ(copy[0]->x, 25.0);
    EXPECT_DOUBLE_EQ(copy[0]->y, 2.5);
    EXPECT_DOUBLE_EQ(copy[0]->width, 0.25);
    EXPECT_FALSE(copy[0]->enabled);
    EXPECT_DOUBLE_EQ(copy[1]->y, -4.0);

    // Out of range is clamped, non-finite numbers are refused, the point count is capped.
    ZpXmlItem bad(ZpString("graph"));
    struct Row
    {
        // The texts go into the document as they stand, and the expected numbers are what remains
        // after reading and clamping. In the first row 250 becomes 100, -1e300 becomes -10 and 7
        // becomes 1. The text 1e999 first becomes the largest double and is then clamped to 100.
        const char *x, *y, *width;
        double ex, ey, ew;
    } rows[] = {
        {"250", "-1e300", "7", 100.0, -10.0, 1.0},
        // Texts that give no number read as 0; an overflow as the largest double.
        {"nan", "inf", "-inf", 0.0, 0.0, 0.0},
        {"1e999", "-nan", "nan", 100.0, 0.0, 0.0},
        {"", "3", "0.5", 0.0, 3.0, 0.5},
    };
    for (const Row& r : rows)
    {
        ZpXmlItem* p = bad.AddSubItem(ZpString("point"));
        // A row with an empty x text gets no x attribute at all, which also covers a missing
        // attribute.
        if (*r.x != 0)
            p->SetAttribute(ZpString("x"), ZpString(r.x));
        p->SetAttribute(ZpString("y"), ZpString(r.y));
        p->SetAttribute(ZpString("width"), ZpString(r.width));
    }
    for (int32_t i = 0; i < 1000; ++i)
        bad.AddSubItem(ZpString("point"));
    ZpTestPullPointGraph loaded;
    loaded.mXMaximum = 100.0, loaded.mYMinimum = -10.0, loaded.mYMaximum = 10.0;
    // The starting value 0.5 differs from every expected value of the first three rows, so a field
    // the in-place load skipped would show.
    for (int32_t i = 0; i < 3; ++i)
    {
        auto* p = new ZpPullPoint;
        p->x = p->y = p->width = 0.5;
        loaded.Add(p);
    }
    ZpXmlSerializer inPlace(false, &bad);
    loaded.SerializeInPlace(inPlace);
    ASSERT_EQ(loaded.GetCount(), 3) << "in place never changes the count";
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_DOUBLE_EQ(loaded[i]->x, rows[i].ex) << i;
        EXPECT_DOUBLE_EQ(loaded[i]->y, rows[i].ey) << i;
        EXPECT_DOUBLE_EQ(loaded[i]->width, rows[i].ew) << i;
    }
    // Unlike the in-place load, this takes the count from the document: 1004 points are offered,
    // and the result stops at the cap.
    loaded.LoadState(bad);
    EXPECT_EQ(loaded.GetCount(), kZpMaximumPullPoints);
    for (int32_t i = 0; i < loaded.GetCount(); ++i)
    {
        ASSERT_TRUE(std::isfinite(loaded[i]->x) && std::isfinite(loaded[i]->y) && std::isfinite(loaded[i]->width));
        ASSERT_TRUE(loaded[i]->x >= 0.0 && loaded[i]->x <= 100.0) << i;
        ASSERT_TRUE(loaded[i]->y >= -10.0 && loaded[i]->y <= 10.0) << i;
    }
    // Index 3 is the fourth row, which the in-place load could not reach with three points.
    EXPECT_DOUBLE_EQ(loaded[3]->y, 3.0);

    // Validation also mends values set directly.
    loaded[0]->x = std::numeric_limits<double>::quiet_NaN();
    // An infinity set directly is clamped to the upper limit, whereas the text "inf" above reads
    // as 0.
    loaded[0]->width = std::numeric_limits<double>::infinity();
    loaded.Validate();
    EXPECT_DOUBLE_EQ(loaded[0]->x, 0.0);
    EXPECT_DOUBLE_EQ(loaded[0]->width, 1.0);
}

TEST_F(ZpPullPointGraphTest, PointsWidthsAndADragMatchTheGolden)
{
    MakeGraph({Pt(30, 4, 0.2), Pt(55, -3, 1.0), Pt(80, 6, 0.0, false), Pt(8, -9, 0.6)});
    graph.mOwnColor = ZpColor(40, 120, 255, 255);
    Paint();
    editor->Invalidate();
    ZpBitmap buffer;
    Capture(buffer);
    ZpExpectGoldenIn(buffer, "graphs", "pull_point_graph");

    // A width drag in progress shows its percentage beside the pointer.
    Mouse(ZpSystemEvent::kLeftDown, X(55) + 40, Y(-3), kZpModifierLeftButton);
    // Moving 20 pixels back toward the point takes 0.1 off the width of 1.0. The capture comes
    // before the release, while the drag is still in progress.
    Mouse(ZpSystemEvent::kMouseMove, X(55) + 20, Y(-3), kZpModifierLeftButton);
    editor->Invalidate();
    Capture(buffer);
    ZpExpectGoldenIn(buffer, "graphs", "pull_point_width_drag");
    Mouse(ZpSystemEvent::kLeftUp, X(55) + 40, Y(-3));
}

// One script of gestures through the window's dispatch; after each step the points as text. The log
// is stored once and every build (natively and under Wine) must give the same one.
TEST_F(ZpPullPointGraphTest, GestureScriptGivesTheStoredLog)
{
    MakeGraph({Pt(30, 4, 0.2), Pt(60, -2, 0.5)});
    std::string text;
    // Painting and pumping first lets the step settle before it is written down. The log is not
    // cleared in this test, so the counts add up from step to step.
    const auto note = [&](const char* step) {
        Paint();
        Pump();
        char line[96];
        std::snprintf(line, sizeof line, "%s: %d changes, %d right,", step, int(log.changes.size()),
                      int(log.rightClicks.size()));
        text += line;
        for (int32_t i = 0; i < graph.GetCount(); ++i)
        {
            // Fixed decimals keep differences in the last bits of a double out of the text, unless
            // a value sits right at a rounding edge.
            std::snprintf(line, sizeof line, " (%.6f %.6f %.4f %d)", P(i).x, P(i).y, P(i).width, int(P(i).enabled));
            text += line;
        }
        const ZpPoint p = Pointer();
        std::snprintf(line, sizeof line, " pointer %d %d\n", int(p.x), int(p.y));
        text += line;
    };
    const uint8_t ctrl = kZpModifierCtrl, shift = kZpModifierShift;
    // Only width drags move the system pointer.
    ws->SetCursorPosInWindow(window.get(), ZpPoint{editor->GetOriginX(), editor->GetOriginY()});
    Drag(X(30), Y(4), X(45), Y(0));
    note("drag");
    // Ctrl moves relative to the point's old place: 20 pixels each way add 1.0 to x and 0.2 to y.
    Drag(X(P(0).x), Y(P(0).y), X(P(0).x) + 20, Y(P(0).y) - 20, ctrl, 5);
    note("fine drag");
    // Shift keeps x at 60 although the drag aims at 70, and y ends near 3. The later steps find
    // the point at X(60), Y(3) for that reason.
    Drag(X(60), Y(-2), X(70), Y(3), shift);
    note("vertical drag");
    // The pointer is put on the press position first, since a width drag returns it there and its
    // place is part of the log.
    ws->SetCursorPosInWindow(window.get(), ZpPoint{editor->GetOriginX() + X(60) - 35, editor->GetOriginY() + Y(3)});
    Drag(X(60) - 35, Y(3), X(60) - 60, Y(3), 0, 3);
    note("width drag");
    Mouse(ZpSystemEvent::kMouseWheel, X(60), Y(3), 0, -360);
    Mouse(ZpSystemEvent::kLeftDown, X(60), Y(3), kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kLeftUp, X(60), Y(3));
    note("wheel");
    Mouse(ZpSystemEvent::kLeftDoubleClick, X(P(0).x), Y(P(0).y), kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kLeftUp, X(P(0).x), Y(P(0).y));
    Mouse(ZpSystemEvent::kRightDown, X(60), Y(3), kZpModifierRightButton);
    Mouse(ZpSystemEvent::kRightUp, X(60), Y(3));
    note("switch and right click");

    const std::string path = ZpTestEnv("ZP_TEST_DATA", ".") + "/graphs/pull_point_script.trace";
    // In this mode the file is rewritten and the test ends without comparing anything.
    if (ZpTestEnv("ZP_UPDATE_GOLDEN", "0") == "1")
    {
        // Binary mode on both sides keeps line ends as written, so Windows builds produce and read
        // the same bytes.
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    // If the file cannot be opened, the stored text stays empty and the comparison fails.
    std::ifstream expected(path, std::ios::binary);
    std::stringstream stored;
    stored << expected.rdbuf();
    EXPECT_EQ(text, stored.str());
}
