#pragma once
// A table of a fixed number of columns (1 to 32) and a growing number of rows, filled row by row.
// Column widths come from the widest single-column control, are widened for spanning controls,
// and columns with a ratio share the free width; row heights come from the tallest control and,
// with vertical fill, rows with a ratio share the free height. Like a strip along the top edge, the
// grid returns what lies below its last row.

#include "gui/window/layouts/zp_layout.h"
#include "gui/window/zp_control.h"

#include <array>
#include <vector>

class ZpLayoutGrid : public ZpLayout
{
public:
    static constexpr int32_t kMaxColumns = 32;
    // Rows a description may ask for up front.
    static constexpr int32_t kMaxInitialRows = 4096;

    ZpLayoutGrid(ZpControl* owner, int32_t columns, int32_t rows);

    // Clamped to 1..32; controls of dropped columns leave the layout.
    void SetColumnCount(int32_t columns);
    int32_t GetColumnCount() const { return mColumns; }
    // Appends empty rows or drops rows (and their controls) from the end.
    void SetRowCount(int32_t rows);
    int32_t GetRowCount() const { return static_cast<int32_t>(mRows.size()); }
    void AppendRow();
    void NextCell();
    void SkipCells(int32_t count);
    // The column span of a control; with skip the insertion cell passes the spanned cells.
    void SetControlSpace(ZpControl* control, int32_t columns, bool skip);
    // Puts the control into a cell (a control there leaves the layout), with spans 1.
    void PutControl(int32_t column, int32_t row, ZpControl* control);
    ZpControl* GetCell(int32_t column, int32_t row) const;
    int32_t GetInsertColumn() const { return mInsertColumn; }
    int32_t GetInsertRow() const { return mInsertRow; }
    void SetVerticalFill(bool on) { mVerticalFill = on; }

    // "columns", "rows", "verticalfill".
    void LoadFromXml(ZpXmlItem& item) override;
    // "hspan" (passing the spanned cells), "vspan".
    void LoadItemAttributes(ZpControl* control, ZpXmlItem& item) override;
    void AddControlDefault(ZpControl* control) override;
    void RemoveControl(ZpControl* control) override;
    ZpRect Arrange(ZpControl* owner, const ZpRect& rect) override;
    void Measure(ZpControl* owner, ZpLayoutMeasure& measure, const SizeComputer& computer) override;
    int32_t GetPlasticity() override;

    static int32_t ColumnSpan(const ZpControl& control)
    {
        return static_cast<int16_t>(control.GetLayoutSpace() & 0xffff);
    }
    static int32_t RowSpan(const ZpControl& control) { return static_cast<int16_t>(control.GetLayoutSpace() >> 16); }

private:
    struct Row
    {
        std::array<ZpControl*, kMaxColumns> cells{};
        int32_t extent = 0;
        int32_t ratio = 0;
        bool allPlastic = true;
        bool IsEmpty() const;
    };
    struct Column
    {
        int32_t width = 0;
        int32_t ratio = 0;
    };
    // Spans clipped to the table from cell (column, row).
    int32_t SpanColumns(const ZpControl& control, int32_t column) const;
    int32_t SpanRows(const ZpControl& control, int32_t row) const;
    int32_t SpannedWidth(const std::vector<Column>& columns, int32_t column, int32_t span, int32_t s) const;
    void WidenForSpan(std::vector<Column>& columns, int32_t column, int32_t span, int32_t need) const;
    void PlasticRowExtents(const std::vector<Column>& columns);
    void SetSpans(ZpControl& control, int32_t columns, int32_t rows);

    int32_t mColumns;
    int32_t mInsertRow = 0;
    int32_t mInsertColumn = 0;
    bool mVerticalFill = false;
    std::vector<Row> mRows;
};
