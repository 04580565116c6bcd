#pragma once
// Layouts: placement rules owned by a control. A control's layouts are arranged in creation order,
// each placing its controls in what the previous one left and returning the rest; what remains
// after the last goes to the control's client-layout child. Measuring runs the same order and sums
// what the controls need into the control's minimal size.

#include "core/zp_object.h"
#include "graphics/zp_geometry.h"

#include <cstdint>
#include <vector>

class ZpControl;
class ZpStyle;
class ZpXmlItem;

// What a description may give a control, a layout or a placed control: positions, sizes,
// borders, gaps and margins within plus or minus kZpMaxLayoutExtent (what a screen can hold; the
// back buffers of larger windows would not fit in memory), ratios within 0 to kZpMaxLayoutRatio,
// so that the layouts' sums stay far from the int32 range. Counts of rows and columns and item
// sizes of a description are bounded alike.
constexpr int32_t kZpMaxLayoutExtent = 1 << 15;
constexpr int32_t kZpMaxLayoutRatio = 1 << 16;

// The accumulators of a measurement, all 0 when the owner starts.
struct ZpLayoutMeasure
{
    int32_t width = 0;      // remaining width: room still needed inside what the strips leave
    int32_t height = 0;     // remaining height
    int32_t sideWidth = 0;  // used width: strips along the edges, with the spacing after each
    int32_t sideHeight = 0; // used height
    int32_t spaceLeft = 0;  // the spacing after the innermost strip of each edge that faces
    int32_t spaceTop = 0;   // the client area
    int32_t spaceRight = 0;
    int32_t spaceBottom = 0;
    bool clientOccupied = false;
};

// Places size inside rect by alignment bits (bit 0 near / left, bit 1 far / right, neither centred;
// bit 2 top, bit 3 bottom, neither centred). Near keeps the rectangle's edge and its whole extent,
// far puts the box's far edge on the rectangle's, centred starts at near + (extent - size) / 2
// (extent = far - near + 1, halved toward zero) and ends size - 1 further.
ZpRect ZpAlignRect(uint8_t alignment, const ZpRect& rect, ZpSize size);

// The box a content that needs w x h takes in rect: min(w, width) x min(h, height) placed by
// ZpAlignRect.
ZpRect ZpAlignContentBox(uint8_t alignment, const ZpRect& rect, int32_t w, int32_t h);

class ZpLayout : public ZpObject
{
public:
    // How large a placed control counts: its current or its minimal size, with its layout border.
    class SizeComputer
    {
    public:
        virtual ~SizeComputer() = default;
        virtual int32_t GetWidth(const ZpControl& control) const = 0;
        virtual int32_t GetHeight(const ZpControl& control) const = 0;
    };
    // The minimal size of a plastic control, else the collapsed size where collapsed and set, else
    // the current size.
    class CurrentSizeComputer : public SizeComputer
    {
    public:
        int32_t GetWidth(const ZpControl& control) const override;
        int32_t GetHeight(const ZpControl& control) const override;
    };
    // The minimal size, raised to the current one in a direction without ratio for a control that is
    // not plastic; a collapsed control counts no height.
    class MinimalSizeComputer : public SizeComputer
    {
    public:
        int32_t GetWidth(const ZpControl& control) const override;
        int32_t GetHeight(const ZpControl& control) const override;
    };

    // With an owner the layout is appended to the owner's layouts, which own it.
    explicit ZpLayout(ZpControl* owner);
    ZpLayout(const ZpLayout&) = delete;
    ZpLayout& operator=(const ZpLayout&) = delete;
    // Removes every placed control first.
    ~ZpLayout() override;

    ZpControl* GetOwner() const { return mOwner; }

    // "layoutspace", "deflayoutborderx", "deflayoutbordery".
    virtual void LoadFromXml(ZpXmlItem& item);
    // Attributes of a placed control's own element; the base reads none.
    virtual void LoadItemAttributes(ZpControl* control, ZpXmlItem& item);
    // Appends the control (a control placed by another layout leaves that one first).
    virtual void AddControl(ZpControl* control);
    // A control the layout does not hold throws "Index out of range.".
    virtual void RemoveControl(ZpControl* control);
    // What the XML loader does with a child element that names no place.
    virtual void AddControlDefault(ZpControl* control);
    // The control is going away.
    virtual void DetachControl(ZpControl* control);
    // Places the controls inside rect (owner coordinates) and returns what is left.
    virtual ZpRect Arrange(ZpControl* owner, const ZpRect& rect);
    virtual void Measure(ZpControl* owner, ZpLayoutMeasure& measure, const SizeComputer& computer);
    virtual void MeasureMinimal(ZpControl* owner, ZpLayoutMeasure& measure);
    virtual void MeasureCurrent(ZpControl* owner, ZpLayoutMeasure& measure);
    // Bit 0: extra width is put to use; bit 1: extra height.
    virtual int32_t GetPlasticity();

    const std::vector<ZpControl*>& GetControls() const { return mControls; }
    bool Holds(const ZpControl* control) const;
    int32_t GetLayoutSpace() const { return mLayoutSpace; }
    void SetLayoutSpace(int32_t space) { mLayoutSpace = space; }
    void SetDefaultBorder(int32_t x, int32_t y) { mDefaultBorderX = x, mDefaultBorderY = y; }
    // The style's layout spacing plus the layout space; 0 while no control is placed.
    int32_t GetSpacing() const;

    // The style-framed plastic extents of a control: its height for an outer width, its width for an
    // outer height.
    static int32_t PlasticHeight(ZpControl& control, int32_t width);
    static int32_t PlasticWidth(ZpControl& control, int32_t height);
    static bool IsPlastic(const ZpControl& control);
    // The collapsed size where collapsed and set, else the current size.
    static int32_t ShownWidth(const ZpControl& control);
    static int32_t ShownHeight(const ZpControl& control);
    // The style the corner layout and controls without a window use.
    static ZpStyle& GetCurrentStyle();

protected:
    // Writes placement results without the relayout that public setters start.
    static void SetCurrentSize(ZpControl& control, int32_t width, int32_t height);
    static void SetMinimalSize(ZpControl& control, int32_t width, int32_t height);
    static void PlaceInLayoutRect(ZpControl& control, const ZpRect& cell);

    std::vector<ZpControl*> mControls;
    int32_t mLayoutSpace = 0;
    int32_t mDefaultBorderX = -1;
    int32_t mDefaultBorderY = -1;

private:
    ZpControl* mOwner;
};

// All controls share one place; only the first visible one is placed (XML "overlay").
class ZpLayoutSwitch : public ZpLayout
{
public:
    explicit ZpLayoutSwitch(ZpControl* owner)
        : ZpLayout(owner)
    {
    }
    ZpRect Arrange(ZpControl* owner, const ZpRect& rect) override;
    void Measure(ZpControl* owner, ZpLayoutMeasure& measure, const SizeComputer& computer) override;
    int32_t GetPlasticity() override;
};

// Fixed margins; places nothing (XML "occupyborder").
class ZpLayoutOccupyBorder : public ZpLayout
{
public:
    ZpLayoutOccupyBorder(ZpControl* owner, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // The base attributes, then "x1", "y1", "x2", "y2".
    void LoadFromXml(ZpXmlItem& item) override;
    // Throws: the margins hold no controls.
    void AddControlDefault(ZpControl* control) override;
    ZpRect Arrange(ZpControl* owner, const ZpRect& rect) override;
    void Measure(ZpControl* owner, ZpLayoutMeasure& measure, const SizeComputer& computer) override;

private:
    int32_t mX1;
    int32_t mY1;
    int32_t mX2;
    int32_t mY2;
};

// Reads an optional decimal attribute, clamped to plus or minus kZpMaxLayoutExtent; false (value
// unchanged) when absent.
bool ZpReadLayoutAttribute(ZpXmlItem& item, const char* name, int32_t& value);
