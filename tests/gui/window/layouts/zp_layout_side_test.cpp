#include "gui/window/layouts/zp_layout_side.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/zp_exception.h"
#include "zp_layout_fixture.h"

namespace {

struct Spec
{
    int32_t w, h, rx, ry;
};

TEST(ZpLayoutSide, StacksShareFreeSpaceByWhatIsLeftOfTheRatios)
{
    // Vertical stack in (0, 0, 49, 99) (horizontal: the same transposed) -> control rectangles.
    struct Case
    {
        const char* what;
        int32_t spacing;
        std::vector<Spec> controls;
        std::vector<ZpRect> rects;
    } cases[] = {
        {"thirds",
         0,
         {{10, 5, 100, 1}, {10, 5, 100, 1}, {10, 5, 100, 1}},
         {ZpRect(0, 0, 49, 32), ZpRect(0, 33, 49, 65), ZpRect(0, 66, 49, 99)}},
        {"fixed keeps its size",
         0,
         {{10, 20, 0, 0}, {10, 5, 100, 100}},
         {ZpRect(20, 0, 29, 19), ZpRect(0, 20, 49, 99)}},
        {"spacing after every control",
         4,
         {{10, 20, 100, 0}, {10, 5, 100, 300}, {10, 5, 100, 100}},
         {ZpRect(0, 0, 49, 19), ZpRect(0, 24, 49, 77), ZpRect(0, 82, 49, 99)}},
        // Ratios that cancel out share nothing (no division by a zero sum).
        {"cancelling ratios",
         0,
         {{10, 20, 0, 100}, {10, 30, 0, -100}},
         {ZpRect(20, 0, 29, 69), ZpRect(20, 70, 29, 99)}},
    };
    for (const Case& c : cases)
    {
        for (int32_t direction : {ZpLayoutClient::kVertical, ZpLayoutClient::kHorizontal})
        {
            bool v = direction == ZpLayoutClient::kVertical;
            ZpLayoutTree t(c.spacing);
            auto* layout = new ZpLayoutClient(t.root.get(), direction);
            std::vector<ZpControl*> cs;
            for (const Spec& s : c.controls)
            {
                cs.push_back(v ? t.Child(s.w, s.h, s.rx, s.ry) : t.Child(s.h, s.w, s.ry, s.rx));
                cs.back()->SetLayoutPlacement(0); // centred where fixed
                layout->AddControlDefault(cs.back());
            }
            ZpRect area = v ? ZpRect(0, 0, 49, 99) : ZpRect(0, 0, 99, 49);
            EXPECT_EQ(layout->Arrange(t.root.get(), area), ZpRect()) << c.what;
            for (size_t i = 0; i < cs.size(); ++i)
            {
                const ZpRect& r = c.rects[i];
                EXPECT_EQ(ZpRectOf(cs[i]), v ? r : ZpRect(r.top, r.left, r.bottom, r.right))
                    << c.what << " " << v << " " << i;
            }
        }
    }
}

TEST(ZpLayoutSide, DocksTakeAStripAsThickAsTheirThickestControl)
{
    struct Case
    {
        int32_t side;
        ZpRect column;
        ZpRect rest;
    } cases[] = {
        {ZpLayoutSide::kLeft, ZpRect(10, 10, 69, 109), ZpRect(74, 10, 209, 109)},
        {ZpLayoutSide::kRight, ZpRect(150, 10, 209, 109), ZpRect(10, 10, 145, 109)},
        {ZpLayoutSide::kTop, ZpRect(10, 10, 209, 69), ZpRect(10, 74, 209, 109)},
        {ZpLayoutSide::kBottom, ZpRect(10, 50, 209, 109), ZpRect(10, 10, 209, 45)},
    };
    for (const Case& c : cases)
    {
        ZpLayoutTree t(4);
        auto* layout = new ZpLayoutSide(t.root.get(), c.side);
        bool v = c.side == ZpLayoutSide::kLeft || c.side == ZpLayoutSide::kRight;
        // Widths 40 and 60 across the strip, both stretching along it.
        ZpControl* a = v ? t.Child(40, 10, 100, 100) : t.Child(10, 40, 100, 100);
        ZpControl* b = v ? t.Child(60, 10, 100, 100) : t.Child(10, 60, 100, 100);
        layout->AddControlDefault(a);
        layout->AddControlDefault(b);
        EXPECT_EQ(layout->Arrange(t.root.get(), ZpRect(10, 10, 209, 109)), c.rest) << c.side;
        ZpRect ra = ZpRectOf(a);
        ZpRect rb = ZpRectOf(b);
        EXPECT_EQ(v ? ra.left : ra.top, v ? c.column.left : c.column.top) << c.side;
        EXPECT_EQ(v ? rb.right : rb.bottom, v ? c.column.right : c.column.bottom) << c.side;
        // Free space = extent - (4 + 4) + 4, halved: the strip's cells meet with one spacing.
        if (v)
            EXPECT_EQ(rb.top - ra.bottom - 1, 4);
        else
            EXPECT_EQ(rb.left - ra.right - 1, 4);
        // Hidden controls only: nothing taken and nothing measured.
        a->SetVisible(false);
        b->SetVisible(false);
        EXPECT_EQ(layout->Arrange(t.root.get(), ZpRect(10, 10, 209, 109)), ZpRect(10, 10, 209, 109));
        ZpLayoutMeasure m;
        layout->MeasureMinimal(t.root.get(), m);
        EXPECT_EQ(m.sideWidth + m.sideHeight + m.width + m.height, 0);
    }
}

TEST(ZpLayoutSide, CollapsedControlKeepsItsHeightInAColumnButSharesInARow)
{
    ZpLayoutTree t;
    auto* column = new ZpLayoutVertical(t.root.get());
    ZpControl* a = t.Child(50, 40, 100, 100);
    ZpControl* b = t.Child(50, 40, 100, 100);
    column->AddControlDefault(a);
    column->AddControlDefault(b);
    a->SetCollapsedSize(0, 12);
    a->SetFlag(ZpControl::kCollapsed, true);
    column->Arrange(t.root.get(), ZpRect(0, 0, 49, 99));
    EXPECT_EQ(a->GetPosY(), 0);
    EXPECT_EQ(b->GetPosY(), 12);
    EXPECT_EQ(b->GetHeight(), 88);
    delete column;
    auto* row = new ZpLayoutHorizontal(t.root.get());
    row->AddControlDefault(a);
    row->AddControlDefault(b);
    row->Arrange(t.root.get(), ZpRect(0, 0, 99, 49));
    EXPECT_EQ(b->GetPosX(), 50);
}

TEST(ZpLayoutSide, MeasuresStripsStacksAndRatioNeeds)
{
    // Minimal sizes (w, h, ratios) -> accumulators of one layout: used w, used h, remaining w, h.
    struct Case
    {
        const char* what;
        int32_t kind; // 0..3 docking side, 4 vertical stack, 5 horizontal stack
        std::vector<Spec> controls;
        int32_t usedW, usedH, remW, remH;
    } cases[] = {
        {"left column", ZpLayoutSide::kLeft, {{40, 10, 0, 0}, {60, 20, 0, 0}}, 64, 0, 0, 34},
        {"top row", ZpLayoutSide::kTop, {{40, 10, 0, 0}, {60, 20, 0, 0}}, 0, 24, 104, 0},
        // 1:3 ratios: each needs a share of 40 (10 * 4 / 1, 30 * 4 / 3), plus the spacing between.
        {"ratio need", ZpLayoutSide::kLeft, {{10, 10, 0, 1}, {10, 30, 0, 3}}, 14, 0, 0, 44},
        {"vertical stack", 4, {{40, 10, 0, 0}, {60, 20, 0, 0}}, 64, 0, 0, 34},
        {"horizontal stack", 5, {{40, 10, 0, 0}, {60, 20, 0, 0}}, 0, 24, 104, 0},
    };
    for (const Case& c : cases)
    {
        ZpLayoutTree t(4);
        ZpLayout* layout = c.kind < 4 ? static_cast<ZpLayout*>(new ZpLayoutSide(t.root.get(), c.kind))
                                      : new ZpLayoutClient(t.root.get(), c.kind == 4 ? 1 : 0);
        for (const Spec& s : c.controls)
            layout->AddControlDefault(t.Child(s.w, s.h, s.rx, s.ry));
        ZpLayoutMeasure m;
        layout->MeasureMinimal(t.root.get(), m);
        EXPECT_EQ(m.sideWidth, c.usedW) << c.what;
        EXPECT_EQ(m.sideHeight, c.usedH) << c.what;
        EXPECT_EQ(m.width, c.remW) << c.what;
        EXPECT_EQ(m.height, c.remH) << c.what;
    }
}

TEST(ZpLayoutSide, PlasticControlsTakeTheExtentTheirWidthRequires)
{
    ZpLayoutTree t;
    auto* top = new ZpLayoutTop(t.root.get());
    ZpControl* p = t.Plastic();
    top->AddControlDefault(p);
    // A lone plastic control in a top strip: its height follows the strip's width.
    EXPECT_EQ(top->Arrange(t.root.get(), ZpRect(0, 0, 199, 299)), ZpRect(0, 100, 199, 299));
    EXPECT_EQ(ZpRectOf(p), ZpRect(0, 0, 199, 99));
    EXPECT_EQ(top->GetPlasticity(), 1);
    delete top;
    // In a vertical stack a plastic control takes its extent first; the ratio control the rest.
    auto* stack = new ZpLayoutVertical(t.root.get());
    ZpControl* q = t.Plastic(100, 0);
    ZpControl* r = t.Child(10, 10, 100, 100);
    stack->AddControlDefault(q);
    stack->AddControlDefault(r);
    stack->Arrange(t.root.get(), ZpRect(0, 0, 79, 199));
    EXPECT_EQ(ZpRectOf(q), ZpRect(0, 0, 79, 39));
    EXPECT_EQ(ZpRectOf(r), ZpRect(0, 40, 79, 199));
    EXPECT_EQ(stack->GetPlasticity(), 1);
}

TEST(ZpLayoutSide, InvalidSideThrowsOnceItHoldsAControl)
{
    ZpLayoutTree t;
    auto* layout = new ZpLayoutSide(t.root.get(), 4);
    EXPECT_EQ(layout->Arrange(t.root.get(), ZpRect(0, 0, 9, 9)), ZpRect(0, 0, 9, 9));
    layout->AddControlDefault(t.Child(5, 5));
    ZpLayoutMeasure m;
    EXPECT_THROW(layout->Arrange(t.root.get(), ZpRect(0, 0, 9, 9)), ZpException);
    EXPECT_THROW(layout->MeasureMinimal(t.root.get(), m), ZpException);
}

} // namespace
