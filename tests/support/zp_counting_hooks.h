#pragma once

#include "core/zp_exception.h"
#include "core/zp_memory.h"

#include <cstdint>

// Test allocator hooks: while installed, every allocation through the library's hooks is counted and
// remembered, and the n-th allocation can be made to fail ("Out of memory."), which reaches every
// failure path of an operation. Installing keeps the previous hooks and restores them on destruction;
// blocks from before the installation are freed through the previous hooks. One instance at a time,
// on one thread.
class ZpCountingHooks
{
public:
    ZpCountingHooks();
    ~ZpCountingHooks();
    ZpCountingHooks(const ZpCountingHooks&) = delete;
    ZpCountingHooks& operator=(const ZpCountingHooks&) = delete;

    // Makes allocation number n (1-based, counted from now) and every later one fail; 0 disables.
    void FailAt(int64_t n);
    // Allocations (and successful reallocations of a moved or new block) since installation or Reset.
    int64_t GetAllocations() const;
    int64_t GetFrees() const;
    // Blocks allocated while installed and not yet freed.
    int64_t GetLive() const;
    // Clears the counters (live blocks stay tracked).
    void Reset();

    // Runs op with allocation 1, 2, 3, ... failing until it completes without a failure; every failing
    // run must throw ZpException and leave no block behind. Returns the number of allocations of the
    // complete run; -1 when a run leaked or let another exception escape.
    template <class Op>
    static int64_t RunWithFailures(Op&& op);
    // Allocations that were made to fail.
    int64_t GetFailures() const;
};

template <class Op>
int64_t ZpCountingHooks::RunWithFailures(Op&& op)
{
    for (int64_t n = 1; n < 1000000; ++n)
    {
        bool threw = false;
        bool foreign = false;
        int64_t live = 0;
        int64_t failures = 0;
        int64_t allocations = 0;
        {
            ZpCountingHooks hooks;
            hooks.FailAt(n);
            try
            {
                op();
            }
            catch (const ZpException&)
            {
                threw = true;
            }
            catch (...)
            {
                foreign = true;
            }
            live = hooks.GetLive();
            failures = hooks.GetFailures();
            allocations = hooks.GetAllocations();
        }
        if (foreign || live != 0)
            return -1;
        if (failures == 0)
            return threw ? -1 : allocations;
    }
    return -1;
}

// Runs op under counting hooks and returns the number of blocks it left allocated.
template <class Op>
int64_t ZpCountLeaks(Op&& op)
{
    ZpCountingHooks hooks;
    op();
    return hooks.GetLive();
}
