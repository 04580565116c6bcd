/*
 * Drives a zoomer, which shows part of a range as a position and a page size in doubles, and
 * checks that its scroll bar and buttons agree with that window. The bar counts in integer units,
 * so the window is converted when it reaches the bar and converted back when the bar moves.
 * Changes come from direct calls, bar steps, a mouse click, XML or a saved state. Position and
 * page can be read straight after a change, but notifications are posted and reach a listener only
 * once the messages are pumped.
 */
#include "gui/controls/zp_zoomer.h"

#include <cmath>
#include <limits>

#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_scroll_bar.h"
#include "gui/window/layouts/zp_xml_loader_fixture.h"
#include "io/zp_xml_item.h"
#include "zp_scroll_controls_fixture.h"

namespace {

// The bar's highest position. Positions run from 0 to K inclusive, so the bar counts K + 1 units.
constexpr int32_t K = ZpZoomer::kScrollUnits;
constexpr int32_t kAllButtons = 7;

class ZpZoomerTest : public ZpScrollControlsTest
{
protected:
    // Makes a new window on every call, so a loop over cases starts each one with a zoomer that
    // carries nothing over. The minimal page is in the units of the range, not a fraction of it.
    ZpZoomer* MakeZoomer(double minimum, double maximum, double minimalPage, int32_t orientation = 1)
    {
        ZpControl* root = MakeWindow(300, 100);
        auto* zoomer = new ZpZoomer(root, ZpString("zoomer"), orientation, minimum, maximum, kAllButtons, minimalPage);
        zoomer->SetSize(200, 16);
        return zoomer;
    }
};

} // namespace

TEST_F(ZpZoomerTest, ZoomingInStopsAtTheMinimalPageAndOutAtTheWholeRange)
{
    ZpZoomer* z = MakeZoomer(0.0, 1.0, 0.1);
    EXPECT_FALSE(z->GetZoomOutButton()->IsEnabled());
    EXPECT_FALSE(z->GetDefaultButton()->IsEnabled());
    EXPECT_TRUE(z->GetZoomInButton()->IsEnabled());
    struct Step
    {
        double page, position;
    };
    // Around the centre 0.5 until the minimal page holds the page (the position still moves on).
    const Step steps[] = {{0.5, 0.25}, {0.25, 0.375}, {0.125, 0.4375}, {0.1, 0.46875}, {0.1, 0.49375}};
    // A step places the window from the halved page before the minimum is applied. The fourth
    // halves 0.125 to 0.0625 and starts at 0.5 - 0.03125 = 0.46875; then the page is raised to
    // 0.1. That shifts the centre to 0.51875, so the fifth starts at 0.51875 - 0.025 = 0.49375.
    for (const Step& s : steps)
    {
        z->ZoomIn(false);
        EXPECT_DOUBLE_EQ(z->GetPageSize(), s.page);
        EXPECT_DOUBLE_EQ(z->GetPosition(), s.position);
    }
    EXPECT_FALSE(z->GetZoomInButton()->IsEnabled());
    EXPECT_TRUE(z->GetZoomOutButton()->IsEnabled());
    // Four steps already reach the whole range (0.2, 0.4, 0.8, then 1.6 held at 1.0); the other
    // two check that zooming out further changes nothing.
    for (int i = 0; i < 6; ++i)
        z->ZoomOut(false);
    EXPECT_DOUBLE_EQ(z->GetPageSize(), 1.0);
    EXPECT_DOUBLE_EQ(z->GetPosition(), 0.0);
    EXPECT_FALSE(z->GetZoomOutButton()->IsEnabled());
    EXPECT_FALSE(z->GetDefaultButton()->IsEnabled());
}

TEST_F(ZpZoomerTest, ScrollBarUnitsPageAndStepFollowTheWindow)
{
    struct Case
    {
        double minimum, maximum, minimalPage, position, page;
        double wantPosition, wantPage;
        int32_t barPosition, barPage, barIncrease;
    };
    // Position and page convert differently: a half of the range is 536870911 as a position but
    // 536870912 as a page. Keep the literals instead of deriving one column from another.
    const Case cases[] = {
        {0, 1, 0.1, 0, 0.25, 0, 0.25, 0, 268435456, 40265318},
        {10, 20, 0.1, 15, 2.5, 15, 2.5, 536870911, 268435456, 40265318}, // a minimum above 0
        {0, 1, 2, 0.5, 0.5, 0, 2, 0, K, 322122546},                   // the minimal page wins over the range
        {5, 5, 0.1, 5, 0, 5, 0.1, 0, 107374182, 16106127},              // a zero range scales by 1
        {0, 1, 0.1, 0.9, 0.5, 0.5, 0.5, 536870911, 536870912, 80530636}, // position pulled back inside
    };
    for (const Case& c : cases)
    {
        ZpZoomer* z = MakeZoomer(0, 1, c.minimalPage);
        z->SetRange(c.minimum, c.maximum, c.position, c.page, false);
        EXPECT_DOUBLE_EQ(z->GetPosition(), c.wantPosition) << c.minimum << ".." << c.maximum;
        EXPECT_DOUBLE_EQ(z->GetPageSize(), c.wantPage) << c.minimum << ".." << c.maximum;
        ZpScrollBar* bar = z->GetScrollBar();
        EXPECT_EQ(bar->GetMaximum(), K);
        // A zero range belongs in this branch although its minimal page is larger than the range:
        // it is scaled by 1, so a page of 0.1 takes a tenth of the units and the bar can be
        // compared as usual.
        if (c.minimalPage <= c.maximum - c.minimum || c.maximum == c.minimum)
        {
            EXPECT_EQ(bar->GetPageSize(), c.barPage) << c.minimum << ".." << c.maximum;
            EXPECT_EQ(bar->GetPosition(), c.barPosition) << c.minimum << ".." << c.maximum;
        }
        else
        {
            EXPECT_EQ(bar->GetPageSize(), K + 1); // clamped to the bar's count
            EXPECT_FALSE(bar->IsEnabled());
        }
        // The increase is 0.15 of the page in units, cut to an integer: 0.15 * 268435456 =
        // 40265318.4 gives 40265318. For the page of 2 it comes from the page before the bar
        // clamps it, hence 322122546, about 0.15 * 2K.
        EXPECT_EQ(bar->GetIncrease(), c.barIncrease) << c.minimum << ".." << c.maximum;
    }
}

TEST_F(ZpZoomerTest, ZoomAtAPointKeepsThatValueInPlace)
{
    ZpZoomer* z = MakeZoomer(0.0, 1.0, 0.01);
    // The value keeps its relative place in the window. 0.8 lies at 0.8 of the page, so the halved
    // page starts at 0.8 - 0.8 * 0.5 = 0.4. The next zoom finds 0.6 at (0.6 - 0.4) / 0.5 = 0.4 and
    // must leave it there.
    z->ZoomInAt(0.8, false);
    EXPECT_DOUBLE_EQ(z->GetPageSize(), 0.5);
    EXPECT_DOUBLE_EQ(z->GetPosition(), 0.4);
    EXPECT_DOUBLE_EQ((0.8 - z->GetPosition()) / z->GetPageSize(), 0.8);
    z->ZoomInAt(0.6, false);
    EXPECT_DOUBLE_EQ((0.6 - z->GetPosition()) / z->GetPageSize(), 0.4);
    z->ZoomOutAt(0.6, false);
    EXPECT_DOUBLE_EQ((0.6 - z->GetPosition()) / z->GetPageSize(), 0.4);
    // SetZoom takes the new page size and keeps the centre: 0.4 + 0.25 = 0.65, less half the new
    // page, is 0.55.
    z->SetZoom(0.2, false);
    EXPECT_DOUBLE_EQ(z->GetPageSize(), 0.2);
    EXPECT_DOUBLE_EQ(z->GetPosition(), 0.4 + 0.25 - 0.1);
    z->ZoomDefault(false);
    EXPECT_DOUBLE_EQ(z->GetPageSize(), 1.0);
    EXPECT_DOUBLE_EQ(z->GetPosition(), 0.0);
}

TEST_F(ZpZoomerTest, ScrollingMovesTheWindowAndEveryChangeReachesTargetsAndListeners)
{
    ZpZoomer* z = MakeZoomer(-10.0, 10.0, 0.5);
    double start = 0, end = 0;
    z->mViewStart = &start;
    z->mViewEnd = &end;
    ZpNotifyCounter counter;
    z->GetNotifyEvent().Connect(&counter, &ZpNotifyCounter::OnNotify);
    Show();
    // The two view targets are written during the call, which is why they are read before Pump(),
    // while the counter is read after it.
    z->SetRange(-10.0, 10.0, -10.0, 5.0, true);
    EXPECT_DOUBLE_EQ(start, -10.0);
    EXPECT_DOUBLE_EQ(end, -5.0);
    z->SetPosition(-10.0, true); // unchanged: no update, nothing posted
    Pump();
    EXPECT_EQ(counter.Count(), 1);
    // Half the bar is half the range: -10 + 0.5 * 20 = 0. K / 2 is an integer division and a unit
    // is a small step of the range, so the result is compared with a tolerance.
    z->GetScrollBar()->SetPosition(K / 2, true);
    Pump();
    EXPECT_EQ(counter.Count(), 2);
    EXPECT_NEAR(start, 0.0, 1e-6);
    EXPECT_NEAR(end, 5.0, 1e-6);
    // A scroll-bar step moves 0.15 of the page.
    z->GetScrollBar()->StepForward(true);
    Pump();
    EXPECT_NEAR(start, 0.75, 1e-6);
    // The buttons click through to the zoom steps.
    ZpBitmap ignored;
    Capture(ignored);
    ZpControl* zoomIn = z->GetZoomInButton();
    const int32_t x = zoomIn->GetOriginX() + zoomIn->GetWidth() / 2, y = zoomIn->GetOriginY() + zoomIn->GetHeight() / 2;
    // The click point comes from the button's size, so a button without width would make the click
    // below meaningless.
    ASSERT_GT(zoomIn->GetWidth(), 0);
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftDown, x, y));
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftUp, x, y));
    Pump();
    EXPECT_NEAR(end - start, 2.5, 1e-9);
}

// Steps that are zero or negative, and windows that are not numbers, never give the scroll bar a
// value outside its units.
TEST_F(ZpZoomerTest, DegenerateFactorsAndValuesStayInsideTheRange)
{
    ZpZoomer* z = MakeZoomer(0.0, 1.0, 0.0);
    for (double factor : {0.0, -1.0, 1.0, 2.0})
    {
        z->mZoomFactor = factor;
        // Goes back to the whole range first, so each factor is tried from the same window and not
        // from what the previous factor left.
        z->ZoomDefault(false);
        z->ZoomIn(false);
        z->ZoomOut(false);
        z->ZoomOutAt(0.3, false);
        EXPECT_TRUE(std::isfinite(z->GetPosition())) << factor;
        EXPECT_TRUE(std::isfinite(z->GetPageSize())) << factor;
        EXPECT_GE(z->GetPosition(), 0.0);
        EXPECT_LE(z->GetPageSize(), 1.0);
    }
    z->mZoomFactor = 0.5;
    z->mStepFraction = -1.0;
    z->SetRange(0.0, 1.0, 0.0, 0.5, false);
    EXPECT_LE(z->GetScrollBar()->GetIncrease(), 0);
    z->GetScrollBar()->StepForward(false); // a step that does not move: no loop, no change
    EXPECT_EQ(z->GetScrollBar()->GetPosition(), 0);
    // Comparisons with NaN are false, so a simple clamp can let it through, and converting NaN or
    // an out-of-range double to an integer is undefined in C++. The window therefore has to be
    // made finite before it becomes bar units.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (auto [position, page] : {std::pair{nan, 0.5}, std::pair{0.2, nan}, std::pair{inf, -inf}, std::pair{1e300, 1e-300}})
    {
        z->SetRange(0.0, 1.0, position, page, false);
        ZpScrollBar* bar = z->GetScrollBar();
        EXPECT_GE(bar->GetPosition(), 0);
        EXPECT_LE(bar->GetPosition(), K);
        EXPECT_GE(bar->GetPageSize(), 1);
        EXPECT_TRUE(std::isfinite(z->GetPosition()));
    }
}

TEST_F(ZpZoomerTest, XmlBuildsAVerticalZoomerWithAllButtonsAndStateComesBack)
{
    ZpControl* root = MakeWindow(300, 100);
    // The first zoomer names neither a direction nor buttons, so it shows the defaults: vertical,
    // with all three buttons. The second changes only the direction.
    auto item = ZpParseXml("<w><zoomer id=\"z\" mmin=\"1\" mmax=\"3\" minpagesize=\"0.25\" pagesize=\"0.5\" "
                           "position=\"2\"/><zoomer id=\"h\" vertical=\"0\"/></w>");
    ZpControl::LoadChildren(root, *item, false);
    auto* z = dynamic_cast<ZpZoomer*>(ZpFindControl(root, "z"));
    auto* h = dynamic_cast<ZpZoomer*>(ZpFindControl(root, "h"));
    ASSERT_NE(z, nullptr);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(z->GetScrollBar(), nullptr);
    EXPECT_TRUE(z->GetScrollBar()->IsVertical());
    EXPECT_FALSE(h->GetScrollBar()->IsVertical());
    for (ZpZoomer* each : {z, h})
    {
        ASSERT_NE(each->GetZoomInButton(), nullptr);
        ASSERT_NE(each->GetZoomOutButton(), nullptr);
        ASSERT_NE(each->GetDefaultButton(), nullptr);
        EXPECT_EQ(each->GetZoomInButton()->GetName().ToUTF8String(), "ZoomIn");
    }
    EXPECT_DOUBLE_EQ(z->GetMinimum(), 1.0);
    EXPECT_DOUBLE_EQ(z->GetPageSize(), 0.5);
    EXPECT_DOUBLE_EQ(z->GetPosition(), 2.0);

    // The state goes into the other zoomer, which was built without a range, so the values checked
    // can only have come from the saved item.
    ZpXmlItem state(ZpString("state"));
    z->SaveState(state);
    h->LoadState(state);
    EXPECT_DOUBLE_EQ(h->GetMinimum(), 1.0);
    EXPECT_DOUBLE_EQ(h->GetMaximum(), 3.0);
    EXPECT_DOUBLE_EQ(h->GetPosition(), 2.0);
    EXPECT_DOUBLE_EQ(h->GetPageSize(), 0.5);

    ZpXmlItem help(ZpString("help"));
    z->GetHelpRecord(help);
    EXPECT_EQ(help.GetAttribute(ZpString("controlname"), ZpString()).ToUTF8String(), "Zoomer");
    EXPECT_EQ(help.GetSubItemCount(), 3);
}
