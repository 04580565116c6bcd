#pragma once
// The question dialog of the button tests, the same in both builds: a 240 x 80 window with a text
// field stand-in that takes the focus first (it consumes no key), then "Yes" (the default button),
// "No" and "Cancel". The scripted answers and their trace must come out the same headless and
// under Wine.

#include "gui/controls/zp_buttons.h"
#include "gui/window/zp_control.h"

#include <memory>
#include <string>
#include <vector>

// One scripted input of an answer: a ZpSystemEvent type with its key or point.
struct ZpQuestionInput
{
    int32_t type;
    int32_t key;
    int32_t x;
    int32_t y;
};

// The answers, one modal run each; the focus is on the field when each run starts.
inline std::vector<std::vector<ZpQuestionInput>> ZpQuestionAnswers()
{
    using E = ZpSystemEvent;
    const ZpQuestionInput enterDown{E::kKeyDown, kZpKeyReturn, 0, 0}, enterUp{E::kKeyUp, kZpKeyReturn, 0, 0};
    const ZpQuestionInput escape{E::kKeyDown, kZpKeyEscape, 0, 0};
    const ZpQuestionInput tabDown{E::kKeyDown, kZpKeyTab, 0, 0}, tabUp{E::kKeyUp, kZpKeyTab, 0, 0};
    return {
        // Enter in the field presses the default button.
        {enterDown, enterUp},
        {escape},
        {{E::kLeftDown, 0, 120, 55}, {E::kLeftUp, 0, 120, 55}},
        // The release of an Enter pressed elsewhere clicks nothing.
        {enterUp, escape},
        // Tab twice to "No": the focused button takes Enter, the default button does not.
        {tabDown, tabUp, tabDown, tabUp, enterDown, enterUp},
        // Pressed on "Yes", released beside it: no click.
        {{E::kLeftDown, 0, 45, 55}, {E::kMouseMove, 0, 45, 20}, {E::kLeftUp, 0, 45, 20}, escape},
    };
}

struct ZpQuestionDialog : public ZpEventTarget
{
    static constexpr int32_t kWidth = 240;
    static constexpr int32_t kHeight = 80;
    // Button centres in window coordinates.
    static constexpr int32_t kButtonY = 55;
    static constexpr int32_t kYesX = 45;
    static constexpr int32_t kNoX = 120;
    static constexpr int32_t kCancelX = 195;

    explicit ZpQuestionDialog(const char* name)
    {
        window = std::make_unique<ZpControl>(nullptr, ZpString(name));
        window->SetSize(kWidth, kHeight);
        window->SetFlag(ZpControl::kAutoSaveState, false);
        window->SetFlag(ZpControl::kMoveToScreenCenter, false);
        field = new ZpControl(window.get(), ZpString("field"));
        field->SetPosition(10, 10);
        field->SetSize(220, 20);
        yes = new ZpButton(window.get(), ZpString("yes"), ZpButton::kYes);
        no = new ZpButton(window.get(), ZpString("no"), ZpButton::kNo);
        cancel = new ZpButton(window.get(), ZpString("cancel"), ZpButton::kCancel);
        const int32_t centres[] = {kYesX, kNoX, kCancelX};
        ZpButton* buttons[] = {yes, no, cancel};
        for (int32_t i = 0; i < 3; ++i)
        {
            buttons[i]->SetPosition(centres[i] - 35, kButtonY - 12);
            buttons[i]->SetSize(70, 24);
            buttons[i]->GetButtonClickEvent().Connect(this, &ZpQuestionDialog::OnClick);
        }
        yes->SetDefault();
        window->CreateWindow(nullptr, true);
    }
    void OnClick(const ZpOnClickParams& params)
    {
        const ZpString& name = static_cast<ZpControl*>(params.sender)->GetName();
        trace += "click " + name.ToUTF8String() + "\n";
    }
    // One modal run: its result joins the trace.
    int32_t Ask(ZpControl* owner)
    {
        const int32_t result = window->ShowModal(owner);
        trace += "result " + std::to_string(result) + "\n";
        return result;
    }

    std::unique_ptr<ZpControl> window;
    ZpControl* field;
    ZpButton* yes;
    ZpButton* no;
    ZpButton* cancel;
    std::string trace;
};
