/*
 * Couples a folder tree with a file list, and wraps the pair in a modal dialog for opening or
 * saving a file. A folder chosen in the tree reloads the list and is then announced by an event.
 * Clicks and double clicks in the list travel up as events, which the dialog turns into a file
 * name or an accepted result. In save mode the name comes from an edit, otherwise from the list's
 * selection. The dialog lends the selector a one-element filter list of its own, so it must detach
 * that list before changing or destroying it.
 */
#include "gui/lists/files/zp_file_selector.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_formatter.h"
#include "core/zp_path.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_splitter.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/files/zp_file_commands.h"
#include "gui/lists/menus/zp_menu.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_windows.h"
#include "io/zp_xml_item.h"

#include <memory>

namespace
{

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString::FromText(text));
}

} // namespace

// ---------------------------------------------------------------- selector

ZpFileSelector::ZpFileSelector(ZpControl* parent, const ZpString& name, const ZpString& root,
                               const ZpFileFilterList* filters, int32_t options)
    : ZpPanel(parent, name, false)
    , mFilters(filters)
{
    SetControlType(int32_t(ZpControlType::kEmpty));
    ZpControl* holder = this;
    // With a splitter, the tree and the list become its children, otherwise children of the panel
    // itself. holder carries that choice to both constructors below.
    if ((options & kNoTree) == 0)
    {
        mSplitter = new ZpSplitter(this, ZpString("splitter"), false);
        mSplitter->SetGridSize(2, 1);
        mSplitter->SetFlag(kUseParentHelp, true);
        SetClientLayoutControl(mSplitter);
        holder = mSplitter;
    }
    // The tree is built even with kNoTree, because the current folder, the root and the relative
    // path are all read from it. In that case it is only hidden further down.
    mTree = new ZpDirectoryTreeControl(holder, ZpString("DirectoryTree"), root, false, (options & kTreeIcons) != 0);
    if ((options & kCaptions) != 0)
        mTree->SetCaption(Tr("Directory tree"), 1);
    mTree->GetSelectionChangeEvent().Connect(this, &ZpFileSelector::OnTreeSelection);
    mTree->SetFlag(kUseParentHelp, true);
    mTree->SetMinVisibleRows(4);
    if ((options & kFolderButtons) != 0)
        mTree->AddCommandButtons();
    // Icons need kListIcons, and kNoIconsForOneExtension takes them away again when the filters
    // hold exactly one extension. With 0x76, which has both bits, filters for "txt" alone give no
    // icons, while "jpg" and "png" together give icons.
    const bool listIcons = (options & kListIcons) != 0 &&
                           !((options & kNoIconsForOneExtension) != 0 && ZpCountExtensions(filters) == 1);
    mList = new ZpFileListBox(holder, ZpString("FileList"), false, listIcons);
    if ((options & kCaptions) != 0)
        mList->SetCaption(Tr("Available files"), 1);
    mList->SetFlag(kUseParentHelp, true);
    mList->SetMinVisibleRows(4);
    // Folder icons of the list are looked for up to the tree's root, as in the tree.
    mList->SetIconSearchLimit(root);
    mList->GetDoubleClickEvent().Connect(this, &ZpFileSelector::OnListActivated);
    mList->GetClickEvent().Connect(this, &ZpFileSelector::OnListClick);
    if ((options & kFileButtons) != 0)
        mList->AddCommandButtons(nullptr, false);
    if (mSplitter != nullptr)
    {
        mSplitter->SetCell(0, 0, mTree);
        mSplitter->SetCell(1, 0, mList);
    }
    else
    {
        mTree->SetVisible(false);
        SetClientLayoutControl(mList);
    }
    // An empty root names no single folder, so there is nothing to create.
    if (!root.IsEmpty())
        ZpCreatePath(root);
}

ZpString ZpFileSelector::GetDirectory() const
{
    return mTree->GetCurrentPath();
}

ZpString ZpFileSelector::GetRootPath() const
{
    return mTree->GetRootPath();
}

ZpString ZpFileSelector::GetRelativePath() const
{
    return mTree->GetCurrentRelativePath();
}

ZpString ZpFileSelector::GetSelectedFileName() const
{
    return mList->GetSelectedFileName();
}

void ZpFileSelector::SelectFile(const ZpString& name)
{
    mList->SelectByName(name);
}

// Takes the tree lock itself although SetPath and SetFilters already hold it when they call here,
// so the lock has to be re-enterable by the same thread.
void ZpFileSelector::Refresh(const ZpString& name)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const ZpString dir = GetDirectory();
    bool listed = false;
    // The check up front handles the ordinary inaccessible folder. The catch covers a folder that
    // passes it and still fails while being read, so the exception never reaches the event
    // handlers.
    if (ZpDirectoryAccessible(dir))
    {
        try
        {
            mList->LoadDirectory(dir, mFilters);
            listed = true;
        }
        catch (const ZpException&)
        {
            listed = false;
        }
    }
    // A failed load disables the list and empties it, and name is then ignored. The next
    // successful load enables it again.
    mList->SetEnabled(listed);
    if (!listed)
        mList->RemoveAllItems();
    else if (!name.IsEmpty())
        SelectFile(name);
}

void ZpFileSelector::SetPath(const ZpString& relativePath, const ZpString& name)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mTree->SelectPath(relativePath, false);
    Refresh(name);
}

// Keeps only the pointer, so the caller's list must live until another one is set. The selected
// name is read before the reload replaces the entries, so the same file is asked for again under
// the new filters.
void ZpFileSelector::SetFilters(const ZpFileFilterList* filters)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mFilters = filters;
    Refresh(GetSelectedFileName());
}

void ZpFileSelector::SetMinVisibleRows(int32_t rows)
{
    mTree->SetMinVisibleRows(rows);
    mList->SetMinVisibleRows(rows);
}

// The list is reloaded before the event is posted, so a handler finds the new folder's files
// already in place.
void ZpFileSelector::OnTreeSelection(const ZpOnNotifyParams&)
{
    Refresh(ZpString());
    mOnDirectoryChanged.Post(ZpGetWindows(), static_cast<ZpObject*>(this));
}

void ZpFileSelector::OnListClick(const ZpOnNotifyParams&)
{
    mOnFileClicked.Post(ZpGetWindows(), static_cast<ZpObject*>(this));
}

// A folder entry is entered instead of reported: in "docs", activating "old" moves to "docs/old"
// with no file selected. Other entries are left to the owner through the event.
void ZpFileSelector::OnListActivated(const ZpOnNotifyParams&)
{
    const ZpFileListBoxItem* item = mList->GetSelectedItem();
    if (item == nullptr)
        return;
    if (item->IsFolder())
        SetPath(ZpJoinPath(GetRelativePath(), item->GetName()), ZpString());
    else
        mOnFileActivated.Post(ZpGetWindows(), static_cast<ZpObject*>(this));
}

// Loads the same item twice, each time with one child's state switched off. The list can only find
// its saved entry once Refresh has filled it from the restored folder. Both flags are left on
// afterwards.
void ZpFileSelector::LoadState(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // The tree's folder first, then its list, then the list's file.
    mList->SetFlag(kEnableSaveState, false);
    ZpPanel::LoadState(item);
    mList->SetFlag(kEnableSaveState, true);
    Refresh(ZpString());
    mTree->SetFlag(kEnableSaveState, false);
    ZpPanel::LoadState(item);
    mTree->SetFlag(kEnableSaveState, true);
}

void ZpFileSelector::GetHelpRecord(ZpXmlItem& item)
{
    ZpPanel::GetHelpRecord(item);
    item.SetAttribute(ZpString::FromText("controlname"), Tr("File selector"));
    item.SetAttribute(ZpString::FromText("control"),
                      Tr("File selector contains a directory tree you use to move across the file system. Its range "
                         "is often limited to a part of the file system only. The list next to the tree shows the "
                         "files the selected directory holds. There is a splitter between both of them you can use "
                         "to change size of both of the lists."));
}

// ---------------------------------------------------------------- dialog

ZpFileDialog::ZpFileDialog(const ZpString& name, bool save, const ZpString& title, const ZpFileFilterList* filters,
                           const ZpString& root, int32_t options)
    : ZpControl(nullptr, name)
    , mFilters(filters)
    , mSave(save)
{
    // The edges count as inclusive, hence the + 1, and the sum is done in 64 bits so that extreme
    // coordinates cannot overflow. An area from 0 to 1919 by 0 to 1079 gives a window of 640 by
    // 360.
    const ZpRect area = GetScreenWorkArea(this);
    const ZpSize size{int32_t((int64_t(area.right) - area.left + 1) / 3), int32_t((int64_t(area.bottom) - area.top + 1) / 3)};
    CreateWindow(nullptr, title, true, ZpPoint{0, 0}, size);
    // SaveState and LoadState handle the selector and the custom container explicitly, each under
    // its own sub-item.
    SetFlag(kSaveSubControlState, false);
    SetSavesAcceptedStateOnly(true);
    SetHelpText(Tr("<p><name>File selection window</name> serves to select a file to save data to or load from. "
                   "The directory tree on the left shows the folders, the list on the right the files of the "
                   "selected folder that match the current filter. There is a splitter between both of them you "
                   "can use to change size of both of the lists.</p>"));

    // Path row at the top.
    auto* top = new ZpLayoutSide(this, ZpLayoutSide::kTop);
    auto* pathLabel = new ZpStatic(this, ZpString("pathlabel"), ZpContent(Tr("Path")), false);
    pathLabel->SetLayoutRatio(pathLabel->GetLayoutRatioX(), 0);
    mPathEdit = new ZpEdit(this, ZpString("path"), ZpString());
    mPathEdit->SetLayoutBorder(4, 4);
    mPathEdit->GetEnterEvent().Connect(this, &ZpFileDialog::OnPathEntered);
    mPathEdit->SetHelpText(
        Tr("<name>Path</name> contains current path. Write a different one and press enter to get into it."));
    top->AddControl(pathLabel);
    top->AddControl(mPathEdit);
    // The edit is hidden rather than left out, because UpdatePathEdit, SetPath and LoadState use
    // it without a null check.
    if ((options & kNoPathEdit) != 0)
    {
        pathLabel->SetVisible(false);
        mPathEdit->SetVisible(false);
    }

    // kNoPathEdit shares the bit 0x80 with the selector's kNoTree, so the mask keeps hiding the
    // path from also hiding the tree: 0xF6 becomes 0x76. The filters start as null and are set by
    // ApplyFilter at the end of the constructor.
    mSelector = new ZpFileSelector(this, ZpString("fileselector"), root, nullptr, options & 0x7f);
    mSelector->SetMinVisibleRows(16);
    SetClientLayoutControl(mSelector);
    mSelector->GetDirectoryChangedEvent().Connect(this, &ZpFileDialog::UpdatePathEdit);
    mSelector->GetFileClickedEvent().Connect(this, &ZpFileDialog::OnFileClicked);
    mSelector->GetFileActivatedEvent().Connect(this, &ZpFileDialog::OnFileActivated);

    ZpStatic* fileNameLabel = nullptr;
    if (mSave)
    {
        fileNameLabel = new ZpStatic(this, ZpString("filenamelabel"), ZpContent(Tr("Filename")), false);
        fileNameLabel->SetLayoutRatio(0, fileNameLabel->GetLayoutRatioY());
        mFileNameEdit = new ZpEdit(this, ZpString("filename"), ZpString());
        mFileNameEdit->SetLayoutBorder(4, 4);
        mFileNameEdit->SetHelpText(Tr("<name>Filename</name> contains current filename to save data to. It is "
                                      "modified automatically when you select an existing file or you can modify "
                                      "it manually."));
    }
    // The button exists only for a non-empty filter list. ApplyFilter relies on this when it uses
    // the button without a check.
    if (mFilters != nullptr && mFilters->GetCount() > 0)
    {
        mFilterButton = new ZpButton(this, ZpString("filter"), ZpContent(Tr("Filter")), this,
                                     &ZpFileDialog::OnFilterButton);
        // A single filter leaves nothing to choose, but the disabled button still shows which one
        // applies.
        mFilterButton->SetEnabled(mFilters->GetCount() > 1);
        mFilterButton->SetHelpText(Tr("<name>Filter button</name> changes current filter, which modifies files "
                                      "shown in the file list. It may also define resulting file extension."));
    }
    mCustom = new ZpContainer(this, ZpString("custom"));
    ZpContent okFace;
    okFace.Edit().SetStdIcon(int32_t(ZpStdIcon::kOk));
    mOk = new ZpButton(this, ZpString("ok"), okFace, this, &ZpFileDialog::OnOk);
    mOk->SetDefault();
    ZpContent cancelFace;
    cancelFace.Edit().SetStdIcon(int32_t(ZpStdIcon::kCancel));
    mCancel = new ZpButton(this, ZpString("cancel"), cancelFace);
    // Cancel has no click handler here. Its value 2 differs from the 1 that EndDialog treats as
    // acceptance.
    mCancel->SetModalValue(2);

    auto* buttons = new ZpLayoutBottom(this);
    buttons->AddControl(mOk);
    buttons->AddControl(mCancel);
    (new ZpLayoutBottom(this))->AddControl(mCustom);
    if (mFilterButton != nullptr)
        (new ZpLayoutBottom(this))->AddControl(mFilterButton);
    if (mSave)
    {
        auto* row = new ZpLayoutBottom(this);
        row->AddControl(fileNameLabel);
        row->AddControl(mFileNameEdit);
        mFileNameEdit->SetFocus();
    }
    else
        mSelector->SetFocus();
    // The folder is first listed here, either through SetFilters inside ApplyFilter or directly.
    // It comes last because ApplyFilter needs both the selector and the button.
    if (mFilterButton != nullptr)
        ApplyFilter();
    else
        mSelector->Refresh(ZpString());
}

// mCurrentFilter is destroyed as soon as this body ends, before the base class destructor runs.
// Setting null filters also reloads the list, so the selector's tree and list must still be alive
// at this point.
ZpFileDialog::~ZpFileDialog()
{
    // The selector points at the current filter list: it goes first.
    if (mSelector != nullptr)
        mSelector->SetFilters(nullptr);
}

// An extension is implied only when the current filter has exactly one. With "jpg" and "jpeg" the
// choice would be ambiguous, so the result is empty and names stay as typed. Without filters
// mCurrentFilter is empty and gives the same result.
ZpString ZpFileDialog::CurrentExtension() const
{
    return ZpCountExtensions(&mCurrentFilter) == 1 ? ZpGetFirstExtension(&mCurrentFilter) : ZpString();
}

ZpString ZpFileDialog::GetFileName() const
{
    if (!mSave)
        return mSelector->GetSelectedFileName();
    ZpString typed = mFileNameEdit->GetText();
    // An empty name is returned before the extension is added, otherwise it would turn into a bare
    // ".txt" and count as a name.
    if (typed.IsEmpty())
        return typed;
    return ZpWithExtension(typed, CurrentExtension());
}

// Without a name the result is the folder itself, which OnOk recognises and refuses. A slash is
// inserted only where needed: "C:/" and "a.txt" give "C:/a.txt", "C:/docs" gives "C:/docs/a.txt".
ZpString ZpFileDialog::GetFilePath() const
{
    const ZpString folder = mSelector->GetDirectory();
    const ZpString name = GetFileName();
    if (name.IsEmpty())
        return folder;
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] == u'/')
        return folder.Concat(name);
    ZpString path = folder;
    path.AppendChar(u'/');
    path.Append(name);
    return path;
}

// A filter "Images" with jpg and png reads "Images (jpg;png)", and one without extensions shows
// its description alone. An index with no filter gives an empty text.
ZpString ZpFileDialog::GetFilterText(int32_t index) const
{
    if (mFilters == nullptr)
        return ZpString();
    const ZpFileFilter* filter = mFilters->Get(index);
    if (filter == nullptr)
        return ZpString();
    const ZpString joined = filter->extensions.Join(ZpString::FromText(";"));
    if (joined.IsEmpty())
        return ZpFormatter(ZpString::FromText("{0}")).AddString(filter->description).GetText();
    return ZpFormatter(ZpString::FromText("{0} ({1})")).AddString(filter->description).AddString(joined).GetText();
}

// An index outside the list changes nothing, so a saved index from a time with more filters leaves
// the current one in force.
void ZpFileDialog::SetFilterIndex(int32_t index)
{
    if (mFilters == nullptr || index < 0 || index >= mFilters->GetCount())
        return;
    mFilterIndex = index;
    ApplyFilter();
}

void ZpFileDialog::ApplyFilter()
{
    if (mFilters == nullptr || mFilters->GetCount() == 0)
    {
        mSelector->SetFilters(nullptr);
        if (mFilterButton != nullptr)
            mFilterButton->SetVisible(false);
        return;
    }
    // The list is not empty here, so the upper bound is at least 0. With three filters, an index
    // of 5 becomes 2.
    mFilterIndex = std::clamp(mFilterIndex, 0, mFilters->GetCount() - 1);
    const ZpFileFilter* source = mFilters->Get(mFilterIndex);
    // The selector holds a pointer to mCurrentFilter, so it is detached before the contents are
    // replaced. The folder is therefore listed twice, first unfiltered and then with the new
    // filter.
    mSelector->SetFilters(nullptr);
    mCurrentFilter.Clear(false);
    auto copy = std::make_unique<ZpFileFilter>();
    copy->description = source->description;
    copy->extensions = source->extensions;
    // The copy is released only after Add has returned, so it is still freed if Add throws.
    mCurrentFilter.Add(copy.get());
    copy.release();
    mSelector->SetFilters(&mCurrentFilter);
    mFilterButton->SetVisible(true);
    mFilterButton->SetContent(ZpContent(GetFilterText(mFilterIndex)));
}

void ZpFileDialog::SetPath(const ZpString& relativePath, bool lock)
{
    const ZpString full = ZpJoinPath(GetRootPath(), relativePath);
    // Only folders inside the root.
    ZpString cleaned = relativePath;
    cleaned.ReplaceChar(u'\\', ZpString::FromText("/"));
    // Slashes around the path let one search find ".." as a whole component at the start, middle
    // or end: ".." becomes "/../" and "a\..\b" becomes "/a/../b/", while "a..b" passes. The
    // cleaned copy serves this test only, and the selector gets the path as given.
    ZpString probe = ZpString::FromText("/");
    probe.Append(cleaned);
    probe.AppendChar(u'/');
    // A refused path leaves the folder unchanged, and the edit keeps what was typed so that it can
    // be corrected.
    if (probe.FindNoCase(ZpString::FromText("/../")) >= 0 || !ZpDirectoryAccessible(full))
    {
        ShowErrorMessage(ZpMessageContent(Tr("Sorry, this directory is not accessible.")), this);
        return;
    }
    mSelector->SetPath(relativePath, ZpString());
    UpdatePathEdit(ZpOnNotifyParams());
    // LoadState checks this flag, so a locked path is not replaced by the saved one.
    mPathEdit->SetFlag(kEnableSaveState, !lock);
}

void ZpFileDialog::SetFileName(const ZpString& name, bool lock)
{
    mSelector->SelectFile(name);
    // Locking makes LoadState skip both the selector's saved state and the saved file name.
    mSelector->SetFlag(kEnableSaveState, !lock);
    if (mSave)
    {
        // The extension is dropped for display because GetFileName adds it again: with the filter
        // "txt", "report.txt" shows as "report". The whole text is then selected, so typing
        // replaces it.
        mFileNameEdit->SetText(ZpWithoutExtension(name, CurrentExtension()));
        mFileNameEdit->SetSelection(0, 2147483647);
    }
}

void ZpFileDialog::UpdatePathEdit(const ZpOnNotifyParams&)
{
    mPathEdit->SetText(GetRelativePath());
}

// Open mode has no name edit. An empty name, as for a folder entry, keeps what the user has typed.
void ZpFileDialog::TakeFileNameFromList()
{
    if (!mSave)
        return;
    const ZpString name = mSelector->GetSelectedFileName();
    if (name.IsEmpty())
        return;
    mFileNameEdit->SetText(ZpWithoutExtension(name, CurrentExtension()));
    mFileNameEdit->SetSelection(0, 2147483647);
}

void ZpFileDialog::OnFileClicked(const ZpOnNotifyParams&)
{
    TakeFileNameFromList();
}

// The name goes into the edit first, because the overwrite question in EndDialog builds its path
// from that edit.
void ZpFileDialog::OnFileActivated(const ZpOnNotifyParams&)
{
    TakeFileNameFromList();
    EndDialog(1);
}

void ZpFileDialog::OnPathEntered(const ZpOnNotifyParams&)
{
    SetPath(mPathEdit->GetText(), false);
}

void ZpFileDialog::OnOk(const ZpOnClickParams&)
{
    const ZpString path = GetFilePath();
    // Saving may name a file that does not exist yet, while opening needs an existing one. Folders
    // are refused in both modes, which also catches the case of no name at all.
    const bool acceptable = mSave || ZpPathExists(path);
    if (acceptable && !ZpDirectoryExists(path))
    {
        EndDialog(1);
        return;
    }
    ShowInformationMessage(ZpMessageContent(Tr("You have to select a file.")), this);
}

// Declining the question returns without ending the modal loop, so another name can be chosen.
// Results other than 1 skip the question.
void ZpFileDialog::EndDialog(int32_t result)
{
    if (result == 1 && mSave && mConfirmOverwrite && ZpPathExists(GetFilePath()))
    {
        const ZpString question = ZpFormatter(Tr("Are you sure you want to rewrite file \"{0}\"?"))
                                      .AddString(GetFilePath())
                                      .GetText();
        if (!AskQuestion(ZpMessageContent(question), this, false))
            return;
    }
    EndModal(result);
}

void ZpFileDialog::OnFilterButton(const ZpOnClickParams&)
{
    if (mFilters == nullptr || mFilters->GetCount() < 2)
        return;
    ZpMenu menu(nullptr, ZpString());
    // Each menu item carries its filter's index as its id, so the menu's result can go straight to
    // SetFilterIndex.
    for (int32_t i = 0; i < mFilters->GetCount(); ++i)
        menu.AddItem(new ZpMenuItem(ZpContent(GetFilterText(i)), i));
    if (menu.ShowModal(this) != 1)
        return;
    const int32_t chosen = menu.GetResultId();
    if (chosen >= 0)
        SetFilterIndex(chosen);
}

bool ZpFileDialog::SaveState(ZpXmlItem& item)
{
    ZpControl::SaveState(item);
    mSelector->SaveState(*item.AddSubItem(ZpString::FromText("Selector")));
    mCustom->SaveState(*item.AddSubItem(ZpString::FromText("Custom")));
    if (mFilters != nullptr && mFilters->GetCount() > 1)
        item.SetAttributeInt(ZpString::FromText("filterindex"), mFilterIndex);
    item.SetAttribute(ZpString::FromText("Path"), GetRelativePath());
    // The name is saved with its implied extension, and SetFileName strips it again on loading.
    item.SetAttribute(ZpString::FromText("FileName"), GetFileName());
    return true;
}

void ZpFileDialog::LoadState(ZpXmlItem& item)
{
    ZpControl::LoadState(item);
    if (mSelector->HasFlag(kEnableSaveState))
        if (ZpXmlItem* selector = item.FindSubItem(ZpString::FromText("Selector")))
            mSelector->LoadState(*selector);
    if (ZpXmlItem* custom = item.FindSubItem(ZpString::FromText("Custom")))
        mCustom->LoadState(*custom);
    // The filter is restored before the names, because adding or stripping an extension depends on
    // the current filter. GetFoundAttribute reads what HasAttribute has just found, so no other
    // lookup may come between them.
    if (mFilters != nullptr && mFilters->GetCount() > 1 && item.HasAttribute(ZpString::FromText("filterindex")))
        SetFilterIndex(ZpReadXmlInteger(item.GetFoundAttribute()));
    if (mSave)
        mSelector->SelectFile(GetFileName());
    // The path comes before the file name, since changing the folder reloads the list with nothing
    // selected. If the saved folder is no longer accessible, SetPath shows its message and the
    // folder stays as it was.
    if (mPathEdit->HasFlag(kEnableSaveState) && item.HasAttribute(ZpString::FromText("Path")))
        SetPath(item.GetFoundAttribute(), false);
    if (mSelector->HasFlag(kEnableSaveState) && item.HasAttribute(ZpString::FromText("FileName")))
        SetFileName(item.GetFoundAttribute(), true);
}
