/*
 * Lays controls out in a table: a vector of rows, each with a fixed array of cell pointers, and an
 * insertion cell that moves on as controls are added. Membership is kept twice, in the base layout
 * and in the cells, so adding and removing must update both. Arrange and Measure share one order
 * of work: row heights, column widths from single-column controls, widening for spans, ratio
 * columns, then the heights of rows made up of plastic controls. Both store row results in the
 * rows themselves and therefore reset them at the start of each run.
 */
#include "gui/window/layouts/zp_layout_grid.h"

#include "core/zp_exception.h"
#include "io/zp_xml_item.h"

#include <algorithm>

namespace {

// The product is formed in 64 bits and the result is held to half the int32 range, so adding two
// such results cannot overflow. Scaled(100, 1, 3) gives 33.
int32_t Scaled(int32_t value, int32_t numerator, int32_t denominator)
{
    if (denominator <= 0)
        return 0;
    return static_cast<int32_t>(
        std::clamp<int64_t>(int64_t(value) * numerator / denominator, INT32_MIN / 2, INT32_MAX / 2));
}

} // namespace

bool ZpLayoutGrid::Row::IsEmpty() const
{
    return std::all_of(cells.begin(), cells.end(), [](const ZpControl* c) { return c == nullptr; });
}

ZpLayoutGrid::ZpLayoutGrid(ZpControl* owner, int32_t columns, int32_t rows)
    : ZpLayout(owner)
    , mColumns(std::clamp(columns, 1, kMaxColumns))
{
    SetRowCount(std::clamp(rows, 0, kMaxInitialRows));
}

void ZpLayoutGrid::SetColumnCount(int32_t columns)
{
    columns = std::clamp(columns, 1, kMaxColumns);
    if (columns < mColumns)
    {
        // Collected first, because RemoveControl may erase a row while this loop would still be
        // walking mRows.
        std::vector<ZpControl*> dropped;
        for (const Row& row : mRows)
        {
            for (int32_t j = columns; j < mColumns; ++j)
            {
                if (row.cells[j] != nullptr)
                    dropped.push_back(row.cells[j]);
            }
        }
        for (ZpControl* c : dropped)
            RemoveControl(c);
    }
    // Growing needs no more than the new count, since each row already holds kMaxColumns cells and
    // the unused ones are null.
    mColumns = columns;
    mInsertColumn = std::min(mInsertColumn, mColumns - 1);
}

void ZpLayoutGrid::SetRowCount(int32_t rows)
{
    rows = std::max(0, rows);
    while (static_cast<int32_t>(mRows.size()) > rows)
    {
        for (ZpControl* c : mRows.back().cells)
        {
            // The base version is called on purpose: the grid's own RemoveControl could erase the
            // row being walked here. The cell may stay set because the whole row is popped next.
            if (c != nullptr)
                ZpLayout::RemoveControl(c);
        }
        mRows.pop_back();
    }
    while (static_cast<int32_t>(mRows.size()) < rows)
        mRows.emplace_back();
    // A value equal to the row count is valid and stands for a row that has not been created yet.
    mInsertRow = std::min(mInsertRow, GetRowCount());
}

void ZpLayoutGrid::AppendRow()
{
    mRows.emplace_back();
    mInsertRow = GetRowCount() - 1;
    mInsertColumn = 0;
}

// Moving past the last column can leave the insertion cell one row below the table. That row is
// created at the next step or add, so a table that was just filled up has no empty row at its end.
void ZpLayoutGrid::NextCell()
{
    if (mInsertRow == GetRowCount())
        AppendRow();
    if (++mInsertColumn >= mColumns)
    {
        mInsertColumn = 0;
        ++mInsertRow;
    }
}

void ZpLayoutGrid::SkipCells(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        NextCell();
}

// Packs both spans into the control's layout space, columns in the low 16 bits and rows in the
// high 16. Three columns by two rows give 0x00020003. ColumnSpan and RowSpan read the halves back
// as signed 16-bit values.
void ZpLayoutGrid::SetSpans(ZpControl& control, int32_t columns, int32_t rows)
{
    control.SetLayoutSpace((static_cast<uint32_t>(static_cast<uint16_t>(rows)) << 16) | static_cast<uint16_t>(columns));
}

void ZpLayoutGrid::SetControlSpace(ZpControl* control, int32_t columns, bool skip)
{
    columns = std::clamp(columns, 1, kMaxColumns);
    SetSpans(*control, columns, RowSpan(*control));
    // One less than the span, which presumes that the insertion cell has already moved past the
    // control's own cell: a span of 3 skips 2 more.
    if (skip)
        SkipCells(columns - 1);
}

ZpControl* ZpLayoutGrid::GetCell(int32_t column, int32_t row) const
{
    if (column < 0 || column >= mColumns || row < 0 || row >= GetRowCount())
        return nullptr;
    return mRows[row].cells[column];
}

// Does not move the insertion cell forward; AddControlDefault does that. The control must not be
// null, and a row beyond the end makes the table grow until it exists.
void ZpLayoutGrid::PutControl(int32_t column, int32_t row, ZpControl* control)
{
    if (column < 0 || column >= mColumns || row < 0)
        ZpThrow("Index out of range.");
    // Out of its previous place first (which may drop an emptied row), then into the cell.
    if (ZpLayout* previous = control->GetPlacingLayout(); previous != nullptr)
        previous->DetachControl(control);
    while (GetRowCount() <= row)
        mRows.emplace_back();
    // The reference is taken after the rows have been added, because growing the vector may move
    // them.
    ZpControl*& cell = mRows[row].cells[column];
    if (cell != nullptr)
    {
        // The base version again: the grid's RemoveControl would drop the row if this were its
        // last control, and the reference would dangle.
        ZpLayout::RemoveControl(cell);
        cell = nullptr;
    }
    cell = control;
    AddControl(control);
    // Layout space left from another layout would otherwise be read as spans.
    SetSpans(*control, 1, 1);
}

void ZpLayoutGrid::AddControlDefault(ZpControl* control)
{
    if (mInsertRow == GetRowCount())
        AppendRow();
    int32_t row = mInsertRow;
    int32_t column = mInsertColumn;
    PutControl(column, row, control);
    // The control may have come from this same grid, in which case detaching it can erase a row
    // and shift the count.
    mInsertRow = std::min(mInsertRow, GetRowCount());
    if (++mInsertColumn >= mColumns)
    {
        mInsertColumn = 0;
        ++mInsertRow;
    }
}

void ZpLayoutGrid::RemoveControl(ZpControl* control)
{
    ZpLayout::RemoveControl(control);
    for (size_t i = 0; i < mRows.size(); ++i)
    {
        Row& row = mRows[i];
        auto it = std::find(row.cells.begin(), row.cells.end(), control);
        if (it == row.cells.end())
            continue;
        *it = nullptr;
        // Rows disappear only when a removal empties them; rows created empty stay. Later rows
        // move up by one, so row indexes held by a caller may no longer fit.
        if (row.IsEmpty())
        {
            mRows.erase(mRows.begin() + static_cast<std::ptrdiff_t>(i));
            mInsertRow = std::max(0, mInsertRow - 1);
        }
        break;
    }
}

void ZpLayoutGrid::LoadFromXml(ZpXmlItem& item)
{
    ZpLayout::LoadFromXml(item);
    int32_t value = 0;
    if (ZpReadLayoutAttribute(item, "columns", value))
        SetColumnCount(value);
    // Each row takes kMaxColumns cell pointers whatever the column count, so the limit also bounds
    // the memory a description can request.
    if (ZpReadLayoutAttribute(item, "rows", value))
        SetRowCount(std::clamp(value, 0, kMaxInitialRows));
    if (ZpReadLayoutAttribute(item, "verticalfill", value))
        mVerticalFill = value != 0;
}

void ZpLayoutGrid::LoadItemAttributes(ZpControl* control, ZpXmlItem& item)
{
    int32_t value = 0;
    if (ZpReadLayoutAttribute(item, "hspan", value))
    {
        // Limited by the largest possible table, not by mColumns; SpanColumns clips the span to
        // the real table when it is used.
        value = std::clamp(value, 1, kMaxColumns);
        SetSpans(*control, value, RowSpan(*control));
        SkipCells(value - 1);
    }
    // 0x7fff is the largest value that RowSpan still reads back as positive.
    if (ZpReadLayoutAttribute(item, "vspan", value))
        SetSpans(*control, ColumnSpan(*control), std::clamp(value, 1, 0x7fff));
}

// In a table of 4 columns, a span of 3 starting at column 3 is cut to 1. A stored span of 0 passes
// through, so callers test for more than 1 and SpannedWidth raises it to 1.
int32_t ZpLayoutGrid::SpanColumns(const ZpControl& control, int32_t column) const
{
    return std::min(ColumnSpan(control), mColumns - column);
}

int32_t ZpLayoutGrid::SpanRows(const ZpControl& control, int32_t row) const
{
    return std::max(1, std::min(RowSpan(control), GetRowCount() - row));
}

// Includes the gaps inside the span: widths 40 and 60 with spacing 5 give 105. The span must
// already be clipped, as the columns are indexed unchecked.
int32_t ZpLayoutGrid::SpannedWidth(const std::vector<Column>& columns, int32_t column, int32_t span, int32_t s) const
{
    span = std::max(1, span);
    int32_t w = (span - 1) * s;
    for (int32_t j = column; j < column + span; ++j)
        w += columns[j].width;
    return w;
}

// Makes columns j to j + k - 1 wide enough for a need of n. Ratio columns take the growth if the
// span has some; otherwise the fixed columns share it equally.
void ZpLayoutGrid::WidenForSpan(std::vector<Column>& columns, int32_t j, int32_t k, int32_t n) const
{
    int32_t partial = 0;
    bool ratioFound = false;
    int32_t all = 0;
    int32_t fixedWidths = 0;
    int32_t ratioSum = 0;
    for (int32_t c = j; c < j + k; ++c)
    {
        all += columns[c].width;
        if (!ratioFound)
            partial += columns[c].width;
        // Tested after partial has been added to, so partial covers the columns up to and
        // including the first ratio column.
        if (columns[c].ratio > 0)
        {
            ratioFound = true;
            ratioSum += columns[c].ratio;
        }
        else
            fixedWidths += columns[c].width;
    }
    if (ratioFound)
    {
        if (partial >= n)
            return;
        // With one fixed column of 30, ratios 1 and 3 and a need of 130, the rest is 100 and the
        // ratio columns become at least 25 and 75.
        int32_t rest = n - fixedWidths;
        for (int32_t c = j; c < j + k; ++c)
        {
            if (columns[c].ratio > 0)
                columns[c].width = std::max(columns[c].width, Scaled(rest, columns[c].ratio, ratioSum));
        }
    }
    else if (all < n)
    {
        // The first column also takes the rounding remainder. A shortfall of 20 over 3 columns
        // adds 6 to each of the others and 8 to the first.
        int32_t e = (n - all) / k;
        for (int32_t c = j + 1; c < j + k; ++c)
            columns[c].width += e;
        columns[j].width += n - all - (k - 1) * e;
    }
}

// Needs final column widths, because a plastic control's height is computed from its width. Rows
// with any other visible single-row control keep the extent they have.
void ZpLayoutGrid::PlasticRowExtents(const std::vector<Column>& columns)
{
    for (Row& row : mRows)
    {
        if (!row.allPlastic)
            continue;
        row.extent = 0;
        for (int32_t j = 0; j < mColumns; ++j)
        {
            ZpControl* c = row.cells[j];
            if (c != nullptr && c->IsVisible() && IsPlastic(*c) && RowSpan(*c) <= 1)
                row.extent = std::max(row.extent, PlasticHeight(*c, columns[j].width));
        }
    }
}

// Row heights and column widths depend on each other through plastic controls. Mixed rows take
// their height first and derive plastic widths from it; rows with only plastic controls sit out
// the single-column pass and get their height from the finished widths.
ZpRect ZpLayoutGrid::Arrange(ZpControl*, const ZpRect& rect)
{
    int32_t s = GetSpacing();
    // Row extents and ratios.
    for (Row& row : mRows)
    {
        // Stays true for a row without visible single-row controls, which then ends with extent 0.
        row.allPlastic = true;
        row.extent = 0;
        row.ratio = 0;
        for (int32_t j = 0; j < mColumns; ++j)
        {
            ZpControl* c = row.cells[j];
            if (c == nullptr || !c->IsVisible() || RowSpan(*c) > 1)
                continue;
            if (!IsPlastic(*c))
                row.allPlastic = false;
            row.extent = std::max(row.extent, ShownHeight(*c) + 2 * c->GetLayoutBorderY());
            row.ratio = std::max(row.ratio, c->GetLayoutRatioY());
        }
    }
    if (mVerticalFill)
    {
        int32_t free = rect.bottom - rect.top + 1;
        int32_t ratioSum = 0;
        int32_t counted = 0;
        for (const Row& row : mRows)
        {
            if (row.ratio > 0)
                ratioSum += row.ratio, ++counted;
            else if (row.extent >= 1)
                free -= row.extent, ++counted;
        }
        // Gaps are counted between rows that take part, so rows without extent or ratio cost no
        // spacing.
        free -= (counted - 1) * s;
        for (Row& row : mRows)
        {
            if (row.ratio <= 0)
                continue;
            // Dividing what is left by the ratios that are left hands the rounding remainder on:
            // 100 over three equal ratios gives 33, 33 and 34.
            row.extent = Scaled(free, row.ratio, ratioSum);
            free -= row.extent;
            ratioSum -= row.ratio;
        }
    }
    // Column widths and ratios from the single-column controls.
    std::vector<Column> columns(static_cast<size_t>(mColumns));
    for (int32_t j = 0; j < mColumns; ++j)
    {
        Column& col = columns[j];
        for (const Row& row : mRows)
        {
            ZpControl* c = row.cells[j];
            if (row.allPlastic || c == nullptr || SpanColumns(*c, j) > 1)
                continue;
            if (IsPlastic(*c))
                col.width = std::max(col.width, PlasticWidth(*c, row.extent));
            else if (c->GetLayoutRatioX() <= 0)
                col.width = std::max(col.width, ShownWidth(*c) + 2 * c->GetLayoutBorderX());
            else
                col.ratio = std::max(col.ratio, c->GetLayoutRatioX());
        }
        // A column that nothing has sized takes part in sharing the free width instead of
        // collapsing to 0.
        if (col.width == 0 && col.ratio == 0)
            col.ratio = 100;
    }
    // Spanning controls widen their columns.
    for (int32_t j = 0; j < mColumns; ++j)
    {
        for (const Row& row : mRows)
        {
            ZpControl* c = row.cells[j];
            if (c == nullptr || c->GetLayoutRatioX() > 0)
                continue;
            int32_t k = SpanColumns(*c, j);
            // Runs after all single-column widths are known, so a span adds only what they do not
            // cover already.
            if (k < 2)
                continue;
            int32_t n = IsPlastic(*c) ? PlasticWidth(*c, row.extent) : ShownWidth(*c) + 2 * c->GetLayoutBorderX();
            WidenForSpan(columns, j, k, n);
        }
    }
    // Ratio columns share the free width.
    int32_t free = rect.right - rect.left + 1 - (mColumns - 1) * s;
    int32_t ratioSum = 0;
    for (const Column& col : columns)
    {
        if (col.ratio > 0)
            ratioSum += col.ratio;
        else
            free -= col.width;
    }
    for (Column& col : columns)
    {
        if (col.ratio <= 0)
            continue;
        // The width reached so far is a minimum. With 200 free, two equal ratios and a first
        // column already at 150, the result is 150 and 50.
        col.width = std::max(col.width, Scaled(free, col.ratio, ratioSum));
        free -= col.width;
        ratioSum -= col.ratio;
    }
    PlasticRowExtents(columns);
    int32_t y = rect.top;
    for (size_t i = 0; i < mRows.size(); ++i)
    {
        const Row& row = mRows[i];
        // Such a row takes neither height nor spacing, and its controls are not placed.
        if (row.extent <= 0)
            continue;
        int32_t x = rect.left;
        for (int32_t j = 0; j < mColumns; ++j)
        {
            if (ZpControl* c = row.cells[j]; c != nullptr)
            {
                int32_t rows = SpanRows(*c, static_cast<int32_t>(i));
                int32_t h = (rows - 1) * s;
                // SpanRows has clipped the count, so the index stays inside mRows.
                for (int32_t r = 0; r < rows; ++r)
                    h += mRows[i + static_cast<size_t>(r)].extent;
                // Rectangles include their last pixel, hence the - 1: x 10 and width 50 cover 10
                // to 59.
                PlaceInLayoutRect(*c, ZpRect(x, y, x + SpannedWidth(columns, j, SpanColumns(*c, j), s) - 1, y + h - 1));
            }
            x += columns[j].width + s;
        }
        y += row.extent + s;
    }
    // y already includes the gap after the last row. From top 0, rows of 20 and 30 with spacing 4
    // leave the rest starting at 58.
    return ZpRect(rect.left, y, rect.right, rect.bottom);
}

// Follows the steps of Arrange with sizes from the computer and without a rectangle, so ratio
// columns are sized by need rather than by free width.
void ZpLayoutGrid::Measure(ZpControl*, ZpLayoutMeasure& m, const SizeComputer& computer)
{
    int32_t s = GetSpacing();
    for (Row& row : mRows)
    {
        row.allPlastic = true;
        row.extent = 0;
        for (int32_t j = 0; j < mColumns; ++j)
        {
            ZpControl* c = row.cells[j];
            if (c == nullptr || !c->IsVisible() || RowSpan(*c) > 1)
                continue;
            if (!IsPlastic(*c))
                row.allPlastic = false;
            row.extent = std::max(row.extent, computer.GetHeight(*c));
        }
    }
    std::vector<Column> columns(static_cast<size_t>(mColumns));
    int32_t counted = 0;
    for (int32_t j = 0; j < mColumns; ++j)
    {
        Column& col = columns[j];
        for (const Row& row : mRows)
        {
            ZpControl* c = row.cells[j];
            if (row.allPlastic || c == nullptr || !c->IsVisible())
                continue;
            ++counted;
            if (SpanColumns(*c, j) > 1)
                continue;
            if (IsPlastic(*c))
                col.width = std::max(col.width, PlasticWidth(*c, row.extent));
            else
            {
                col.width = std::max(col.width, computer.GetWidth(*c));
                // Unlike in Arrange, a ratio control also reports its width, which the scaling
                // below needs.
                col.ratio = std::max(col.ratio, c->GetLayoutRatioX());
            }
        }
    }
    if (counted == 0)
        return;
    for (int32_t j = 0; j < mColumns; ++j)
    {
        for (const Row& row : mRows)
        {
            ZpControl* c = row.cells[j];
            if (row.allPlastic || c == nullptr || !c->IsVisible() || c->GetLayoutRatioX() > 0)
                continue;
            int32_t k = SpanColumns(*c, j);
            if (k >= 2)
                WidenForSpan(columns, j, k, computer.GetWidth(*c));
        }
    }
    // Ratio columns in proportion: the one that needs most sets the scale.
    int32_t ratioSum = 0;
    for (const Column& col : columns)
        ratioSum += std::max(0, col.ratio);
    // Widths 60 and 50 with ratios 1 and 3 ask for totals of 240 and 66; the larger one wins, and
    // the columns become 60 and 180.
    int32_t largest = 0;
    for (const Column& col : columns)
    {
        if (col.ratio > 0)
            largest = std::max(largest, Scaled(col.width, ratioSum, col.ratio));
    }
    for (Column& col : columns)
    {
        if (col.ratio > 0)
            col.width = Scaled(largest, col.ratio, ratioSum);
    }
    PlasticRowExtents(columns);
    int32_t totalWidth = (mColumns - 1) * s;
    for (const Column& col : columns)
        totalWidth += col.width;
    int32_t totalHeight = 0;
    for (const Row& row : mRows)
    {
        if (row.extent > 0)
            totalHeight += row.extent + s;
    }
    // Takes off the gap counted after the last row; max covers a table without any visible row.
    totalHeight = std::max(0, totalHeight - s);
    m.sideHeight += s + totalHeight;
    m.height -= s + totalHeight;
    m.spaceLeft = m.spaceRight = 0;
    // A negative height is the amount by which the grid exceeds the height still required. From
    // 22, spacing 4 and a total of 20 leave -2, so spaceTop becomes 2 and the height 0.
    m.spaceTop = std::max(0, std::min(s, -m.height));
    m.height = std::max(0, m.height);
    m.width = std::max(m.width, totalWidth);
}

int32_t ZpLayoutGrid::GetPlasticity()
{
    int32_t bits = 0;
    for (const Row& row : mRows)
    {
        for (int32_t j = 0; j < mColumns; ++j)
        {
            ZpControl* c = row.cells[j];
            if (c == nullptr || !c->IsVisible())
                continue;
            int32_t p = c->GetPlasticity();
            if (c->GetLayoutRatioX() > 0 && (p & 1) != 0)
                bits |= 1;
            // Row ratios have an effect only with vertical fill, so without it bit 2 is not
            // reported.
            if (mVerticalFill && c->GetLayoutRatioY() > 0 && (p & 2) != 0)
                bits |= 2;
        }
    }
    return bits;
}
