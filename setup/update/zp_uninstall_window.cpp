/*
 * Shows the uninstall dialog and carries out the removal on a worker thread, with an optional
 * feedback note sent by a second thread. The constructor loads the installation log and builds the
 * controls; OnUninstall collects the reasons, starts the threads and locks the buttons. The
 * removal thread stores its outcome in mResult, and its notification brings control to OnFinished,
 * which reports it and ends the modal loop. The note thread works on its own copies and its result
 * is never reported. Update and Cancel end the modal loop without removing anything.
 */
#include "setup/update/zp_uninstall_window.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_formatter.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_progress_bar.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/window/layouts/zp_layout.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/zp_windows.h"
#include "setup/engine/zp_file_operations.h"
#include "setup/engine/zp_installation_log.h"
#include "setup/engine/zp_path_macros.h"
#include "setup/update/zp_role_window.h"

#include <exception>

namespace
{

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString(text));
}

// The removal's progress on the window's info text and bar (written from the uninstall thread).
class BarProgress : public ZpFileOperationsProgress
{
public:
    BarProgress(ZpStatic* info, ZpProgressBar* bar)
        : mInfo(info)
        , mBar(bar)
    {
    }
    void SetAction(const ZpString& text) override { mInfo->SetContent(ZpRoleText(text)); }
    void SetTotal(double minimum, double maximum, double value) override { mBar->SetRange(minimum, maximum, value); }

private:
    ZpStatic* mInfo;
    ZpProgressBar* mBar;
};

// The menus and desktop of the installation's rights.
ZpUninstallFolders FoldersFor(bool administrator)
{
    ZpUninstallFolders folders;
    folders.programsMenu = ZpGetSystemPath(administrator ? kZpCommonPrograms : kZpUserPrograms);
    folders.startMenu = ZpGetSystemPath(administrator ? kZpCommonStartMenu : kZpUserStartMenu);
    folders.desktop = ZpGetSystemPath(administrator ? kZpCommonDesktop : kZpUserDesktop);
    return folders;
}

} // namespace

ZpUninstallWindow::ZpUninstallWindow(ZpControl* owner, const ZpString& folder)
    : ZpControl(nullptr, ZpString("uninstaller"))
    , mFolder(folder)
{
    try
    {
        // On failure the constructor returns before CreateWindow, with mLoaded still false and the
        // control pointers still null. ShowModal tests mLoaded for that reason.
        mLog.LoadFromFile(ZpInstallationLogPath(folder));
    }
    catch (const ZpException&)
    {
        ShowErrorMessage(ZpContent(Tr("Sorry. The software definition file has not been found.")), nullptr,
                         ZpString());
        return;
    }
    // These reads stand outside the try block, so a missing attribute leaves the constructor as an
    // exception. mLoaded is set only once both values are there.
    mProductName = mLog.GetRequiredAttribute(ZpString("name"));
    mMainFolder = mLog.GetRequiredAttribute(ZpString("mainpath"));
    mLoaded = true;

    CreateWindow(owner, Tr("Uninstaller"), true, ZpPoint{0, 0}, ZpSize{520, 560});
    SetCaptionButtons(0);
    SetFlag(kAutoSaveState, false);
    // Cancel leaves; a removal under way is never left half-way by Escape.
    SetFlag(kCloseOnEscape, false);
    SetMinimalClientSize(400, 0);

    ZpAddRoleHeader(this, mProductName + Tr(" uninstaller"));
    new ZpLayoutOccupyBorder(this, 10, 10, 10, 10);
    mButtons = ZpAddRoleButtons<ZpUninstallWindow>(this, this,
                                                   {{"Uninstall", Tr("Uninstall"), &ZpUninstallWindow::OnUninstall},
                                                    {"Update", Tr("Update"), &ZpUninstallWindow::OnUpdate},
                                                    {"Cancel", Tr("Cancel"), &ZpUninstallWindow::OnCancel}});
    new ZpLayoutOccupyBorder(this, 0, 0, 0, 10);

    // Puts a control below those stacked before it, so the order of the calls is the order on
    // screen. A gap of 0 adds no border, which keeps neighbouring check boxes together.
    auto stack = [this](ZpControl* control, int32_t gap) {
        control->SetLayoutRatio(100, 0);
        (new ZpLayoutTop(this))->AddControl(control);
        if (gap > 0)
            new ZpLayoutOccupyBorder(this, 0, gap, 0, 0);
    };
    auto* top = new ZpStatic(this, ZpString("top"),
                             ZpRoleText(ZpFormat(Tr("Are you sure you want to uninstall {0}?"), mProductName)), false);
    top->SetFont(4);
    top->SetMinimalClientSize(500, 0);
    stack(top, 10);
    stack(new ZpStaticMultiLine(
              this, ZpString("top2"),
              Tr("If you are certain you want to remove the software from your computer, please help us improve it "
                 "by selecting the reasons you are doing so. We would appreciate any information that would help us "
                 "make our software better. Thank you!"),
              8),
          10);
    for (int32_t i = 0; i < kZpUninstallReasonCount; ++i)
    {
        auto* box = new ZpCheckBox(this, ZpString("option") + ZpString::FromInteger(i),
                                   ZpRoleStyled(Tr(kZpUninstallReasons[i])));
        // The position in mReasons is also the index into kZpUninstallReasons and the bit number
        // OnUninstall uses, so the boxes must be added in table order.
        mReasons.push_back(box);
        // Only the last box gets the gap of 10, which sets the group apart from the comment field.
        stack(box, i + 1 == kZpUninstallReasonCount ? 10 : 0);
    }
    mDetails = new ZpMultiLineEdit(this, ZpString("details"));
    mDetails->SetCaption(Tr("Comments"), 2);
    mDetails->SetMinimalClientSize(0, 64);
    stack(mDetails, 10);
    mInfo = new ZpStatic(this, ZpString("info"), ZpRoleText(Tr("Preparing...")), false);
    stack(mInfo, 10);
    mProgress = new ZpProgressBar(this, ZpString("progress"), 0, 100);
    stack(mProgress, 10);
    // The first button is Uninstall, following the order of the list passed to ZpAddRoleButtons.
    mButtons.front()->SetFocus();

    // Connected before any Start, so the end of the removal cannot be missed. Without this
    // notification the dialog would stay open with its buttons disabled.
    mThread.SetNotifyProcessor(ZpGetWindows());
    mThread.mOnThreadNotify.Connect(this, &ZpUninstallWindow::OnFinished);
}

ZpUninstallWindow::~ZpUninstallWindow()
{
    // Disconnecting comes first so that no notification reaches a window being destroyed. The
    // threads are then stopped while the log, the controls and the result they use still exist.
    mThread.mOnThreadNotify.Disconnect(this);
    mThread.Stop();
    mNoteThread.Stop();
}

int32_t ZpUninstallWindow::ShowModal(ZpControl* owner)
{
    if (!mLoaded)
        return kFinished;
    return ZpControl::ShowModal(owner);
}

void ZpUninstallWindow::WaitForNote()
{
    mNoteThread.Wait(-1);
}

void ZpUninstallWindow::OnUninstall(const ZpOnClickParams&)
{
    // Bit i stands for reason i: with boxes 0 and 2 checked the mask is 1 | 4 = 5. The 32 bit mask
    // sets the limit for the number of reasons.
    uint32_t checked = 0;
    for (size_t i = 0; i < mReasons.size(); ++i)
        if (mReasons[i]->GetState() != 0)
            checked |= 1u << i;
    // A reason is asked for, not required: without one no note goes.
    mNote = ZpUninstallNoteMessage(checked, mDetails->GetText());
    // The thread is not started while it already has a system thread. Its fields are filled before
    // Start, so it reads its own data and not the window's.
    if (!mNote.IsEmpty() && !mNoteThread.HasSystemThread())
    {
        mNoteThread.mSite = ZpGetUninstallNoteSite();
        mNoteThread.mProduct = mProductName;
        mNoteThread.mMessage = mNote;
        mNoteThread.Start();
    }
    // Update and Cancel are disabled as well, since either would end the modal loop while files
    // are being removed.
    for (ZpButton* button : mButtons)
        button->SetEnabled(false);
    // Must be set before Start, because Thread dereferences it at once.
    mThread.mWindow = this;
    mThread.Start();
}

void ZpUninstallWindow::OnUpdate(const ZpOnClickParams&)
{
    // The modal loop's end hides the window before the caller opens the update manager.
    mUpdateChosen = true;
    // The result is the same as after an uninstallation; only mUpdateChosen tells the caller which
    // of the two happened.
    EndModal(kFinished);
}

void ZpUninstallWindow::OnCancel(const ZpOnClickParams&)
{
    EndModal(kCancelled);
}

void ZpUninstallWindow::OnFinished(const ZpOnThreadNotifyParams&)
{
    // Waits for the thread to end before mResult is read, as that thread writes it without a lock.
    mThread.Wait(-1);
    // A range of 0 to 1 with value 1 fills the bar, whatever the outcome was.
    mProgress->SetRange(0, 1, 1);
    // There are three outcomes: not completed gives an error, completed with no failures and
    // nothing kept gives plain text, and completed with leftovers gives styled text. For example,
    // failures = 0 and kept = 2 takes the styled branch.
    if (!mResult.completed)
    {
        // Whatever ended the removal early is told as it is: never as a completed uninstallation.
        ZpString message = Tr("The uninstallation has failed.");
        if (!mResult.error.IsEmpty())
            message = message + ZpString("\n\n") + mResult.error;
        ShowErrorMessage(ZpContent(message), this, ZpString());
    }
    else if (mResult.failures < 1 && mResult.kept < 1)
        ShowInformationMessage(ZpContent(ZpUninstallCompletionText(mResult)), this, ZpString());
    else
        ShowInformationMessage(ZpRoleStyled(ZpUninstallCompletionText(mResult)), this, ZpString());
    // A failed removal also ends with kFinished, so a caller that needs to know the difference
    // must look at GetResult.
    EndModal(kFinished);
}

int32_t ZpUninstallWindow::UninstallThread::Thread()
{
    ZpUninstallWindow& window = *mWindow;
    ZpUninstallResult result;
    try
    {
        window.mInfo->SetContent(ZpRoleText(Tr("Removing files...")));
        // A log without "adminrights" counts as an administrator installation, because the default
        // is "1". Only a value that converts to 0 selects the user's own menus and desktop.
        const bool administrator = window.mLog.GetAttribute(ZpString("adminrights"), ZpString("1")).ToInteger(10) != 0;
        ZpPathMacros macros;
        macros.CreatePathMacros(false);
        BarProgress progress(window.mInfo, window.mProgress);
        // The folders come from the installed program's definition and the registry entry; a log
        // that disagrees with them removes nothing.
        result = ZpUninstallTrusted(window.mLog, window.mFolder, macros, FoldersFor(administrator), &progress);
        window.mInfo->SetContent(ZpRoleText(result.completed ? Tr("Done.") : Tr("The uninstallation has failed.")));
    }
    catch (const ZpException& error)
    {
        // Nothing is shown from this thread; the text travels in the result and OnFinished
        // displays it.
        result.completed = false;
        result.error = error.GetMessage();
    }
    catch (const std::exception& error)
    {
        result.completed = false;
        result.error = ZpString::FromUTF8(error.what());
    }
    // Reached after success and after each handled exception, so OnFinished finds a result from
    // this run and not the initial one. The thread's return value of 0 says nothing about success.
    window.mResult = result;
    return 0;
}

int32_t ZpUninstallWindow::NoteThread::Thread()
{
    // A note that cannot be sent (no connection, an error page) is lost; the removal goes on.
    try
    {
        ZpSendUninstallNote(mSite, mProduct, mMessage);
    }
    catch (const ZpException&)
    {
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
