#pragma once

#include <cstdint>

#include "core/zp_exception.h"
#include "core/zp_string.h"

namespace ZpLibraryInternals {

// Throw sites of the io folder: the pattern is translated, filled with the arguments and thrown
// as ZpException with an empty context and the given code.
[[noreturn]] void ZpThrowIo(int32_t code, const char* pattern);
[[noreturn]] void ZpThrowIo(int32_t code, const char* pattern, const ZpString& arg0);
[[noreturn]] void ZpThrowIo(int32_t code, const char* pattern, const ZpString& arg0, const ZpString& arg1,
                            const ZpString& arg2);
// The same without translation.
[[noreturn]] void ZpThrowIoUntranslated(int32_t code, const char* message);
[[noreturn]] void ZpThrowIoUntranslated(int32_t code, const char* pattern, const ZpString& arg0);
// "Invalid file contents. " followed by the translated detail (code 256).
[[noreturn]] void ZpThrowInvalidContents(const char* detail);

// A document refused by the load limits: "Invalid file contents. The document is too large." (code
// 256), of this type so that the loaders can tell it from other failures.
class ZpDocumentTooLarge : public ZpException
{
public:
    using ZpException::ZpException;
};
[[noreturn]] void ZpThrowDocumentTooLarge();

} // namespace ZpLibraryInternals
