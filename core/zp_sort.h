#pragma once

#include <cstdint>
#include <utility>

// Sorting and searching over element arrays, shared by every container of the library. Comparisons
// return <0, 0 or >0 like ZpString::CompareNoCase. The caller guarantees the index ranges.

// Sorts e[start..end] (inclusive) by selection: the largest remaining element goes to the end; of
// equal maxima the first stays the maximum.
template <class T, class Compare>
void ZpSelectionSort(T* e, int32_t start, int32_t end, Compare cmp)
{
    for (int32_t last = end; last > start; --last)
    {
        int32_t maximum = start;
        for (int32_t i = start + 1; i <= last; ++i)
        {
            if (cmp(e[i], e[maximum]) > 0)
                maximum = i;
        }
        if (maximum != last)
        {
            using std::swap;
            swap(e[maximum], e[last]);
        }
    }
}

// Sorts e[start..end] (inclusive) in place: quicksort with a median-of-three pivot, ranges below 8
// elements by selection. Not stable; allocates nothing. The smaller part is sorted recursively and
// the larger one iteratively, so the stack depth stays logarithmic whatever the input.
template <class T, class Compare>
void ZpQuickSort(T* e, int32_t start, int32_t end, Compare cmp)
{
    using std::swap;
    constexpr int32_t kSelectionThreshold = 8;
    while (end - start + 1 >= kSelectionThreshold)
    {
        int32_t mid = start + (end - start) / 2;
        if (cmp(e[start], e[end]) > 0)
            swap(e[start], e[end]);
        if (cmp(e[start], e[mid]) > 0)
            swap(e[start], e[mid]);
        if (cmp(e[mid], e[end]) > 0)
            swap(e[mid], e[end]);

        // e[start] <= e[mid] <= e[end]: both ends already lie on their side. The pivot element may
        // move during the partition; mid follows it.
        int32_t lo = start;
        int32_t hi = end;
        for (;;)
        {
            if (mid > lo)
            {
                do
                    ++lo;
                while (lo < mid && cmp(e[lo], e[mid]) <= 0);
            }
            if (mid <= lo)
            {
                do
                    ++lo;
                while (lo <= end && cmp(e[lo], e[mid]) <= 0);
            }
            do
                --hi;
            while (hi > mid && cmp(e[hi], e[mid]) > 0);
            if (hi < lo)
                break;
            swap(e[lo], e[hi]);
            if (mid == hi)
                mid = lo;
        }

        // Leave the elements equal to the pivot out of the left part.
        ++hi;
        if (mid < hi)
        {
            do
                --hi;
            while (hi > mid && cmp(e[hi], e[mid]) == 0);
        }
        if (mid >= hi)
        {
            do
                --hi;
            while (hi > start && cmp(e[hi], e[mid]) == 0);
        }

        // Left part [start, hi], right part [lo, end].
        if (hi - start < end - lo)
        {
            if (start < hi)
                ZpQuickSort(e, start, hi, cmp);
            start = lo;
        }
        else
        {
            if (lo < end)
                ZpQuickSort(e, lo, end, cmp);
            end = hi;
        }
    }
    if (end > start)
        ZpSelectionSort(e, start, end, cmp);
}

// Two-way bubble sort of e[0..count-1]: forward and backward passes until a pass swaps nothing.
// Stable: equal elements keep their order.
template <class T, class Compare>
void ZpCocktailSort(T* e, int32_t count, Compare cmp)
{
    using std::swap;
    if (count <= 1)
        return;
    for (;;)
    {
        bool swapped = false;
        for (int32_t i = 1; i < count; ++i)
        {
            if (cmp(e[i - 1], e[i]) > 0)
            {
                swap(e[i - 1], e[i]);
                swapped = true;
            }
        }
        if (!swapped)
            return;
        swapped = false;
        for (int32_t i = count - 1; i >= 1; --i)
        {
            if (cmp(e[i - 1], e[i]) > 0)
            {
                swap(e[i - 1], e[i]);
                swapped = true;
            }
        }
        if (!swapped)
            return;
    }
}

// Binary search of a sorted range e[first..last] (inclusive) for an element that compares equal to
// key (cmp(element, key) == 0). The middle of an even-sized range is its lower middle. Returns the
// index found or -1.
template <class T, class Key, class Compare>
int32_t ZpBinarySearch(const T* e, int32_t first, int32_t last, const Key& key, Compare cmp)
{
    int32_t n = last - first + 1;
    if (n <= 0)
        return -1;
    while (first <= last)
    {
        if (n / 2 == 0)
            return cmp(e[first], key) == 0 ? first : -1;
        int32_t mid = first + n / 2;
        if (n % 2 == 0)
            --mid;
        int32_t result = cmp(e[mid], key);
        if (result == 0)
            return mid;
        if (result > 0)
            last = mid - 1;
        else
            first = mid + 1;
        n = last - first + 1;
    }
    return -1;
}

// Index at which a sorted insertion puts key: before the first element e[i] with cmp(e[i], key) >= 0,
// or count when there is none (so a new element goes before the ones equal to it).
template <class T, class Key, class Compare>
int32_t ZpSortedInsertIndex(const T* e, int32_t count, const Key& key, Compare cmp)
{
    for (int32_t i = 0; i < count; ++i)
    {
        if (cmp(e[i], key) >= 0)
            return i;
    }
    return count;
}
