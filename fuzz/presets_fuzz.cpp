// Preset documents, packed preset texts and exchange replies from untrusted bytes. The first byte
// picks the form; whatever is accepted is checked, merged, packed, listed and unpacked again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/zp_exception.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"
#include "plugin/editor/presets/zp_preset_document.h"
#include "plugin/editor/presets/zp_preset_exchange.h"

namespace {

// Small bounds keep each input quick: 20000 nodes, 4 MiB of XML (4 << 20) and 1 MiB of inflated
// data.
ZpPresetLimits Limits()
{
    ZpPresetLimits limits;
    limits.mXml.mMaxNodes = 20000;
    limits.mXml.mMaxBytes = 4 << 20;
    limits.mMaxInflatedSize = 1 << 20;
    return limits;
}

// Takes a received tree through the whole preset path. The order matters: the tree is checked
// before its presets are merged, and the merged tree is packed before the loop so that unpacking
// meets packed elements.
void Exercise(ZpXmlItem& received, const ZpPresetLimits& limits)
{
    ZpCheckPresetTree(received, limits);
    ZpXmlItem local("presets");
    local.AddSubItem("preset")->SetAttribute("name", "Mine");
    ZpMergeExchangedPresets(local, received, 1);
    ZpMarkExchangeIndex(local, false, "0");
    ZpPackPresetElements(&local);
    std::vector<ZpXmlItem*> presets;
    ZpCollectPresetElements(&local, presets);
    for (ZpXmlItem* preset : presets)
    {
        // Each preset has its own catch, so one that is refused does not keep the rest from being
        // unpacked.
        try
        {
            ZpUnpackPresetElement(*preset, limits);
        }
        catch (const ZpException&)
        {
        }
    }
    try
    {
        ZpBuildPresetFolderTree(&local, "Default");
    }
    catch (const ZpException&)
    {
    }
    ZpMemoryStream saved;
    local.SaveToStream(saved, false, "utf-8");
    saved.Seek(0, kZpSeekBegin);
    ZpXmlItem again;
    again.LoadFromStream(saved); // our own output is well-formed
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The form byte at data[0] must exist, and the 1 MiB cap keeps size - 1 within int32_t.
    if (size == 0 || size > (1 << 20))
        return 0;
    const ZpPresetLimits limits = Limits();
    // The length is passed explicitly, so zero bytes stay in the text. A one-byte input gives an
    // empty text.
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    try
    {
        // A first byte of 7 gives 7 % 3 = 1, the packed form; 0 is a plain document and 2 an
        // exchange reply.
        switch (data[0] % 3)
        {
        case 0: {
            ZpMemoryStream input;
            input.AttachBuffer(data + 1, int32_t(size - 1));
            ZpXmlItem document;
            if (document.LoadFromStream(input, limits.mXml))
                Exercise(document, limits);
            break;
        }
        case 1: {
            ZpXmlItem packed("preset");
            packed.SetAttribute("name", "p");
            packed.SetAttribute("compressed", "1");
            packed.SetValue(ZpString::FromUTF8(text));
            if (auto plain = ZpUnpackPresetElement(packed, limits))
                Exercise(*plain, limits);
            break;
        }
        default:
            if (auto received = ZpDecodeExchangeReply(text, limits))
                Exercise(*received, limits);
            break;
        }
    }
    catch (const ZpException&)
    {
    }
    return 0;
}
