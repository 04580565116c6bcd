// The envelope graph on the headless window system: what it paints, its hit tests and cursors,
// and the editing gestures driven by synthetic event scripts.
#include "zp_graph_editor_fixture.h"

#include "core/zp_library.h"
#include "gui/graphs/zp_envelope_graph.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class ZpEnvelopeGraphTest : public ZpGraphEditorTest
{
protected:
    struct Counter : ZpEventTarget
    {
        void OnNotify(const ZpOnNotifyParams&) { ++count; }
        int32_t count = 0;
    };

    // An editor of 300 x 200 showing the points (x, y pairs), painted once.
    void MakeGraph(std::initializer_list<double> xy)
    {
        MakeEditor(300, 200);
        ZpEnvelope& e = *graph.GetEnvelope();
        for (auto it = xy.begin(); it != xy.end(); it += 2)
            e.AddPoint(*it, *(it + 1));
        graph.mChangeEvent.Connect(&changes, &Counter::OnNotify);
        graph.mMenuHandler = [this](ZpGraphEditor&, ZpEnvelopeGraph&, int32_t, int32_t,
                                    std::vector<ZpEnvelopePoint*>& targets, bool offerInsert) {
            menuTargets = targets;
            menuInsert = offerInsert;
            ++menus;
        };
        editor->AddGraph(&graph, true);
        Show();
        Paint();
    }
    void Paint()
    {
        ZpBitmap buffer;
        Capture(buffer);
    }
    ZpEnvelope& E() { return *graph.GetEnvelope(); }
    // Truncated control pixel of a value, as the hit tests see it.
    int32_t X(double x) const { return int32_t(graph.XToPixel(x)); }
    int32_t Y(double y) const { return int32_t(graph.YToPixel(y)); }
    void Key(uint32_t key, uint8_t modifiers)
    {
        ZpSystemEvent event = ZpKeyEvent(ZpSystemEvent::kKeyUp, key);
        event.modifiers = modifiers;
        graph.OnEvent(*editor, event);
        Pump();
    }
    // A left drag from (x1, y1) to (x2, y2) in n steps.
    void Drag(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t modifiers = 0, int32_t n = 4)
    {
        Mouse(ZpSystemEvent::kLeftDown, x1, y1, uint8_t(modifiers | kZpModifierLeftButton));
        for (int32_t i = 1; i <= n; ++i)
            Mouse(ZpSystemEvent::kMouseMove, x1 + (x2 - x1) * i / n, y1 + (y2 - y1) * i / n,
                  uint8_t(modifiers | kZpModifierLeftButton));
        Mouse(ZpSystemEvent::kLeftUp, x2, y2, modifiers);
    }

    // A right press and release (the release reaches the editor only after its press).
    void RightClick(int32_t x, int32_t y, uint8_t modifiers = 0)
    {
        Mouse(ZpSystemEvent::kRightDown, x, y, uint8_t(modifiers | kZpModifierRightButton));
        Mouse(ZpSystemEvent::kRightUp, x, y, modifiers);
    }

    ZpEnvelopeGraph graph;
    Counter changes;
    std::vector<ZpEnvelopePoint*> menuTargets;
    bool menuInsert = false;
    int32_t menus = 0;
};

} // namespace

TEST_F(ZpEnvelopeGraphTest, NewGraphAndEmptyEnvelope)
{
    EXPECT_EQ(graph.GetFlags(), 0x0F63u);
    MakeGraph({});
    graph.mOwnColor = ZpColor(255, 0, 0, 255);
    editor->Invalidate();
    ZpBitmap with, without;
    Capture(with);
    graph.SetFlag(ZpGraph::kVisible, false);
    editor->Invalidate();
    Capture(without);
    int32_t differences = 0;
    for (int32_t y = 0; y < with.GetHeight(); ++y)
        for (int32_t x = 0; x < with.GetWidth(); ++x)
            differences += with.GetPixel(x, y).r != without.GetPixel(x, y).r;
    EXPECT_EQ(differences, 0) << "no points: not even the fill";
}

TEST_F(ZpEnvelopeGraphTest, ViewTransformAndHitTests)
{
    MakeGraph({0.1, 0.2, 0.5, 0.8, 0.9, 0.4});
    const ZpRect& p = editor->GetPlotRect();
    EXPECT_DOUBLE_EQ(graph.XToPixel(0.0), p.left);
    EXPECT_DOUBLE_EQ(graph.XToPixel(1.0), p.right);
    EXPECT_DOUBLE_EQ(graph.YToPixel(0.0), p.bottom);
    EXPECT_DOUBLE_EQ(graph.YToPixel(1.0), p.top);
    EXPECT_NEAR(graph.PixelToX(*editor, graph.XToPixel(0.37), false), 0.37, 1e-12);

    EXPECT_EQ(graph.HitPoint(*editor, X(0.5) + 5, Y(0.8) - 5), 1);
    EXPECT_EQ(graph.HitPoint(*editor, X(0.5) + 6, Y(0.8)), -1);
    // Mode 2 (the default type) draws a handle on the curve at the segment's middle.
    double hx = 0, hy = 0;
    graph.GetCurvatureHandle(0, hx, hy);
    EXPECT_DOUBLE_EQ(hx, 0.3);
    EXPECT_NEAR(hy, 0.5, 1e-9) << "a straight segment";
    EXPECT_EQ(graph.HitCurvatureHandle(*editor, X(0.3) + 4, Y(0.5)), 0);
    EXPECT_EQ(graph.HitLine(*editor, X(0.7), Y(0.6)), 1);
    EXPECT_EQ(graph.HitLine(*editor, X(0.95), Y(0.4)), -1) << "right of the last point";
    EXPECT_EQ(graph.HitLine(*editor, X(0.05), Y(0.2)), -1) << "left of the first point";
    bool left = false;
    EXPECT_EQ(graph.HitSmoothingHandle(*editor, X(0.9) - 8, Y(0.4), &left), 2);
    EXPECT_TRUE(left);

    // A vertical step: the handle sits midway between the levels.
    ZpEnvelope step(0, 1, 0, 1);
    step.AddPoint(0.5, 0.0).Type = kZpEnvelopeMode1;
    step.AddPoint(0.500001, 1.0);
    ZpEnvelopeComputer computer(step);
    ZpEnvelopeGraph::ComputeCurvatureHandle(step, computer, 0, hx, hy);
    EXPECT_DOUBLE_EQ(hx, 0.5);
    EXPECT_DOUBLE_EQ(hy, 0.5);

    struct Case
    {
        int32_t x, y, cursor;
    } cases[] = {{X(0.5), Y(0.8), 9}, {X(0.3), Y(0.5), 4}, {X(0.8), Y(0.5), 11}, {X(0.5), Y(0.1), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(graph.GetCursor(*editor, c.x, c.y, 0), c.cursor) << c.x << "," << c.y;
    E()[1].flags |= kZpPointLocked;
    EXPECT_NE(graph.GetCursor(*editor, X(0.5), Y(0.8), 0), 9) << "a locked point is not movable";
}

TEST_F(ZpEnvelopeGraphTest, DraggingPointsSelectionsAndLockedPoints)
{
    MakeGraph({0.1, 0.2, 0.5, 0.5, 0.9, 0.4});
    // An unselected point moves alone to the pointer.
    Drag(X(0.5), Y(0.5), X(0.6), Y(0.7));
    EXPECT_NEAR(E()[1].x, graph.PixelToX(*editor, X(0.6), false), 1e-12);
    EXPECT_NEAR(E()[1].y, graph.PixelToY(*editor, Y(0.7), false), 1e-12);
    EXPECT_DOUBLE_EQ(E()[0].x, 0.1);
    EXPECT_GT(changes.count, 0);
    EXPECT_FALSE(graph.HasFlag(ZpEnvelopeGraph::kDragging));

    // Two selected points move together.
    E()[0].flags |= kZpPointSelected;
    E()[1].flags |= kZpPointSelected;
    Paint();
    const double x0 = E()[0].x, x1 = E()[1].x;
    Drag(X(x1), Y(E()[1].y), X(x1) + 20, Y(E()[1].y));
    EXPECT_NEAR(E()[1].x - x1, E()[0].x - x0, 1e-9);
    EXPECT_GT(E()[0].x - x0, 0.05);
    EXPECT_DOUBLE_EQ(E()[2].x, 0.9);

    // Shift: fine movement, 0.0001 of the range per pixel.
    E().DeselectAll();
    Paint();
    const double before = E()[2].x;
    Drag(X(0.9), Y(0.4), X(0.9) - 10, Y(0.4), kZpModifierShift, 10);
    EXPECT_NEAR(E()[2].x, before - 10 * 0.0001, 1e-9);

    // A locked point starts a rectangle selection instead.
    E()[2].flags |= kZpPointLocked;
    Paint();
    const double lockedX = E()[2].x;
    Mouse(ZpSystemEvent::kLeftDown, X(lockedX) + 3, Y(0.4) - 3, kZpModifierLeftButton);
    EXPECT_EQ(graph.GetDragMode(), ZpEnvelopeGraph::kDragRectangle);
    Mouse(ZpSystemEvent::kMouseMove, X(lockedX) - 30, Y(0.4) + 20, kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kLeftUp, X(lockedX) - 30, Y(0.4) + 20);
    EXPECT_DOUBLE_EQ(E()[2].x, lockedX);
    EXPECT_EQ(E().CountSelected(), 1) << "the locked point lay in the rectangle";
    EXPECT_NE(E()[2].flags & kZpPointSelected, 0);
}

TEST_F(ZpEnvelopeGraphTest, CurvatureLineAndSmoothingDrags)
{
    MakeGraph({0.1, 0.2, 0.5, 0.6, 0.9, 0.2});
    // Dragging the handle of a rising mode-2 segment upwards lowers c by 0.005 a pixel.
    Drag(X(0.3), Y(0.4), X(0.3), Y(0.4) - 20);
    EXPECT_NEAR(E()[0].c, -20 * 0.005, 1e-9);
    Paint();
    // A line drag with Ctrl moves both end points by 0.0001 of the Y range a pixel.
    const double a = E()[1].y, b = E()[2].y;
    const int32_t lx = X(0.8);
    const int32_t ly = Y(E().GetValueAt(graph.PixelToX(*editor, lx, false)));
    ASSERT_EQ(graph.HitLine(*editor, lx, ly), 1);
    Mouse(ZpSystemEvent::kLeftDown, lx, ly, kZpModifierLeftButton);
    EXPECT_EQ(graph.GetDragMode(), ZpEnvelopeGraph::kDragLine);
    Mouse(ZpSystemEvent::kMouseMove, lx, ly - 10, kZpModifierLeftButton | kZpModifierCtrl);
    Mouse(ZpSystemEvent::kLeftUp, lx, ly - 10);
    EXPECT_NEAR(E()[1].y - a, 10 * 0.0001, 1e-9);
    EXPECT_NEAR(E()[2].y - b, 10 * 0.0001, 1e-9);
    Paint();
    // The right part of the last point's bar: share of the way to its bound.
    double left = 0, right = 0;
    E().GetSmoothingBounds(1, &left, &right);
    const int32_t sx = X(0.5) + 7;
    Mouse(ZpSystemEvent::kLeftDown, sx, Y(E()[1].y), kZpModifierLeftButton);
    EXPECT_EQ(graph.GetDragMode(), ZpEnvelopeGraph::kDragSmoothRight);
    const int32_t tx = X(0.5 + (right - 0.5) * 0.5);
    Mouse(ZpSystemEvent::kMouseMove, tx, Y(E()[1].y), kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kLeftUp, tx, Y(E()[1].y));
    const double share = (graph.PixelToX(*editor, tx, false) - 0.5) / (right - 0.5);
    EXPECT_NEAR(E()[1].SmoothX2, share, 1e-9);
    EXPECT_NEAR(E()[1].SmoothX1, share, 1e-9) << "lock sides";
}

TEST_F(ZpEnvelopeGraphTest, DoubleClicksInsertRemoveAndClear)
{
    MakeGraph({0.1, 0.2, 0.9, 0.4});
    E()[0].flags |= kZpPointLockX;
    E()[0].SmoothX1 = E()[0].SmoothX2 = 0.5;
    Paint();
    // Empty space: a new point that the following moves drag.
    Mouse(ZpSystemEvent::kLeftDoubleClick, X(0.5), Y(0.8), kZpModifierLeftButton);
    ASSERT_EQ(E().GetCount(), 3);
    EXPECT_EQ(graph.GetDragMode(), ZpEnvelopeGraph::kDragPoint);
    Mouse(ZpSystemEvent::kMouseMove, X(0.6), Y(0.9), kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kLeftUp, X(0.6), Y(0.9));
    EXPECT_NEAR(E()[1].x, graph.PixelToX(*editor, X(0.6), false), 1e-12);
    Paint();
    // On a free point: removed.
    Mouse(ZpSystemEvent::kLeftDoubleClick, X(E()[1].x), Y(E()[1].y), kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kLeftUp, X(0.6), Y(0.9));
    EXPECT_EQ(E().GetCount(), 2);
    Paint();
    // On an X-locked point: its smoothing is cleared.
    Mouse(ZpSystemEvent::kLeftDoubleClick, X(0.1), Y(0.2), kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kLeftUp, X(0.1), Y(0.2));
    EXPECT_EQ(E().GetCount(), 2);
    EXPECT_EQ(E()[0].SmoothX1, 0.0);
    EXPECT_EQ(E()[0].SmoothX2, 0.0);
    // At the minimum point count a free point is not removed.
    graph.mMinimumPoints = 2;
    E()[1].SmoothX1 = 0.3;
    Mouse(ZpSystemEvent::kLeftDoubleClick, X(0.9), Y(0.4), kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kLeftUp, X(0.9), Y(0.4));
    EXPECT_EQ(E().GetCount(), 2);
    EXPECT_EQ(E()[1].SmoothX1, 0.0);
}

TEST_F(ZpEnvelopeGraphTest, KeysWheelAndColumnRemoval)
{
    MakeGraph({0.1, 0.2, 0.3, 0.5, 0.5, 0.5, 0.9, 0.4});
    const int32_t before = changes.count;
    Key(0x2E, 0);
    EXPECT_EQ(E().GetCount(), 4) << "Delete without a selection";
    Key('A', kZpModifierCtrl);
    EXPECT_EQ(E().CountSelected(), 4);
    EXPECT_EQ(changes.count, before) << "Ctrl+A posts no change";
    // The wheel over a selected point changes every selected bar by 0.05 a notch.
    Mouse(ZpSystemEvent::kMouseWheel, X(0.5), Y(0.5), 0, 240);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(E()[i].SmoothX1, 0.1, 1e-12) << i;
    EXPECT_GT(changes.count, before);
    E()[3].flags &= uint8_t(~kZpPointSelected);
    Key(0x2E, 0);
    EXPECT_EQ(E().GetCount(), 1);
    // Ctrl with a right press removes the free points of four columns, whatever the minimum.
    E().AddPoint(0.5, 0.5);
    E().AddPoint(0.95, 0.5);
    E().Sort();
    graph.mMinimumPoints = 10;
    Paint();
    Mouse(ZpSystemEvent::kRightDown, X(0.5) - 3, Y(0.1), kZpModifierCtrl | kZpModifierRightButton);
    Mouse(ZpSystemEvent::kRightUp, X(0.5) - 3, Y(0.1), kZpModifierCtrl);
    EXPECT_EQ(E().GetCount(), 2);
    EXPECT_EQ(menus, 0);
}

TEST_F(ZpEnvelopeGraphTest, DrawingStrokesMergeStraightRuns)
{
    MakeGraph({});
    // A straight rightward stroke with Ctrl: only its first and its newest point remain.
    const int32_t y = Y(0.5);
    Mouse(ZpSystemEvent::kLeftDown, X(0.2), y, kZpModifierCtrl | kZpModifierLeftButton);
    for (int32_t x = X(0.2) + 10; x <= X(0.6); x += 10)
        Mouse(ZpSystemEvent::kMouseMove, x, y, kZpModifierCtrl | kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kLeftUp, X(0.6), y, kZpModifierCtrl);
    ASSERT_EQ(E().GetCount(), 2);
    EXPECT_NEAR(E()[0].x, graph.PixelToX(*editor, X(0.2), false), 1e-12);
    EXPECT_NEAR(E()[1].x, graph.PixelToX(*editor, X(0.2) + 10 * ((X(0.6) - X(0.2)) / 10), false), 1e-12);
    // A drawing step over a point levels it when X snapping is on, instead of removing it.
    E().SnapToGridX = true;
    Paint();
    Mouse(ZpSystemEvent::kMiddleDown, X(E()[1].x), Y(0.8), kZpModifierMiddleButton);
    Mouse(ZpSystemEvent::kMiddleUp, X(E()[1].x), Y(0.8));
    EXPECT_EQ(E().GetCount(), 2);
    EXPECT_NEAR(E()[1].y, graph.PixelToY(*editor, Y(0.8), false), 1e-12);
}

TEST_F(ZpEnvelopeGraphTest, MenuTargetsByWhatIsUnderThePointer)
{
    MakeGraph({0.1, 0.2, 0.5, 0.8, 0.9, 0.4});
    RightClick(X(0.5), Y(0.2));
    EXPECT_EQ(menuTargets.size(), 3u) << "empty space: every point";
    EXPECT_TRUE(menuInsert);
    RightClick(X(0.5), Y(0.8));
    ASSERT_EQ(menuTargets.size(), 1u);
    EXPECT_EQ(menuTargets[0], &E()[1]);
    EXPECT_FALSE(menuInsert);
    E()[0].flags |= kZpPointSelected;
    E()[1].flags |= kZpPointSelected;
    RightClick(X(0.5), Y(0.8));
    EXPECT_EQ(menuTargets.size(), 2u) << "a point of a multiple selection: the selection";
    EXPECT_FALSE(menuInsert);
    RightClick(X(0.8), Y(0.5));
    EXPECT_EQ(menuTargets.size(), 2u) << "a line: its two end points";
    EXPECT_TRUE(menuInsert);
    EXPECT_EQ(menus, 4);
    RightClick(X(0.5), Y(0.8), kZpModifierShift);
    EXPECT_EQ(menus, 4) << "Shift: no menu";
}

TEST(ZpEnvelopeMenuCommands, DistributeAndRandomizeFromTheSharedSequence)
{
    ZpEnvelope e(0, 1, 0, 1);
    for (double x : {0.0, 0.1, 0.15, 0.9})
        e.AddPoint(x, 1.0);
    std::vector<ZpEnvelopePoint*> targets;
    for (int32_t i = 0; i < e.GetCount(); ++i)
        targets.push_back(&e[i]);
    ZpDistributeEnvelopePoints(targets);
    EXPECT_DOUBLE_EQ(e[0].x, 0.0);
    EXPECT_DOUBLE_EQ(e[1].x, 0.3);
    EXPECT_DOUBLE_EQ(e[2].x, 0.6);
    EXPECT_DOUBLE_EQ(e[3].x, 0.9);

    // The library's process-wide sequence, not a state of its own starting at 0: the draws
    // continue from wherever the seed stands. Expected values: the published constants of the
    // sequence, stepped here by hand from the seed.
    ZpRandomSeed = 12345u;
    uint32_t state = 12345u;
    std::vector<double> expected;
    for (int32_t i = 0; i < 4; ++i)
    {
        state = state * 214013u + 2531011u;
        const int32_t r = int32_t((state >> 16) & 0x7FFF);
        expected.push_back(std::min(1.0, 0.5 + 0.1 * (r - 16383) / 16384.0));
    }
    for (int32_t i = 0; i < 4; ++i)
        e[i].y = 0.5;
    ZpRandomizeEnvelopePoints(e, targets);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(e[i].y, expected[size_t(i)]) << i;
    EXPECT_EQ(ZpRandomSeed, state);
    // At the top of the range the level never leaves it.
    for (int32_t i = 0; i < 4; ++i)
        e[i].y = 1.0;
    for (int32_t round = 0; round < 20; ++round)
    {
        ZpRandomizeEnvelopePoints(e, targets);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_LE(e[i].y, 1.0);
    }
}

TEST_F(ZpEnvelopeGraphTest, GraphWithPointsHandlesAndSelectionMatchesTheGolden)
{
    MakeGraph({0.0, 0.1, 0.25, 0.8, 0.5, 0.3, 0.75, 0.9, 1.0, 0.2});
    graph.mOwnColor = ZpColor(255, 120, 40, 255);
    E()[1].SmoothX1 = E()[1].SmoothX2 = 0.4;
    E()[1].c = 0.5;
    E()[2].flags |= kZpPointSelected;
    E()[3].flags |= kZpPointLocked;
    E()[3].Type = kZpEnvelopeStairs;
    E()[3].c = 0.3;
    editor->Invalidate();
    ZpBitmap buffer;
    Capture(buffer);
    ZpExpectGoldenIn(buffer, "graphs", "envelope_graph");
}

TEST_F(ZpEnvelopeGraphTest, HandleOfAFlatFreeSegmentKeepsFiniteCurvature)
{
    // The handle follows the pointer as a share of the level difference, which is 0 here.
    MakeGraph({0.2, 0.0, 0.8, 0.0});
    E()[0].Type = kZpEnvelopeFree1;
    Paint();
    const int32_t y = Y(0.0);
    ASSERT_EQ(graph.HitCurvatureHandle(*editor, X(0.5), y), 0);
    Drag(X(0.5), y, X(0.6), y);
    EXPECT_TRUE(std::isfinite(E()[0].c));
    EXPECT_TRUE(std::isfinite(E()[0].cx));
    EXPECT_TRUE(std::isfinite(E().GetValueAt(0.5)));
}

TEST_F(ZpEnvelopeGraphTest, PropertiesActionsOnTheTargetsOfARightClick)
{
    MakeGraph({0.1, 0.2, 0.3, 0.9, 0.5, 0.8, 0.9, 0.4});
    E()[0].flags |= kZpPointLockX | kZpPointLockY;
    E()[2].flags |= kZpPointLocked;
    std::unique_ptr<ZpEnvelopeGraphMenuActions> actions;
    int32_t x = 0, y = 0;
    graph.mMenuHandler = [&](ZpGraphEditor& ed, ZpEnvelopeGraph& g, int32_t px, int32_t py,
                             std::vector<ZpEnvelopePoint*>& targets, bool offerInsert) {
        menuTargets = targets;
        x = px, y = py;
        actions = std::make_unique<ZpEnvelopeGraphMenuActions>(ed, g, px, py, menuTargets, offerInsert);
    };
    Paint();
    // Empty space, nothing selected: every point, insert offered.
    RightClick(X(0.7), Y(0.1));
    ASSERT_TRUE(actions);
    EXPECT_EQ(actions->GetCaption().ToUTF8String(), "Properties of all points");
    EXPECT_TRUE(actions->HasInsert());
    EXPECT_TRUE(actions->HasDistribute());
    EXPECT_FALSE(actions->IsLockedInitially()) << "mixed lock states";
    int32_t before = changes.count;
    actions->SetLocked(true);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NE(E()[i].flags & kZpPointLocked, 0) << i;
    actions->SetLocked(false);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(E()[i].flags & kZpPointLocked, 0) << i;
    actions->SetType(kZpEnvelopePulses);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(E()[i].Type, kZpEnvelopePulses) << i;
    Pump();
    EXPECT_EQ(changes.count, before + 3);
    before = changes.count;
    actions->SetDrawingMode(true);
    actions->SetSnapToGridX(true);
    Pump();
    EXPECT_TRUE(E().DrawingMode);
    EXPECT_EQ(changes.count, before) << "envelope-wide boxes post no change";
    actions->SetDrawingMode(false);
    actions->SetSnapToGridX(false);

    // A single point: no insert, no distribute.
    Paint();
    RightClick(X(0.5), Y(0.8));
    EXPECT_EQ(actions->GetCaption().ToUTF8String(), "Point properties");
    EXPECT_FALSE(actions->HasInsert());
    EXPECT_FALSE(actions->HasDistribute());
    // Two selected points.
    E()[1].flags |= kZpPointSelected;
    E()[3].flags |= kZpPointSelected;
    RightClick(X(0.5), Y(0.1));
    EXPECT_EQ(actions->GetCaption().ToUTF8String(), "Properties of 2 points");

    // Limits of insert and clear; clearing keeps the X- and Y-locked targets, removes locked ones.
    E().DeselectAll();
    E()[2].flags |= kZpPointLocked;
    E()[3].flags |= kZpPointLockY;
    RightClick(X(0.7), Y(0.1));
    graph.mMaximumPoints = 4;
    graph.mMinimumPoints = 4;
    EXPECT_FALSE(actions->IsInsertEnabled());
    EXPECT_FALSE(actions->IsClearEnabled());
    graph.mMaximumPoints = 5;
    graph.mMinimumPoints = 0;
    actions->Execute(ZpEnvelopeGraphMenuActions::kResultClear);
    ASSERT_EQ(E().GetCount(), 2);
    EXPECT_DOUBLE_EQ(E()[0].x, 0.1);
    EXPECT_DOUBLE_EQ(E()[1].x, 0.9);
    EXPECT_EQ(menuTargets.size(), 2u);
    // Insert: a point at the position of the request.
    actions->Execute(ZpEnvelopeGraphMenuActions::kResultInsert);
    ASSERT_EQ(E().GetCount(), 3);
    EXPECT_NEAR(E()[1].x, graph.PixelToX(*editor, x, false), 1e-12);
    EXPECT_NEAR(E()[1].y, graph.PixelToY(*editor, y, false), 1e-12);

    // The step sequencer's first use: 8 stairs at the base level over the X range.
    graph.mBaseLevel = 0.25;
    actions->ApplySteps();
    ASSERT_EQ(E().GetCount(), 8);
    for (int32_t i = 0; i < 8; ++i)
    {
        EXPECT_DOUBLE_EQ(E()[i].x, i / 8.0);
        EXPECT_DOUBLE_EQ(E()[i].y, 0.25);
        EXPECT_EQ(E()[i].Type, kZpEnvelopeStairs);
        EXPECT_EQ(E()[i].flags, kZpPointLockSides | kZpPointProportional);
    }
}

TEST_F(ZpEnvelopeGraphTest, RectangleSelectionInProgressMatchesTheGolden)
{
    MakeGraph({0.0, 0.1, 0.25, 0.8, 0.5, 0.3, 0.75, 0.9, 1.0, 0.2});
    graph.mOwnColor = ZpColor(255, 120, 40, 255);
    graph.SetFlag(ZpEnvelopeGraph::kFill, false);
    Paint();
    // From empty space below the curve up to the right, over the third and fourth points.
    Mouse(ZpSystemEvent::kLeftDown, X(0.4), Y(0.05), kZpModifierLeftButton);
    Mouse(ZpSystemEvent::kMouseMove, X(0.8), Y(0.95), kZpModifierLeftButton);
    // The drag label stands beside the system pointer.
    ws->SetCursorPosInWindow(window.get(), ZpPoint{editor->GetOriginX() + X(0.8), editor->GetOriginY() + Y(0.95)});
    editor->Invalidate();
    ZpBitmap buffer;
    Capture(buffer);
    ZpExpectGoldenIn(buffer, "graphs", "envelope_rectangle");
    Mouse(ZpSystemEvent::kLeftUp, X(0.8), Y(0.95));
    EXPECT_EQ(E().CountSelected(), 2);
    EXPECT_NE(E()[2].flags & kZpPointSelected, 0);
    EXPECT_NE(E()[3].flags & kZpPointSelected, 0);
}

// One script of gestures through the window's dispatch; after each step the envelope as text. The
// log is stored once and every build (natively and under Wine) must give the same one.
TEST_F(ZpEnvelopeGraphTest, GestureScriptGivesTheStoredLog)
{
    MakeGraph({0.0, 0.2, 1.0, 0.6});
    std::string log;
    const auto note = [&](const char* step) {
        Paint();
        char line[96];
        std::snprintf(line, sizeof line, "%s: mode %d, %d changes,", step, int(graph.GetDragMode()), changes.count);
        log += line;
        for (int32_t i = 0; i < E().GetCount(); ++i)
        {
            const ZpEnvelopePoint& p = E()[i];
            std::snprintf(line, sizeof line, " (%.6f %.6f %02x %d %.3f %.3f)", p.x, p.y, unsigned(p.flags), int(p.Type),
                          p.c, p.SmoothX1);
            log += line;
        }
        log += "\n";
    };
    const uint8_t left = kZpModifierLeftButton, ctrl = kZpModifierCtrl;
    Mouse(ZpSystemEvent::kLeftDoubleClick, X(0.5), Y(0.9), left);
    Mouse(ZpSystemEvent::kMouseMove, X(0.4), Y(0.8), left);
    Mouse(ZpSystemEvent::kLeftUp, X(0.4), Y(0.8));
    note("double click and drag");
    double hx = 0.0, hy = 0.0;
    graph.GetCurvatureHandle(0, hx, hy);
    Drag(X(hx), Y(hy), X(hx), Y(hy) + 30);
    note("curvature");
    Mouse(ZpSystemEvent::kMouseWheel, X(0.4), Y(0.8), 0, 360);
    note("wheel");
    Mouse(ZpSystemEvent::kLeftDown, X(0.6), Y(0.3), uint8_t(left | ctrl));
    for (int32_t x = X(0.6) + 8; x <= X(0.9); x += 8)
        Mouse(ZpSystemEvent::kMouseMove, x, Y(0.3), uint8_t(left | ctrl));
    Mouse(ZpSystemEvent::kLeftUp, X(0.9), Y(0.3), ctrl);
    note("stroke");
    Drag(X(0.05), Y(0.98), X(0.95), Y(0.25));
    note("rectangle");
    Key(0x2E, 0);
    note("delete");
    Key('A', ctrl);
    note("select all");

    const std::string path = ZpTestEnv("ZP_TEST_DATA", ".") + "/graphs/envelope_script.trace";
    if (ZpTestEnv("ZP_UPDATE_GOLDEN", "0") == "1")
    {
        std::ofstream(path, std::ios::binary) << log;
        return;
    }
    std::ifstream expected(path, std::ios::binary);
    std::stringstream text;
    text << expected.rdbuf();
    EXPECT_EQ(log, text.str());
}
