/*
 * Keeps a tree of presets and folders in memory together with its XML file. An edit first checks
 * that the element belongs to the tree, then asks the user or builds the new content, reads the
 * file again, finds the same place in that fresh tree, changes it there, writes it and only then
 * makes it the current tree. That swap frees the old tree, so element pointers from before an edit
 * are dead and callers go on with the returned one. While the file counts as damaged, edits throw;
 * moving it aside or a successful load ends that state.
 */
#include "plugin/editor/presets/zp_preset_document.h"

#include "core/zp_datetime.h"
#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_formatter.h"
#include "core/zp_path.h"
#include "core/zp_translation.h"
#include "io/zp_stream.h"

#include <algorithm>

namespace
{

// Tells a missing attribute from an empty one, which a lookup with an empty default cannot. Case
// is ignored, so "Name" also finds "name".
bool HasAttributeOf(const ZpXmlItem& item, const char* name)
{
    const ZpString key(name);
    for (int32_t i = 0; i < item.GetAttributeCount(); ++i)
        if (item.GetAttributeAt(i).mName.CompareNoCase(key) == 0)
            return true;
    return false;
}

// The next element of a depth-first walk below root once node's subtree is done; null at the end.
ZpXmlItem* NextAfterSubtree(ZpXmlItem* node, const ZpXmlItem* root)
{
    // Climbs until an ancestor has a following sibling. The node must lie at or below root;
    // otherwise the climb would run past the top of its tree.
    while (node != root && node->GetNextSibling() == nullptr)
        node = node->GetParent();
    return node == root ? nullptr : node->GetNextSibling();
}

ZpXmlItem* NextInWalk(ZpXmlItem* node, const ZpXmlItem* root)
{
    // Children come before siblings, so elements are met in document order.
    if (node->GetSubItemCount() > 0)
        return node->GetSubItem(0);
    return NextAfterSubtree(node, root);
}

void PackOne(ZpXmlItem& preset)
{
    // The name and the mark are read before the content is cleared, because they go back on the
    // outside of the packed element.
    const ZpString name = preset.GetAttribute("name", ZpString());
    // The exchange reads its mark on the outside; a preset without one gets exactly two attributes.
    const bool marked = HasAttributeOf(preset, "ExchangeIndex");
    const ZpString mark = preset.GetAttribute("ExchangeIndex", ZpString());
    ZpMemoryStream packed;
    // The whole preset must be written to the stream before ClearContent, or an empty element
    // would be packed.
    preset.SaveCompressed(packed, "utf-8");
    preset.ClearContent();
    preset.SetAttribute("name", name);
    preset.SetAttribute("compressed", "1");
    // Presence decides, not the text: an empty mark is put back as well.
    if (marked)
        preset.SetAttribute("ExchangeIndex", mark);
    preset.SetBinaryValue(packed, false);
}

int32_t IndexAmongSiblings(const ZpXmlItem* item)
{
    // The item must have a parent; GetAddress checks this before calling.
    const ZpXmlItem* parent = item->GetParent();
    for (int32_t i = 0; i < parent->GetSubItemCount(); ++i)
        if (parent->GetSubItem(i) == item)
            return i;
    return -1;
}

// Whether two elements stand for the same thing: same element name and the same caption.
bool SameElement(const ZpXmlItem& a, const ZpXmlItem& b)
{
    if (a.GetName().CompareNoCase(b.GetName()) != 0)
        return false;
    // Folders carry their caption in "Name", other elements in "name". The element names already
    // match here, so the key taken from a fits b too. Comparing presence as well keeps a missing
    // caption apart from an empty one.
    const char* key = ZpIsFolderElement(a) ? "Name" : "name";
    return a.GetAttribute(key, ZpString()).Compare(b.GetAttribute(key, ZpString())) == 0 &&
           HasAttributeOf(a, key) == HasAttributeOf(b, key);
}

[[noreturn]] void ThrowChangedMeanwhile()
{
    throw ZpException(ZpTranslate("The presets file was changed by another program meanwhile. The presets are "
                                  "shown as they are now; please try again."),
                      kZpErrorGeneral);
}

} // namespace

bool ZpIsPresetElement(const ZpXmlItem& item)
{
    return item.GetName().CompareNoCase("preset") == 0;
}

bool ZpIsFolderElement(const ZpXmlItem& item)
{
    return item.GetName().CompareNoCase("Directory") == 0;
}

int32_t ZpPackPresetElements(ZpXmlItem* element)
{
    int32_t count = 0;
    ZpXmlItem* node = element;
    while (node != nullptr)
    {
        if (!ZpIsPresetElement(*node))
        {
            node = NextInWalk(node, element);
            continue;
        }
        if (!HasAttributeOf(*node, "name"))
            return 0;
        // A packed preset is left as it is, so a repeated call does not pack it twice or count it
        // again.
        if (!HasAttributeOf(*node, "compressed"))
        {
            PackOne(*node);
            ++count;
        }
        // When the call was for a single preset, the walk ends with it.
        node = node == element ? nullptr : NextInWalk(node, element);
    }
    return count;
}

void ZpCollectPresetElements(ZpXmlItem* element, std::vector<ZpXmlItem*>& list)
{
    // A null or childless element adds nothing; list is only appended to and keeps what it held.
    if (element == nullptr || element->GetSubItemCount() == 0)
        return;
    // Starts at the first child, so the element itself is not listed even if it is a preset. The
    // walk goes into folders at any depth, and GetPresetPosition relies on its document order.
    for (ZpXmlItem* node = element->GetSubItem(0); node != nullptr; node = NextInWalk(node, element))
        if (ZpIsPresetElement(*node))
            list.push_back(node);
}

std::unique_ptr<ZpXmlItem> ZpUnpackPresetElement(const ZpXmlItem& element, const ZpPresetLimits& limits)
{
    // Null means the element is already plain, and the caller uses the element itself.
    if (!HasAttributeOf(element, "compressed"))
        return nullptr;
    ZpMemoryStream bytes;
    bytes.WriteHexString(element.GetValue());
    // Writing leaves the position at the end, so the stream is rewound before it is read.
    bytes.Seek(0, kZpSeekBegin);
    ZpXmlLoadLimits xml = limits.mXml;
    // The stricter of the two size bounds applies to the unpacked text.
    xml.mMaxBytes = std::min(xml.mMaxBytes, limits.mMaxInflatedSize);
    auto plain = std::make_unique<ZpXmlItem>();
    plain->LoadCompressed(bytes, xml);
    if (plain->GetName().IsEmpty())
        throw ZpException(ZpTranslate("The preset holds no settings."), kZpErrorGeneral);
    // Unpacked content gets the same check as an imported file: folders without a name and
    // elements nested too deep are removed from it. The report is not used here.
    ZpCheckPresetTree(*plain, limits);
    return plain;
}

int32_t ZpStepPresetIndex(int32_t current, int32_t step, int32_t count)
{
    // 64 bits keep the sum from overflowing. Adding 100 * count leaves the remainder unchanged:
    // from 0 one step back in a list of 5 is -1 + 500 = 499, and 499 % 5 = 4, the last entry. A
    // step further back than a hundred rounds ends at 0. count must be above zero, as it is the
    // divisor.
    int64_t index = int64_t(current) + step;
    if (index < 0)
        index += int64_t(100) * count;
    if (index < 0)
        index = 0;
    return int32_t(index % count);
}

ZpPresetCheckReport ZpCheckPresetTree(ZpXmlItem& root, const ZpPresetLimits& limits)
{
    ZpPresetCheckReport report;
    // The walk starts below root, so root itself is never dropped.
    ZpXmlItem* node = root.GetSubItemCount() > 0 ? root.GetSubItem(0) : nullptr;
    while (node != nullptr)
    {
        ZpXmlItem* drop = nullptr;
        // Measured from root, so the limits work the same when root sits inside a larger tree.
        const int32_t depth = node->GetDepth() - root.GetDepth();
        // A nameless folder goes with everything in it and counts once. ZpBuildPresetFolderTree
        // reads "Name" as a required attribute.
        if (ZpIsFolderElement(*node) && !HasAttributeOf(*node, "Name"))
        {
            drop = node;
            ++report.mNamelessFolders;
        }
        else if (depth > limits.mMaxDepth || (ZpIsFolderElement(*node) && depth > limits.mMaxFolderDepth))
        {
            // The outermost preset around it goes, or the element alone outside presets.
            drop = node;
            for (ZpXmlItem* up = node; up != &root; up = up->GetParent())
                if (ZpIsPresetElement(*up))
                    drop = up;
            ++report.mTooDeep;
        }
        if (drop == nullptr)
        {
            node = NextInWalk(node, &root);
            continue;
        }
        // The next node must be found before Remove, because the search uses the parent and
        // sibling links of the element being dropped.
        node = NextAfterSubtree(drop, &root);
        drop->Remove();
    }
    return report;
}

std::unique_ptr<ZpPresetFolderNode> ZpBuildPresetFolderTree(ZpXmlItem* root, const ZpString& rootCaption)
{
    auto top = std::make_unique<ZpPresetFolderNode>();
    top->mCaption = rootCaption;
    top->mElement = root;
    // A work list replaces recursion, so deep nesting does not use up the call stack. Folders are
    // taken from its end, but the children of a node still keep their file order.
    std::vector<ZpPresetFolderNode*> pending{top.get()};
    while (!pending.empty())
    {
        ZpPresetFolderNode* node = pending.back();
        pending.pop_back();
        for (int32_t i = 0; i < node->mElement->GetSubItemCount(); ++i)
        {
            ZpXmlItem* child = node->mElement->GetSubItem(i);
            // Only folders directly inside a folder are taken; one below some other element does
            // not appear in the tree.
            if (!ZpIsFolderElement(*child))
                continue;
            auto folder = std::make_unique<ZpPresetFolderNode>();
            folder->mCaption = child->GetRequiredAttribute("Name");
            folder->mElement = child;
            folder->mParent = node;
            // The raw pointer stays valid after the move in the next line, since that moves
            // ownership and not the node.
            pending.push_back(folder.get());
            node->mChildren.push_back(std::move(folder));
        }
    }
    return top;
}

void ZpListFolderPresets(const ZpXmlItem* folder, std::vector<ZpXmlItem*>& list)
{
    // Looks at direct children only, while ZpCollectPresetElements goes through the subfolders
    // too.
    for (int32_t i = 0; i < folder->GetSubItemCount(); ++i)
        if (ZpIsPresetElement(*folder->GetSubItem(i)))
            list.push_back(folder->GetSubItem(i));
}

bool ZpCreateNamedPreset(ZpXmlItem& element, int32_t index, bool named, ZpPresetPrompts& prompts)
{
    // A replaced preset already has its name, so nobody is asked.
    if (named)
        return true;
    ZpString name = ZpTranslate("Preset ");
    // The index counts from 0 and the suggestion from 1: index 4 proposes "Preset 5".
    name.Append(ZpString::FromInteger(int64_t(index) + 1));
    const ZpString prompt = ZpTranslate("Enter name of the new preset");
    do
    {
        // An empty answer brings the prompt back. Cancelling leaves the element without a name
        // attribute being set.
        if (!prompts.AskText(prompt, name))
            return false;
    } while (name.IsEmpty());
    element.SetAttribute("name", name);
    return true;
}

// ---------------------------------------------------------------- ZpPresetDocument

ZpPresetDocument::ZpPresetDocument(const ZpString& path, const ZpString& rootName)
    : mPath(path)
    , mRootName(rootName)
    , mRoot(std::make_unique<ZpXmlItem>(rootName))
{
}

ZpPresetDocument::Stamp ZpPresetDocument::GetStamp() const
{
    // A missing file has a stamp as well, so a file that appears later counts as a change.
    const ZpFileInfo info = ZpGetFileInfo(mPath);
    return Stamp{info.exists, info.size, info.modified};
}

void ZpPresetDocument::Write(ZpXmlItem& root)
{
    // Packs whatever is still plain, so plain presets in the tree need no preparation by the
    // caller.
    ZpPackPresetElements(&root);
    const ZpString folder = ZpExtractDirectory(mPath);
    // The directory part is empty when the path is a bare file name; there is nothing to create
    // then.
    if (!folder.IsEmpty() && !ZpDirectoryExists(folder))
        ZpCreatePath(folder);
    root.SaveToFile(mPath, false, "utf-8");
    // Taken after writing, or the next Save would take our own write for another program's.
    mStamp = GetStamp();
}

std::unique_ptr<ZpXmlItem> ZpPresetDocument::Read(State& state, ZpString& error) const
{
    const ZpFileInfo info = ZpGetFileInfo(mPath);
    if (!info.exists)
    {
        // A missing file is no error: it reads as an empty root, and the first write creates it.
        state = State::kMissing;
        return std::make_unique<ZpXmlItem>(mRootName);
    }
    auto root = std::make_unique<ZpXmlItem>(mRootName);
    try
    {
        // Thrown inside the try block, so a folder at this path ends up as kDamaged with a message
        // like an unreadable file. Null is returned in that state only.
        if (info.isDirectory)
            throw ZpException(ZpTranslate("The presets file is a folder."), kZpErrorGeneral);
        ZpStdFileStream file(mPath, ZpStdFileStream::kRead);
        if (!root->LoadFromStream(file))
            throw ZpException(ZpTranslate("The presets file holds no XML element."), kZpErrorGeneral);
    }
    catch (const ZpException& e)
    {
        state = State::kDamaged;
        error = e.GetMessage();
        return nullptr;
    }
    state = State::kLoaded;
    return root;
}

ZpPresetDocument::State ZpPresetDocument::Load()
{
    State state = State::kMissing;
    ZpString error;
    // Taken before reading: if the file changes while it is being read, the stamp is the older one
    // and Save notices the difference.
    mStamp = GetStamp();
    std::unique_ptr<ZpXmlItem> root = Read(state, error);
    mState = state;
    mError = error;
    // A damaged file gives an empty root, so mRoot is never null.
    mRoot = root != nullptr ? std::move(root) : std::make_unique<ZpXmlItem>(mRootName);
    return mState;
}

ZpString ZpPresetDocument::KeepDamagedAside()
{
    if (mState != State::kDamaged)
        return ZpString();
    const ZpDateTime now = ZpDateTime::Now();
    // The time is padded to two digits a part, so 9:05:07 becomes 090507 and the names sort by
    // time within a day.
    ZpString stamp = now.DateToString();
    stamp.AppendChar(u'-');
    stamp.Append(ZpString::FromInteger(now.mHour, 10, 2, u'0'));
    stamp.Append(ZpString::FromInteger(now.mMinute, 10, 2, u'0'));
    stamp.Append(ZpString::FromInteger(now.mSecond, 10, 2, u'0'));
    const ZpString base = ZpRemoveExtension(mPath);
    const ZpString extension = ZpGetFileExtension(mPath);
    ZpString target;
    for (int32_t attempt = 0;; ++attempt)
    {
        target = base;
        target.AppendText(".damaged-");
        target.Append(stamp);
        // The first try has no number; after that come -1, -2 and so on up to -1000, then the
        // search gives up with an exception.
        if (attempt > 0)
        {
            target.AppendChar(u'-');
            target.Append(ZpString::FromInteger(attempt));
        }
        if (!extension.IsEmpty())
        {
            target.AppendChar(u'.');
            target.Append(extension);
        }
        if (!ZpPathExists(target))
            break;
        if (attempt >= 1000)
            throw ZpException(ZpTranslate("Could not find a free name for the damaged presets file."), kZpErrorGeneral);
    }
    // Renamed before the state changes: if this throws, the document stays damaged and still
    // refuses to write.
    ZpRenameFile(mPath, target);
    // Now the stamp of a missing file, which lets a following Save create a new one.
    mStamp = GetStamp();
    mState = State::kMissing;
    mError.Clear();
    mRoot = std::make_unique<ZpXmlItem>(mRootName);
    return target;
}

void ZpPresetDocument::CheckWritable() const
{
    if (mState != State::kDamaged)
        return;
    ZpString message = ZpFormat(ZpTranslate("The presets file \"{0}\" cannot be read, so nothing is written over it: "),
                                mPath);
    message.Append(mError);
    throw ZpException(message, kZpErrorGeneral);
}

void ZpPresetDocument::Save()
{
    CheckWritable();
    // Save writes the tree in memory as it stands, with no fresh reading, so it may only replace
    // the file that was last read or written.
    if (!(GetStamp() == mStamp))
        ThrowChangedMeanwhile();
    Write(*mRoot);
    mState = State::kLoaded;
}

int32_t ZpPresetDocument::PackAndSaveIfNeeded()
{
    if (mState == State::kDamaged)
        return 0;
    // Packing changes the tree in memory; the file is written only if something was packed.
    const int32_t count = ZpPackPresetElements(mRoot.get());
    if (count > 0)
        Save();
    return count;
}

int32_t ZpPresetDocument::GetPresetPosition(const ZpXmlItem* preset) const
{
    std::vector<ZpXmlItem*> presets;
    // Counts across all folders in document order; -1 when the preset is not in the tree.
    ZpCollectPresetElements(mRoot.get(), presets);
    const auto found = std::find(presets.begin(), presets.end(), preset);
    return found == presets.end() ? -1 : int32_t(found - presets.begin());
}

// Child indexes from the root down: the third child of the root's second child is {1, 2}, and the
// root itself is empty. It also serves as the membership check, throwing for null or an element of
// another tree. The element must still exist, as its parent links are followed.
std::vector<int32_t> ZpPresetDocument::GetAddress(const ZpXmlItem* element) const
{
    std::vector<int32_t> address;
    const ZpXmlItem* node = element;
    while (node != nullptr && node != mRoot.get())
    {
        if (node->GetParent() == nullptr)
            break;
        address.push_back(IndexAmongSiblings(node));
        node = node->GetParent();
    }
    if (node != mRoot.get())
        throw ZpException(ZpTranslate("The element is not part of the presets."), kZpErrorGeneral);
    // The climb collected the indexes from the bottom up, and Resolve reads them from the top
    // down.
    std::reverse(address.begin(), address.end());
    return address;
}

ZpXmlItem* ZpPresetDocument::Resolve(const std::vector<int32_t>& address) const
{
    ZpXmlItem* node = mRoot.get();
    for (const int32_t index : address)
    {
        if (index < 0 || index >= node->GetSubItemCount())
            return nullptr;
        node = node->GetSubItem(index);
    }
    return node;
}

// Reads the file anew and sets target to the element's counterpart in the returned tree. Changes
// made elsewhere in the file since the last reading are thereby kept. target belongs to the
// returned tree and lives only as long as that does.
std::unique_ptr<ZpXmlItem> ZpPresetDocument::ReadForChange(const ZpXmlItem* element, ZpXmlItem*& target)
{
    CheckWritable();
    const std::vector<int32_t> address = GetAddress(element);
    State state = State::kMissing;
    ZpString error;
    mStamp = GetStamp();
    std::unique_ptr<ZpXmlItem> fresh = Read(state, error);
    if (fresh == nullptr)
    {
        mState = State::kDamaged;
        mError = error;
        mRoot = std::make_unique<ZpXmlItem>(mRootName);
        // Throws, since the state was just set to kDamaged; the code below can rely on fresh being
        // there.
        CheckWritable();
    }
    // The same place in the fresh reading, with the same captions on the way down.
    ZpXmlItem* node = fresh.get();
    const ZpXmlItem* old = mRoot.get();
    bool same = true;
    // Both trees are walked in step. The indexes come from the old tree, so only the fresh one
    // needs a bounds check. For the root the address is empty and nothing is compared, so adding
    // to it works even when the file is gone.
    for (const int32_t index : address)
    {
        if (index >= node->GetSubItemCount())
        {
            same = false;
            break;
        }
        node = node->GetSubItem(index);
        old = old->GetSubItem(index);
        if (!SameElement(*node, *old))
        {
            same = false;
            break;
        }
    }
    if (!same)
    {
        // The fresh tree becomes current before the exception, so the user's next try works on
        // what the file holds now. The caller's element pointers are invalid after this.
        mRoot = std::move(fresh);
        mState = state;
        ThrowChangedMeanwhile();
    }
    target = node;
    return fresh;
}

void ZpPresetDocument::Commit(std::unique_ptr<ZpXmlItem> fresh)
{
    // Written before the swap: if writing throws, the tree in memory and the pointers into it stay
    // as they were.
    Write(*fresh);
    mRoot = std::move(fresh);
    mState = State::kLoaded;
}

bool ZpPresetDocument::LoadPreset(const ZpXmlItem* preset, ZpPresetOwner& owner)
{
    // Called for its check alone; the address is not needed.
    GetAddress(preset);
    std::unique_ptr<ZpXmlItem> plain = ZpUnpackPresetElement(*preset);
    return owner.LoadPresetElement(plain != nullptr ? *plain : const_cast<ZpXmlItem&>(*preset));
}

ZpXmlItem* ZpPresetDocument::AddPreset(const ZpXmlItem* folder, int32_t rowCount, ZpPresetOwner& owner)
{
    GetAddress(folder);
    CheckWritable();
    // Built aside: a cancelled or failed store leaves the document as it was.
    ZpXmlItem built("preset");
    // rowCount serves as the index for the suggested name, and false asks the owner to find a
    // name.
    if (!owner.SaveNewPreset(built, rowCount, false))
        return nullptr;
    ZpPackPresetElements(&built);
    ZpXmlItem* target = nullptr;
    std::unique_ptr<ZpXmlItem> fresh = ReadForChange(folder, target);
    ZpXmlItem* added = target->AddSubItem("preset");
    // The pointer stays good after Commit, which takes over the tree without copying it.
    added->CopyFrom(built);
    Commit(std::move(fresh));
    return added;
}

ZpXmlItem* ZpPresetDocument::ReplacePreset(const ZpXmlItem* preset, int32_t rowCount, ZpPresetOwner& owner,
                                           ZpPresetPrompts& prompts)
{
    GetAddress(preset);
    CheckWritable();
    if (!prompts.Confirm(ZpTranslate("Are you sure you want to replace selected preset?")))
        return nullptr;
    ZpXmlItem built(preset->GetName());
    // The attributes keep the name and the other marks of the old preset. "compressed" must go, or
    // ZpPackPresetElements would take the new plain content for packed and skip it.
    built.CopyAttributes(preset->GetAttributes());
    built.RemoveAttribute("compressed");
    owner.SaveNewPreset(built, rowCount, true);
    ZpPackPresetElements(&built);
    ZpXmlItem* target = nullptr;
    std::unique_ptr<ZpXmlItem> fresh = ReadForChange(preset, target);
    // Overwrites the element where it stands, so the preset keeps its position in the folder.
    target->CopyFrom(built);
    Commit(std::move(fresh));
    return target;
}

bool ZpPresetDocument::DeletePreset(const ZpXmlItem* preset, ZpPresetPrompts& prompts)
{
    GetAddress(preset);
    CheckWritable();
    // Asked before the file is read again: the question may stay open for long, and the reading
    // afterwards includes what changed meanwhile.
    if (!prompts.Confirm(ZpTranslate("Are you sure you want to delete selected preset?")))
        return false;
    ZpXmlItem* target = nullptr;
    std::unique_ptr<ZpXmlItem> fresh = ReadForChange(preset, target);
    target->Remove();
    Commit(std::move(fresh));
    return true;
}

ZpXmlItem* ZpPresetDocument::NewFolder(const ZpXmlItem* folder, ZpPresetPrompts& prompts)
{
    GetAddress(folder);
    CheckWritable();
    ZpString name = ZpTranslate("New folder ");
    if (!prompts.AskText(ZpTranslate("Enter name of the new folder"), name))
        return nullptr;
    ZpXmlItem* target = nullptr;
    std::unique_ptr<ZpXmlItem> fresh = ReadForChange(folder, target);
    ZpXmlItem* added = target->AddSubItem("Directory");
    added->SetAttribute("Name", name);
    Commit(std::move(fresh));
    return added;
}

ZpXmlItem* ZpPresetDocument::RenameFolder(const ZpXmlItem* folder, ZpPresetPrompts& prompts)
{
    // An empty address is the root, which is not a named folder and cannot be renamed.
    if (GetAddress(folder).empty())
        return nullptr;
    CheckWritable();
    ZpString name = folder->GetAttribute("Name", ZpString());
    if (!prompts.AskText(ZpTranslate("Enter new name of the folder"), name))
        return nullptr;
    ZpXmlItem* target = nullptr;
    std::unique_ptr<ZpXmlItem> fresh = ReadForChange(folder, target);
    target->SetAttribute("Name", name);
    Commit(std::move(fresh));
    return target;
}

ZpXmlItem* ZpPresetDocument::DeleteFolder(const ZpXmlItem* folder, ZpPresetPrompts& prompts)
{
    if (GetAddress(folder).empty())
        return nullptr;
    CheckWritable();
    if (!prompts.Confirm(ZpTranslate("Are you sure you want to delete selected folder including all presets and "
                                     "subfolders?")))
        return nullptr;
    ZpXmlItem* target = nullptr;
    std::unique_ptr<ZpXmlItem> fresh = ReadForChange(folder, target);
    // Fetched before Remove, which detaches the folder. It exists because the root was turned away
    // above.
    ZpXmlItem* parent = target->GetParent();
    target->Remove();
    Commit(std::move(fresh));
    return parent;
}

void ZpPresetDocument::ExportFolder(const ZpXmlItem* folder, const ZpString& path) const
{
    GetAddress(folder);
    const_cast<ZpXmlItem*>(folder)->SaveToFile(path, false, "utf-8");
}

bool ZpPresetDocument::ImportFolder(const ZpXmlItem* folder, const ZpString& path, ZpPresetPrompts& prompts,
                                    const ZpPresetLimits& limits)
{
    GetAddress(folder);
    CheckWritable();
    ZpXmlItem loaded;
    {
        // The block closes the file before the user is asked.
        ZpStdFileStream file(path, ZpStdFileStream::kRead);
        if (!loaded.LoadFromStream(file, limits.mXml))
            throw ZpException(ZpTranslate("The file holds no XML element."), kZpErrorGeneral);
    }
    // Checked as a folder standing where it goes, so that the nesting bound holds for the result.
    ZpPresetLimits placed = limits;
    const int32_t depth = folder->GetDepth() - mRoot->GetDepth();
    // A folder at depth 2 under a limit of 8 leaves 6 levels for the import. The lower bounds keep
    // direct children allowed, and no folders, when the limit is already used up.
    placed.mMaxDepth = std::max(1, limits.mMaxDepth - depth);
    placed.mMaxFolderDepth = std::max(0, limits.mMaxFolderDepth - depth);
    ZpCheckPresetTree(loaded, placed);
    if (!prompts.Confirm(ZpTranslate("This function will replace remove all presets in selected directory and "
                                     "replace them with presets loaded from the file. Are you sure you want to "
                                     "continue?")))
        return false;
    ZpXmlItem* target = nullptr;
    std::unique_ptr<ZpXmlItem> fresh = ReadForChange(folder, target);
    // The fresh reading is thrown away when anything below fails: the copy and the file stay.
    target->RemoveAllSubItems();
    // Only the children are taken over; the folder keeps its own name and attributes, and those of
    // the file's top element are ignored.
    target->CopyChildren(loaded, target->GetParent(), target->GetDepth());
    Commit(std::move(fresh));
    return true;
}
