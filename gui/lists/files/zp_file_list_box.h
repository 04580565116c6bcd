#pragma once
// The file list: the entries of one folder (optionally its sub-folders, and its files filtered by
// file-type filters), each with an icon, sorted by name, files before folders. The list box
// template over ZpFileListBoxItem, plus the folder loading, display names without the extension,
// name lookups and the Rename and Delete commands. XML "filelistbox".

#include "core/zp_list.h"
#include "core/zp_string_list.h"
#include "graphics/zp_bitmap.h"
#include "gui/lists/zp_list_box.h"

#include <cstdint>

class ZpLayout;

// A file-type filter: a description and its extensions without dot, sorted ignoring case.
struct ZpFileFilter
{
    ZpString description;
    ZpStringList extensions;
};
using ZpFileFilterList = ZpList<ZpFileFilter, 2>;

// The extensions of all filters together.
int32_t ZpCountExtensions(const ZpFileFilterList* filters);
// The first extension of the first filter that has one; empty when none.
ZpString ZpGetFirstExtension(const ZpFileFilterList* filters);
// Whether a file of that name is listed: no filter list, or its extension (after the last dot) is
// one of the filters' (ignoring case).
bool ZpFiltersAccept(const ZpFileFilterList* filters, const ZpString& name);
// name with ".extension" appended unless it already ends with it (ignoring case); an empty
// extension leaves name as it is.
ZpString ZpWithExtension(const ZpString& name, const ZpString& extension);
// name without ".extension" when it ends with it (ignoring case).
ZpString ZpWithoutExtension(const ZpString& name, const ZpString& extension);

class ZpFileListBoxItem
{
public:
    ZpFileListBoxItem(const ZpString& name, const ZpString& displayName, bool folder);
    ZpFileListBoxItem(const ZpFileListBoxItem&) = delete;
    ZpFileListBoxItem& operator=(const ZpFileListBoxItem&) = delete;

    // The display name with the icon (or the standard folder icon).
    const ZpContent& GetContent(bool /*current*/) const { return mContent; }
    // The key of lookups and saved state: the entry's name.
    const ZpString& GetText() const { return mName; }
    const ZpString& GetName() const { return mName; }
    const ZpString& GetDisplayName() const { return mDisplayName; }
    bool IsFolder() const { return (mFolder & 1) != 0; }
    void SetNames(const ZpString& name, const ZpString& displayName);
    // Rebuilds the content after the icon or the names changed.
    void UpdateContent();

    uint8_t mFlags = 0x24;
    ZpString mName;
    ZpString mDisplayName;
    uint8_t mFolder = 0;
    ZpBitmap mIcon;
    ZpContent mContent;
};

class ZpFileListBox : public ZpListBoxT<ZpList<ZpFileListBoxItem, 2>>
{
public:
    ZpFileListBox(ZpControl* parent, const ZpString& name, bool showFolders = false, bool showIcons = true);

    int32_t OnEvent(const ZpSystemEvent& event) override;

    // Refills the list from the folder (filters not owned; null lists every file). Throws the
    // core's "Could not access path ..." for an inaccessible folder, the list then empty.
    void LoadDirectory(const ZpString& path, const ZpFileFilterList* filters);
    const ZpString& GetPath() const { return mPath; }
    // The folder above which no ".directoryicon" is read (empty: the listed folder itself).
    void SetIconSearchLimit(const ZpString& folder) { mIconLimit = folder; }
    ZpFileListBoxItem* GetSelectedItem() const;
    // The current file's name; empty for a folder or an empty list.
    ZpString GetSelectedFileName() const;
    ZpString GetSelectedDisplayName() const;
    // The folder joined with GetSelectedFileName; empty when that is empty.
    ZpString GetSelectedPath() const;
    int32_t FindByName(const ZpString& name) const;
    ZpString MakeDisplayName(const ZpFileListBoxItem& item) const;
    // Makes the named entry current and the only one selected, without events.
    void SelectByName(const ZpString& name);

    // The commands of the buttons "Rename" and "Delete".
    void RenameSelected();
    void DeleteSelected();
    // A bottom row (or the given layout) with the two buttons; flat buttons have no background.
    void AddCommandButtons(ZpLayout* layout, bool flat);

    // A click (release) and a double click on an entry.
    ZpOnNotifyEvent& GetClickEvent() { return mOnClick; }
    ZpOnNotifyEvent& GetDoubleClickEvent() { return mOnDoubleClick; }

private:
    void SortItems();
    void OnRenameClick(const ZpOnClickParams&) { RenameSelected(); }
    void OnDeleteClick(const ZpOnClickParams&) { DeleteSelected(); }

    ZpString mPath;
    ZpString mIconLimit;
    bool mShowFolders = false;
    bool mShowIcons = true;
    const ZpFileFilterList* mFilters = nullptr;
    ZpOnNotifyEvent mOnClick;
    ZpOnNotifyEvent mOnDoubleClick;
};
