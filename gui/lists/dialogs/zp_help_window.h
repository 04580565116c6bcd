#pragma once
// Help: the viewer window that shows a styled text with an OK button, and the F1 help of a control
// assembled from the help records of the control and of the owners whose help it uses.

#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/window/zp_windows.h"

class ZpViewer;

class ZpViewerWindow : public ZpControl
{
public:
    // An empty title shows the translated "Information".
    ZpViewerWindow(ZpControl* owner, const ZpString& name, const ZpContent& content, const ZpString& title,
                   bool ordinaryWindow);
    ZpViewer* GetViewer() const { return mViewer; }
    const ZpOkCancelRow& GetRow() const { return mRow; }

private:
    ZpViewer* mViewer = nullptr;
    ZpOkCancelRow mRow;
};

// Shows content in a modal viewer window at least 400 wide; the placement is not remembered.
void ShowHelpWindow(const ZpContent& content, ZpControl* owner, const ZpString& title = ZpString());

// The help markup for a control (mode 0: F1 over it, 1: the window's help button); empty when
// there is nothing to show.
ZpString ZpBuildHelpMarkup(int32_t mode, ZpControl* control);

// The window manager with the dialogs: ShowHelp shows the markup of ZpBuildHelpMarkup, or in mode 1
// "Sorry, no help is defined for this control."; the edits' errors are shown in error boxes.
class ZpDialogWindows : public ZpWindows
{
public:
    ZpDialogWindows(ZpStyle* style, ZpWindowSystem* windowSystem);
    void ShowHelp(int32_t mode, ZpControl* control) override;
};

// The edits' error hook shows ShowErrorMessage with the default title (the other hooks stay), and
// the value controls' text entry asks with AskForText.
void ZpInstallDialogEditHooks();
