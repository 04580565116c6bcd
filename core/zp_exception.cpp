#include "core/zp_exception.h"

#include "core/zp_translation.h"

ZpException::ZpException(const ZpString& context, const ZpString& message, int32_t code)
    : mContext(context)
    , mMessage(message)
    , mCode(code)
{
}

ZpException::ZpException(const ZpString& message, int32_t code)
    : mMessage(message)
    , mCode(code)
{
}

ZpException::~ZpException() = default;

void ZpThrow(const char* pattern, int32_t code)
{
    throw ZpException(ZpString(), ZpTranslate(pattern), code);
}

void ZpThrowUntranslated(const char* text, int32_t code)
{
    throw ZpException(ZpString(), ZpString(text), code);
}

void ZpReportSystemException(ZpString report)
{
    // Reports are built and dropped; nothing is shown or logged.
    (void)report;
}

void ZpReportUnexpectedException(const char* entryPoint) noexcept
{
    try
    {
        ZpFormatter formatter(ZpString("SYSTEM EXCEPTION! {0}"));
        formatter.AddText(entryPoint);
        ZpReportSystemException(formatter.GetText());
    }
    catch (...)
    {
        // Building the report can run out of memory; the entry point still returns normally.
    }
}
