#include "gui/controls/zp_scroller.h"

#include "gui/controls/zp_statics.h"
#include "gui/controls/zp_scroll_bar.h"
#include "zp_scroll_controls_fixture.h"

namespace {

class ZpScrollerTest : public ZpScrollControlsTest
{
protected:
    ZpScroller* MakeScroller(int32_t bars)
    {
        ZpControl* root = MakeWindow(400, 300);
        root->SetControlType(int32_t(ZpControlType::kPanel));
        auto* scroller = new ZpScroller(root, ZpString("scroller"), bars, int32_t(ZpControlType::kPanel));
        scroller->SetPosition(0, 0);
        scroller->SetSize(200, 100);
        return scroller;
    }
    // Lays the scroller out with a content of that minimal size.
    void Content(ZpScroller* scroller, int32_t width, int32_t height)
    {
        scroller->GetContainer()->SetMinimalSizeStored(width, height);
        scroller->UpdateVisibleRects();
    }
};

} // namespace

TEST_F(ZpScrollerTest, BarsCoverTheContentExtentAndMoveTheContainer)
{
    ZpScroller* s = MakeScroller(ZpScroller::kHorizontalBar | ZpScroller::kVerticalBar);
    Show();
    const ZpRect client = s->GetClientRect();
    const int32_t wv = client.right - client.left + 1, hv = client.bottom - client.top + 1;
    ASSERT_LT(wv, 200); // the vertical bar takes its strip
    // Smaller than the visible area: disabled bars over 0..100, the container fills the client.
    Content(s, 50, 40);
    for (ZpScrollBar* bar : {s->GetHorizontalBar(), s->GetVerticalBar()})
    {
        EXPECT_FALSE(bar->IsEnabled());
        EXPECT_EQ(bar->GetMaximum(), 100);
        EXPECT_EQ(bar->GetPageSize(), 100);
    }
    EXPECT_EQ(s->GetContainer()->GetWidth(), wv);
    EXPECT_EQ(s->GetContainer()->GetHeight(), hv);
    // Larger: the range is the whole extent with the visible part as the page.
    Content(s, 400, 300);
    EXPECT_TRUE(s->GetHorizontalBar()->IsEnabled());
    EXPECT_EQ(s->GetHorizontalBar()->GetMaximum(), 400);
    EXPECT_EQ(s->GetHorizontalBar()->GetPageSize(), wv);
    EXPECT_EQ(s->GetVerticalBar()->GetMaximum(), 300);
    EXPECT_EQ(s->GetVerticalBar()->GetPageSize(), hv);
    EXPECT_EQ(s->GetContainer()->GetWidth(), 400);
    EXPECT_EQ(s->GetContainer()->GetHeight(), 300);
    // The bars' notifications lay the scroller out again, which moves the container.
    s->GetHorizontalBar()->SetPosition(30, true);
    s->GetVerticalBar()->SetPosition(1000, true);
    Pump();
    EXPECT_EQ(s->GetVerticalBar()->GetPosition(), 300 - hv + 1); // one pixel beyond the content
    EXPECT_EQ(s->GetContainer()->GetOffsetX(), client.left - 30);
    EXPECT_EQ(s->GetContainer()->GetOffsetY(), client.top - (300 - hv + 1));
    // A wheel notch away from the user scrolls 16 pixels up, wherever the pointer is.
    s->GetVerticalBar()->SetPosition(100, false);
    EXPECT_EQ(s->OnEvent(ZpMouseEvent(ZpSystemEvent::kMouseWheel, 20, 20, 120)), 1);
    EXPECT_EQ(s->GetVerticalBar()->GetPosition(), 84);
    s->OnEvent(ZpMouseEvent(ZpSystemEvent::kMouseWheel, 20, 20, -120));
    EXPECT_EQ(s->GetVerticalBar()->GetPosition(), 100);
}

TEST_F(ZpScrollerTest, WithoutBarsItMeasuresLikeItsContainer)
{
    ZpScroller* s = MakeScroller(0);
    s->GetContainer()->SetMinimalSizeStored(120, 80);
    int32_t w = 0, h = 0;
    s->GetMinimalSize(w, h);
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 80);
    ZpScroller* v = new ZpScroller(window.get(), ZpString("v"), ZpScroller::kVerticalBar);
    v->GetContainer()->SetMinimalSizeStored(120, 80);
    v->GetMinimalSize(w, h);
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 0); // the vertical direction scrolls
}

TEST_F(ZpScrollerTest, ViewerFitsLongTextsToHalfTheWorkAreaAndShortOnesToAnEighth)
{
    ZpControl* root = MakeWindow(400, 300);
    std::string longText;
    for (int i = 0; i < 400; ++i)
        longText += "Many words make a long help text. ";
    const ZpSize area{1024, 728};
    const ZpSize full = ZpViewer::FitContent(*root, ZpContent(ZpString::FromUTF8(longText)), area);
    EXPECT_EQ(full.width, 512);
    EXPECT_EQ(full.height, 364);
    const ZpSize small = ZpViewer::FitContent(*root, ZpContent(ZpString("Short.")), area);
    EXPECT_EQ(small.width, 128); // a quarter of W, an eighth of the work area
    EXPECT_GT(small.height, 0);
    // A middling text: a block with the work area's aspect.
    std::string middle;
    for (int i = 0; i < 30; ++i)
        middle += "Some words here. ";
    const ZpSize block = ZpViewer::FitContent(*root, ZpContent(ZpString::FromUTF8(middle)), area);
    EXPECT_GT(block.width, 128);
    EXPECT_LE(block.width, 512);
    auto* viewer = new ZpViewer(root, ZpString("viewer"), ZpContent(ZpString::FromUTF8(longText)), true);
    EXPECT_FALSE(viewer->GetHorizontalBar()->IsVisible());
    EXPECT_TRUE(viewer->GetVerticalBar()->IsVisible());
    EXPECT_EQ(viewer->GetMinimalClientWidth(), viewer->GetTextControl()->GetMinimalClientWidth());
    EXPECT_GT(viewer->GetMinimalClientWidth(), 0);
}
