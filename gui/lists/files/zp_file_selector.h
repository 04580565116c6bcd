#pragma once
// The file selector: a directory tree ("DirectoryTree") beside the file list ("FileList") in a
// two-column splitter; selecting a folder lists its files by the current filters. XML
// "fileselector". And the file dialog: the system's own modal window for choosing a file to load
// or a name to save to, around a file selector.

#include "gui/controls/zp_statics.h"
#include "gui/lists/files/zp_directory_tree.h"
#include "gui/lists/files/zp_file_list_box.h"

#include <cstdint>

class ZpButton;
class ZpEdit;
class ZpSplitter;

class ZpFileSelector : public ZpPanel
{
public:
    // Option bits.
    static constexpr int32_t kCaptions = 0x01;
    static constexpr int32_t kFolderButtons = 0x02;
    static constexpr int32_t kFileButtons = 0x04;
    static constexpr int32_t kTreeIcons = 0x10;
    static constexpr int32_t kListIcons = 0x20;
    static constexpr int32_t kNoIconsForOneExtension = 0x40;
    static constexpr int32_t kNoTree = 0x80;
    static constexpr int32_t kDefaultOptions = 0x76;

    // Creates the root folder when missing (its failure leaves the constructor as the core's
    // exception). filters are not owned.
    ZpFileSelector(ZpControl* parent, const ZpString& name, const ZpString& root = ZpString(),
                   const ZpFileFilterList* filters = nullptr, int32_t options = kDefaultOptions);

    int32_t GetPlasticity() override { return 3; }
    void GetHelpRecord(ZpXmlItem& item) override;
    bool HasTypeHelp() override { return true; }
    void LoadState(ZpXmlItem& item) override;

    // The full path of the tree's folder; the root path when none is selected.
    ZpString GetDirectory() const;
    ZpString GetRootPath() const;
    ZpString GetRelativePath() const;
    ZpString GetSelectedFileName() const;
    void SelectFile(const ZpString& name);
    // Lists the tree's folder again (an inaccessible one empties and disables the list), then
    // selects name when given.
    void Refresh(const ZpString& name);
    void SetPath(const ZpString& relativePath, const ZpString& name);
    void SetFilters(const ZpFileFilterList* filters);
    void SetMinVisibleRows(int32_t rows);

    ZpDirectoryTreeControl* GetTree() const { return mTree; }
    ZpFileListBox* GetList() const { return mList; }
    ZpOnNotifyEvent& GetDirectoryChangedEvent() { return mOnDirectoryChanged; }
    ZpOnNotifyEvent& GetFileClickedEvent() { return mOnFileClicked; }
    ZpOnNotifyEvent& GetFileActivatedEvent() { return mOnFileActivated; }

private:
    void OnTreeSelection(const ZpOnNotifyParams&);
    void OnListClick(const ZpOnNotifyParams&);
    void OnListActivated(const ZpOnNotifyParams&);

    const ZpFileFilterList* mFilters = nullptr;
    ZpDirectoryTreeControl* mTree = nullptr;
    ZpFileListBox* mList = nullptr;
    ZpSplitter* mSplitter = nullptr;
    ZpOnNotifyEvent mOnDirectoryChanged;
    ZpOnNotifyEvent mOnFileClicked;
    ZpOnNotifyEvent mOnFileActivated;
};

class ZpFileDialog : public ZpControl
{
public:
    // Hides the path edit (beside the selector's options).
    static constexpr int32_t kNoPathEdit = 0x80;

    // name keys the saved state; filters are not owned and must outlive the dialog; root empty:
    // all drives.
    ZpFileDialog(const ZpString& name, bool save, const ZpString& title, const ZpFileFilterList* filters,
                 const ZpString& root, int32_t options = ZpFileSelector::kDefaultOptions);
    ~ZpFileDialog() override;

    bool SaveState(ZpXmlItem& item) override;
    void LoadState(ZpXmlItem& item) override;

    // The selected folder joined with GetFileName.
    ZpString GetFilePath() const;
    // Save mode: the typed name, with the current filter's one extension appended unless it ends
    // with it already (ignoring case). Open mode: the file selected in the list.
    ZpString GetFileName() const;
    ZpString GetRootPath() const { return mSelector->GetRootPath(); }
    ZpString GetRelativePath() const { return mSelector->GetRelativePath(); }
    void SetPath(const ZpString& relativePath, bool lock);
    void SetFileName(const ZpString& name, bool lock);
    ZpString GetFilterText(int32_t index) const;
    int32_t GetFilterIndex() const { return mFilterIndex; }
    void SetFilterIndex(int32_t index);
    // Ends the modal loop; a 1 in save mode asks first before an existing file is replaced.
    void EndDialog(int32_t result);

    ZpEdit* GetPathEdit() const { return mPathEdit; }
    ZpEdit* GetFileNameEdit() const { return mFileNameEdit; }
    ZpFileSelector* GetSelector() const { return mSelector; }
    ZpButton* GetFilterButton() const { return mFilterButton; }
    ZpButton* GetOkButton() const { return mOk; }
    ZpButton* GetCancelButton() const { return mCancel; }
    ZpContainer* GetCustom() const { return mCustom; }

private:
    void ApplyFilter();
    void UpdatePathEdit(const ZpOnNotifyParams&);
    void OnFileClicked(const ZpOnNotifyParams&);
    void OnFileActivated(const ZpOnNotifyParams&);
    void OnPathEntered(const ZpOnNotifyParams&);
    void OnOk(const ZpOnClickParams&);
    void OnFilterButton(const ZpOnClickParams&);
    void TakeFileNameFromList();
    ZpString CurrentExtension() const;

    ZpEdit* mPathEdit = nullptr;
    ZpFileSelector* mSelector = nullptr;
    ZpEdit* mFileNameEdit = nullptr;
    ZpButton* mFilterButton = nullptr;
    ZpContainer* mCustom = nullptr;
    ZpButton* mOk = nullptr;
    ZpButton* mCancel = nullptr;
    const ZpFileFilterList* mFilters = nullptr;
    int32_t mFilterIndex = 0;
    ZpFileFilterList mCurrentFilter;
    bool mSave = false;
    bool mConfirmOverwrite = true;
};
