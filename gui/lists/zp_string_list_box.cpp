/*
 * Keeps a flat array of entries, each pointing to its section node, and derives the visible rows
 * from it by filtering on the current node. AddEntry creates missing nodes and remembers them by
 * path; SetCurrentNode and SelectValue change the node and rebuild the rows through Repaint. Each
 * row stores the index of its entry, which is how the current row leads back to a value. The
 * window class adds a title and passes its modal run to a runner shared by the whole process.
 */
#include "gui/lists/zp_string_list_box.h"

#include "core/zp_exception.h"
#include "core/zp_string_list.h"

#include <atomic>

namespace {

std::atomic<ZpStringListBoxWithTreeWindow::ModalRunner> sModalRunner{nullptr};

} // namespace

ZpStringListBoxWithTree::ZpStringListBoxWithTree(const ZpString& name, const ZpString& rootCaption)
    : mName(name)
    , mRoot(std::make_unique<ZpTreeControlItem>(rootCaption))
{
    // The root starts as the current node, but no rows exist until the first Repaint.
    mCurrentNode = mRoot.get();
}

ZpStringListBoxWithTree::~ZpStringListBoxWithTree() = default;

// Does not touch the visible rows: an entry added to the current node appears only after the next
// rebuild.
void ZpStringListBoxWithTree::AddEntry(const ZpString& section, const ZpString& separator, const ZpString& text,
                                       int32_t value)
{
    ZpTreeControlItem* node = mRoot.get();
    if (!section.IsEmpty())
    {
        if (ZpTreeControlItem* const* found = mSectionMap.Find(section))
        {
            node = *found;
        }
        else
        {
            ZpStringList parts;
            if (separator.IsEmpty())
                parts.Add(section);
            else
                section.SplitByText(separator, parts);
            ZpString prefix;
            for (int32_t i = 0; i < parts.GetCount(); i++)
            {
                if (i == 0)
                {
                    prefix = parts[i];
                }
                else
                {
                    prefix.Append(separator);
                    prefix.Append(parts[i]);
                }
                // Nodes are looked up by the path so far, not by the bare part, so equal names
                // under different parents stay apart. With "/" as separator, "A/B" creates nodes
                // for "A" and "A/B"; a later "A/C" finds "A" and creates only "A/C", which brings
                // mNodeCount to 3.
                if (ZpTreeControlItem* const* known = mSectionMap.Find(prefix))
                {
                    node = *known;
                    continue;
                }
                auto child = std::make_unique<ZpTreeControlItem>(parts[i]);
                node = node->AddChild(child.get());
                child.release(); // owned by its parent now
                mSectionMap.Insert(prefix, node);
                mNodeCount++;
            }
        }
    }
    mEntries.Add(Entry{node, text, value});
}

ZpTreeControlItem* ZpStringListBoxWithTree::FindSection(const ZpString& section) const
{
    ZpTreeControlItem* const* found = mSectionMap.Find(section);
    return found != nullptr ? *found : nullptr;
}

void ZpStringListBoxWithTree::SetCurrentNode(ZpTreeControlItem* node)
{
    if (node == nullptr)
        return;
    mCurrentNode = node;
    mCurrentItem = -1;
    Repaint();
}

void ZpStringListBoxWithTree::Repaint()
{
    mShownItems.Clear();
    for (int32_t i = 0; i < mEntries.GetCount(); i++)
    {
        const Entry& entry = mEntries[i];
        // Only entries directly in the current node match; those of its subsections are not
        // listed.
        if (entry.mNode != mCurrentNode)
            continue;
        auto item = std::make_unique<ZpStringListBoxItem>();
        item->mText = entry.mText;
        // The index in mEntries, not the row number: if entries 1 and 4 belong to the node, rows 0
        // and 1 store 1 and 4.
        item->mUserData = i;
        mShownItems.Add(item.get());
        item.release(); // owned by the list now
    }
    // A row number that still fits is kept, even if another entry now occupies that row.
    // SetCurrentNode avoids this by clearing it before the rebuild.
    if (mCurrentItem >= mShownItems.GetCount())
        mCurrentItem = -1;
}

void ZpStringListBoxWithTree::SetCurrentItem(int32_t index)
{
    mCurrentItem = index >= 0 && index < mShownItems.GetCount() ? index : -1;
}

const ZpStringListBoxWithTree::Entry* ZpStringListBoxWithTree::GetCurrentEntry() const
{
    const ZpStringListBoxItem* item = mShownItems.Get(mCurrentItem);
    if (item == nullptr)
        return nullptr;
    const int32_t index = static_cast<int32_t>(item->mUserData);
    return index >= 0 && index < mEntries.GetCount() ? &mEntries[index] : nullptr;
}

ZpString ZpStringListBoxWithTree::GetCurrentText() const
{
    const ZpStringListBoxItem* item = mShownItems.Get(mCurrentItem);
    return item != nullptr ? item->GetText() : ZpString();
}

// If several entries share the value, the first one added wins.
void ZpStringListBoxWithTree::SelectValue(int32_t value)
{
    for (int32_t i = 0; i < mEntries.GetCount(); i++)
    {
        if (mEntries[i].mValue != value)
            continue;
        // Must come before the row search, since it rebuilds the rows and clears the current one.
        // If entries 1 and 2 are in the node and entry 2 has the value, the rows store 1 and 2, so
        // row 1 becomes current.
        SetCurrentNode(mEntries[i].mNode);
        for (int32_t row = 0; row < mShownItems.GetCount(); row++)
        {
            if (mShownItems[row]->mUserData == i)
            {
                mCurrentItem = row;
                break;
            }
        }
        return;
    }
    ZpThrowUntranslated("Unknown item to set.");
}

// An entry may itself hold the value 0; GetCurrentEntry tells that apart from having no current
// row.
int32_t ZpStringListBoxWithTree::GetSelectedValue() const
{
    const Entry* entry = GetCurrentEntry();
    return entry != nullptr ? entry->mValue : 0;
}

ZpStringListBoxWithTreeWindow::ZpStringListBoxWithTreeWindow(const ZpString& name, const ZpString& title,
                                                             const ZpString& rootCaption)
    : ZpStringListBoxWithTree(name, rootCaption)
    , mTitle(title)
{
}

int32_t ZpStringListBoxWithTreeWindow::ShowModal(ZpControl* owner)
{
    // Loaded once into a local, so the null test and the call use the same pointer even if another
    // thread swaps the runner in between.
    ModalRunner runner = sModalRunner.load();
    if (runner == nullptr)
        return kZpModalCancel;
    return runner(*this, owner);
}

int32_t ZpStringListBoxWithTreeWindow::OnListDoubleClick() const
{
    return GetCurrentEntry() != nullptr ? kZpModalOK : 0;
}

ZpStringListBoxWithTreeWindow::ModalRunner ZpStringListBoxWithTreeWindow::SetModalRunner(ModalRunner runner)
{
    // Swaps in one atomic step; a caller can pass the returned pointer back later to restore the
    // previous runner.
    return sModalRunner.exchange(runner);
}
