// System cursors made from bitmaps, read back with GetIconInfo: hot spot, mask and colour pixels;
// and that making and destroying many leaves no GDI or USER object behind.
#include "graphics/zp_bitmap.h"
#include "graphics/zp_cursor.h"
#include "graphics/zp_gdi_object.h"
#include "support/zp_counting_hooks.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 32;

// Alpha steps through the threshold 50 along x; colours differ per pixel.
ZpColor sourcePixel(int x, int y)
{
    const uint8_t alpha = x < 8 ? uint8_t(x * 6) : x < 16 ? uint8_t(50 + x) : 255; // 0..42, 58..65, 255
    return ZpColor(uint8_t(8 * x), uint8_t(255 - 7 * y), uint8_t(3 * (x + y)), x == 7 && y == 0 ? 49 : alpha);
}

ZpBitmap* picture()
{
    auto* bitmap = new ZpBitmap;
    bitmap->Create(ZpSize{kWidth, kHeight}, true);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            bitmap->GetRow(y)[x] = sourcePixel(x, y);
    return bitmap;
}

struct Info
{
    ICONINFO info{};
    ~Info()
    {
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        if (info.hbmMask)
            DeleteObject(info.hbmMask);
    }
};

// Pixel (x, y) of a bitmap read through a memory DC.
COLORREF pixelOf(HBITMAP bitmap, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    const COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return c;
}

TEST(ZpCursorWin32, HotSpotMaskAndColourAreWhatTheBitmapSays)
{
    ZpCursor cursor;
    cursor.SetImage(picture(), 13, 7);
    HCURSOR handle = static_cast<HCURSOR>(ZpWin32Cursor::Of(cursor).GetHandle());
    ASSERT_NE(handle, nullptr);
    Info got;
    ASSERT_TRUE(GetIconInfo(handle, &got.info));
    EXPECT_FALSE(got.info.fIcon);
    EXPECT_EQ(got.info.xHotspot, 13u);
    EXPECT_EQ(got.info.yHotspot, 7u);
    ASSERT_NE(got.info.hbmMask, nullptr);
    ASSERT_NE(got.info.hbmColor, nullptr);
    BITMAP mask{};
    ASSERT_NE(GetObjectW(got.info.hbmMask, sizeof(mask), &mask), 0);
    EXPECT_EQ(mask.bmWidth, kWidth);
    EXPECT_EQ(mask.bmHeight, kHeight); // a colour cursor's mask is not doubled
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
            const ZpColor s = sourcePixel(x, y);
            const bool transparent = s.a < 50;
            EXPECT_EQ(pixelOf(got.info.hbmMask, x, y) & 0xFFFFFF, transparent ? 0xFFFFFFu : 0u);
            EXPECT_EQ(pixelOf(got.info.hbmColor, x, y) & 0xFFFFFF, transparent ? 0u : RGB(s.r, s.g, s.b));
        }
}

TEST(ZpCursorWin32, ShownCursorIsTheSystemCursor)
{
    ZpCursor cursor;
    cursor.SetImage(picture(), 1, 2);
    HCURSOR handle = static_cast<HCURSOR>(ZpWin32Cursor::Of(cursor).GetHandle());
    HCURSOR previous = SetCursor(handle);
    EXPECT_EQ(GetCursor(), handle);
    SetCursor(previous);
}

// Takes handles of one kind until the system refuses, then gives back all but the last `room`:
// the process is left with room for that many more. Wine answers GetGuiResources with 0, so a
// cursor that leaks a handle shows by running out of room.
class Filler
{
public:
    using Make = HANDLE (*)();
    using Free = void (*)(HANDLE);
    Filler(Make make, Free release, size_t room)
        : mRelease(release)
    {
        while (mHeld.size() < 200000)
        {
            HANDLE h = make();
            if (!h)
                break;
            mHeld.push_back(h);
        }
        for (size_t i = 0; i < room && !mHeld.empty(); ++i)
        {
            mRelease(mHeld.back());
            mHeld.pop_back();
        }
    }
    ~Filler()
    {
        for (HANDLE h : mHeld)
            mRelease(h);
    }
    size_t GetHeld() const { return mHeld.size(); }

private:
    Free mRelease;
    std::vector<HANDLE> mHeld;
};

HANDLE makeBitmap()
{
    return HANDLE(CreateBitmap(1, 1, 1, 1, nullptr));
}
HANDLE makeSystemCursor()
{
    static const BYTE andPlane[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    static const BYTE xorPlane[4] = {0, 0, 0, 0};
    return HANDLE(CreateCursor(nullptr, 0, 0, 1, 1, andPlane, xorPlane));
}

TEST(ZpCursorWin32, MakingAndDestroyingManyLeavesNoObjectBehind)
{
    const int32_t gdiCount = ZpGetGDIObjectCount();
    const DWORD userCount = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    HCURSOR last = nullptr;
    {
        // Room for 300 handles of each kind; a cursor takes about six GDI objects and one USER
        // object while it is made, so 1000 of them fit only when each releases all of its own.
        // USER first: a system cursor needs GDI objects while it is made.
        const Filler user(
            makeSystemCursor, [](HANDLE h) { DestroyCursor(HCURSOR(h)); }, 300);
        const Filler gdi(
            makeBitmap, [](HANDLE h) { DeleteObject(HGDIOBJ(h)); }, 300);
        ASSERT_GT(gdi.GetHeld(), 1000u);
        ASSERT_GT(user.GetHeld(), 1000u);
        EXPECT_EQ(ZpCountLeaks([&] {
                      for (int i = 0; i < 1000; ++i)
                      {
                          ZpCursor cursor;
                          auto* image = new ZpBitmap;
                          image->Create(ZpSize{4, 4}, true);
                          image->Fill(ZpColor(1, 2, 3, uint8_t(i % 2 ? 255 : 0)));
                          cursor.SetImage(image, int16_t(i % 4), 0);
                          last = static_cast<HCURSOR>(ZpWin32Cursor::Of(cursor).GetHandle());
                          ASSERT_NE(last, nullptr);
                      }
                  }),
                  0);
    }
    EXPECT_EQ(ZpGetGDIObjectCount(), gdiCount);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), userCount);
    // The last one is gone with its cursor.
    ICONINFO info{};
    EXPECT_FALSE(GetIconInfo(last, &info));
}

} // namespace
