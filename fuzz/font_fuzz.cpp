// Fonts from memory, as style packs hand them over: a damaged font is refused or renders, never a
// fault. The first byte picks the size and synthetic styles; the rest is the font file.
#include "core/zp_exception.h"
#include "graphics/zp_font.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 20))
        return 0;
    const uint8_t control = data[0];
    // A copy of exactly the input, so that reads past its end are caught.
    std::vector<uint8_t> font(data + 1, data + size);
    ZpFont f;
    try
    {
        f.LoadMemory(font.data(), int32_t(font.size()));
        f.SetStyleTransform((control & 1) != 0, (control & 2) != 0);
        const double pixels = 4 + (control >> 2);
        f.SetPixelSize((control & 0x80) ? -pixels : pixels, 0);
        for (uint16_t c : {uint16_t('A'), uint16_t('g'), uint16_t(' '), uint16_t(0x00E9), uint16_t(0x20AC), uint16_t(0),
                           uint16_t(0xFFFF)})
        {
            ZpGlyph* glyph = f.GetGlyph(c);
            if (glyph->mask)
            {
                uint32_t sum = 0;
                for (int32_t y = 0; y < glyph->mask->GetHeight(); ++y)
                    for (int32_t x = 0; x < glyph->mask->GetWidth(); ++x)
                        sum += glyph->mask->GetValue(x, y);
                (void)sum;
            }
        }
    }
    catch (const ZpException&)
    {
    }
    return 0;
}
