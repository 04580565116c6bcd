#pragma once
// Axis labels beside graphs and meters: the renderers fill a list of labels placed at relative
// positions 0..1 along the axis (0 the start: the bottom of a vertical axis, the left of a
// horizontal one), and ZpStaticAxis draws one renderer's labels with their ticks.

#include "core/zp_list.h"
#include "gui/window/values/zp_content_data.h"
#include "gui/window/zp_control.h"

#include <cstdint>
#include <vector>

class ZpDrawer;

// How labels are drawn.
struct ZpAxisLabelOptions
{
    // Smallest free space between two neighbouring labels (pixels); closer labels are dropped.
    int32_t minimalGap = 10;
    uint8_t drawTicks = 1;
    // Ticks and labels against the other edge (left of a vertical axis, top of a horizontal one).
    uint8_t mirror = 0;
    int32_t tickLength = 2;
};

class ZpAxisRenderer : public ZpObject
{
public:
    static constexpr int32_t kVertical = 1;
    static constexpr int32_t kHorizontal = 2;

    struct Label
    {
        ZpContent content;
        double position = 0.0;
        // Minor ticks that follow this label, as relative positions.
        std::vector<double> minorTicks;
        // Where the layout placed it (drawer coordinates); empty when it was dropped.
        ZpRect rect;
    };

    ZpAxisRenderer();
    ~ZpAxisRenderer() override;

    // Places the labels along the rectangle: each centred on its position, kept inside the
    // rectangle beside the ticks, and (with drop set) dropped when it comes nearer than the
    // minimal gap to the last label kept. control: whose font the labels use (may be null).
    virtual void LayoutLabels(ZpControl* control, ZpDrawer& drawer, const ZpRect& rect, int32_t orientation,
                              const ZpAxisLabelOptions& options);
    // Lays the labels out (again only when the rectangle, orientation, options, font or labels
    // changed since the last time), then draws ticks and the labels kept, in the drawer's shape
    // colour at half its opacity.
    void DrawLabels(ZpControl* control, ZpDrawer& drawer, const ZpRect& rect, int32_t orientation,
                    const ZpAxisLabelOptions& options);

    // The pixel of a relative position along the rectangle (vertical axes grow upward).
    static int32_t PositionToPixel(double position, const ZpRect& rect, int32_t orientation);

    int32_t GetLabelCount() const { return mLabels.GetCount(); }
    const Label& GetLabel(int32_t index) const { return *mLabels.Get(index); }
    bool GetDropLabels() const { return mDropLabels != 0; }
    void SetDropLabels(bool on)
    {
        mDropLabels = on ? 1 : 0;
        mLaidOut = false;
    }
    // Whether labels dropped by a graph's layout become minor grid lines (else the graph
    // subdivides the intervals itself).
    bool GetMinorTicks() const { return mMinorTicks != 0; }

protected:
    ZpList<Label> mLabels; // owns; changes clear mLaidOut
    uint8_t mDropLabels = 1;
    uint8_t mMinorTicks = 1;
    // What the present label places were laid out for.
    bool mLaidOut = false;
    ZpRect mLayoutRect;
    int32_t mLayoutOrientation = 0;
    ZpAxisLabelOptions mLayoutOptions;
    const void* mLayoutFont = nullptr;
};

// The base of the renderers whose labels are a list built once.
class ZpAxisRendererList : public ZpAxisRenderer
{
public:
    // Appends a label; the text becomes a content with text layout flags 8.
    Label& AddLabel(double position, const ZpString& text);
    void RemoveAllLabels();
};

// Volume in dB on a square-root amplitude scale: "silence" at 0, then every 6 dB from -120 up to the
// maximum, which lies at the end of the axis.
class ZpAxisRendererVolumedB : public ZpAxisRendererList
{
public:
    explicit ZpAxisRendererVolumedB(int32_t maximumdB);
};

// Volume in dB on a linear scale from a to b, every step dB (0 always among them when the range
// crosses it).
class ZpAxisRendererVolumedBValues : public ZpAxisRendererList
{
public:
    ZpAxisRendererVolumedBValues(double minimum, double maximum, double step, bool withUnit);
    // An empty range (a >= b), a step that is not positive and non-finite bounds give no labels.
    void SetRange(double minimum, double maximum, double step, bool withUnit);
};

// Frequencies 20 Hz to 20 kHz on a log10 scale, with minor ticks between the labels.
class ZpAxisRendererFrequencyLog : public ZpAxisRendererList
{
public:
    // The log10 of the lowest and of the highest frequency; an empty range gives no labels.
    ZpAxisRendererFrequencyLog(double log10Low, double log10High);
};

// A passive control that draws the labels of a renderer it does not own.
class ZpStaticAxis : public ZpControl
{
public:
    ZpStaticAxis(ZpControl* parent, const ZpString& name, ZpAxisRenderer* renderer);

    void GetMinimalSize(int32_t& width, int32_t& height) override;
    // Vertical labels when the client area is narrower than high, else horizontal ones.
    void DrawContent(ZpDrawer& drawer) override;

    ZpAxisRenderer* GetRenderer() const { return mRenderer; }
    void SetRenderer(ZpAxisRenderer* renderer);
    ZpAxisLabelOptions& GetLabelOptions() { return mOptions; }

private:
    ZpAxisRenderer* mRenderer;
    ZpAxisLabelOptions mOptions;
};
