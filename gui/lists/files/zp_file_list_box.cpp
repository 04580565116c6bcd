#include "gui/lists/files/zp_file_list_box.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_formatter.h"
#include "core/zp_path.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/files/zp_file_commands.h"
#include "gui/lists/files/zp_file_icons.h"
#include "gui/lists/zp_list_box_impl.h"

#include <memory>

template class ZpListBoxT<ZpList<ZpFileListBoxItem, 2>>;

// ---------------------------------------------------------------- filters

int32_t ZpCountExtensions(const ZpFileFilterList* filters)
{
    int32_t count = 0;
    if (filters != nullptr)
        for (const ZpFileFilter* filter : *filters)
            count += filter->extensions.GetCount();
    return count;
}

ZpString ZpGetFirstExtension(const ZpFileFilterList* filters)
{
    if (filters != nullptr)
        for (const ZpFileFilter* filter : *filters)
            if (filter->extensions.GetCount() > 0)
                return filter->extensions.Get(0);
    return ZpString();
}

bool ZpFiltersAccept(const ZpFileFilterList* filters, const ZpString& name)
{
    if (filters == nullptr)
        return true;
    const int32_t dot = name.FindReverse(u'.');
    if (dot < 0)
        return false;
    const ZpString extension = name.Mid(dot + 1);
    for (const ZpFileFilter* filter : *filters)
        for (int32_t i = 0; i < filter->extensions.GetCount(); ++i)
            if (filter->extensions.Get(i).CompareNoCase(extension) == 0)
                return true;
    return false;
}

namespace
{

bool EndsWithExtension(const ZpString& name, const ZpString& extension)
{
    const int32_t n = extension.GetLength();
    return n > 0 && name.GetLength() > n + 1 && name[name.GetLength() - n - 1] == u'.' &&
           name.CompareNoCase(name.GetLength() - n, extension, 0, n) == 0;
}

} // namespace

ZpString ZpWithExtension(const ZpString& name, const ZpString& extension)
{
    if (extension.IsEmpty() || EndsWithExtension(name, extension))
        return name;
    ZpString result = name;
    result.AppendChar(u'.');
    result.Append(extension);
    return result;
}

ZpString ZpWithoutExtension(const ZpString& name, const ZpString& extension)
{
    if (!EndsWithExtension(name, extension))
        return name;
    return name.Mid(0, name.GetLength() - extension.GetLength() - 1);
}

// ---------------------------------------------------------------- items

ZpFileListBoxItem::ZpFileListBoxItem(const ZpString& name, const ZpString& displayName, bool folder)
    : mName(name)
    , mDisplayName(displayName)
    , mFolder(folder ? 1 : 0)
{
    UpdateContent();
}

void ZpFileListBoxItem::SetNames(const ZpString& name, const ZpString& displayName)
{
    mName = name;
    mDisplayName = displayName;
    UpdateContent();
}

void ZpFileListBoxItem::UpdateContent()
{
    ZpContent content(mDisplayName);
    ZpContentData& data = content.Edit();
    data.mTextFlags = 8;
    if (mIcon.GetWidth() > 0 && mIcon.GetHeight() > 0)
    {
        data.SetIcon(&mIcon);
        data.mTextFlags = 0x18;
        data.mAlignment = 1;
    }
    else if (IsFolder())
        data.SetStdIcon(int32_t(ZpStdIcon::kDirectory));
    data.mTextFlags |= 0x10;
    mContent = content;
}

// ---------------------------------------------------------------- list

ZpFileListBox::ZpFileListBox(ZpControl* parent, const ZpString& name, bool showFolders, bool showIcons)
    : ZpListBoxT<ZpList<ZpFileListBoxItem, 2>>(parent, name)
    , mShowFolders(showFolders)
    , mShowIcons(showIcons)
{
    EnsureItems();
    if (showIcons)
        SetItemHeight(std::max(GetItemHeight(), 18));
}

void ZpFileListBox::SortItems()
{
    mItems->Sort([](const ZpFileListBoxItem& a, const ZpFileListBoxItem& b) {
        if (a.IsFolder() != b.IsFolder())
            return a.IsFolder() ? 1 : -1;
        return a.GetDisplayName().CompareNoCase(b.GetDisplayName());
    });
}

void ZpFileListBox::LoadDirectory(const ZpString& path, const ZpFileFilterList* filters)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mPath = path;
    mFilters = filters;
    EnsureItems();
    mItems->Clear(false);
    mCurrent = 0;
    mFirstVisible = 0;
    try
    {
        const bool strip = ZpCountExtensions(filters) == 1;
        const ZpString& limit = mIconLimit.IsEmpty() ? path : mIconLimit;
        ZpFileEnumerator enumerator(path, mShowFolders, true);
        ZpFileEntry entry;
        while (enumerator.Next(entry))
        {
            std::unique_ptr<ZpFileListBoxItem> item;
            if (entry.isDirectory)
            {
                item = std::make_unique<ZpFileListBoxItem>(entry.name, entry.name, true);
                ZpLoadFileIcon(ZpJoinPath(path, entry.name), item->mIcon, 16, limit);
            }
            else
            {
                if (!ZpFiltersAccept(filters, entry.name))
                    continue;
                ZpString shown = entry.name;
                const int32_t dot = shown.FindReverse(u'.');
                if (strip && dot >= 0)
                    shown = shown.Mid(0, dot);
                item = std::make_unique<ZpFileListBoxItem>(entry.name, shown, false);
                if (mShowIcons)
                    ZpLoadFileIcon(ZpJoinPath(path, entry.name), item->mIcon, 16, limit);
            }
            item->UpdateContent();
            mItems->Add(item.get());
            item.release();
        }
    }
    catch (...)
    {
        Repaint();
        throw;
    }
    SortItems();
    Repaint();
}

ZpFileListBoxItem* ZpFileListBox::GetSelectedItem() const
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    return GetItem(mCurrent);
}

ZpString ZpFileListBox::GetSelectedFileName() const
{
    const ZpFileListBoxItem* item = GetSelectedItem();
    return item == nullptr || item->IsFolder() ? ZpString() : item->GetName();
}

ZpString ZpFileListBox::GetSelectedDisplayName() const
{
    const ZpFileListBoxItem* item = GetSelectedItem();
    return item == nullptr ? ZpString() : item->GetDisplayName();
}

ZpString ZpFileListBox::GetSelectedPath() const
{
    const ZpString name = GetSelectedFileName();
    return name.IsEmpty() ? ZpString() : ZpJoinPath(mPath, name);
}

int32_t ZpFileListBox::FindByName(const ZpString& name) const
{
    return FindItemByText(name);
}

ZpString ZpFileListBox::MakeDisplayName(const ZpFileListBoxItem& item) const
{
    const ZpString& name = item.GetName();
    if (item.IsFolder() || ZpCountExtensions(mFilters) != 1)
        return name;
    const int32_t dot = name.FindReverse(u'.');
    return dot < 0 ? name : name.Mid(0, dot);
}

void ZpFileListBox::SelectByName(const ZpString& name)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const int32_t index = FindByName(name);
    if (index < 0)
        return;
    if (mMultiSelect)
    {
        SelectAll(false, false);
        SetItemSelected(index, true, false);
    }
    SetCurrentItem(index, false);
    EnsureVisible(index);
}

int32_t ZpFileListBox::OnEvent(const ZpSystemEvent& event)
{
    const int32_t result = ZpListBoxT<ZpList<ZpFileListBoxItem, 2>>::OnEvent(event);
    if (GetItemCount() == 0)
        return result;
    const int32_t x = event.x - GetOriginX(), y = event.y - GetOriginY();
    if (!GetRowsRect().Contains(x, y))
        return result;
    if (event.type == ZpSystemEvent::kLeftUp)
        mOnClick.Post(ZpGetWindows(), static_cast<ZpObject*>(this));
    else if (event.type == ZpSystemEvent::kLeftDoubleClick)
    {
        SetCurrentItem(GetItemAt(x, y), true);
        mOnDoubleClick.Post(ZpGetWindows(), static_cast<ZpObject*>(this));
        return 1;
    }
    return result;
}

// ---------------------------------------------------------------- commands

void ZpFileListBox::RenameSelected()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const ZpString path = GetSelectedPath();
    if (path.IsEmpty())
        return;
    const ZpString shown = GetSelectedDisplayName();
    ZpString typed = shown;
    if (!AskForText(ZpMessageContent(ZpFormatTranslated("Rename file \"{0}\" to", shown)), typed, true, this))
        return;
    ZpString name;
    ZpString problem = ZpCheckEntryName(typed, name);
    if (problem.IsEmpty() && ZpCountExtensions(mFilters) == 1)
    {
        // The typed name gets the one extension unless it carries it already.
        name = ZpWithExtension(name, ZpGetFirstExtension(mFilters));
        ZpString checked;
        problem = ZpCheckEntryName(name, checked);
    }
    if (!problem.IsEmpty())
    {
        ShowErrorMessage(ZpMessageContent(problem), this);
        return;
    }
    try
    {
        const ZpString newPath = ZpJoinEntryPath(mPath, name);
        ZpRenameFile(path, newPath);
        ZpFileListBoxItem* item = GetSelectedItem();
        item->mName = name;
        item->SetNames(name, MakeDisplayName(*item));
        SortItems();
        SelectByName(name);
        Repaint();
    }
    catch (const ZpException& e)
    {
        ShowErrorMessage(ZpMessageContent(e.GetMessage()), this);
    }
}

void ZpFileListBox::DeleteSelected()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const ZpString path = GetSelectedPath();
    // Only a file of the listed folder.
    if (path.IsEmpty() || !ZpIsPathInside(path, mPath, false))
        return;
    const ZpString shown = GetSelectedDisplayName();
    if (!AskQuestion(ZpMessageContent(ZpFormatTranslated("Are you sure you want to delete file \"{0}\"?", shown)), this, false))
        return;
    try
    {
        const ZpFileInfo info = ZpGetFileInfo(path);
        if (info.isDirectory && !info.isLink)
            ZpThrowFormat(kZpErrorGeneral, "Could not delete file \"{0}\".", path);
        ZpDeleteEntry(path);
        RemoveItem(mCurrent);
    }
    catch (const ZpException& e)
    {
        ShowErrorMessage(ZpMessageContent(e.GetMessage()), this);
    }
    Repaint();
}

void ZpFileListBox::AddCommandButtons(ZpLayout* layout, bool flat)
{
    if (layout == nullptr)
        layout = new ZpLayoutBottom(this);
    auto add = [this, layout, flat](const char* caption, const char* name,
                                    void (ZpFileListBox::*handler)(const ZpOnClickParams&)) {
        auto* button = new ZpButton(this, ZpString::FromText(name), ZpContent(ZpTranslate(ZpString::FromText(caption))),
                                    this, handler);
        button->SetControlType(int32_t(flat ? ZpControlType::kNobackground : ZpControlType::kButton));
        button->SetFlag(kTabStop, false);
        layout->AddControlDefault(button);
    };
    add("Rename", "rename", &ZpFileListBox::OnRenameClick);
    add("Delete", "delete", &ZpFileListBox::OnDeleteClick);
}
