#include "gui/lists/zp_tree_control.h"

ZpTreeControlItem* ZpTreeControlItem::AddChild(ZpTreeControlItem* child)
{
    ZpTreeControlItem* last = mChildren.Get(mChildren.GetCount() - 1);
    mChildren.Add(child);
    child->mParent = this;
    child->mLevel = mLevel + 1;
    child->mPrevious = last;
    child->mNext = nullptr;
    if (last != nullptr)
        last->mNext = child;
    return child;
}
