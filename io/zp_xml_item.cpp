#include "io/zp_xml_item.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

#include "io/zp_hexa_stream.h"
#include "io/zp_io_internal.h"
#include "io/zp_stream.h"
#include "io/zp_zlib_stream.h"

using namespace ZpLibraryInternals;

// ---------------------------------------------------------------- construction

// ---------------------------------------------------------------- record memory

namespace ZpLibraryInternals {

// Bump allocation in chunks that double up to 256 KiB. Counts its records and the root that owns
// it (one thread uses a tree at a time, so the count is plain); the last to go frees the chunks.
class ZpXmlArena
{
public:
    static ZpXmlArena* Create(ZpXmlItem* root)
    {
        auto* arena = new ZpXmlArena();
        arena->mRoot = root;
        return arena;
    }
    ZpXmlArena(const ZpXmlArena&) = delete;
    ZpXmlArena& operator=(const ZpXmlArena&) = delete;

    void* Allocate(size_t size)
    {
        size = (size + kAlignment - 1) & ~(kAlignment - 1);
        // Held strings leave the next byte aligned for pointers only.
        const size_t pad = (kAlignment - reinterpret_cast<uintptr_t>(mNext) % kAlignment) % kAlignment;
        if (size + pad > mLeft)
            Grow(size);
        else
        {
            mNext += pad;
            mLeft -= pad;
        }
        void* memory = mNext;
        mNext += size;
        mLeft -= size;
        ++mUsers;
        return memory;
    }
    void Release() noexcept
    {
        if (--mUsers == 0)
            delete this;
    }
    // Frees the arena whatever its count: the records below an unchanged loaded root go with it.
    void Discard() noexcept { delete this; }
    ZpXmlItem* GetRoot() const { return mRoot; }
    // True while nothing in the loaded tree changed.
    bool IsPristine() const { return mPristine; }
    void EndPristine() { mPristine = false; }
    // Memory that counts no user: it lives as long as the arena.
    void* AllocateHeld(size_t size)
    {
        size = (size + alignof(void*) - 1) & ~(alignof(void*) - 1);
        if (size > mLeft)
            Grow(size);
        void* memory = mNext;
        mNext += size;
        mLeft -= size;
        return memory;
    }

private:
    static constexpr size_t kAlignment = alignof(std::max_align_t);
    static constexpr size_t kChunkHeader = kAlignment; // the previous chunk's address
    static constexpr size_t kMaxChunk = size_t(256) << 10;

    ZpXmlArena() = default;
    ~ZpXmlArena()
    {
        while (mChunks != nullptr)
        {
            void* previous = *static_cast<void**>(mChunks);
            ::operator delete(mChunks);
            mChunks = previous;
        }
    }
    void Grow(size_t size)
    {
        const size_t bytes = std::max(mChunkSize, size + kChunkHeader);
        void* chunk = ::operator new(bytes);
        *static_cast<void**>(chunk) = mChunks;
        mChunks = chunk;
        mNext = static_cast<char*>(chunk) + kChunkHeader;
        mLeft = bytes - kChunkHeader;
        mChunkSize = std::min(mChunkSize * 2, kMaxChunk);
    }

    void* mChunks = nullptr;
    char* mNext = nullptr;
    size_t mLeft = 0;
    size_t mChunkSize = 2048;
    int64_t mUsers = 1; // the owning root
    ZpXmlItem* mRoot = nullptr;
    bool mPristine = true;
};

namespace {

// In front of every record: its arena, or null for the heap.
constexpr size_t kRecordHeader = alignof(std::max_align_t);

} // namespace

void* ZpXmlAllocate(size_t size, ZpXmlArena* arena)
{
    void* block = arena != nullptr ? arena->Allocate(size + kRecordHeader) : ::operator new(size + kRecordHeader);
    *static_cast<ZpXmlArena**>(block) = arena;
    return static_cast<char*>(block) + kRecordHeader;
}

void* ZpXmlAllocateHeld(size_t size, ZpXmlArena* arena)
{
    return arena->AllocateHeld(size);
}

void ZpXmlRelease(void* memory) noexcept
{
    if (memory == nullptr)
        return;
    void* block = static_cast<char*>(memory) - kRecordHeader;
    if (ZpXmlArena* arena = *static_cast<ZpXmlArena**>(block))
        arena->Release();
    else
        ::operator delete(block);
}

} // namespace ZpLibraryInternals

// ---------------------------------------------------------------- items

ZpXmlItem::ZpXmlItem() = default;

ZpXmlItem::ZpXmlItem(const ZpString& name)
    : mName(name)
{
}

ZpXmlItem::~ZpXmlItem()
{
    if (mUserData.GetMode() != ZpHeldPointer::kEmpty)
        mUserData.Reset();
    if (mArena != nullptr && mArena->IsPristine())
    {
        DiscardLoaded();
        return;
    }
    mAttributes.Clear(false);
    DestroySubItems(this);
    ReleaseArena();
}

void ZpXmlItem::DiscardLoaded() noexcept
{
    // The root's own attribute records count as the arena's users; the items below it are the
    // arena's alone, with no memory beyond it.
    mAttributes.Clear(false);
    mSubItems.Clear(true);
    ResetCaches();
    mArena->Discard();
    mArena = nullptr;
}

void ZpXmlItem::UnholdTrees()
{
    if (mHeldIn != nullptr && mHeldIn->IsPristine())
        UnholdTree(mHeldIn);
    if (mArena != nullptr && mArena->IsPristine())
        UnholdTree(mArena);
}

void ZpXmlItem::UnholdTree(ZpXmlArena* arena)
{
    // Pre-order through the links. Out of memory half way, the tree stays unchanged for the next
    // attempt, and the lists moved so far are lost when it is freed (a leak, never a double free).
    TreeIterator it(arena->GetRoot());
    while (ZpXmlItem* item = it.Next())
        if (item->mHeldIn == arena)
        {
            item->mSubItems.TakeOwnStorage();
            item->mAttributes.TakeOwnStorage();
            item->mHeldIn = nullptr;
        }
    arena->EndPristine();
}

void ZpXmlItem::StartArena()
{
    ReleaseArena();
    mArena = ZpXmlArena::Create(this);
}

void ZpXmlItem::ReleaseArena() noexcept
{
    if (mArena != nullptr)
        mArena->Release();
    mArena = nullptr;
}

void ZpXmlItem::DestroySubItems(ZpXmlItem* item)
{
    if (item->mSubItems.GetCount() == 0)
        return;
    // Post-order through the parent and sibling links (which mirror the sub-item lists): leaves
    // are deleted one after the other, without recursion and without allocating a work list.
    ZpXmlItem* node = item->mSubItems[0];
    for (;;)
    {
        while (node->mSubItems.GetCount() > 0)
            node = node->mSubItems[0];
        ZpXmlItem* next = node->mNext;
        ZpXmlItem* parent = node->mParent;
        delete node; // a leaf now: its destructor finds no sub-items
        if (next != nullptr)
        {
            node = next;
            continue;
        }
        // Every sub-item of the parent is gone.
        parent->mSubItems.Clear(true);
        if (parent == item)
            return;
        node = parent;
    }
}

void ZpXmlItem::ClearContent()
{
    if (mHeldIn != nullptr && mHeldIn->IsPristine())
        UnholdTree(mHeldIn);
    if (mArena != nullptr && mArena->IsPristine())
    {
        mValue.Clear();
        DiscardLoaded();
        return;
    }
    mAttributes.Clear(false);
    mValue.Clear();
    DestroySubItems(this);
    ResetCaches();
    ReleaseArena();
}

// ---------------------------------------------------------------- attributes

int32_t ZpXmlItem::InsertAttributeSorted(ZpAttribute* attribute)
{
    Unhold();
    return InsertAttributeSorted(mAttributes, attribute);
}

int32_t ZpXmlItem::InsertAttributeSorted(ZpAttributeList& list, ZpAttribute* attribute)
{
    // The place in front of the first name that is not smaller: names that arrive in order take
    // one comparison, others a binary search (equal names never make it a linear scan).
    int32_t low = 0;
    int32_t high = list.GetCount();
    if (high > 0 && list[high - 1]->mName.CompareNoCase(attribute->mName) < 0)
        low = high;
    while (low < high)
    {
        const int32_t middle = low + (high - low) / 2;
        if (list[middle]->mName.CompareNoCase(attribute->mName) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return list.Insert(low, attribute);
}

void ZpXmlItem::SortAttributesAsInserted(ZpAttributeList& list)
{
    // Successive InsertAttributeSorted calls give the names in order and, among equal names, the
    // later before the earlier: reversed arrival order, then a stable sort by name.
    ZpAttribute** items = const_cast<ZpAttribute**>(list.GetItems());
    const int32_t count = list.GetCount();
    std::reverse(items, items + count);
    std::stable_sort(items, items + count, [](const ZpAttribute* a, const ZpAttribute* b) {
        return a->mName.CompareNoCase(b->mName) < 0;
    });
}

void ZpXmlItem::AppendValue(const ZpString& text)
{
    Unhold();
    // In place: the item's own block grows, so many pieces cost linear time.
    if (mValue.GetLength() != 0)
    {
        mValue.AppendChar(u' ');
        mValue.Append(text);
    }
    else
        mValue = text;
}

void ZpXmlItem::TakeAttributes(ZpAttributeList& list)
{
    Unhold();
    mFoundAttribute = nullptr;
    mAttributes.Clear(false);
    if (list.GetCount() > 0)
        list.MoveAllToKeepingStorage(mAttributes);
}

void ZpXmlItem::TakeLoadedAttributes(ZpXmlArena* arena, ZpAttributeList& list)
{
    const int32_t count = list.GetCount();
    if (mHeldIn == nullptr || mHeldIn != arena || mAttributes.GetCount() != 0 || count == 0)
    {
        mFoundAttribute = nullptr;
        mAttributes.Clear(false);
        if (count > 0)
            list.MoveAllToKeepingStorage(mAttributes);
        return;
    }
    // The list keeps its storage for the next tag.
    auto** items = static_cast<ZpAttribute**>(ZpXmlAllocateHeld(size_t(count) * sizeof(ZpAttribute*), arena));
    std::copy(list.GetItems(), list.GetItems() + count, items);
    mAttributes.UseForeignStorage(items, count, count);
    list.UseForeignStorage(const_cast<ZpAttribute**>(list.GetItems()), list.GetCapacity(), 0);
}

void ZpXmlItem::SetAttribute(const ZpString& name, const ZpString& value)
{
    Unhold();
    const int32_t index = ZpBinarySearchByName(0, mAttributes.GetCount() - 1, mAttributes, name);
    if (index >= 0)
    {
        mAttributes[index]->mValue = value;
        return;
    }
    // Owned until listed: a list that cannot grow leaks nothing.
    auto attribute = std::make_unique<ZpAttribute>(ZpAttribute{name, value});
    InsertAttributeSorted(attribute.get());
    attribute.release();
}

void ZpXmlItem::SetAttributeInt(const ZpString& name, int32_t value)
{
    SetAttribute(name, ZpString::FromInteger(value));
}

void ZpXmlItem::SetAttributeInt64(const ZpString& name, int64_t value)
{
    SetAttribute(name, ZpString::FromInteger(value));
}

void ZpXmlItem::SetAttributeDouble(const ZpString& name, double value)
{
    SetAttribute(name, ZpString::FromDouble(value, 12));
}

void ZpXmlItem::SetAttributeFloat(const ZpString& name, float value)
{
    SetAttribute(name, ZpString::FromDouble(double(value), 6));
}

void ZpXmlItem::RemoveAttribute(const ZpString& name)
{
    Unhold();
    const int32_t index = ZpBinarySearchByName(0, mAttributes.GetCount() - 1, mAttributes, name);
    if (index < 0)
        return;
    // The cache must never point at a freed attribute.
    if (mFoundAttribute == mAttributes[index])
        mFoundAttribute = nullptr;
    mAttributes.RemoveAt(index, false);
}

bool ZpXmlItem::HasAttribute(const ZpString& name)
{
    const int32_t index = ZpBinarySearchByName(0, mAttributes.GetCount() - 1, mAttributes, name);
    mFoundAttribute = index >= 0 ? mAttributes[index] : nullptr;
    return index >= 0;
}

ZpString ZpXmlItem::GetFoundAttribute() const
{
    if (mFoundAttribute == nullptr)
        ZpThrowIo(kZpErrorGeneral,
                  "There is no attribute in the cache. Previous call to HasAttribute probably did not succeed.");
    return mFoundAttribute->mValue;
}

ZpString ZpXmlItem::GetAttribute(const ZpString& name, const ZpString& defaultValue) const
{
    const int32_t index = ZpBinarySearchByName(0, mAttributes.GetCount() - 1, mAttributes, name);
    return index >= 0 ? mAttributes[index]->mValue : defaultValue;
}

ZpString ZpXmlItem::GetRequiredAttribute(const ZpString& name) const
{
    const int32_t index = ZpBinarySearchByName(0, mAttributes.GetCount() - 1, mAttributes, name);
    if (index < 0)
        ZpThrowIo(kZpErrorGeneral, "Could not find required attribute ({0}).", name);
    return mAttributes[index]->mValue;
}

void ZpXmlItem::CopyAttributes(const ZpAttributeList& other)
{
    Unhold();
    mFoundAttribute = nullptr;
    mAttributes.Clear(false);
    const int32_t count = other.GetCount();
    for (int32_t i = 0; i < count; ++i)
        mAttributes.Add(new ZpAttribute{other[i]->mName, other[i]->mValue});
}

// ---------------------------------------------------------------- sub-items

bool ZpXmlItem::HasSubItem(const ZpString& name)
{
    mFoundSubItem = FindSubItem(name);
    return mFoundSubItem != nullptr;
}

ZpXmlItem* ZpXmlItem::GetFoundSubItem() const
{
    if (mFoundSubItem == nullptr)
        ZpThrowIo(kZpErrorGeneral,
                  "There is no subitem in the cache. Previous call to HasSubItem probably did not succeed.");
    return mFoundSubItem;
}

ZpXmlItem* ZpXmlItem::FindSubItem(const ZpString& name) const
{
    const int32_t count = mSubItems.GetCount();
    for (int32_t i = 0; i < count; ++i)
        if (mSubItems[i]->mName.CompareNoCase(name) == 0)
            return mSubItems[i];
    return nullptr;
}

ZpXmlItem* ZpXmlItem::GetRequiredSubItem(const ZpString& name) const
{
    ZpXmlItem* item = FindSubItem(name);
    if (item == nullptr)
        ZpThrowIo(kZpErrorGeneral, "Could not find required subitem ({0}).", name);
    return item;
}

ZpXmlItem* ZpXmlItem::GetOrAddSubItem(const ZpString& name)
{
    ZpXmlItem* item = FindSubItem(name);
    return item != nullptr ? item : AddSubItem(name);
}

ZpXmlItem* ZpXmlItem::AddSubItem(const ZpString& name)
{
    Unhold();
    return AddSubItemFrom(nullptr, name);
}

ZpXmlItem* ZpXmlItem::AddSubItemFrom(ZpLibraryInternals::ZpXmlArena* arena, const ZpString& name)
{
    // Listed before it is linked: a list that cannot grow leaves neither a leak nor a sibling
    // pointing at a deleted item.
    // An item of the arena shares the held name of the same arena.
    auto* item = arena != nullptr ? new (arena) ZpXmlItem() : new ZpXmlItem(name);
    if (arena != nullptr)
        item->mName = ZpString::ShareHeld(name);
    item->mParent = this;
    item->mDepth = mDepth + 1;
    const int32_t count = mSubItems.GetCount();
    if (arena != nullptr && mHeldIn == arena)
    {
        // A loaded item's list grows in the arena (what it leaves behind goes with the arena).
        item->mHeldIn = arena;
        auto** items = const_cast<ZpXmlItem**>(mSubItems.GetItems());
        int32_t capacity = mSubItems.GetCapacity();
        if (count == capacity)
        {
            capacity = ZpCapacityFor(count + 1);
            auto** grown = static_cast<ZpXmlItem**>(ZpXmlAllocateHeld(size_t(capacity) * sizeof(ZpXmlItem*), arena));
            std::copy(items, items + count, grown);
            items = grown;
        }
        items[count] = item;
        mSubItems.UseForeignStorage(items, capacity, count + 1);
    }
    else
    {
        if (arena != nullptr)
            item->mHeldIn = arena;
        try
        {
            mSubItems.Add(item);
        }
        catch (...)
        {
            delete item;
            throw;
        }
    }
    if (count > 0)
    {
        ZpXmlItem* last = mSubItems[count - 1];
        item->mPrevious = last;
        last->mNext = item;
    }
    return item;
}

void ZpXmlItem::RemoveAllSubItems()
{
    Unhold();
    mFoundSubItem = nullptr;
    DestroySubItems(this);
}

void ZpXmlItem::FindAllSubItems(const ZpString& name, std::vector<ZpXmlItem*>& result) const
{
    // Depth first without recursion: the pending sub-items, the next one last.
    std::vector<ZpXmlItem*> pending;
    for (int32_t i = mSubItems.GetCount() - 1; i >= 0; --i)
        pending.push_back(mSubItems[i]);
    while (!pending.empty())
    {
        ZpXmlItem* item = pending.back();
        pending.pop_back();
        if (item->mName.CompareNoCase(name) == 0)
            result.push_back(item);
        for (int32_t i = item->mSubItems.GetCount() - 1; i >= 0; --i)
            pending.push_back(item->mSubItems[i]);
    }
}

int32_t ZpXmlItem::RemoveSubItems(const ZpString& name)
{
    Unhold();
    int32_t removed = 0;
    for (int32_t i = mSubItems.GetCount() - 1; i >= 0; --i)
        if (mSubItems[i]->mName.CompareNoCase(name) == 0)
        {
            mSubItems[i]->Remove();
            ++removed;
        }
    return removed;
}

void ZpXmlItem::Remove()
{
    Unhold();
    if (mPrevious != nullptr)
        mPrevious->mNext = mNext;
    if (mNext != nullptr)
        mNext->mPrevious = mPrevious;
    ZpXmlItem* parent = mParent;
    if (parent == nullptr)
    {
        delete this;
        return;
    }
    if (parent->mFoundSubItem == this)
        parent->mFoundSubItem = nullptr;
    const int32_t count = parent->mSubItems.GetCount();
    for (int32_t i = 0; i < count; ++i)
        if (parent->mSubItems[i] == this)
        {
            parent->mSubItems.RemoveAt(i, false);
            return;
        }
    delete this;
}

// ---------------------------------------------------------------- copies

void ZpXmlItem::CopyFrom(const ZpXmlItem& other)
{
    if (&other == this)
        return;
    Unhold();
    // A source inside this item would be freed by the clearing, and a source around it would grow
    // while it is copied: such a source is copied aside first.
    for (const ZpXmlItem* node = other.mParent; node != nullptr; node = node->mParent)
        if (node == this)
            return CopyFromCopy(other);
    for (const ZpXmlItem* node = mParent; node != nullptr; node = node->mParent)
        if (node == &other)
            return CopyFromCopy(other);
    ClearContent();
    mName = other.mName;
    mValue = other.mValue;
    CopyAttributes(other.mAttributes);
    CopyChildren(other, mParent, mDepth);
}

void ZpXmlItem::CopyFromCopy(const ZpXmlItem& other)
{
    ZpXmlItem copy;
    copy.CopyFrom(other);
    CopyFrom(copy);
}

void ZpXmlItem::CopyChildren(const ZpXmlItem& other, ZpXmlItem* parent, int32_t depth)
{
    Unhold();
    mParent = parent;
    mDepth = depth;
    // Iterative pre-order copy: the source tree may be deeper than the stack allows.
    const ZpXmlItem* source = &other;
    ZpXmlItem* target = this;
    if (source->mSubItems.GetCount() == 0)
        return;
    const ZpXmlItem* node = source->mSubItems[0];
    for (;;)
    {
        ZpXmlItem* copy = target->AddSubItem(node->mName);
        copy->mValue = node->mValue;
        copy->CopyAttributes(node->mAttributes);
        if (node->mSubItems.GetCount() > 0)
        {
            node = node->mSubItems[0];
            target = copy;
            continue;
        }
        // Climb until a next sibling exists below the source root.
        while (node != source && node->mNext == nullptr)
        {
            node = node->mParent;
            target = target->mParent;
        }
        if (node == source)
            break;
        node = node->mNext;
    }
}

// ---------------------------------------------------------------- binary values

void ZpXmlItem::SetBinaryValue(ZpStream& stream, bool compressed)
{
    Unhold();
    if (!compressed)
    {
        mValue = stream.ToHexString(true);
        return;
    }
    stream.Seek(0, kZpSeekBegin);
    ZpMemoryStream memory;
    ZpHexaStream hexa(&memory);
    ZpZLibStream zlib(&hexa, true, 100);
    stream.CopyTo(zlib);
    zlib.Finish();
    mValue = ZpString::FromText(reinterpret_cast<const char*>(memory.GetData()), int32_t(memory.GetSize()));
}

void ZpXmlItem::GetBinaryValue(ZpStream& stream, bool compressed)
{
    const int64_t position = stream.GetPosition();
    if (!compressed)
        stream.WriteHexString(mValue);
    else
    {
        const ZpMemoryBlock narrow = mValue.ToNarrow(false);
        ZpMemoryStream memory;
        memory.AttachBuffer(narrow.GetData(), narrow.GetSize());
        ZpHexaStream hexa(&memory);
        ZpZLibStream zlib(&hexa, false, 100);
        zlib.CopyTo(stream);
    }
    stream.Seek(position, kZpSeekBegin);
}

// ---------------------------------------------------------------- iterators

ZpXmlItem::Iterator::Iterator(const ZpXmlItem* item, const ZpString& name)
    : mItem(item)
    , mName(name)
{
}

ZpXmlItem* ZpXmlItem::Iterator::Next()
{
    const int32_t count = mItem->mSubItems.GetCount();
    for (++mIndex; mIndex < count; ++mIndex)
        if (mItem->mSubItems[mIndex]->mName.CompareNoCase(mName) == 0)
            return mCurrent = mItem->mSubItems[mIndex];
    mIndex = count;
    return mCurrent = nullptr;
}

ZpXmlItem* ZpXmlItem::Iterator::GetCurrent() const
{
    if (mCurrent == nullptr)
        ZpThrowIo(kZpErrorGeneral, "XML item iterator has not been initialized.");
    return mCurrent;
}

ZpXmlItem::PrefixIterator::PrefixIterator(const ZpXmlItem* item, const ZpString& prefix)
    : Iterator(item, prefix)
{
}

ZpXmlItem* ZpXmlItem::PrefixIterator::Next()
{
    const int32_t count = mItem->mSubItems.GetCount();
    const int32_t n = mName.GetLength();
    for (++mIndex; mIndex < count; ++mIndex)
        if (mItem->mSubItems[mIndex]->mName.CompareNoCase(0, mName, 0, n) == 0)
            return mCurrent = mItem->mSubItems[mIndex];
    mIndex = count;
    return mCurrent = nullptr;
}

void ZpXmlItem::TreeIterator::Start(ZpXmlItem* root)
{
    mRoot = root;
    mCurrent = root;
}

ZpXmlItem* ZpXmlItem::TreeIterator::Next()
{
    // Pre-order through the sibling links: no stack, however deep the tree.
    ZpXmlItem* node = mCurrent;
    if (node == nullptr)
        return nullptr;
    if (node->mSubItems.GetCount() > 0)
        return mCurrent = node->mSubItems[0];
    while (node != mRoot && node->mNext == nullptr)
        node = node->mParent;
    return mCurrent = (node == mRoot ? nullptr : node->mNext);
}

ZpXmlItem* ZpXmlItem::TreeIterator::GetCurrent() const
{
    if (mCurrent == nullptr)
        ZpThrowIo(kZpErrorGeneral, "XML item iterator has not been initialized.");
    return mCurrent;
}
