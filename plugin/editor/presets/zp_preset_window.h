#pragma once
// The preset window of one preset store: the folder tree on the left with Add, Rename, Delete,
// Export and Import below it, the presets of the selected folder on the right with Load, Add,
// Replace and Delete, and Close at the bottom. The window works on its own copy of the store's
// file (ZpPresetDocument); every command changes the file at once through the document, which
// re-reads the file first and writes it safely, and the window then shows the document anew.
// And the presets menu of a "Presets" button in menu mode: the presets at the top of the file and
// "Edit", which opens the window.

#include "gui/window/values/zp_content_data.h"
#include "gui/window/zp_control.h"
#include "plugin/editor/presets/zp_preset_document.h"
#include "plugin/editor/presets/zp_preset_exchange.h"
#include "plugin/editor/presets/zp_preset_manager.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZpButton;
class ZpListBox;
class ZpPresetTreeControl;
class ZpPresetTreeNode;
class ZpSplitter;

// An owner whose preset rows are not the preset's name (a colour strip, an envelope drawing)
// implements this beside ZpPresetOwner. False: the preset gets no row.
class ZpPresetRowOwner
{
public:
    virtual ~ZpPresetRowOwner() = default;
    virtual bool ShowPresetName(const ZpXmlItem& element, ZpContent& content, ZpControl* context) = 0;
};

// The row of a preset for the manager's owner: the owner's own when it is a ZpPresetRowOwner,
// otherwise the preset's "name" ("Unnamed preset" when empty; no row without "name").
bool ZpShowPresetRow(ZpPresetManager& manager, const ZpXmlItem& element, ZpContent& content, ZpControl* context);
// The row of a preset listed by name: its "name" ("Unnamed preset" when empty); false without one.
bool ZpShowNamedPresetRow(const ZpXmlItem& element, ZpContent& content);

class ZpPresetWindow : public ZpControl, public ZpPresetPrompts
{
public:
    // The command id of the presets menu's "Edit".
    static constexpr int32_t kEditCommand = 100000;

    // Builds the window for manager's store; parent: the control whose root window owns it.
    ZpPresetWindow(ZpPresetManager& manager, ZpControl* parent);
    ~ZpPresetWindow() override;

    // Loads the store's file: a damaged file is offered to be kept aside (renamed with the date)
    // before anything else; No leaves it alone and the window is not to be shown (false). Then
    // packs plain presets (written only when that packed any), runs the online exchange when it is
    // due and shows the folders and the manager's current preset.
    bool Open();

    // ---- ZpControl ----
    void UpdateVisibleRect() override;
    // Rebuilds the presets list from the selected folder and sets the buttons' enabled states.
    void Repaint() override;
    // Applies the saved state twice (the list's selection needs the restored folder's rows), then
    // shows the manager's current preset when it was pending.
    void LoadState(ZpXmlItem& item) override;

    // ---- ZpPresetPrompts (the questions of the commands, over this window) ----
    bool Confirm(const ZpString& question) override;
    bool AskText(const ZpString& prompt, ZpString& text) override;

    // ---- commands (the buttons, the list's double click and Enter run them) ----
    void LoadCurrentPreset();
    void AddPreset();
    void ReplacePreset();
    void DeletePreset();
    void NewFolder();
    void RenameFolder();
    void DeleteFolder();
    void ExportFolder();
    void ImportFolder();

    // Selects the preset's folder and makes its row current.
    void SelectPreset(const ZpXmlItem* preset);
    // Records the preset's position among all presets of the copy as the manager's current preset.
    void SetCurrentPresetIndex(const ZpXmlItem* preset);

    // The folder the export and import dialogs show (empty: the system's drives, the default).
    static void SetFolderDialogRoot(const ZpString& root);

    bool IsPresetLoaded() const { return mPresetLoaded; }
    ZpPresetDocument& GetDocument() { return mDocument; }
    ZpPresetTreeControl* GetTree() const { return mTree; }
    ZpListBox* GetList() const { return mList; }
    // The selected folder's element (the root's for the root folder).
    ZpXmlItem* GetSelectedFolder() const;
    // The element of the current row; null without one.
    ZpXmlItem* GetCurrentPreset() const;
    // Folder buttons "add", "rename", "delete", "export", "import"; preset buttons "load", "add",
    // "replace", "delete"; and "closebutton".
    ZpButton* GetFolderButton(int32_t index) const { return mFolderButtons[index]; }
    ZpButton* GetPresetButton(int32_t index) const { return mPresetButtons[index]; }
    ZpButton* GetCloseButton() const { return mClose; }

private:
    void OnTreeSelection(const ZpOnNotifyParams&);
    void OnListActivate(const ZpOnNotifyParams&);
    void OnListDoubleClick(const ZpOnClickParams&);
    void OnFolderButton(const ZpOnClickParams& params);
    void OnPresetButton(const ZpOnClickParams& params);
    // The file's document shown anew: folder and preset (elements of the current copy, null for
    // the root folder and no preset) selected.
    void ShowDocument(const ZpXmlItem* folder, const ZpXmlItem* preset);
    // Runs a command; an error is shown and the window follows what the copy holds then.
    template <class F>
    void RunCommand(F&& command);
    void RunExchange();
    ZpString ChooseFolderFile(bool save);

    ZpPresetManager& mManager;
    // The control that opened the window: the exchange's progress window goes over it.
    ZpControl* mParent = nullptr;
    ZpPresetDocument mDocument;
    bool mPresetLoaded = false;
    bool mRefreshing = false;
    ZpSplitter* mSplitter = nullptr;
    ZpPresetTreeControl* mTree = nullptr;
    ZpListBox* mList = nullptr;
    ZpButton* mFolderButtons[5] = {};
    ZpButton* mPresetButtons[4] = {};
    ZpButton* mClose = nullptr;
    // The elements of the list's rows, row by row (the document owns them).
    std::vector<ZpXmlItem*> mRows;
    // The manager's current preset, shown once more after the saved state was applied.
    std::vector<int32_t> mPendingPreset;
    bool mHasPending = false;
};

// Runs the preset window modally over parent; true when a preset was loaded from it.
bool ZpShowPresetWindow(ZpPresetManager& manager, ZpControl* parent);

// One online exchange of the file at path under a progress window over owner: the exchange runs on
// a worker thread while the GUI thread keeps the windows going, shows its stages, and the window's
// Cancel ends it within a second (as cancelled: nothing saved). Throws what the exchange throws.
ZpPresetExchangeResult ZpRunPresetExchange(const ZpString& path, const ZpString& rootName, const ZpString& storeName,
                                           const ZpString& address, ZpPresetExchangeSettings settings, bool consent,
                                           ZpControl* owner);

// The presets menu for owner: one entry per "preset" directly in the file's root, then "Edit"
// with helpText. A chosen preset is loaded. True when the caller is to open the full editor
// ("Edit" chosen, or the file cannot be read); false when dismissed or a preset was chosen.
bool ZpShowPresetsMenu(ZpPresetManager& manager, ZpControl* owner, const ZpString& helpText);
