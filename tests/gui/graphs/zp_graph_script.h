#pragma once
// Helpers of the graph windows' scripted tests: a control found by name in a tree, and steps run
// one by one whenever a modal loop of the headless window system waits for input.

#include "gui/window/zp_control.h"
#include "gui/window/zp_window_system_headless.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// The first control of that name, depth first from control itself; null for none.
inline ZpControl* ZpFindControl(ZpControl* control, const char* name)
{
    if (control->GetName() == ZpString(name))
        return control;
    for (int32_t i = 0; i < control->GetChildCount(); ++i)
        if (ZpControl* found = ZpFindControl(control->GetChild(i), name))
            return found;
    return nullptr;
}

// Installs the steps as the idle handler; an empty queue lets the loop find no input.
inline void ZpScriptIdleSteps(ZpWindowSystemHeadless* ws, std::vector<std::function<void()>> steps)
{
    auto queue = std::make_shared<std::deque<std::function<void()>>>(steps.begin(), steps.end());
    ws->SetIdleHandler([queue] {
        if (queue->empty())
            return false;
        auto step = queue->front();
        queue->pop_front();
        step();
        return true;
    });
}
