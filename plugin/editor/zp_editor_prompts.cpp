/*
 * Forwards the editor's questions, messages, modal runs and menu choices to the library's dialogs
 * through the virtual methods of one object. ZpGetEditorPrompts looks that object up on each call,
 * so a replacement set with ZpSetEditorPrompts takes effect from the next lookup.
 */
#include "plugin/editor/zp_editor_prompts.h"

#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/menus/zp_menu.h"
#include "plugin/framework/zp_framework_helpers.h"

namespace {

ZpEditorPrompts gDefaultPrompts;
ZpEditorPrompts* gPrompts = nullptr;

} // namespace

bool ZpEditorPrompts::Ask(const ZpString& question, ZpControl* owner, bool yesIsDefault)
{
    return AskQuestion(ZpContent(question), owner, yesIsDefault);
}

void ZpEditorPrompts::Inform(const ZpString& text, ZpControl* owner)
{
    ShowInformationMessage(ZpContent(text), owner);
}

bool ZpEditorPrompts::AskText(const ZpString& prompt, ZpString& text, ZpControl* owner)
{
    return AskForText(ZpContent(prompt), text, true, owner);
}

void ZpEditorPrompts::Error(const ZpString& text, ZpControl* owner)
{
    ShowErrorMessage(ZpContent(text), owner);
}

int32_t ZpEditorPrompts::RunModal(ZpControl& window, ZpControl* owner)
{
    return window.ShowModal(owner);
}

int32_t ZpEditorPrompts::ChooseFromMenu(ZpMenu& menu, ZpControl* owner)
{
    if (menu.ShowModal(owner) != 1)
        return -1;
    return menu.GetResultId();
}

int32_t ZpEditorPrompts::SelectParameter(ZpAudioPlugin& plugin, ZpControl* owner, int32_t preselected)
{
    return ZpSelectParameter(plugin, owner, preselected);
}

ZpEditorPrompts& ZpGetEditorPrompts()
{
    return gPrompts != nullptr ? *gPrompts : gDefaultPrompts;
}

// Only the pointer is kept: a replacement has to live until null or another object is set in its
// place.
void ZpSetEditorPrompts(ZpEditorPrompts* prompts)
{
    gPrompts = prompts;
}
