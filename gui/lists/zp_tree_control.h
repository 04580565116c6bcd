#pragma once
// Nodes of the section trees: linked by plain pointers, each node owning its children.

#include "core/zp_list.h"
#include "core/zp_string.h"

#include <cstdint>

class ZpTreeControlItem
{
public:
    // Bits 0-1 check state, bit 2 enabled, bit 4 open, bit 5 has a check box.
    static constexpr uint8_t kNewItemFlags = 0x34;

    ZpTreeControlItem() = default;
    explicit ZpTreeControlItem(const ZpString& text)
        : mText(text)
    {
    }
    ZpTreeControlItem(const ZpTreeControlItem&) = delete;
    ZpTreeControlItem& operator=(const ZpTreeControlItem&) = delete;

    // Appends child as the last child (parent, level and sibling links set) and owns it from then on.
    // On failure ("Out of memory.") the caller still owns the child.
    ZpTreeControlItem* AddChild(ZpTreeControlItem* child);

    // The caption of the node; also its identifier in saved state.
    const ZpString& GetText() const { return mText; }
    const ZpString& GetId() const { return mText; }
    int32_t GetChildCount() const { return mChildren.GetCount(); }
    ZpTreeControlItem* GetChild(int32_t index) const { return mChildren.Get(index); }

    ZpTreeControlItem* mParent = nullptr;
    ZpTreeControlItem* mNext = nullptr;
    ZpTreeControlItem* mPrevious = nullptr;
    int32_t mLevel = 0;
    ZpList<ZpTreeControlItem, 2> mChildren;
    uint8_t mFlags = kNewItemFlags;
    ZpString mText;
};
