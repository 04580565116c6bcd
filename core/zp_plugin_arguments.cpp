/*
 * Fills the four-slot argument block, reads texts from it and deletes its owned objects at the
 * end; what a value slot points to is only borrowed.
 */
#include "core/zp_plugin_arguments.h"

#include "core/zp_object.h"

ZpPluginArguments::ZpPluginArguments(int32_t kind1, intptr_t value1, int32_t kind2, intptr_t value2, int32_t kind3,
                                     intptr_t value3, int32_t kind4, intptr_t value4)
{
    Set(kind1, value1, kind2, value2, kind3, value3, kind4, value4);
}

ZpPluginArguments::~ZpPluginArguments()
{
    for (int i = 3; i >= 0; i--)
    {
        if (mSlots[i].mKind == kZpArgumentOwned && mSlots[i].mValue != 0)
            delete reinterpret_cast<ZpObject*>(mSlots[i].mValue);
        mSlots[i].mKind = kZpArgumentEmpty;
    }
}

void ZpPluginArguments::Set(int32_t kind1, intptr_t value1, int32_t kind2, intptr_t value2, int32_t kind3,
                            intptr_t value3, int32_t kind4, intptr_t value4)
{
    mSlots[0] = {kind1, value1};
    mSlots[1] = {kind2, value2};
    mSlots[2] = {kind3, value3};
    mSlots[3] = {kind4, value4};
}

ZpString ZpPluginArguments::GetText(int n) const
{
    // The range test must come first, as n counts from 1: 4 reads mSlots[3], 5 must not index. The
    // kind test keeps an owned ZpObject from being read as a ZpString.
    if (n < 1 || n > 4 || mSlots[n - 1].mKind != kZpArgumentValue || mSlots[n - 1].mValue == 0)
        return ZpString();
    return *reinterpret_cast<const ZpString*>(mSlots[n - 1].mValue);
}
