#pragma once
// The update manager of an installed bundle. In update-manager mode it asks the update server for
// its signed index on a thread of its own (the window stays responsive), lists the updates newer
// than the installation and the add-on packages not yet installed, and downloads, verifies and
// applies them one after the other on its worker. In package-installer mode it applies the one
// package it was given (the running program's own payload).
#include "core/zp_thread.h"
#include "gui/window/zp_control.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"
#include "setup/engine/zp_file_operations.h"
#include "setup/engine/zp_update_manager.h"
#include "setup/engine/zp_update_protocol.h"

#include <atomic>
#include <memory>
#include <vector>

class ZpButton;
class ZpContainer;
class ZpListBox;
class ZpListBoxItem;
class ZpProgressBar;
class ZpStatic;
class ZpStaticMultiLine;

class ZpUpdateInstallerWindow : public ZpControl
{
public:
    // Loads folder/setup.state; throws "Software definition file has not been found. Please
    // reinstall the application." when it cannot be read or has no "mainpath". package: the entry
    // of package-installer mode with its archive stream (not owned); null: update-manager mode.
    ZpUpdateInstallerWindow(const ZpString& folder, ZpXmlItem* package, ZpStream* packageStream);
    ~ZpUpdateInstallerWindow() override;

    // Update-manager mode starts the index request as the window opens.
    int32_t ShowModal(ZpControl* owner) override;

    void UpdateSummary();
    void OnProcess(const ZpOnClickParams& params);
    void OnExit(const ZpOnClickParams& params);
    void OnIndexReceived(const ZpOnThreadNotifyParams& params);
    void OnFinished(const ZpOnThreadNotifyParams& params);
    void OnPackageChecked(const ZpOnItemParams<ZpListBoxItem*>& params);

    const std::vector<ZpXmlItem*>& GetUpdates() const { return mUpdates; }
    const std::vector<ZpXmlItem*>& GetPackages() const { return mPackages; }
    int32_t GetEntriesToProcess() const { return mEntriesToProcess; }
    // What the run ended with (an error, "terminated: i of n", or success).
    const ZpString& GetOutcome() const { return mOutcome; }
    // Package-installer mode: the package has been applied.
    bool IsPackageApplied() const { return mPackageApplied; }
    bool IsProcessing();

private:
    class IndexThread : public ZpThread
    {
    public:
        ~IndexThread() override { Stop(); }
        ZpUpdateInstallerWindow* mWindow = nullptr;
        ZpString mError;

    protected:
        int32_t Thread() override;
    };
    class ProcessingThread : public ZpThread
    {
    public:
        ~ProcessingThread() override { Stop(); }
        ZpUpdateInstallerWindow* mWindow = nullptr;

    protected:
        int32_t Thread() override;
    };
    friend class ProcessingObserver;

    void BuildSettingsPage(ZpContainer* page);
    void BuildProcessingPage(ZpContainer* page);
    void ShowPage(ZpContainer* page);
    void ProcessAll();
    std::vector<ZpXmlItem*> MarkedEntries();

    ZpString mMainPath;
    ZpXmlItem mLog;
    // The installed program's definition (the update address and the publisher's key).
    bool mHasDefinition = false;
    std::unique_ptr<ZpXmlItem> mDefinition;
    ZpXmlItem mIndex;
    ZpUpdateServer mServer;
    std::atomic<bool> mCancelTransfers{false};
    bool mHasServer = false;
    std::vector<ZpXmlItem*> mUpdates;
    std::vector<ZpXmlItem*> mPackages;
    int32_t mEntriesToProcess = 0;
    ZpXmlItem* mPackageItem = nullptr;
    ZpStream* mPackageStream = nullptr;

    ZpButton* mProcess = nullptr;
    ZpButton* mExit = nullptr;
    ZpContainer* mSettings = nullptr;
    ZpContainer* mProcessing = nullptr;
    ZpStaticMultiLine* mSummary = nullptr;
    ZpStaticMultiLine* mOperation = nullptr;
    ZpStatic* mFileInfo = nullptr;
    ZpProgressBar* mTotalBar = nullptr;
    ZpProgressBar* mFileBar = nullptr;
    ZpListBox* mUpdatesList = nullptr;
    ZpListBox* mPackagesList = nullptr;

    ZpFileOperations mEngine;
    ZpString mOutcome;
    bool mFailed = false;
    bool mPackageApplied = false;
    IndexThread mIndexThread;
    ProcessingThread mWorker;
};

// The update-manager mode of the installed program in folder: the window over the index.
void ZpRunUpdateManager(const ZpString& folder);
// The package-installer mode: applies package (the entry) from stream to the installation in folder.
// True when the package was applied (not refused, failed or left before Install).
bool ZpRunPackageInstaller(const ZpString& folder, ZpXmlItem& package, ZpStream& stream);
