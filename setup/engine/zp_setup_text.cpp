#include "setup/engine/zp_setup_text.h"

#include "core/zp_formatter.h"

#include <string>

ZpString ZpFormatSize(int64_t bytes)
{
    if (bytes < 10240)
        return ZpFormat("{0}B", bytes);
    if (bytes < 10485760)
        return ZpFormat("{0}kB", bytes / 1024);
    if (bytes < int64_t(10737418240))
        return ZpFormat("{0}MB", bytes / 1048576);
    return ZpFormat("{0}GB", bytes / 1073741824);
}

ZpString ZpSetFileExtension(const ZpString& path, const ZpString& extension)
{
    int32_t nameStart = path.FindReverse(u'\\') + 1;
    if (nameStart == 0)
        nameStart = path.FindReverse(u'/') + 1;
    const int32_t dot = path.FindReverse(u'.');
    if (dot >= nameStart)
        return path.Mid(0, dot + 1) + extension;
    return path + ZpString(".") + extension;
}

int64_t ZpSetupInteger(const ZpXmlItem& item, const char* name, int64_t defaultValue)
{
    const ZpString key(name);
    const ZpString value = item.GetAttribute(key, ZpString());
    if (value.IsEmpty() && !const_cast<ZpXmlItem&>(item).HasAttribute(key))
        return defaultValue;
    return value.ToInteger(10);
}

bool ZpSetupFlag(const ZpXmlItem& item, const char* name, bool defaultValue)
{
    return ZpSetupInteger(item, name, defaultValue ? 1 : 0) != 0;
}

namespace
{

bool IsDeviceName(const ZpString& component)
{
    // The part before the first dot, upper-cased ASCII.
    const int32_t dot = component.Find(u'.');
    ZpString base = dot >= 0 ? component.Mid(0, dot) : component;
    base.TrimRight();
    std::string upper;
    for (int32_t i = 0; i < base.GetLength(); ++i)
    {
        const char16_t c = base.GetChar(i);
        if (c > 127)
            return false;
        upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
        upper == "CONOUT$")
        return true;
    return upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
           upper[3] >= '1' && upper[3] <= '9';
}

} // namespace

bool ZpIsSafeRelativeName(const ZpString& name)
{
    const int32_t length = name.GetLength();
    if (length == 0)
        return false;
    int32_t start = 0;
    for (int32_t i = 0; i <= length; ++i)
    {
        const char16_t c = i < length ? name.GetChar(i) : u'/';
        if (c == u'/' || c == u'\\')
        {
            const int32_t n = i - start;
            if (n == 0)
                return false;
            const ZpString component = name.Mid(start, n);
            const char16_t last = component.GetChar(n - 1);
            if (last == u'.' || last == u' ' || IsDeviceName(component))
                return false;
            start = i + 1;
            continue;
        }
        if (c < 32 || c == 127 || c == u':')
            return false;
    }
    return true;
}
