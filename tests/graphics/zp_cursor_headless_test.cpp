// Cursors from bitmaps: what the system cursor is made of (the native stand-in keeps it), when it is
// made, and that clearing or destroying a cursor releases it.
#include "core/zp_exception.h"
#include "graphics/zp_bitmap.h"
#include "graphics/zp_cursor.h"

#include <gtest/gtest.h>

namespace {

// A 5 x 3 picture whose alpha steps across the threshold 50: 0, 49, 50, 51, 255 per column.
ZpBitmap* picture()
{
    auto* bitmap = new ZpBitmap;
    bitmap->Create(ZpSize{5, 3}, true);
    const uint8_t alphas[5] = {0, 49, 50, 51, 255};
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            bitmap->GetRow(y)[x] = ZpColor(uint8_t(10 * x + 1), uint8_t(20 * y + 2), uint8_t(x + y + 3), alphas[x]);
    return bitmap;
}

TEST(ZpCursor, SystemCursorKeepsSizeHotSpotAndMaskedPixels)
{
    ZpCursor cursor;
    cursor.SetImage(picture(), 4, 2);
    EXPECT_EQ(cursor.GetAlphaThreshold(), 50);
    ZpWin32Cursor& system = ZpWin32Cursor::Of(cursor);
    const ZpBitmap* shown = ZpGetHeadlessCursorPicture(system.GetHandle());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetSize(), (ZpSize{5, 3}));
    EXPECT_EQ(ZpGetHeadlessCursorHotSpot(system.GetHandle()), (ZpPoint{4, 2}));
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
        {
            const ZpColor p = shown->GetRow(y)[x];
            if (x < 2) // alpha below the threshold: transparent
                EXPECT_EQ(p, ZpColor(0, 0, 0, 0)) << x << "," << y;
            else
                EXPECT_EQ(p, ZpColor(uint8_t(10 * x + 1), uint8_t(20 * y + 2), uint8_t(x + y + 3), 255))
                    << x << "," << y;
        }
    // Made once, then kept with the cursor.
    EXPECT_EQ(&ZpWin32Cursor::Of(cursor), &system);
    EXPECT_NE(cursor.GetSystemObjects().FindObject(ZpCursor::kSystemCursorTag), nullptr);
}

TEST(ZpCursor, ThresholdIsTheCursorsOwn)
{
    ZpCursor cursor;
    cursor.SetImage(picture(), 0, 0, 52);
    const ZpBitmap* shown = ZpGetHeadlessCursorPicture(ZpWin32Cursor::Of(cursor).GetHandle());
    EXPECT_EQ(shown->GetRow(0)[3].a, 0);   // 51 < 52
    EXPECT_EQ(shown->GetRow(0)[4].a, 255); // 255
}

TEST(ZpCursor, ClearAndDestructionReleaseTheSystemCursor)
{
    const int32_t before = ZpGetHeadlessCursorCount();
    {
        ZpCursor cursor;
        cursor.SetImage(picture(), 1, 1);
        ZpWin32Cursor::Of(cursor);
        EXPECT_EQ(ZpGetHeadlessCursorCount(), before + 1);
        cursor.Clear();
        EXPECT_EQ(cursor.GetImage(), nullptr);
        EXPECT_EQ(cursor.GetSystemObjects().FindObject(ZpCursor::kSystemCursorTag), nullptr);
        EXPECT_EQ(ZpGetHeadlessCursorCount(), before);
        // Without a new picture there is nothing to show.
        EXPECT_THROW(ZpWin32Cursor::Of(cursor), ZpException);
        EXPECT_EQ(cursor.GetSystemObjects().FindObject(ZpCursor::kSystemCursorTag), nullptr);
        // A new picture replaces the system cursor made from the old one.
        cursor.SetImage(picture(), 2, 0);
        EXPECT_EQ(ZpGetHeadlessCursorHotSpot(ZpWin32Cursor::Of(cursor).GetHandle()), (ZpPoint{2, 0}));
        cursor.SetImage(picture(), 3, 1);
        EXPECT_EQ(ZpGetHeadlessCursorCount(), before);
        EXPECT_EQ(ZpGetHeadlessCursorHotSpot(ZpWin32Cursor::Of(cursor).GetHandle()), (ZpPoint{3, 1}));
    }
    EXPECT_EQ(ZpGetHeadlessCursorCount(), before);
}

TEST(ZpCursor, EmptyPictureIsRefused)
{
    ZpCursor cursor;
    cursor.SetImage(new ZpBitmap, 0, 0);
    EXPECT_THROW(ZpWin32Cursor::Of(cursor), ZpException);
}

} // namespace
