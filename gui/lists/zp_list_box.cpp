/*
 * Instantiates the list template for ZpListBoxItem rows and adds two ways to fill such a list: a
 * text row from code and rows from XML child elements. Both allocate an item, give its text the
 * same default flags and hand it to AddItem.
 */
#include "gui/lists/zp_list_box.h"

#include "gui/lists/zp_list_box_impl.h"

template class ZpListBoxT<ZpList<ZpListBoxItem, 2>>;

ZpListBox::ZpListBox(ZpControl* parent, const ZpString& name)
    : ZpListBoxT<ZpList<ZpListBoxItem, 2>>(parent, name)
{
}

ZpListBoxItem* ZpListBox::AddTextItem(const ZpString& text)
{
    auto* item = new ZpListBoxItem(ZpContent(text));
    item->mContent.Edit().mTextFlags = 0x18;
    AddItem(item);
    return item;
}

void ZpListBox::LoadFromXml(ZpXmlItem& item)
{
    using namespace zp_list_box_detail;
    ZpControl::LoadFromXml(item);
    LoadListProperties(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // The item list must exist before the loop appends to it.
    EnsureItems();
    ZpXmlItem::Iterator it(&item, ZpString::FromText("item"));
    while (ZpXmlItem* element = it.Next())
    {
        auto* entry = new ZpListBoxItem;
        ZpContentData& content = entry->mContent.Edit();
        // Single-line text, centred vertically, unless the element says otherwise.
        content.mTextFlags = 0x18;
        try
        {
            content.LoadFromXml(*element);
        }
        catch (...)
        {
            // The entry belongs to no list until AddItem, so it is freed here before the exception
            // goes on.
            delete entry;
            throw;
        }
        int32_t value = 0;
        // Only the two check bits are replaced: a new item's flags 0x24 with check 5 become 0x25,
        // as 5 masked with 3 is 1. Without the attribute the flags stay as they are.
        if (ReadInt(*element, "check", value))
            entry->mFlags = uint8_t((entry->mFlags & ~kZpItemCheckMask) | (value & kZpItemCheckMask));
        bool on = false;
        if (ReadFlag(*element, "hascheckbox", on))
            entry->mFlags = on ? uint8_t(entry->mFlags | kZpItemHasCheckBox) : uint8_t(entry->mFlags & ~kZpItemHasCheckBox);
        if (ReadFlag(*element, "enabled", on))
            entry->mFlags = on ? uint8_t(entry->mFlags | kZpItemEnabled) : uint8_t(entry->mFlags & ~kZpItemEnabled);
        if (ReadFlag(*element, "selected", on))
            entry->mFlags = on ? uint8_t(entry->mFlags | kZpItemSelected) : uint8_t(entry->mFlags & ~kZpItemSelected);
        AddItem(entry);
    }
    // "selected" again, now over the loaded items.
    int32_t selected = 0;
    if (ReadInt(item, "selected", selected))
        SetCurrentItem(selected, false);
}
