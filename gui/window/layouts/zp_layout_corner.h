#pragma once
// Frames its rectangle: a control in each corner and four stacks along the edges between them
// (columns on the left and right, rows at the top and bottom); returns the inner rectangle. Child
// elements name their place with "target".

#include "gui/window/layouts/zp_layout_side.h"

#include <array>

class ZpLayoutCorner : public ZpLayout
{
public:
    enum Corner : int32_t
    {
        kTopLeft = 0,
        kTopRight = 1,
        kBottomLeft = 2,
        kBottomRight = 3,
    };
    explicit ZpLayoutCorner(ZpControl* owner);
    ~ZpLayoutCorner() override;

    // "target": "corner0" to "corner3", "left", "top", "right", "bottom".
    void LoadItemAttributes(ZpControl* control, ZpXmlItem& item) override;
    // Nothing: the place comes from the item's "target".
    void AddControlDefault(ZpControl* control) override;
    void RemoveControl(ZpControl* control) override;
    ZpRect Arrange(ZpControl* owner, const ZpRect& rect) override;
    void Measure(ZpControl* owner, ZpLayoutMeasure& measure, const SizeComputer& computer) override;
    int32_t GetPlasticity() override;

    void SetCorner(int32_t corner, ZpControl* control);
    ZpControl* GetCorner(int32_t corner) const { return mCorners[corner]; }
    // 0 left, 1 top, 2 right, 3 bottom.
    ZpLayoutClient& GetEdge(int32_t side) { return *mEdges[side]; }

private:
    struct Strips
    {
        int32_t left, right, top, bottom, columnNeed, rowNeed;
    };
    Strips MeasureStrips();

    std::array<ZpLayoutClient*, 4> mEdges{};
    std::array<ZpControl*, 4> mCorners{};
};
