#pragma once
// Mouse cursors made from a 32-bit bitmap, a hot spot and an alpha threshold, and the system cursor
// made from one. ZpWin32Cursor is built on USER32 in the win32 build (zp_cursor_win32.cpp); the
// native build has a stand-in that keeps the picture and hot spot it was made from
// (zp_cursor_headless.cpp).
#include "core/zp_map.h"
#include "core/zp_object.h"
#include "graphics/zp_gdi_object.h"

#include <cstdint>

class ZpBitmap;

class ZpCursor : public ZpObject
{
public:
    // Tag of the system cursor made from this cursor (an owned ZpWin32Cursor).
    static constexpr int32_t kSystemCursorTag = 0x44433357;
    // Pixels whose alpha is below this are transparent unless the cursor says otherwise.
    static constexpr uint8_t kDefaultAlphaThreshold = 50;

    ZpCursor() = default;
    ZpCursor(const ZpCursor&) = delete;
    ZpCursor& operator=(const ZpCursor&) = delete;
    ~ZpCursor() override;

    // Deletes every owned object of the table (the system cursor among them) and the image.
    void Clear();
    // Takes the image (owned, may be null) after Clear, so that the system cursor is made anew.
    void SetImage(ZpBitmap* image, int16_t hotX, int16_t hotY, uint8_t alphaThreshold = kDefaultAlphaThreshold);

    const ZpBitmap* GetImage() const { return mImage; }
    int16_t GetHotX() const { return mHotX; }
    int16_t GetHotY() const { return mHotY; }
    uint8_t GetAlphaThreshold() const { return mAlphaThreshold; }
    ZpFixedHashMap<8>& GetSystemObjects() { return mSystemObjects; }

private:
    ZpBitmap* mImage = nullptr; // owned
    int16_t mHotX = 0;
    int16_t mHotY = 0;
    uint8_t mAlphaThreshold = kDefaultAlphaThreshold;
    ZpFixedHashMap<8> mSystemObjects;
};

// A system cursor made from a ZpCursor's image: pixels with alpha below the threshold are
// transparent (mask set), the others show the image's colour. The destructor destroys the cursor.
class ZpWin32Cursor : public ZpObject
{
public:
    // Throws "Could not create system cursor." when the cursor has no image or the system refuses.
    explicit ZpWin32Cursor(const ZpCursor& cursor);
    ZpWin32Cursor(const ZpWin32Cursor&) = delete;
    ZpWin32Cursor& operator=(const ZpWin32Cursor&) = delete;
    ~ZpWin32Cursor() override;

    // The HCURSOR (win32); the stand-in's record (native).
    ZpSystemHandle GetHandle() const { return mHandle; }

    // The system cursor of the cursor: made and kept in its table on first use.
    static ZpWin32Cursor& Of(ZpCursor& cursor);

private:
    ZpSystemHandle mHandle = nullptr;
};

// The stand-in's record of the native build, for tests: the picture as the system would show it
// (transparent pixels 0x00000000, the others opaque in the image's colour) and the hot spot.
const ZpBitmap* ZpGetHeadlessCursorPicture(ZpSystemHandle handle);
ZpPoint ZpGetHeadlessCursorHotSpot(ZpSystemHandle handle);
// Stand-in cursors alive now.
int32_t ZpGetHeadlessCursorCount();
