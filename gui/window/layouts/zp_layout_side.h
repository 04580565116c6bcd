#pragma once
// Docking layouts take a strip along one edge, as thick as their thickest control, and hand the rest
// on; stacking layouts fill their whole rectangle one control after the other and leave nothing.
// Fixed-size controls keep their size, controls with a ratio share the rest by their ratios, plastic
// controls get the extent their width (or height) requires.

#include "gui/window/layouts/zp_layout.h"
#include "gui/window/zp_control.h"

class ZpLayoutSideBase : public ZpLayout
{
public:
    using ZpLayout::ZpLayout;
    // "space": extra pixels after the control along the stack.
    void LoadItemAttributes(ZpControl* control, ZpXmlItem& item) override;

protected:
    struct Collected
    {
        int32_t ratioSum = 0;
        int32_t fixed = 0;
        int32_t plasticRatio = 0; // plastic extents of controls with a ratio
        int32_t plasticFixed = 0; // and without
        int32_t count = 0;
    };
    // The thickness across the stack of the visible controls; returns their number.
    int32_t MaxControlWidth(const SizeComputer& computer, int32_t& width) const;
    int32_t MaxControlHeight(const SizeComputer& computer, int32_t& height) const;
    Collected CollectColumn(int32_t width, const SizeComputer& computer);
    Collected CollectRow(int32_t height, const SizeComputer& computer);
    void PlaceColumn(const ZpRect& rect, int32_t fixed, int32_t ratioSum);
    void PlaceRow(const ZpRect& rect, int32_t fixed, int32_t ratioSum);
    // What a column (row) of ratio controls needs so that every one gets at least its own extent.
    int32_t ColumnNeed(int32_t base, int32_t ratioSum, const SizeComputer& computer) const;
    int32_t RowNeed(int32_t base, int32_t ratioSum, const SizeComputer& computer) const;
    static int32_t Space(const ZpControl& control) { return static_cast<int32_t>(control.GetLayoutSpace()); }
};

class ZpLayoutSide : public ZpLayoutSideBase
{
public:
    enum Side : int32_t
    {
        kLeft = 0,
        kTop = 1,
        kRight = 2,
        kBottom = 3,
    };
    ZpLayoutSide(ZpControl* owner, int32_t side);
    int32_t GetSide() const { return mSide; }
    ZpRect Arrange(ZpControl* owner, const ZpRect& rect) override;
    void Measure(ZpControl* owner, ZpLayoutMeasure& measure, const SizeComputer& computer) override;
    void MeasureMinimal(ZpControl* owner, ZpLayoutMeasure& measure) override;
    int32_t GetPlasticity() override;

private:
    void CheckSide() const;
    // The one visible plastic control, or null.
    ZpControl* SinglePlastic() const;
    int32_t mSide;
};

class ZpLayoutLeft : public ZpLayoutSide
{
public:
    explicit ZpLayoutLeft(ZpControl* owner)
        : ZpLayoutSide(owner, kLeft)
    {
    }
};

class ZpLayoutTop : public ZpLayoutSide
{
public:
    explicit ZpLayoutTop(ZpControl* owner)
        : ZpLayoutSide(owner, kTop)
    {
    }
};

class ZpLayoutRight : public ZpLayoutSide
{
public:
    explicit ZpLayoutRight(ZpControl* owner)
        : ZpLayoutSide(owner, kRight)
    {
    }
};

class ZpLayoutBottom : public ZpLayoutSide
{
public:
    explicit ZpLayoutBottom(ZpControl* owner)
        : ZpLayoutSide(owner, kBottom)
    {
    }
};

class ZpLayoutClient : public ZpLayoutSideBase
{
public:
    enum Direction : int32_t
    {
        kHorizontal = 0,
        kVertical = 1,
    };
    ZpLayoutClient(ZpControl* owner, int32_t direction);
    ZpRect Arrange(ZpControl* owner, const ZpRect& rect) override;
    void Measure(ZpControl* owner, ZpLayoutMeasure& measure, const SizeComputer& computer) override;
    int32_t GetPlasticity() override;

private:
    int32_t mDirection;
};

class ZpLayoutHorizontal : public ZpLayoutClient
{
public:
    explicit ZpLayoutHorizontal(ZpControl* owner)
        : ZpLayoutClient(owner, kHorizontal)
    {
    }
};

class ZpLayoutVertical : public ZpLayoutClient
{
public:
    explicit ZpLayoutVertical(ZpControl* owner)
        : ZpLayoutClient(owner, kVertical)
    {
    }
};
