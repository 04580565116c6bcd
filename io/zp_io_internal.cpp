/*
 * Builds and throws the exceptions of the io layer, so that a caller supplies just an error code
 * and a text. Some variants forward to the core throw functions; the others assemble the message
 * here and throw ZpException or its subtype with an empty first argument.
 */
#include "io/zp_io_internal.h"

#include "core/zp_exception.h"
#include "core/zp_formatter.h"
#include "core/zp_translation.h"

namespace ZpLibraryInternals {

void ZpThrowIo(int32_t code, const char* pattern)
{
    ZpThrow(pattern, code);
}

void ZpThrowIo(int32_t code, const char* pattern, const ZpString& arg0)
{
    ZpThrowFormat(code, pattern, arg0);
}

void ZpThrowIo(int32_t code, const char* pattern, const ZpString& arg0, const ZpString& arg1, const ZpString& arg2)
{
    ZpThrowFormat(code, pattern, arg0, arg1, arg2);
}

void ZpThrowIoUntranslated(int32_t code, const char* message)
{
    ZpThrowUntranslated(message, code);
}

void ZpThrowIoUntranslated(int32_t code, const char* pattern, const ZpString& arg0)
{
    ZpFormatter formatter{ZpString(pattern)};
    formatter.Add(arg0);
    throw ZpException(ZpString(), formatter.GetText(), code);
}

void ZpThrowInvalidContents(const char* detail)
{
    // Prefix and detail are translated separately and then joined, so callers pass the detail
    // untranslated.
    ZpString message = ZpTranslate("Invalid file contents. ");
    message.Append(ZpTranslate(detail));
    throw ZpException(ZpString(), message, kZpErrorStreamContent);
}

void ZpThrowDocumentTooLarge()
{
    ZpString message = ZpTranslate("Invalid file contents. ");
    message.Append(ZpTranslate("The document is too large."));
    throw ZpDocumentTooLarge(ZpString(), message, kZpErrorStreamContent);
}

} // namespace ZpLibraryInternals
