#pragma once
// The questions, messages and modal runs of the plug-in editor go through one replaceable object,
// so that every decision behind a window can be driven without a user (the tests put their own in
// place). The default shows the library's message boxes and runs windows modally.

#include "core/zp_string.h"

#include <cstdint>

class ZpAudioPlugin;
class ZpControl;
class ZpMenu;

class ZpEditorPrompts
{
public:
    virtual ~ZpEditorPrompts() = default;
    // True for Yes.
    virtual bool Ask(const ZpString& question, ZpControl* owner, bool yesIsDefault);
    virtual void Inform(const ZpString& text, ZpControl* owner);
    // False on Cancel; text holds the proposal and receives the answer.
    virtual bool AskText(const ZpString& prompt, ZpString& text, ZpControl* owner);
    virtual void Error(const ZpString& text, ZpControl* owner);
    // The window's modal result (1 for OK).
    virtual int32_t RunModal(ZpControl& window, ZpControl* owner);
    // The command id of the chosen entry, -1 when the menu was closed without a choice.
    virtual int32_t ChooseFromMenu(ZpMenu& menu, ZpControl* owner);
    // The chosen parameter index, -1 after Cancel.
    virtual int32_t SelectParameter(ZpAudioPlugin& plugin, ZpControl* owner, int32_t preselected);
};

// The prompts in force; null restores the default ones.
ZpEditorPrompts& ZpGetEditorPrompts();
void ZpSetEditorPrompts(ZpEditorPrompts* prompts);
