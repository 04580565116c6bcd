#pragma once
// The modulator buttons of the editor of the shell with modulators: the frameless row "LFOs" with
// one button per modulator. A button's caption names its modulator ("Modulator 1") or reads "REC"
// while it learns; its check box switches the modulator on and off; its pencil button and a right
// click show the smart-learn menu; a click opens the modulators window, or ends the learning.

#include "gui/controls/zp_statics.h"

class ZpButton;
class ZpCheckBox;
class ZpLFOEditor;
class ZpModulatorShellPlugin;

class ZpModulatorButtonRow : public ZpContainer
{
public:
    ZpModulatorButtonRow(ZpControl* parent, ZpModulatorShellPlugin& plugin);
    ~ZpModulatorButtonRow() override;

    // "Modulator " and the number, or "REC" in the standard bold font while learning.
    void UpdateModulatorCaptions();
    // A click: ends the learning, or runs the modulators window modally.
    void OnModulatorButton(int32_t index);
    // The pencil and a right click: a learning modulator stops, otherwise "Learn" or "Clear & Learn".
    void OnLearnMenu(int32_t index);

    ZpButton* GetButton(int32_t index) const { return mButtons[index & 1]; }
    ZpCheckBox* GetCheckBox(int32_t index) const { return mChecks[index & 1]; }
    ZpButton* GetMenuButton(int32_t index) const { return mMenus[index & 1]; }

private:
    int32_t IndexOf(ZpObject* sender) const;
    void OnButtonClick(const ZpOnClickParams& params);
    void OnMenuClick(const ZpOnClickParams& params);
    void OnCheck(const ZpOnNotifyParams& params);

    ZpModulatorShellPlugin& mPlugin;
    ZpButton* mButtons[2] = {};
    ZpButton* mMenus[2] = {};
    ZpCheckBox* mChecks[2] = {};
};
