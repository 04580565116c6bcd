#pragma once

#include "core/zp_list.h"
#include "core/zp_string.h"

#include <cstdint>

// List of strings: a value array whose elements share their texts (adding a copy costs a reference).
// Sorting, searching and sorted insertion compare with ZpString::CompareNoCase (case and accents
// ignored).
class ZpStringList : public ZpValueArray<ZpString>
{
public:
    ZpStringList() noexcept = default;
    ZpStringList(const ZpStringList& other) = default;
    ZpStringList(ZpStringList&& other) noexcept = default;
    ZpStringList& operator=(const ZpStringList& other) = default;
    ZpStringList& operator=(ZpStringList&& other) noexcept = default;
    ~ZpStringList() = default;

    // Inserts before the first string not less than text (so before equal ones); returns the index.
    int32_t AddSorted(const ZpString& text);
    // Quicksort ignoring case and accents (not stable).
    void Sort();
    // Binary search of [first, last] (clamped to the list) for a string equal to key; -1 when absent.
    int32_t BinarySearch(int32_t first, int32_t last, const ZpString& key) const;
    // Binary search of the whole (sorted) list.
    int32_t BinarySearch(const ZpString& key) const { return BinarySearch(0, GetCount() - 1, key); }
    // Linear search: index of the first string equal to text ignoring case and accents, or -1.
    int32_t Find(const ZpString& text) const noexcept;
    // The string at index, or the empty literal outside the list.
    ZpString Get(int32_t index) const noexcept;
    // The strings joined by separator.
    ZpString Join(const ZpString& separator) const;
};
