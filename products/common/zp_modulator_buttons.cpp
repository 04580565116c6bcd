/*
 * Builds the row of modulator buttons and turns clicks on them into learning, switching or a modal
 * settings window. Each click handler maps its sender to a modulator index through the pointers
 * the constructor stored, then acts on the ZpLFO that the plug-in returns for that index. The row
 * registers itself with the plug-in once it is complete and withdraws in its destructor. Captions
 * depend on the learning flag, so the code here refreshes them after starting or ending a
 * learning.
 */
#include "products/common/zp_modulator_buttons.h"

#include "core/zp_exception.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"
#include "plugin/editor/zp_editor_prompts.h"
#include "plugin/editor/zp_smart_learn.h"
#include "products/common/zp_modulator_editor.h"
#include "products/common/zp_modulator_shell.h"

namespace {

ZpContent TextContent(const ZpString& text, uint8_t flags)
{
    ZpContent content(text);
    content.Edit().mTextFlags = flags;
    return content;
}

// While the window runs, the modulator and the plug-in know its editors; afterwards (or when the
// run throws) they do not.
class PublishedWindow
{
public:
    PublishedWindow(ZpModulatorShellPlugin& plugin, ZpLFO& lfo, ZpLFOEditor& window)
        : mPlugin(plugin)
        , mLFO(lfo)
    {
        mLFO.shapeEditor = window.GetSignalGenerator();
        mLFO.adsrEditor = window.GetADSREditor();
        mPlugin.SetOpenModulatorWindow(&window);
    }
    ~PublishedWindow()
    {
        mLFO.shapeEditor = nullptr;
        mLFO.adsrEditor = nullptr;
        mPlugin.SetOpenModulatorWindow(nullptr);
    }
    // A copy's destructor would clear the published pointers while the window is still open.
    PublishedWindow(const PublishedWindow&) = delete;
    PublishedWindow& operator=(const PublishedWindow&) = delete;

private:
    ZpModulatorShellPlugin& mPlugin;
    ZpLFO& mLFO;
};

} // namespace

ZpModulatorButtonRow::ZpModulatorButtonRow(ZpControl* parent, ZpModulatorShellPlugin& plugin)
    : ZpContainer(parent, ZpString("LFOs"))
    , mPlugin(plugin)
{
    const ZpString help = ZpTranslate(ZpString(
        "<name>Modulator button</name> displays settings of the modulator. It also contains checkbox which you can use "
        "to enable or disable the modulator."));
    const ZpString pencil = ZpTranslate(ZpString(
        "<name><img icon=Pencil> button</name> shows <reference>smart learn</reference> menu, also available by the "
        "right mouse button. While the modulator learns, it does not modulate but records your actions: every "
        "automatable parameter you change is added to the modulator with the interval of values you set. A click on "
        "the modulator button ends the learning."));
    ZpLayout* row = nullptr;
    // The member arrays hold two entries each, so kModulators must not exceed 2.
    for (int32_t i = 0; i < ZpModulatorShellPlugin::kModulators; ++i)
    {
        // Index 0 creates the first row before AddControl needs it; index 8 would begin a second
        // one.
        if (i % 8 == 0)
            row = new ZpLayoutTop(this);
        auto* button = new ZpButton(this, ZpString("lfo") + ZpString::FromInteger(i), TextContent(ZpString(), 8), this,
                                    &ZpModulatorButtonRow::OnButtonClick);
        button->GetRightClickEvent().Connect(this, &ZpModulatorButtonRow::OnMenuClick);
        button->SetHelpText(help);
        button->SetHelpItem(i == 0);
        row->AddControl(button);
        mButtons[i] = button;

        ZpContent icon;
        icon.Edit().SetStdIcon(static_cast<int32_t>(ZpStdIcon::kPencil));
        // The pencil is a child of the modulator button, and its left click and right click both
        // lead to OnMenuClick.
        auto* menu = new ZpButton(button, ZpString("Menu"), icon, this, &ZpModulatorButtonRow::OnMenuClick);
        menu->GetRightClickEvent().Connect(this, &ZpModulatorButtonRow::OnMenuClick);
        menu->SetButtonLook(false);
        menu->SetHelpText(pencil);
        menu->SetHelpItem(i == 0);
        (new ZpLayoutRight(button))->AddControl(menu);
        mMenus[i] = menu;

        ZpLFO& lfo = mPlugin.GetModulator(i);
        // The check box works on a char that aliases the bool's storage, so both must have the
        // same size.
        static_assert(sizeof(bool) == 1);
        auto* check = new ZpCheckBox(button, ZpString("enable") + ZpString::FromInteger(i), TextContent(ZpString(), 8),
                                     ZpStorageRef<char>(reinterpret_cast<char*>(&lfo.mEnabledSwitch.mRaw)));
        check->SetLayoutRatio(0, 100);
        check->GetNotifyEvent().Connect(this, &ZpModulatorButtonRow::OnCheck);
        (new ZpLayoutLeft(button))->AddControl(check);
        mChecks[i] = check;
    }
    // Registering after the loop means the plug-in gets a row whose button pointers are already
    // set.
    mPlugin.SetModulatorButtons(this);
    UpdateModulatorCaptions();
}

ZpModulatorButtonRow::~ZpModulatorButtonRow()
{
    mPlugin.SetModulatorButtons(nullptr);
}

// Finds the modulator by comparing the sender with the three controls of each index; -1 means that
// the sender is none of them, and the handlers then do nothing.
int32_t ZpModulatorButtonRow::IndexOf(ZpObject* sender) const
{
    for (int32_t i = 0; i < ZpModulatorShellPlugin::kModulators; ++i)
        if (sender == mButtons[i] || sender == mMenus[i] || sender == mChecks[i])
            return i;
    return -1;
}

void ZpModulatorButtonRow::UpdateModulatorCaptions()
{
    for (int32_t i = 0; i < ZpModulatorShellPlugin::kModulators; ++i)
    {
        const bool learning = mPlugin.GetModulator(i).learning;
        ZpContent content =
            TextContent(learning ? ZpString("REC") : ZpString("Modulator ") + ZpString::FromInteger(i + 1), 24);
        if (learning)
            content.Edit().mFont = 1;
        mButtons[i]->SetContent(content);
        // The box is bound to the modulator's own byte, so a redraw shows a state that was changed
        // elsewhere.
        mChecks[i]->Invalidate();
    }
}

void ZpModulatorButtonRow::OnButtonClick(const ZpOnClickParams& params)
{
    const int32_t index = IndexOf(params.sender);
    if (index >= 0)
        OnModulatorButton(index);
}

void ZpModulatorButtonRow::OnMenuClick(const ZpOnClickParams& params)
{
    const int32_t index = IndexOf(params.sender);
    if (index >= 0)
        OnLearnMenu(index);
}

void ZpModulatorButtonRow::OnCheck(const ZpOnNotifyParams& params)
{
    const int32_t index = IndexOf(params.sender);
    if (index < 0)
        return;
    ZpLFO& lfo = mPlugin.GetModulator(index);
    // The box has already written the new state through its reference; this call passes that state
    // on to the modulator.
    lfo.SwitchEnabled(lfo.mEnabledSwitch);
}

void ZpModulatorButtonRow::OnModulatorButton(int32_t index)
{
    ZpLFO& lfo = mPlugin.GetModulator(index);
    if (lfo.learning)
    {
        lfo.EndLearning();
        UpdateModulatorCaptions();
        return;
    }
    ZpGuardEntry("LFOEditor", [&]() {
        ZpLFOEditor window(index, lfo, mPlugin);
        // Declared after the window, so it is destroyed first and the pointers are cleared before
        // the editors they name are gone.
        PublishedWindow published(mPlugin, lfo, window);
        ZpGetEditorPrompts().RunModal(window, GetRoot());
    });
}

void ZpModulatorButtonRow::OnLearnMenu(int32_t index)
{
    ZpGuardEntry("OnModulatorLearnMenu", [&]() {
        ZpLFO& lfo = mPlugin.GetModulator(index);
        // A negative choice leaves the learning off; 0 calls StartLearning with false and 1 calls
        // it with true.
        if (lfo.learning)
            lfo.EndLearning();
        else if (const int32_t chosen = ZpChooseLearnMode(mButtons[index]); chosen >= 0)
            lfo.StartLearning(chosen == 1);
        UpdateModulatorCaptions();
    });
}
