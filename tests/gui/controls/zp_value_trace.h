#pragma once
// One script of mouse and key input over a knob, a tracker and an interval tracker, and the trace
// of the values (and of the held pointer) after each step. The headless window system and the Win32
// window procedure must both give tests/data/controls/value_controls.trace.

#include "gui/controls/zp_value_controls.h"
#include "gui/window/values/zp_value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ZpValueInput
{
    int32_t type;
    // Window coordinates.
    int32_t x;
    int32_t y;
    uint8_t modifiers = 0;
    int32_t wheel = 0;
    uint32_t key = 0;
    // Whether the trace line names the pointer position (after drags that hold it).
    bool pointer = false;
};

inline const std::vector<ZpValueInput>& ZpValueScript()
{
    using E = ZpSystemEvent;
    static const std::vector<ZpValueInput> script = {
        // The knob: 4 steps per pixel, 1 with Ctrl, the pointer held at the anchor; one per notch.
        {E::kLeftDown, 30, 30},
        {E::kMouseMove, 30, 20, kZpModifierLeftButton, 0, 0, true},
        {E::kMouseMove, 30, 25, kZpModifierLeftButton | kZpModifierCtrl, 0, 0, true},
        {E::kLeftUp, 30, 30},
        {E::kMouseWheel, 30, 30, 0, 120},
        // The tracker: an absolute drag, a key, a relative drag with the middle button.
        {E::kLeftDown, 85, 15},
        {E::kMouseMove, 135, 15, kZpModifierLeftButton},
        {E::kLeftUp, 110, 15},
        {E::kKeyDown, 110, 15, 0, 0, kZpKeyRight},
        {E::kKeyUp, 110, 15, 0, 0, kZpKeyRight},
        {E::kMiddleDown, 110, 15},
        {E::kMouseMove, 110, 5, kZpModifierMiddleButton, 0, 0, true},
        {E::kMiddleUp, 110, 15},
        // The interval tracker: the right button drags the top limit, the left one the bottom.
        {E::kRightDown, 150, 45},
        {E::kMouseMove, 140, 45, kZpModifierRightButton},
        {E::kRightUp, 140, 45},
        {E::kLeftDown, 70, 45},
        {E::kLeftUp, 70, 45},
    };
    return script;
}

// The controls of the script in a window without style (positions map linearly over the width).
struct ZpValueTraceControls
{
    explicit ZpValueTraceControls(ZpControl* window)
    {
        knobValue = std::make_unique<ZpValueDouble>(ZpValueRef<double>::Own(500), 0, 1000);
        trackerValue = std::make_unique<ZpValueDouble>(ZpValueRef<double>::Own(0), 0, 1000);
        low = std::make_unique<ZpValueInt>(ZpValueRef<int32_t>::Own(30), 0, 100);
        high = std::make_unique<ZpValueInt>(ZpValueRef<int32_t>::Own(70), 0, 100);
        auto* knob = new ZpRotator(window, ZpString("knob"), knobValue.get());
        knob->SetPosition(10, 10);
        knob->SetSize(40, 52);
        auto* tracker = new ZpTracker(window, ZpString("tracker"), trackerValue.get());
        tracker->SetPosition(60, 10);
        tracker->SetSize(101, 16);
        tracker->SetTextButtonShown(false);
        auto* interval = new ZpTracker(window, ZpString("interval"), low.get(), false, high.get(), false);
        interval->SetPosition(60, 40);
        interval->SetSize(101, 16);
        interval->SetTextButtonShown(false);
    }
    // One line: the numbers, and the pointer when asked.
    std::string Line(const ZpValueInput& input, int32_t pointerX, int32_t pointerY) const
    {
        std::string line = "knob " + std::to_string(int64_t(knobValue->GetNumber())) + " tracker " +
                           std::to_string(int64_t(trackerValue->GetNumber())) + " interval " +
                           std::to_string(low->GetNumber()) + ".." + std::to_string(high->GetNumber());
        if (input.pointer)
            line += " pointer " + std::to_string(pointerX) + "," + std::to_string(pointerY);
        return line + "\n";
    }

    std::unique_ptr<ZpValueDouble> knobValue;
    std::unique_ptr<ZpValueDouble> trackerValue;
    std::unique_ptr<ZpValueInt> low;
    std::unique_ptr<ZpValueInt> high;
};
