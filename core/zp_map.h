#pragma once

#include "core/zp_list.h"
#include "core/zp_object.h"
#include "core/zp_string.h"
#include "core/zp_string_list.h"

#include <cstdint>
#include <utility>

// Bucket of a key under ZpString::CompareNoCase: equal keys (case and accents aside) always give the
// same bucket. ASCII keys keep the plain ZpString::Hash; accented characters are folded first.
uint32_t ZpStringKeyHash(const ZpString& key);

// Entry of a string map: a key and its value.
template <class Value>
struct ZpStringMapEntry
{
    ZpString mKey;
    Value mValue;
};

template <class Value>
struct ZpIsRelocatable<ZpStringMapEntry<Value>> : ZpIsRelocatable<Value>
{
};

// Hash map from text keys to values (32-bit values, object pointers or strings) with B buckets (a power
// of two); each bucket is a value array kept sorted by key and searched by bisection. Keys compare with
// ZpString::CompareNoCase. Equal keys are not merged: a later insertion stands before the earlier ones.
// Used by one owner at a time.
template <class Value, int32_t B = 32>
class ZpStringMap
{
    static_assert(B > 0 && (B & (B - 1)) == 0, "the bucket count is a power of two");

public:
    using Entry = ZpStringMapEntry<Value>;
    static constexpr int32_t kBucketCount = B;

    ZpStringMap() noexcept = default;
    ZpStringMap(const ZpStringMap&) = delete;
    ZpStringMap& operator=(const ZpStringMap&) = delete;
    ~ZpStringMap() { Clear(); }

    // Number of entries inserted.
    int32_t GetCount() const noexcept { return mCount; }
    static int32_t GetBucketOf(const ZpString& key) { return static_cast<int32_t>(ZpStringKeyHash(key) & (B - 1)); }
    const ZpValueArray<Entry>& GetBucket(int32_t bucket) const noexcept { return mBuckets[bucket]; }

    // Sorted insertion into the key's bucket; returns the index in the bucket.
    int32_t Insert(const ZpString& key, Value value)
    {
        ZpValueArray<Entry>& bucket = mBuckets[GetBucketOf(key)];
        int32_t index = bucket.AddSorted(Entry{key, std::move(value)}, CompareEntries);
        ++mCount;
        return index;
    }
    // The value of an entry whose key equals key, or null when there is none.
    const Value* Find(const ZpString& key) const
    {
        const ZpValueArray<Entry>& bucket = mBuckets[GetBucketOf(key)];
        int32_t index = bucket.BinarySearch(0, bucket.GetCount() - 1, key, CompareEntryWithKey);
        return index >= 0 ? &bucket[index].mValue : nullptr;
    }
    Value* Find(const ZpString& key) { return const_cast<Value*>(static_cast<const ZpStringMap*>(this)->Find(key)); }
    // Copies the value of key into value; false (value unchanged) when absent.
    bool Find(const ZpString& key, Value& value) const
    {
        const Value* found = Find(key);
        if (found == nullptr)
            return false;
        value = *found;
        return true;
    }
    bool Contains(const ZpString& key) const { return Find(key) != nullptr; }
    // Releases every entry and frees the buckets' storage.
    void Clear() noexcept
    {
        mCount = 0;
        for (ZpValueArray<Entry>& bucket : mBuckets)
            bucket.Clear();
    }
    // Calls visit(const ZpString& key, const Value& value) for every entry, bucket by bucket.
    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (const ZpValueArray<Entry>& bucket : mBuckets)
        {
            for (const Entry& entry : bucket)
                visit(entry.mKey, entry.mValue);
        }
    }

private:
    static int32_t CompareEntries(const Entry& a, const Entry& b) noexcept { return a.mKey.CompareNoCase(b.mKey); }
    static int32_t CompareEntryWithKey(const Entry& a, const ZpString& key) noexcept
    {
        return a.mKey.CompareNoCase(key);
    }

    ZpValueArray<Entry> mBuckets[B];
    int32_t mCount = 0;
};

// Set of texts: a string map without values, with string-list buckets.
template <int32_t B = 32>
class ZpStringSet
{
    static_assert(B > 0 && (B & (B - 1)) == 0, "the bucket count is a power of two");

public:
    ZpStringSet() noexcept = default;
    ZpStringSet(const ZpStringSet&) = delete;
    ZpStringSet& operator=(const ZpStringSet&) = delete;
    ~ZpStringSet() { Clear(); }

    int32_t GetCount() const noexcept { return mCount; }
    // Sorted insertion (equal texts are kept); returns the index in the bucket.
    int32_t Insert(const ZpString& key)
    {
        int32_t index = mBuckets[GetBucketOf(key)].AddSorted(key);
        ++mCount;
        return index;
    }
    bool Contains(const ZpString& key) const
    {
        const ZpStringList& bucket = mBuckets[GetBucketOf(key)];
        return bucket.BinarySearch(key) >= 0;
    }
    void Clear() noexcept
    {
        mCount = 0;
        for (ZpStringList& bucket : mBuckets)
            bucket.Clear();
    }

private:
    static int32_t GetBucketOf(const ZpString& key) { return static_cast<int32_t>(ZpStringKeyHash(key) & (B - 1)); }

    ZpStringList mBuckets[B];
    int32_t mCount = 0;
};

// Holder of an object pointer: empty, borrowed (never deleted) or owned (deleted through its virtual
// destructor when the holder is reset or destroyed).
class ZpHeldPointer
{
public:
    enum Mode : int32_t
    {
        kEmpty = 0,
        kBorrowed = 1,
        kOwned = 2,
    };

    ZpHeldPointer() noexcept = default;
    ZpHeldPointer(ZpObject* object, Mode mode) noexcept
        : mMode(object != nullptr ? mode : kEmpty)
        , mObject(object)
    {
    }
    static ZpHeldPointer Owned(ZpObject* object) noexcept { return ZpHeldPointer(object, kOwned); }
    static ZpHeldPointer Borrowed(ZpObject* object) noexcept { return ZpHeldPointer(object, kBorrowed); }
    ZpHeldPointer(const ZpHeldPointer&) = delete;
    ZpHeldPointer& operator=(const ZpHeldPointer&) = delete;
    ZpHeldPointer(ZpHeldPointer&& other) noexcept
        : mMode(other.mMode)
        , mObject(other.mObject)
    {
        other.mMode = kEmpty;
        other.mObject = nullptr;
    }
    ZpHeldPointer& operator=(ZpHeldPointer&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            mMode = other.mMode;
            mObject = other.mObject;
            other.mMode = kEmpty;
            other.mObject = nullptr;
        }
        return *this;
    }
    ~ZpHeldPointer()
    {
        if (mMode == kOwned)
            Reset();
    }

    Mode GetMode() const noexcept { return mMode; }
    ZpObject* Get() const noexcept { return mObject; }
    // The object cast to a known type (unchecked).
    template <class T>
    T* GetAs() const noexcept
    {
        return static_cast<T*>(mObject);
    }
    // Deletes an owned object; the holder becomes empty.
    void Reset() noexcept;
    // Gives up ownership without deleting; returns the object.
    ZpObject* Release() noexcept
    {
        ZpObject* object = mObject;
        mMode = kEmpty;
        mObject = nullptr;
        return object;
    }

private:
    Mode mMode = kEmpty;
    ZpObject* mObject = nullptr;
};

// Open-addressing table of N slots (8 or 16) from 32-bit tags (four-character constants) to held
// objects. Probing runs from the home slot upwards modulo N; free slots do not end a search. The key
// -1 marks a free slot and is no valid tag.
template <int32_t N>
class ZpFixedHashMap
{
    static_assert(N > 0 && (N & (N - 1)) == 0, "the slot count is a power of two");

public:
    static constexpr int32_t kFree = -1;
    static constexpr int32_t kSlotCount = N;

    ZpFixedHashMap() noexcept
    {
        for (Slot& slot : mSlots)
            slot.mKey = kFree;
    }
    ZpFixedHashMap(const ZpFixedHashMap&) = delete;
    ZpFixedHashMap& operator=(const ZpFixedHashMap&) = delete;
    ~ZpFixedHashMap() { Clear(); }

    // (tag ^ tag >> 8 ^ tag >> 16 ^ tag >> 24) & (N - 1).
    static int32_t GetHomeSlot(int32_t tag) noexcept
    {
        uint32_t t = static_cast<uint32_t>(tag);
        return static_cast<int32_t>((t ^ (t >> 8) ^ (t >> 16) ^ (t >> 24)) & static_cast<uint32_t>(N - 1));
    }

    // Stores the tag and its held pointer in the first free slot from the home slot on; returns the
    // slot. A full table throws "Out of memory." after resetting the held pointer (an owned object is
    // deleted).
    int32_t Insert(int32_t tag, ZpHeldPointer value)
    {
        int32_t home = GetHomeSlot(tag);
        for (int32_t k = 0; k < N; ++k)
        {
            int32_t slot = (home + k) & (N - 1);
            if (mSlots[slot].mKey == kFree)
            {
                mSlots[slot].mKey = tag;
                mSlots[slot].mValue = std::move(value);
                return slot;
            }
        }
        value.Reset();
        ZpThrowOutOfMemory();
    }
    // Slot holding tag, or -1 after probing all N slots.
    int32_t FindSlot(int32_t tag) const noexcept
    {
        int32_t home = GetHomeSlot(tag);
        for (int32_t k = 0; k < N; ++k)
        {
            int32_t slot = (home + k) & (N - 1);
            if (mSlots[slot].mKey == tag && tag != kFree)
                return slot;
        }
        return -1;
    }
    // The held pointer of tag, or null.
    ZpHeldPointer* Find(int32_t tag) noexcept
    {
        int32_t slot = FindSlot(tag);
        return slot >= 0 ? &mSlots[slot].mValue : nullptr;
    }
    const ZpHeldPointer* Find(int32_t tag) const noexcept
    {
        int32_t slot = FindSlot(tag);
        return slot >= 0 ? &mSlots[slot].mValue : nullptr;
    }
    // The object held for tag, or null.
    ZpObject* FindObject(int32_t tag) const noexcept
    {
        const ZpHeldPointer* held = Find(tag);
        return held != nullptr ? held->Get() : nullptr;
    }
    // Frees the slot of tag (an owned object is deleted); false when absent. Searches never stop at
    // free slots, so this keeps every other tag reachable.
    bool Remove(int32_t tag) noexcept
    {
        int32_t slot = FindSlot(tag);
        if (slot < 0)
            return false;
        mSlots[slot].mKey = kFree;
        mSlots[slot].mValue.Reset();
        return true;
    }
    int32_t GetKeyAt(int32_t slot) const noexcept { return mSlots[slot].mKey; }
    // Frees every slot; owned objects are deleted.
    void Clear() noexcept
    {
        for (Slot& slot : mSlots)
        {
            if (slot.mKey != kFree)
            {
                slot.mKey = kFree;
                slot.mValue.Reset();
            }
        }
    }

private:
    struct Slot
    {
        int32_t mKey;
        ZpHeldPointer mValue;
    };
    Slot mSlots[N];
};
