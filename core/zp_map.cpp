#include "core/zp_map.h"

uint32_t ZpStringKeyHash(const ZpString& key)
{
    // ZpString::Hash folds only A-Z, while keys compare equal across accents too: hash the accent-folded
    // text when it differs, so that "Élan" and "elan" land in one bucket.
    int32_t length = key.GetLength();
    int32_t first = -1;
    for (int32_t i = 0; i < length; ++i)
    {
        char16_t c = key.GetChar(i);
        if (c >= 0xC0 && ZpString::FoldAccent(c) != c)
        {
            first = i;
            break;
        }
    }
    if (first < 0)
        return static_cast<uint32_t>(key.Hash());
    ZpString folded;
    char16_t* buffer = folded.GetBuffer(length + 1);
    for (int32_t i = 0; i < length; ++i)
        buffer[i] = ZpString::FoldAccent(key.GetChar(i));
    folded.SetLength(length);
    return static_cast<uint32_t>(folded.Hash());
}

void ZpHeldPointer::Reset() noexcept
{
    ZpObject* object = mObject;
    Mode mode = mMode;
    mMode = kEmpty;
    mObject = nullptr;
    if (mode == kOwned)
        delete object;
}
