#pragma once
// The installation wizard: one window over the setup definition that shows its pages one at a
// time (start information, licence, configuration, components, directories, processing, success,
// and the abort and error pages), with a picture header and the Previous, Next and Exit buttons.
// The pages write the user's choices into the definition, which the install thread then carries
// out.
#include "gui/controls/zp_statics.h"
#include "graphics/zp_bitmap.h"
#include "setup/engine/zp_path_macros.h"

#include <vector>

class ZpButton;
class ZpInfoSetupPage;
class ZpLargeResourceLibrary;
class ZpSetupPage;
class ZpSfx;
class ZpXmlItem;

class ZpSetupWindow : public ZpControl
{
public:
    // program: the running setup program (its program stream is installed; null: none is).
    ZpSetupWindow(ZpLargeResourceLibrary& library, ZpSfx* program);
    ~ZpSetupWindow() override;

    ZpXmlItem& GetDefinition();
    ZpLargeResourceLibrary& GetLibrary() { return mLibrary; }
    ZpSfx* GetProgram() const { return mProgram; }
    ZpPathMacros& GetMacros() { return mMacros; }
    // The folder macros, without " (x86)" for a 64-bit configuration.
    void CreatePathMacros();
    ZpString ExpandMacros(const ZpString& text) const { return mMacros.ExpandMacros(text); }

    void OnNextClicked(const ZpOnClickParams& params);
    void OnPreviousClicked(const ZpOnClickParams& params);
    void OnExitClicked(const ZpOnClickParams& params);

    const std::vector<ZpSetupPage*>& GetPages() const { return mPages; }
    ZpSetupPage* GetCurrentPage() const { return mCurrentPage; }
    void SetCurrentPage(ZpSetupPage* page) { mCurrentPage = page; }
    ZpInfoSetupPage* GetErrorPage() const { return mErrorPage; }
    ZpInfoSetupPage* GetAbortPage() const { return mAbortPage; }
    ZpButton* GetNextButton() const { return mNext; }
    ZpButton* GetPreviousButton() const { return mPrevious; }
    ZpButton* GetExitButton() const { return mExit; }
    const ZpString& GetInstallationName() const { return mInstallationName; }

    ZpString mConfiguration;          // the accepted configuration's id
    ZpString mInstalledProgram;       // written by the install thread
    int32_t mShowComponents = 1;
    int32_t mAdministrator = 1;
    int32_t mX64 = 0;

private:
    void RemovePreviousInstallations();
    // The picture of a "topimage" or "leftimage" entry.
    void LoadPicture(const ZpXmlItem& element, ZpBitmap& picture);
    void AddPage(ZpSetupPage* page);

    ZpLargeResourceLibrary& mLibrary;
    ZpSfx* mProgram = nullptr;
    ZpPathMacros mMacros;
    ZpBitmap mLeftPicture;
    ZpBitmap mTopPicture;
    std::vector<ZpSetupPage*> mPages;
    ZpButton* mExit = nullptr;
    ZpButton* mNext = nullptr;
    ZpButton* mPrevious = nullptr;
    ZpInfoSetupPage* mErrorPage = nullptr;
    ZpInfoSetupPage* mAbortPage = nullptr;
    ZpSetupPage* mCurrentPage = nullptr;
    ZpString mInstallationName;
};

// The base of the pages: an unframed panel of the window, hidden until activated.
class ZpSetupPage : public ZpPanel
{
public:
    ZpSetupPage(ZpSetupWindow* window, const ZpString& name);

    // Called before the page is shown (direction 0 forward, 1 backward); true skips it.
    virtual bool Enter(int32_t direction);
    virtual bool CanGoNext();
    virtual bool CanGoBack();
    virtual bool CanExit();
    // Checks the page and writes its choices into the definition; true lets the wizard go on.
    virtual bool Commit();
    virtual bool LeaveBack();
    // The wizard is left from this page through Exit.
    virtual void Abort();

    void Activate(int32_t direction);
    void GoNext();
    void GoBack();
    void Exit();
    void UpdateButtons();
    bool IsFirst() const;
    bool IsLast() const;
    ZpString ExpandMacros(const ZpString& text) const { return mWindow->ExpandMacros(text); }
    ZpSetupWindow* GetSetupWindow() const { return mWindow; }
    ZpXmlItem& GetDefinition() const { return mWindow->GetDefinition(); }
    // Hides this page and activates another (null: the wizard ends with result).
    void MoveTo(ZpSetupPage* page, int32_t direction, int32_t result);

    ZpSetupPage* mNextPage = nullptr;
    ZpSetupPage* mPreviousPage = nullptr;
    int32_t mFinal = 0;

protected:
    ZpSetupWindow* mWindow;
};
