#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/zp_list.h"
#include "core/zp_map.h"
#include "core/zp_string.h"

class ZpStream;

namespace ZpLibraryInternals {

class ZpXmlArena;
class ZpXMLParser;
// The memory of the tree's records: from the heap, or (arena not null) from the arena of a loaded
// tree, which frees all of it at once when its last record and its root let go of it.
void* ZpXmlAllocate(size_t size, ZpXmlArena* arena);
void ZpXmlRelease(void* memory) noexcept;
// Memory for the held strings of a loaded tree (ZpString::MakeHeld), freed with the arena.
void* ZpXmlAllocateHeld(size_t size, ZpXmlArena* arena);

} // namespace ZpLibraryInternals

// One attribute; the same pair carries HTTP form fields and header pairs.
struct ZpAttribute
{
    ZpString mName;
    ZpString mValue;

    static void* operator new(size_t size) { return ZpLibraryInternals::ZpXmlAllocate(size, nullptr); }
    static void* operator new(size_t size, ZpLibraryInternals::ZpXmlArena* arena)
    {
        return ZpLibraryInternals::ZpXmlAllocate(size, arena);
    }
    static void operator delete(void* memory) noexcept { ZpLibraryInternals::ZpXmlRelease(memory); }
    static void operator delete(void* memory, ZpLibraryInternals::ZpXmlArena*) noexcept
    {
        ZpLibraryInternals::ZpXmlRelease(memory);
    }
};

using ZpAttributeList = ZpList<ZpAttribute, 2>;

// Index of a record whose first member, a ZpString key, equals name (CompareNoCase), in the sorted
// list items[first..last]; -1 when there is none.
template <class List>
int32_t ZpBinarySearchByName(int32_t first, int32_t last, const List& list, const ZpString& name);

// Bounds of a tree loaded from text: documents come from outside (presets, chunks, clipboard,
// network), and a small text can build a tree many times its size. The defaults fit a 32-bit host.
struct ZpXmlLoadLimits
{
    int32_t mMaxNodes = 500000;
    // The tree's memory as counted by the loader: each element, attribute and text.
    int64_t mMaxBytes = int64_t(64) << 20;
};

// One element of an XML document: name, text value, attributes kept sorted by name (CompareNoCase)
// and owned sub-items. Names of items and attributes compare case- and accent-insensitively. Not
// synchronised. Deep trees are destroyed without recursion.
//
// A loaded tree keeps everything below its root in the root's arena (records, the lists' storage,
// held strings): while nothing in it changed, it is freed with the arena at once, without visiting
// its items. The first change anywhere in it moves the lists' storage to the heap (one pass), and
// from then on its items are freed one by one.
class ZpXmlItem
{
public:
    // Sub-items with a given name.
    class Iterator
    {
    public:
        Iterator(const ZpXmlItem* item, const ZpString& name);
        ZpXmlItem* Next();
        ZpXmlItem* GetCurrent() const;

    protected:
        const ZpXmlItem* mItem;
        ZpXmlItem* mCurrent = nullptr;
        ZpString mName;
        int32_t mIndex = -1;
    };

    // Sub-items whose name begins with a given text.
    class PrefixIterator : public Iterator
    {
    public:
        PrefixIterator(const ZpXmlItem* item, const ZpString& prefix);
        ZpXmlItem* Next();
    };

    // All descendants in depth-first pre-order (the root itself is not returned).
    class TreeIterator
    {
    public:
        TreeIterator() = default;
        explicit TreeIterator(ZpXmlItem* root) { Start(root); }
        void Start(ZpXmlItem* root);
        ZpXmlItem* Next();
        ZpXmlItem* GetCurrent() const;

    private:
        ZpXmlItem* mRoot = nullptr;
        ZpXmlItem* mCurrent = nullptr;
    };

    ZpXmlItem();
    explicit ZpXmlItem(const ZpString& name);
    ~ZpXmlItem();

    static void* operator new(size_t size) { return ZpLibraryInternals::ZpXmlAllocate(size, nullptr); }
    static void* operator new(size_t size, ZpLibraryInternals::ZpXmlArena* arena)
    {
        return ZpLibraryInternals::ZpXmlAllocate(size, arena);
    }
    static void operator delete(void* memory) noexcept { ZpLibraryInternals::ZpXmlRelease(memory); }
    static void operator delete(void* memory, ZpLibraryInternals::ZpXmlArena*) noexcept
    {
        ZpLibraryInternals::ZpXmlRelease(memory);
    }
    ZpXmlItem(const ZpXmlItem&) = delete;
    ZpXmlItem& operator=(const ZpXmlItem&) = delete;

    // Names and values.
    ZpString GetName() const { return mName; }
    void SetName(const ZpString& name)
    {
        Unhold();
        mName = name;
    }
    ZpString GetValue() const { return mValue; }
    void SetValue(const ZpString& value)
    {
        Unhold();
        mValue = value;
    }
    ZpXmlItem* GetParent() const { return mParent; }
    ZpXmlItem* GetNextSibling() const { return mNext; }
    ZpXmlItem* GetPreviousSibling() const { return mPrevious; }
    int32_t GetDepth() const { return mDepth; }

    // Attributes.
    void SetAttribute(const ZpString& name, const ZpString& value);
    void SetAttributeInt(const ZpString& name, int32_t value);
    void SetAttributeInt64(const ZpString& name, int64_t value);
    void SetAttributeDouble(const ZpString& name, double value);
    void SetAttributeFloat(const ZpString& name, float value);
    void RemoveAttribute(const ZpString& name);
    bool HasAttribute(const ZpString& name);
    ZpString GetFoundAttribute() const;
    ZpString GetAttribute(const ZpString& name, const ZpString& defaultValue) const;
    ZpString GetRequiredAttribute(const ZpString& name) const;
    int32_t GetAttributeCount() const { return mAttributes.GetCount(); }
    const ZpAttribute& GetAttributeAt(int32_t index) const { return *mAttributes[index]; }
    const ZpAttributeList& GetAttributes() const { return mAttributes; }
    // Inserts in front of the first attribute whose name is not smaller; returns the index.
    static int32_t InsertAttributeSorted(ZpAttributeList& list, ZpAttribute* attribute);
    int32_t InsertAttributeSorted(ZpAttribute* attribute);
    // Puts a list of attributes appended in arrival order into the order that inserting each with
    // InsertAttributeSorted would give (O(n log n) however many names are equal).
    static void SortAttributesAsInserted(ZpAttributeList& list);
    // Appends text to the text value, with one blank in between when the value is not empty.
    void AppendValue(const ZpString& text);
    // Takes over all attributes of list (already sorted) when this item has none.
    void TakeAttributes(ZpAttributeList& list);

    // Sub-items (linear searches, first match wins).
    bool HasSubItem(const ZpString& name);
    ZpXmlItem* GetFoundSubItem() const;
    ZpXmlItem* FindSubItem(const ZpString& name) const;
    ZpXmlItem* GetRequiredSubItem(const ZpString& name) const;
    ZpXmlItem* GetOrAddSubItem(const ZpString& name);
    ZpXmlItem* AddSubItem(const ZpString& name);
    void RemoveAllSubItems();
    // Appends every descendant named name, at any depth, in document order (an item before its own
    // matching descendants); the list is not cleared first.
    void FindAllSubItems(const ZpString& name, std::vector<ZpXmlItem*>& result) const;
    // Removes and deletes every direct sub-item named name; returns how many.
    int32_t RemoveSubItems(const ZpString& name);
    // Unlinks this item from its parent and destroys it.
    void Remove();
    int32_t GetSubItemCount() const { return mSubItems.GetCount(); }
    ZpXmlItem* GetSubItem(int32_t index) const { return mSubItems[index]; }

    // Removes attributes, text and sub-items; keeps the name, parent and depth.
    void ClearContent();

    // Copies.
    void CopyAttributes(const ZpAttributeList& other);
    void CopyFrom(const ZpXmlItem& other);
    void CopyChildren(const ZpXmlItem& other, ZpXmlItem* parent, int32_t depth);

    // Binary values held as hexadecimal text (optionally zlib-compressed first).
    void SetBinaryValue(ZpStream& stream, bool compressed);
    void GetBinaryValue(ZpStream& stream, bool compressed);

    // User data: mode 2 owns the object, which is deleted with the item.
    ZpHeldPointer& GetUserData()
    {
        Unhold();
        return mUserData;
    }

    // Text form (zp_xml_parser.cpp). Loading replaces the content; saving writes the declaration
    // line and the element tree in the named encoding.
    // A tree beyond the limits fails with "Invalid file contents. The document is too large.".
    bool LoadFromStream(ZpStream& stream, const ZpXmlLoadLimits& limits = ZpXmlLoadLimits());
    void LoadFromFile(const ZpString& path, const ZpXmlLoadLimits& limits = ZpXmlLoadLimits());
    void LoadCompressed(ZpStream& stream, const ZpXmlLoadLimits& limits = ZpXmlLoadLimits());
    void SaveToStream(ZpStream& stream, bool compact, const ZpString& encoding);
    // Writes a temporary file beside the target and replaces the target only when everything was
    // written; on failure the previous file stays intact and the error is thrown.
    void SaveToFile(const ZpString& path, bool compact, const ZpString& encoding);
    void SaveCompressed(ZpStream& stream, const ZpString& encoding);

private:
    friend class ZpXmlWriter;
    friend class ZpLibraryInternals::ZpXMLParser;
    // AddSubItem with the item's memory from arena (null: the heap); a loaded item's list grows in
    // the arena.
    ZpXmlItem* AddSubItemFrom(ZpLibraryInternals::ZpXmlArena* arena, const ZpString& name);
    // TakeAttributes of the loader: a loaded item's list in the arena.
    void TakeLoadedAttributes(ZpLibraryInternals::ZpXmlArena* arena, ZpAttributeList& list);
    // Before any change: a loaded tree that this item belongs to, or whose root it is, moves its
    // lists' storage to the heap.
    void Unhold()
    {
        if (mHeldIn != nullptr || mArena != nullptr)
            UnholdTrees();
    }
    void UnholdTrees();
    static void UnholdTree(ZpLibraryInternals::ZpXmlArena* arena);
    // The root of an unchanged loaded tree: its content goes with the arena.
    void DiscardLoaded() noexcept;
    // Lets go of the arena of the records loaded below this item; a new one for the next load.
    void ReleaseArena() noexcept;
    void StartArena();
    void ResetCaches()
    {
        mFoundAttribute = nullptr;
        mFoundSubItem = nullptr;
    }
    // CopyFrom through a separate copy of other (for a source that overlaps this item's tree).
    void CopyFromCopy(const ZpXmlItem& other);
    // Destroys the sub-items iteratively (no recursion however deep the tree).
    static void DestroySubItems(ZpXmlItem* item);

    ZpXmlItem* mParent = nullptr;
    ZpXmlItem* mNext = nullptr;
    ZpXmlItem* mPrevious = nullptr;
    int32_t mDepth = 0;
    ZpList<ZpXmlItem, 2> mSubItems;
    ZpString mName;
    ZpString mValue;
    ZpAttributeList mAttributes;
    ZpAttribute* mFoundAttribute = nullptr;
    ZpXmlItem* mFoundSubItem = nullptr;
    ZpHeldPointer mUserData;
    ZpLibraryInternals::ZpXmlArena* mArena = nullptr; // of the records loaded below this item
    // The arena whose memory this loaded item's lists use, while its tree is unchanged.
    ZpLibraryInternals::ZpXmlArena* mHeldIn = nullptr;
};

template <class List>
int32_t ZpBinarySearchByName(int32_t first, int32_t last, const List& list, const ZpString& name)
{
    if (uint32_t(last - first) >= 0x7fffffffu)
        return -1;
    while (last >= first)
    {
        const int32_t n = last - first + 1;
        if (n / 2 == 0)
            return list[first]->mName.CompareNoCase(name) == 0 ? first : -1;
        const int32_t probe = first + n / 2 - ((n & 1) == 0 ? 1 : 0);
        const int32_t c = list[probe]->mName.CompareNoCase(name);
        if (c == 0)
            return probe;
        if (c < 0)
            first = probe + 1;
        else
            last = probe - 1;
    }
    return -1;
}
