#pragma once
// A growable array of doubles kept in ascending order: the graph editor's snapping grids. Values
// that differ by 1e-50 or less count as equal.

#include "core/zp_list.h"

#include <cstdint>

class ZpDoubleArray
{
public:
    int32_t GetCount() const { return mValues.GetCount(); }
    double operator[](int32_t index) const { return mValues[index]; }
    void Clear() { mValues.Clear(); }
    // Appends a value; call Sort afterwards when it may be out of order.
    void Add(double value) { mValues.Add(value); }

    // Quicksort of [first, last] with the median of first, middle and last as pivot; ranges of
    // fewer than 8 values go to SelectionSort.
    void Sort(int32_t first, int32_t last);
    void Sort() { Sort(0, GetCount() - 1); }
    // For the end index from last down to first + 1, the largest value of [first, end] (the first
    // of equal maxima) is swapped to end.
    void SelectionSort(int32_t first, int32_t last);
    // Index of x in the sorted [first, last]: -1 for an empty range; first when values[first] is not
    // below x, last when values[last] is not above x; otherwise an element within 1e-50 of x, or of
    // the two neighbours around x the upper one when upper is set, else the lower one.
    int32_t Search(int32_t first, int32_t last, double x, bool upper) const;
    // Start index i of the interval [values[i], values[i + 1]] holding x: -1 with fewer than two
    // values, first left of the range, last - 1 right of it.
    int32_t FindInterval(int32_t first, int32_t last, double x) const;
    // The nearer of the two values around x (the upper one at equal distance); x itself when the
    // array holds no value.
    double Snap(double x) const;

private:
    bool Less(double a, double b) const { return a < b - 1e-50; }
    void Swap(int32_t a, int32_t b);

    ZpValueArray<double> mValues;
};
