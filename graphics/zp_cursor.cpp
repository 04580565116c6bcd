/*
 * Pairs a picture with a system cursor built from it on demand. Of builds one only when the table
 * has none, and its reference lasts until Clear, which SetImage and the destructor both run.
 */
#include "graphics/zp_cursor.h"

#include "graphics/zp_bitmap.h"

ZpCursor::~ZpCursor()
{
    Clear();
}

void ZpCursor::Clear()
{
    mSystemObjects.Clear();
    delete mImage;
    mImage = nullptr;
}

void ZpCursor::SetImage(ZpBitmap* image, int16_t hotX, int16_t hotY, uint8_t alphaThreshold)
{
    // Clear deletes the held image, so the new one must be a different object.
    Clear();
    mImage = image;
    mHotX = hotX;
    mHotY = hotY;
    mAlphaThreshold = alphaThreshold;
}

ZpWin32Cursor& ZpWin32Cursor::Of(ZpCursor& cursor)
{
    ZpFixedHashMap<8>& table = cursor.GetSystemObjects();
    if (ZpObject* held = table.FindObject(ZpCursor::kSystemCursorTag))
        return *static_cast<ZpWin32Cursor*>(held);
    auto* made = new ZpWin32Cursor(cursor);
    // A full table deletes the new cursor before it throws.
    table.Insert(ZpCursor::kSystemCursorTag, ZpHeldPointer::Owned(made));
    return *made;
}
