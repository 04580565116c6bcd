#pragma once
// The pages of the installation wizard: information pages (start, success, abort, error) that walk
// the texts and programs of their definition element, the licence agreement, the configuration
// and component choices, the target directories, and the processing page that runs the install
// thread.
#include "core/zp_thread.h"
#include "gui/controls/zp_check_boxes.h"
#include "setup/wizard/zp_setup_window.h"

#include <vector>

class ZpEdit;
class ZpListBox;
class ZpMultiLineEdit;
class ZpProgressBar;
class ZpStatic;
class ZpStaticHeader;
class ZpStaticMultiLine;
struct ZpOnThreadNotifyParams;

class ZpInfoSetupPage : public ZpSetupPage
{
public:
    // element may be null (a page without texts skips itself); withUpdate: the success page offers
    // the update check.
    ZpInfoSetupPage(ZpSetupWindow* window, const ZpString& name, ZpXmlItem* element, bool withUpdate);
    bool Enter(int32_t direction) override;
    bool Commit() override;
    void Abort() override;
    // Runs the "execute" children up to the next "info" child and returns it (null at the end).
    ZpXmlItem* NextStep();
    void OnExecuteToggled(const ZpOnNotifyParams& params);

private:
    ZpStaticHeader* mHeader = nullptr;
    ZpStaticMultiLine* mText = nullptr;
    ZpXmlItem* mElement = nullptr;
    int32_t mCursor = 0;
    // Each check box with the element whose "enabled" it writes.
    std::vector<std::pair<ZpCheckBox*, ZpXmlItem*>> mBoxes;
};

class ZpLicenceSetupPage : public ZpSetupPage
{
public:
    ZpLicenceSetupPage(ZpSetupWindow* window, const ZpString& name, const ZpXmlItem& licence);
    bool CanGoNext() override;
    void OnAgreeToggled(const ZpOnNotifyParams& params);

private:
    ZpCheckBox* mAgree = nullptr;
    ZpMultiLineEdit* mText = nullptr;
};

class ZpConfigurationSetupPage : public ZpSetupPage
{
public:
    ZpConfigurationSetupPage(ZpSetupWindow* window, const ZpString& name);
    bool Enter(int32_t direction) override;
    bool CanGoNext() override;
    bool Commit() override;
    void OnChoiceToggled(const ZpOnNotifyParams& params);

private:
    ZpCheckBoxGroup mGroup;
    std::vector<std::pair<ZpCheckBox*, ZpXmlItem*>> mChoices;
};

class ZpComponentSetupPage : public ZpSetupPage
{
public:
    // Up to this many components are shown as check boxes, more in a list.
    static constexpr int32_t kMaxCheckBoxes = 8;
    ZpComponentSetupPage(ZpSetupWindow* window, const ZpString& name);
    bool Enter(int32_t direction) override;
    bool Commit() override;
    // Ticks every listed component that the chosen configuration preselects.
    void ApplyConfiguration();

private:
    std::vector<ZpXmlItem*> mComponents;
    ZpListBox* mList = nullptr;
    std::vector<ZpCheckBox*> mBoxes;
};

class ZpDirectorySetupPage : public ZpSetupPage
{
public:
    ZpDirectorySetupPage(ZpSetupWindow* window, const ZpString& name);
    bool Enter(int32_t direction) override;
    bool Commit() override;
    void FillDefaults();
    // Enables the rows of the directories in use; true when none is.
    bool UpdateDirectoryUse();
    void OnBrowse(const ZpOnClickParams& params);
    // What browsing to chosen makes of the edit's path: the path's own last folder is kept below a
    // chosen folder of another name.
    static ZpString BrowsedPath(const ZpString& current, const ZpString& chosen);

private:
    struct Row
    {
        ZpXmlItem* directory;
        ZpEdit* edit;
        ZpButton* browse;
    };
    std::vector<Row> mRows;
};

class ZpProcessingSetupPage : public ZpSetupPage
{
public:
    ZpProcessingSetupPage(ZpSetupWindow* window, const ZpString& name);
    ~ZpProcessingSetupPage() override;
    bool Enter(int32_t direction) override;
    bool CanGoNext() override;
    bool CanGoBack() override;
    bool CanExit() override;
    void Abort() override;
    void OnInstallFinished(const ZpOnThreadNotifyParams& params);
    // Asks the install thread to stop and waits for it.
    void StopInstallation();

    class InstallThread : public ZpThread
    {
    public:
        ~InstallThread() override;
        ZpProcessingSetupPage* mPage = nullptr;
        ZpString mError;
        // The folders that entering the page created for the directories (deepest last): a failed
        // installation removes them again when they are still empty.
        std::vector<ZpString> mCreatedFolders;

    protected:
        int32_t Thread() override;
    };

    ZpStatic* mInfo = nullptr;
    ZpStatic* mFileInfo = nullptr;
    ZpProgressBar* mTotalProgress = nullptr;
    ZpProgressBar* mFileProgress = nullptr;
    ZpString mMainPath;

private:
    InstallThread mThread;
};
