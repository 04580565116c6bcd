// A right click on a tracker sets its value's default, in every product's editor: each shown
// tracker with one value, moved off its default, then clicked with the right button through the
// window's input; a second SetDefault on the value then changes nothing.

#include "gui/controls/zp_value_controls.h"
#include "gui/window/values/zp_value.h"
#include "gui/window/zp_window_system_headless.h"
#include "plugin/editor/zp_editor_prompts.h"
#include "products/behaviour/zp_product_entries.h"
#include "support/zp_product_editor_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// For one product per test case, the editor opens on the headless window system and its tree is
// searched, parents before children, for trackers that can be clicked. Each one found is moved,
// right-clicked through injected mouse events and then asked whether SetDefault still has anything
// to change. ClosingPrompts stands in for menus and dialogs meanwhile, so that none waits for an
// answer, and counts the menus.
void Trackers(ZpControl& control, std::vector<ZpTracker*>& found)
{
    for (ZpControl* child : control.GetChildren())
    {
        // Skips the whole subtree, since the recursion comes after this.
        if (!child->IsVisible() || child->IsCollapsed())
            continue;
        if (auto* tracker = dynamic_cast<ZpTracker*>(child))
            if (tracker->GetValue() != nullptr && tracker->GetSecondValue() == nullptr && tracker->IsEnabledInTree() &&
                tracker->GetWidth() > 20)
                found.push_back(tracker);
        Trackers(*child, found);
    }
}

// Menus and windows a click might open, closed without a choice.
class ClosingPrompts final : public ZpEditorPrompts
{
public:
    bool Ask(const ZpString&, ZpControl*, bool) override { return false; }
    void Inform(const ZpString&, ZpControl*) override {}
    bool AskText(const ZpString&, ZpString&, ZpControl*) override { return false; }
    void Error(const ZpString&, ZpControl*) override {}
    int32_t RunModal(ZpControl&, ZpControl*) override { return 2; }
    int32_t ChooseFromMenu(ZpMenu&, ZpControl*) override
    {
        ++menus;
        return -1;
    }
    int32_t SelectParameter(ZpAudioPlugin&, ZpControl*, int32_t) override { return -1; }
    int32_t menus = 0;
};

class TrackerDefaultTest : public ZpProductEditorFixture, public testing::WithParamInterface<size_t>
{
protected:
    TrackerDefaultTest()
        : ZpProductEditorFixture("zp_products_tracker_default_")
    {
    }
    void TearDown() override
    {
        // The prompts object is local to the test body and already gone here, so its pointer is
        // cleared before the base class tears down. This also runs after a skip or a failed
        // assertion.
        ZpSetEditorPrompts(nullptr);
        ZpProductEditorFixture::TearDown();
    }
};

} // namespace

TEST_P(TrackerDefaultTest, ARightClickSetsTheDefault)
{
    const ZpProductEntry& product = ZpProductEntries()[GetParam()];
    ClosingPrompts prompts;
    ZpSetEditorPrompts(&prompts);
    Open(product.make);
    editor->ShowWindowTree();
    Pump(250);
    auto* ws = dynamic_cast<ZpWindowSystemHeadless*>(windows->GetWindowSystem());
    ASSERT_NE(ws, nullptr);
    std::vector<ZpTracker*> trackers;
    Trackers(*editor, trackers);
    // Reported as skipped, because a pass would hide that nothing was clicked.
    if (trackers.empty())
        GTEST_SKIP() << product.name << " shows no tracker";
    for (ZpTracker* tracker : trackers)
    {
        const std::string name = tracker->GetPathName(-1).ToUTF8String();
        // A value still at its default would pass the check below whatever the click did.
        tracker->Set01(0.37, false);
        Pump(20);
        const ZpString moved = tracker->GetValue()->GetText();
        // Left of the middle, away from the text button at the right end.
        const int32_t x = tracker->GetOriginX() + tracker->GetWidth() / 4;
        // A tracker 200 wide and 20 high at (10, 40) is clicked at (60, 50).
        const int32_t y = tracker->GetOriginY() + tracker->GetHeight() / 2;
        ws->InjectMouse(editor, ZpSystemEvent::kMouseMove, x, y);
        ws->InjectMouse(editor, ZpSystemEvent::kRightDown, x, y);
        ws->InjectMouse(editor, ZpSystemEvent::kRightUp, x, y);
        Pump(30);
        // False means the value was already at its default, so the click had set it.
        EXPECT_FALSE(tracker->GetValue()->SetDefault())
            << product.name << " " << name << ": at " << tracker->GetValue()->GetText().ToUTF8String() << " (moved to "
            << moved.ToUTF8String() << ")";
    }
    // A right click that opens a menu fails here, even though the menu was closed at once.
    EXPECT_EQ(prompts.menus, 0) << product.name;
}

// The end is exclusive, giving indices 0 to 16; a product added to the entries beyond that needs a
// larger end.
INSTANTIATE_TEST_SUITE_P(Products, TrackerDefaultTest, testing::Range<size_t>(0, 17),
                         [](const testing::TestParamInfo<size_t>& param) {
                             return std::string(ZpProductEntries()[param.param].name);
                         });
