// System bitmaps: creation, drawing into their memory, reading back, and handle release.
#include "graphics/zp_bitmap.h"
#include "graphics/zp_gdi_object.h"

#include "core/zp_memory.h"
#include "support/zp_counting_hooks.h"

#include <gtest/gtest.h>

#include <vector>

// Drawing goes through the bitmap's own pixel pointer and reading goes through the system handle,
// so the test passes only while both refer to the same memory.
TEST(ZpSysBitmap, DibSectionIsDrawnAndReadBack)
{
    ZpBitmap bitmap(ZpSize{13, 7}, true);
    ASSERT_NE(bitmap.GetSystemBitmap(), nullptr);
    EXPECT_EQ(bitmap.GetSystemBitmap()->GetWidth(), 13);
    EXPECT_EQ(bitmap.GetSystemBitmap()->GetHeight(), 7);
    EXPECT_EQ(bitmap.GetSystemBitmap()->GetBits(), bitmap.GetPixels());
    // A new DIB section is all zeros.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(bitmap.GetPixel(x, y), ZpColor());
    bitmap.Fill(ZpColor(1, 2, 3, 0));
    bitmap.FillRectangleT(2, 1, 5, 3, ZpSolidOperator<ZpColorOp::Copy>(ZpColor(10, 20, 30, 40)));
    // The circle spans x from 7 to 11, so it touches neither (3, 2) inside the rectangle nor (0,
    // 0) on the background, the two pixels checked after the capture.
    bitmap.FillCircleT(ZpPoint{9, 3}, 2, ZpSolidOperator<ZpColorOp::Alphablend>(ZpColor(200, 100, 50, 255)));

    int32_t width = 0, height = 0, stride = 0;
    // The last argument is the number of bytes per pixel wanted. The result is a separate buffer
    // that the caller must release with ZpHookFree.
    uint8_t* bits = ZpGetSystemBitmapBits(bitmap.GetSystemBitmap()->GetHandle(), width, height, stride, 4);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(width, 13);
    EXPECT_EQ(height, 7);
    EXPECT_EQ(stride, 52);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
        {
            // Row y of the buffer must be row y of the bitmap, so a bottom-up copy would fail
            // here. Pixel (3, 2) starts at byte 2 * 52 + 3 * 4 = 116.
            const uint8_t* p = bits + y * stride + x * 4;
            ZpColor c = bitmap.GetPixel(x, y);
            ASSERT_EQ(ZpColor(p[0], p[1], p[2], p[3]), c) << x << "," << y;
        }
    ZpHookFree(bits);

    uint8_t* grey = ZpGetSystemBitmapBits(bitmap.GetSystemBitmap()->GetHandle(), width, height, stride, 1);
    ASSERT_NE(grey, nullptr);
    // Rows are padded to a multiple of four bytes: 13 one-byte pixels take 16, while 13 * 4 = 52
    // above needed no padding.
    EXPECT_EQ(stride, 16);
    ZpHookFree(grey);

    // Capture into a plain bitmap: the alpha bytes are kept when any is non-zero.
    ZpBitmap copy;
    ASSERT_TRUE(copy.FromSystemBitmap(*bitmap.GetSystemBitmap()));
    // The capture copies pixels into ordinary memory and creates no handle. It also leaves the
    // clip rectangle empty, unlike LoadPNG, which sets it to the whole image.
    EXPECT_EQ(copy.GetSystemBitmap(), nullptr);
    EXPECT_EQ(copy.GetPixel(3, 2), ZpColor(10, 20, 30, 40));
    EXPECT_EQ(copy.GetPixel(0, 0), ZpColor(1, 2, 3, 0));
    EXPECT_TRUE(copy.GetClipRect().IsEmpty());
}

// Alpha is judged for the image as a whole. In the test above a few non-zero alphas kept (0, 0) at
// alpha 0; here every alpha is 0, so the capture sets them to 255 and leaves the colours alone.
TEST(ZpSysBitmap, CaptureOfAllTransparentPixelsMakesThemOpaque)
{
    ZpBitmap bitmap(ZpSize{4, 3}, true);
    bitmap.Fill(ZpColor(9, 8, 7, 0));
    ZpBitmap copy;
    ASSERT_TRUE(copy.FromSystemBitmap(*bitmap.GetSystemBitmap()));
    EXPECT_EQ(copy.GetPixel(3, 2), ZpColor(9, 8, 7, 255));
}

TEST(ZpSysBitmap, InvalidHandlesGiveNothing)
{
    int32_t width = -1, height = -1, stride = -1;
    EXPECT_EQ(ZpGetSystemBitmapBits(nullptr, width, height, stride, 4), nullptr);
    // Starts as a non-null value so that the null check below proves the failed call cleared it.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(ZpCreateDIBSection32(0, 5, &bits), nullptr);
    EXPECT_EQ(bits, nullptr);
    // A negative height is refused as a size; it does not select the row order as it would in a
    // Win32 bitmap header.
    EXPECT_EQ(ZpCreateDIBSection32(5, -1, &bits), nullptr);
}

TEST(ZpGDIObject, HandleCountStaysFlatOverManyCycles)
{
    // Warm up once so that lazily created system objects do not count.
    {
        ZpBitmap warm(ZpSize{8, 8}, true);
        warm.CreatePremultipliedCopy();
    }
    const int32_t before = ZpGetGDIObjectCount();
    for (int i = 0; i < 300; ++i)
    {
        std::vector<ZpSystemHandle> handles;
        ZpBitmap bitmap(ZpSize{16 + i % 5, 9}, true);
        bitmap.Fill(ZpColor(uint8_t(i), 2, 3, 200));
        bitmap.CreatePremultipliedCopy();
        // The second call must not leave the first copy's handle behind. Only the latest copy is
        // listed in handles, so such a leak would show in the final object count.
        bitmap.CreatePremultipliedCopy();
        ZpBitmap copy(bitmap);
        copy.CreateSystemBitmap();
        // A shared record releases its handle once, with the last wrapper.
        ZpSysBitmap* shared = new ZpSysBitmap(*bitmap.GetSystemBitmap());
        EXPECT_EQ(shared->GetRecord()->references, 2);
        delete shared;
        EXPECT_EQ(bitmap.GetSystemBitmap()->GetRecord()->references, 1);
        // These are plain handle values that hold no reference, so they can still be queried after
        // the wrappers are gone.
        handles = {bitmap.GetSystemBitmap()->GetHandle(), bitmap.GetPremultipliedCopy()->GetHandle(),
                   copy.GetSystemBitmap()->GetHandle()};
        int32_t w = 0, h = 0;
        void* bits = nullptr;
        // Shows that the handles are known while in use; without this the negative check after
        // Free would prove nothing.
        for (ZpSystemHandle handle : handles)
            EXPECT_TRUE(ZpGetSystemBitmapInfo(handle, w, h, bits));
        // Freed explicitly, not at the end of the scope, so the old handles are queried before
        // another bitmap is created. Free must release the premultiplied copy as well.
        bitmap.Free();
        copy.Free();
        // Every handle of the cycle is gone (also where the system reports no object count).
        for (ZpSystemHandle handle : handles)
            EXPECT_FALSE(ZpGetSystemBitmapInfo(handle, w, h, bits));
    }
    EXPECT_EQ(ZpGetGDIObjectCount(), before);
}

TEST(ZpGDIObject, FailedAllocationsReleaseTheNewHandle)
{
    // Warm up: the stand-in's handle table keeps its buckets, so it must not grow under the hooks.
    {
        // Sixteen bitmaps with two handles each are alive together, far more than the single
        // bitmap each lambda below creates.
        std::vector<ZpBitmap> warm(16);
        for (ZpBitmap& b : warm)
        {
            b.Create(ZpSize{4, 4}, true);
            b.CreatePremultipliedCopy();
        }
    }
    const int32_t before = ZpGetGDIObjectCount();
    const auto create = [] { ZpBitmap b(ZpSize{6, 5}, true); };
    // Starts with plain pixels and gets its system bitmap afterwards, whereas create asks for one
    // at once and premultiply adds a second handle beside the first.
    const auto move = [] {
        ZpBitmap b(ZpSize{6, 5}, false);
        b.Fill(ZpColor(1, 2, 3, 4));
        b.CreateSystemBitmap();
    };
    const auto premultiply = [] {
        ZpBitmap b(ZpSize{6, 5}, true);
        b.Fill(ZpColor(1, 2, 3, 4));
        b.CreatePremultipliedCopy();
    };
    EXPECT_GT(ZpCountingHooks::RunWithFailures(create), 0);
    // The count is compared after each path, so a leaked handle points to the path that lost it.
    EXPECT_EQ(ZpGetGDIObjectCount(), before);
    EXPECT_GT(ZpCountingHooks::RunWithFailures(move), 0);
    EXPECT_EQ(ZpGetGDIObjectCount(), before);
    EXPECT_GT(ZpCountingHooks::RunWithFailures(premultiply), 0);
    EXPECT_EQ(ZpGetGDIObjectCount(), before);
}

TEST(ZpGDIObject, UnownedHandleSurvivesItsWrapper)
{
    void* bits = nullptr;
    ZpSystemHandle handle = ZpCreateDIBSection32(3, 2, &bits);
    ASSERT_NE(handle, nullptr);
    const int32_t withHandle = ZpGetGDIObjectCount();
    {
        // With false the wrapper only borrows the handle and its destructor leaves it alone; with
        // true, as below, it takes over the deletion.
        ZpSysBitmap borrowed(handle, false);
        EXPECT_EQ(borrowed.GetWidth(), 3);
        // Clip rectangles include their right and bottom edges, so 3 by 2 pixels give (0, 0, 2,
        // 1).
        EXPECT_EQ(borrowed.GetClipRect(), ZpRect(0, 0, 2, 1));
    }
    int32_t width = 0, height = 0;
    void* again = nullptr;
    EXPECT_TRUE(ZpGetSystemBitmapInfo(handle, width, height, again));
    EXPECT_EQ(ZpGetGDIObjectCount(), withHandle);
    {
        ZpSysBitmap owner(handle, true);
    }
    // The owner deleted it: the system no longer knows the handle.
    EXPECT_FALSE(ZpGetSystemBitmapInfo(handle, width, height, again));
    // Not a strict comparison, because a system that reports no object count gives the same number
    // before and after.
    EXPECT_LE(ZpGetGDIObjectCount(), withHandle);
}

TEST(ZpWin32DC, MemoryContextsAreDeletedAndWindowContextsGiveBack)
{
    ZpSystemHandle memory = ZpCreateMemoryDC();
    ASSERT_NE(memory, nullptr);
    EXPECT_TRUE(ZpIsGDIHandleLive(memory));
    {
        ZpWin32DC first(memory, true);
        ZpWin32DC second(first);
        // Copying a wrapper shares its record. Both go out of scope together, and the context is
        // deleted once, by the last one.
        EXPECT_EQ(second.GetRecord()->references, 2);
    }
    // Released with DeleteDC: the context no longer exists.
    EXPECT_FALSE(ZpIsGDIHandleLive(memory));

    ZpSystemHandle borrowed = ZpCreateMemoryDC();
    {
        ZpWin32DC notOwned(borrowed, false);
    }
    EXPECT_TRUE(ZpIsGDIHandleLive(borrowed));
    {
        ZpWin32DC owner(borrowed, true);
    }
    EXPECT_FALSE(ZpIsGDIHandleLive(borrowed));

    // The screen's context goes back to its (null) window; taking and giving it back many times
    // leaves the screen's context usable.
    for (int i = 0; i < 200; ++i)
    {
        // The second argument picks the kind of release: a window, even a null one, means the
        // context is given back, while a bool states whether a memory context is owned.
        ZpWin32DC screen(ZpGetScreenDC(), nullptr);
        EXPECT_EQ(screen.GetRecord()->kind, 1);
    }
    ZpSystemHandle screen = ZpGetScreenDC();
    EXPECT_TRUE(ZpIsGDIHandleLive(screen));
    // Takes charge of the context obtained for the check above, so that it is given back too.
    ZpWin32DC giveBack(screen, nullptr);
}
