/*
 * Moves whole streams to and from the clipboard as memory blocks, and builds the exceptions that
 * the clipboard implementations share.
 */
#include "gui/window/zp_clipboard.h"

#include "core/zp_exception.h"
#include "gui/window/zp_clipboard_internal.h"
#include "io/zp_stream.h"

void ZpSetClipboardStream(uint32_t format, ZpMemoryStream& stream)
{
    stream.Compact();
    ZpSetClipboardData(format, stream.GetBlock());
}

void ZpGetClipboardStream(uint32_t format, ZpMemoryStream& stream)
{
    // Filled before the stream is touched, so a read that throws never reaches SetBlock.
    ZpMemoryBlock block;
    ZpGetClipboardData(format, block);
    stream.SetBlock(block);
}

namespace ZpLibraryInternals {

void ZpThrowClipboardError(const char* message, const ZpString& systemText)
{
    ZpString text = ZpTranslate(message);
    text.Append(systemText);
    throw ZpException(text);
}

void ZpThrowClipboardTooLarge()
{
    throw ZpException(ZpTranslate("The clipboard data are too large."));
}

} // namespace ZpLibraryInternals
