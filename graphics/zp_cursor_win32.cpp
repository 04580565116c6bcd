// System cursors from a 32-bit picture: a mask and a colour bitmap handed to CreateIconIndirect.
#include "core/zp_exception.h"
#include "graphics/zp_bitmap.h"
#include "graphics/zp_cursor.h"
#include "graphics/zp_gdi_win32.h"

namespace {

// Every handle the construction takes, released on any way out.
struct CursorParts
{
    HDC screen = nullptr;
    HDC maskDC = nullptr;
    HDC colourDC = nullptr;
    HBITMAP mask = nullptr;
    HBITMAP colour = nullptr;
    // Non-null only while one of the bitmaps above is selected; tells the destructor whether there
    // is something to put back.
    HGDIOBJ maskPrevious = nullptr;
    HGDIOBJ colourPrevious = nullptr;

    // The order matters: GDI does not delete a bitmap that is selected into a DC, so the previous
    // object goes back first, then the DC goes, then the bitmaps. The checks let it run after a
    // construction that stopped half way.
    ~CursorParts()
    {
        if (maskDC)
        {
            if (maskPrevious)
                SelectObject(maskDC, maskPrevious);
            DeleteDC(maskDC);
        }
        if (colourDC)
        {
            if (colourPrevious)
                SelectObject(colourDC, colourPrevious);
            DeleteDC(colourDC);
        }
        if (mask)
            DeleteObject(mask);
        if (colour)
            DeleteObject(colour);
        if (screen)
            ReleaseDC(nullptr, screen);
    }
};

[[noreturn]] void failed()
{
    ZpThrow("Could not create system cursor.");
}

} // namespace

ZpWin32Cursor::ZpWin32Cursor(const ZpCursor& cursor)
{
    const ZpBitmap* image = cursor.GetImage();
    if (image == nullptr || image->IsEmpty() || image->GetPixels() == nullptr)
        failed();
    const int32_t width = image->GetWidth();
    const int32_t height = image->GetHeight();
    CursorParts parts;
    parts.screen = GetDC(nullptr);
    if (!parts.screen)
        failed();
    // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would lose the colours.
    parts.mask = CreateCompatibleBitmap(parts.screen, width, height);
    parts.colour = CreateCompatibleBitmap(parts.screen, width, height);
    parts.maskDC = CreateCompatibleDC(parts.screen);
    parts.colourDC = CreateCompatibleDC(parts.screen);
    if (!parts.mask || !parts.colour || !parts.maskDC || !parts.colourDC)
        failed();
    parts.maskPrevious = SelectObject(parts.maskDC, parts.mask);
    parts.colourPrevious = SelectObject(parts.colourDC, parts.colour);
    const uint8_t threshold = cursor.GetAlphaThreshold();
    for (int32_t y = 0; y < height; ++y)
    {
        const ZpColor* row = image->GetRow(y);
        for (int32_t x = 0; x < width; ++x)
        {
            const ZpColor c = row[x];
            // White mask with black colour leaves the screen as it is, and black mask shows the
            // colour. With threshold 50, alpha 49 is transparent and 50 is opaque.
            const bool transparent = c.a < threshold;
            SetPixel(parts.maskDC, x, y, transparent ? RGB(255, 255, 255) : RGB(0, 0, 0));
            SetPixel(parts.colourDC, x, y, transparent ? RGB(0, 0, 0) : RGB(c.r, c.g, c.b));
        }
    }
    // The bitmaps must not be selected into a DC while the cursor is made from them.
    SelectObject(parts.maskDC, parts.maskPrevious);
    SelectObject(parts.colourDC, parts.colourPrevious);
    // Cleared so that the destructor does not select them a second time.
    parts.maskPrevious = parts.colourPrevious = nullptr;

    ICONINFO info{};
    // FALSE asks for a cursor; for an icon the system would ignore the hot spot.
    info.fIcon = FALSE;
    // Going through uint16_t avoids sign extension: -1 becomes 65535, not 4294967295.
    info.xHotspot = DWORD(uint16_t(cursor.GetHotX()));
    info.yHotspot = DWORD(uint16_t(cursor.GetHotY()));
    info.hbmMask = parts.mask;
    info.hbmColor = parts.colour;
    // The system copies both bitmaps, so parts can delete its own while the cursor lives on.
    HICON made = CreateIconIndirect(&info);
    if (!made)
        failed();
    mHandle = made;
}

ZpWin32Cursor::~ZpWin32Cursor()
{
    if (mHandle)
        DestroyCursor(static_cast<HCURSOR>(mHandle));
}
