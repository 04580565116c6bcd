#pragma once
// The argument block of every call across the plug-in interface and of the module's named services.

#include "core/zp_string.h"

#include <cstdint>

// Kinds of the slots of ZpPluginArguments.
enum ZpPluginArgumentKind : int32_t
{
    kZpArgumentEmpty = 0,
    kZpArgumentValue = 1, // a plain value or a borrowed pointer
    kZpArgumentOwned = 2, // a ZpObject deleted with the block
};

// Argument block of every call across the interface: four {kind, value} slots, value 1 to 4.
// Values are pointer-sized so that pointers survive the 64-bit build; a real travels as a pointer
// to a double, a text as a borrowed pointer to a ZpString.
class ZpPluginArguments
{
public:
    struct Slot
    {
        int32_t mKind = kZpArgumentEmpty;
        intptr_t mValue = 0;
    };

    ZpPluginArguments() = default;
    ZpPluginArguments(int32_t kind1, intptr_t value1, int32_t kind2 = 0, intptr_t value2 = 0, int32_t kind3 = 0,
                      intptr_t value3 = 0, int32_t kind4 = 0, intptr_t value4 = 0);
    ZpPluginArguments(const ZpPluginArguments&) = delete;
    ZpPluginArguments& operator=(const ZpPluginArguments&) = delete;
    // Walks the slots from the fourth to the first, deletes every owned non-null value, resets kinds.
    ~ZpPluginArguments();

    void Set(int32_t kind1, intptr_t value1, int32_t kind2 = 0, intptr_t value2 = 0, int32_t kind3 = 0,
             intptr_t value3 = 0, int32_t kind4 = 0, intptr_t value4 = 0);
    // Value n, 1 to 4.
    intptr_t GetValue(int n) const { return mSlots[n - 1].mValue; }
    int32_t GetKind(int n) const { return mSlots[n - 1].mKind; }
    template <class T>
    T* GetPointer(int n) const
    {
        return reinterpret_cast<T*>(mSlots[n - 1].mValue);
    }
    // Value n read as a text: the ZpString a borrowed-pointer slot points to; empty for a null
    // value, an empty or owned slot, or n outside 1 to 4.
    ZpString GetText(int n) const;

    Slot mSlots[4];
};
