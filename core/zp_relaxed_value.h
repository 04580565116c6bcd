#pragma once
// A number that two threads read and write without a lock: the audio thread and a host's or the
// editor's thread. Every read is a relaxed atomic load and every write a relaxed atomic store of
// the whole number (lock-free on i686 too, where a plain 8-byte move could be seen half done), so
// a reader sees either the old or the new value and nothing else; no order with other data is
// implied. Otherwise it reads and writes as the plain number: it converts to T, takes T, and an
// assignment from another copies the value atomically. It is trivially constructible, copyable
// by construction and destructible, so that it may live in a union; ZpRelaxed<T>{value} makes one
// (explicitly, so that a conditional expression with a plain T stays of type T).

#include <atomic>
#include <cstdint>
#include <type_traits>

template <class T>
struct ZpRelaxed
{
    static_assert(std::is_arithmetic_v<T>);
    static_assert(std::atomic_ref<T>::is_always_lock_free);

    alignas(std::atomic_ref<T>::required_alignment) T mRaw;

    ZpRelaxed() = default;
    constexpr explicit ZpRelaxed(T value)
        : mRaw(value)
    {
    }
    ZpRelaxed(const ZpRelaxed&) = default;

    T Load() const { return std::atomic_ref<T>(const_cast<T&>(mRaw)).load(std::memory_order_relaxed); }
    void Store(T value)
    {
#if defined(__i386__) && defined(__SSE2__)
        // On i686 the compiler moves an atomic double through two 4-byte stack stores and an
        // 8-byte load, which the processor cannot forward (a stall of a dozen cycles and more on
        // every store). One aligned 8-byte SSE store is just as atomic.
        if constexpr (std::is_same_v<T, double>)
        {
            asm volatile("movsd %1, %0" : "=m"(mRaw) : "x"(value));
            return;
        }
#endif
        std::atomic_ref<T>(mRaw).store(value, std::memory_order_relaxed);
    }

    operator T() const { return Load(); }
    ZpRelaxed& operator=(T value)
    {
        Store(value);
        return *this;
    }
    ZpRelaxed& operator=(const ZpRelaxed& other)
    {
        Store(other.Load());
        return *this;
    }
    // Read, change and write back: not one atomic step. For a number that one thread writes.
    ZpRelaxed& operator+=(T value) { return *this = static_cast<T>(Load() + value); }
    ZpRelaxed& operator-=(T value) { return *this = static_cast<T>(Load() - value); }
    ZpRelaxed& operator|=(T value) { return *this = static_cast<T>(Load() | value); }
    ZpRelaxed& operator&=(T value) { return *this = static_cast<T>(Load() & value); }
};

// The same for a number the caller reaches only by address.
template <class T>
T ZpRelaxedLoad(const T* address)
{
    return std::atomic_ref<T>(*const_cast<T*>(address)).load(std::memory_order_relaxed);
}

// Exchanges the values of two relaxed numbers: two loads, then two stores; not one atomic step.
// For numbers that only the caller's thread writes (a reader may see either value meanwhile).
template <class T>
void ZpSwapRelaxed(ZpRelaxed<T>& a, ZpRelaxed<T>& b)
{
    const T x = a.Load();
    const T y = b.Load();
    a.Store(y);
    b.Store(x);
}

// The same for each of the given relaxed fields of two records.
template <class R, class... T>
void ZpSwapRelaxedFields(R& a, R& b, ZpRelaxed<T> R::*... fields)
{
    (ZpSwapRelaxed(a.*fields, b.*fields), ...);
}
