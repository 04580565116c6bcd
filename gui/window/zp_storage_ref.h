#pragma once
// The binding of a control's state to a variable of the caller. Three uses of one record:
//  - ZpStorageRef<T>(&variable): the control keeps its state in the variable from then on;
//  - ZpStorageRef<T>(value): the value is written into whatever storage the control uses now;
//  - ZpStorageRef<T>(): the control returns to its own storage.
// A bound number may be read by another thread meanwhile (the audio thread reads settings that
// controls edit): the number is read and written as a relaxed atomic.

#include <atomic>
#include <type_traits>

template <class T>
struct ZpStorageRef
{
    ZpStorageRef()
        : target(&value)
    {
    }
    // A value to assign (not a binding).
    ZpStorageRef(T assigned)
        : value(assigned)
        , target(&value)
        , assign(true)
    {
    }
    // A variable to bind to.
    ZpStorageRef(T* variable)
        : target(variable)
    {
    }
    ZpStorageRef(const ZpStorageRef& other)
        : value(other.value)
        , target(other.IsBinding() ? other.target : &value)
        , assign(other.assign)
    {
    }
    ZpStorageRef& operator=(const ZpStorageRef&) = delete;

    bool IsBinding() const { return target != &value; }

    // Applies the record to a control's storage: own is the control's own state, current the
    // pointer it uses. Returns true when the binding or the shown value changed.
    bool ApplyTo(T& own, T*& current) const
    {
        T* before = current;
        const T shown = Read(*current);
        if (IsBinding())
            current = target;
        else if (assign)
            Write(*current, value);
        else
            current = &own;
        return current != before || !(Read(*current) == shown);
    }

    static T Read(const T& stored)
    {
        if constexpr (std::is_arithmetic_v<T>)
            return std::atomic_ref<T>(const_cast<T&>(stored)).load(std::memory_order_relaxed);
        else
            return stored;
    }
    static void Write(T& stored, const T& v)
    {
        if constexpr (std::is_arithmetic_v<T>)
            std::atomic_ref<T>(stored).store(v, std::memory_order_relaxed);
        else
            stored = v;
    }

    T value{};
    T* target;
    bool assign = false;
};
