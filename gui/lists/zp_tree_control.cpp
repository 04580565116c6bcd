/*
 * Gives the tree template its text node type and builds such trees from XML. Loading reads the
 * control properties first, then replaces the root and fills it depth first, so a node is linked
 * to its parent before its own children are read. The marked node is only remembered during the
 * read and made current once the whole tree stands.
 */
#include "gui/lists/zp_tree_control.h"

#include "gui/lists/zp_tree_control_impl.h"

#include <memory>

template class ZpTreeControlT<ZpTreeControlItem>;

namespace
{

ZpContent NewItemContent()
{
    ZpContent content;
    ZpContentData& data = content.Edit();
    data.mTextFlags = 0x10;
    data.mAlignment = 1;
    return content;
}

} // namespace

ZpTreeControlItem::ZpTreeControlItem()
    : mContent(NewItemContent())
{
}

ZpTreeControlItem::ZpTreeControlItem(const ZpString& text)
    : mContent(NewItemContent())
{
    mContent.Edit().SetText(text);
}

ZpTreeControl::ZpTreeControl(ZpControl* parent, const ZpString& name)
    : ZpTreeControlT<ZpTreeControlItem>(parent, name)
{
}

ZpTreeControlItem* ZpTreeControl::CreateRoot()
{
    auto* root = new ZpTreeControlItem;
    SetRoot(root);
    // SetRoot consults the ownership flag for the root being replaced, so the flag may change only
    // after that call; set earlier, it could delete a root the tree did not own.
    SetOwnsRoot(true);
    return root;
}

namespace
{

// Reads one "item" element into node, then its children; selected gets the last marked node in
// document order.
void ReadItem(ZpTreeControlItem& node, ZpXmlItem& element, ZpTreeControlItem*& selected)
{
    using namespace zp_list_box_detail;
    node.mContent.Edit().LoadFromXml(element);
    int32_t value = 0;
    if (ReadInt(element, "check", value))
        node.mFlags = uint8_t((node.mFlags & ~kZpItemCheckMask) | (value & kZpItemCheckMask));
    bool on = false;
    if (ReadFlag(element, "hascheckbox", on))
        node.mFlags = on ? uint8_t(node.mFlags | kZpItemHasCheckBox) : uint8_t(node.mFlags & ~kZpItemHasCheckBox);
    if (ReadFlag(element, "enabled", on))
        node.mFlags = on ? uint8_t(node.mFlags | kZpItemEnabled) : uint8_t(node.mFlags & ~kZpItemEnabled);
    if (ReadFlag(element, "open", on))
        node.mFlags = on ? uint8_t(node.mFlags | kZpItemOpen) : uint8_t(node.mFlags & ~kZpItemOpen);
    // The result of ReadFlag is tested too, because on may still hold the value of an earlier
    // attribute.
    if (ReadFlag(element, "selected", on) && on)
        selected = &node;
    ZpXmlItem::Iterator it(&element, ZpString::FromText("item"));
    while (ZpXmlItem* sub = it.Next())
    {
        auto child = std::make_unique<ZpTreeControlItem>();
        ZpTreeControlItem* raw = node.AddChild(child.get());
        // The pointer is let go only once AddChild has returned, so a failed append still frees
        // the child.
        child.release();
        ReadItem(*raw, *sub, selected);
    }
}

} // namespace

void ZpTreeControl::LoadFromXml(ZpXmlItem& item)
{
    ZpTreeControlT<ZpTreeControlItem>::LoadFromXml(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ZpTreeControlItem* root = CreateRoot();
    ZpTreeControlItem* selected = nullptr;
    ReadItem(*root, *item.GetOrAddSubItem(ZpString::FromText("item")), selected);
    Repaint();
    if (selected != nullptr)
        SetCurrentItem(selected, false);
}
