// The "settings" document on its own: whatever loads saves as text that loads into the same
// document again (byte for byte), and every number read with bounds is within them and finite.
#include "plugin/framework/zp_settings_document.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZpSettingsDocument document;
    if (!document.Load(data, size))
        return 0;
    for (int32_t i = 0; i < document.GetCount(); i++)
    {
        const std::string name = document.GetNameAt(i).ToUTF8String();
        const int64_t value = document.GetInteger(name.c_str(), 7, -3, 200);
        if (value < -3 || value > 200)
            std::abort();
        if (!std::isfinite(document.GetReal(name.c_str(), 0.5)))
            std::abort();
    }
    const std::string text = document.ToXml();
    ZpSettingsDocument again;
    if (!again.ParseXml(text.data(), text.size()) || again.ToXml() != text || again.GetCount() != document.GetCount())
        std::abort();
    const std::vector<uint8_t> packed = document.Save();
    ZpSettingsDocument unpacked;
    if (!unpacked.Load(packed.data(), packed.size()) || unpacked.ToXml() != text)
        std::abort();
    return 0;
}
