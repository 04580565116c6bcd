#include "gui/window/zp_xml_clipboard.h"

#include "core/zp_exception.h"
#include "gui/window/zp_clipboard.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

void ZpSaveXmlToClipboard(uint32_t format, ZpXmlItem& item)
{
    ZpMemoryStream memory;
    item.SaveToStream(memory, false, "utf-8");
    ZpSetClipboardStream(format, memory);
}

void ZpLoadXmlFromClipboard(uint32_t format, ZpXmlItem& item)
{
    ZpMemoryStream memory;
    ZpGetClipboardStream(format, memory);
    // Parsed into a document of its own: data from another program may be anything, and a failure
    // must not leave the caller's item half loaded.
    ZpXmlItem loaded;
    if (!loaded.LoadFromStream(memory))
        ZpThrow("The XML does not contain any elements.", kZpErrorGeneral);
    item.CopyFrom(loaded);
}
