/*
 * Tests the splitter's track arithmetic on plain vectors first, then the control itself with
 * dispatched mouse events and XML descriptions. DistributeTracks fits sizes to a length and
 * DragSeparator moves one bar, both editing the vector in place, so each case works on its own
 * vector. The control tests choose a width of 204 so that one bar of 4 leaves 200 pixels for two
 * columns. After a resize they call Relayout and Pump before reading track sizes or cell
 * positions.
 */
#include "gui/controls/zp_splitter.h"

#include "gui/window/layouts/zp_xml_loader_fixture.h"
#include "io/zp_xml_item.h"
#include "zp_scroll_controls_fixture.h"

namespace {

using Track = ZpSplitter::Track;

// Turns {size, minimum} pairs into tracks so that the case tables stay readable.
std::vector<Track> Tracks(std::initializer_list<std::pair<double, int32_t>> list)
{
    std::vector<Track> tracks;
    for (auto [size, minimum] : list)
        tracks.push_back(Track{size, minimum});
    return tracks;
}

// Adds a builder to the scroll controls fixture, which supplies the window, the style and the
// event pump used below.
class ZpSplitterTest : public ZpScrollControlsTest
{
protected:
    // A window holding an unframed splitter of two columns and one row.
    ZpSplitter* MakeSplitter(int32_t width)
    {
        ZpControl* root = MakeWindow(400, 200);
        auto* splitter = new ZpSplitter(root, ZpString("split"));
        splitter->SetPosition(0, 0);
        splitter->SetSize(width, 100);
        splitter->SetGridSize(2, 1);
        for (int i = 0; i < 2; ++i)
        {
            // The cell controls are children of the splitter, and SetCell then assigns each one to
            // its column in row 0.
            auto* cell = new ZpControl(splitter, ZpString(i == 0 ? "a" : "b"));
            splitter->SetCell(i, 0, cell);
        }
        return splitter;
    }
};

} // namespace

TEST(ZpSplitterTracks, DistributionScalesAndMeetsMinimumsWhenItCan)
{
    struct Case
    {
        std::vector<Track> tracks;
        int32_t length;
        std::vector<double> want;
    };
    // Worked example for the fifth row: the first track lacks 30 to reach 40. The second can give
    // 19 before it is down to 1, and the third gives the other 11, leaving 159. In the fourth row
    // the minimums add up to 220, more than 200, so the proportional sizes are kept.
    const Case cases[] = {
        {Tracks({{100, 1}, {100, 1}}), 200, {100, 100}},  // already fits: unchanged
        {Tracks({{50, 1}, {150, 1}}), 300, {75, 225}},    // proportions survive a resize
        {Tracks({{10, 40}, {190, 1}}), 200, {40, 160}},   // the deficit comes from the surplus
        {Tracks({{10, 40}, {190, 180}}), 200, {10, 190}}, // cannot be met: proportional sizes stay
        {Tracks({{10, 40}, {20, 1}, {170, 1}}), 200, {40, 1, 159}}, // taken in order, never below 1
        {Tracks({{100, 1}, {100, 1}}), 0, {1, 1}},
        {Tracks({{0, 1}, {0, 1}}), 10, {1, 1}},           // weights below 1 count as 1, sizes stay at least 1
    };
    for (const Case& c : cases)
    {
        // The table is const and the function changes its argument, hence the copy.
        std::vector<Track> tracks = c.tracks;
        ZpSplitter::DistributeTracks(tracks, c.length);
        ASSERT_EQ(tracks.size(), c.want.size());
        for (size_t i = 0; i < tracks.size(); ++i)
            EXPECT_NEAR(tracks[i].size, c.want[i], 1e-9) << c.length << " track " << i;
    }
}

TEST(ZpSplitterTracks, DraggingKeepsThePairsTotalAndTheirMinimums)
{
    struct Case
    {
        // index names the bar after that track, and p is where the bar should start, measured from
        // the start of the first track.
        int32_t index, p;
        std::vector<double> want;
    };
    // Only the two tracks beside the bar change. With index 1 the first track and its bar take 100
    // + 5, so p = 155 leaves 155 - 105 = 50 for the middle track and 150 for the last. With p =
    // 195 the pair's 200 less the right minimum of 20 caps the left track at 180.
    const Case cases[] = {
        {0, 50, {50, 150, 100}},
        {0, 195, {180, 20, 100}},  // the right track keeps its minimum of 20
        {0, -30, {10, 190, 100}},  // the left keeps its 10
        {1, 155, {100, 50, 150}},  // positions count the earlier tracks and their bars
        {2, 10, {100, 100, 100}},  // no track after the last
    };
    for (const Case& c : cases)
    {
        // The tracks are rebuilt for each case, so no drag starts from the result of another. The
        // bars are 5 wide.
        std::vector<Track> tracks = Tracks({{100, 10}, {100, 20}, {100, 1}});
        ZpSplitter::DragSeparator(tracks, c.index, c.p, 5);
        for (size_t i = 0; i < tracks.size(); ++i)
            EXPECT_NEAR(tracks[i].size, c.want[i], 1e-9) << c.index << " at " << c.p << " track " << i;
    }
}

TEST_F(ZpSplitterTest, ProportionsSurviveAResizeAndComeBackFromSavedState)
{
    ZpSplitter* s = MakeSplitter(204);
    Show();
    // The default pack's bars are 4 wide: 200 pixels for the two columns.
    ASSERT_EQ(style->GetMetric(int32_t(ZpStyleMetric::kVsplittersize)), 4);
    EXPECT_DOUBLE_EQ(s->GetColumns()[0].size, 100.0);
    // The second cell begins after the first column and its bar: 100 + 4.
    EXPECT_EQ(s->GetCell(1, 0)->GetPosX(), 104);
    EXPECT_EQ(s->GetCell(1, 0)->GetWidth(), 100);
    // Drag the bar (100..103) by its second pixel to make the columns 50 and 150.
    int32_t column = -1, row = -1;
    s->HitTestSeparator(101, 50, column, row, false);
    EXPECT_EQ(column, 0);
    // A single row has no bar below it, so no row is hit.
    EXPECT_EQ(row, -1);
    EXPECT_EQ(s->GetCursor(101, 50), int32_t(ZpStdCursor::kArrowlr));
    const int32_t ox = s->GetOriginX(), oy = s->GetOriginY();
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftDown, ox + 101, oy + 50));
    // The bar was grabbed one pixel past its start, and that offset is kept: the pointer at 51
    // puts the bar's start at 50.
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kMouseMove, ox + 51, oy + 50));
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftUp, ox + 51, oy + 50));
    Pump();
    EXPECT_DOUBLE_EQ(s->GetColumns()[0].size, 50.0);
    EXPECT_DOUBLE_EQ(s->GetColumns()[1].size, 150.0);
    // Releasing the button ends the drag, and -1 stands for no dragged column.
    EXPECT_EQ(s->GetDraggedColumn(), -1);
    // Wider by 100: 75 and 225.
    s->SetSize(304, 100);
    // 304 less the bar leaves 300, so the sizes 50 and 150 are scaled by 300 / 200.
    window->Relayout();
    Pump();
    EXPECT_NEAR(s->GetColumns()[0].size, 75.0, 1e-9);
    EXPECT_NEAR(s->GetColumns()[1].size, 225.0, 1e-9);
    EXPECT_EQ(s->GetCell(1, 0)->GetPosX(), 79);

    ZpXmlItem state(ZpString("state"));
    s->SaveState(state);
    EXPECT_EQ(state.GetAttribute(ZpString("columns0"), ZpString()).ToDouble(), 75.0);
    EXPECT_TRUE(state.HasAttribute(ZpString("row0")));
    // Equal columns wipe out the proportion, so the result below can come only from the loaded
    // state. 75 and 225 scaled to 200 pixels give 50 and 150.
    s->SetColumnSize(0, 100.0);
    s->SetColumnSize(1, 100.0);
    s->LoadState(state);
    s->SetSize(204, 100);
    window->Relayout();
    Pump();
    EXPECT_NEAR(s->GetColumns()[0].size, 50.0, 1e-9);
    EXPECT_NEAR(s->GetColumns()[1].size, 150.0, 1e-9);
}

TEST_F(ZpSplitterTest, ACrossingDragsARowAndAColumnAtOnce)
{
    ZpControl* root = MakeWindow(400, 300);
    auto item = ZpParseXml("<w><splitter id=\"s\" columns=\"2\" rows=\"2\" background=\"1\">"
                           "<control/><control/><control/></splitter></w>");
    ZpControl::LoadChildren(root, *item, false);
    auto* s = dynamic_cast<ZpSplitter*>(ZpFindControl(root, "s"));
    ASSERT_NE(s, nullptr);
    // The background attribute decides the type: with "1" it is kControl, while the splitter
    // without the attribute in the next test reports kNobackground.
    EXPECT_EQ(s->GetControlType(), int32_t(ZpControlType::kControl));
    ASSERT_EQ(s->GetColumnCount(), 2);
    ASSERT_EQ(s->GetRowCount(), 2);
    EXPECT_EQ(s->GetCell(1, 1), nullptr); // more cells than children: the last stays empty
    s->SetPosition(0, 0);
    s->SetSize(204, 204);
    Show();
    // This splitter's tracks start at the client rectangle, so the points are derived from it
    // instead of fixed numbers. Adding 1 lands on the second pixel of each bar.
    const ZpRect client = s->GetClientRect();
    const int32_t x = client.left + int32_t(s->GetColumns()[0].size) + 1;
    const int32_t y = client.top + int32_t(s->GetRows()[0].size) + 1;
    EXPECT_EQ(s->GetCursor(x, y), int32_t(ZpStdCursor::kSize));
    EXPECT_EQ(s->GetCursor(x, client.top + 3), int32_t(ZpStdCursor::kArrowlr));
    EXPECT_EQ(s->GetCursor(client.left + 3, y), int32_t(ZpStdCursor::kArrowud));
    const double columnsTotal = s->GetColumns()[0].size + s->GetColumns()[1].size;
    const int32_t ox = s->GetOriginX(), oy = s->GetOriginY();
    // Pressing where both bars meet picks up a column and a row, and the single move below then
    // changes both.
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftDown, ox + x, oy + y));
    EXPECT_EQ(s->GetDraggedColumn(), 0);
    EXPECT_EQ(s->GetDraggedRow(), 0);
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kMouseMove, ox + x - 40, oy + y + 30));
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftUp, ox + x - 40, oy + y + 30));
    Pump();
    // The pair's total is unchanged by the drag. Moving 40 left shrinks the first column, and
    // moving 30 down grows the first row.
    EXPECT_NEAR(s->GetColumns()[0].size + s->GetColumns()[1].size, columnsTotal, 1e-9);
    EXPECT_LT(s->GetColumns()[0].size, s->GetColumns()[1].size);
    EXPECT_GT(s->GetRows()[0].size, s->GetRows()[1].size);

    int32_t w = 0, h = 0;
    s->GetMinimalSize(w, h);
    EXPECT_GE(w, 4 + 2 * 2); // bar plus two tracks of at least 1 + 1
    ZpXmlItem help(ZpString("help"));
    s->GetHelpRecord(help);
    EXPECT_EQ(help.GetAttribute(ZpString("controlname"), ZpString()).ToUTF8String(), "Splitter");
    EXPECT_EQ(help.GetSubItemCount(), 2);
}

TEST_F(ZpSplitterTest, ChildrenBeyondTheLastCellAreNotPlaced)
{
    ZpControl* root = MakeWindow(400, 300);
    auto item = ZpParseXml("<w><splitter id=\"s\" columns=\"2\" rows=\"1\"><control id=\"c0\"/>"
                           "<control id=\"c1\"/><control id=\"extra\"/></splitter>"
                           "<splitter id=\"huge\" columns=\"100000000\" rows=\"100000000\"/></w>");
    ZpControl::LoadChildren(root, *item, false);
    auto* s = dynamic_cast<ZpSplitter*>(ZpFindControl(root, "s"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetControlType(), int32_t(ZpControlType::kNobackground));
    EXPECT_EQ(s->GetCell(0, 0), ZpFindControl(root, "c0"));
    EXPECT_EQ(s->GetCell(1, 0), ZpFindControl(root, "c1"));
    ZpControl* extra = ZpFindControl(root, "extra");
    s->SetPosition(0, 0);
    s->SetSize(204, 100);
    // Neither coordinate matches a cell's origin, so a splitter that placed this third child would
    // be noticed.
    extra->SetPosition(7, 9);
    Show();
    EXPECT_EQ(extra->GetPosX(), 7); // left where it was
    EXPECT_EQ(extra->GetPosY(), 9);
    EXPECT_EQ(ZpFindControl(root, "c1")->GetPosX(), 104);
    // A broken description's counts are bounded instead of allocating for them.
    auto* huge = dynamic_cast<ZpSplitter*>(ZpFindControl(root, "huge"));
    ASSERT_NE(huge, nullptr);
    // The product is formed in 64 bits because two large counts could overflow 32.
    EXPECT_LE(int64_t(huge->GetColumnCount()) * huge->GetRowCount(), 65536);
}
