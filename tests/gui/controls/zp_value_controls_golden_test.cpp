// The value controls, the selector, the progress bar, the bar meters and the axes drawn by the
// default pack, in their states, through the window system of the build: both builds must give the
// goldens under tests/golden/controls.
#include "gui/controls/zp_progress_bar.h"
#include "gui/controls/zp_selector.h"
#include "gui/controls/zp_static_axis.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/window/values/zp_value.h"
#include "zp_scroll_controls_fixture.h"

#include <cmath>

namespace {

using ZpValueControlsGoldenTest = ZpScrollControlsTest;

const char* const kShapes[] = {"Sine", "Square", "Saw"};

} // namespace

TEST_F(ZpValueControlsGoldenTest, ValueControlsMetersAndAxesInTheirStates)
{
    ZpControl* root = MakeWindow(340, 300);
    root->SetControlType(int32_t(ZpControlType::kPanel));
    auto place = [](ZpControl* c, int32_t x, int32_t y, int32_t w, int32_t h) {
        // Below the panel's caption band.
        c->SetPosition(x, y + 4);
        c->SetSize(w, h);
    };
    using Ref = ZpValueRef<int32_t>;
    ZpValueInt v1(Ref::Own(25), 0, 100), v2(Ref::Own(60), 0, 100), v3(Ref::Own(40), 0, 100);
    ZpValueInt low(Ref::Own(20), 0, 100), high(Ref::Own(70), 0, 100);
    ZpValueInt k1(Ref::Own(0), 0, 100), k2(Ref::Own(30), 0, 100), k3(Ref::Own(100), 0, 100);
    ZpValueList<char*, char**, int> shape(Ref::Own(1), kShapes, 3);
    ZpValueList<char*, char**, int> shape2(Ref::Own(2), kShapes, 3);
    // Trackers: normal, focused, interval, disabled.
    auto* t1 = new ZpTracker(root, ZpString("t1"), &v1);
    place(t1, 12, 12, 160, 16);
    auto* t2 = new ZpTracker(root, ZpString("t2"), &v2);
    place(t2, 12, 34, 160, 16);
    auto* t3 = new ZpTracker(root, ZpString("t3"), &low, false, &high, false);
    place(t3, 12, 56, 160, 16);
    auto* t4 = new ZpTracker(root, ZpString("t4"), &v3);
    place(t4, 12, 78, 160, 16);
    t4->SetEnabled(false);
    // Knobs at the start, inside and at the end; the last disabled.
    auto* r1 = new ZpRotator(root, ZpString("r1"), &k1);
    place(r1, 188, 12, 40, 52);
    auto* r2 = new ZpRotator(root, ZpString("r2"), &k2);
    place(r2, 236, 12, 40, 52);
    auto* r3 = new ZpRotator(root, ZpString("r3"), &k3);
    place(r3, 284, 12, 40, 52);
    r3->SetEnabled(false);
    // Switchers and selectors.
    auto* s1 = new ZpSwitcher(root, ZpString("s1"), &shape);
    place(s1, 188, 72, 136, 22);
    auto* sel1 = new ZpSelector(root, ZpString("sel1"), &shape, false);
    place(sel1, 12, 102, 160, 20);
    sel1->SetBackground(true);
    auto* sel2 = new ZpSelector(root, ZpString("sel2"), &shape2, false);
    place(sel2, 188, 102, 136, 20);
    sel2->SetGradientHighlight(true);
    // Progress bar at 40 %, bar meters with a two-colour range and a peak, and their axes.
    auto* progress = new ZpProgressBar(root, ZpString("progress"), 0, 100);
    place(progress, 12, 130, 160, 12);
    progress->SetValue(40);
    auto* hm = new ZpBarMeter(root, ZpString("hm"), false, false);
    place(hm, 12, 150, 160, 6);
    auto* vm = new ZpBarMeter(root, ZpString("vm"), false, true);
    place(vm, 240, 132, 6, 120);
    ZpBarMeter::Range2Colors level;
    level.mColorIndex1 = int32_t(ZpStdColor::kGreen);
    level.SetFrom(0.0);
    level.SetTo(0.8);
    level.mSplit = 0.7;
    ZpBarMeter::RangeColor peak;
    peak.SetFrom(0.9);
    peak.SetTo(0.92);
    for (ZpBarMeter* meter : {hm, vm})
    {
        meter->AddRange(&level);
        meter->AddRange(&peak);
    }
    ZpAxisRendererVolumedB volume(0);
    auto* va = new ZpStaticAxis(root, ZpString("va"), &volume);
    place(va, 192, 132, 46, 120);
    ZpAxisRendererFrequencyLog frequency(std::log10(20.0), std::log10(20000.0));
    auto* ha = new ZpStaticAxis(root, ZpString("ha"), &frequency);
    place(ha, 12, 160, 160, 18);
    ZpAxisRendererVolumedBValues decibels(-30, 0, 10, true);
    auto* da = new ZpStaticAxis(root, ZpString("da"), &decibels);
    da->GetLabelOptions().mirror = 1;
    place(da, 248, 132, 50, 120);
    Show();
    t2->SetFocus();
    // The pointer over an empty place, wherever the system's pointer is.
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kMouseMove, 330, 290));
    ZpBitmap buffer;
    Capture(buffer);
    ZpExpectGoldenIn(buffer, "controls", "value_controls");
    // The pointer over the first selector's last item, then the first tracker pressed at 75 %
    // (focused, highlighted, clicked).
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kMouseMove, sel1->GetOriginX() + 140, sel1->GetOriginY() + 10));
    Capture(buffer);
    ZpExpectGoldenIn(buffer, "controls", "value_controls_hover");
    const int32_t x = t1->GetOriginX() + 120, y = t1->GetOriginY() + 8;
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kMouseMove, x, y));
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftDown, x, y));
    Capture(buffer);
    ZpExpectGoldenIn(buffer, "controls", "value_controls_pressed");
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftUp, x, y));
    EXPECT_EQ(v1.GetNumber(), 75);
    for (ZpBarMeter* meter : {hm, vm})
    {
        meter->RemoveRange(&level);
        meter->RemoveRange(&peak);
    }
}
