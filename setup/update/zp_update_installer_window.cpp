/*
 * Runs the update manager and the installer for a single package in one window with two pages.
 * Without a package, ShowModal starts the index thread, OnIndexReceived fills the lists, and the
 * checked entries are applied by the worker; with a package, the settings page only describes it
 * and the worker applies that one. ProcessingObserver turns the worker's callbacks into texts and
 * bars. The worker leaves its outcome in mFailed and mOutcome, and OnFinished reads them after
 * waiting for the thread. Both threads are set up in the constructor and stopped in the
 * destructor, before the data they use goes away.
 */
#include "setup/update/zp_update_installer_window.h"

#include "core/zp_datetime.h"
#include "core/zp_exception.h"
#include "core/zp_formatter.h"
#include "core/zp_path.h"
#include "core/zp_shell.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_progress_bar.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/zp_list_box.h"
#include "gui/window/layouts/zp_layout.h"
#include "gui/window/layouts/zp_layout_grid.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/zp_windows.h"
#include "setup/engine/zp_installation_log.h"
#include "setup/engine/zp_installed_definition.h"
#include "setup/engine/zp_setup_text.h"
#include "setup/update/zp_role_window.h"
#include "setup/wizard/zp_worker_messages.h"

#include <exception>
#include <memory>

namespace
{

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString(text));
}

// Throws when the entry has no "size". For entries from the index, RowMarkup makes that call
// first, inside the try block of OnIndexReceived, so a bad entry is reported before UpdateSummary
// adds up sizes.
int64_t SizeOf(const ZpXmlItem& entry)
{
    return entry.GetRequiredAttribute(ZpString("size")).ToInteger(10);
}

// Builds one table row: size and time on the left, name and description on the right. A missing
// "size", "time" or "name" throws, and OnIndexReceived then rejects the whole index.
ZpString RowMarkup(const ZpXmlItem& entry)
{
    ZpDateTime time;
    time.Parse(entry.GetRequiredAttribute(ZpString("time")));
    ZpString description = entry.GetValue();
    description.ReplaceChar(u'\n', ZpString());
    return ZpFormat(ZpString("<tr><td valign=center width=140><center>{0}<center><i>{1}</i></td><td><justify><b>{2}"
                             "</b></justify>{3}</td></tr>"),
                    ZpFormatSize(SizeOf(entry)), time.ToDisplayString(),
                    entry.GetRequiredAttribute(ZpString("name")), description);
}

// Both lists get the same ratio and the same minimum height, so neither is favoured when the page
// is resized. Only the check boxes differ.
ZpListBox* AddList(ZpControl* page, const char* name, bool checks)
{
    auto* list = new ZpListBox(page, ZpString(name));
    list->SetItemChecks(checks);
    list->SetItemHeight(0);
    list->SetMinimalClientSize(0, 150);
    list->SetLayoutRatio(100, 100);
    return list;
}

} // namespace

// The worker's texts and bars: the operation header and file info, the file bar for the download
// and the copying, the total bar over the entries.
class ProcessingObserver : public ZpUpdateRunObserver, public ZpFileOperationsProgress
{
public:
    explicit ProcessingObserver(ZpUpdateInstallerWindow& window)
        : mWindow(window)
    {
    }
    // The file bar starts again at 0 for each entry, while the total bar stays where it is until
    // the entry has been applied.
    void EntryStarted(const ZpXmlItem& entry) override
    {
        const ZpString name = entry.GetRequiredAttribute(ZpString("name"));
        mWindow.mOperation->SetContent(ZpRoleStyled(ZpFormat(Tr("<b>Installing {0}..."), name)));
        mWindow.mFileInfo->SetContent(ZpRoleText(ZpFormat(Tr("Downloading {0}..."), name)));
        mWindow.mFileBar->SetRange(0, 100, 0);
    }
    void Downloading(int64_t received, int64_t length) override
    {
        // Without a known length there is no fraction to show, so the bar is left alone. With
        // length 2000 and received 500 it stands at a quarter.
        if (length > 0)
            mWindow.mFileBar->SetRange(0, double(length), double(received));
    }
    void EntryApplied(const ZpXmlItem& entry, bool restart) override
    {
        // ProcessAll sets the range to the number of entries, so one step is one entry: after the
        // first of three the bar stands at a third.
        mWindow.mTotalBar->AddValue(1);
        const ZpString info = entry.GetAttribute(ZpString("showinfo"), ZpString());
        // This code runs on the worker, so the message goes through the helper, which gets both
        // the window and the thread, and not through a direct dialog call.
        if (!info.IsEmpty())
            ZpShowMessageFromWorker(ZpWorkerMessage::kInformation, info, &mWindow, &mWindow.mWorker);
        // Asks the user to run the installer again, which fits only the update manager; a single
        // package has no later entries to return for.
        if (restart && mWindow.mPackageItem == nullptr)
            ZpShowMessageFromWorker(ZpWorkerMessage::kInformation,
                                    Tr("The update requires the installer to exit. Please run the update installer "
                                       "again later."),
                                    &mWindow, &mWindow.mWorker);
        // A program of the installation itself, named by the signed index: never a path out of it.
        const ZpString program = entry.GetAttribute(ZpString("execute"), ZpString());
        // A name that fails the test is skipped without a message. The total bar has already moved
        // by then, so the entry still counts as done on screen.
        if (!program.IsEmpty() && ZpIsSafeRelativeName(program))
            ZpExecute(ZpJoinPath(mWindow.mMainPath, program), nullptr, mWindow.mMainPath, !restart);
    }
    void SetFile(const ZpString& text) override { mWindow.mFileInfo->SetContent(ZpRoleText(text)); }
    void SetFileProgress(double minimum, double maximum, double value) override
    {
        // Shares the bar with Downloading, so the same bar first follows the transfer and then the
        // file operations, each with its own range.
        mWindow.mFileBar->SetRange(minimum, maximum, value);
    }

private:
    ZpUpdateInstallerWindow& mWindow;
};

// A null package selects the update manager, anything else the package installer, and later
// methods test mPackageItem to tell the two apart. The pointers are kept as they are and not
// owned, so package and stream must outlive the window.
ZpUpdateInstallerWindow::ZpUpdateInstallerWindow(const ZpString& folder, ZpXmlItem* package, ZpStream* packageStream)
    : ZpControl(nullptr, ZpString("updateinstaller"))
    , mPackageItem(package)
    , mPackageStream(packageStream)
{
    // An unreadable log and a log without "mainpath" end in the same message. It is thrown from
    // the constructor, so the caller never gets a window without a log.
    try
    {
        mLog.LoadFromFile(ZpInstallationLogPath(folder));
        mMainPath = mLog.GetRequiredAttribute(ZpString("mainpath"));
    }
    catch (const ZpException&)
    {
        throw ZpException(ZpString(),
                          Tr("Software definition file has not been found. Please reinstall the application."), 0);
    }
    // The folder, the server and the publisher's key are the installation's own (its installed
    // program's definition and its registry entry); a log that names others is damaged.
    ZpTrustedInstallation trusted = ZpLoadTrustedInstallation(
        folder, mLog,
        "The installation log is damaged and cannot be used for updates ({0}). Nothing has been installed.");
    // Replaces the path read from the log a few lines above; the worker installs into this folder
    // and starts programs from it.
    mMainPath = trusted.mainFolder;
    // Guards mDefinition, which is dereferenced only when this flag is true.
    mHasDefinition = trusted.hasDefinition;
    mDefinition = std::move(trusted.definition);
    CreateWindow(nullptr, Tr("Update installer"), true, ZpPoint{0, 0}, ZpSize{640, 520});
    SetCaptionButtons(0);
    SetFlag(kAutoSaveState, false);
    SetFlag(kCloseOnEscape, false);
    SetMinimalClientSize(400, 0);

    ZpAddRoleHeader(this, mLog.GetRequiredAttribute(ZpString("name")) + Tr(" update manager"));
    new ZpLayoutOccupyBorder(this, 10, 10, 10, 10);
    const std::vector<ZpButton*> buttons = ZpAddRoleButtons<ZpUpdateInstallerWindow>(
        this, this,
        {{"Process", package != nullptr ? Tr("Install") : Tr("Download and install"), &ZpUpdateInstallerWindow::OnProcess},
         {"Exit", Tr("Exit"), &ZpUpdateInstallerWindow::OnExit}});
    // The indices follow the order of the list above, so inserting a button before these two means
    // changing them.
    mProcess = buttons[0];
    mExit = buttons[1];
    mProcess->SetDefault();
    new ZpLayoutOccupyBorder(this, 0, 0, 0, 10);

    auto* pages = new ZpLayoutSwitch(this);
    mSettings = new ZpContainer(this, ZpString("settings"));
    mSettings->SetMinimalClientSize(600, 200);
    mSettings->SetLayoutRatio(100, 100);
    mProcessing = new ZpContainer(this, ZpString("processing"));
    mProcessing->SetLayoutRatio(100, 100);
    pages->AddControl(mSettings);
    pages->AddControl(mProcessing);
    // The buttons have to exist by now, because BuildSettingsPage disables mProcess in update
    // manager mode.
    BuildSettingsPage(mSettings);
    BuildProcessingPage(mProcessing);
    ShowPage(mSettings);

    // The window pointers and handlers are in place before either thread can start: the index
    // thread starts in ShowModal, the worker in OnProcess.
    mIndexThread.mWindow = this;
    mIndexThread.SetNotifyProcessor(ZpGetWindows());
    mIndexThread.mOnThreadNotify.Connect(this, &ZpUpdateInstallerWindow::OnIndexReceived);
    mWorker.mWindow = this;
    mWorker.SetNotifyProcessor(ZpGetWindows());
    mWorker.mOnThreadNotify.Connect(this, &ZpUpdateInstallerWindow::OnFinished);
}

ZpUpdateInstallerWindow::~ZpUpdateInstallerWindow()
{
    // A request under way ends at once: the window does not wait for its time-out.
    mCancelTransfers = true;
    // Disconnected before the stops, so a thread that ends during destruction does not call back
    // into the window. Stopping here, and not later with the members, keeps the log, lists and
    // controls alive until both threads are done.
    mIndexThread.mOnThreadNotify.Disconnect(this);
    mWorker.mOnThreadNotify.Disconnect(this);
    mIndexThread.Stop();
    mWorker.Stop();
}

void ZpUpdateInstallerWindow::BuildSettingsPage(ZpContainer* page)
{
    // Package mode returns early, which leaves mSummary and both list pointers null and mProcess
    // enabled. Code shared by the two modes must allow for that, as MarkedEntries does with
    // mPackagesList.
    if (mPackageItem != nullptr)
    {
        const ZpString heading = ZpIsAddOnPackage(*mPackageItem)
                                     ? Tr("<justify>You are going to install a package with following information:<p><p>")
                                     : Tr("<justify>You are going to install an update with following information:<p><p>");
        auto* info = new ZpStaticMultiLine(page, ZpString("info"));
        info->SetContent(ZpRoleStyled(heading + ZpFormat(ZpString("<b>{0}</b><p><p>{1}"),
                                                         mPackageItem->GetAttribute(ZpString("name"), ZpString()),
                                                         mPackageItem->GetValue())));
        info->SetMinimalClientSize(600, 0);
        info->SetLayoutRatio(100, 100);
        page->SetClientLayoutControl(info);
        return;
    }
    // The summary along the bottom, its height following its wrapped table.
    auto* summaryBox = new ZpContainer(page, ZpString("summary"));
    // Two lines in each column of its table (the table's cells measure one).
    summaryBox->SetMinimalClientSize(0, 36);
    summaryBox->SetLayoutRatio(100, 0);
    (new ZpLayoutBottom(page))->AddControl(summaryBox);
    mSummary = new ZpStaticMultiLine(summaryBox, ZpString("info"));
    summaryBox->SetClientLayoutControl(mSummary);
    mSummary->SetContent(ZpRoleText(Tr("Searching for updates...")));
    auto* column = new ZpLayoutVertical(page);
    auto caption = [&](const char* name, const char* text) {
        auto* label = new ZpStatic(page, ZpString(name), ZpRoleText(Tr(text)), true);
        label->SetLayoutRatio(100, 0);
        column->AddControl(label);
    };
    caption("updatescaption", "Available updates");
    // This list has no check boxes, since every available update is installed; only packages are a
    // choice.
    mUpdatesList = AddList(page, "UpdatesListBox", false);
    column->AddControl(mUpdatesList);
    auto* spacer = new ZpContainer(page, ZpString("spacer"));
    spacer->SetMinimalClientSize(8, 8);
    spacer->SetLayoutRatio(0, 0);
    column->AddControl(spacer);
    caption("packagescaption", "Available packages");
    mPackagesList = AddList(page, "PackagesListBox", true);
    mPackagesList->GetItemCheckEvent().Connect(this, &ZpUpdateInstallerWindow::OnPackageChecked);
    column->AddControl(mPackagesList);
    // There is nothing to install before the index arrives. UpdateSummary enables the button once
    // at least one entry is marked.
    mProcess->SetEnabled(false);
}

void ZpUpdateInstallerWindow::BuildProcessingPage(ZpContainer* page)
{
    mOperation = new ZpStaticMultiLine(page, ZpString("info"));
    mOperation->SetContent(ZpRoleText(Tr("Processing files...")));
    mOperation->SetFont(1);
    mOperation->SetLayoutRatio(100, 0);
    (new ZpLayoutTop(page))->AddControl(mOperation);
    new ZpLayoutOccupyBorder(page, 0, 10, 0, 0);
    auto* grid = new ZpLayoutGrid(page, 2, 0);
    // Adds two cells, label and control, which make one line of the two column grid. The label's
    // name comes from the control's, so "totalprogress" gets "totalprogresslabel". The control
    // takes the full width ratio and keeps its vertical one.
    auto row = [&](const ZpString& label, ZpControl* control) {
        grid->AddControlDefault(new ZpStatic(page, control->GetName() + ZpString("label"), ZpRoleText(label), false));
        control->SetLayoutRatio(100, control->GetLayoutRatioY());
        grid->AddControlDefault(control);
    };
    mTotalBar = new ZpProgressBar(page, ZpString("totalprogress"), 0, 100);
    row(Tr("Total progress"), mTotalBar);
    mFileInfo = new ZpStatic(page, ZpString("fileinfo"), ZpRoleText(Tr("Processing files...")), true);
    // The empty label fills the first column, so the file info lines up with the bars in the
    // second.
    row(ZpString(), mFileInfo);
    mFileBar = new ZpProgressBar(page, ZpString("opprogress"), 0, 100);
    row(Tr("File progress"), mFileBar);
}

// Shows the given page and hides the other, then lays the window out again, as the visible page
// has changed.
void ZpUpdateInstallerWindow::ShowPage(ZpContainer* page)
{
    mSettings->SetVisible(page == mSettings);
    mProcessing->SetVisible(page == mProcessing);
    Relayout();
}

int32_t ZpUpdateInstallerWindow::ShowModal(ZpControl* owner)
{
    // A package needs no index. The thread test prevents a second start while an index request
    // still has its thread.
    if (mPackageItem == nullptr && !mIndexThread.HasSystemThread())
    {
        try
        {
            // The installed definition is preferred as the source of the server, and the log
            // serves only when there is none.
            mServer = ZpGetUpdateServer(mHasDefinition ? *mDefinition : mLog);
            // Hands out the address of the member, so setting the flag in the destructor reaches a
            // request already running. It has to be stored before the thread starts.
            mServer.cancel = &mCancelTransfers;
            mHasServer = true;
        }
        catch (const ZpException& error)
        {
            ShowErrorMessage(ZpContent(error.GetMessage()), nullptr, ZpString());
            // Returns the same value as a normal exit, without entering the modal loop, because no
            // update could be listed.
            return 1;
        }
        mIndexThread.Start();
    }
    return ZpControl::ShowModal(owner);
}

int32_t ZpUpdateInstallerWindow::IndexThread::Thread()
{
    // Cleared first, since OnIndexReceived takes an empty text as success. Exceptions are turned
    // into text here, as the dialog for them belongs to the window's side.
    mError = ZpString();
    try
    {
        ZpUpdateInstallerWindow& window = *mWindow;
        // An installation whose program carries no definition has no key to verify with.
        const ZpString key = window.mHasDefinition ? ZpUpdatePublicKey(*window.mDefinition) : ZpString();
        ZpRequestUpdateIndex(window.mServer, key, window.mIndex);
    }
    catch (const ZpException& error)
    {
        mError = error.GetMessage();
    }
    catch (const std::exception& error)
    {
        mError = ZpString::FromUTF8(error.what());
    }
    // A stop without an exception would otherwise look like success, and the index would be used
    // although the request was broken off.
    if (mError.IsEmpty() && IsStopRequested())
        mError = Tr("Processing has been cancelled.");
    return 0;
}

void ZpUpdateInstallerWindow::OnIndexReceived(const ZpOnThreadNotifyParams&)
{
    // The thread must have ended before its mError and the window's mIndex are read, because it
    // writes both without a lock.
    mIndexThread.Wait(-1);
    ZpString error = mIndexThread.mError;
    if (error.IsEmpty())
    {
        try
        {
            // The two vectors hold pointers, not copies, so the entries they refer to must stay in
            // place until the worker is done with them.
            ZpSelectUpdateEntries(mIndex, mLog, mUpdates, mPackages);
            for (ZpXmlItem* entry : mUpdates)
                mUpdatesList->AddItem(new ZpListBoxItem(ZpRoleStyled(RowMarkup(*entry))));
            for (ZpXmlItem* entry : mPackages)
            {
                auto* item = new ZpListBoxItem(ZpRoleStyled(RowMarkup(*entry)));
                item->mFlags = kZpItemEnabled | kZpItemHasCheckBox;
                // Items are added in the order of mPackages, so item i belongs to mPackages[i].
                // MarkedEntries depends on this; sorting the list alone would install the wrong
                // packages.
                mPackagesList->AddItem(item);
            }
        }
        catch (const ZpException& e)
        {
            error = e.GetMessage();
        }
    }
    if (!error.IsEmpty())
    {
        // A bad entry can throw when part of the lists is already filled. Clearing the vectors
        // leaves nothing half-read to be processed.
        mUpdates.clear();
        mPackages.clear();
        ShowErrorMessage(ZpContent(error), this, ZpString());
        EndModal(1);
        return;
    }
    if (mUpdates.empty() && mPackages.empty())
    {
        ShowInformationMessage(ZpContent(Tr("No updates or packages are available at the moment.")), this,
                               ZpString());
        EndModal(1);
        return;
    }
    UpdateSummary();
}

// Returns all updates first and then the checked packages in list order. UpdateSummary relies on
// this split, and in package mode the result is empty.
std::vector<ZpXmlItem*> ZpUpdateInstallerWindow::MarkedEntries()
{
    std::vector<ZpXmlItem*> marked = mUpdates;
    if (mPackagesList != nullptr)
        for (size_t i = 0; i < mPackages.size(); ++i)
            if (ZpListBoxItem* item = mPackagesList->GetItem(int32_t(i)); item != nullptr && (item->mFlags & kZpItemCheckMask) != 0)
                marked.push_back(mPackages[i]);
    return marked;
}

void ZpUpdateInstallerWindow::UpdateSummary()
{
    int64_t updatesSize = 0;
    for (ZpXmlItem* entry : mUpdates)
        updatesSize += SizeOf(*entry);
    int64_t packagesSize = 0;
    int32_t markedPackages = 0;
    const std::vector<ZpXmlItem*> marked = MarkedEntries();
    // Starts behind the updates to reach the packages. With updates of 100 and 50 bytes and one of
    // three packages checked, 30 bytes long, marked has 3 entries, the loop visits index 2 only,
    // and the summary shows 1 of 3 packages and 180 bytes to download.
    for (size_t i = mUpdates.size(); i < marked.size(); ++i)
    {
        ++markedPackages;
        packagesSize += SizeOf(*marked[i]);
    }
    mEntriesToProcess = int32_t(marked.size());
    // Turned off again when there are no updates and the last checked package is unchecked.
    mProcess->SetEnabled(mEntriesToProcess > 0);
    mSummary->SetContent(ZpRoleStyled(
        ZpFormat(Tr("<tr><td><p>Number of updates: {0}<p>Size: {1}</td><td><p>Number of packages: {2} of {3}<p>Size: "
                    "{4}</td><td valign=center><p><b>To download: <cred>{5}</cred></b>"),
                 int32_t(mUpdates.size()), ZpFormatSize(updatesSize), markedPackages, int32_t(mPackages.size()),
                 ZpFormatSize(packagesSize), ZpFormatSize(updatesSize + packagesSize))));
}

void ZpUpdateInstallerWindow::OnPackageChecked(const ZpOnItemParams<ZpListBoxItem*>&)
{
    UpdateSummary();
}

bool ZpUpdateInstallerWindow::IsProcessing()
{
    return mWorker.HasSystemThread();
}

void ZpUpdateInstallerWindow::OnProcess(const ZpOnClickParams&)
{
    // A second start would run two installations on the same log and folder.
    if (mWorker.HasSystemThread())
        return;
    // Hiding the settings page also keeps the check boxes from changing while the worker reads
    // them.
    ShowPage(mProcessing);
    mProcess->SetEnabled(false);
    // A package installation cannot be abandoned half-way.
    if (mPackageItem != nullptr)
        mExit->SetEnabled(false);
    mWorker.Start();
}

void ZpUpdateInstallerWindow::OnExit(const ZpOnClickParams&)
{
    if (mWorker.HasSystemThread())
    {
        if (!AskQuestion(ZpContent(Tr("Are you sure you want to terminate the installation?")), this, false,
                         ZpString()))
            return;
        // Only asks for a stop: ZpApplyUpdates polls the request through the function passed in
        // ProcessAll. The window stays open, and OnFinished closes it when the worker has ended.
        mWorker.RequestStop();
        ShowInformationMessage(ZpContent(Tr("Program will terminate as soon as current update is installed.")), this,
                               ZpString());
        return;
    }
    if (AskQuestion(ZpContent(Tr("Are you sure you want to close the application?")), this, false, ZpString()))
        EndModal(1);
}

// Runs on the worker thread and shows no final message itself; OnFinished does that from mFailed
// and mOutcome.
void ZpUpdateInstallerWindow::ProcessAll()
{
    ProcessingObserver observer(*this);
    if (mPackageItem != nullptr)
    {
        mTotalBar->SetRange(0, 1, 0);
        try
        {
            observer.EntryStarted(*mPackageItem);
            const bool restart = ZpApplyUpdatePackage(mLog, mMainPath, *mPackageItem, *mPackageStream, mEngine,
                                                      &observer);
            // Set before EntryApplied, which can still throw after the files are in place. In that
            // case the user sees an error, but ZpRunPackageInstaller returns true, since the
            // package was applied.
            mPackageApplied = true;
            observer.EntryApplied(*mPackageItem, restart);
            mOutcome = Tr("Updates has been successfuly installed.");
        }
        catch (const ZpException& error)
        {
            mFailed = true;
            mOutcome = error.GetMessage();
        }
        catch (const std::exception& error)
        {
            mFailed = true;
            mOutcome = ZpString::FromUTF8(error.what());
        }
        return;
    }
    // The list boxes stay as they were while the worker runs (the settings page is hidden).
    const std::vector<ZpXmlItem*> entries = MarkedEntries();
    mTotalBar->SetRange(0, double(entries.size()), 0);
    // The observer is passed twice because it implements two interfaces, one for the run over the
    // entries and one for the file operations.
    const ZpUpdateRunResult result = ZpApplyUpdates(
        mLog, mMainPath, mServer, entries, [this] { return mWorker.IsStopRequested(); }, mEngine, &observer, &observer);
    // An empty error text means the run did not fail. mOutcome is filled in either case, as
    // OnFinished always shows it.
    mFailed = !result.error.IsEmpty();
    mOutcome = ZpUpdateRunMessage(result);
}

int32_t ZpUpdateInstallerWindow::ProcessingThread::Thread()
{
    mWindow->ProcessAll();
    return 0;
}

void ZpUpdateInstallerWindow::OnFinished(const ZpOnThreadNotifyParams&)
{
    // Makes sure the worker has ended, so mFailed and mOutcome are final when they are read.
    mWorker.Wait(-1);
    if (mFailed)
        ShowErrorMessage(ZpContent(mOutcome), this, ZpString());
    else
        ShowInformationMessage(ZpContent(mOutcome), this, ZpString());
    EndModal(1);
}

void ZpRunUpdateManager(const ZpString& folder)
{
    // The null package selects the update manager. Exceptions from the constructor, such as a
    // missing log, pass on to the caller.
    std::unique_ptr<ZpUpdateInstallerWindow> window(new ZpUpdateInstallerWindow(folder, nullptr, nullptr));
    window->ShowModal(nullptr);
}

bool ZpRunPackageInstaller(const ZpString& folder, ZpXmlItem& package, ZpStream& stream)
{
    // The window keeps the addresses of package and stream, which works because it is destroyed
    // before this function returns.
    std::unique_ptr<ZpUpdateInstallerWindow> window(new ZpUpdateInstallerWindow(folder, &package, &stream));
    window->ShowModal(nullptr);
    // True only if the package was applied; leaving with Exit beforehand or a failed installation
    // gives false.
    return window->IsPackageApplied();
}
