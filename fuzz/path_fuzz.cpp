// Path text and address forms on arbitrary text: no crash, and the invariants the callers rely on.
#include "core/zp_path.h"
#include "core/zp_shell.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Two texts of UTF-16 characters, split at the first 0 character.
    const size_t count = size / 2;
    size_t split = count;
    for (size_t i = 0; i < count; ++i)
    {
        if (data[2 * i] == 0 && data[2 * i + 1] == 0)
        {
            split = i;
            break;
        }
    }
    auto text = [&](size_t from, size_t to) {
        ZpString s;
        for (size_t i = from; i < to; ++i)
            s.AppendChar(static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
        return s;
    };
    const ZpString a = text(0, split);
    const ZpString b = split < count ? text(split + 1, count) : ZpString();

    ZpJoinPath(a, b);
    ZpRelativePath(a, b);
    ZpChangeExtension(a, b);
    ZpRemoveExtension(a);
    ZpGetFileTitle(a);
    ZpExtractDirectory(a);
    ZpQuoteCommandLineArgument(a);
    ZpMakeMailURL(a, b);
    if (ZpIsAbsolutePath(a))
    {
        // An absolute path normalises without the current directory, to slashes only.
        const ZpString n = ZpNormalizePath(a);
        if (n.Find(u'\\') >= 0)
            abort();
    }
    const ZpString url = ZpMakeSafeURL(a);
    for (int32_t i = 0; i < url.GetLength(); ++i)
    {
        const char16_t c = url[i];
        if (c <= 0x20 || c == u'"' || c >= 0x7f)
            abort();
    }
    return 0;
}
