#include "setup/wizard/zp_setup_window.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "core/zp_shell.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_color_controls.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/window/layouts/zp_layout.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "setup/engine/zp_installation_log.h"
#include "setup/engine/zp_large_resource_library.h"
#include "setup/engine/zp_registry_key.h"
#include "setup/engine/zp_setup_definition.h"
#include "setup/wizard/zp_setup_controls.h"
#include "setup/wizard/zp_setup_pages.h"

#include <memory>

namespace
{

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString(text));
}

bool Named(const ZpXmlItem& item, const char* name)
{
    return item.GetName().CompareNoCase(ZpString(name)) == 0;
}

bool HasChild(ZpXmlItem& parent, const char* name)
{
    for (int32_t i = 0; i < parent.GetSubItemCount(); ++i)
        if (Named(*parent.GetSubItem(i), name))
            return true;
    return false;
}

} // namespace

ZpSetupWindow::ZpSetupWindow(ZpLargeResourceLibrary& library, ZpSfx* program)
    : ZpControl(nullptr, ZpString("ZpSetupWindow"))
    , mLibrary(library)
    , mProgram(program)
{
    ZpXmlItem& definition = GetDefinition();
    RemovePreviousInstallations();
    CreatePathMacros();
    mAdministrator = 1;
    mInstallationName = definition.GetRequiredAttribute(ZpString("name"));
    const ZpString caption = ZpWizardCaption(definition);

    CreateWindow(nullptr, caption, true, ZpPoint{0, 0}, ZpSize{750, 400});
    SetCaptionButtons(0);
    SetFlag(kAutoSaveState, false);
    SetFlag(kCloseOnEscape, false);

    auto* header = new ZpPanelGradientBlack(this, ZpString("gradient"));
    (new ZpLayoutTop(this))->AddControl(header);
    ZpContent headerContent;
    if (ZpXmlItem* top = definition.FindSubItem(ZpString("topimage")))
    {
        LoadPicture(*top, mTopPicture);
        headerContent.Edit().SetBitmap(&mTopPicture, false);
    }
    else
    {
        headerContent = ZpContent(caption);
        headerContent.Edit().mTextFlags = 8;
    }
    auto* image = new ZpStatic(header, ZpString("image"), headerContent, false);
    image->SetFont(6);
    image->SetLayoutBorder(8, 8);
    header->SetClientLayoutControl(image);

    auto* buttonSide = new ZpLayoutBottom(this);
    if (ZpXmlItem* left = definition.FindSubItem(ZpString("leftimage")))
    {
        LoadPicture(*left, mLeftPicture);
        ZpContent leftContent;
        leftContent.Edit().SetBitmap(&mLeftPicture, false);
        leftContent.Edit().SetMargins(0, 0);
        (new ZpLayoutLeft(this))->AddControl(new ZpStatic(this, ZpString("leftimage"), leftContent, false));
    }
    new ZpLayoutOccupyBorder(this, 8, 8, 8, 0);
    auto* pages = new ZpLayoutSwitch(this);

    if (ZpXmlItem* onstart = definition.FindSubItem(ZpString("onstart")))
        AddPage(new ZpInfoSetupPage(this, ZpString("onstart"), onstart, false));
    if (ZpXmlItem* licence = definition.FindSubItem(ZpString("licence")))
        AddPage(new ZpLicenceSetupPage(this, ZpString("licence"), *licence));
    if (HasChild(definition, "configuration"))
        AddPage(new ZpConfigurationSetupPage(this, ZpString("configuration")));
    if (HasChild(definition, "files"))
        AddPage(new ZpComponentSetupPage(this, ZpString("components")));
    if (HasChild(definition, "directory"))
        AddPage(new ZpDirectorySetupPage(this, ZpString("directories")));
    AddPage(new ZpProcessingSetupPage(this, ZpString("processing")));
    AddPage(new ZpInfoSetupPage(this, ZpString("onsuccess"), definition.FindSubItem(ZpString("onsuccess")),
                                definition.HasAttribute(ZpString("updateaddress"))));
    mPages.back()->mFinal = 1;
    for (size_t i = 0; i < mPages.size(); ++i)
    {
        mPages[i]->mPreviousPage = i > 0 ? mPages[i - 1] : nullptr;
        mPages[i]->mNextPage = i + 1 < mPages.size() ? mPages[i + 1] : nullptr;
    }
    SetMinimalClientSize(750, 400);
    mAbortPage = new ZpInfoSetupPage(this, ZpString("onabort"), definition.FindSubItem(ZpString("onabort")), false);
    mErrorPage = new ZpInfoSetupPage(this, ZpString("onerror"), definition.FindSubItem(ZpString("onerror")), false);
    for (ZpInfoSetupPage* page : {mAbortPage, mErrorPage})
    {
        page->mFinal = 1;
        AddPage(page);
    }
    for (ZpSetupPage* page : mPages)
        pages->AddControl(page);

    auto* row = new ZpColorBox(this, ZpString("Buttons"));
    row->SetControlType(1); // "nobackground"
    row->SetLayoutRatio(row->GetLayoutRatioX(), 0);
    buttonSide->AddControl(row);
    auto* rowLayout = new ZpLayoutHorizontal(row);
    rowLayout->SetDefaultBorder(4, 4);
    auto button = [&](const char* name, const char* text, void (ZpSetupWindow::*handler)(const ZpOnClickParams&)) {
        ZpContent content{ZpString(text)};
        content.Edit().mTextFlags = 8;
        auto* b = new ZpButton(row, ZpString(name), content, this, handler);
        b->SetFont(4);
        rowLayout->AddControl(b);
        return b;
    };
    mPrevious = button("Prev", "< Previous", &ZpSetupWindow::OnPreviousClicked);
    mNext = button("Next", "Next >", &ZpSetupWindow::OnNextClicked);
    mExit = button("Exit", "Exit", &ZpSetupWindow::OnExitClicked);
    mNext->SetFocus();

    mShowComponents = 1;
    if (!mPages.empty())
        mPages.front()->Activate(0);
}

ZpSetupWindow::~ZpSetupWindow()
{
    // The pages' threads end before the controls they write to go.
    for (ZpSetupPage* page : mPages)
        if (auto* processing = dynamic_cast<ZpProcessingSetupPage*>(page))
            processing->StopInstallation();
}

ZpXmlItem& ZpSetupWindow::GetDefinition()
{
    return mLibrary.GetDirectory();
}

void ZpSetupWindow::CreatePathMacros()
{
    mMacros.CreatePathMacros(mX64 != 0);
}

void ZpSetupWindow::AddPage(ZpSetupPage* page)
{
    page->SetMinimalClientSize(400, 0);
    page->SetLayoutRatio(100, 100);
    mPages.push_back(page);
}

void ZpSetupWindow::LoadPicture(const ZpXmlItem& element, ZpBitmap& picture)
{
    std::unique_ptr<ZpStream> entry(mLibrary.OpenEntry(element, false));
    picture.LoadTGA(*entry, false);
}

void ZpSetupWindow::RemovePreviousInstallations()
{
    ZpXmlItem& definition = GetDefinition();
    ZpStringList names;
    ZpStringList programs;
    for (int32_t i = 0; i < definition.GetSubItemCount(); ++i)
    {
        const ZpXmlItem& entry = *definition.GetSubItem(i);
        if (!Named(entry, "uninstall"))
            continue;
        try
        {
            ZpRegistryKey key;
            key.Open(ZpRegistryKey::LocalMachine(),
                     ZpString(kZpUninstallListPath) + ZpString("\\") + entry.GetValue());
            const ZpString program = ZpNormalizePath(ZpUninstallProgramPath(key.GetValue(ZpString("UninstallString"))));
            key.Close();
            if (!program.IsEmpty() && ZpPathExists(program))
            {
                names.Add(entry.GetValue());
                programs.Add(program);
            }
        }
        catch (const ZpException&)
        {
        }
    }
    if (names.GetCount() == 0)
        return;
    ZpString question = Tr("Setup needs to uninstall following software from your computer.") + ZpString("\n\n");
    for (int32_t i = 0; i < names.GetCount(); ++i)
        question += (i > 0 ? ZpString("\n") : ZpString()) + names[i];
    question += ZpString("\n\n") + Tr("Do you want to proceed?");
    if (!AskQuestion(ZpContent(question), nullptr, true, ZpString()))
        return;
    ZpStringList arguments;
    arguments.Add(ZpString("uninstall"));
    for (int32_t i = 0; i < programs.GetCount(); ++i)
    {
        try
        {
            ZpExecute(programs[i], &arguments, ZpString(), true);
        }
        catch (const ZpException&)
        {
        }
    }
}

void ZpSetupWindow::OnNextClicked(const ZpOnClickParams&)
{
    if (mCurrentPage != nullptr)
        mCurrentPage->GoNext();
}

void ZpSetupWindow::OnPreviousClicked(const ZpOnClickParams&)
{
    if (mCurrentPage != nullptr)
        mCurrentPage->GoBack();
}

void ZpSetupWindow::OnExitClicked(const ZpOnClickParams&)
{
    if (mCurrentPage != nullptr)
        mCurrentPage->Exit();
}

// ---------------------------------------------------------------- pages

ZpSetupPage::ZpSetupPage(ZpSetupWindow* window, const ZpString& name)
    : ZpPanel(window, name, false)
    , mWindow(window)
{
    SetVisible(false);
}

bool ZpSetupPage::Enter(int32_t)
{
    return false;
}

bool ZpSetupPage::CanGoNext()
{
    return true;
}

bool ZpSetupPage::CanGoBack()
{
    return true;
}

bool ZpSetupPage::CanExit()
{
    return true;
}

bool ZpSetupPage::Commit()
{
    return true;
}

bool ZpSetupPage::LeaveBack()
{
    return true;
}

void ZpSetupPage::Abort()
{
}

void ZpSetupPage::MoveTo(ZpSetupPage* page, int32_t direction, int32_t result)
{
    SetVisible(false);
    if (page != nullptr)
        page->Activate(direction);
    else
        mWindow->EndModal(result);
}

void ZpSetupPage::Activate(int32_t direction)
{
    try
    {
        if (Enter(direction))
        {
            ZpSetupPage* neighbour = direction == 0 ? mNextPage : mPreviousPage;
            if (neighbour == nullptr)
            {
                mWindow->EndModal(1);
                return;
            }
            Commit();
            SetVisible(false);
            neighbour->Activate(direction);
            return;
        }
        mWindow->SetCurrentPage(this);
        SetVisible(true);
        UpdateButtons();
        mWindow->RelayoutWindow();
    }
    catch (const ZpException& e)
    {
        SetVisible(false);
        ZpSetupPage* error = mWindow->GetErrorPage();
        if (error != nullptr && error != this)
            error->Activate(0);
        ShowErrorMessage(ZpContent(e.GetMessage()), this, ZpString());
    }
}

void ZpSetupPage::UpdateButtons()
{
    mWindow->GetNextButton()->SetVisible(mFinal == 0);
    mWindow->GetPreviousButton()->SetVisible(mFinal == 0);
    mWindow->GetNextButton()->SetEnabled(!IsLast() && CanGoNext());
    mWindow->GetPreviousButton()->SetEnabled(!IsFirst() && CanGoBack());
    mWindow->GetExitButton()->SetVisible(CanExit());
    mWindow->RelayoutWindow();
}

bool ZpSetupPage::IsFirst() const
{
    const auto& pages = mWindow->GetPages();
    return !pages.empty() && pages.front() == this;
}

bool ZpSetupPage::IsLast() const
{
    const auto& pages = mWindow->GetPages();
    return pages.empty() || pages.back() == this;
}

void ZpSetupPage::GoNext()
{
    if (IsLast() || !CanGoNext())
        return;
    if (!Commit())
        return;
    MoveTo(mNextPage, 0, 1);
}

void ZpSetupPage::GoBack()
{
    if (IsFirst() || !CanGoBack())
        return;
    if (LeaveBack() && mPreviousPage != nullptr)
        MoveTo(mPreviousPage, 1, 1);
}

void ZpSetupPage::Exit()
{
    if (mFinal != 0)
    {
        Abort();
        mWindow->EndModal(2);
        return;
    }
    const ZpString question = GetDefinition().GetAttribute(
        ZpString("exitconfirm"), Tr("Are you sure you want to exit the installation."));
    if (!AskQuestion(ZpContent(question), this, true, ZpString()))
        return;
    Abort();
    MoveTo(mWindow->GetAbortPage(), 0, 2);
}
