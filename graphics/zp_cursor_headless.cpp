// The native build's system cursor: a record of the picture the system would show.
#include "core/zp_exception.h"
#include "graphics/zp_bitmap.h"
#include "graphics/zp_cursor.h"

#include <atomic>

// The object behind mHandle in this build; the ZpWin32Cursor that allocated it owns it, so
// pointers into it end with that cursor.
struct ZpHeadlessCursorRecord
{
    ZpBitmap picture;
    ZpPoint hotSpot;
};

namespace {
// Raised as the last step of construction, so a constructor that throws leaves the count
// unchanged.
std::atomic<int32_t> gLiveCursors{0};
} // namespace

ZpWin32Cursor::ZpWin32Cursor(const ZpCursor& cursor)
{
    const ZpBitmap* image = cursor.GetImage();
    if (image == nullptr || image->IsEmpty() || image->GetPixels() == nullptr)
        ZpThrow("Could not create system cursor.");
    auto* record = new ZpHeadlessCursorRecord;
    // The destructor does not run for a constructor that throws, and mHandle is not set yet, so
    // the record is deleted here.
    try
    {
        record->picture.Create(image->GetSize(), false);
    }
    catch (...)
    {
        delete record;
        throw;
    }
    for (int32_t y = 0; y < image->GetHeight(); ++y)
    {
        // Partial alpha is not kept: with threshold 50, alpha 49 becomes all zero and alpha 50
        // becomes 255. Threshold 0 makes every pixel opaque.
        const ZpColor* in = image->GetRow(y);
        ZpColor* out = record->picture.GetRow(y);
        for (int32_t x = 0; x < image->GetWidth(); ++x)
            out[x] =
                in[x].a < cursor.GetAlphaThreshold() ? ZpColor(0, 0, 0, 0) : ZpColor(in[x].b, in[x].g, in[x].r, 255);
    }
    record->hotSpot = ZpPoint{cursor.GetHotX(), cursor.GetHotY()};
    mHandle = record;
    ++gLiveCursors;
}

ZpWin32Cursor::~ZpWin32Cursor()
{
    delete static_cast<ZpHeadlessCursorRecord*>(mHandle);
    --gLiveCursors;
}

const ZpBitmap* ZpGetHeadlessCursorPicture(ZpSystemHandle handle)
{
    return handle ? &static_cast<ZpHeadlessCursorRecord*>(handle)->picture : nullptr;
}

ZpPoint ZpGetHeadlessCursorHotSpot(ZpSystemHandle handle)
{
    return handle ? static_cast<ZpHeadlessCursorRecord*>(handle)->hotSpot : ZpPoint{};
}

int32_t ZpGetHeadlessCursorCount()
{
    return gLiveCursors.load();
}
