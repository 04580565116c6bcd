#pragma once

#include "core/zp_formatter.h"
#include "core/zp_string.h"
#include "core/zp_translation.h"

#include <cstdint>

// Exception codes; 0 covers missing items, misuse and malformed small input.
enum ZpExceptionCode : int32_t
{
    kZpErrorGeneral = 0,
    kZpErrorNotImplemented = 1,  // "Service \"{0}\" is not implemented."
    kZpErrorInvalidArgument = 2, // "Invalid seek origin."
    kZpErrorStreamContent = 256, // malformed content, failed or short reads and writes
    kZpErrorOpen = 257,          // a file that cannot be opened, a compressor that cannot be set up
    kZpErrorUninitialized = 258, // an operation on an uninitialised stream
    kZpErrorSocket = 512,        // socket and connection failures
    kZpErrorHTTP = 513,          // HTTP protocol failures
};

// The library's one exception type: thrown by value, caught by reference. Copies share the strings.
class ZpException
{
public:
    ZpException(const ZpString& context, const ZpString& message, int32_t code);
    // Empty context.
    explicit ZpException(const ZpString& message, int32_t code = kZpErrorGeneral);
    ZpException(const ZpException&) = default;
    ZpException& operator=(const ZpException&) = default;
    virtual ~ZpException();

    // Where the failure happened; the library's throw sites leave it empty.
    const ZpString& GetContext() const { return mContext; }
    // The failure text, already translated and formatted.
    const ZpString& GetMessage() const { return mMessage; }
    int32_t GetCode() const { return mCode; }

private:
    ZpString mContext;
    ZpString mMessage;
    int32_t mCode;
};

// Throws the translated pattern (no placeholders) with an empty context.
[[noreturn]] void ZpThrow(const char* pattern, int32_t code = kZpErrorGeneral);
// Throws the text as it is, without translation.
[[noreturn]] void ZpThrowUntranslated(const char* text, int32_t code = kZpErrorGeneral);

// Translates the pattern, fills its placeholders with the arguments in order (text, ZpString,
// integers, reals) and throws the result: ZpThrowFormat(256, "Could not open \"{0}\".", path).
template <class... Args>
[[noreturn]] void ZpThrowFormat(int32_t code, const char* pattern, const Args&... args)
{
    ZpFormatter formatter(ZpTranslate(pattern));
    (formatter.Add(args), ...);
    throw ZpException(ZpString(), formatter.GetText(), code);
}

// Report sink for exceptions other than ZpException caught at entry points; drops the text.
void ZpReportSystemException(ZpString report);

// Builds "SYSTEM EXCEPTION! {0}" with the entry point's name and hands it to the report sink.
// Never throws.
void ZpReportUnexpectedException(const char* entryPoint) noexcept;

// Entry-point guard for functions entered from outside the library (host calls, exports, window
// procedures, threads, timers): runs body and returns its result; a ZpException gives neutral
// silently, any other exception is reported with entryPoint's name and gives neutral too.
template <class Result, class Body>
Result ZpGuardEntry(const char* entryPoint, Result neutral, Body&& body) noexcept
{
    try
    {
        return body();
    }
    catch (const ZpException&)
    {
        return neutral;
    }
    catch (...)
    {
        ZpReportUnexpectedException(entryPoint);
        return neutral;
    }
}

// The same for entry points without a result.
template <class Body>
void ZpGuardEntry(const char* entryPoint, Body&& body) noexcept
{
    try
    {
        body();
    }
    catch (const ZpException&)
    {
    }
    catch (...)
    {
        ZpReportUnexpectedException(entryPoint);
    }
}
