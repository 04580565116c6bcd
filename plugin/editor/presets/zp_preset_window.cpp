/*
 * Runs the window that shows the folders of a presets file as a tree and one folder's presets as a
 * list, and the menu that offers presets without that window. Both work on a ZpPresetDocument, a
 * copy of the file in memory. The window's nodes and rows point into that copy, so replacing it
 * has to be followed by ShowDocument. Open must come before the window is run: it reads the file,
 * may exchange presets online and picks the preset to show. The buttons' commands go through
 * RunCommand, which reports a ZpException and finds the old place again.
 */
#include "plugin/editor/presets/zp_preset_window.h"

#include "core/zp_datetime.h"
#include "core/zp_exception.h"
#include "core/zp_formatter.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_splitter.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/dialogs/zp_progress_task.h"
#include "gui/lists/dialogs/zp_progress_window.h"
#include "gui/lists/files/zp_file_selector.h"
#include "gui/lists/menus/zp_menu.h"
#include "gui/lists/zp_list_box.h"
#include "gui/lists/zp_preset_tree.h"
#include "gui/styles/zp_base_style.h"
#include "gui/styles/zp_drawer_using_style.h"
#include "gui/window/zp_style.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"
#include "io/zp_xml_item.h"
#include "plugin/editor/presets/zp_preset_exchange.h"
#include "plugin/editor/presets/zp_preset_owners.h"
#include "plugin/editor/zp_editor_prompts.h"

#include <algorithm>
#include <utility>

namespace {

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString::FromText(text));
}

constexpr uint8_t kRowFlags = 0x24;

// One value for the whole process, created at first use: SetFolderDialogRoot writes it and every
// later export or import dialog is given it.
ZpString& FolderDialogRoot()
{
    static ZpString root;
    return root;
}

// The values are positions in mFolderButtons, so their order has to match the list of faces given
// to addButtons in the constructor; otherwise a button runs another one's command.
enum FolderButton : int32_t
{
    kFolderAdd,
    kFolderRename,
    kFolderDelete,
    kFolderExport,
    kFolderImport,
};

// Positions in mPresetButtons, tied to the constructor's list in the same way; Repaint also uses
// them to enable and disable the buttons.
enum PresetButton : int32_t
{
    kPresetLoad,
    kPresetAdd,
    kPresetReplace,
    kPresetDelete,
};

// Where an element stood: its child index and caption (element name and "Name" or "name") at each
// level below the root, to find it again in another reading of the file only when it is still the
// same thing there.
struct Place
{
    std::vector<int32_t> address;
    std::vector<ZpString> captions;
};

ZpString CaptionOf(const ZpXmlItem& element)
{
    ZpString caption = element.GetName().ToLower();
    // The control character keeps the two parts apart: without it an element "ab" with caption "c"
    // and an element "a" with caption "bc" would compare equal.
    caption.AppendChar(u'\x01');
    caption.Append(element.GetAttribute(ZpIsFolderElement(element) ? "Name" : "name", ZpString()));
    return caption;
}

// Walks down from the root along the address and notes the caption at each level. A null element
// gives an empty place, which Find resolves to the root, so callers that mean "nothing" have to
// test the address themselves.
Place PlaceOf(const ZpPresetDocument& document, const ZpXmlItem* element)
{
    Place place;
    if (element == nullptr)
        return place;
    place.address = document.GetAddress(element);
    ZpXmlItem* node = document.GetRoot();
    for (const int32_t index : place.address)
    {
        node = node->GetSubItem(index);
        place.captions.push_back(CaptionOf(*node));
    }
    return place;
}

// Follows the address and gives up at the first level where the index is out of range or the
// caption differs. If the preset at index 2 was removed and its neighbour moved up, the caption no
// longer fits and the result is null instead of the neighbour.
ZpXmlItem* Find(const ZpPresetDocument& document, const Place& place)
{
    ZpXmlItem* node = document.GetRoot();
    for (size_t i = 0; i < place.address.size(); ++i)
    {
        if (place.address[i] >= node->GetSubItemCount())
            return nullptr;
        node = node->GetSubItem(place.address[i]);
        if (CaptionOf(*node).Compare(place.captions[i]) != 0)
            return nullptr;
    }
    return node;
}

// The exchange's stages, from the worker to the progress window; the window's Cancel stops it.
class ExchangeProgress : public ZpPresetExchangeProgress
{
public:
    explicit ExchangeProgress(ZpProgressTask& task)
        : mTask(task)
    {
    }
    bool Report(const ZpString& line, int32_t stage) override
    {
        // The stage is held within the 0 to 5 that the progress window was opened with, so a stage
        // of 7 shows as a full bar.
        mTask.Post(line, 0.0, 5.0, double(std::clamp(stage, 0, 5)));
        // False makes the exchange stop at its next report; the cancel flag set in
        // ZpRunPresetExchange covers the time inside a transfer.
        return !mTask.IsCancelled();
    }

private:
    ZpProgressTask& mTask;
};

} // namespace

bool ZpShowPresetRow(ZpPresetManager& manager, const ZpXmlItem& element, ZpContent& content, ZpControl* context)
{
    // Owners that draw their own rows implement ZpPresetRowOwner. The cast also gives null for a
    // manager without an owner, which then falls back to the plain name.
    if (auto* rows = dynamic_cast<ZpPresetRowOwner*>(manager.mOwner))
        return rows->ShowPresetName(element, content, context);
    return ZpShowNamedPresetRow(element, content);
}

bool ZpShowNamedPresetRow(const ZpXmlItem& element, ZpContent& content)
{
    ZpString caption;
    if (!ZpShowPresetName(element, caption))
        return false;
    content = ZpContent(caption);
    content.Edit().mTextFlags = 8;
    return true;
}

// ---------------------------------------------------------------- construction

ZpPresetWindow::ZpPresetWindow(ZpPresetManager& manager, ZpControl* parent)
    : ZpControl(nullptr, manager.GetRootName())
    , mManager(manager)
    , mParent(parent)
    , mDocument(manager.GetPresetsFilePath(), manager.GetRootName())
{
    CreateWindow(parent, Tr("Presets"), true, ZpPoint{0, 0}, ZpSize{520, 400});
    // Close, Escape, Add and Replace end with cancel and leave the stored state as it was.
    SetSavesAcceptedStateOnly(true);
    SetHelpText(Tr("<name>Preset management window</name> provides management for your presets."));

    mSplitter = new ZpSplitter(this, ZpString("splitter"), false);
    mSplitter->SetGridSize(2, 1);
    SetClientLayoutControl(mSplitter);

    mTree = new ZpPresetTreeControl(mSplitter, ZpString("tree"));
    mTree->SetCaption(Tr("Folders"), 1);
    mTree->GetSelectionChangeEvent().Connect(this, &ZpPresetWindow::OnTreeSelection);
    mTree->SetShowRoot(true);
    mTree->SetHelpText(Tr("<name>Folders tree</name> lets you organize your presets into any number of folders. Use "
                          "the buttons in the bottom to create, rename or delete subfolders."));
    // Builds a row of buttons below the owner and stores them in the order of the list. The array
    // must have room for every face, as nothing here checks its length.
    const auto addButtons = [this](ZpControl* owner, ZpButton** buttons, auto handler,
                                   std::initializer_list<std::tuple<const char*, const char*, ZpStdIcon>> faces) {
        auto* layout = new ZpLayoutBottom(owner);
        int32_t index = 0;
        for (const auto& [name, caption, icon] : faces)
        {
            auto* button = new ZpButton(owner, ZpString::FromText(name),
                                        ZpMakeTextIconContent(Tr(caption), int32_t(icon), 1), this, handler);
            // Keeps the nine buttons out of the tab order, so the Tab key does not have to pass
            // through them between the tree and the list.
            button->SetFlag(kTabStop, false);
            layout->AddControlDefault(button);
            buttons[index++] = button;
        }
    };
    addButtons(mTree, mFolderButtons, &ZpPresetWindow::OnFolderButton,
               {{"add", "Add", ZpStdIcon::kAdd},
                {"rename", "Rename", ZpStdIcon::kProcess},
                {"delete", "Delete", ZpStdIcon::kDelete},
                {"export", "Export", ZpStdIcon::kSave},
                {"import", "Import", ZpStdIcon::kLoad}});

    mList = new ZpListBox(mSplitter, ZpString("listbox"));
    mList->SetCaption(Tr("Presets"), 1);
    mList->SetItemHeight(0);
    mList->SetMinimalClientSize(150, 300);
    mList->GetDoubleClickEvent().Connect(this, &ZpPresetWindow::OnListDoubleClick);
    mList->GetItemActivateEvent().Connect(this, &ZpPresetWindow::OnListActivate);
    mList->SetHelpText(Tr("<name>Presets list</name> contains all presets available in selected folder. "
                          "<control>Double-click</control> or a preset or use <control>Load</control> button to load "
                          "a preset. Use buttons in the bottom of the list to perform additional changes."));
    addButtons(mList, mPresetButtons, &ZpPresetWindow::OnPresetButton,
               {{"load", "Load", ZpStdIcon::kLoad},
                {"add", "Add", ZpStdIcon::kAdd},
                {"replace", "Replace", ZpStdIcon::kProcess},
                {"delete", "Delete", ZpStdIcon::kDelete}});

    mSplitter->SetCell(0, 0, mTree);
    mSplitter->SetCell(1, 0, mList);

    ZpCloseRow row;
    row.Create(this);
    mClose = row.close;
    mList->SetFocus();
    // The file has not been read yet; Open loads it, and ShowDocument then gives the tree the root
    // again.
    mTree->SetDocument(mDocument.GetRoot());
}

ZpPresetWindow::~ZpPresetWindow()
{
    // The nodes and rows point into the document: they go first.
    mRows.clear();
    // The members, mDocument among them, are destroyed before the ZpControl base, so the tree has
    // to let go of the elements here while they still exist.
    if (mTree != nullptr)
        mTree->SetDocument(nullptr);
}

// Returns false only when the file is damaged and the user declines to set it aside or that fails;
// the window must not be run then. Failures of packing or of the exchange do not keep it from
// opening.
bool ZpPresetWindow::Open()
{
    if (mDocument.Load() == ZpPresetDocument::State::kDamaged)
    {
        ZpString question = ZpFormat(Tr("The presets file \"{0}\" cannot be read:"), mDocument.GetPath());
        question.AppendChar(u'\n');
        question.Append(mDocument.GetError());
        question.AppendChar(u'\n');
        question.Append(Tr("Nothing will be written over it. Keep it aside under a new name with the date and start "
                           "with no presets?"));
        if (!ZpGetEditorPrompts().Ask(question, this, false))
            return false;
        try
        {
            mDocument.KeepDamagedAside();
        }
        catch (const ZpException& e)
        {
            ZpGetEditorPrompts().Error(e.GetMessage(), this);
            return false;
        }
    }
    try
    {
        // Comes before the exchange, which works on the file by its path and is followed by a
        // fresh reading that replaces this copy.
        mDocument.PackAndSaveIfNeeded();
    }
    catch (const ZpException&)
    {
        // The copy is packed all the same; the file is left as it was.
    }
    if (!mManager.mExchangeAddress.IsEmpty())
        RunExchange();

    // Collected only after the exchange, because its reload would leave earlier element pointers
    // dangling.
    std::vector<ZpXmlItem*> presets;
    ZpCollectPresetElements(mDocument.GetRoot(), presets);
    const int32_t index = mManager.mCurrentPresetIndex;
    const ZpXmlItem* current = index >= 0 && index < int32_t(presets.size()) ? presets[size_t(index)] : nullptr;
    mHasPending = current != nullptr;
    // Kept as an address and not as a pointer, to be resolved in LoadState, which selects this
    // preset over the selection that the stored window state brings back.
    if (current != nullptr)
        mPendingPreset = mDocument.GetAddress(current);
    ShowDocument(current != nullptr ? current->GetParent() : nullptr, current);
    mPresetLoaded = false;
    return true;
}

void ZpPresetWindow::RunExchange()
{
    ZpXmlItem* root = mDocument.GetRoot();
    // With the manager's default of 7 days, an attempt made 3 days ago ends here without
    // contacting the server.
    if (!ZpIsPresetExchangeDue(*root, mManager.mDaysBetweenExchanges, ZpDateTime::Now()))
        return;
    try
    {
        ZpPresetExchangeSettings settings;
        // A store with an address took part by the user's choice.
        settings.mEnabled = true;
        // No consent is passed on, since mEnabled alone permits the run. The result is not needed
        // either: the reload below shows what was added, if anything.
        ZpRunPresetExchange(mDocument.GetPath(), mManager.GetRootName(), mManager.mStoreName, mManager.mExchangeAddress,
                            settings, false, mParent);
    }
    catch (const ZpException&)
    {
        // What the exchange tells the user is its own; the window opens on the file as it is.
    }
    // Whatever the exchange did (its attempt is written even when it failed), the copy follows.
    mDocument.Load();
}

// Runs the exchange through a ZpProgressTask while a progress window stands over the owner, and
// returns its result. Exceptions pass to the caller; the scope object still closes the window
// then.
ZpPresetExchangeResult ZpRunPresetExchange(const ZpString& path, const ZpString& rootName, const ZpString& storeName,
                                           const ZpString& address, ZpPresetExchangeSettings settings, bool consent,
                                           ZpControl* owner)
{
    // Shown over the owner, closed on every path.
    ZpProgressWindowScope window(ZpContent(Tr("Online preset exchange")), owner, 0.0, 5.0, 0.0, true, 1);
    ZpProgressTask task(window.Get());
    ExchangeProgress progress(task);
    // The settings are taken by value, so this pointer to a local task never reaches the caller's
    // object, where it would dangle after the return.
    settings.mCancel = &task.GetCancelFlag();
    ZpPresetExchangeResult result;
    // The lambda writes to locals by reference, and the result is read right after Run, so Run may
    // return only when the exchange has ended.
    task.Run([&] { result = ZpExchangePresetsOnline(path, rootName, storeName, address, settings, consent, &progress); });
    return result;
}

// ---------------------------------------------------------------- showing the document

void ZpPresetWindow::ShowDocument(const ZpXmlItem* folder, const ZpXmlItem* preset)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // Rows and list items go before the tree takes the new root, so nothing is left that points
    // into the copy it replaces.
    mRows.clear();
    mList->RemoveAllItems();
    mTree->SetDocument(mDocument.GetRoot());
    // A folder that is null or not in the tree falls back to the root item; RunCommand and
    // ImportFolder rely on this.
    ZpPresetTreeNode* node = mTree->FindNodeOf(folder);
    if (node == nullptr)
        node = mTree->GetRootItem();
    mTree->SetCurrentItem(node, false);
    mTree->EnsureItemVisible(node);
    Repaint();
    if (preset != nullptr)
    {
        // Has to follow Repaint, which fills mRows for the folder just selected. A preset the
        // owner does not list is not found, and no row is chosen for it.
        const auto found = std::find(mRows.begin(), mRows.end(), preset);
        if (found != mRows.end())
        {
            mList->SetCurrentItem(int32_t(found - mRows.begin()), false);
            mList->EnsureVisible(mList->GetCurrentItem());
        }
    }
}

void ZpPresetWindow::UpdateVisibleRect()
{
    ZpControl::UpdateVisibleRect();
    Repaint();
}

void ZpPresetWindow::Repaint()
{
    // Refilling the list and changing the tree's selection can lead back here through
    // OnTreeSelection or UpdateVisibleRect; the flag ends such a nested call. The null tests cover
    // calls that arrive before the constructor has made both controls.
    if (mRefreshing || mList == nullptr || mTree == nullptr)
        return;
    mRefreshing = true;
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    Invalidate();
    // Remembered as a plain row number, because the list is emptied below. After a change of
    // folder the same number means another preset, so ShowDocument and SelectPreset set the row
    // themselves afterwards.
    const int32_t current = mList->GetCurrentItem();
    mRows.clear();
    mList->RemoveAllItems();
    ZpPresetTreeNode* folder = mTree->GetCurrentItem();
    if (folder == nullptr && mTree->GetRootItem() != nullptr)
    {
        folder = mTree->GetRootItem();
        mTree->SetCurrentItem(folder, false);
    }
    int32_t widest = 0;
    if (folder != nullptr && folder->mElement != nullptr)
    {
        std::unique_ptr<ZpDrawerToZpBitmap> drawer = GetStyle().CreateDrawer(nullptr, *mList);
        std::vector<ZpXmlItem*> presets;
        ZpListFolderPresets(folder->mElement, presets);
        for (ZpXmlItem* preset : presets)
        {
            ZpContent content;
            if (!ZpShowPresetRow(mManager, *preset, content, this))
                continue;
            widest = std::max(widest, content->ComputeSize(mList, *drawer).width);
            auto* item = new ZpListBoxItem(content);
            item->mFlags = kRowFlags;
            // The row and its element are added together, and only for presets that are shown, so
            // mRows stays parallel to the list. With three presets of which the second is hidden,
            // row 1 is the third preset.
            mRows.push_back(preset);
            mList->AddItem(item);
        }
    }
    mList->SetColumnWidth(widest + 10);
    mList->SetComputeColumnCount(true);
    mList->SetCurrentItem(current, false);
    mList->Repaint();

    // The root has no parent node and can be neither renamed nor deleted. Adding, exporting and
    // importing stay possible on it.
    const bool subfolder = folder != nullptr && folder->mParent != nullptr;
    mFolderButtons[kFolderRename]->SetEnabled(subfolder);
    mFolderButtons[kFolderDelete]->SetEnabled(subfolder);
    const bool rows = mList->GetItemCount() > 0;
    mPresetButtons[kPresetLoad]->SetEnabled(rows);
    mPresetButtons[kPresetReplace]->SetEnabled(rows);
    mPresetButtons[kPresetDelete]->SetEnabled(rows);
    mRefreshing = false;
}

void ZpPresetWindow::LoadState(ZpXmlItem& item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // The state is loaded in two passes because the list's content depends on the tree's
    // selection. The first leaves the list out and restores the tree, Repaint then fills the list
    // for that folder, and the second restores the list without touching the tree. In a single
    // pass the row could be applied to another folder's presets.
    mList->SetFlag(kEnableSaveState, false);
    ZpControl::LoadState(item);
    mList->SetFlag(kEnableSaveState, true);
    Repaint();
    mTree->SetFlag(kEnableSaveState, false);
    ZpControl::LoadState(item);
    mTree->SetFlag(kEnableSaveState, true);
    if (mHasPending)
    {
        // Cleared so that the preset is forced only once after Open; a later LoadState keeps the
        // stored selection. If the address no longer resolves, SelectPreset ignores the null.
        mHasPending = false;
        SelectPreset(mDocument.Resolve(mPendingPreset));
    }
}

ZpXmlItem* ZpPresetWindow::GetSelectedFolder() const
{
    ZpPresetTreeNode* node = mTree->GetCurrentItem();
    return node != nullptr ? node->mElement : nullptr;
}

ZpXmlItem* ZpPresetWindow::GetCurrentPreset() const
{
    const int32_t row = mList->GetCurrentItem();
    // The row is checked against both mRows and the list, since the two differ in length for a
    // moment while they are being emptied or refilled. No selection gives null.
    return row >= 0 && row < int32_t(mRows.size()) && row < mList->GetItemCount() ? mRows[size_t(row)] : nullptr;
}

void ZpPresetWindow::SelectPreset(const ZpXmlItem* preset)
{
    // The root, which has no parent, is refused like null; anything else must belong to the
    // current copy, because the tree is searched for its parent.
    if (preset == nullptr || preset->GetParent() == nullptr)
        return;
    ZpPresetTreeNode* node = mTree->FindNodeOf(preset->GetParent());
    if (node == nullptr)
        return;
    // The parents are opened first so that the node can be scrolled into view; Repaint then has to
    // fill the rows before the preset can be looked up.
    mTree->ExpandParents(node);
    mTree->SetCurrentItem(node, false);
    mTree->EnsureItemVisible(node);
    Repaint();
    const auto found = std::find(mRows.begin(), mRows.end(), preset);
    if (found != mRows.end())
    {
        mList->SetCurrentItem(int32_t(found - mRows.begin()), false);
        mList->EnsureVisible(mList->GetCurrentItem());
    }
}

void ZpPresetWindow::SetCurrentPresetIndex(const ZpXmlItem* preset)
{
    mManager.mCurrentPresetIndex = mDocument.GetPresetPosition(preset);
}

// ---------------------------------------------------------------- questions

bool ZpPresetWindow::Confirm(const ZpString& question)
{
    // The window hands itself to the document's commands, and the document puts its questions
    // through Confirm and AskText, so they appear over this window.
    return ZpGetEditorPrompts().Ask(question, this, true);
}

bool ZpPresetWindow::AskText(const ZpString& prompt, ZpString& text)
{
    return ZpGetEditorPrompts().AskText(prompt, text, this);
}

// ---------------------------------------------------------------- commands

template <class F>
void ZpPresetWindow::RunCommand(F&& command)
{
    // Where the window stood, to find it again in whatever the copy holds after a failure.
    Place folder;
    Place preset;
    try
    {
        // Noted before the command runs, because afterwards the selected elements may no longer
        // exist. It stands inside the try so that a failure here is reported like one of the
        // command.
        folder = PlaceOf(mDocument, GetSelectedFolder());
        preset = PlaceOf(mDocument, GetCurrentPreset());
        command();
    }
    catch (const ZpException& e)
    {
        ZpGetEditorPrompts().Error(e.GetMessage(), this);
        // The document may hold a fresh reading now: nothing the window shows may point into the
        // copy it replaced.
        ZpXmlItem* shownFolder = Find(mDocument, folder);
        // An empty address means that no preset was selected; Find would return the root for it. A
        // folder that is not found again stays null, and ShowDocument then shows the root.
        ZpXmlItem* shownPreset = preset.address.empty() ? nullptr : Find(mDocument, preset);
        ShowDocument(shownFolder, shownPreset);
    }
}

void ZpPresetWindow::LoadCurrentPreset()
{
    ZpXmlItem* preset = GetCurrentPreset();
    if (preset == nullptr)
        return;
    RunCommand([&]() {
        // When this throws, the two lines after it are skipped: the window does not count as
        // having loaded a preset and the current position stays where it was.
        mManager.LoadPreset(*preset);
        mPresetLoaded = true;
        SetCurrentPresetIndex(preset);
    });
}

void ZpPresetWindow::AddPreset()
{
    ZpXmlItem* folder = GetSelectedFolder();
    if (folder == nullptr || mManager.mOwner == nullptr)
        return;
    RunCommand([&]() {
        // The number of rows shown goes along as the index, so a folder listing 3 presets passes
        // 3. A null result adds nothing to show and leaves the window open.
        ZpXmlItem* added = mDocument.AddPreset(folder, mList->GetItemCount(), *mManager.mOwner);
        if (added == nullptr)
            return;
        SetCurrentPresetIndex(added);
        // The position is recorded and the view rebuilt before the window closes, so the rows
        // point at existing elements until the end.
        ShowDocument(added->GetParent(), added);
        EndModal(2);
    });
}

void ZpPresetWindow::ReplacePreset()
{
    ZpXmlItem* preset = GetCurrentPreset();
    if (preset == nullptr || mManager.mOwner == nullptr)
        return;
    RunCommand([&]() {
        // From here on only the returned element is used, as the old pointer may not outlive the
        // call.
        ZpXmlItem* replaced = mDocument.ReplacePreset(preset, mList->GetItemCount(), *mManager.mOwner, *this);
        if (replaced == nullptr)
            return;
        ShowDocument(replaced->GetParent(), replaced);
        EndModal(2);
    });
}

void ZpPresetWindow::DeletePreset()
{
    ZpXmlItem* folder = GetSelectedFolder();
    ZpXmlItem* preset = GetCurrentPreset();
    if (folder == nullptr || preset == nullptr)
        return;
    RunCommand([&]() {
        // The address is carried across the call instead of the pointer, so the folder is looked
        // up in whatever the copy holds after the deletion.
        const std::vector<int32_t> folderAddress = mDocument.GetAddress(folder);
        if (!mDocument.DeletePreset(preset, *this))
            return;
        ShowDocument(mDocument.Resolve(folderAddress), nullptr);
    });
}

void ZpPresetWindow::NewFolder()
{
    ZpXmlItem* folder = GetSelectedFolder();
    if (folder == nullptr)
        return;
    RunCommand([&]() {
        // The new folder itself becomes the selected one, ready to take presets. A null result
        // leaves the view alone, as it does in RenameFolder and DeleteFolder.
        if (ZpXmlItem* added = mDocument.NewFolder(folder, *this))
            ShowDocument(added, nullptr);
    });
}

void ZpPresetWindow::RenameFolder()
{
    ZpXmlItem* folder = GetSelectedFolder();
    // Holds the root back even if the command is reached while its button is enabled; DeleteFolder
    // has the same test.
    if (folder == nullptr || folder == mDocument.GetRoot())
        return;
    RunCommand([&]() {
        if (ZpXmlItem* renamed = mDocument.RenameFolder(folder, *this))
            ShowDocument(renamed, nullptr);
    });
}

void ZpPresetWindow::DeleteFolder()
{
    ZpXmlItem* folder = GetSelectedFolder();
    if (folder == nullptr || folder == mDocument.GetRoot())
        return;
    RunCommand([&]() {
        // The document returns the parent, which is selected next because the deleted folder can
        // no longer be shown.
        if (ZpXmlItem* parent = mDocument.DeleteFolder(folder, *this))
            ShowDocument(parent, nullptr);
    });
}

void ZpPresetWindow::SetFolderDialogRoot(const ZpString& root)
{
    FolderDialogRoot() = root;
}

ZpString ZpPresetWindow::ChooseFolderFile(bool save)
{
    ZpFileFilterList filters;
    auto* filter = new ZpFileFilter;
    filter->description = Tr("Preset directories");
    // The extensions are written as one text with semicolons between them, so a further one can be
    // added to this text.
    ZpString::FromText("zppresets").Split(u';', filter->extensions);
    filter->extensions.Sort();
    filters.Add(filter);
    ZpFileDialog dialog(ZpString("ExportPresets"), save,
                        save ? Tr("Export preset directory") : Tr("Import preset directory"), &filters,
                        FolderDialogRoot(), ZpFileSelector::kDefaultOptions);
    // Any modal result but 1 gives an empty path, which both callers take as a cancelled dialog
    // and leave the document untouched.
    if (ZpGetEditorPrompts().RunModal(dialog, this) != 1)
        return ZpString();
    return dialog.GetFilePath();
}

void ZpPresetWindow::ExportFolder()
{
    ZpXmlItem* folder = GetSelectedFolder();
    if (folder == nullptr)
        return;
    RunCommand([&]() {
        const std::vector<int32_t> address = mDocument.GetAddress(folder);
        const ZpString path = ChooseFolderFile(true);
        if (path.IsEmpty())
            return;
        // The dialog ran a modal loop: the folder is taken again from the copy.
        if (ZpXmlItem* chosen = mDocument.Resolve(address))
            mDocument.ExportFolder(chosen, path);
    });
}

void ZpPresetWindow::ImportFolder()
{
    ZpXmlItem* folder = GetSelectedFolder();
    if (folder == nullptr)
        return;
    RunCommand([&]() {
        // As in ExportFolder, the address bridges the time the dialog is open; a folder that no
        // longer resolves ends the import without a change.
        const std::vector<int32_t> address = mDocument.GetAddress(folder);
        const ZpString path = ChooseFolderFile(false);
        if (path.IsEmpty())
            return;
        ZpXmlItem* chosen = mDocument.Resolve(address);
        if (chosen == nullptr)
            return;
        // Two nulls rebuild the view at the root with no preset selected, whichever folder took
        // the import.
        if (mDocument.ImportFolder(chosen, path, *this))
            ShowDocument(nullptr, nullptr);
    });
}

// ---------------------------------------------------------------- events

void ZpPresetWindow::OnTreeSelection(const ZpOnNotifyParams&)
{
    Repaint();
}

void ZpPresetWindow::OnListActivate(const ZpOnNotifyParams&)
{
    LoadCurrentPreset();
}

void ZpPresetWindow::OnListDoubleClick(const ZpOnClickParams&)
{
    LoadCurrentPreset();
}

void ZpPresetWindow::OnFolderButton(const ZpOnClickParams& params)
{
    ZpButton** end = mFolderButtons + 5;
    // The position of the sender in the array is the command. A sender that is not among the
    // buttons gives -1 and does nothing. The 5 above has to follow the array and the enum when a
    // button is added.
    ZpButton** found = std::find_if(mFolderButtons, end, [&](ZpButton* b) { return b == params.sender; });
    switch (found == end ? -1 : int32_t(found - mFolderButtons))
    {
    case kFolderAdd: NewFolder(); break;
    case kFolderRename: RenameFolder(); break;
    case kFolderDelete: DeleteFolder(); break;
    case kFolderExport: ExportFolder(); break;
    case kFolderImport: ImportFolder(); break;
    default: break;
    }
}

void ZpPresetWindow::OnPresetButton(const ZpOnClickParams& params)
{
    ZpButton** end = mPresetButtons + 4;
    // The same lookup over the four preset buttons; Load shares its method with a double-click and
    // with activating a row.
    ZpButton** found = std::find_if(mPresetButtons, end, [&](ZpButton* b) { return b == params.sender; });
    switch (found == end ? -1 : int32_t(found - mPresetButtons))
    {
    case kPresetLoad: LoadCurrentPreset(); break;
    case kPresetAdd: AddPreset(); break;
    case kPresetReplace: ReplacePreset(); break;
    case kPresetDelete: DeletePreset(); break;
    default: break;
    }
}

// ---------------------------------------------------------------- running it, and the menu

bool ZpShowPresetWindow(ZpPresetManager& manager, ZpControl* parent)
{
    ZpPresetWindow window(manager, parent);
    if (!window.Open())
        return false;
    ZpGetEditorPrompts().RunModal(window, parent);
    // The modal result is ignored because it does not tell whether a preset was loaded: Load
    // leaves the window open, and the user closes it later by other means.
    return window.IsPresetLoaded();
}

// Returns true when Edit was chosen or when there is no readable file to build a menu from, and
// false after a preset was picked or the menu was dismissed. Only the presets directly below the
// root are offered.
bool ZpShowPresetsMenu(ZpPresetManager& manager, ZpControl* owner, const ZpString& helpText)
{
    ZpPresetDocument document(manager.GetPresetsFilePath(), manager.GetRootName());
    if (document.Load() != ZpPresetDocument::State::kLoaded)
        return true;
    ZpMenu menu(owner, ZpString());
    std::vector<ZpXmlItem*> listed;
    ZpListFolderPresets(document.GetRoot(), listed);
    for (size_t i = 0; i < listed.size(); ++i)
    {
        ZpContent caption;
        ZpShowPresetRow(manager, *listed[i], caption, owner);
        // The command number is the position in listed, which leads back to the element after the
        // choice; kEditCommand therefore has to lie outside the positions in use.
        menu.AddItem(new ZpMenuItem(caption, int32_t(i)));
    }
    menu.AddItem(new ZpMenuItem(Tr("Edit"), helpText, int32_t(ZpStdIcon::kProcess), ZpPresetWindow::kEditCommand));
    const int32_t chosen = ZpGetEditorPrompts().ChooseFromMenu(menu, owner);
    if (chosen == ZpPresetWindow::kEditCommand)
        return true;
    if (chosen < 0 || chosen >= int32_t(listed.size()))
        return false;
    ZpXmlItem* preset = listed[size_t(chosen)];
    // The menu position is not enough here, since stepping counts through all folders: if a folder
    // with 3 presets stands before the first root preset, menu entry 0 is position 3. It is stored
    // before loading, so it holds even when LoadPreset throws, which passes to the caller.
    manager.mCurrentPresetIndex = document.GetPresetPosition(preset);
    manager.LoadPreset(*preset);
    return false;
}
