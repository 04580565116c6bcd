#pragma once

#include "core/zp_memory.h"
#include "core/zp_sort.h"
#include "core/zp_string.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Containers of the library: the owning pointer list ZpList, the by-value array ZpValueArray and the
// storage they share. All storage comes from the allocator hooks; nothing here locks.
//
// Capacity rule R(n): n for n <= 2, otherwise the smallest power of two not below n. Adding grows the
// storage to R(count) when it is smaller (never shrinks); removals, truncation and copies fit it to
// exactly R(count), so storage never holds more than twice the count.

// Throws "Index out of range." (code 0, untranslated).
[[noreturn]] void ZpThrowIndexOutOfRange();

// R(n) of the capacity rule; throws "Out of memory." beyond 2^30 elements.
int32_t ZpCapacityFor(int32_t count);

// Element types whose objects may be moved with plain memory moves (no self references): trivially
// copyable types, strings and records made of them. Specialise for further record types.
template <class T>
struct ZpIsRelocatable : std::bool_constant<std::is_trivially_copyable_v<T>>
{
};
template <>
struct ZpIsRelocatable<ZpString> : std::true_type
{
};

// Storage header {capacity, items, count}; an all-zero header is a valid empty storage. Raw: it
// neither constructs nor destroys elements, the containers above it do.
template <class T>
struct ZpArrayStorage
{
    int32_t mCapacity = 0;
    T* mItems = nullptr; // owns the element storage (not the elements' resources)
    int32_t mCount = 0;

    // Reallocates the storage to exactly capacity elements, keeping the first min(count, capacity)
    // element objects in place; capacity 0 frees it. Strong guarantee: on failure nothing changed.
    void SetCapacity(int32_t capacity)
    {
        if (capacity == mCapacity)
            return;
        if (capacity <= 0)
        {
            if (mItems != nullptr)
                ZpHooks.Free(mItems);
            mItems = nullptr;
            mCapacity = 0;
            return;
        }
        size_t bytes = static_cast<size_t>(capacity) * sizeof(T);
        if constexpr (ZpIsRelocatable<T>::value)
        {
            mItems = static_cast<T*>(ZpHooks.Reallocate(mItems, bytes));
        }
        else
        {
            T* items = static_cast<T*>(ZpHooks.Allocate(bytes));
            int32_t keep = mCount < capacity ? mCount : capacity;
            for (int32_t i = 0; i < keep; ++i)
            {
                ::new (static_cast<void*>(items + i)) T(std::move(mItems[i]));
                mItems[i].~T();
            }
            if (mItems != nullptr)
                ZpHooks.Free(mItems);
            mItems = items;
        }
        mCapacity = capacity;
    }
    // Makes room for count elements by the grow rule.
    void Grow(int32_t count)
    {
        int32_t wanted = ZpCapacityFor(count);
        if (mCapacity < wanted)
            SetCapacity(wanted);
    }
    // Fits the storage to R(mCount). A failure to shrink is harmless and swallowed.
    void Fit() noexcept
    {
        try
        {
            SetCapacity(ZpCapacityFor(mCount));
        }
        catch (...)
        {
        }
    }
    // Moves the element objects [from, mCount) by delta places (delta may be negative); the caller has
    // made room and handles the slots left behind.
    void Shift(int32_t from, int32_t delta)
    {
        int32_t n = mCount - from;
        if (n <= 0 || delta == 0)
            return;
        if constexpr (ZpIsRelocatable<T>::value)
        {
            std::memmove(static_cast<void*>(mItems + from + delta), static_cast<const void*>(mItems + from),
                         static_cast<size_t>(n) * sizeof(T));
        }
        else if (delta > 0)
        {
            for (int32_t i = mCount - 1; i >= from; --i)
            {
                ::new (static_cast<void*>(mItems + i + delta)) T(std::move(mItems[i]));
                mItems[i].~T();
            }
        }
        else
        {
            for (int32_t i = from; i < mCount; ++i)
            {
                ::new (static_cast<void*>(mItems + i + delta)) T(std::move(mItems[i]));
                mItems[i].~T();
            }
        }
    }
    // Frees the storage and zeroes the header (no element destructors).
    void FreeStorage() noexcept
    {
        if (mItems != nullptr)
            ZpHooks.Free(mItems);
        mItems = nullptr;
        mCapacity = 0;
        mCount = 0;
    }
    // Hands every element object to target after its own with memory copies (for element types that
    // may be moved so); this storage ends empty. An empty target frees its storage and takes this one
    // without reallocating. On failure ("Out of memory.") both are unchanged.
    void MoveAllTo(ZpArrayStorage& target)
    {
        if (&target == this)
            return;
        if (target.mCount == 0)
        {
            target.FreeStorage();
            target.SwapWith(*this);
            return;
        }
        if (mCount == 0)
        {
            // Nothing to hand over (the storage may be null); the target stays as it is.
            FreeStorage();
            return;
        }
        target.Grow(target.mCount + mCount);
        std::memcpy(static_cast<void*>(target.mItems + target.mCount), static_cast<const void*>(mItems),
                    static_cast<size_t>(mCount) * sizeof(T));
        target.mCount += mCount;
        FreeStorage();
    }
    // Exchanges two headers.
    void SwapWith(ZpArrayStorage& other) noexcept
    {
        std::swap(mCapacity, other.mCapacity);
        std::swap(mItems, other.mItems);
        std::swap(mCount, other.mCount);
    }
};

// The name string of a list item: its GetName() or its mName member.
template <class T>
const ZpString& ZpItemName(const T& item)
{
    if constexpr (requires { item.GetName(); })
    {
        static_assert(std::is_reference_v<decltype(item.GetName())>, "GetName must return a reference");
        return item.GetName();
    }
    else
    {
        return item.mName;
    }
}

// Owning list of item pointers. Removing and clearing destroy the items (delete: the virtual
// destructor of objects, the destructor and the Free hook of records) unless detachOnly is set, in
// which case the pointers are only forgotten. The second argument is the small-count threshold of
// the capacity rule's family of instances; it is 2 in every list. Indexes are int32; removal
// reports an index out of range, other index arguments are clamped.
template <class T, int N = 2>
class ZpList
{
public:
    using ItemType = T;

    ZpList() noexcept = default;
    ZpList(const ZpList&) = delete;
    ZpList& operator=(const ZpList&) = delete;
    ZpList(ZpList&& other) noexcept { mStorage.SwapWith(other.mStorage); }
    ZpList& operator=(ZpList&& other) noexcept
    {
        if (this != &other)
        {
            Clear();
            mStorage.SwapWith(other.mStorage);
        }
        return *this;
    }
    ~ZpList() { Clear(false); }

    int32_t GetCount() const noexcept { return mStorage.mCount; }
    int32_t GetCapacity() const noexcept { return mStorage.mCapacity; }
    bool IsEmpty() const noexcept { return mStorage.mCount == 0; }
    // The item at index, or null outside 0..count - 1.
    T* Get(int32_t index) const noexcept
    {
        if (index < 0 || index >= mStorage.mCount)
            return nullptr;
        return mStorage.mItems[index];
    }
    // Unchecked access (asserted).
    T* operator[](int32_t index) const noexcept
    {
        assert(index >= 0 && index < mStorage.mCount);
        return mStorage.mItems[index];
    }
    T* const* GetItems() const noexcept { return mStorage.mItems; }
    T* const* begin() const noexcept { return mStorage.mItems; }
    T* const* end() const noexcept { return mStorage.mItems + mStorage.mCount; }
    // Index of the item pointer, or -1.
    int32_t IndexOf(const T* item) const noexcept
    {
        for (int32_t i = 0; i < mStorage.mCount; ++i)
        {
            if (mStorage.mItems[i] == item)
                return i;
        }
        return -1;
    }

    // Appends; the list owns the item from then on. On failure ("Out of memory.") the list is
    // unchanged and the caller still owns the item.
    void Add(T* item)
    {
        mStorage.Grow(mStorage.mCount + 1);
        mStorage.mItems[mStorage.mCount++] = item;
    }
    // Inserts at index clamped to 0..count; returns the index used.
    int32_t Insert(int32_t index, T* item)
    {
        index = Clamp(index, 0, mStorage.mCount);
        mStorage.Grow(mStorage.mCount + 1);
        mStorage.Shift(index, 1);
        mStorage.mItems[index] = item;
        ++mStorage.mCount;
        return index;
    }
    // Takes the item at from and puts it at to (both clamped to 0..count - 1); the items between
    // shift by one.
    void MoveItem(int32_t from, int32_t to) noexcept
    {
        if (mStorage.mCount == 0)
            return;
        from = Clamp(from, 0, mStorage.mCount - 1);
        to = Clamp(to, 0, mStorage.mCount - 1);
        T** items = mStorage.mItems;
        T* item = items[from];
        if (from < to)
            std::memmove(items + from, items + from + 1, static_cast<size_t>(to - from) * sizeof(T*));
        else if (from > to)
            std::memmove(items + to + 1, items + to, static_cast<size_t>(from - to) * sizeof(T*));
        items[to] = item;
    }
    // Removes the item at index (destroyed unless detachOnly); an index outside 0..count - 1 throws
    // "Index out of range." and changes nothing.
    void RemoveAt(int32_t index, bool detachOnly = false)
    {
        if (index < 0 || index >= mStorage.mCount)
            ZpThrowIndexOutOfRange();
        T* item = mStorage.mItems[index];
        mStorage.Shift(index + 1, -1);
        --mStorage.mCount;
        mStorage.Fit();
        if (!detachOnly)
            Destroy(item);
    }
    // Forgets the item at index and returns it (the caller owns it then).
    T* Detach(int32_t index)
    {
        T* item = Get(index);
        RemoveAt(index, true);
        return item;
    }
    // Destroys every item unless detachOnly (in index order, each slot nulled first) and frees the
    // storage.
    void Clear(bool detachOnly = false) noexcept
    {
        if (!detachOnly)
        {
            for (int32_t i = 0; i < mStorage.mCount; ++i)
            {
                T* item = mStorage.mItems[i];
                mStorage.mItems[i] = nullptr;
                if (item != nullptr)
                    Destroy(item);
            }
        }
        mStorage.FreeStorage();
    }
    // Removes the items from start (a negative start counts as 0) to the end, destroying them unless
    // detachOnly; nothing when start > count.
    void RemoveFrom(int32_t start, bool detachOnly = false) noexcept
    {
        if (start > mStorage.mCount)
            return;
        if (start < 0)
            start = 0;
        for (int32_t i = start; i < mStorage.mCount; ++i)
        {
            T* item = mStorage.mItems[i];
            mStorage.mItems[i] = nullptr;
            if (!detachOnly && item != nullptr)
                Destroy(item);
        }
        mStorage.mCount = start;
        mStorage.Fit();
    }
    // Cuts the count to n (a negative n counts as 0) without destroying the items beyond it, which the
    // caller has taken over; nothing when n > count. Fits the storage.
    void Truncate(int32_t n) noexcept
    {
        if (n > mStorage.mCount)
            return;
        if (n < 0)
            n = 0;
        mStorage.mCount = n;
        mStorage.Fit();
    }
    // Hands every item to target, keeping their order after target's own items; this list ends empty.
    // An empty target takes over the storage itself without reallocating.
    void MoveAllTo(ZpList& target) { mStorage.MoveAllTo(target.mStorage); }
    // Storage that the caller provides and frees (the arena of a loaded XML tree): count items in
    // capacity slots at items. The previous storage is not freed. The caller keeps the list from
    // growing, shrinking or freeing it until TakeOwnStorage.
    void UseForeignStorage(T** items, int32_t capacity, int32_t count) noexcept
    {
        mStorage.mItems = items;
        mStorage.mCapacity = capacity;
        mStorage.mCount = count;
    }
    // Copies the items out of foreign storage into storage of the list's own (fitted to the count);
    // on failure ("Out of memory.") nothing changed.
    void TakeOwnStorage()
    {
        const int32_t n = mStorage.mCount;
        T** items = nullptr;
        const int32_t capacity = n > 0 ? ZpCapacityFor(n) : 0;
        if (capacity > 0)
        {
            items = static_cast<T**>(ZpHooks.Allocate(static_cast<size_t>(capacity) * sizeof(T*)));
            std::memcpy(static_cast<void*>(items), mStorage.mItems, static_cast<size_t>(n) * sizeof(T*));
        }
        mStorage.mItems = items;
        mStorage.mCapacity = capacity;
    }
    // The same, but this list keeps its storage for the items to come (the target's storage is
    // grown once). On failure ("Out of memory.") both are unchanged.
    void MoveAllToKeepingStorage(ZpList& target)
    {
        const int32_t n = mStorage.mCount;
        if (&target == this || n == 0)
            return;
        target.mStorage.Grow(target.mStorage.mCount + n);
        std::memcpy(static_cast<void*>(target.mStorage.mItems + target.mStorage.mCount), mStorage.mItems,
                    static_cast<size_t>(n) * sizeof(T*));
        target.mStorage.mCount += n;
        std::memset(static_cast<void*>(mStorage.mItems), 0, static_cast<size_t>(n) * sizeof(T*));
        mStorage.mCount = 0;
    }
    // Appends a copy of every record of source (records of plain fixed-size data only). On failure the
    // copies made so far stay in the list.
    void AppendCopies(const ZpList& source)
    {
        static_assert(std::is_trivially_copyable_v<T>, "AppendCopies copies plain records");
        int32_t n = source.mStorage.mCount;
        mStorage.Grow(mStorage.mCount + n);
        for (int32_t i = 0; i < n; ++i)
            mStorage.mItems[mStorage.mCount++] = new T(*source.mStorage.mItems[i]);
    }
    // Makes this list a deep copy of source: its items are destroyed, the storage fitted to the source's
    // count and each item made by clone(const T&) -> T* (such as a copy-constructing new). On failure
    // the items copied so far stay in the list.
    template <class Clone>
    void CopyFrom(const ZpList& source, Clone clone)
    {
        if (&source == this)
            return;
        Clear(false);
        int32_t n = source.mStorage.mCount;
        mStorage.SetCapacity(ZpCapacityFor(n));
        for (int32_t i = 0; i < n; ++i)
        {
            const T* item = source.mStorage.mItems[i];
            mStorage.mItems[mStorage.mCount++] = item != nullptr ? clone(*item) : nullptr;
        }
    }
    // Index of the first item whose name equals name under ZpString::CompareNoCase, or -1.
    int32_t Find(const ZpString& name) const noexcept
    {
        for (int32_t i = 0; i < mStorage.mCount; ++i)
        {
            const T* item = mStorage.mItems[i];
            if (item != nullptr && ZpItemName(*item).CompareNoCase(name) == 0)
                return i;
        }
        return -1;
    }
    // The same with the item's name given by getName(const T&) -> const ZpString&.
    template <class GetName>
    int32_t FindBy(const ZpString& name, GetName getName) const
    {
        for (int32_t i = 0; i < mStorage.mCount; ++i)
        {
            const T* item = mStorage.mItems[i];
            if (item != nullptr && getName(*item).CompareNoCase(name) == 0)
                return i;
        }
        return -1;
    }

    // Quicksort of the items by cmp(const T&, const T&) -> int (not stable).
    template <class Compare>
    void Sort(Compare cmp)
    {
        if (mStorage.mCount > 1)
            ZpQuickSort(mStorage.mItems, 0, mStorage.mCount - 1,
                        [&cmp](const T* a, const T* b) { return static_cast<int32_t>(cmp(*a, *b)); });
    }
    // Quicksort by the items' names, ignoring case and accents.
    void SortByName()
    {
        Sort([](const T& a, const T& b) { return ZpItemName(a).CompareNoCase(ZpItemName(b)); });
    }
    // Cocktail sort (stable) by cmp(const T&, const T&) -> int.
    template <class Compare>
    void CocktailSort(Compare cmp)
    {
        ZpCocktailSort(mStorage.mItems, mStorage.mCount,
                       [&cmp](const T* a, const T* b) { return static_cast<int32_t>(cmp(*a, *b)); });
    }
    // Selection sort alone by cmp(const T&, const T&) -> int.
    template <class Compare>
    void SelectionSort(Compare cmp)
    {
        if (mStorage.mCount > 1)
            ZpSelectionSort(mStorage.mItems, 0, mStorage.mCount - 1,
                            [&cmp](const T* a, const T* b) { return static_cast<int32_t>(cmp(*a, *b)); });
    }

private:
    static int32_t Clamp(int32_t value, int32_t low, int32_t high) noexcept
    {
        return value < low ? low : (value > high ? high : value);
    }
    static void Destroy(T* item) noexcept { delete item; }

    ZpArrayStorage<T*> mStorage;
};

// Array of values stored contiguously. Elements are relocated with memory moves where their type
// allows it (ZpIsRelocatable), else moved one by one. The array owns its values: clearing, removal
// and truncation destroy them (a no-op for plain records).
template <class T>
class ZpValueArray
{
public:
    using ValueType = T;

    ZpValueArray() noexcept = default;
    // A copy of every element; storage fitted to the count.
    ZpValueArray(const ZpValueArray& other) { CopyFrom(other); }
    ZpValueArray& operator=(const ZpValueArray& other)
    {
        if (this != &other)
        {
            ZpValueArray copy(other);
            Swap(copy);
        }
        return *this;
    }
    ZpValueArray(ZpValueArray&& other) noexcept { mStorage.SwapWith(other.mStorage); }
    ZpValueArray& operator=(ZpValueArray&& other) noexcept
    {
        if (this != &other)
        {
            Clear();
            mStorage.SwapWith(other.mStorage);
        }
        return *this;
    }
    ~ZpValueArray() { Clear(false); }

    int32_t GetCount() const noexcept { return mStorage.mCount; }
    int32_t GetCapacity() const noexcept { return mStorage.mCapacity; }
    bool IsEmpty() const noexcept { return mStorage.mCount == 0; }
    T& operator[](int32_t index) noexcept
    {
        assert(index >= 0 && index < mStorage.mCount);
        return mStorage.mItems[index];
    }
    const T& operator[](int32_t index) const noexcept
    {
        assert(index >= 0 && index < mStorage.mCount);
        return mStorage.mItems[index];
    }
    T* GetItems() noexcept { return mStorage.mItems; }
    const T* GetItems() const noexcept { return mStorage.mItems; }
    T* begin() noexcept { return mStorage.mItems; }
    T* end() noexcept { return mStorage.mItems + mStorage.mCount; }
    const T* begin() const noexcept { return mStorage.mItems; }
    const T* end() const noexcept { return mStorage.mItems + mStorage.mCount; }

    // Grows the storage to R(count) when it is smaller.
    void EnsureCapacity(int32_t count) { mStorage.Grow(count); }
    // Fits the storage to R(count).
    void Compact() noexcept { mStorage.Fit(); }

    // Appends. The value is taken by value, so an element of this array may be passed.
    void Add(T value)
    {
        mStorage.Grow(mStorage.mCount + 1);
        ::new (static_cast<void*>(mStorage.mItems + mStorage.mCount)) T(std::move(value));
        ++mStorage.mCount;
    }
    // Inserts at index clamped to 0..count; returns the index used.
    int32_t Insert(int32_t index, T value)
    {
        index = index < 0 ? 0 : (index > mStorage.mCount ? mStorage.mCount : index);
        mStorage.Grow(mStorage.mCount + 1);
        mStorage.Shift(index, 1);
        ::new (static_cast<void*>(mStorage.mItems + index)) T(std::move(value));
        ++mStorage.mCount;
        return index;
    }
    // Removes the element at index; an index outside 0..count - 1 throws "Index out of range." and
    // changes nothing.
    void RemoveAt(int32_t index)
    {
        if (index < 0 || index >= mStorage.mCount)
            ZpThrowIndexOutOfRange();
        mStorage.mItems[index].~T();
        mStorage.Shift(index + 1, -1);
        --mStorage.mCount;
        mStorage.Fit();
    }
    // Cuts the count to n (a negative n counts as 0), destroying the elements beyond it; nothing when
    // n > count. Fits the storage.
    void Truncate(int32_t n) noexcept
    {
        if (n > mStorage.mCount)
            return;
        if (n < 0)
            n = 0;
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            for (int32_t i = n; i < mStorage.mCount; ++i)
                mStorage.mItems[i].~T();
        }
        mStorage.mCount = n;
        mStorage.Fit();
    }
    // Frees the storage without running element destructors (arrays of plain records).
    void Free() noexcept
    {
        static_assert(std::is_trivially_destructible_v<T>, "Free is for plain records; use Clear");
        mStorage.FreeStorage();
    }
    // Destroys every element unless detachOnly, then frees the storage. detachOnly is only for
    // elements whose resources were handed over by memory moves.
    void Clear(bool detachOnly = false) noexcept
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            if (!detachOnly)
            {
                for (int32_t i = 0; i < mStorage.mCount; ++i)
                    mStorage.mItems[i].~T();
            }
        }
        mStorage.FreeStorage();
    }
    // Makes the array empty and then a copy of other (storage fitted).
    void CopyFrom(const ZpValueArray& other)
    {
        if (this == &other)
            return;
        Clear();
        mStorage.SetCapacity(ZpCapacityFor(other.mStorage.mCount));
        for (int32_t i = 0; i < other.mStorage.mCount; ++i)
        {
            ::new (static_cast<void*>(mStorage.mItems + i)) T(other.mStorage.mItems[i]);
            ++mStorage.mCount;
        }
    }
    void Swap(ZpValueArray& other) noexcept { mStorage.SwapWith(other.mStorage); }
    // Hands every element to target after its own (records of plain data only); this array ends empty.
    // An empty target takes over the storage itself; otherwise target grows and the elements are
    // copied. On failure ("Out of memory.") both arrays are unchanged.
    void MoveAllTo(ZpValueArray& target)
    {
        static_assert(std::is_trivially_copyable_v<T>, "MoveAllTo moves plain records");
        mStorage.MoveAllTo(target.mStorage);
    }
    // Quicksort by cmp(const T&, const T&) -> int (not stable).
    template <class Compare>
    void Sort(Compare cmp)
    {
        if (mStorage.mCount > 1)
            ZpQuickSort(mStorage.mItems, 0, mStorage.mCount - 1, cmp);
    }
    // Cocktail sort (stable).
    template <class Compare>
    void CocktailSort(Compare cmp)
    {
        ZpCocktailSort(mStorage.mItems, mStorage.mCount, cmp);
    }
    // Selection sort alone.
    template <class Compare>
    void SelectionSort(Compare cmp)
    {
        if (mStorage.mCount > 1)
            ZpSelectionSort(mStorage.mItems, 0, mStorage.mCount - 1, cmp);
    }
    // Binary search of [first, last] (clamped to the elements) with cmp(element, key).
    template <class Key, class Compare>
    int32_t BinarySearch(int32_t first, int32_t last, const Key& key, Compare cmp) const
    {
        if (first < 0)
            first = 0;
        if (last > mStorage.mCount - 1)
            last = mStorage.mCount - 1;
        return ZpBinarySearch(mStorage.mItems, first, last, key, cmp);
    }
    // Sorted insertion by cmp(element, value): before the first element not less than value.
    template <class Compare>
    int32_t AddSorted(T value, Compare cmp)
    {
        int32_t index = ZpSortedInsertIndex(mStorage.mItems, mStorage.mCount, value, cmp);
        return Insert(index, std::move(value));
    }

protected:
    ZpArrayStorage<T> mStorage;
};

// A list of pointers that never owns them: removal only forgets the pointer.
template <class T>
using ZpPointerArray = ZpValueArray<T*>;
