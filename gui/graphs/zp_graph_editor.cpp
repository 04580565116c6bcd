/*
 * Hosts a list of graphs over two axes and keeps the visible part of each axis as fractions: a
 * pixel turns into a fraction of the axis, then into a value of the axis range. Zoomers own the
 * view; OnZoomerChanged copies their positions into the view fields, after which margins, plot and
 * graphs are brought up to date. Painting collects the grid values that snapping uses later, so a
 * snap depends on the last paint. Input passes from the Alt gestures to the graphs and then to
 * wheel and key zooming. Changes of list and view take the tree lock for writing.
 */
#include "gui/graphs/zp_graph_editor.h"

#include "core/zp_display_text.h"
#include "core/zp_lock.h"
#include "graphics/zp_drawer.h"
#include "graphics/zp_drawer_clip.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "graphics/zp_font.h"
#include "graphics/zp_text_layout.h"
#include "gui/controls/zp_control_helpers.h"
#include "gui/controls/zp_scroll_bar.h"
#include "gui/controls/zp_standard_controls.h"
#include "gui/controls/zp_zoomer.h"
#include "gui/lists/zp_list_box.h"
#include "gui/graphs/zp_axis_layout.h"
#include "gui/window/layouts/zp_layout_corner.h"
#include "gui/window/layouts/zp_xml_loader.h"
#include "gui/window/values/zp_content_data.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_control_invalidator.h"
#include "gui/window/zp_style.h"
#include "gui/window/zp_window_system.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace {

// Label font of the graph editors.
constexpr int32_t kLabelFont = 3;
// Layout gap between neighbouring axis labels.
constexpr int32_t kLabelGap = 10;
// Smallest visible share of an axis (the zoomers' limit).
constexpr double kMinimalView = 1e-8;

// Replaces the alpha and clamps it first, because a plain cast to uint8_t would wrap: 256 would
// become 0 and turn an opaque colour invisible.
ZpColor WithAlpha(ZpColor c, int32_t alpha)
{
    c.a = uint8_t(std::clamp(alpha, 0, 255));
    return c;
}

// Alpha is kept, so the inverted colour is as opaque as its source.
ZpColor Inverted(ZpColor c)
{
    return ZpColor(uint8_t(255 - c.b), uint8_t(255 - c.g), uint8_t(255 - c.r), c.a);
}

// A finite, non-empty range, else 0..1.
void CheckedRange(double& minimum, double& maximum)
{
    // The difference is tested as well, since two finite limits such as -1e308 and 1e308 overflow
    // to infinity when subtracted. A reversed range (maximum below minimum) passes, because only
    // the absolute length counts.
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !std::isfinite(maximum - minimum) ||
        std::abs(maximum - minimum) < 1e-300)
    {
        minimum = 0.0;
        maximum = 1.0;
    }
}

ZpString ZoomerName(bool x)
{
    return ZpString(x ? "ZoomerX" : "ZoomerY");
}

} // namespace

// The formatter the editor starts with, and the one the three formatter setters go back to when
// given null. It needs nothing from the editor; the parameter is there to match the Formatter
// signature.
ZpString ZpFormatGraphPercents(ZpGraphEditor&, double value)
{
    return ZpFormatPercents(value);
}

// ---------------------------------------------------------------------------------------------
// Graph

ZpGraph::~ZpGraph() = default;

// An own colour with alpha 0 counts as "not set" and gives way to the standard colour of
// mColorIndex. The opacity then scales the alpha: 200 at opacity 0.5 gives 100. An opacity that is
// not finite counts as 1.
ZpColor ZpGraph::GetColor(ZpGraphEditor&, ZpDrawer& drawer)
{
    ZpColor color = mOwnColor;
    if (color.a == 0)
        drawer.GetStdColor(color, mColorIndex);
    const double opacity = std::isfinite(mOpacity) ? double(mOpacity) : 1.0;
    const double alpha = std::clamp(double(color.a) * opacity, 0.0, 255.0);
    // The floor of 1 keeps the result from reading as "not set" where alpha 0 has that meaning, as
    // in DrawPointerLabel. Opacity 0 therefore yields alpha 1.
    color.a = uint8_t(std::max(1, int32_t(alpha)));
    return color;
}

void ZpGraph::GetRange(double& xMinimum, double& xMaximum, double& yMinimum, double& yMaximum)
{
    xMinimum = 0.0, xMaximum = 1.0, yMinimum = 0.0, yMaximum = 1.0;
}

void ZpGraph::Paint(ZpGraphEditor&, ZpDrawer&)
{
}

// 0 means "not handled": the editor goes on to the next graph and finally to its own handling.
// Another result ends the search and is returned by the editor.
int32_t ZpGraph::OnEvent(ZpGraphEditor&, const ZpSystemEvent&)
{
    return 0;
}

// -1 means "no opinion", so the editor asks the next graph and then falls back to its own cursors.
int32_t ZpGraph::GetCursor(ZpGraphEditor&, int32_t, int32_t, int32_t)
{
    return -1;
}

void ZpGraph::AddHelp(ZpXmlItem&)
{
}

void ZpGraph::OnViewChanged(ZpGraphEditor&)
{
}

// False tells the editor that this graph had nothing to store; it does not cancel a true result
// from the base control or another graph.
bool ZpGraph::SaveState(ZpXmlItem&)
{
    return false;
}

void ZpGraph::LoadState(ZpXmlItem&)
{
}

// ---------------------------------------------------------------------------------------------
// Overlay painter

ZpGraph::ZpOverlayPainter::ZpOverlayPainter(ZpGraphEditor* editor, const ZpString& name, ZpGraph* graph)
    : ZpControl(editor, name)
    , mGraph(graph)
    , mEditor(editor)
    , mInvalidator(nullptr)
{
    // The painter only draws: it takes no input and is no tab stop, so the graph goes on getting
    // its events through the editor's OnEvent.
    SetControlType(int32_t(ZpControlType::kNobackground));
    SetFlag(kPassive, true);
    SetFlag(kHot, false);
    SetFlag(kOverlay, true);
    SetFlag(kAcceptsInput, false);
    SetFlag(kTabStop, false);
    mInvalidator = new ZpControlInvalidator(this);
}

ZpGraph::ZpOverlayPainter::~ZpOverlayPainter()
{
    delete mInvalidator;
}

void ZpGraph::ZpOverlayPainter::DrawContent(ZpDrawer& drawer)
{
    // The graph draws in the editor's coordinates.
    ZpDrawer shifted(&drawer, -GetPosX(), -GetPosY());
    mGraph->Paint(*mEditor, shifted);
}

// Goes through the painter's own invalidator, so a change in an overlay graph is requested for
// this control and not for the editor as a whole.
void ZpGraph::ZpOverlayPainter::RequestRepaint()
{
    mInvalidator->Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Editor: construction, graphs, geometry

ZpGraphEditor::ZpGraphEditor(ZpControl* parent, const ZpString& name)
    : ZpControl(parent, name)
    , mXFormatter(&ZpFormatGraphPercents)
    , mYFormatter(&ZpFormatGraphPercents)
    , mSecondaryYFormatter(&ZpFormatGraphPercents)
{
    SetControlType(int32_t(ZpControlType::kControl));
    SetFlag(kTabStop, true);
    auto* corner = new ZpLayoutCorner(this);
    // Both zoomers start with the full view, 0 to 1, and share the lower limit kMinimalView, which
    // is also the smallest divisor the pixel conversions accept.
    constexpr int32_t buttons = ZpZoomer::kButtonZoomIn | ZpZoomer::kButtonZoomOut | ZpZoomer::kButtonZoomDefault;
    mZoomerX = new ZpZoomer(this, ZoomerName(true), 1, 0.0, 1.0, buttons, kMinimalView);
    mZoomerY = new ZpZoomer(this, ZoomerName(false), 2, 0.0, 1.0, buttons, kMinimalView);
    corner->GetEdge(3).AddControl(mZoomerX);
    corner->GetEdge(2).AddControl(mZoomerY);
    mZoomerX->GetNotifyEvent().Connect(this, &ZpGraphEditor::OnZoomerNotify);
    mZoomerY->GetNotifyEvent().Connect(this, &ZpGraphEditor::OnZoomerNotify);
    // The zoomer receives the addresses of the editor's own fields, which is why the destructor
    // has to cut them. The Y zoomer gets none: its position counts from the top while mYFrom
    // counts from the bottom, so OnZoomerChanged converts it.
    mZoomerX->mViewStart = &mXFrom;
    mZoomerX->mViewEnd = &mXTo;
    mZoomerX->Update(false);
    mInvalidator = new ZpControlInvalidator(this);
}

ZpGraphEditor::~ZpGraphEditor()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mGraphs.clear();
    mXGrid.Clear();
    mYGrid.Clear();
    // A parent's DeleteChildren deletes the zoomers (children of this editor) before the editor.
    for (int32_t i = 0; i < GetChildCount(); i++)
        if (GetChild(i) == mZoomerX)
        {
            // A zoomer that is still a child here can outlive mXFrom and mXTo, so it must not keep
            // pointers to them. If it is no longer among the children it may be deleted already;
            // the search compares addresses and does not touch it.
            mZoomerX->mViewStart = nullptr;
            mZoomerX->mViewEnd = nullptr;
        }
    delete mInvalidator;
    mInvalidator = nullptr;
}

// The axis ranges stay as they are. The next graph added counts as the first again and may replace
// them.
void ZpGraphEditor::RemoveAllGraphs()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mGraphs.clear();
    Invalidate();
}

// The place in the list matters: earlier graphs are offered events first and are painted last,
// above later ones of the same layer. A null graph is ignored.
void ZpGraphEditor::AddGraph(ZpGraph* graph, bool takeRanges)
{
    if (graph == nullptr)
        return;
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mGraphs.push_back(graph);
    // Only the first graph may set the axis ranges. Further graphs are drawn on the axes that
    // exist, whatever their own range is.
    if (takeRanges && mGraphs.size() == 1)
    {
        double x0 = 0.0, x1 = 1.0, y0 = 0.0, y1 = 1.0;
        graph->GetRange(x0, x1, y0, y1);
        // A graph's range that is not finite or empty would turn every pixel into NaN.
        CheckedRange(x0, x1);
        CheckedRange(y0, y1);
        mXMinimum = x0, mXMaximum = x1, mYMinimum = y0, mYMaximum = y1;
    }
    // The painter is made once, as a child control of the editor; a graph that already has one
    // keeps it. UpdateVisibleRect gives it its position and size.
    if (graph->HasFlag(ZpGraph::kOverlay) && graph->mOverlayPainter == nullptr)
        graph->mOverlayPainter = new ZpGraph::ZpOverlayPainter(this, ZpString(), graph);
    Invalidate();
}

int32_t ZpGraphEditor::MeasureLabelStrip(bool secondary) const
{
    // The strip runs from the client edge to 4 pixels short of the plot: a label of width w needs
    // w + 3 pixels of margin; never less than the usual 41.
    constexpr int32_t kStrip = 41, kBeside = 3;
    // The style and the formatters take a non-const editor, while the margins are asked for by
    // const methods.
    auto& self = const_cast<ZpGraphEditor&>(*this);
    ZpAxisRenderer* renderer = secondary ? mSecondaryYAxisRenderer : mYAxisRenderer;
    std::unique_ptr<ZpDrawerToZpBitmap> drawer = self.GetStyle().CreateDrawer(nullptr, self);
    if (drawer == nullptr)
        return kStrip;
    int32_t widest = 0;
    const auto measure = [&](ZpContentData content) {
        content.mFont = kLabelFont;
        widest = std::max(widest, content.ComputeSize(&self, *drawer).width);
    };
    // The same condition by which DrawLeftAxis and DrawRightAxis choose the renderer; if the two
    // differed, the strip would be measured for labels that are not drawn. All labels are
    // measured, not just those in view, so scrolling does not change the width.
    if (renderer != nullptr && mYTo - mYFrom > 0.1)
    {
        for (int32_t i = 0; i < renderer->GetLabelCount(); ++i)
            measure(renderer->GetLabel(i).content.Get());
    }
    else
    {
        // The labels DrawYLabels shows: both ends of the view and the evenly spaced ones between.
        const Formatter format = secondary ? mSecondaryYFormatter : mYFormatter;
        const double span = mSecondaryYMaximum - mSecondaryYMinimum;
        const double bottom = secondary ? mSecondaryYMinimum + span * mYFrom : YFromFraction(mYFrom);
        const double top = secondary ? mSecondaryYMinimum + span * mYTo : YFromFraction(mYTo);
        // mPlot is still the plot of the previous layout, as the new one depends on this result.
        // The clamp keeps n usable as a divisor when that plot is empty and bounds the work when
        // it is tall. With 200 rows and a spacing of 50, n is 4 and five labels are measured.
        const int32_t n = std::clamp((mPlot.bottom - mPlot.top + 1) / std::max(1, mLabelSpacingY), 1, 64);
        ZpFont* font = drawer->GetStdFont(kLabelFont);
        for (int32_t k = 0; k <= n && font != nullptr; ++k)
            widest = std::max(widest, font->GetTextWidth(format(self, bottom + (top - bottom) * k / n)));
    }
    // A widest label of 60 pixels gives a margin of 63. In DrawLeftAxis the strip then covers
    // offsets 0 to 59 from the client edge, exactly 60 pixels.
    return std::max(kStrip, widest + kBeside);
}

// Label margins follow the text now in view, so a zoom or a new formatter can change them. Without
// labels 5 pixels remain on a side.
void ZpGraphEditor::GetMargins(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const
{
    left = HasSetting(kLeftLabels) ? MeasureLabelStrip(false) : 5;
    top = 5;
    right = HasSetting(kRightLabels) ? MeasureLabelStrip(true) : 5;
    bottom = HasSetting(kXLabels) ? 17 : 5;
}

// The plot's share is 60 by 30 pixels; the margins come on top, so wide labels raise the minimal
// width and do not eat into the plot.
void ZpGraphEditor::GetMinimalSize(int32_t& width, int32_t& height)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    int32_t l, t, r, b;
    GetMargins(l, t, r, b);
    width = 60 + l + r;
    height = 30 + t + b;
}

void ZpGraphEditor::GetDefaultSize(int32_t& width, int32_t& height)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    int32_t l, t, r, b;
    GetMargins(l, t, r, b);
    width = 156 + l + r;
    height = 156 + t + b;
}

// Derives all rectangles from the client area and then informs the graphs. The client rectangle is
// read after the zoomers are shown or hidden and the base call is done, so that the plot rests on
// the current layout.
void ZpGraphEditor::UpdateVisibleRect()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mZoomerX->SetVisible(HasSetting(kXZoom));
    mZoomerY->SetVisible(HasSetting(kYZoom));
    ZpControl::UpdateVisibleRect();
    const ZpRect client = GetClientRect();
    int32_t l, t, r, b;
    GetMargins(l, t, r, b);
    mPlot = ZpRect(client.left + l, client.top + t, client.right - r, client.bottom - b);
    mFrame = ZpRect(mPlot.left - 1, mPlot.top - 1, mPlot.right + 1, mPlot.bottom + 1);
    // Larger than the plot: 2 pixels to the left and below, and up to the client edge at the top
    // and on the right, so overlay graphs can draw beyond the plot there.
    mOverlay = ZpRect(mPlot.left - 2, client.top, client.right, mPlot.bottom + 2);
    for (ZpGraph* graph : mGraphs)
        graph->OnViewChanged(*this);
    for (ZpGraph* graph : mGraphs)
    {
        if (ZpGraph::ZpOverlayPainter* painter = graph->mOverlayPainter)
        {
            painter->SetPosition(mOverlay.left, mOverlay.top);
            painter->SetSize(int32_t(mOverlay.GetWidth()), int32_t(mOverlay.GetHeight()));
        }
    }
}

// Makes the view fields agree with the zoomers. It has to run after a zoomer was moved from code,
// since painting and pixel conversion read the fields and not the zoomers.
void ZpGraphEditor::OnZoomerChanged()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mXFrom = mZoomerX->GetPosition();
    mXTo = mZoomerX->GetPosition() + mZoomerX->GetPageSize();
    // The vertical zoomer counts from the top, the view from the bottom. Position 0.2 with page
    // size 0.3 shows the fractions 0.5 to 0.8.
    mYFrom = 1.0 - mZoomerY->GetPosition() - mZoomerY->GetPageSize();
    mYTo = 1.0 - mZoomerY->GetPosition();
    // The width of the label strips depends on the labels in view, so a new view can need new
    // margins. The graphs are told afterwards, when the geometry is settled.
    Relayout();
    for (ZpGraph* graph : mGraphs)
        graph->OnViewChanged(*this);
}

void ZpGraphEditor::RequestRepaint()
{
    mInvalidator->Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Coordinates

double ZpGraphEditor::XFromPixel(double px) const
{
    // The first plot column gives mXFrom and the last one mXTo, hence the width without + 1.
    // Columns outside the plot are not clamped and give fractions outside the view. A plot without
    // width gives mXFrom, avoiding a division by zero.
    const double w = double(mPlot.right) - mPlot.left;
    if (!(w > 0.0))
        return mXFrom;
    return mXFrom + (mXTo - mXFrom) * (px - mPlot.left) / w;
}

double ZpGraphEditor::YFromPixel(double py) const
{
    // Rows grow downward and fractions upward, so the distance is taken from the bottom row: the
    // bottom gives mYFrom, the top mYTo.
    const double h = double(mPlot.bottom) - mPlot.top;
    if (!(h > 0.0))
        return mYFrom;
    return mYFrom + (mYTo - mYFrom) * (mPlot.bottom - py) / h;
}

int32_t ZpGraphEditor::PixelFromX(double fraction) const
{
    // Here the scale is the number of columns, and the result is truncated. In a plot of columns 0
    // to 99 with the full view, column 50 becomes 50/99 = 0.505 in XFromPixel and comes back as
    // 50.5, truncated to 50. The end of the view gives 100, just past the last column.
    const double kx = (double(mPlot.right) - mPlot.left + 1) / std::max(kMinimalView, mXTo - mXFrom);
    return ZpTruncToInt32(mPlot.left + (fraction - mXFrom) * kx);
}

int32_t ZpGraphEditor::PixelFromY(double fraction) const
{
    const double ky = (double(mPlot.bottom) - mPlot.top + 1) / std::max(kMinimalView, mYTo - mYFrom);
    return ZpTruncToInt32(mPlot.bottom - (fraction - mYFrom) * ky);
}

double ZpGraphEditor::XToFraction(double value) const
{
    // Divides by the length of the range, so the limits must differ. Ranges taken from a graph
    // meet this through CheckedRange in AddGraph.
    return (value - mXMinimum) / (mXMaximum - mXMinimum);
}

double ZpGraphEditor::YToFraction(double value) const
{
    return (value - mYMinimum) / (mYMaximum - mYMinimum);
}

bool ZpGraphEditor::InPlot(int32_t x, int32_t y) const
{
    return x >= mPlot.left && x <= mPlot.right && y >= mPlot.top && y <= mPlot.bottom;
}

double ZpGraphEditor::Snap(ZpDoubleArray& values, bool& marked, double fraction)
{
    // No grid values means no snapping. The axis methods collect values only when a renderer draws
    // the grid, so the evenly spaced fallback grid leaves the fraction unchanged.
    if (values.GetCount() == 0)
        return fraction;
    if (!marked)
    {
        // The renderer's grid leaves out its first and last label and lists major lines before
        // minor ones. The axis ends are therefore added and the array sorted at the first snap
        // after a paint: 0.5, 0.25, 0.75 becomes 0, 0.25, 0.5, 0.75, 1. The flag keeps later snaps
        // from adding the ends again.
        values.Add(0.0);
        values.Add(1.0);
        values.Sort();
        marked = true;
    }
    return values.Snap(fraction);
}

double ZpGraphEditor::SnapX(double fraction)
{
    return Snap(mXGrid, mXGridMarked, fraction);
}

double ZpGraphEditor::SnapY(double fraction)
{
    return Snap(mYGrid, mYGridMarked, fraction);
}

void ZpGraphEditor::SetXFormatter(Formatter formatter)
{
    mXFormatter = formatter != nullptr ? formatter : &ZpFormatGraphPercents;
}

void ZpGraphEditor::SetYFormatter(Formatter formatter)
{
    mYFormatter = formatter != nullptr ? formatter : &ZpFormatGraphPercents;
}

void ZpGraphEditor::SetSecondaryYFormatter(Formatter formatter)
{
    mSecondaryYFormatter = formatter != nullptr ? formatter : &ZpFormatGraphPercents;
}

ZpString ZpGraphEditor::FormatPoint(double x, double y)
{
    ZpString text = FormatX(x);
    text.AppendNewLine();
    text.Append(FormatY(y));
    return text;
}

// ---------------------------------------------------------------------------------------------
// Painting

struct ZpGraphEditor::Colors
{
    // The colours and the label font shared by the axis methods during one paint, so they are
    // looked up once.
    ZpColor axis, major, minor;
    ZpFont* font;
};

void ZpGraphEditor::DrawContent(ZpDrawer& drawer)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (mPlot.IsEmpty())
        return;
    ZpColor base;
    drawer.GetStdColor(base, 1);
    const int32_t a = base.a;
    // Adding 1 before the shift makes an opaque base give the exact factors: 256 * 150 >> 8 is
    // 150, and likewise 80 and 25. A translucent base scales them down in proportion.
    Colors colors{WithAlpha(base, ((a + 1) * 150) >> 8), WithAlpha(Inverted(base), ((a + 1) * 80) >> 8),
                  WithAlpha(Inverted(base), ((a + 1) * 25) >> 8), drawer.GetStdFont(kLabelFont)};
    const ZpRect& p = mPlot;
    if (HasSetting(kAxisLines))
    {
        drawer.DrawVerticalLine(p.left, p.top, p.bottom, colors.axis, ZpColorOp(1));
        drawer.DrawHorizontalLine(p.left, p.bottom, p.right, colors.axis, ZpColorOp(1));
    }
    // Cleared before the axes are drawn, since they append the values of the new view. Resetting
    // the marks makes the next snap add the axis ends again.
    mXGrid.Clear();
    mYGrid.Clear();
    mXGridMarked = mYGridMarked = false;
    DrawXAxis(drawer, colors);
    DrawLeftAxis(drawer, colors);
    DrawRightAxis(drawer, colors);

    // The first graph added ends on top.
    bool topLayer = false;
    // Top-layer graphs are only noted in this pass and painted in a second one, so they cover the
    // others whatever their place in the list. Overlay graphs are left out of both, as their
    // painters draw them.
    for (auto it = mGraphs.rbegin(); it != mGraphs.rend(); ++it)
    {
        ZpGraph* graph = *it;
        if (!graph->HasFlag(ZpGraph::kVisible) || graph->HasFlag(ZpGraph::kOverlay))
            continue;
        if (graph->HasFlag(ZpGraph::kTopLayer))
            topLayer = true;
        else
            graph->Paint(*this, drawer);
    }
    if (topLayer)
    {
        for (auto it = mGraphs.rbegin(); it != mGraphs.rend(); ++it)
        {
            ZpGraph* graph = *it;
            if (graph->HasFlag(ZpGraph::kVisible) && !graph->HasFlag(ZpGraph::kOverlay) &&
                graph->HasFlag(ZpGraph::kTopLayer))
                graph->Paint(*this, drawer);
        }
    }

    // Shows the values under the pointer by way of pixel, fraction and axis value. The colour with
    // alpha 0 lets DrawPointerLabel choose its default.
    if (HasSetting(kPointerReadout) && GetWindowSystem() != nullptr)
    {
        const ZpPoint pointer = GetCursorPosition();
        const int32_t x = pointer.x - GetOriginX(), y = pointer.y - GetOriginY();
        if (InPlot(x, y))
            DrawPointerLabel(drawer, FormatPoint(XFromFraction(XFromPixel(x)), YFromFraction(YFromPixel(y))),
                             ZpColor(0, 0, 0, 0));
    }

    if (HasSetting(kZoomRectangle))
    {
        // The corners are stored as fractions. This scale uses the width without + 1, the inverse
        // of XFromPixel, so with rounding a corner returns to the pixel where the pointer was:
        // column 50 of 0 to 99 gives 0.505 and again 50.
        const double kx = (double(p.right) - p.left) / std::max(kMinimalView, mXTo - mXFrom);
        const double ky = (double(p.bottom) - p.top) / std::max(kMinimalView, mYTo - mYFrom);
        int32_t x1 = ZpRoundHalfUp(p.left + (mDragX1 - mXFrom) * kx);
        int32_t x2 = ZpRoundHalfUp(p.left + (mDragX2 - mXFrom) * kx);
        int32_t y1 = ZpRoundHalfUp(p.bottom - (mDragY1 - mYFrom) * ky);
        int32_t y2 = ZpRoundHalfUp(p.bottom - (mDragY2 - mYFrom) * ky);
        // The drag may run in either direction, so the corners are put in order first.
        const ZpRect r(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
        ZpColor c;
        drawer.GetStdColor(c, 7);
        drawer.FillRectangle(r, WithAlpha(c, (c.a + 1) * 40 >> 8), ZpColorOp(1));
        drawer.Rectangle(r, c, ZpColorOp(1));
    }
}

// Draws one axis from a renderer's labels: the labels in the strip, then, if asked for, the grid
// across the plot. The fraction of each grid line goes into values for later snapping. values may
// be null only when grid is false, as it is for the right axis.
void ZpGraphEditor::DrawRendererAxis(ZpDrawer& drawer, const Colors& colors, ZpAxisRenderer& renderer,
                                     const ZpRect& strip, const ZpRect& clip, bool horizontal, bool labels, bool grid,
                                     ZpDoubleArray* values, int32_t subdivisions)
{
    ZpAxisLayout layout;
    const double from = horizontal ? mXFrom : mYFrom, to = horizontal ? mXTo : mYTo;
    ZpLayoutAxis(renderer, this, drawer, strip, horizontal ? 1 : 2, kLabelGap, from, to, layout);
    ZpDrawerClip guard(&drawer, clip, true);
    const ZpRect& p = mPlot;
    if (labels)
    {
        for (const ZpAxisLayout::Placed& placed : layout.labels)
        {
            ZpContentData content = placed.label->content.Get();
            // The axis decides colour, font and alignment, overriding what the label brought
            // along. Labels beside the plot are aligned differently on its left and right side,
            // told apart by the position of the strip.
            content.mTextColorIndex = -1;
            content.mTextColor = colors.axis;
            content.mFont = kLabelFont;
            content.mAlignment = uint8_t(horizontal ? 4 : (strip.left > p.right ? 1 : 2));
            content.Draw(this, drawer, placed.rect);
        }
    }
    if (!grid)
        return;
    const auto line = [&](double pixel, ZpColor color, double value) {
        const int32_t at = ZpTruncToInt32(pixel);
        if (horizontal)
            drawer.DrawVerticalLine(at, p.top, p.bottom, color, ZpColorOp(1));
        else
            drawer.DrawHorizontalLine(p.left, at, p.right, color, ZpColorOp(1));
        values->Add(value);
    };
    const size_t n = layout.labels.size();
    // The first and last label get no line. Written as i + 1 < n because n is unsigned: n - 1
    // would wrap to a huge number for an empty layout. Five labels give three lines.
    for (size_t i = 1; i + 1 < n; ++i)
        line(layout.labels[i].pixel, colors.major, layout.labels[i].value);
    // Minor ticks supplied by the layout replace the even subdivision below; the two are not
    // combined.
    if (layout.minorTicksFlag)
    {
        for (const ZpAxisLayout::Tick& tick : layout.minorTicks)
            line(tick.pixel, colors.minor, tick.value);
        return;
    }
    const int32_t parts = std::max(1, subdivisions);
    for (size_t i = 0; i + 1 < n; ++i)
    {
        const int32_t p1 = ZpTruncToInt32(layout.labels[i].pixel), p2 = ZpTruncToInt32(layout.labels[i + 1].pixel);
        const double v1 = layout.labels[i].value, v2 = layout.labels[i + 1].value;
        // Pixels are divided as integers while the value stays exact. Labels at 100 and 210 with
        // four parts give lines at 127, 155 and 182. With one part there are no minor lines.
        for (int32_t j = 1; j < parts; ++j)
            line(p1 + (j * (p2 - p1)) / parts, colors.minor, v1 + j * (v2 - v1) / parts);
    }
}

void ZpGraphEditor::DrawXAxis(ZpDrawer& drawer, const Colors& colors)
{
    const ZpRect& p = mPlot;
    const ZpRect client = GetClientRect();
    const ZpRect strip(p.left, p.bottom + 1, p.right, client.bottom);
    // The renderer is used only while more than a tenth of the axis is in view. Closer in, the
    // formatter labels the view's own ends and even steps between them, so there are labels at any
    // zoom level.
    if (mXAxisRenderer != nullptr && mXTo - mXFrom > 0.1)
    {
        DrawRendererAxis(drawer, colors, *mXAxisRenderer, strip, ZpRect(p.left, p.top, p.right, client.bottom), true,
                         HasSetting(kXLabels), true, &mXGrid, mSubdivisionsX);
        return;
    }
    const int32_t W = p.right - p.left + 1;
    const int32_t spacing = std::max(1, mLabelSpacingX);
    if (HasSetting(kXLabels))
    {
        const double left = XFromFraction(mXFrom), right = XFromFraction(mXTo);
        drawer.AlignedTextOut(colors.font, strip, FormatX(left), 0x18, colors.axis, ZpColorOp(1));
        drawer.AlignedTextOut(colors.font, strip, FormatX(right), 0x1a, colors.axis, ZpColorOp(1));
        // With 400 columns and a spacing of 100, n is 4 and labels stand at 100, 200 and 300
        // between the two end labels. A plot narrower than two spacings shows the ends alone; n =
        // 0 never reaches the division, as the loop does not run.
        const int32_t n = W / spacing;
        for (int32_t k = 1; k < n; ++k)
        {
            const int32_t x = p.left + int32_t((int64_t(k) * W) / n);
            const ZpRect box(x - spacing, strip.top, x + spacing, strip.bottom);
            drawer.AlignedTextOut(colors.font, box, FormatX(left + (right - left) * k / n), 0x19, colors.axis,
                                  ZpColorOp(1));
        }
    }
    // s splits the label spacing so that the grid cells come out about as wide as high. For 400
    // columns with spacings 100 (X) and 50 (Y), s is 2 and N is 32: a line every 12.5 pixels,
    // every fourth one major, thus every 50. The product is 64-bit to avoid overflow.
    const int32_t s = std::max(1, spacing / std::max(1, mLabelSpacingY));
    const int32_t N = (W / spacing) * s * 4;
    for (int32_t j = 1; j < N; ++j)
        drawer.DrawVerticalLine(p.left + int32_t((int64_t(j) * W) / N), p.top, p.bottom,
                                j % 4 == 0 ? colors.major : colors.minor, ZpColorOp(1));
}

void ZpGraphEditor::DrawLeftAxis(ZpDrawer& drawer, const Colors& colors)
{
    const ZpRect& p = mPlot;
    const ZpRect client = GetClientRect();
    const ZpRect strip(client.left, p.top, p.left - 4, p.bottom);
    if (mYAxisRenderer != nullptr && mYTo - mYFrom > 0.1)
    {
        DrawRendererAxis(drawer, colors, *mYAxisRenderer, strip, ZpRect(client.left, p.top, p.right, p.bottom), false,
                         true, true, &mYGrid, mSubdivisionsY);
        return;
    }
    if (HasSetting(kLeftLabels))
        DrawYLabels(drawer, colors, strip, YFromFraction(mYFrom), YFromFraction(mYTo), mYFormatter, true);
    const int32_t H = p.bottom - p.top + 1;
    const int32_t spacing = std::max(1, mLabelSpacingY);
    // The counterpart of s in DrawXAxis. With 200 rows and the same spacings, 50 / 100 is 0 and is
    // raised to 1; N is 16, again a line every 12.5 pixels and a major one every 50.
    const int32_t s = std::max(1, spacing / std::max(1, mLabelSpacingX));
    const int32_t N = (H / spacing) * s * 4;
    for (int32_t j = 1; j < N; ++j)
        drawer.DrawHorizontalLine(p.left, p.bottom - int32_t((int64_t(j) * H) / N), p.right,
                                  j % 4 == 0 ? colors.major : colors.minor, ZpColorOp(1));
}

void ZpGraphEditor::DrawRightAxis(ZpDrawer& drawer, const Colors& colors)
{
    const ZpRect& p = mPlot;
    const ZpRect client = GetClientRect();
    const ZpRect strip(p.right + 4, p.top, client.right, p.bottom);
    // The secondary axis draws labels only: the grid belongs to the left axis, so the clip is the
    // strip itself and no values are collected.
    if (mSecondaryYAxisRenderer != nullptr && mYTo - mYFrom > 0.1)
    {
        DrawRendererAxis(drawer, colors, *mSecondaryYAxisRenderer, strip, strip, false, true, false, nullptr,
                         mSubdivisionsY);
        return;
    }
    if (!HasSetting(kRightLabels))
        return;
    // Both vertical axes share the same view fractions and differ only in their value range. With
    // a secondary range of -60 to 0 and the view 0.5 to 1, the labels run from -30 to 0.
    const double span = mSecondaryYMaximum - mSecondaryYMinimum;
    DrawYLabels(drawer, colors, strip, mSecondaryYMinimum + span * mYFrom, mSecondaryYMinimum + span * mYTo,
                mSecondaryYFormatter, false);
}

void ZpGraphEditor::DrawYLabels(ZpDrawer& drawer, const Colors& colors, const ZpRect& strip, double bottom, double top,
                                Formatter format, bool alignRight)
{
    // Bottom, top and evenly spaced labels between them, against the plot.
    const int32_t right = alignRight ? kZpTextRight : 0;
    const ZpRect& p = mPlot;
    const int32_t H = p.bottom - p.top + 1;
    drawer.AlignedTextOut(colors.font, strip, format(*this, bottom), 0x14 | right, colors.axis, ZpColorOp(1));
    drawer.AlignedTextOut(colors.font, strip, format(*this, top), 0x10 | right, colors.axis, ZpColorOp(1));
    // The same steps as in MeasureLabelStrip, which must know the texts drawn here to reserve
    // enough width. Below two spacings of height only the bottom and top labels appear.
    const int32_t n = H / std::max(1, mLabelSpacingY);
    for (int32_t k = 1; k < n; ++k)
    {
        const int32_t y = p.bottom - int32_t((int64_t(k) * H) / n);
        const ZpRect box(strip.left, y - 10, strip.right, y + 10);
        drawer.AlignedTextOut(colors.font, box, format(*this, bottom + (top - bottom) * k / n), 0x18 | right,
                              colors.axis, ZpColorOp(1));
    }
}

// Draws a framed text box beside the pointer. A colour with alpha 0 selects the inverse of the
// standard text colour used for the axes.
void ZpGraphEditor::DrawPointerLabel(ZpDrawer& drawer, const ZpString& text, ZpColor color)
{
    const ZpPoint pointer = GetCursorPosition();
    const int32_t x = pointer.x - GetOriginX(), y = pointer.y - GetOriginY();
    if (color.a == 0)
    {
        drawer.GetStdColor(color, 1);
        color = Inverted(color);
    }
    // Weighted brightness of the inverted text colour in 16-bit fixed point. The weights add up to
    // 65535, so black text gets a background of 254 and white text one of 0.
    const auto gray = uint8_t((19595 * (255 - color.r) + 38469 * (255 - color.g) + 7471 * (255 - color.b)) >> 16);
    const ZpColor background{gray, gray, gray, color.a};
    ZpContentData content;
    content.SetText(text);
    content.mTextFlags = 0;
    content.SetMargins(0, 0);
    content.mFont = kLabelFont;
    content.mTextColorIndex = -1;
    content.mTextColor = color;
    const ZpSize size = content.ComputeSize(this, drawer);
    const int32_t w = size.width + 8, h = size.height + 8;
    // Placed to the upper right of the pointer. A text of 40 by 20 gives a box of 48 by 28; with
    // the pointer at (100, 50) it covers 112 to 159 and 18 to 45. It flips to the left past the
    // plot's right edge and below the pointer past its top.
    ZpRect box(x + 12, y - h - 4, x + 12 + w - 1, y - 5);
    if (box.right > mPlot.right)
        box = ZpRect(x - 12 - w + 1, box.top, x - 12, box.bottom);
    if (box.top < mPlot.top)
        box = ZpRect(box.left, y + 16, box.right, y + 16 + h - 1);
    drawer.FillRectangle(box, background, ZpColorOp(1));
    drawer.Rectangle(box, color, ZpColorOp(1));
    content.Draw(this, drawer, ZpRect(box.left + 4, box.top + 4, box.right - 4, box.bottom - 4));
}

// ---------------------------------------------------------------------------------------------
// Input

void ZpGraphEditor::ZoomInAt(int32_t x, int32_t y)
{
    // Both zoomers are moved first and OnZoomerChanged runs once for the two. It takes the write
    // lock again, so the tree lock has to allow nesting within a thread. The vertical centre is
    // flipped because that zoomer counts from the top.
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (HasSetting(kXZoom))
        mZoomerX->ZoomInAt(XFromPixel(x), false);
    if (HasSetting(kYZoom))
        mZoomerY->ZoomInAt(1.0 - YFromPixel(y), false);
    OnZoomerChanged();
}

void ZpGraphEditor::ZoomOutAt(int32_t x, int32_t y)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (HasSetting(kXZoom))
        mZoomerX->ZoomOutAt(XFromPixel(x), false);
    if (HasSetting(kYZoom))
        mZoomerY->ZoomOutAt(1.0 - YFromPixel(y), false);
    OnZoomerChanged();
}

// Handles the Alt gestures ahead of the graphs. Returning 0 passes the event on to them, 1
// consumes it. Both zoom settings must be on, since the gestures change the two axes together.
int32_t ZpGraphEditor::HandleGesture(const ZpSystemEvent& event, int32_t x, int32_t y)
{
    if (!HasSetting(kXZoom) || !HasSetting(kYZoom))
        return 0;
    const bool alt = (event.modifiers & kZpModifierAlt) != 0;
    const bool ctrl = (event.modifiers & kZpModifierCtrl) != 0;
    switch (event.type)
    {
    case ZpSystemEvent::kLeftDown:
        if (!alt || !InPlot(x, y))
            return 0;
        // The start is kept as fractions of the axes, not as pixels. Ctrl chooses scrolling over
        // the zoom rectangle, and the setting marks the running drag until the button is released.
        mDragX1 = mDragX2 = XFromPixel(x);
        mDragY1 = mDragY2 = YFromPixel(y);
        SetSetting(ctrl ? kScrollDrag : kZoomRectangle, true);
        Invalidate();
        return 1;
    case ZpSystemEvent::kLeftUp:
    {
        // The end of a scroll drag is not consumed, so the graphs still see the release; only the
        // end of a zoom rectangle returns 1.
        SetSetting(kScrollDrag, false);
        if (!HasSetting(kZoomRectangle))
            return 0;
        SetSetting(kZoomRectangle, false);
        Invalidate();
        const double x1 = std::min(mDragX1, mDragX2), x2 = std::max(mDragX1, mDragX2);
        const double y1 = std::min(mDragY1, mDragY2), y2 = std::max(mDragY1, mDragY2);
        // A click without a drag gives an empty rectangle: it is consumed but does not zoom. The
        // negated comparisons also reject NaN.
        if (!(x2 - x1 >= 1e-50) || !(y2 - y1 >= 1e-50))
            return 1;
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
        // The size goes first, so the position is set for the new page. Dragging over the
        // fractions 0.2 to 0.6 gives page size 0.4 and position 1 - 0.6 = 0.4, which
        // OnZoomerChanged turns back into 0.2 to 0.6.
        mZoomerX->SetPageSize(x2 - x1, false);
        mZoomerX->SetPosition(x1, false);
        mZoomerY->SetPageSize(y2 - y1, false);
        mZoomerY->SetPosition(1.0 - y2, false);
        OnZoomerChanged();
        return 1;
    }
    case ZpSystemEvent::kLeftDoubleClick:
        // The double clicks zoom but return 0, so the graphs receive the event too.
        if (alt && InPlot(x, y))
            ZoomOutAt(x, y);
        return 0;
    case ZpSystemEvent::kRightDoubleClick:
        if (alt && InPlot(x, y))
            ZoomInAt(x, y);
        return 0;
    case ZpSystemEvent::kMouseMove:
        if (HasSetting(kScrollDrag))
        {
            ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
            // Moves the view against the pointer, so the grabbed point stays under it. With the
            // view 0.2 to 0.7 and a grab at 0.45, a move to the pixel showing 0.5 gives position
            // 0.15.
            mZoomerX->SetPosition(mZoomerX->GetPosition() + mDragX1 - XFromPixel(x), false);
            mZoomerY->SetPosition(YFromPixel(y) + mZoomerY->GetPosition() - mDragY1, false);
            OnZoomerChanged();
            // Read again after the view has moved, because the same pixel now stands for another
            // fraction. If a zoomer limits the position at an end, the drag continues from the
            // pointer and not from the old start.
            mDragX1 = XFromPixel(x);
            mDragY1 = YFromPixel(y);
            return 1;
        }
        if (HasSetting(kZoomRectangle))
        {
            mDragX2 = XFromPixel(x);
            mDragY2 = YFromPixel(y);
            Invalidate();
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

int32_t ZpGraphEditor::HandleUnhandled(const ZpSystemEvent& event, int32_t x, int32_t y)
{
    switch (event.type)
    {
    case ZpSystemEvent::kMouseWheel:
        if (event.wheelDelta / 120 < 0)
            ZoomOutAt(x, y);
        else
            ZoomInAt(x, y);
        return 1;
    case ZpSystemEvent::kKeyDown:
    {
        ZpZoomer* zoomer = nullptr;
        bool forward = false;
        switch (event.keyCode)
        {
        case kZpKeyLeft:
            zoomer = mZoomerX;
            break;
        case kZpKeyRight:
            zoomer = mZoomerX, forward = true;
            break;
        case kZpKeyUp:
            zoomer = mZoomerY;
            break;
        case kZpKeyDown:
            zoomer = mZoomerY, forward = true;
            break;
        default:
            return ZpControl::OnEvent(event);
        }
        // Without a scroll bar to move, the key goes to the base control. Up steps back because
        // the vertical zoomer counts from the top.
        if (zoomer == nullptr || zoomer->GetScrollBar() == nullptr)
            return ZpControl::OnEvent(event);
        if (forward)
            zoomer->GetScrollBar()->StepForward(true);
        else
            zoomer->GetScrollBar()->StepBack(true);
        return 1;
    }
    case ZpSystemEvent::kKeyUp:
        // Releases of the arrow keys are consumed here too, so they do not reach the base control.
        if (event.keyCode == kZpKeyLeft || event.keyCode == kZpKeyRight || event.keyCode == kZpKeyUp ||
            event.keyCode == kZpKeyDown)
            return 1;
        return ZpControl::OnEvent(event);
    case ZpSystemEvent::kCharacter:
    {
        if (event.character < u'0' || event.character > u'9' || (!HasSetting(kXZoom) && !HasSetting(kYZoom)))
            return 0;
        // Digits 1 to 9 and then 0 zoom in by steps of 0.75: 1 shows the whole axis, 2 shows 0.75
        // of it, 9 about 0.1 and 0 about 0.075.
        const int32_t n = event.character == u'0' ? 9 : int32_t(event.character - u'1');
        const double size = std::pow(0.75, n);
        if (HasSetting(kXZoom))
            mZoomerX->SetZoom(size, true);
        if (HasSetting(kYZoom))
            mZoomerY->SetZoom(size, true);
        return 1;
    }
    default:
        return ZpControl::OnEvent(event);
    }
}

int32_t ZpGraphEditor::OnEvent(const ZpSystemEvent& event)
{
    const int32_t x = event.x - GetOriginX(), y = event.y - GetOriginY();
    if (const int32_t handled = HandleGesture(event, x, y))
        return handled;
    if (!mPlot.IsEmpty())
    {
        int32_t result = 0;
        {
            // The read lock covers only the walk over the graphs. It must be released before
            // HandleUnhandled, whose zooming takes the write lock.
            ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
            for (ZpGraph* graph : mGraphs)
            {
                if (!graph->HasFlag(ZpGraph::kEnabled) || !graph->HasFlag(ZpGraph::kVisible))
                    continue;
                result = graph->OnEvent(*this, event);
                if (result != 0)
                    break;
            }
        }
        if (result != 0)
        {
            // The base control still sees mouse events a graph has handled, but not keys and
            // characters, which would otherwise act twice. The graph's result is returned in both
            // cases.
            const bool key = event.type == ZpSystemEvent::kKeyDown || event.type == ZpSystemEvent::kKeyUp ||
                             event.type == ZpSystemEvent::kCharacter;
            if (!key)
                ZpControl::OnEvent(event);
            return result;
        }
    }
    return HandleUnhandled(event, x, y);
}

// A running drag decides first, so the cursor does not change as the pointer crosses a graph. Then
// come the graphs in event order, the Alt hints and the base control.
int32_t ZpGraphEditor::GetCursor(int32_t x, int32_t y)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (HasSetting(kScrollDrag))
        return int32_t(ZpStdCursor::kMove);
    if (HasSetting(kZoomRectangle))
        return int32_t(ZpStdCursor::kCross);
    for (ZpGraph* graph : mGraphs)
    {
        if (!graph->HasFlag(ZpGraph::kEnabled) || !graph->HasFlag(ZpGraph::kVisible))
            continue;
        const int32_t cursor = graph->GetCursor(*this, x, y, 0);
        if (cursor != -1)
            return cursor;
    }
    const ZpWindowSystem* ws = GetWindowSystem();
    const uint8_t modifiers = ws != nullptr ? const_cast<ZpWindowSystem*>(ws)->GetModifiers() : 0;
    if ((modifiers & kZpModifierAlt) != 0 && (HasSetting(kXZoom) || HasSetting(kYZoom)))
        return int32_t((modifiers & kZpModifierCtrl) != 0 ? ZpStdCursor::kMove : ZpStdCursor::kCross);
    return ZpControl::GetCursor(x, y);
}

// ---------------------------------------------------------------------------------------------
// State and help

bool ZpGraphEditor::SaveState(ZpXmlItem& item)
{
    bool result = ZpControl::SaveState(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // Each graph's state is stored under its index ("graph0", "graph1"), so graphs must be added
    // in the same order before loading. The sub-item is created even if the graph stores nothing
    // in it.
    for (size_t i = 0; i < mGraphs.size(); ++i)
    {
        ZpString name("graph");
        name.Append(ZpString::FromInteger(int64_t(i)));
        if (mGraphs[i]->SaveState(*item.GetOrAddSubItem(name)))
            result = true;
    }
    return result;
}

void ZpGraphEditor::LoadState(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ZpControl::LoadState(item);
    for (size_t i = 0; i < mGraphs.size(); ++i)
    {
        ZpString name("graph");
        name.Append(ZpString::FromInteger(int64_t(i)));
        // A graph without a stored item keeps its current state, so a state saved with fewer
        // graphs still loads.
        if (ZpXmlItem* sub = item.FindSubItem(name))
            mGraphs[i]->LoadState(*sub);
    }
    // Comes last, so that the view fields, margins and graphs match whatever the zoomers hold
    // after loading.
    OnZoomerChanged();
}

void ZpGraphEditor::GetHelpRecord(ZpXmlItem& item)
{
    ZpControl::GetHelpRecord(item);
    ZpAddTypeHelp(
        item, "Graph editor", "Graph editor will show and edit one or more graphs.",
        {"<control>Zoomers</control> below and on the right control zoom and position of the view.",
         "<control>Mouse wheel</control> zooms in or out. Alternatively you can zoom in using <control>Alt + right "
         "button double click</control> and out using <control>Alt + left button double click</control>. You can "
         "also use keyboard <control>numbers 0 to 9</control> to quickly set zoom level.",
         "<control>Drag a rectangle using the left mouse button while holding Alt</control> zooms into the selected "
         "rectangle if possible.",
         "<control>Drag using the left mouse button while holding Alt and Ctrl</control> to scroll the view. This is "
         "not possible when zoomed all the way out."});
    for (ZpGraph* graph : mGraphs)
        graph->AddHelp(item);
}

// ---------------------------------------------------------------------------------------------
// XML

namespace {

std::once_flag sGraphControlsRegistered;

} // namespace

// May be called repeatedly and from several threads: std::call_once runs the registration one
// time, and callers arriving meanwhile wait until it is finished.
void ZpRegisterGraphControls()
{
    std::call_once(sGraphControlsRegistered, [] {
        // The layers below first: the standard controls, the lists and the menus they open.
        ZpRegisterListControls();
        using Loader = ZpControl::ZpXmlLoader;
        // Lets layouts in XML create the editor under the name "grapheditor".
        Loader::AddCreator(new Loader::Control<ZpGraphEditor>(ZpString("grapheditor")));
    });
}
