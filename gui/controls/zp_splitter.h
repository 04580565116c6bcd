#pragma once
// A grid of cells, one child control per cell, separated by bars that the user drags to resize
// rows and columns. Track sizes hold pixels after every layout, so a resize rescales what the user
// dragged; they are kept in the window state.

#include "gui/controls/zp_statics.h"

#include <vector>

class ZpSplitter : public ZpPanel
{
public:
    struct Cell
    {
        int32_t minimalWidth = 1;
        int32_t minimalHeight = 1;
        ZpControl* control = nullptr;
    };
    struct Track
    {
        double size = 100.0;
        int32_t minimum = 1;
    };

    // Unframed: control type "nobackground".
    ZpSplitter(ZpControl* parent, const ZpString& name, bool framed = false);

    // New tracks weigh 100; cells of removed rows or columns are dropped.
    void SetGridSize(int32_t columns, int32_t rows);
    int32_t GetColumnCount() const { return int32_t(mColumns.size()); }
    int32_t GetRowCount() const { return int32_t(mRows.size()); }
    // With a control: its minimal size goes to the cell and its layout ratios to the tracks'
    // sizes. Without: the cell's minimum becomes 1 x 1.
    void SetCell(int32_t column, int32_t row, ZpControl* control);
    ZpControl* GetCell(int32_t column, int32_t row) const;
    const std::vector<Track>& GetColumns() const { return mColumns; }
    const std::vector<Track>& GetRows() const { return mRows; }
    void SetColumnSize(int32_t column, double size) { mColumns.at(size_t(column)).size = size; }
    void SetRowSize(int32_t row, double size) { mRows.at(size_t(row)).size = size; }

    // The separators under a point (control coordinates), -1 for none; remember: keep the
    // distance to the separator's start for a drag.
    void HitTestSeparator(int32_t x, int32_t y, int32_t& column, int32_t& row, bool remember);
    int32_t GetDraggedColumn() const { return mDraggedColumn; }
    int32_t GetDraggedRow() const { return mDraggedRow; }

    // Scales the sizes to length, then gives tracks below their minimum what the others can spare.
    static void DistributeTracks(std::vector<Track>& tracks, int32_t length);
    // Moves separator index to p (client coordinates less the grab offset); the two tracks beside
    // it keep their total and their minimums.
    static void DragSeparator(std::vector<Track>& tracks, int32_t index, int32_t p, int32_t thickness);

    void LoadFromXml(ZpXmlItem& item) override;
    void GetMinimalSize(int32_t& width, int32_t& height) override;
    int32_t GetPlasticity() override;
    void UpdateVisibleRect() override;
    void DrawContent(ZpDrawer& drawer) override;
    void GetHelpRecord(ZpXmlItem& item) override;
    bool HasTypeHelp() override { return true; }
    int32_t OnEvent(const ZpSystemEvent& event) override;
    int32_t GetCursor(int32_t x, int32_t y) override;
    bool SaveState(ZpXmlItem& item) override;
    void LoadState(ZpXmlItem& item) override;

private:
    void UpdateTrackMinimums();
    int32_t ColumnGap();
    int32_t RowGap();

    std::vector<Cell> mCells; // row by row
    std::vector<Track> mColumns;
    std::vector<Track> mRows;
    int32_t mDraggedColumn = -1;
    int32_t mDraggedRow = -1;
    int32_t mGrabX = 0;
    int32_t mGrabY = 0;
};
