/*
 * These tests check the scroll bar's range arithmetic, its thumb geometry, its pointer, wheel and
 * key input, and its loading and saving. MakeBar puts a bar into a window of the shared fixture,
 * SetRange gives it a known state, and UpdateThumb then derives the thumb in pixels from the bar's
 * length, arrows and range. The pointer tests lay out the thumb first, because HandleTrackInput
 * tells a drag from a paging press by where the thumb lies. Notifications are posted, so they
 * reach a counter only through the fixture's Pump.
 */
#include "gui/controls/zp_scroll_bar.h"

#include <climits>

#include "gui/window/layouts/zp_xml_loader_fixture.h"
#include "io/zp_xml_item.h"
#include "zp_scroll_controls_fixture.h"

namespace {

class ZpScrollBarTest : public ZpScrollControlsTest
{
protected:
    // A horizontal bar 100 x 12 at the window's origin.
    ZpScrollBar* MakeBar(int32_t orientation = 1)
    {
        // MakeWindow replaces the fixture's window and destroys the previous one, so a bar from an
        // earlier call must not be used after MakeBar is called again.
        ZpControl* root = MakeWindow(200, 100);
        // The range is 0..99 with position 0, page 10 and a step of 3. The expected positions in
        // the tests below rest on these numbers.
        auto* bar = new ZpScrollBar(root, ZpString("bar"), orientation, 0, 99, 0, 10, 3);
        // Either orientation gets 100 pixels along its own axis, so the same thumb numbers hold
        // for both.
        if (orientation == 1)
            bar->SetSize(100, 12);
        else
            bar->SetSize(12, 100);
        return bar;
    }
};

} // namespace

TEST_F(ZpScrollBarTest, SetRangeClampsPageAndPositionAndEnablesOnlyWhenSomethingScrolls)
{
    struct Case
    {
        int32_t minimum, maximum, position, page;
        int32_t wantPosition, wantPage;
        bool enabled;
    };
    // The highest position is maximum - page + 1, so 0..99 with page 10 stops at 90. The bar is
    // enabled when the range counts more values than the page: 0..9 counts 10 and is disabled with
    // page 10, while 0..0 counts 1 against page 0 and stays enabled.
    const Case cases[] = {
        {0, 99, 95, 10, 90, 10, true},
        {0, 9, 0, 10, 0, 10, false},          // the page covers the range exactly
        {0, 9, 5, 20, 0, 10, false},          // a page larger than the range is the range
        {0, 99, 50, -5, 50, 0, true},         // a negative page is 0
        {-50, 50, -100, 10, -50, 10, true},   // below the minimum
        {10, 5, 7, 3, 10, 0, false},          // an empty range: page 0, position at the minimum
        {0, 0, 0, 0, 0, 0, true},
        {INT_MIN, INT_MAX, 0, 10, 0, 10, true}, // counts beyond int32 do not wrap
        {INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX - INT_MAX + 1, INT_MAX, true},
    };
    // One bar runs through all cases, so a range that scrolls must also enable it again after one
    // that disabled it.
    ZpScrollBar* bar = MakeBar();
    for (const Case& c : cases)
    {
        bar->SetRange(c.minimum, c.maximum, c.position, c.page, false);
        EXPECT_EQ(bar->GetPosition(), c.wantPosition) << c.minimum << ".." << c.maximum;
        EXPECT_EQ(bar->GetPageSize(), c.wantPage) << c.minimum << ".." << c.maximum;
        EXPECT_EQ(bar->IsEnabled(), c.enabled) << c.minimum << ".." << c.maximum;
    }
    // Unlike an empty range, which has page 0, the reset bar is disabled with its page equal to
    // its maximum.
    bar->ResetRange(false);
    EXPECT_EQ(bar->GetMaximum(), 100);
    EXPECT_EQ(bar->GetPageSize(), 100);
    EXPECT_FALSE(bar->IsEnabled());
}

TEST_F(ZpScrollBarTest, PositionChangesNotifyOnceAndOnlyWhenTheyChangeSomething)
{
    ZpScrollBar* bar = MakeBar();
    ZpNotifyCounter counter;
    bar->GetNotifyEvent().Connect(&counter, &ZpNotifyCounter::OnNotify);
    Show();
    bar->SetPosition(99, true); // lands on maximum - page + 1
    EXPECT_EQ(bar->GetPosition(), 90);
    bar->SetPosition(90, true); // unchanged: nothing posted
    bar->MoveToEnd(true);
    // The count is read only after the pump, since the notification is posted and not delivered
    // inside SetPosition.
    Pump();
    EXPECT_EQ(counter.Count(), 1);
    bar->MoveToStart(true);
    EXPECT_EQ(bar->GetPosition(), 0);
    bar->StepBack(true); // at the start already
    bar->StepForward(true);
    EXPECT_EQ(bar->GetPosition(), 3);
    bar->PageForward(true);
    EXPECT_EQ(bar->GetPosition(), 13);
    bar->PageBack(true);
    EXPECT_EQ(bar->GetPosition(), 3);
    // This moves the bar from 3 to 0, but the false flag keeps it silent.
    bar->SetPosition(-20, false);
    EXPECT_EQ(bar->GetPosition(), 0);
    Pump();
    // One from before plus MoveToStart, StepForward, PageForward and PageBack. StepBack at the
    // start adds none, and the four posted before a single pump are not merged.
    EXPECT_EQ(counter.Count(), 5);
}

TEST_F(ZpScrollBarTest, ThumbFollowsRangeAndKeepsItsMinimalLengthInsideTheTrack)
{
    struct Case
    {
        int32_t length, arrow, minimalThumb, minimum, maximum, position, page;
        int32_t start, end;
    };
    // Length 100 with arrows of 10 leaves a track of 80 from pixel 10. Position 90 of 100 values
    // starts at 10 + 80 * 90 / 100 = 82, and the page's end at 100 gives 90. A minimal length
    // counts both end pixels: 41..60 is 20 pixels around the centre of 46..54. Without a track the
    // end lies before the start.
    const Case cases[] = {
        {100, 10, 0, 0, 99, 0, 10, 10, 18},
        {100, 10, 0, 0, 99, 90, 10, 82, 90},
        {100, 10, 0, 100, 199, 150, 10, 50, 58},  // a minimum above 0
        {103, 10, 0, 0, 99, 50, 10, 52, 60},      // 41.5 and 49.8: halves go up
        {100, 10, 20, 0, 99, 45, 10, 41, 60},     // grown around its centre
        {100, 10, 20, 0, 99, 0, 10, 10, 29},      // against the start of the track
        {100, 10, 20, 0, 99, 90, 10, 71, 90},     // against its end
        {100, 10, 0, 10, 5, 7, 3, 10, 90},        // an empty range: the whole track
        {10, 10, 0, 0, 99, 0, 10, 10, 9},         // no track at all
    };
    ZpScrollBar* bar = MakeBar();
    for (const Case& c : cases)
    {
        bar->SetSize(c.length, 12);
        bar->SetRange(c.minimum, c.maximum, c.position, c.page, false);
        bar->UpdateThumb(c.arrow, c.minimalThumb);
        EXPECT_EQ(bar->GetThumbStart(), c.start) << c.length << " " << c.position << " " << c.minimalThumb;
        EXPECT_EQ(bar->GetThumbEnd(), c.end) << c.length << " " << c.position << " " << c.minimalThumb;
    }
}

TEST_F(ZpScrollBarTest, PressesStepOnArrowsPageInTheTrackAndDragTheThumb)
{
    ZpScrollBar* bar = MakeBar();
    struct Case
    {
        int32_t x;
        int32_t want;
    };
    // Position 50: the thumb covers 50..58 of a track 10..90 (arrows of 10).
    const Case presses[] = {{5, 47}, {95, 53}, {91, 53}, {90, 60}, {30, 40}, {70, 60}, {0, 47}, {99, 53}};
    for (const Case& c : presses)
    {
        // Each press moves the bar, so position and thumb are set anew for the next one.
        bar->SetRange(0, 99, 50, 10, false);
        bar->UpdateThumb(10, 0);
        bar->HandleTrackInput(10, ZpMouseEvent(ZpSystemEvent::kLeftDown, c.x, 6));
        EXPECT_EQ(bar->GetPosition(), c.want) << "press at " << c.x;
        EXPECT_FALSE(bar->IsDragging());
    }
    // The release on an arrow steps once more, as every forwarded event there does.
    bar->SetRange(0, 99, 50, 10, false);
    bar->HandleTrackInput(10, ZpMouseEvent(ZpSystemEvent::kLeftDown, 5, 6));
    bar->HandleTrackInput(10, ZpMouseEvent(ZpSystemEvent::kLeftUp, 5, 6));
    EXPECT_EQ(bar->GetPosition(), 44);
    // Dragging keeps the thumb under the pointer, also when the range does not start at 0.
    for (int32_t minimum : {0, 1000, -70})
    {
        bar->SetRange(minimum, minimum + 99, minimum + 50, 10, false);
        bar->UpdateThumb(10, 0);
        // The press is 4 pixels into the thumb that starts at 50, and the drag keeps this
        // distance.
        bar->HandleTrackInput(10, ZpMouseEvent(ZpSystemEvent::kLeftDown, 54, 6));
        EXPECT_TRUE(bar->IsDragging());
        // Point 0, 0 lies on an arrow, yet the cursor stays the move cursor while the drag lasts.
        EXPECT_EQ(bar->GetPartCursor(10, 0, 0), int32_t(ZpStdCursor::kMove));
        for (int32_t x : {64, 30, 80})
        {
            bar->HandleTrackInput(10, ZpMouseEvent(ZpSystemEvent::kMouseMove, x, 6));
            bar->UpdateThumb(10, 0);
            // A position is a whole number worth 0.8 pixels here, so cutting it off and rounding
            // the thumb back may cost a pixel.
            EXPECT_NEAR(bar->GetThumbStart(), x - 4, 1) << minimum << " " << x;
        }
        EXPECT_EQ(bar->GetPosition(), minimum + 82); // trunc(100 * (80 - 4 - 10) / 80)
        bar->HandleTrackInput(10, ZpMouseEvent(ZpSystemEvent::kLeftUp, 80, 6));
        EXPECT_FALSE(bar->IsDragging());
    }
}

// Arrows as long as the bar leave a track of no length: a drag there has no position to go to and
// must not divide by it.
TEST_F(ZpScrollBarTest, DraggingOnATrackWithoutLengthLeavesThePosition)
{
    ZpScrollBar* bar = MakeBar();
    // 20 - 2 * 10 leaves a track of 0, so the thumb shrinks to pixel 10, where the press below
    // must take hold of it.
    bar->SetSize(20, 12);
    bar->SetRange(0, 99, 50, 10, false);
    bar->UpdateThumb(10, 0);
    ASSERT_EQ(bar->GetThumbStart(), 10);
    bar->HandleTrackInput(10, ZpMouseEvent(ZpSystemEvent::kLeftDown, 10, 6));
    // Without a running drag the moves below would leave the position alone anyway and prove
    // nothing.
    ASSERT_TRUE(bar->IsDragging());
    bar->HandleTrackInput(10, ZpMouseEvent(ZpSystemEvent::kMouseMove, 15, 6));
    bar->HandleTrackInput(10, ZpMouseEvent(ZpSystemEvent::kMouseMove, 10, 6));
    EXPECT_EQ(bar->GetPosition(), 50);
}

TEST_F(ZpScrollBarTest, CursorNamesThePartUnderThePointer)
{
    ZpScrollBar* bar = MakeBar(0);
    bar->SetRange(0, 99, 50, 10, false);
    bar->UpdateThumb(10, 0);
    EXPECT_EQ(bar->GetPartCursor(10, 6, 5), int32_t(ZpStdCursor::kLink));
    EXPECT_EQ(bar->GetPartCursor(10, 6, 95), int32_t(ZpStdCursor::kLink));
    EXPECT_EQ(bar->GetPartCursor(10, 6, 30), int32_t(ZpStdCursor::kArrow));
    EXPECT_EQ(bar->GetPartCursor(10, 6, 54), int32_t(ZpStdCursor::kMove));
    EXPECT_EQ(bar->GetPartCursor(10, 54, 30), int32_t(ZpStdCursor::kArrow)); // a vertical bar reads y
}

TEST_F(ZpScrollBarTest, WheelAndKeysMoveByTheirSteps)
{
    struct Wheel
    {
        int32_t orientation, delta, want;
    };
    // Increase 3 from position 50; n = delta / 120 * 3 with halves going up.
    const Wheel wheels[] = {{0, 120, 47}, {1, 120, 53}, {0, -240, 56}, {1, 60, 52}, {1, -60, 49}, {0, 60, 48}};
    // The vertical bar subtracts n and the horizontal one adds it. Delta 60 gives 1.5, rounded to
    // 2, hence 48 and 52; delta -60 gives -1.5, rounded to -1, hence 49.
    for (const Wheel& w : wheels)
    {
        ZpScrollBar* bar = MakeBar(w.orientation);
        bar->SetRange(0, 99, 50, 10, false);
        EXPECT_EQ(bar->OnEvent(ZpMouseEvent(ZpSystemEvent::kMouseWheel, 0, 0, w.delta)), 1);
        EXPECT_EQ(bar->GetPosition(), w.want) << w.orientation << " " << w.delta;
    }
    struct Key
    {
        uint32_t key;
        int32_t want;
    };
    // Codes 33 and 34 move by the page of 10, while 36 and 35 go to the ends, the far one being 99
    // - 10 + 1 = 90.
    const Key keys[] = {{33, 40}, {34, 60}, {36, 0}, {35, 90}, {kZpKeyUp, 47}, {kZpKeyRight, 47},
                        {kZpKeyDown, 53}, {kZpKeyLeft, 53}};
    ZpScrollBar* bar = MakeBar(0);
    for (const Key& k : keys)
    {
        bar->SetRange(0, 99, 50, 10, false);
        EXPECT_EQ(bar->OnEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, k.key)), 1);
        EXPECT_EQ(bar->GetPosition(), k.want) << k.key;
        EXPECT_EQ(bar->OnEvent(ZpKeyEvent(ZpSystemEvent::kKeyUp, k.key)), 1);
    }
    // A key the bar has no use for returns 0, whereas the release of a key it handles returns 1
    // like its press.
    EXPECT_EQ(bar->OnEvent(ZpKeyEvent(ZpSystemEvent::kKeyUp, 'A')), 0);
}

TEST_F(ZpScrollBarTest, XmlAndStateRoundTrip)
{
    ZpControl* root = MakeWindow(200, 100);
    auto item = ZpParseXml("<w><scrollbar id=\"v\" mmin=\"-5\" mmax=\"50\" pagesize=\"7\" increase=\"2\" "
                           "position=\"99\"/><scrollbar id=\"h\" vertical=\"0\"/></w>");
    ZpControl::LoadChildren(root, *item, false);
    ASSERT_EQ(root->GetChildCount(), 2);
    auto* v = dynamic_cast<ZpScrollBar*>(root->GetChild(0));
    auto* h = dynamic_cast<ZpScrollBar*>(root->GetChild(1));
    ASSERT_NE(v, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(v->IsVertical());
    EXPECT_FALSE(h->IsVertical());
    EXPECT_EQ(h->GetLayoutRatioX(), 100);
    EXPECT_EQ(h->GetLayoutRatioY(), 0);
    EXPECT_EQ(v->GetMinimum(), -5);
    EXPECT_EQ(v->GetMaximum(), 50);
    EXPECT_EQ(v->GetPageSize(), 7);
    EXPECT_EQ(v->GetIncrease(), 2);
    // SetRange would have cut this to 50 - 7 + 1 = 44; loading from XML does not clamp.
    EXPECT_EQ(v->GetPosition(), 99); // stored as given
    EXPECT_EQ(h->GetMaximum(), 100);
    EXPECT_EQ(h->GetPageSize(), 10);

    ZpXmlItem state(ZpString("state"));
    // A position within the range replaces the loaded 99, so the saved values are ones SetRange
    // accepts.
    v->SetRange(-5, 50, 20, 7, false);
    v->SaveState(state);
    // The saved state names the position "pos", while the layout XML above calls it "position".
    EXPECT_EQ(state.GetAttribute(ZpString("pos"), ZpString()).ToUTF8String(), "20");
    EXPECT_EQ(state.GetAttribute(ZpString("mmin"), ZpString()).ToUTF8String(), "-5");
    // The state goes into the other bar, whose maximum and page differ, so the values checked
    // below can only come from the state.
    h->LoadState(state);
    EXPECT_EQ(h->GetMinimum(), -5);
    EXPECT_EQ(h->GetMaximum(), 50);
    EXPECT_EQ(h->GetPosition(), 20);
    EXPECT_EQ(h->GetPageSize(), 7);
}
