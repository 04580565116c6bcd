#include "gui/window/layouts/zp_layout_grid.h"

#include <gtest/gtest.h>

#include <vector>

#include "io/zp_xml_item.h"
#include "zp_layout_fixture.h"

namespace {

ZpString S(const char* text)
{
    return ZpString::FromText(text);
}

struct Cell
{
    int32_t column, row;
};

void ExpectCells(const ZpLayoutGrid& grid, const std::vector<ZpControl*>& cs, const std::vector<Cell>& cells)
{
    for (size_t i = 0; i < cs.size(); ++i)
        EXPECT_EQ(grid.GetCell(cells[i].column, cells[i].row), cs[i]) << i;
}

TEST(ZpLayoutGrid, DefaultControlsFillCellsRowByRowAndSpansSkipCells)
{
    ZpLayoutTree t;
    auto* grid = new ZpLayoutGrid(t.root.get(), 2, 0);
    std::vector<ZpControl*> cs;
    for (int i = 0; i < 4; ++i)
    {
        cs.push_back(t.Child(10, 10));
        grid->AddControlDefault(cs.back());
    }
    ExpectCells(*grid, cs, {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    EXPECT_EQ(grid->GetRowCount(), 2);
    // The only control of a row leaving removes the row and moves the insertion row up.
    auto* lone = t.Child(10, 10);
    grid->AddControlDefault(lone);
    EXPECT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(grid->GetInsertRow(), 2);
    grid->RemoveControl(lone);
    EXPECT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(grid->GetInsertRow(), 1);
    EXPECT_FALSE(lone->HasFlag(ZpControl::kLaidOut));

    auto* three = new ZpLayoutGrid(t.root.get(), 3, 0);
    ZpControl* wide = t.Child(10, 10);
    ZpControl* next = t.Child(10, 10);
    ZpXmlItem item(S("button"));
    item.SetAttributeInt(S("hspan"), 2);
    three->AddControlDefault(wide);
    three->LoadItemAttributes(wide, item);
    three->AddControlDefault(next);
    EXPECT_EQ(three->GetCell(2, 0), next);
    EXPECT_EQ(ZpLayoutGrid::ColumnSpan(*wide), 2);
}

TEST(ZpLayoutGrid, ColumnsAreClampedWhenRead)
{
    struct Case
    {
        const char* text;
        int32_t columns;
    } cases[] = {{"0", 1}, {"-3", 1}, {"5", 5}, {"32", 32}, {"100", 32}, {"99999999999", 32}};
    for (const Case& c : cases)
    {
        ZpLayoutTree t;
        auto* grid = new ZpLayoutGrid(t.root.get(), 1, 0);
        ZpXmlItem item(S("grid"));
        item.SetAttribute(S("columns"), S(c.text));
        grid->LoadFromXml(item);
        EXPECT_EQ(grid->GetColumnCount(), c.columns) << c.text;
        // Filling a whole row and placing it stays inside the row record.
        for (int32_t i = 0; i < grid->GetColumnCount() + 1; ++i)
            grid->AddControlDefault(t.Child(4, 4));
        grid->Arrange(t.root.get(), ZpRect(0, 0, 399, 99));
        EXPECT_EQ(grid->GetRowCount(), 2) << c.text;
    }
}

TEST(ZpLayoutGrid, ArrangesColumnsRowsSpansAndVerticalFill)
{
    // Two fixed columns (30 wide), then a control spanning both that needs 75: 8 more for the
    // first, 7 for the second; spacing 2.
    ZpLayoutTree t(2);
    auto* grid = new ZpLayoutGrid(t.root.get(), 2, 0);
    ZpControl* a = t.Child(30, 10);
    ZpControl* b = t.Child(30, 20);
    ZpControl* span = t.Child(75, 12);
    for (ZpControl* c : {a, b, span})
        grid->AddControlDefault(c);
    ZpXmlItem item(S("static"));
    item.SetAttributeInt(S("hspan"), 2);
    grid->LoadItemAttributes(span, item);
    EXPECT_EQ(grid->Arrange(t.root.get(), ZpRect(5, 5, 204, 104)), ZpRect(5, 5 + 20 + 2 + 12 + 2, 204, 104));
    EXPECT_EQ(ZpRectOf(a), ZpRect(5, 10, 34, 19)); // near in x, centred in its 20-pixel row
    EXPECT_EQ(ZpRectOf(b), ZpRect(5 + 38 + 2, 5, 5 + 38 + 2 + 29, 24));
    EXPECT_EQ(span->GetPosX(), 5);
    EXPECT_EQ(span->GetPosY(), 27);

    // An empty column takes ratio 100 and shares the free width with a ratio column.
    ZpLayoutTree u;
    auto* g2 = new ZpLayoutGrid(u.root.get(), 3, 0);
    ZpControl* fixed = u.Child(40, 10);
    ZpControl* stretch = u.Child(10, 10, 100, 100);
    g2->AddControlDefault(fixed);
    g2->AddControlDefault(stretch);
    g2->Arrange(u.root.get(), ZpRect(0, 0, 239, 99));
    EXPECT_EQ(ZpRectOf(stretch), ZpRect(40, 0, 139, 9));

    // Vertical fill: the ratio row takes the free height; nothing is left below.
    g2->SetVerticalFill(true);
    ZpRect rest = g2->Arrange(u.root.get(), ZpRect(0, 0, 239, 99));
    EXPECT_GT(rest.top, rest.bottom);
    EXPECT_EQ(ZpRectOf(stretch), ZpRect(40, 0, 139, 99));

    // Rows all of extent 0: nothing placed, the rectangle unchanged.
    ZpLayoutTree w;
    auto* g3 = new ZpLayoutGrid(w.root.get(), 2, 0);
    ZpControl* flat = w.Child(10, 0);
    g3->AddControlDefault(flat);
    EXPECT_EQ(g3->Arrange(w.root.get(), ZpRect(0, 0, 99, 99)), ZpRect(0, 0, 99, 99));
}

TEST(ZpLayoutGrid, MeasuresColumnsRowsAndProportionalRatios)
{
    // (columns, controls (w, h, ratio x), spacing) -> used height, remaining width.
    struct Case
    {
        const char* what;
        int32_t columns;
        std::vector<std::vector<int32_t>> controls;
        int32_t usedH, remW;
    } cases[] = {
        {"2 x 2 fixed", 2, {{30, 10, 0}, {20, 20, 0}, {10, 5, 0}, {40, 5, 0}}, 4 + 20 + 4 + 5, 30 + 4 + 40},
        // Ratios 1:3 with minimal widths 30 and 30: the first column needs a scale of 120.
        {"ratio columns", 2, {{30, 10, 1}, {30, 10, 3}}, 4 + 10, 30 + 4 + 90},
        {"hidden only", 2, {}, 0, 0},
    };
    for (const Case& c : cases)
    {
        ZpLayoutTree t(4);
        auto* grid = new ZpLayoutGrid(t.root.get(), c.columns, 0);
        for (const auto& s : c.controls)
            grid->AddControlDefault(t.Child(s[0], s[1], s[2], 0));
        ZpLayoutMeasure m;
        grid->MeasureMinimal(t.root.get(), m);
        EXPECT_EQ(m.sideHeight, c.usedH) << c.what;
        EXPECT_EQ(m.width, c.remW) << c.what;
        EXPECT_EQ(m.height, 0) << c.what;
    }
}

TEST(ZpLayoutGrid, PlasticRowTakesTheHeightOfItsColumnWidth)
{
    ZpLayoutTree t;
    auto* grid = new ZpLayoutGrid(t.root.get(), 2, 0);
    ZpControl* label = t.Child(60, 10);
    ZpControl* label2 = t.Child(20, 10);
    ZpControl* p = t.Plastic(100, 100);
    grid->AddControlDefault(label);
    grid->AddControlDefault(label2);
    grid->AddControlDefault(p);
    // Row 0 is 10 high; row 1 holds only the plastic control: 60 wide column -> 30 high.
    EXPECT_EQ(grid->Arrange(t.root.get(), ZpRect(0, 0, 199, 199)), ZpRect(0, 40, 199, 199));
    EXPECT_EQ(ZpRectOf(p), ZpRect(0, 10, 59, 39));
    EXPECT_EQ(grid->GetPlasticity(), 1);
}

} // namespace
