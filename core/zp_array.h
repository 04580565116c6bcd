#pragma once

#include "core/zp_exception.h"
#include "core/zp_list.h"
#include "core/zp_memory.h"
#include "core/zp_object.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Cell of the default two-dimensional array: three 32-bit words.
struct ZpArray2DCell
{
    int32_t mValues[3];
};

// Two-dimensional array of plain cells: a table of row pointers, each row a separate allocation of
// column-count cells.
template <class Cell>
class ZpArray2DT
{
    static_assert(std::is_trivially_copyable_v<Cell>, "cells are plain records");

public:
    ZpArray2DT() noexcept = default;
    ZpArray2DT(const ZpArray2DT&) = delete;
    ZpArray2DT& operator=(const ZpArray2DT&) = delete;
    ~ZpArray2DT() { Free(); }

    int32_t GetColumnCount() const noexcept { return mColumns; }
    int32_t GetRowCount() const noexcept { return mRows; }
    // The cell at (column, row); both must lie inside the array (asserted).
    Cell& At(int32_t column, int32_t row) noexcept
    {
        assert(column >= 0 && column < mColumns && row >= 0 && row < mRows);
        return mRowTable[row][column];
    }
    const Cell& At(int32_t column, int32_t row) const noexcept
    {
        assert(column >= 0 && column < mColumns && row >= 0 && row < mRows);
        return mRowTable[row][column];
    }
    Cell* GetRow(int32_t row) noexcept { return row >= 0 && row < mRows ? mRowTable[row] : nullptr; }

    // Resizes to columns x rows (negative counts give 0): kept cells keep their contents, new cells
    // are zero. Nothing happens when both counts are unchanged. On failure ("Out of memory.") the
    // array is unchanged.
    void Resize(int32_t columns, int32_t rows)
    {
        if (columns < 0)
            columns = 0;
        if (rows < 0)
            rows = 0;
        if (columns == mColumns && rows == mRows)
            return;
        // Build the new rows completely before releasing anything.
        Cell** table = nullptr;
        int32_t built = 0;
        try
        {
            if (rows > 0)
            {
                table = static_cast<Cell**>(ZpHooks.Allocate(static_cast<size_t>(rows) * sizeof(Cell*)));
                for (; built < rows; ++built)
                {
                    Cell* row = nullptr;
                    if (columns > 0)
                    {
                        size_t bytes = static_cast<size_t>(columns) * sizeof(Cell);
                        row = static_cast<Cell*>(ZpHooks.Allocate(bytes));
                        std::memset(static_cast<void*>(row), 0, bytes);
                        if (built < mRows && mColumns > 0)
                        {
                            int32_t keep = columns < mColumns ? columns : mColumns;
                            std::memcpy(static_cast<void*>(row), static_cast<const void*>(mRowTable[built]),
                                        static_cast<size_t>(keep) * sizeof(Cell));
                        }
                    }
                    table[built] = row;
                }
            }
        }
        catch (...)
        {
            for (int32_t i = 0; i < built; ++i)
            {
                if (table[i] != nullptr)
                    ZpHooks.Free(table[i]);
            }
            if (table != nullptr)
                ZpHooks.Free(table);
            throw;
        }
        Free();
        mRowTable = table;
        mColumns = columns;
        mRows = rows;
    }
    // Frees every row and the row table; both counts become 0.
    void Free() noexcept
    {
        for (int32_t i = 0; i < mRows; ++i)
        {
            if (mRowTable[i] != nullptr)
                ZpHooks.Free(mRowTable[i]);
        }
        if (mRowTable != nullptr)
            ZpHooks.Free(mRowTable);
        mRowTable = nullptr;
        mColumns = 0;
        mRows = 0;
    }

private:
    Cell** mRowTable = nullptr; // owns the table and every row
    int32_t mColumns = 0;
    int32_t mRows = 0;
};

using ZpArray2D = ZpArray2DT<ZpArray2DCell>;

// First-in first-out queue of plain values (float samples in the library). Queued values occupy
// storage elements 0 to count - 1, oldest first; the storage never shrinks.
template <class T>
class ZpArrayQueue : public ZpObject
{
    static_assert(std::is_trivially_copyable_v<T>, "queued values are plain values");

public:
    ZpArrayQueue() noexcept = default;
    ZpArrayQueue(const ZpArrayQueue&) = delete;
    ZpArrayQueue& operator=(const ZpArrayQueue&) = delete;
    ~ZpArrayQueue() override { mStorage.FreeStorage(); }

    // Number of queued values.
    int32_t GetCount() const noexcept { return mCount; }
    // Elements allocated (the high-water mark rounded by the capacity rule).
    int32_t GetCapacity() const noexcept { return mStorage.mCapacity; }
    // The queued values, oldest first.
    const T* GetData() const noexcept { return mStorage.mItems; }

    // Appends n values (n <= 0: nothing).
    void Push(const T* values, int32_t n)
    {
        if (n <= 0)
            return;
        // Values taken from this queue's own storage are found again after it moved.
        uintptr_t first = reinterpret_cast<uintptr_t>(mStorage.mItems);
        uintptr_t at = reinterpret_cast<uintptr_t>(values);
        bool own = first != 0 && at >= first && at < first + static_cast<size_t>(mStorage.mCapacity) * sizeof(T);
        size_t offset = own ? (at - first) / sizeof(T) : 0;
        T* target = Reserve(n);
        if (own)
            values = mStorage.mItems + offset;
        std::memmove(static_cast<void*>(target), static_cast<const void*>(values), static_cast<size_t>(n) * sizeof(T));
        mCount += n;
    }
    // Appends n copies of value.
    void PushRepeated(T value, int32_t n)
    {
        if (n <= 0)
            return;
        T* target = Reserve(n);
        for (int32_t i = 0; i < n; ++i)
            target[i] = value;
        mCount += n;
    }
    // Takes the n oldest values into out; with fewer than n queued throws the translated "Not enough
    // data in the queue." and leaves the queue unchanged. n <= 0 takes nothing.
    void Pop(T* out, int32_t n)
    {
        if (n <= 0)
            return;
        if (n > mCount)
            ZpThrow("Not enough data in the queue.");
        std::memcpy(static_cast<void*>(out), static_cast<const void*>(mStorage.mItems),
                    static_cast<size_t>(n) * sizeof(T));
        mCount -= n;
        std::memmove(static_cast<void*>(mStorage.mItems), static_cast<const void*>(mStorage.mItems + n),
                     static_cast<size_t>(mCount) * sizeof(T));
    }
    // Drops every queued value (the storage stays).
    void Clear() noexcept { mCount = 0; }

private:
    // Room for n more values behind the queued ones.
    T* Reserve(int32_t n)
    {
        if (n > INT32_MAX - mCount)
            ZpThrowOutOfMemory();
        int32_t needed = mCount + n;
        if (needed > mStorage.mCount)
        {
            mStorage.Grow(needed);
            mStorage.mCount = needed;
        }
        return mStorage.mItems + mCount;
    }

    ZpArrayStorage<T> mStorage; // its count is the high-water mark of values ever held
    int32_t mCount = 0;
};
