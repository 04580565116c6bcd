#pragma once
// The folder tree of a presets document: one node per "Directory" element (named by its "Name"
// attribute), the root standing for the document's root element and captioned "Default". The
// tree control template over these nodes; the preset window fills it and keeps it in step with
// its folder commands.

#include "gui/lists/zp_tree_control.h"

#include <cstdint>

class ZpXmlItem;

class ZpPresetTreeNode
{
public:
    // Enabled, open, has a check box, unchecked.
    static constexpr uint8_t kNewItemFlags = 0x34;

    ZpPresetTreeNode(const ZpString& name, ZpXmlItem* element)
        : mName(name)
        , mElement(element)
    {
    }
    ZpPresetTreeNode(const ZpPresetTreeNode&) = delete;
    ZpPresetTreeNode& operator=(const ZpPresetTreeNode&) = delete;

    const ZpString& GetId() const { return mName; }
    // The folder's name; for the root the translated "Default" in italics.
    ZpContent GetContent() const;

    uint8_t mFlags = kNewItemFlags;
    ZpPresetTreeNode* mParent = nullptr;
    ZpPresetTreeNode* mNext = nullptr;
    ZpPresetTreeNode* mPrevious = nullptr;
    int32_t mLevel = 0;
    ZpList<ZpPresetTreeNode, 2> mChildren;
    ZpString mName;
    // The document's element (not owned): a "Directory" element, or the root element.
    ZpXmlItem* mElement = nullptr;
};

class ZpPresetTreeControl : public ZpTreeControlT<ZpPresetTreeNode>
{
public:
    // Folders nest at most this deep below the root; deeper ones are not shown.
    static constexpr int32_t kMaxDepth = 64;

    ZpPresetTreeControl(ZpControl* parent, const ZpString& name);
    // Builds the nodes from the document's root element and installs them (the tree owns them);
    // null leaves the tree without a root. The document must outlive the nodes.
    void SetDocument(ZpXmlItem* root);
    // The node that stands for element; null when none does.
    ZpPresetTreeNode* FindNodeOf(const ZpXmlItem* element);
};
