/*
 * Passes one case- and accent-blind comparison to the generic value array for sorting, sorted
 * insertion and binary search. A list must be in that order before BinarySearch can be relied on;
 * Find scans from the front and needs no order.
 */
#include "core/zp_string_list.h"

namespace {

int32_t CompareStrings(const ZpString& a, const ZpString& b) noexcept
{
    return a.CompareNoCase(b);
}

} // namespace

int32_t ZpStringList::AddSorted(const ZpString& text)
{
    return ZpValueArray<ZpString>::AddSorted(text, CompareStrings);
}

void ZpStringList::Sort()
{
    ZpValueArray<ZpString>::Sort(CompareStrings);
}

int32_t ZpStringList::BinarySearch(int32_t first, int32_t last, const ZpString& key) const
{
    return ZpValueArray<ZpString>::BinarySearch(first, last, key, CompareStrings);
}

int32_t ZpStringList::Find(const ZpString& text) const noexcept
{
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        if ((*this)[i].CompareNoCase(text) == 0)
            return i;
    }
    return -1;
}

ZpString ZpStringList::Get(int32_t index) const noexcept
{
    if (index < 0 || index >= GetCount())
        return ZpString();
    return (*this)[index];
}

ZpString ZpStringList::Join(const ZpString& separator) const
{
    ZpString result;
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        // Added before each element but the first, so an empty list gives an empty text.
        if (i > 0)
            result.Append(separator);
        result.Append((*this)[i]);
    }
    return result;
}
