// The envelope graph's properties window with injected input on the headless window system: which
// rows and captions the targets give, every box and the selector acting at once on the targets,
// the results that close the window (insert, clear), the step sequencer and the right-button
// release on the graph that opens the window when no other handler is set.
#include "zp_graph_editor_fixture.h"
#include "zp_graph_script.h"

#include "graphics/zp_bitmap.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_selector.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/graphs/zp_envelope_graph_menu.h"
#include "gui/graphs/zp_signal_generator_editor.h"
#include "gui/styles/zp_style_golden.h"
#include "gui/window/zp_window_system_headless.h"

#include <functional>

namespace {

constexpr uint32_t kKeyEscape = 27;
constexpr uint32_t kKeyEnd = 35;

// Runs the properties window in two ways. Open builds the menu directly, so a test can click and
// inspect it between pumps; ZpShowEnvelopeGraphMenu runs it modally, so the input has to be queued
// beforehand with Script. Both edit the same four-point graph, and the tests read the outcome from
// E() and from the change counter.
class ZpEnvelopeMenuWindowTest : public ZpGraphEditorTest
{
protected:
    struct Counter : ZpEventTarget
    {
        void OnNotify(const ZpOnNotifyParams&) { ++count; }
        int32_t count = 0;
    };

    void SetUp() override
    {
        // The base goes first: it provides ws, which the next line casts, and the editor helpers
        // used below.
        ZpGraphEditorTest::SetUp();
        hws = static_cast<ZpWindowSystemHeadless*>(ws);
        hws->SetIdleLimit(300);
        MakeEditor(300, 200);
        // The first and last points are X-locked. That flag makes them the end points which Clear
        // keeps, whereas the two in the middle are free.
        E().AddPoint(0.0, 0.0).flags |= kZpPointLockX;
        E().AddPoint(0.3, 0.8);
        E().AddPoint(0.5, 0.2);
        E().AddPoint(1.0, 1.0).flags |= kZpPointLockX;
        graph.mChangeEvent.Connect(&changes, &Counter::OnNotify);
        editor->AddGraph(&graph, true);
        Show();
    }
    void TearDown() override
    {
        // Script steps capture the fixture and locals of the test by reference, so the handler is
        // dropped before anything they refer to goes away.
        hws->SetIdleHandler(nullptr);
        ZpGraphEditorTest::TearDown();
    }
    ZpEnvelope& E() { return *graph.GetEnvelope(); }
    // Paints the editor once (the hit tests use the last paint).
    void Paint()
    {
        ZpBitmap buffer;
        editor->Invalidate();
        Capture(buffer);
    }
    // Gives addresses of the envelope's own points, not copies, so what the menu does to its
    // targets shows up in E(). After points are removed or rebuilt, take a new list.
    std::vector<ZpEnvelopePoint*> Points(std::initializer_list<int32_t> indexes)
    {
        std::vector<ZpEnvelopePoint*> list;
        for (int32_t i : indexes)
            list.push_back(&E()[i]);
        return list;
    }
    static ZpControl* Find(ZpControl* control, const char* name) { return ZpFindControl(control, name); }
    // A menu laid out and shown without its modal loop.
    std::unique_ptr<ZpEnvelopeGraphMenu> Open(std::vector<ZpEnvelopePoint*>& targets, bool insert)
    {
        auto menu = std::make_unique<ZpEnvelopeGraphMenu>(*editor, graph, 40, 40, targets, insert);
        menu->ComputeMinimalSizes();
        menu->ShowWindowTree();
        Pump();
        return menu;
    }
    // pump: false inside a modal loop's script step (the loop takes the messages itself).
    void Click(ZpControl* control, int32_t x = -1, int32_t y = -1, bool pump = true)
    {
        // A fatal assertion leaves only this helper; the calling test or script step carries on
        // after it.
        ASSERT_NE(control, nullptr);
        // A negative coordinate means the middle of the control, any other is an offset from its
        // origin. With origin 100 and width 40, x = -1 gives 120 and x = 6 gives 106.
        x = control->GetOriginX() + (x < 0 ? control->GetWidth() / 2 : x);
        y = control->GetOriginY() + (y < 0 ? control->GetHeight() / 2 : y);
        hws->InjectMouse(control->GetRoot(), ZpSystemEvent::kMouseMove, x, y);
        hws->InjectMouse(control->GetRoot(), ZpSystemEvent::kLeftDown, x, y);
        hws->InjectMouse(control->GetRoot(), ZpSystemEvent::kLeftUp, x, y);
        if (pump)
            Pump();
    }
    // Call this before the function that opens the modal window: that call returns only once the
    // window has closed, so later code could no longer feed it.
    void Script(std::vector<std::function<void()>> steps) { ZpScriptIdleSteps(hws, std::move(steps)); }
    // The active window is looked up when the step runs, not when the script is built, because the
    // window does not exist yet at that time.
    std::function<void()> ClickIn(const char* name)
    {
        return [this, name] { Click(Find(hws->GetActiveWindow(), name), -1, -1, false); };
    }
    std::function<void()> Press(uint32_t key)
    {
        return [this, key] {
            // Fetched once, so the key's release goes to the same window as its press.
            ZpControl* active = hws->GetActiveWindow();
            hws->InjectKey(active, ZpSystemEvent::kKeyDown, int32_t(key));
            hws->InjectKey(active, ZpSystemEvent::kKeyUp, int32_t(key));
        };
    }

    // The same object as the base's ws, under its headless type for the injection calls; not owned
    // here.
    ZpWindowSystemHeadless* hws = nullptr;
    ZpEnvelopeGraph graph;
    Counter changes;
};

// Insert follows the flag passed in, while the other rows depend on the number of targets:
// curvature, randomize and the type icons need at least one, distribute at least three, since it
// spaces the points between the first and the last. So {1, 2} has no distribute row and {0, 1, 2}
// has one. Only a list of all four points is captioned as "all points".
TEST_F(ZpEnvelopeMenuWindowTest, TargetsChooseTheCaptionAndTheRows)
{
    struct Case
    {
        std::initializer_list<int32_t> targets;
        bool insert;
        const char* caption;
        bool hasInsert, hasDistribute, hasCurvature;
    } cases[] = {
        {{0, 1, 2, 3}, true, "Properties of all points", true, true, true},
        {{1}, false, "Point properties", false, false, true},
        {{1, 2}, false, "Properties of 2 points", false, false, true},
        {{0, 1, 2}, false, "Properties of 3 points", false, true, true},
        {{}, true, "Properties of 0 points", true, false, false},
    };
    for (const Case& c : cases)
    {
        std::vector<ZpEnvelopePoint*> targets = Points(c.targets);
        auto menu = Open(targets, c.insert);
        EXPECT_EQ(menu->GetName(), ZpString("EnvelopeMenu"));
        EXPECT_EQ(menu->GetCaption().ToUTF8String(), c.caption);
        EXPECT_EQ(Find(menu.get(), "Insert") != nullptr, c.hasInsert) << c.caption;
        EXPECT_EQ(Find(menu.get(), "Distribute") != nullptr, c.hasDistribute) << c.caption;
        EXPECT_EQ(Find(menu.get(), "Curvature") != nullptr, c.hasCurvature) << c.caption;
        EXPECT_EQ(Find(menu.get(), "Randomize") != nullptr, c.hasCurvature) << c.caption;
        EXPECT_NE(Find(menu.get(), "StepSequencer"), nullptr);
        EXPECT_EQ(menu->GetTypeIcon(0) != nullptr, c.hasCurvature) << c.caption;
    }
}

// With four points, Insert needs a count below the maximum and Clear a count above the minimum.
// Limits {4, 100} allow 4 < 100 but not 4 > 4, so only Insert is enabled; {0, 4} gives the
// reverse, and {4, 4} disables both.
TEST_F(ZpEnvelopeMenuWindowTest, InsertAndClearAreEnabledByThePointLimits)
{
    std::vector<ZpEnvelopePoint*> targets = Points({0, 1, 2, 3});
    struct Case
    {
        int32_t minimum, maximum;
        bool insert, clear;
    } cases[] = {{0, 100, true, true}, {4, 100, true, false}, {0, 4, false, true}, {4, 4, false, false}};
    for (const Case& c : cases)
    {
        graph.mMinimumPoints = c.minimum;
        graph.mMaximumPoints = c.maximum;
        // Asking for the insert row guarantees that the button looked up next exists.
        auto menu = Open(targets, true);
        EXPECT_EQ(Find(menu.get(), "Insert")->IsEnabled(), c.insert) << c.minimum << " " << c.maximum;
        // The points row's "Clear", not the panels' ones.
        ZpControl* clear = nullptr;
        // Only direct children are compared, because a lookup by name could return a panel's
        // button instead.
        for (int32_t i = 0; i < menu->GetChildCount(); ++i)
            if (menu->GetChild(i)->GetName() == ZpString("Clear"))
                clear = menu->GetChild(i);
        ASSERT_NE(clear, nullptr);
        EXPECT_EQ(clear->IsEnabled(), c.clear) << c.minimum << " " << c.maximum;
    }
}

TEST_F(ZpEnvelopeMenuWindowTest, BoxesAndTheSelectorActOnTheTargetsAtOnce)
{
    E()[2].flags |= kZpPointLocked; // mixed: the box starts off
    E()[1].Type = 3;
    std::vector<ZpEnvelopePoint*> targets = Points({1, 2});
    auto menu = Open(targets, false);
    auto* locked = static_cast<ZpCheckBox*>(Find(menu.get(), "Locked"));
    EXPECT_EQ(locked->GetState(), 0);
    // Clicks 6 pixels from the control's left edge at half its height. From a mixed state the
    // first click sets the flag on both targets and the second removes it from both.
    Click(locked, 6);
    EXPECT_NE(E()[1].flags & kZpPointLocked, 0);
    EXPECT_NE(E()[2].flags & kZpPointLocked, 0);
    // One event for the whole action, not one for each of the two targets.
    EXPECT_EQ(changes.count, 1);
    Click(locked, 6);
    EXPECT_EQ(E()[1].flags & kZpPointLocked, 0);
    EXPECT_EQ(E()[2].flags & kZpPointLocked, 0);
    EXPECT_EQ(E()[0].flags & kZpPointLocked, 0);

    // The selector shows the first target's type; choosing "Stairs" sets both at once.
    auto* type = static_cast<ZpSelector*>(Find(menu.get(), "Value"));
    // Item indexes equal the type values: the type 3 stored above appears as selection 3, and
    // clicking item 6 below stores type 6.
    EXPECT_EQ(type->GetSelection(), 3);
    EXPECT_EQ(type->GetItemCount(), 8);
    // Relative to the selector, as Click adds the control's origin itself.
    const ZpRect stairs = type->GetItemRect(6);
    changes.count = 0;
    Click(type, (stairs.left + stairs.right) / 2, (stairs.top + stairs.bottom) / 2);
    EXPECT_EQ(E()[1].Type, 6);
    EXPECT_EQ(E()[2].Type, 6);
    EXPECT_NE(E()[3].Type, 6);
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(menu->IsShown());

    struct Box
    {
        const char* name;
        std::function<bool(const ZpEnvelopePoint&)> on;
    } boxes[] = {
        {"LockSides", [](const ZpEnvelopePoint& p) { return (p.flags & kZpPointLockSides) != 0; }},
        {"Proportional", [](const ZpEnvelopePoint& p) { return (p.flags & kZpPointProportional) != 0; }},
        {"FasterSmoothness", [](const ZpEnvelopePoint& p) { return p.SmoothingType == 1; }},
    };
    for (const Box& b : boxes)
    {
        auto* box = static_cast<ZpCheckBox*>(Find(menu.get(), b.name));
        // Read before the click, as the boxes need not start in the same state; the check is that
        // both targets end up with the opposite value.
        const bool before = box->GetState() != 0;
        changes.count = 0;
        Click(box, 6);
        EXPECT_EQ(b.on(E()[1]), !before) << b.name;
        EXPECT_EQ(b.on(E()[2]), !before) << b.name;
        EXPECT_EQ(changes.count, 1) << b.name;
    }

    // The envelope-wide boxes change the envelope and post no change event.
    changes.count = 0;
    Click(Find(menu.get(), "DrawingMode"), 6);
    Click(Find(menu.get(), "SnaptogridX"), 6);
    EXPECT_TRUE(E().DrawingMode);
    EXPECT_TRUE(E().SnapToGridX);
    // The Y box was not clicked, so this shows that the X box changes its own axis only.
    EXPECT_FALSE(E().SnapToGridY);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(ZpEnvelopeMenuWindowTest, ClearKeepsTheEndPointsAndInsertAddsAtThePointer)
{
    E()[1].flags |= kZpPointLocked; // locked, yet not an end point: removed too
    std::vector<ZpEnvelopePoint*> targets = Points({0, 1, 2, 3});
    Script({[this] {
        ZpControl* menu = hws->GetActiveWindow();
        ASSERT_NE(dynamic_cast<ZpEnvelopeGraphMenu*>(menu), nullptr);
        for (int32_t i = 0; i < menu->GetChildCount(); ++i)
            if (menu->GetChild(i)->GetName() == ZpString("Clear"))
                Click(menu->GetChild(i), -1, -1, false);
    }});
    // No closing step is scripted: the click on Clear ends the modal loop by itself.
    ZpShowEnvelopeGraphMenu(*editor, graph, 40, 40, targets, true);
    // Change events are posted, so they have to be delivered before the counter is read.
    Pump();
    ASSERT_EQ(E().GetCount(), 2);
    EXPECT_EQ(E()[0].x, 0.0);
    EXPECT_EQ(E()[1].x, 1.0);
    EXPECT_GE(changes.count, 1);

    // Insert point: at the position the menu was asked for.
    Paint();
    // Truncation loses less than a pixel. In a plot 200 pixels high that is under 0.005 of the
    // range, which the tolerance of 0.01 below covers.
    const int32_t px = int32_t(graph.XToPixel(0.5)), py = int32_t(graph.YToPixel(0.5));
    // A new list, because Clear has removed two of the points in the old one.
    std::vector<ZpEnvelopePoint*> all = Points({0, 1});
    Script({ClickIn("Insert")});
    ZpShowEnvelopeGraphMenu(*editor, graph, px, py, all, true);
    ASSERT_EQ(E().GetCount(), 3);
    EXPECT_NEAR(E()[1].x, 0.5, 0.01);
    EXPECT_NEAR(E()[1].y, 0.5, 0.01);

    // Escape closes the window and changes nothing more.
    Script({Press(kKeyEscape)});
    ZpShowEnvelopeGraphMenu(*editor, graph, px, py, all, true);
    EXPECT_EQ(E().GetCount(), 3);
}

TEST_F(ZpEnvelopeMenuWindowTest, StepSequencerOkRebuildsTheEnvelopeAsStairs)
{
    // A minimum and a base level of their own let the checks below prove that the bar graph takes
    // both from this graph.
    E().miny = -1.0;
    graph.mBaseLevel = 0.25;
    std::vector<ZpEnvelopePoint*> targets = Points({0, 1, 2, 3});
    // Copied out by the script step, because the sequencer window is gone by the time they are
    // checked.
    double barMinimum = 0, barBase = 0;
    int32_t shownCount = 0;
    // The click opens a second modal window on top of the first, so the next step finds the
    // sequencer as the active window. Its slider is driven directly, and the last key accepts.
    Script({ClickIn("StepSequencer"),
            [&] {
                auto* steps = dynamic_cast<ZpStepSequencerEditor*>(hws->GetActiveWindow());
                ASSERT_NE(steps, nullptr);
                EXPECT_EQ(steps->GetName(), ZpString("EnvelopeStepSequencerEditor"));
                barMinimum = steps->GetBarGraph().mMinimum;
                barBase = steps->GetBarGraph().mBase;
                shownCount = graph.mStepCount;
                // Count down to 2 steps with the slider.
                steps->GetCountTracker()->OnEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, 36));
            },
            Press(13)});
    ZpShowEnvelopeGraphMenu(*editor, graph, 40, 40, targets, true);
    EXPECT_EQ(shownCount, 8);
    EXPECT_EQ(barMinimum, -1.0);
    EXPECT_EQ(barBase, 0.25);
    // Two stairs at the base level: x at 0 and 0.5 of the X range, none at its end.
    ASSERT_EQ(graph.mStepCount, 2);
    ASSERT_EQ(E().GetCount(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_DOUBLE_EQ(E()[i].x, 0.5 * i);
        EXPECT_DOUBLE_EQ(E()[i].y, 0.25);
        EXPECT_EQ(E()[i].Type, kZpEnvelopeStairs);
    }

    // Cancel in the step sequencer leaves the envelope and the steps as they were.
    targets = Points({0, 1});
    // Two Escapes are needed: the first cancels the sequencer, the second closes the properties
    // window that is active again beneath it.
    Script({ClickIn("StepSequencer"),
            [&] {
                auto* steps = dynamic_cast<ZpStepSequencerEditor*>(hws->GetActiveWindow());
                ASSERT_NE(steps, nullptr);
                steps->GetCountTracker()->OnEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, kKeyEnd));
            },
            Press(kKeyEscape), Press(kKeyEscape)});
    ZpShowEnvelopeGraphMenu(*editor, graph, 40, 40, targets, true);
    // The slider was moved before the cancel, so an unchanged count shows that the sequencer hands
    // its value to the graph only on OK.
    EXPECT_EQ(graph.mStepCount, 2);
    EXPECT_EQ(E().GetCount(), 2);
}

// The graph's menu handler stays unset here. The click lies on the segment from (0.3, 0.8) to
// (0.5, 0.2): at x = 0.45 the straight line is at 0.8 - 0.6 * 0.75 = 0.35, while its handle sits
// at x = 0.4. A hit on a line targets its two end points, hence the caption.
TEST_F(ZpEnvelopeMenuWindowTest, ARightClickOnTheGraphOpensTheWindowWithoutAHandler)
{
    Paint();
    std::string caption;
    Script({[&] {
                auto* menu = dynamic_cast<ZpEnvelopeGraphMenu*>(hws->GetActiveWindow());
                ASSERT_NE(menu, nullptr);
                caption = menu->GetCaption().ToUTF8String();
            },
            Press(kKeyEscape)});
    // On the line between the second and the third point, off its curvature handle.
    const int32_t x = int32_t(graph.XToPixel(0.45)), y = int32_t(graph.YToPixel(0.35));
    // The release reaches the editor only after a press. It then runs the modal window inside the
    // call, so the script is already set and the caption is filled in when the call returns.
    Mouse(ZpSystemEvent::kRightDown, x, y, kZpModifierRightButton);
    Mouse(ZpSystemEvent::kRightUp, x, y);
    EXPECT_EQ(caption, "Properties of 2 points");
}

TEST_F(ZpEnvelopeMenuWindowTest, WindowAndTypeIconsMatchTheGolden)
{
    std::vector<ZpEnvelopePoint*> targets = Points({0, 1, 2, 3});
    auto menu = Open(targets, true);
    ZpBitmap buffer;
    Pump();
    ASSERT_TRUE(ws->CopyWindowBitmap(menu.get(), buffer));
    ZpExpectGoldenIn(buffer, "graphs", "envelope_menu");

    // The eight icons side by side on black, in white.
    ZpBitmap strip(ZpSize{8 * 64, 64}, false);
    strip.Fill(ZpColor(0, 0, 0, 255));
    ZpBitmap icons[8];
    ZpBitmap* pointers[8];
    for (int32_t i = 0; i < 8; ++i)
        pointers[i] = &icons[i];
    // Takes an array of pointers to bitmaps that the caller owns, one for each type.
    ZpEnvelopeGraphMenu::DrawTypeIcons(pointers, ZpColor(255, 255, 255, 255));
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x)
            {
                // Only the alpha is compared, written as a grey level: alpha 128 becomes (128,
                // 128, 128). Icon i starts at column 64 * i, so pixel 5 of icon 2 lands in column
                // 133.
                const ZpColor c = icons[i].GetPixel(x, y);
                strip.PixelAt(64 * i + x, y) = ZpColor(c.a, c.a, c.a, 255);
            }
    ZpExpectGoldenIn(strip, "graphs", "envelope_type_icons");
}

} // namespace
