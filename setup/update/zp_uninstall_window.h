#pragma once
// The uninstaller of an installed bundle: asks the user to confirm, offers the reasons for the
// removal (optional) and a comment, sends them as a note in the background, and removes what the
// installation log lists on its own thread. Update hands over to the update manager instead.
#include "core/zp_thread.h"
#include "gui/window/zp_control.h"
#include "io/zp_xml_item.h"
#include "setup/engine/zp_uninstall.h"

class ZpButton;
class ZpCheckBox;
class ZpEdit;
class ZpProgressBar;
class ZpStatic;

class ZpUninstallWindow : public ZpControl
{
public:
    // Modal results: Uninstall and Update end with kFinished (Update sets IsUpdateChosen), Cancel
    // with kCancelled.
    static constexpr int32_t kFinished = 1;
    static constexpr int32_t kCancelled = 2;

    // Loads folder/setup.state; when it cannot be read, says so and the window is never run (its
    // ShowModal returns kFinished at once). A log without "name" or "mainpath" throws.
    ZpUninstallWindow(ZpControl* owner, const ZpString& folder);
    ~ZpUninstallWindow() override;

    int32_t ShowModal(ZpControl* owner) override;

    void OnUninstall(const ZpOnClickParams& params);
    void OnUpdate(const ZpOnClickParams& params);
    void OnCancel(const ZpOnClickParams& params);
    void OnFinished(const ZpOnThreadNotifyParams& params);

    bool IsLoaded() const { return mLoaded; }
    // The user left with Update: the caller opens the update manager on the installation.
    bool IsUpdateChosen() const { return mUpdateChosen; }
    // The outcome of the removal (not completed until it ran).
    const ZpUninstallResult& GetResult() const { return mResult; }
    // The note of the last Uninstall; empty when no reason and no comment were given.
    const ZpString& GetNote() const { return mNote; }
    // Waits for the note to be sent (or to fail).
    void WaitForNote();

private:
    class UninstallThread : public ZpThread
    {
    public:
        ~UninstallThread() override { Stop(); }
        ZpUninstallWindow* mWindow = nullptr;

    protected:
        int32_t Thread() override;
    };
    class NoteThread : public ZpThread
    {
    public:
        ~NoteThread() override { Stop(); }
        ZpUninstallNoteSite mSite;
        ZpString mProduct;
        ZpString mMessage;

    protected:
        int32_t Thread() override;
    };

    bool mLoaded = false;
    bool mUpdateChosen = false;
    ZpString mFolder;
    ZpString mMainFolder;
    ZpString mProductName;
    ZpXmlItem mLog;
    ZpStatic* mInfo = nullptr;
    ZpProgressBar* mProgress = nullptr;
    ZpEdit* mDetails = nullptr;
    std::vector<ZpCheckBox*> mReasons;
    std::vector<ZpButton*> mButtons;
    ZpString mNote;
    ZpUninstallResult mResult;
    NoteThread mNoteThread;
    UninstallThread mThread;
};
