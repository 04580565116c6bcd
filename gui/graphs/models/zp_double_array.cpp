/*
 * Sorts a list of doubles and finds the interval or value nearest a position, comparing with a
 * tolerance of 1e-50. Snap asks FindInterval for the pair around x, FindInterval asks Search, and
 * Search halves the range. These queries rely on ascending order without checking it, so Sort has
 * to follow any out-of-order Add before the first query.
 */
#include "gui/graphs/models/zp_double_array.h"

void ZpDoubleArray::Swap(int32_t a, int32_t b)
{
    const double t = mValues[a];
    mValues[a] = mValues[b];
    mValues[b] = t;
}

void ZpDoubleArray::SelectionSort(int32_t first, int32_t last)
{
    for (int32_t end = last; end > first; --end)
    {
        int32_t best = first;
        for (int32_t i = first + 1; i <= end; ++i)
            if (mValues[i] > mValues[best] + 1e-50)
                best = i;
        Swap(best, end);
    }
}

void ZpDoubleArray::Sort(int32_t first, int32_t last)
{
    if (first < 0)
        first = 0;
    if (last >= GetCount())
        last = GetCount() - 1;
    while (last - first + 1 >= 8)
    {
        // Median of three as the pivot, then a partition around it.
        const int32_t middle = first + (last - first) / 2;
        // The three swaps leave values[first] <= pivot <= values[last], so both scans below stop
        // inside the range without an index check.
        if (Less(mValues[middle], mValues[first]))
            Swap(middle, first);
        if (Less(mValues[last], mValues[first]))
            Swap(last, first);
        if (Less(mValues[last], mValues[middle]))
            Swap(last, middle);
        const double pivot = mValues[middle];
        int32_t i = first, j = last;
        while (i <= j)
        {
            while (Less(mValues[i], pivot))
                ++i;
            while (Less(pivot, mValues[j]))
                --j;
            if (i <= j)
                Swap(i++, j--);
        }
        // The smaller side recursively, the larger one in this loop: the depth stays logarithmic.
        if (j - first < last - i)
        {
            Sort(first, j);
            first = i;
        }
        else
        {
            Sort(i, last);
            last = j;
        }
    }
    if (last > first)
        SelectionSort(first, last);
}

int32_t ZpDoubleArray::Search(int32_t first, int32_t last, double x, bool upper) const
{
    if (last < first)
        return -1;
    if (first == last || !(mValues[first] < x - 1e-50))
        return first;
    if (!(mValues[last] > x + 1e-50))
        return last;
    // From here on values[lo] lies below x and values[hi] above it; each step keeps that, so the
    // two end as the neighbours of x.
    int32_t lo = first, hi = last;
    while (hi - lo > 1)
    {
        const int32_t mid = lo + (hi - lo) / 2;
        const double d = mValues[mid] - x;
        if (d >= -1e-50 && d <= 1e-50)
            return mid;
        (d < 0.0 ? lo : hi) = mid;
    }
    return upper ? hi : lo;
}

int32_t ZpDoubleArray::FindInterval(int32_t first, int32_t last, double x) const
{
    if (last <= first)
        return -1;
    if (last == first + 1 || mValues[first] > x + 1e-50)
        return first;
    if (mValues[last] < x - 1e-50)
        return last - 1;
    const int32_t i = Search(first, last, x, false);
    // Search returns last when x equals the last value; the interval must start one earlier so
    // that i + 1 exists.
    return i < last - 1 ? i : last - 1;
}

double ZpDoubleArray::Snap(double x) const
{
    const int32_t n = GetCount();
    if (n == 0)
        return x;
    if (n == 1)
        return mValues[0];
    const int32_t i = FindInterval(0, n - 1, x);
    const double a = mValues[i], b = mValues[i + 1];
    // With the values 0, 0.25 and 0.5, x = 0.125 is equally far from 0 and 0.25 and gives 0.25; x
    // = 0.9 gets the last interval and gives 0.5.
    const double da = x > a ? x - a : a - x, db = x > b ? x - b : b - x;
    return db <= da ? b : a;
}
