#pragma once
// The folder browser: a tree control whose nodes list their sub-folders from the file system the
// first time they are needed, probe once whether a folder has any, show a folder icon each and drop
// their children again when their branch closes. The root is the list of drives (empty root path)
// or one folder. XML "directorytree" starts at the drives.

#include "graphics/zp_bitmap.h"
#include "gui/lists/zp_tree_control.h"

#include <cstdint>

class ZpDirectoryTreeDynamic
{
public:
    // Listing state bits.
    static constexpr uint8_t kListed = 0x01;
    static constexpr uint8_t kEmptinessKnown = 0x02;
    static constexpr uint8_t kEmpty = 0x04;
    // Option bits, inherited by the children.
    static constexpr uint8_t kShowFiles = 0x01;
    static constexpr uint8_t kLoadIcons = 0x02;

    // The root: name and base path are the root path.
    ZpDirectoryTreeDynamic(const ZpString& rootPath, uint8_t options);
    // A listed node of the folder parentPath; with loadIcons its icon and folder settings are read,
    // never above iconLimit.
    ZpDirectoryTreeDynamic(const ZpString& parentPath, const ZpString& name, bool isFile, uint8_t options,
                           const ZpString& iconLimit);
    ZpDirectoryTreeDynamic(const ZpDirectoryTreeDynamic&) = delete;
    ZpDirectoryTreeDynamic& operator=(const ZpDirectoryTreeDynamic&) = delete;

    const ZpString& GetId() const { return mName; }
    const ZpString& GetName() const { return mName; }
    // Name as text, the icon and the font of the folder settings.
    ZpContent GetContent() const;
    // Deletes the children and forgets the listing; the next access lists the folder again.
    void ForgetListing();
    void AppendChild(ZpDirectoryTreeDynamic* child);

    ZpString mName;
    uint8_t mIsFile = 0;
    // A symbolic link or junction: shown, never listed or walked into.
    uint8_t mIsLink = 0;
    int32_t mFlags = 0x24;
    ZpDirectoryTreeDynamic* mParent = nullptr;
    ZpDirectoryTreeDynamic* mNext = nullptr;
    ZpDirectoryTreeDynamic* mPrevious = nullptr;
    int32_t mLevel = 0;
    uint8_t mListState = 0;
    ZpList<ZpDirectoryTreeDynamic, 2> mChildren;
    ZpString mBasePath;
    uint8_t mOptions = 0;
    ZpBitmap mIcon;
    int32_t mFont = -1;
};

class ZpDirectoryTreeControl : public ZpTreeControlT<ZpDirectoryTreeDynamic>
{
public:
    using Node = ZpDirectoryTreeDynamic;

    ZpDirectoryTreeControl(ZpControl* parent, const ZpString& name, const ZpString& rootPath = ZpString(),
                           bool showFiles = false, bool loadIcons = true);

    // ---- template hooks ----
    int32_t ChildCount(Node* node) override;
    Node* ChildAt(Node* node, int32_t index) override;
    bool IsExpandable(Node* node) override { return !IsEmpty(node); }
    void ResetItemStates(Node* node) override;
    ZpContent GetItemContent(Node* node) override;
    void LoadItemStates(Node* node, ZpXmlItem& element) override;
    void ToggleExpand(Node* node) override;

    void SetRootContent(const ZpContent& content);
    ZpContent GetRootContent() const { return mRootContent; }

    // ---- paths ("/" between components) ----
    ZpString GetFullPath(const Node* node) const;
    ZpString GetRootPath() const;
    ZpString GetItemPath(const Node* node) const;
    ZpString GetCurrentPath() const { return GetItemPath(mCurrent); }
    ZpString GetCurrentRelativePath() const;
    // Follows the components of a path relative to the root; at the first miss the node reached so
    // far when deepest is set, else null. An empty path gives the root.
    Node* FindItemByFolderPath(const ZpString& relativePath, bool deepest);
    void SelectPath(const ZpString& relativePath, bool notify);
    void SelectFullPath(const ZpString& fullPath, bool notify);

    // ---- nodes ----
    void ListChildren(Node* node);
    // Whether the node has no sub-folders to show; probes a folder not listed yet once.
    bool IsEmpty(Node* node);
    // Removes one node (the current item moves to the row above it).
    void RemoveItem(Node* node, bool notify);
    // Counts of the file system's folder listings (full listings and probes); for tests and
    // benchmarks.
    int32_t GetListingCount() const { return mListings; }
    int32_t GetProbeCount() const { return mProbes; }

    // ---- folder commands, the buttons "Create", "Rename", "Delete" ----
    void CreateFolder();
    void RenameFolder();
    void DeleteFolder();
    // A bottom row with the three command buttons.
    void AddCommandButtons();

private:
    void OnCreateClick(const ZpOnClickParams& params) { (void)params; CreateFolder(); }
    void OnRenameClick(const ZpOnClickParams& params) { (void)params; RenameFolder(); }
    void OnDeleteClick(const ZpOnClickParams& params) { (void)params; DeleteFolder(); }
    void EnsureListed(Node* node);

    ZpContent mRootContent;
    int32_t mListings = 0;
    int32_t mProbes = 0;
};
