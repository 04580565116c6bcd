// Style packs from untrusted bytes: the whole definition and every textured element read from
// them, then every part drawn once.
#include <cstddef>
#include <cstdint>

#include "core/zp_exception.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/styles/zp_textured_style.h"
#include "io/zp_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    ZpMemoryStream input;
    input.AttachBuffer(data, int32_t(size));
    ZpTexturedStyle style;
    try
    {
        style.LoadResources(input);
        style.ReadDefinition();
        style.ReadElements();
    }
    catch (const ZpException&)
    {
        return 0;
    }
    ZpBitmap target(ZpSize{96, 64}, false);
    ZpDrawerToZpBitmap drawer(&target);
    for (int32_t type = 0; type < ZpBaseStyle::kControlTypeCount; ++type)
        for (int32_t state : {0, 1, 3, 5, 13})
            style.DrawTypeFrame(drawer, type, 2, 96, 64, state);
    style.DrawRotator(drawer, 40, 40, 0.5, 1);
    style.DrawTracker(drawer, style.tracker, ZpRect(0, 0, 95, 15), 0.0, 0.5, true, 1);
    return 0;
}
