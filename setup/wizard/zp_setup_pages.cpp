#include "setup/wizard/zp_setup_pages.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "core/zp_shell.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_progress_bar.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/zp_list_box.h"
#include "gui/window/layouts/zp_layout.h"
#include "gui/window/layouts/zp_layout_grid.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/zp_windows.h"
#include "setup/engine/zp_file_operations.h"
#include "setup/engine/zp_installation.h"
#include "setup/engine/zp_large_resource_library.h"
#include "setup/engine/zp_setup_definition.h"
#include "setup/engine/zp_setup_text.h"
#include "setup/engine/zp_system_helpers.h"
#include "setup/wizard/zp_setup_controls.h"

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

ZpContent Styled(const ZpString& markup)
{
    ZpContent content;
    content.Edit().SetSTML(markup);
    return content;
}

ZpContent Text(const ZpString& text)
{
    ZpContent content(text);
    content.Edit().mTextFlags = 8;
    return content;
}

ZpString Choice(const ZpString& name, const ZpString& description)
{
    return ZpString("<b>") + name + ZpString("</b><justify>") + description;
}

template <class Pairs>
ZpXmlItem* ElementOf(const Pairs& pairs, const ZpObject* box)
{
    for (const auto& [control, element] : pairs)
        if (control == box)
            return element;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- information pages

ZpInfoSetupPage::ZpInfoSetupPage(ZpSetupWindow* window, const ZpString& name, ZpXmlItem* element, bool withUpdate)
    : ZpSetupPage(window, name)
    , mElement(element)
{
    mHeader = new ZpStaticHeader(this, ZpString("title"), ZpString());
    (new ZpLayoutTop(this))->AddControl(mHeader);
    mText = new ZpStaticMultiLine(this, ZpString("info"));
    mText->SetMinimalClientSize(400, 400);
    mText->SetLayoutRatio(100, 100);
    std::vector<std::pair<ZpCheckBox*, ZpXmlItem*>> created;
    if (mElement != nullptr)
    {
        for (int32_t i = mElement->GetSubItemCount(); i-- > 0;)
        {
            ZpXmlItem* execute = mElement->GetSubItem(i);
            if (!Named(*execute, "execute") || execute->GetValue().IsEmpty())
                continue;
            auto* box = new ZpCheckBox(this, ZpString(), Styled(execute->GetValue()));
            box->SetStateRef(ZpStorageRef<char>());
            if (box->GetState() != 1)
                box->Toggle();
            created.emplace_back(box, execute);
        }
    }
    if (withUpdate)
    {
        ZpXmlItem* update = GetDefinition().GetOrAddSubItem(ZpString("executeupdate"));
        auto* box = new ZpCheckBox(this, ZpString(),
                                   Styled(Tr("<b>Search for updates</b><p>The sofware supports automatic update "
                                             "management. It is highly recommended to update it now.")));
        update->SetAttributeInt(ZpString("enabled"), 0);
        created.emplace_back(box, update);
    }
    for (const auto& [box, target] : created)
    {
        auto* side = new ZpLayoutBottom(this);
        box->SetLayoutRatio(box->GetLayoutRatioX(), 0);
        side->AddControl(box);
        box->GetNotifyEvent().Connect(this, &ZpInfoSetupPage::OnExecuteToggled);
    }
    mBoxes = created;
    if (!mBoxes.empty())
        new ZpLayoutOccupyBorder(this, 0, 0, 0, 64);
    SetClientLayoutControl(mText);
}

void ZpInfoSetupPage::OnExecuteToggled(const ZpOnNotifyParams& params)
{
    for (const auto& [box, element] : mBoxes)
        if (box == params.sender)
            element->SetAttributeInt(ZpString("enabled"), box->GetState() == 1 ? 1 : 0);
}

ZpXmlItem* ZpInfoSetupPage::NextStep()
{
    if (mElement == nullptr)
        return nullptr;
    while (mCursor < mElement->GetSubItemCount())
    {
        ZpXmlItem* child = mElement->GetSubItem(mCursor++);
        if (Named(*child, "info"))
            return child;
        if (!Named(*child, "execute"))
            continue;
        const ZpString target = ExpandMacros(child->GetRequiredAttribute(ZpString("destination")));
        const bool wait = ZpSetupFlag(*child, "wait", false);
        if (!ZpSetupFlag(*child, "enabled", true))
            continue;
        if (!ZpPathExists(target) && target.FindNoCase(ZpString("://")) < 0)
            continue;
        try
        {
            ZpExecute(target, nullptr, ZpExtractDirectory(target), wait);
        }
        catch (const ZpException& e)
        {
            ShowErrorMessage(ZpContent(e.GetMessage()), this, ZpString());
        }
    }
    return nullptr;
}

bool ZpInfoSetupPage::Enter(int32_t)
{
    mCursor = 0;
    return Commit();
}

bool ZpInfoSetupPage::Commit()
{
    ZpXmlItem* info = NextStep();
    if (info == nullptr)
        return true;
    ZpString title, body;
    ZpGetInfoTexts(*info, mWindow->GetInstallationName(), title, body);
    mHeader->SetText(title);
    mText->SetContent(Styled(body));
    return false;
}

void ZpInfoSetupPage::Abort()
{
    while (NextStep() != nullptr)
    {
    }
}

// ---------------------------------------------------------------- licence

ZpLicenceSetupPage::ZpLicenceSetupPage(ZpSetupWindow* window, const ZpString& name, const ZpXmlItem& licence)
    : ZpSetupPage(window, name)
{
    ZpString text;
    {
        std::unique_ptr<ZpStream> entry(window->GetLibrary().OpenEntry(licence, false));
        text = entry->ReadAllText(false);
    }
    auto* header = new ZpStaticHeader(
        this, ZpString("header"),
        Tr("Please read the following Licence Agreement. Use the scrollbar to view the rest of the agreement."));
    (new ZpLayoutTop(this))->AddControl(header);
    mAgree = new ZpCheckBox(this, ZpString("licenceagree"),
                            Text(licence.GetAttribute(ZpString("agreetext"), Tr("I agree to the licence terms."))));
    mAgree->GetNotifyEvent().Connect(this, &ZpLicenceSetupPage::OnAgreeToggled);
    (new ZpLayoutBottom(this))->AddControl(mAgree);
    mText = new ZpMultiLineEdit(this, ZpString("licenceedit"), text);
    mText->SetReadOnly(true);
    mText->SetLayoutRatio(100, 100);
    SetClientLayoutControl(mText);
}

bool ZpLicenceSetupPage::CanGoNext()
{
    return mAgree->GetState() == 1;
}

void ZpLicenceSetupPage::OnAgreeToggled(const ZpOnNotifyParams&)
{
    UpdateButtons();
}

// ---------------------------------------------------------------- configurations

ZpConfigurationSetupPage::ZpConfigurationSetupPage(ZpSetupWindow* window, const ZpString& name)
    : ZpSetupPage(window, name)
{
    auto* header =
        new ZpStaticHeader(this, ZpString("header"), Tr("Click the type of setup you prefer, then click Next."));
    (new ZpLayoutTop(this))->AddControl(header);
    auto* column = new ZpLayoutVertical(this);
    for (ZpXmlItem* configuration : ZpOfferedConfigurations(GetDefinition()))
    {
        const ZpString id = configuration->GetRequiredAttribute(ZpString("id"));
        auto* box = new ZpCheckBox(
            this, id,
            Styled(Choice(configuration->GetRequiredAttribute(ZpString("name")), configuration->GetValue())));
        if (box->GetState() != 1)
            box->Toggle();
        box->GetNotifyEvent().Connect(this, &ZpConfigurationSetupPage::OnChoiceToggled);
        box->SetMinimalClientSize(400, 0);
        // Stacked from the top: a stretched box would stand its mark apart from its text.
        box->SetLayoutRatio(box->GetLayoutRatioX(), 0);
        mGroup.Add(box);
        column->AddControl(box);
        mChoices.emplace_back(box, configuration);
    }
}

bool ZpConfigurationSetupPage::Enter(int32_t)
{
    return mChoices.size() < 2;
}

bool ZpConfigurationSetupPage::CanGoNext()
{
    return mGroup.current != nullptr && mGroup.current->GetState() == 1;
}

void ZpConfigurationSetupPage::OnChoiceToggled(const ZpOnNotifyParams&)
{
    UpdateButtons();
}

bool ZpConfigurationSetupPage::Commit()
{
    ZpXmlItem* configuration = ElementOf(mChoices, mGroup.current);
    // Nothing offered: the configuration stays unset and the flags keep their defaults.
    if (configuration == nullptr)
        return true;
    mWindow->mConfiguration = configuration->GetRequiredAttribute(ZpString("id"));
    mWindow->mShowComponents = int32_t(ZpSetupInteger(*configuration, "setup", 1));
    mWindow->mX64 = int32_t(ZpSetupInteger(*configuration, "x64", 0));
    if (mWindow->mX64 == 0 || ZpIs64BitSystem())
    {
        mWindow->CreatePathMacros();
        return true;
    }
    ShowErrorMessage(ZpContent(Tr("This configuration does not support 32-bit operating system.")), this, ZpString());
    throw ZpException(ZpString(), ZpString(), 0);
}

// ---------------------------------------------------------------- components

ZpComponentSetupPage::ZpComponentSetupPage(ZpSetupWindow* window, const ZpString& name)
    : ZpSetupPage(window, name)
{
    auto* header = new ZpStaticHeader(this, ZpString("header"),
                                      Tr("Select components you want to install, then click Next."));
    (new ZpLayoutTop(this))->AddControl(header);
    mList = new ZpListBox(this, ZpString("componentpanel"));
    mList->SetItemChecks(true);
    mList->SetItemHeight(0);
    auto* column = new ZpLayoutVertical(this);
    const std::vector<ZpSetupComponent> components = ZpListComponents(GetDefinition());
    for (const ZpSetupComponent& component : components)
    {
        mComponents.push_back(component.element);
        auto* item = new ZpListBoxItem(Styled(Choice(component.name, component.description)));
        mList->AddItem(item);
    }
    if (int32_t(components.size()) > kMaxCheckBoxes)
    {
        mList->SetLayoutRatio(100, 100);
        column->AddControl(mList);
        return;
    }
    mList->SetVisible(false);
    for (size_t i = 0; i < components.size(); ++i)
    {
        auto* box = new ZpCheckBox(this, ZpString("CheckBox") + ZpString::FromInteger(int64_t(i)),
                                   Styled(Choice(components[i].name, components[i].description)));
        box->Toggle();
        box->SetMinimalClientSize(400, 0);
        box->SetLayoutRatio(box->GetLayoutRatioX(), 0);
        column->AddControl(box);
        mBoxes.push_back(box);
    }
}

void ZpComponentSetupPage::ApplyConfiguration()
{
    for (size_t i = 0; i < mComponents.size(); ++i)
    {
        const bool on = ZpIsPreselected(*mComponents[i], mWindow->mConfiguration);
        if (!mBoxes.empty())
        {
            if ((mBoxes[i]->GetState() == 1) != on)
                mBoxes[i]->Toggle();
        }
        else if (ZpListBoxItem* item = mList->GetItem(int32_t(i)))
        {
            item->mFlags = uint8_t((item->mFlags & ~kZpItemCheckMask) | (on ? 1 : 0));
        }
    }
    if (mBoxes.empty())
        mList->Repaint();
}

bool ZpComponentSetupPage::Enter(int32_t direction)
{
    if (direction == 0)
        ApplyConfiguration();
    // Nothing to choose: every component is required or not for this program.
    return mWindow->mShowComponents == 0 || mComponents.empty();
}

bool ZpComponentSetupPage::Commit()
{
    for (size_t i = 0; i < mComponents.size(); ++i)
    {
        int32_t state = 0;
        if (!mBoxes.empty())
            state = mBoxes[i]->GetState() == 1 ? 1 : 0;
        else if (ZpListBoxItem* item = mList->GetItem(int32_t(i)))
            state = (item->mFlags & kZpItemCheckMask) == 1 ? 1 : 0;
        mComponents[i]->SetAttributeInt(ZpString("enabled"), state);
    }
    return true;
}

// ---------------------------------------------------------------- directories

ZpDirectorySetupPage::ZpDirectorySetupPage(ZpSetupWindow* window, const ZpString& name)
    : ZpSetupPage(window, name)
{
    auto* header =
        new ZpStaticHeader(this, ZpString("header"), Tr("Specify installation directories, then click Next."));
    (new ZpLayoutTop(this))->AddControl(header);
    auto* grid = new ZpLayoutGrid(this, 3, 0);
    for (ZpXmlItem* directory : ZpShownDirectories(GetDefinition()))
    {
        const ZpString id = directory->GetRequiredAttribute(ZpString("id"));
        auto* label = new ZpStatic(this, id + ZpString("label"),
                                   Text(directory->GetRequiredAttribute(ZpString("name"))), false);
        label->SetFont(1);
        grid->AddControlDefault(label);
        auto* edit = new ZpEdit(this, id);
        edit->SetMinimalClientSize(300, edit->GetMinimalClientHeight());
        edit->SetLayoutRatio(100, 0);
        grid->AddControlDefault(edit);
        auto* browse = new ZpButton(this, id + ZpString("browse"), Text(Tr("Browse")), this,
                                    &ZpDirectorySetupPage::OnBrowse);
        browse->SetLayoutRatio(0, browse->GetLayoutRatioY());
        grid->AddControlDefault(browse);
        auto* info = new ZpStaticMultiLine(this, id + ZpString("info"));
        info->SetContent(Styled(ZpString("<i>") + directory->GetValue()));
        grid->NextCell();
        grid->AddControlDefault(info);
        grid->SetControlSpace(info, 2, true);
        mRows.push_back(Row{directory, edit, browse});
    }
}

bool ZpDirectorySetupPage::Enter(int32_t)
{
    FillDefaults();
    return UpdateDirectoryUse();
}

void ZpDirectorySetupPage::FillDefaults()
{
    mWindow->CreatePathMacros();
    for (const Row& row : mRows)
        row.edit->SetText(ZpDefaultDirectoryPath(*row.directory, mWindow->GetMacros()));
}

bool ZpDirectorySetupPage::UpdateDirectoryUse()
{
    bool none = true;
    for (const Row& row : mRows)
    {
        const bool used = ZpIsDirectoryInUse(GetDefinition(), row.directory->GetRequiredAttribute(ZpString("id")));
        row.edit->SetEnabled(used);
        row.browse->SetEnabled(used);
        none = none && !used;
    }
    return none;
}

bool ZpDirectorySetupPage::Commit()
{
    for (const Row& row : mRows)
        row.directory->SetAttribute(ZpString("path"), ZpNormalizePath(row.edit->GetText()));
    return true;
}

ZpString ZpDirectorySetupPage::BrowsedPath(const ZpString& current, const ZpString& chosen)
{
    const ZpString last = ZpGetFileName(ZpNormalizePath(current));
    const ZpString folder = ZpNormalizePath(chosen);
    if (!last.IsEmpty() && last.CompareNoCase(ZpGetFileName(folder)) != 0)
        return ZpJoinPath(folder, last);
    return folder;
}

void ZpDirectorySetupPage::OnBrowse(const ZpOnClickParams& params)
{
    for (const Row& row : mRows)
    {
        if (row.browse != params.sender)
            continue;
        const ZpString path = ZpNormalizePath(row.edit->GetText());
        auto* dialog = new ZpDirectoryDialog(ZpString(), Tr("Select directory"));
        try
        {
            dialog->OpenPath(path);
            if (dialog->ShowModal(mWindow) == 1)
                row.edit->SetText(BrowsedPath(path, dialog->GetPath()));
        }
        catch (...)
        {
            delete dialog;
            throw;
        }
        delete dialog;
    }
}

// ---------------------------------------------------------------- processing

namespace
{

// The install thread's reports, written straight into the page's controls.
class PageProgress : public ZpFileOperationsProgress
{
public:
    explicit PageProgress(ZpProcessingSetupPage& page)
        : mPage(page)
    {
    }
    void SetAction(const ZpString& text) override { mPage.mInfo->SetContent(Text(text)); }
    void SetFile(const ZpString& text) override
    {
        ZpContent content = Text(text);
        content.Edit().mTextFlags |= 0x10;
        mPage.mFileInfo->SetContent(content);
    }
    void SetTotal(double minimum, double maximum, double value) override
    {
        mPage.mTotalProgress->SetRange(minimum, maximum, value);
    }
    void SetFileProgress(double minimum, double maximum, double value) override
    {
        mPage.mFileProgress->SetRange(minimum, maximum, value);
    }

private:
    ZpProcessingSetupPage& mPage;
};

} // namespace

ZpProcessingSetupPage::ZpProcessingSetupPage(ZpSetupWindow* window, const ZpString& name)
    : ZpSetupPage(window, name)
{
    auto* header =
        new ZpStaticHeader(this, ZpString("header"), Tr("Setup is now installing the software, please wait."));
    (new ZpLayoutTop(this))->AddControl(header);
    auto* grid = new ZpLayoutGrid(this, 2, 0);
    auto labeled = [&](const ZpString& label, ZpControl* control) {
        auto* text = new ZpStatic(this, control->GetName() + ZpString("Label"), Text(label), false);
        grid->AddControlDefault(text);
        control->SetLayoutRatio(100, control->GetLayoutRatioY());
        grid->AddControlDefault(control);
    };
    mInfo = new ZpStatic(this, ZpString("Info"), Text(ZpString()), false);
    mInfo->SetFont(1);
    labeled(Tr("Actually performing"), mInfo);
    mFileInfo = new ZpStatic(this, ZpString("FileInfo"), Text(ZpString()), false);
    labeled(ZpString(), mFileInfo);
    auto* space = new ZpContainer(this, ZpString("space"));
    space->SetLayoutRatio(0, 0);
    space->SetMinimalClientSize(space->GetMinimalClientWidth(), 24);
    grid->AddControlDefault(space);
    grid->NextCell();
    mTotalProgress = new ZpProgressBar(this, ZpString("TotalProgess"), 0, 100);
    labeled(Tr("Total progress"), mTotalProgress);
    mFileProgress = new ZpProgressBar(this, ZpString("OpProgress"), 0, 100);
    labeled(Tr("File progress"), mFileProgress);
    mThread.SetNotifyProcessor(ZpGetWindows());
    mThread.mOnThreadNotify.Connect(this, &ZpProcessingSetupPage::OnInstallFinished);
    mMainPath = ZpGetSystemPath(kZpCommonAppData);
}

ZpProcessingSetupPage::~ZpProcessingSetupPage()
{
    StopInstallation();
}

bool ZpProcessingSetupPage::Enter(int32_t)
{
    // The directories' folders that are not there yet (parents first), for a failed installation
    // to remove again.
    mThread.mCreatedFolders.clear();
    for (int32_t i = 0; i < GetDefinition().GetSubItemCount(); ++i)
    {
        const ZpXmlItem& directory = *GetDefinition().GetSubItem(i);
        if (directory.GetName().CompareNoCase(ZpString("directory")) != 0)
            continue;
        std::vector<ZpString> missing;
        ZpString path = directory.GetAttribute(ZpString("path"), ZpString());
        while (!path.IsEmpty() && !ZpPathExists(path) && ZpExtractDirectory(path) != path)
        {
            missing.insert(missing.begin(), path);
            path = ZpExtractDirectory(path);
        }
        mThread.mCreatedFolders.insert(mThread.mCreatedFolders.end(), missing.begin(), missing.end());
    }
    // Without directories the main path stays the common application data folder.
    const ZpString main = ZpAddDirectoryMacros(GetDefinition(), mWindow->GetMacros());
    if (!main.IsEmpty())
        mMainPath = main;
    mThread.mPage = this;
    mThread.Start();
    return false;
}

bool ZpProcessingSetupPage::CanGoNext()
{
    return false;
}

bool ZpProcessingSetupPage::CanGoBack()
{
    return false;
}

bool ZpProcessingSetupPage::CanExit()
{
    return false;
}

void ZpProcessingSetupPage::StopInstallation()
{
    mThread.mOnThreadNotify.Disconnect(this);
    mThread.Stop();
}

void ZpProcessingSetupPage::Abort()
{
    StopInstallation();
}

void ZpProcessingSetupPage::OnInstallFinished(const ZpOnThreadNotifyParams&)
{
    mThread.Wait(-1);
    if (!mThread.mError.IsEmpty())
    {
        ShowErrorMessage(ZpContent(mThread.mError), this, ZpString());
        MoveTo(mWindow->GetErrorPage(), 0, 1);
        return;
    }
    MoveTo(mNextPage, 0, 1);
}

ZpProcessingSetupPage::InstallThread::~InstallThread()
{
    Stop();
}

int32_t ZpProcessingSetupPage::InstallThread::Thread()
{
    mError = ZpString();
    try
    {
        ZpSetupWindow* window = mPage->GetSetupWindow();
        PageProgress progress(*mPage);
        ZpInstallationFolders folders;
        folders.adminRights = window->mAdministrator != 0;
        folders.programs = ZpGetSystemPath(folders.adminRights ? kZpCommonPrograms : kZpUserPrograms);
        folders.desktop = ZpGetSystemPath(folders.adminRights ? kZpCommonDesktop : kZpUserDesktop);
        std::unique_ptr<ZpStream> program(window->GetProgram() != nullptr ? window->GetProgram()->GetProgramStream()
                                                                          : nullptr);
        window->mInstalledProgram = ZpInstall(window->GetDefinition(), window->GetLibrary(), window->GetMacros(),
                                              program.get(), mPage->mMainPath, folders, &progress);
    }
    catch (const ZpException& e)
    {
        mError = e.GetMessage();
        if (mError.IsEmpty())
            mError = ZpString("Installation failed.");
    }
    catch (const std::exception& e)
    {
        mError = ZpString("SYSTEM EXCEPTION! ") + ZpString::FromUTF8(e.what());
    }
    // A failed installation leaves nothing behind: the file engine has undone its own part, and
    // the directories made for it go when they are still empty.
    if (!mError.IsEmpty())
        for (auto folder = mCreatedFolders.rbegin(); folder != mCreatedFolders.rend(); ++folder)
        {
            try
            {
                if (ZpDirectoryExists(*folder))
                    ZpRemoveDirectory(*folder);
            }
            catch (const ZpException&)
            {
            }
        }
    return 0;
}
