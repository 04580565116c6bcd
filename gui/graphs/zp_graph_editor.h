#pragma once
// Graphs and the control that shows them: ZpGraph is anything drawn and edited over the common
// axes of a ZpGraphEditor (envelopes, bar graphs, curves). The editor owns the coordinate system
// (value ranges and a zoomable view), draws axes, labels and grid, paints the graphs, routes input
// to them and zooms through "ZoomerX" below the plot and "ZoomerY" at its right.

#include "core/zp_object.h"
#include "graphics/zp_color.h"
#include "gui/graphs/models/zp_double_array.h"
#include "gui/window/zp_control.h"

#include <cstdint>
#include <vector>

class ZpAxisRenderer;
class ZpControlInvalidator;
class ZpDrawer;
class ZpGraphEditor;
class ZpXmlItem;
class ZpZoomer;

class ZpGraph : public ZpObject
{
public:
    // Flag bits; the bits above kTopLayer hold the gesture state of derived graphs.
    static constexpr uint32_t kEnabled = 1u << 0;
    static constexpr uint32_t kVisible = 1u << 1;
    // Painted by its own overlay painter above the editor's children.
    static constexpr uint32_t kOverlay = 1u << 2;
    // Painted in a second pass, above the ordinary graphs.
    static constexpr uint32_t kTopLayer = 1u << 3;

    class ZpOverlayPainter;

    ZpGraph() = default;
    ZpGraph(const ZpGraph&) = delete;
    ZpGraph& operator=(const ZpGraph&) = delete;
    ~ZpGraph() override;

    // The own colour when its alpha is not 0, else the style colour of the colour index; its
    // alpha times the opacity, clamped to 1..255.
    virtual ZpColor GetColor(ZpGraphEditor& editor, ZpDrawer& drawer);
    virtual void GetRange(double& xMinimum, double& xMaximum, double& yMinimum, double& yMaximum);
    // Draws in editor coordinates.
    virtual void Paint(ZpGraphEditor& editor, ZpDrawer& drawer);
    // Non-zero: handled, no later graph sees the event.
    virtual int32_t OnEvent(ZpGraphEditor& editor, const ZpSystemEvent& event);
    // A ZpStdCursor index for the point (control coordinates), or -1.
    virtual int32_t GetCursor(ZpGraphEditor& editor, int32_t x, int32_t y, int32_t extra);
    virtual void AddHelp(ZpXmlItem& help);
    // After every zoom, scroll and arrangement of the editor.
    virtual void OnViewChanged(ZpGraphEditor& editor);
    // true when anything was written.
    virtual bool SaveState(ZpXmlItem& item);
    virtual void LoadState(ZpXmlItem& item);

    bool HasFlag(uint32_t flag) const { return (mFlags & flag) != 0; }
    void SetFlag(uint32_t flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }
    uint32_t GetFlags() const { return mFlags; }
    ZpOverlayPainter* GetOverlayPainter() const { return mOverlayPainter; }

    int32_t mColorIndex = 1;
    // Blue, green, red, alpha; used when its alpha is not 0.
    ZpColor mOwnColor = ZpColor(0, 0, 0, 0);
    float mOpacity = 1.0f;

private:
    friend class ZpGraphEditor;
    uint32_t mFlags = kEnabled | kVisible;
    ZpOverlayPainter* mOverlayPainter = nullptr; // a child of the editor
};

// Draws one overlay graph above the editor's children; any thread may ask it to repaint itself
// without repainting the editor.
class ZpGraph::ZpOverlayPainter : public ZpControl
{
public:
    ZpOverlayPainter(ZpGraphEditor* editor, const ZpString& name, ZpGraph* graph);
    ~ZpOverlayPainter() override;
    void DrawContent(ZpDrawer& drawer) override;
    // Any thread.
    void RequestRepaint();

private:
    ZpGraph* mGraph;
    ZpGraphEditor* mEditor;
    ZpControlInvalidator* mInvalidator;
};

class ZpGraphEditor : public ZpControl
{
public:
    // Settings bits.
    static constexpr uint32_t kXZoom = 1u << 0;
    static constexpr uint32_t kYZoom = 1u << 1;
    static constexpr uint32_t kXLabels = 1u << 2;
    static constexpr uint32_t kLeftLabels = 1u << 3;
    static constexpr uint32_t kAxisLines = 1u << 4;
    static constexpr uint32_t kRightLabels = 1u << 5;
    static constexpr uint32_t kPointerReadout = 1u << 6;
    // State bits.
    static constexpr uint32_t kZoomRectangle = 1u << 8;
    static constexpr uint32_t kScrollDrag = 1u << 9;

    // Turns a value into label text.
    using Formatter = ZpString (*)(ZpGraphEditor& editor, double value);

    ZpGraphEditor(ZpControl* parent, const ZpString& name);
    ~ZpGraphEditor() override;

    // Graphs are not owned. takeRanges: the first graph added sets the editor's ranges.
    void AddGraph(ZpGraph* graph, bool takeRanges);
    // Forgets every graph (for an owner of graphs that ends before the editor).
    void RemoveAllGraphs();
    int32_t GetGraphCount() const { return int32_t(mGraphs.size()); }
    ZpGraph* GetGraph(int32_t index) const { return mGraphs[size_t(index)]; }

    void GetMinimalSize(int32_t& width, int32_t& height) override;
    void GetDefaultSize(int32_t& width, int32_t& height) override;
    void UpdateVisibleRect() override;
    void DrawContent(ZpDrawer& drawer) override;
    void Repaint() override { Relayout(); }
    int32_t OnEvent(const ZpSystemEvent& event) override;
    int32_t GetCursor(int32_t x, int32_t y) override;
    void GetHelpRecord(ZpXmlItem& item) override;
    bool HasTypeHelp() override { return true; }
    bool SaveState(ZpXmlItem& item) override;
    void LoadState(ZpXmlItem& item) override;

    // Margins between the client rectangle and the plot; a label strip is as wide as its widest
    // label needs, 41 at least.
    void GetMargins(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
    // Recomputes the Y view from ZoomerY, relays out and tells every graph.
    void OnZoomerChanged();

    // Pixel (control coordinates) to view fraction, and back as graphs draw (truncated).
    double XFromPixel(double px) const;
    double YFromPixel(double py) const;
    int32_t PixelFromX(double fraction) const;
    int32_t PixelFromY(double fraction) const;
    // Values of the ranges to fractions of the full axis and back.
    double XToFraction(double value) const;
    double YToFraction(double value) const;
    double XFromFraction(double fraction) const { return mXMinimum + (mXMaximum - mXMinimum) * fraction; }
    double YFromFraction(double fraction) const { return mYMinimum + (mYMaximum - mYMinimum) * fraction; }

    // The nearest grid line of the last paint that used an axis renderer (0 and 1 included);
    // the argument itself when that paint drew none.
    double SnapX(double fraction);
    double SnapY(double fraction);
    const ZpDoubleArray& GetXGridValues() const { return mXGrid; }
    const ZpDoubleArray& GetYGridValues() const { return mYGrid; }

    // Null restores the percent formatter.
    void SetXFormatter(Formatter formatter);
    void SetYFormatter(Formatter formatter);
    void SetSecondaryYFormatter(Formatter formatter);
    ZpString FormatX(double value) { return mXFormatter(*this, value); }
    ZpString FormatY(double value) { return mYFormatter(*this, value); }
    ZpString FormatRightAxisValue(double value) { return mSecondaryYFormatter(*this, value); }
    // X, a line break, Y.
    ZpString FormatPoint(double x, double y);
    // A box with the text beside the pointer; a colour of alpha 0 takes the inverted style colour 1.
    void DrawPointerLabel(ZpDrawer& drawer, const ZpString& text, ZpColor color);

    // The zoomers zoom by their factor about the point (control coordinates).
    void ZoomInAt(int32_t x, int32_t y);
    void ZoomOutAt(int32_t x, int32_t y);

    bool HasSetting(uint32_t bit) const { return (mSettings & bit) != 0; }
    void SetSetting(uint32_t bit, bool on) { mSettings = on ? (mSettings | bit) : (mSettings & ~bit); }
    ZpZoomer* GetZoomerX() const { return mZoomerX; }
    ZpZoomer* GetZoomerY() const { return mZoomerY; }
    const ZpRect& GetPlotRect() const { return mPlot; }
    const ZpRect& GetFrameRect() const { return mFrame; }
    const ZpRect& GetOverlayRect() const { return mOverlay; }
    // Any thread.
    void RequestRepaint();

    int32_t mLabelSpacingX = 60;
    int32_t mLabelSpacingY = 30;
    int32_t mSubdivisionsX = 4;
    int32_t mSubdivisionsY = 4;
    double mXMinimum = 0.0, mXMaximum = 1.0;
    double mYMinimum = 0.0, mYMaximum = 1.0;
    double mSecondaryYMinimum = 0.0, mSecondaryYMaximum = 1.0;
    // Visible fractions of the full axes (Y from the bottom).
    double mXFrom = 0.0, mXTo = 1.0;
    double mYFrom = 0.0, mYTo = 1.0;
    ZpAxisRenderer* mXAxisRenderer = nullptr;
    ZpAxisRenderer* mYAxisRenderer = nullptr;
    ZpAxisRenderer* mSecondaryYAxisRenderer = nullptr;

private:
    struct Colors;
    int32_t MeasureLabelStrip(bool secondary) const;
    void OnZoomerNotify(const ZpOnNotifyParams&) { OnZoomerChanged(); }
    bool InPlot(int32_t x, int32_t y) const;
    void DrawXAxis(ZpDrawer& drawer, const Colors& colors);
    void DrawLeftAxis(ZpDrawer& drawer, const Colors& colors);
    void DrawRightAxis(ZpDrawer& drawer, const Colors& colors);
    void DrawYLabels(ZpDrawer& drawer, const Colors& colors, const ZpRect& strip, double bottom, double top,
                     Formatter format, bool alignRight);
    void DrawRendererAxis(ZpDrawer& drawer, const Colors& colors, ZpAxisRenderer& renderer, const ZpRect& strip,
                          const ZpRect& clip, bool horizontal, bool labels, bool grid, ZpDoubleArray* values,
                          int32_t subdivisions);
    int32_t HandleGesture(const ZpSystemEvent& event, int32_t x, int32_t y);
    int32_t HandleUnhandled(const ZpSystemEvent& event, int32_t x, int32_t y);
    static double Snap(ZpDoubleArray& values, bool& marked, double fraction);

    std::vector<ZpGraph*> mGraphs; // not owned
    ZpRect mPlot = ZpRect(0, 0, -1, -1);
    ZpRect mFrame = ZpRect(0, 0, -1, -1);
    ZpRect mOverlay = ZpRect(0, 0, -1, -1);
    Formatter mXFormatter;
    Formatter mYFormatter;
    Formatter mSecondaryYFormatter;
    ZpZoomer* mZoomerX = nullptr;
    ZpZoomer* mZoomerY = nullptr;
    ZpDoubleArray mXGrid;
    ZpDoubleArray mYGrid;
    bool mXGridMarked = false;
    bool mYGridMarked = false;
    // Zoom rectangle or scroll drag corners, view fractions.
    double mDragX1 = 0.0, mDragY1 = 0.0, mDragX2 = 0.0, mDragY2 = 0.0;
    uint32_t mSettings = kXZoom | kYZoom | kXLabels | kLeftLabels | kAxisLines;
    ZpControlInvalidator* mInvalidator = nullptr;
};

// The percent text of a value ("{0.2}%" below 0.01 in magnitude, else "{0.1}%" of value x 100).
ZpString ZpFormatGraphPercents(ZpGraphEditor& editor, double value);

// Registers the XML elements of the graph controls ("grapheditor"); once per process.
void ZpRegisterGraphControls();
