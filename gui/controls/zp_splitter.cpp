/*
 * Divides an area into a grid of child controls with draggable bars between them. Each column and
 * row has a size that serves first as a weight and, once a layout has run, as pixels.
 * UpdateVisibleRect gathers the minimums, fits the sizes to the client area and places the
 * children; a drag shifts pixels between the two tracks beside a bar and asks for a new layout.
 * Placement, hit testing and drawing each walk the tracks on their own, so they have to agree on
 * truncating sizes and adding the gap. The tree lock guards the grid, the sizes and the drag
 * state.
 */
#include "gui/controls/zp_splitter.h"

#include "core/zp_lock.h"
#include "gui/controls/zp_control_helpers.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/values/zp_value_enum.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <cmath>

namespace {

// The attribute name of one track in the window state: prefix "row" and index 2 give "row2".
// Saving and loading both build their names here, so a changed format loses sizes already stored.
ZpString TrackKey(const char* prefix, size_t index)
{
    ZpString key(prefix);
    key.Append(ZpString::FromInteger(int64_t(index)));
    return key;
}

// Both edges belong to the rectangle, hence the + 1: left 0 and right 99 make 100 pixels.
int32_t ClientWidth(const ZpRect& r)
{
    return r.right - r.left + 1;
}

int32_t ClientHeight(const ZpRect& r)
{
    return r.bottom - r.top + 1;
}

// Cell spans along one axis from origin: track c covers [start, trunc(start + size - 1)].
template <class Place>
void WalkTracks(const std::vector<ZpSplitter::Track>& tracks, int32_t origin, int32_t gap, Place&& place)
{
    // Starting each track from the truncated end of the one before keeps neighbours exactly gap
    // pixels apart. With origin 0, gap 4 and a size of 100.7, the first track ends at trunc(99.7)
    // = 99, its bar covers 100 to 103 and the next track starts at 104.
    int32_t start = origin;
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const int32_t end = ZpTruncToInt32(start + tracks[i].size - 1.0);
        place(i, start, end);
        start = end + 1 + gap;
    }
}

} // namespace

ZpSplitter::ZpSplitter(ZpControl* parent, const ZpString& name, bool framed)
    : ZpPanel(parent, name, framed)
{
    if (!framed)
        SetControlType(int32_t(ZpControlType::kNobackground));
    // Unlike a plain panel it answers the pointer: its bars show hover and press.
    SetFlag(kPassive, false);
    SetFlag(kHot, true);
    SetHelpContainer(true);
    ZpApplyTypeDefaultSize(*this);
}

// The width of a bar between two columns. A negative metric counts as 0, and with 0 the bars are
// neither drawn nor hit, so the columns cannot be dragged.
int32_t ZpSplitter::ColumnGap()
{
    return std::max(0, GetStyle().GetMetric(int32_t(ZpStyleMetric::kVsplittersize)));
}

int32_t ZpSplitter::RowGap()
{
    return std::max(0, GetStyle().GetMetric(int32_t(ZpStyleMetric::kHsplittersize)));
}

// Negative counts become 0. Only the table entries of dropped cells go; their controls are not
// deleted here.
void ZpSplitter::SetGridSize(int32_t columns, int32_t rows)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    std::vector<Cell> cells(size_t(columns) * size_t(rows));
    // The old counts are read from the track vectors, so this must precede their resize. Cells are
    // stored row by row, which changes a cell's index with the column count: going from 2 to 3
    // columns, column 1 of row 1 moves from index 3 to index 4.
    const int32_t oldColumns = GetColumnCount(), oldRows = GetRowCount();
    for (int32_t r = 0; r < std::min(rows, oldRows); ++r)
        for (int32_t c = 0; c < std::min(columns, oldColumns); ++c)
            cells[size_t(r) * size_t(columns) + size_t(c)] = mCells[size_t(r) * size_t(oldColumns) + size_t(c)];
    mCells.swap(cells);
    // Surviving tracks keep their sizes; only added ones start with the default.
    mColumns.resize(size_t(columns));
    mRows.resize(size_t(rows));
    if (GetRoot()->HasFlag(kRealized))
        Relayout();
}

// Positions outside the grid are ignored, so the grid must be sized first. No layout is started
// here; the new control gets its place at the next one.
void ZpSplitter::SetCell(int32_t column, int32_t row, ZpControl* control)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (column < 0 || row < 0 || column >= GetColumnCount() || row >= GetRowCount())
        return;
    Cell& cell = mCells[size_t(row) * mColumns.size() + size_t(column)];
    cell.control = control;
    if (control == nullptr)
    {
        cell.minimalWidth = cell.minimalHeight = 1;
        return;
    }
    // The stored minimum is read right after it is computed, so the cell holds a current value. It
    // is a copy: a control whose minimum changes later needs another SetCell.
    control->ComputeMinimalSizes();
    control->GetMinimalSizeStored(cell.minimalWidth, cell.minimalHeight);
    // A track has one size for its whole length, so the control set last in a column or row
    // decides it. The ratios work as weights: 1 and 3 over 400 pixels become 100 and 300 in
    // DistributeTracks.
    mColumns[size_t(column)].size = control->GetLayoutRatioX();
    mRows[size_t(row)].size = control->GetLayoutRatioY();
}

ZpControl* ZpSplitter::GetCell(int32_t column, int32_t row) const
{
    if (column < 0 || row < 0 || column >= GetColumnCount() || row >= GetRowCount())
        return nullptr;
    return mCells[size_t(row) * mColumns.size() + size_t(column)].control;
}

// Derives each track's minimum from its most demanding cell, plus one pixel. The reset to 0 comes
// first because the old value would otherwise take part in the maximum and grow by one with each
// call.
void ZpSplitter::UpdateTrackMinimums()
{
    for (Track& t : mColumns)
        t.minimum = 0;
    for (Track& t : mRows)
        t.minimum = 0;
    for (size_t r = 0; r < mRows.size(); ++r)
        for (size_t c = 0; c < mColumns.size(); ++c)
        {
            const Cell& cell = mCells[r * mColumns.size() + c];
            mColumns[c].minimum = std::max(mColumns[c].minimum, cell.minimalWidth);
            mRows[r].minimum = std::max(mRows[r].minimum, cell.minimalHeight);
        }
    for (Track& t : mColumns)
        t.minimum += 1;
    for (Track& t : mRows)
        t.minimum += 1;
}

void ZpSplitter::DistributeTracks(std::vector<Track>& tracks, int32_t length)
{
    if (tracks.empty())
        return;
    // Sizes below 1 count as 1, which also keeps the divisor below from being 0.
    double sum = 0.0;
    for (const Track& t : tracks)
        sum += std::max(t.size, 1.0);
    // Sizes that already fill the length are left untouched, so repeated layouts do not disturb
    // them. Otherwise 100, 100 and 200 over a length of 200 become 50, 50 and 100. A length of 0
    // needs its own case because std::clamp requires its upper bound to be no less than 1.
    const double limit = std::max(length, 0);
    if (limit != sum)
        for (Track& t : tracks)
            t.size = limit < 1.0 ? 1.0 : std::clamp(limit * t.size / sum, 1.0, limit);
    int64_t deficit = 0, surplus = 0;
    std::vector<int64_t> spare(tracks.size());
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        // Whole pixels above the minimum, or below it when negative. A shortfall of less than one
        // pixel truncates to 0 and is not corrected.
        spare[i] = int64_t(std::trunc(tracks[i].size - tracks[i].minimum));
        if (spare[i] < 0)
            deficit -= spare[i];
        else
            surplus += spare[i];
    }
    // When the others cannot cover the shortfall, the proportional sizes stay and some tracks
    // remain below their minimum.
    if (deficit == 0 || surplus < deficit)
        return;
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        if (spare[i] < 0)
            tracks[i].size = tracks[i].minimum;
        else
        {
            // Tracks give in index order, each down to its minimum at most, until the shortfall is
            // covered. Sizes 30, 100 and 70 with minimums 50, 40 and 40 lack 20 pixels; the second
            // track gives them all, which leaves 50, 80 and 70.
            const int64_t given = std::min(spare[i], deficit);
            tracks[i].size -= double(given);
            deficit -= given;
        }
    }
}

void ZpSplitter::DragSeparator(std::vector<Track>& tracks, int32_t index, int32_t p, int32_t thickness)
{
    // The last track has no bar after it. The check also covers a dragged index left over from
    // before the grid shrank.
    if (index < 0 || size_t(index) + 1 >= tracks.size())
        return;
    // Taking the tracks and bars ahead of it from p leaves the size the first track would need for
    // its bar to start at p.
    double wanted = p;
    for (int32_t j = 0; j < index; ++j)
        wanted -= tracks[size_t(j)].size + thickness;
    Track& first = tracks[size_t(index)];
    Track& second = tracks[size_t(index) + 1];
    const double total = first.size + second.size;
    // The second track's minimum is applied first and the first track's last, so the first one
    // wins when the total cannot hold both. With two tracks of 100, minimums of 20 and a wanted
    // size of 190, the result is 180 and 20.
    double size = std::min(wanted, total - second.minimum);
    if (size < first.minimum)
        size = first.minimum;
    first.size = size;
    second.size = total - size;
}

void ZpSplitter::GetMinimalSize(int32_t& width, int32_t& height)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    UpdateTrackMinimums();
    // There is one bar fewer than tracks, and none for an empty grid. The sums use 64 bits and are
    // capped at kMaxSize before they are narrowed. Columns with cell minimums of 50 and 80 and a
    // bar of 4 need 4 + 51 + 81 = 136.
    int64_t w = int64_t(ColumnGap()) * std::max<int64_t>(GetColumnCount() - 1, 0);
    int64_t h = int64_t(RowGap()) * std::max<int64_t>(GetRowCount() - 1, 0);
    for (const Track& t : mColumns)
        w += t.minimum;
    for (const Track& t : mRows)
        h += t.minimum;
    width = int32_t(std::min<int64_t>(w, kMaxSize));
    height = int32_t(std::min<int64_t>(h, kMaxSize));
}

// Bit 1 is set when a visible child has a positive horizontal ratio, bit 2 when one has a positive
// vertical ratio. Empty cells and hidden children add nothing, so a grid without visible children
// returns 0.
int32_t ZpSplitter::GetPlasticity()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    int32_t bits = 0;
    for (const Cell& cell : mCells)
        if (cell.control != nullptr && cell.control->IsVisible())
        {
            if (cell.control->GetLayoutRatioX() > 0)
                bits |= 1;
            if (cell.control->GetLayoutRatioY() > 0)
                bits |= 2;
        }
    return bits;
}

void ZpSplitter::UpdateVisibleRect()
{
    ZpControl::UpdateVisibleRect();
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // DistributeTracks compares sizes with these minimums, so they must be current before it runs.
    UpdateTrackMinimums();
    const ZpRect client = GetClientRect();
    const int32_t vs = ColumnGap(), hs = RowGap();
    // The bars take their share first: a client width of 404 with two columns and a bar of 4
    // leaves 400 to distribute. The results are written back into the tracks, where drawing and
    // hit testing find them.
    DistributeTracks(mColumns, ClientWidth(client) - vs * std::max(GetColumnCount() - 1, 0));
    DistributeTracks(mRows, ClientHeight(client) - hs * std::max(GetRowCount() - 1, 0));
    WalkTracks(mRows, client.top, hs, [&](size_t r, int32_t top, int32_t bottom) {
        WalkTracks(mColumns, client.left, vs, [&](size_t c, int32_t left, int32_t right) {
            if (ZpControl* control = mCells[r * mColumns.size() + c].control)
                PlaceInCell(control, ZpRect(left, top, right, bottom));
        });
    });
}

// Columns and rows are searched independently, so a point on a crossing reports both.
void ZpSplitter::HitTestSeparator(int32_t x, int32_t y, int32_t& column, int32_t& row, bool remember)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    column = row = -1;
    const ZpRect client = GetClientRect();
    if (!client.Contains(x, y))
        return;
    auto scan = [](const std::vector<Track>& tracks, int32_t start, int32_t gap, int32_t at, int32_t& found,
                   int32_t* grab) {
        int64_t d = start;
        for (size_t i = 0; i + 1 < tracks.size(); ++i)
        {
            // Truncates like WalkTracks, so the range tested is the gap left between the placed
            // cells. With a gap of 0 the range is empty and nothing is found.
            const int64_t h = ZpTruncToInt32(tracks[i].size);
            if (d + h <= at && at <= d + h + gap - 1)
            {
                found = int32_t(i);
                // How far into the bar the pointer went down. Moves subtract it, so a bar at 100
                // grabbed at 102 does not jump by 2 pixels on the first move.
                if (grab != nullptr)
                    *grab = int32_t(at - d - h);
                return;
            }
            d += h + gap;
        }
    };
    scan(mColumns, client.left, ColumnGap(), x, column, remember ? &mGrabX : nullptr);
    scan(mRows, client.top, RowGap(), y, row, remember ? &mGrabY : nullptr);
}

// Press, release and move are consumed even away from the bars. HitTestSeparator takes the tree
// lock again while it is held here, so this code relies on a lock that admits its present holder.
int32_t ZpSplitter::OnEvent(const ZpSystemEvent& event)
{
    const int32_t x = event.x - GetOriginX(), y = event.y - GetOriginY();
    switch (event.type)
    {
    case ZpSystemEvent::kLeftDown:
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
        int32_t column = -1, row = -1;
        HitTestSeparator(x, y, column, row, true);
        if (column >= 0 || row >= 0)
        {
            // One of the two may be -1; on a crossing both are set and one drag moves a column bar
            // and a row bar together.
            mDraggedColumn = column;
            mDraggedRow = row;
            Invalidate();
        }
        return 1;
    }
    case ZpSystemEvent::kLeftUp:
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
        mDraggedColumn = mDraggedRow = -1;
        Invalidate();
        return 1;
    }
    case ZpSystemEvent::kMouseMove:
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
        // Needs both the pressed button and a bar caught by the press; otherwise a move changes no
        // size.
        if (HasFlag(kLeftPressed) && (mDraggedColumn >= 0 || mDraggedRow >= 0))
        {
            const ZpRect client = GetClientRect();
            if (mDraggedColumn >= 0)
                DragSeparator(mColumns, mDraggedColumn, x - client.left - mGrabX, ColumnGap());
            if (mDraggedRow >= 0)
                DragSeparator(mRows, mDraggedRow, y - client.top - mGrabY, RowGap());
            Relayout();
        }
        return 1;
    }
    default:
        return ZpControl::OnEvent(event);
    }
}

int32_t ZpSplitter::GetCursor(int32_t x, int32_t y)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    // During a drag the caught bars decide the cursor, not the point, so it keeps its shape when a
    // minimum stops the bar and the pointer runs on.
    int32_t column = mDraggedColumn, row = mDraggedRow;
    if (column < 0 && row < 0)
        HitTestSeparator(x, y, column, row, false);
    if (column >= 0 && row >= 0)
        return int32_t(ZpStdCursor::kSize);
    if (column >= 0)
        return int32_t(ZpStdCursor::kArrowlr);
    if (row >= 0)
        return int32_t(ZpStdCursor::kArrowud);
    return ZpControl::GetCursor(x, y);
}

void ZpSplitter::DrawContent(ZpDrawer& drawer)
{
    // Bars are painted only by a textured style; under another one the gaps still exist and can be
    // dragged.
    ZpTexturedStyle* style = ZpGetTexturedStyle(*this);
    if (style == nullptr)
        return;
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    const ZpRect client = GetClientRect();
    const int32_t state = GetVisualState();
    const int32_t vs = ColumnGap(), hs = RowGap();
    int64_t x = client.left;
    for (size_t i = 0; i + 1 < mColumns.size(); ++i)
    {
        // Steps by the truncated size, as HitTestSeparator does, so the bar is painted where it
        // can be caught.
        x += ZpTruncToInt32(mColumns[i].size);
        if (vs > 0)
            style->DrawSplitter(drawer, ZpRect(int32_t(x), client.top, int32_t(x) + vs - 1, client.bottom), 2,
                                int32_t(i) == mDraggedColumn, state);
        x += vs;
    }
    // Row bars span the full client width and are painted after the column bars, so they come last
    // at the crossings.
    int64_t y = client.top;
    for (size_t i = 0; i + 1 < mRows.size(); ++i)
    {
        y += ZpTruncToInt32(mRows[i].size);
        if (hs > 0)
            style->DrawSplitter(drawer, ZpRect(client.left, int32_t(y), client.right, int32_t(y) + hs - 1), 1,
                                int32_t(i) == mDraggedRow, state);
        y += hs;
    }
}

void ZpSplitter::LoadFromXml(ZpXmlItem& item)
{
    // The base loader may add children. Those from this index on belong to the description being
    // loaded; earlier ones are not put into cells.
    const int32_t before = GetChildCount();
    ZpControl::LoadFromXml(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // GetFoundAttribute returns what HasAttribute has just found, so the two calls belong
    // together. Without the attribute the type set by the constructor stays.
    if (item.HasAttribute(ZpString("background")))
        SetControlType(int32_t(ZpReadXmlInteger(item.GetFoundAttribute()) != 0 ? ZpControlType::kControl
                                                                                 : ZpControlType::kNobackground));
    const int32_t columns = ZpReadXmlInteger(item.GetAttribute(ZpString("columns"), ZpString("0")));
    const int32_t rows = ZpReadXmlInteger(item.GetAttribute(ZpString("rows"), ZpString("0")));
    // A description names a few cells; counts beyond any window come from a broken file and would
    // only allocate.
    constexpr int32_t kMaxTracks = 256;
    SetGridSize(std::min(columns, kMaxTracks), std::min(rows, kMaxTracks));
    // Fills the grid row by row. Three new children in a 2 x 2 grid take columns 0 and 1 of row 0,
    // then column 0 of row 1; the last cell stays empty. Children beyond the last cell get none.
    int32_t index = before;
    for (int32_t r = 0; r < GetRowCount() && index < GetChildCount(); ++r)
        for (int32_t c = 0; c < GetColumnCount() && index < GetChildCount(); ++c)
            SetCell(c, r, GetChild(index++));
}

void ZpSplitter::GetHelpRecord(ZpXmlItem& item)
{
    ZpControl::GetHelpRecord(item);
    ZpAddTypeHelp(item, "Splitter", "Splitter is typically used to subdivide an area between multiple editors. ",
                  {"<control>Drag a separator</control> to resize a row or column.",
                   "<control>Drag a crossing of two separators</control> to resize all affected rows and columns."});
}

bool ZpSplitter::SaveState(ZpXmlItem& item)
{
    const bool result = ZpControl::SaveState(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    // The prefixes "row" and "columns" are part of the stored format and must match those in
    // LoadState.
    for (size_t i = 0; i < mRows.size(); ++i)
        item.SetAttributeDouble(TrackKey("row", i), mRows[i].size);
    for (size_t i = 0; i < mColumns.size(); ++i)
        item.SetAttributeDouble(TrackKey("columns", i), mColumns[i].size);
    return result;
}

// Reads only as many sizes as there are tracks, so the grid has to exist before. The sizes need
// not fit the present window: a stored 300 and 100 over 200 pixels become 150 and 50 at the next
// layout, if the minimums allow.
void ZpSplitter::LoadState(ZpXmlItem& item)
{
    ZpControl::LoadState(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    auto load = [&](std::vector<Track>& tracks, const char* prefix) {
        for (size_t i = 0; i < tracks.size(); ++i)
        {
            const double value =
                item.GetAttribute(TrackKey(prefix, i), ZpString::FromDouble(tracks[i].size, 6)).ToDouble();
            // A size that is not a number would poison the sums of every later layout.
            if (std::isfinite(value))
                tracks[i].size = value;
        }
    };
    load(mRows, "row");
    load(mColumns, "columns");
}
