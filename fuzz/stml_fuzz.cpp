// Styled text from untrusted markup: parse, measure, lay out and draw into a small bitmap. Never a
// fault, a hang or unbounded growth (tag sets are limited in depth and in expansions). The first
// byte picks the width, the inversion and the default font; the rest is the markup (UTF-8).
#include "core/zp_exception.h"
#include "gui/styles/stml/zp_stml.h"
#include "tests/gui/styles/stml/zp_stml_test_drawer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16))
        return 0;
    // Per input: bitmaps keep their drawing copies in handles the leak check cannot follow.
    ZpSTMLTestDrawer drawer(96, 64);
    ZpBitmap picture;
    picture.Create(ZpSize{5, 4}, false);
    picture.Fill(ZpColor(10, 200, 30, 255));
    const uint8_t control = data[0];
    ZpSTML doc;
    doc.AddImage(0, 0, 0, &picture);
    doc.AddImage(1, 1, int32_t(control & 63));
    try
    {
        doc.SetText(ZpString::FromUTF8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1)));
    }
    catch (const ZpException&)
    {
        // The items built so far stay and are drawn.
    }
    const int32_t width = 1 + (control & 0x3F);
    const int32_t font = (control >> 6) - 1;
    int32_t widest = 0;
    doc.GetTextHeightForWidth(drawer, width, &widest, font);
    doc.GetTextMinimalWidth(drawer, font);
    doc.GetTextMinimalHeight(drawer, font);
    doc.GetTextWidthForHeight(drawer, 30, font);
    ZpSTML copy(doc);
    copy.DrawText(drawer, ZpRect(2, 2, 2 + width, 61), (control & 0x40) != 0, font, ZpColor());
    return 0;
}
