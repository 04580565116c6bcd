/*
 * Mirrors the folder elements of a presets document as tree nodes and finds the node for a given
 * element. SetDocument builds a whole new node tree under the tree's write lock and hands it to
 * the control; FindNodeOf searches it under the read lock. Nodes keep plain pointers to their
 * elements, which serve as their identity.
 */
#include "gui/lists/zp_preset_tree.h"

#include "core/zp_translation.h"
#include "gui/lists/zp_tree_control_impl.h"
#include "gui/window/values/zp_value_enum.h"
#include "io/zp_xml_item.h"

#include <memory>
#include <utility>
#include <vector>

// The template's members are instantiated here, where its implementation header is included.
template class ZpTreeControlT<ZpPresetTreeNode>;

ZpContent ZpPresetTreeNode::GetContent() const
{
    // A missing parent marks the root, not an empty name: a folder without a "Name" attribute also
    // has an empty name but is not captioned "Default".
    if (mParent != nullptr)
    {
        ZpContent content(mName);
        content.Edit().mTextFlags = 8;
        return content;
    }
    ZpContent content(ZpTranslate(ZpString::FromText("Default")));
    content.Edit().mTextFlags = 8;
    content.Edit().mFont = int32_t(ZpStdFont::kItalic);
    return content;
}

ZpPresetTreeControl::ZpPresetTreeControl(ZpControl* parent, const ZpString& name)
    : ZpTreeControlT<ZpPresetTreeNode>(parent, name)
{
}

void ZpPresetTreeControl::SetDocument(ZpXmlItem* root)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (root == nullptr)
    {
        SetRoot(nullptr);
        return;
    }
    auto top = std::make_unique<ZpPresetTreeNode>(ZpString(), root);
    // Breadth by breadth without recursion, so that a deep document cannot exhaust the stack.
    std::vector<ZpPresetTreeNode*> level{top.get()};
    // Pass 0 creates the children of the root and pass 63 the nodes 64 levels down, where the loop
    // stops.
    for (int32_t depth = 0; depth < kMaxDepth && !level.empty(); ++depth)
    {
        std::vector<ZpPresetTreeNode*> next;
        for (ZpPresetTreeNode* node : level)
        {
            ZpXmlItem::Iterator it(node->mElement, ZpString::FromText("Directory"));
            while (ZpXmlItem* folder = it.Next())
            {
                auto child = std::make_unique<ZpPresetTreeNode>(
                    folder->GetAttribute(ZpString::FromText("Name"), ZpString()), folder);
                next.push_back(ZpAppendTreeChild(node, child.get()));
                // Released only after the append, so the child still has an owner if appending
                // throws.
                child.release();
            }
        }
        level = std::move(next);
    }
    SetRoot(top.release());
    SetOwnsRoot(true);
    Repaint();
}

ZpPresetTreeNode* ZpPresetTreeControl::FindNodeOf(const ZpXmlItem* element)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (mRootItem == nullptr || element == nullptr)
        return nullptr;
    std::vector<ZpPresetTreeNode*> pending{mRootItem};
    while (!pending.empty())
    {
        ZpPresetTreeNode* node = pending.back();
        pending.pop_back();
        // Compares addresses, so folders with equal names stay distinct.
        if (node->mElement == element)
            return node;
        for (ZpPresetTreeNode* child : node->mChildren)
            pending.push_back(child);
    }
    return nullptr;
}
