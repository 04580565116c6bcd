#include "gui/lists/files/zp_directory_tree.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_formatter.h"
#include "core/zp_path.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/files/zp_file_commands.h"
#include "gui/lists/files/zp_file_icons.h"
#include "gui/lists/zp_tree_control_impl.h"

#include <algorithm>
#include <memory>
#include <vector>

template class ZpTreeControlT<ZpDirectoryTreeDynamic>;

// ---------------------------------------------------------------- nodes

ZpDirectoryTreeDynamic::ZpDirectoryTreeDynamic(const ZpString& rootPath, uint8_t options)
    : mName(rootPath)
    , mBasePath(rootPath)
    , mOptions(options)
{
}

ZpDirectoryTreeDynamic::ZpDirectoryTreeDynamic(const ZpString& parentPath, const ZpString& name, bool isFile,
                                               uint8_t options, const ZpString& iconLimit)
    : mName(name)
    , mIsFile(isFile ? 1 : 0)
    , mOptions(options)
{
    if ((options & kLoadIcons) == 0)
        return;
    const ZpString full = ZpJoinPath(parentPath, name);
    try
    {
        ZpLoadFileIcon(full, mIcon, 16, iconLimit);
        if (!isFile && ZpDirectoryAccessible(full))
            mFont = ZpReadDirectoryFont(full);
    }
    catch (const ZpException&)
    {
        // A folder that cannot dress itself keeps the defaults.
    }
}

ZpContent ZpDirectoryTreeDynamic::GetContent() const
{
    ZpContent content(mName);
    ZpContentData& data = content.Edit();
    data.mTextFlags = 8 | 0x10;
    if (!mIcon.IsEmpty())
        data.SetIcon(const_cast<ZpBitmap*>(&mIcon));
    if (mFont != -1)
        data.mFont = mFont;
    return content;
}

void ZpDirectoryTreeDynamic::ForgetListing()
{
    mChildren.Clear(false);
    mListState = uint8_t(mListState & ~(kListed | kEmptinessKnown));
}

void ZpDirectoryTreeDynamic::AppendChild(ZpDirectoryTreeDynamic* child)
{
    ZpAppendTreeChild(this, child);
}

// ---------------------------------------------------------------- control

ZpDirectoryTreeControl::ZpDirectoryTreeControl(ZpControl* parent, const ZpString& name, const ZpString& rootPath,
                                               bool showFiles, bool loadIcons)
    : ZpTreeControlT<ZpDirectoryTreeDynamic>(parent, name)
{
    if (loadIcons)
        SetItemHeight(std::max(mItemHeight, 18));
    const uint8_t options = uint8_t((showFiles ? Node::kShowFiles : 0) | (loadIcons ? Node::kLoadIcons : 0));
    auto* root = new Node(rootPath, options);
    SetRoot(root);
    root->mFlags |= kZpItemOpen;
    ZpContent content(ZpTranslate(ZpString::FromText("Root")));
    content.Edit().mTextFlags = 8;
    content.Edit().mFont = int32_t(ZpStdFont::kItalic);
    mRootContent = content;
}

void ZpDirectoryTreeControl::SetRootContent(const ZpContent& content)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mRootContent = content;
}

ZpContent ZpDirectoryTreeControl::GetItemContent(Node* node)
{
    return node == mRootItem ? mRootContent : node->GetContent();
}

void ZpDirectoryTreeControl::EnsureListed(Node* node)
{
    if ((node->mListState & Node::kListed) != 0)
        return;
    ListChildren(node);
    node->mListState |= Node::kListed;
}

int32_t ZpDirectoryTreeControl::ChildCount(Node* node)
{
    EnsureListed(node);
    return node->mChildren.GetCount();
}

ZpDirectoryTreeControl::Node* ZpDirectoryTreeControl::ChildAt(Node* node, int32_t index)
{
    EnsureListed(node);
    return node->mChildren.Get(index);
}

namespace
{

void SortNames(std::vector<ZpString>& names)
{
    std::sort(names.begin(), names.end(), [](const ZpString& a, const ZpString& b) { return a.CompareNoCase(b) < 0; });
}

} // namespace

void ZpDirectoryTreeControl::ListChildren(Node* node)
{
    if (node->mIsFile != 0 || node->mIsLink != 0)
        return;
    const ZpString path = GetFullPath(node);
    const ZpString limit = GetRootPath();
    try
    {
        ++mListings;
        std::vector<ZpString> folders, links, files;
        {
            ZpFileEnumerator enumerator(path, true, (node->mOptions & Node::kShowFiles) != 0);
            ZpFileEntry entry;
            while (enumerator.Next(entry))
            {
                if (entry.isDirectory)
                    (entry.isLink ? links : folders).push_back(entry.name);
                else
                    files.push_back(entry.name);
            }
        }
        // Links to folders sort among the folders.
        std::vector<std::pair<ZpString, bool>> entries;
        for (const ZpString& name : folders)
            entries.emplace_back(name, false);
        for (const ZpString& name : links)
            entries.emplace_back(name, true);
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.first.CompareNoCase(b.first) < 0; });
        for (const auto& [name, isLink] : entries)
        {
            auto child = std::make_unique<Node>(path, name, false, node->mOptions, limit);
            child->mIsLink = isLink ? 1 : 0;
            node->AppendChild(child.get());
            child.release();
        }
        SortNames(files);
        for (const ZpString& name : files)
        {
            auto child = std::make_unique<Node>(path, name, true, node->mOptions, limit);
            node->AppendChild(child.get());
            child.release();
        }
    }
    catch (const ZpException&)
    {
        // An inaccessible folder lists nothing; the nodes appended so far stay.
    }
}

bool ZpDirectoryTreeControl::IsEmpty(Node* node)
{
    if (node->mIsFile != 0 || node->mIsLink != 0)
        return true;
    if ((node->mListState & Node::kListed) != 0)
        return node->mChildren.GetCount() < 1;
    if ((node->mListState & Node::kEmptinessKnown) != 0)
        return (node->mListState & Node::kEmpty) != 0;
    bool empty = true;
    try
    {
        ++mProbes;
        ZpFileEnumerator enumerator(GetFullPath(node), true, (node->mOptions & Node::kShowFiles) != 0);
        ZpFileEntry entry;
        empty = !enumerator.Next(entry);
    }
    catch (const ZpException&)
    {
        empty = false;
    }
    node->mListState = uint8_t((node->mListState & ~Node::kEmpty) | Node::kEmptinessKnown | (empty ? Node::kEmpty : 0));
    return empty;
}

void ZpDirectoryTreeControl::ToggleExpand(Node* node)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (node == nullptr || IsEmpty(node))
        return;
    if ((node->mFlags & kZpItemOpen) != 0)
    {
        if (mCurrent != node && InSubtree(mCurrent, node))
            mCurrent = node;
        if (mFirstVisible != node && InSubtree(mFirstVisible, node))
            mFirstVisible = node;
        node->mFlags &= ~int32_t(kZpItemOpen);
        node->mChildren.Clear(false);
        node->mListState = uint8_t(node->mListState & ~Node::kListed);
    }
    else
    {
        node->mFlags |= kZpItemOpen;
        const int32_t count = ChildCount(node);
        if (count > 0)
            EnsureItemVisible(ChildAt(node, count - 1));
        EnsureItemVisible(node);
    }
    Repaint();
    mOnItemExpand.Post(ZpGetWindows(), static_cast<ZpObject*>(this), node);
}

void ZpDirectoryTreeControl::ResetItemStates(Node* node)
{
    node->mFlags &= ~int32_t(kZpItemCheckMask | kZpItemOpen);
    node->ForgetListing();
    EnsureListed(node);
}

void ZpDirectoryTreeControl::LoadItemStates(Node* node, ZpXmlItem& element)
{
    ZpTreeControlT<ZpDirectoryTreeDynamic>::LoadItemStates(node, element);
    if ((node->mFlags & kZpItemOpen) == 0 && node != mRootItem)
    {
        node->mChildren.Clear(false);
        node->mListState = uint8_t(node->mListState & ~Node::kListed);
    }
}

// ---------------------------------------------------------------- paths

ZpString ZpDirectoryTreeControl::GetFullPath(const Node* node) const
{
    if (node == nullptr)
        return ZpString();
    std::vector<const Node*> chain;
    const Node* top = node;
    for (; top->mParent != nullptr; top = top->mParent)
        chain.push_back(top);
    ZpString path = top->mBasePath;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        if (!path.IsEmpty() && path[path.GetLength() - 1] != u'/')
            path.AppendChar(u'/');
        path.Append((*it)->mName);
    }
    return path;
}

ZpString ZpDirectoryTreeControl::GetRootPath() const
{
    return GetFullPath(mRootItem);
}

ZpString ZpDirectoryTreeControl::GetItemPath(const Node* node) const
{
    return node == nullptr ? GetRootPath() : GetFullPath(node);
}

ZpString ZpDirectoryTreeControl::GetCurrentRelativePath() const
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    std::vector<const Node*> chain;
    for (const Node* node = mCurrent; node != nullptr && node != mRootItem; node = node->mParent)
        chain.push_back(node);
    ZpString path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        if (!path.IsEmpty())
            path.AppendChar(u'/');
        path.Append((*it)->mName);
    }
    return path;
}

ZpDirectoryTreeControl::Node* ZpDirectoryTreeControl::FindItemByFolderPath(const ZpString& relativePath, bool deepest)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    Node* node = mRootItem;
    if (node == nullptr)
        return nullptr;
    ZpStringList parts;
    relativePath.Split(u'/', parts);
    for (int32_t i = 0; i < parts.GetCount(); ++i)
    {
        const ZpString& part = parts[i];
        if (part.IsEmpty())
            continue;
        Node* found = nullptr;
        const int32_t count = ChildCount(node);
        for (int32_t c = 0; c < count && found == nullptr; ++c)
            if (ChildAt(node, c)->mName.CompareNoCase(part) == 0)
                found = ChildAt(node, c);
        if (found == nullptr)
            return deepest ? node : nullptr;
        node = found;
    }
    return node;
}

void ZpDirectoryTreeControl::SelectPath(const ZpString& relativePath, bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    Node* node = FindItemByFolderPath(relativePath, true);
    if (node == nullptr)
        return;
    ExpandParents(node);
    Repaint();
    EnsureItemVisible(node);
    SetCurrentItem(node, notify);
}

void ZpDirectoryTreeControl::SelectFullPath(const ZpString& fullPath, bool notify)
{
    SelectPath(ZpRelativePath(fullPath, GetRootPath()), notify);
}

void ZpDirectoryTreeControl::RemoveItem(Node* node, bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (node == nullptr)
        return;
    if (node == mRootItem)
    {
        mFirstVisible = nullptr;
        SetCurrentItem(nullptr, notify);
        SetRoot(nullptr);
        Repaint();
        return;
    }
    if (InSubtree(mCurrent, node))
    {
        Node* above = GetPrevVisibleItem(node);
        if (above == mRootItem && !mShowRoot)
            above = node->mNext;
        SetCurrentItem(above, notify);
    }
    if (InSubtree(mFirstVisible, node))
        mFirstVisible = nullptr;
    Node* parent = node->mParent;
    if (node->mPrevious != nullptr)
        node->mPrevious->mNext = node->mNext;
    if (node->mNext != nullptr)
        node->mNext->mPrevious = node->mPrevious;
    parent->mChildren.RemoveAt(parent->mChildren.IndexOf(node), false);
    Repaint();
}

// ---------------------------------------------------------------- folder commands

void ZpDirectoryTreeControl::CreateFolder()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    Node* node = mCurrent != nullptr ? mCurrent : mRootItem;
    if (node == nullptr)
        return;
    if (node->mIsLink != 0 || node->mIsFile != 0)
    {
        ShowErrorMessage(ZpMessageContent(ZpFormatTranslated("Sorry, a directory cannot be created in \"{0}\".", node->mName)), this);
        return;
    }
    ZpString typed;
    if (!AskForText(ZpMessageContent(ZpTranslate(ZpString::FromText("Enter new directory name"))), typed, true, this))
        return;
    ZpString name;
    const ZpString problem = ZpCheckEntryName(typed, name);
    if (!problem.IsEmpty())
    {
        ShowErrorMessage(ZpMessageContent(problem), this);
        return;
    }
    const ZpString folder = GetItemPath(node);
    ZpString path;
    try
    {
        path = ZpJoinEntryPath(folder, name);
        ZpCreatePath(path);
    }
    catch (const ZpException& e)
    {
        ShowErrorMessage(ZpMessageContent(e.GetMessage()), this);
    }
    node->ForgetListing();
    if (!path.IsEmpty())
        SelectFullPath(path, true);
    Repaint();
}

void ZpDirectoryTreeControl::RenameFolder()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    Node* node = mCurrent;
    if (node == nullptr)
        return;
    const ZpString oldPath = GetItemPath(node);
    if (node == mRootItem || ZpIsVolumeRoot(oldPath))
    {
        ShowErrorMessage(ZpMessageContent(ZpFormatTranslated("Sorry, the directory \"{0}\" cannot be renamed.", oldPath)), this);
        return;
    }
    ZpString typed = node->mName;
    if (!AskForText(ZpMessageContent(ZpFormatTranslated("Rename directory \"{0}\" to", node->mName)), typed, true, this))
        return;
    ZpString name;
    const ZpString problem = ZpCheckEntryName(typed, name);
    if (!problem.IsEmpty())
    {
        ShowErrorMessage(ZpMessageContent(problem), this);
        return;
    }
    try
    {
        const ZpString newPath = ZpJoinEntryPath(ZpExtractDirectory(oldPath), name);
        ZpRenameFile(oldPath, newPath);
        node->mName = name;
        InvalidateItem(node);
    }
    catch (const ZpException& e)
    {
        ShowErrorMessage(ZpMessageContent(e.GetMessage()), this);
    }
}

void ZpDirectoryTreeControl::DeleteFolder()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    Node* node = mCurrent;
    if (node == nullptr)
        return;
    const ZpString path = GetFullPath(node);
    // Never the tree's root, a drive or anything the tree does not hold.
    if (node == mRootItem || ZpIsVolumeRoot(path) || !ZpIsPathInside(path, GetRootPath(), false))
    {
        ShowErrorMessage(ZpMessageContent(ZpFormatTranslated("Sorry, the directory \"{0}\" cannot be deleted.", path)), this);
        return;
    }
    if (!AskQuestion(ZpMessageContent(ZpFormatTranslated("Are you sure you want to delete directory \"{0}\" and all subdirectories?",
                                    node->mName)),
                     this, false))
        return;
    try
    {
        ZpDeleteEntry(path);
        RemoveItem(node, false);
        Repaint();
        mOnSelectionChange.Post(ZpGetWindows(), static_cast<ZpObject*>(this));
    }
    catch (const ZpException& e)
    {
        ShowErrorMessage(ZpMessageContent(e.GetMessage()), this);
    }
}

void ZpDirectoryTreeControl::AddCommandButtons()
{
    auto* layout = new ZpLayoutBottom(this);
    auto add = [this, layout](const char* caption, const char* name, void (ZpDirectoryTreeControl::*handler)(const ZpOnClickParams&)) {
        auto* button = new ZpButton(this, ZpString::FromText(name), ZpContent(ZpTranslate(ZpString::FromText(caption))),
                                    this, handler);
        button->SetFlag(kTabStop, false);
        layout->AddControlDefault(button);
    };
    add("Create", "create", &ZpDirectoryTreeControl::OnCreateClick);
    add("Rename", "rename", &ZpDirectoryTreeControl::OnRenameClick);
    add("Delete", "delete", &ZpDirectoryTreeControl::OnDeleteClick);
}
