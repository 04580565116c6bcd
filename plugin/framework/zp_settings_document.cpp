#include "plugin/framework/zp_settings_document.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

void AppendEscaped(std::string& out, const std::string& text)
{
    for (char c : text)
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '\t':
            out += "&#9;";
            break;
        default:
            out += c;
            break;
        }
}

void AppendUTF8(std::string& out, uint32_t code)
{
    if (code < 0x80)
        out += static_cast<char>(code);
    else if (code < 0x800)
    {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '.' || c == ':' ||
           (static_cast<unsigned char>(c) >= 0x80);
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A small reader for one element: the root's attributes; everything below it is skipped.
class Reader
{
public:
    Reader(const char* text, size_t size)
        : p(text)
        , end(text + size)
    {
    }

    bool SkipTo(const char* mark)
    {
        const size_t n = std::strlen(mark);
        while (static_cast<size_t>(end - p) >= n)
        {
            if (std::memcmp(p, mark, n) == 0)
            {
                p += n;
                return true;
            }
            p++;
        }
        return false;
    }
    void SkipSpace()
    {
        while (p < end && IsSpace(*p))
            p++;
    }
    bool ReadName(std::string& name)
    {
        const char* start = p;
        while (p < end && IsNameChar(*p))
            p++;
        name.assign(start, p);
        return !name.empty();
    }
    bool ReadValue(std::string& value)
    {
        if (p >= end || (*p != '"' && *p != '\''))
            return false;
        const char quote = *p++;
        value.clear();
        while (p < end && *p != quote)
        {
            if (*p == '<')
                return false;
            if (*p != '&')
            {
                value += *p++;
                continue;
            }
            const char* semicolon = static_cast<const char*>(std::memchr(p, ';', static_cast<size_t>(end - p)));
            if (semicolon == nullptr || semicolon - p > 10)
                return false;
            const std::string entity(p + 1, semicolon);
            p = semicolon + 1;
            if (entity == "amp")
                value += '&';
            else if (entity == "lt")
                value += '<';
            else if (entity == "gt")
                value += '>';
            else if (entity == "quot")
                value += '"';
            else if (entity == "apos")
                value += '\'';
            else if (entity.size() > 1 && entity[0] == '#')
            {
                uint32_t code = 0;
                const bool hex = entity[1] == 'x' || entity[1] == 'X';
                const char* first = entity.data() + (hex ? 2 : 1);
                const auto [ptr, ec] = std::from_chars(first, entity.data() + entity.size(), code, hex ? 16 : 10);
                if (ec != std::errc() || ptr != entity.data() + entity.size() || code == 0 || code > 0x10FFFF)
                    return false;
                AppendUTF8(value, code);
            }
            else
                return false;
        }
        if (p >= end)
            return false;
        p++;
        return true;
    }

    const char* p;
    const char* end;
};

} // namespace

const ZpSettingsDocument::Attribute* ZpSettingsDocument::Find(const char* name) const
{
    auto at = std::lower_bound(mAttributes.begin(), mAttributes.end(), name,
                               [](const Attribute& a, const char* n) { return a.mName < n; });
    return at != mAttributes.end() && at->mName == name ? &*at : nullptr;
}

void ZpSettingsDocument::SetText(const char* name, const ZpString& value)
{
    std::string text = value.ToUTF8String();
    auto at = std::lower_bound(mAttributes.begin(), mAttributes.end(), name,
                               [](const Attribute& a, const char* n) { return a.mName < n; });
    if (at != mAttributes.end() && at->mName == name)
        at->mValue = std::move(text);
    else
        mAttributes.insert(at, Attribute{name, std::move(text)});
}

void ZpSettingsDocument::SetInteger(const char* name, int64_t value)
{
    SetText(name, ZpString::FromInteger(value));
}

void ZpSettingsDocument::SetReal(const char* name, double value)
{
    SetText(name, ZpString::FromDouble(std::isfinite(value) ? value : 0.0, 12));
}

void ZpSettingsDocument::Remove(const char* name)
{
    mAttributes.erase(
        std::remove_if(mAttributes.begin(), mAttributes.end(), [name](const Attribute& a) { return a.mName == name; }),
        mAttributes.end());
}

bool ZpSettingsDocument::Has(const char* name) const
{
    return Find(name) != nullptr;
}

ZpString ZpSettingsDocument::GetText(const char* name, const ZpString& fallback) const
{
    const Attribute* a = Find(name);
    return a != nullptr ? ZpString::FromUTF8(a->mValue) : fallback;
}

int64_t ZpSettingsDocument::GetInteger(const char* name, int64_t fallback, int64_t minimum, int64_t maximum) const
{
    const Attribute* a = Find(name);
    if (a == nullptr)
        return fallback;
    const char* first = a->mValue.data();
    const char* last = first + a->mValue.size();
    while (first < last && IsSpace(*first))
        first++;
    int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr == first || value < minimum || value > maximum)
        return fallback;
    return value;
}

double ZpSettingsDocument::GetReal(const char* name, double fallback) const
{
    const Attribute* a = Find(name);
    if (a == nullptr)
        return fallback;
    const char* first = a->mValue.data();
    const char* last = first + a->mValue.size();
    while (first < last && IsSpace(*first))
        first++;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr == first || !std::isfinite(value))
        return fallback;
    return value;
}

std::string ZpSettingsDocument::ToXml() const
{
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?><settings";
    for (const Attribute& a : mAttributes)
    {
        out += ' ';
        out += a.mName;
        out += "=\"";
        AppendEscaped(out, a.mValue);
        out += '"';
    }
    if (mContent.empty())
    {
        out += "/>";
        return out;
    }
    out += '>';
    out += mContent;
    out += "</settings>";
    return out;
}

std::vector<uint8_t> ZpSettingsDocument::Save() const
{
    const std::string xml = ToXml();
    uLongf size = compressBound(static_cast<uLong>(xml.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, reinterpret_cast<const Bytef*>(xml.data()), static_cast<uLong>(xml.size()), 9) !=
        Z_OK)
        return {};
    out.resize(size);
    return out;
}

bool ZpSettingsDocument::Load(const uint8_t* data, size_t size)
{
    if (data == nullptr || size == 0 || size > kMaxStoredSize)
        return false;
    // zlib stream first.
    z_stream stream{};
    if (inflateInit(&stream) == Z_OK)
    {
        std::vector<uint8_t> out;
        uint8_t piece[16384];
        stream.next_in = const_cast<Bytef*>(data);
        stream.avail_in = static_cast<uInt>(size);
        int status = Z_OK;
        bool tooLarge = false;
        while (status == Z_OK)
        {
            stream.next_out = piece;
            stream.avail_out = sizeof(piece);
            status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END)
                break;
            out.insert(out.end(), piece, piece + (sizeof(piece) - stream.avail_out));
            if (out.size() > kMaxInflatedSize)
            {
                tooLarge = true;
                break;
            }
            if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
                break; // truncated stream
        }
        inflateEnd(&stream);
        if (tooLarge)
            return false;
        if (status == Z_STREAM_END && ParseXml(reinterpret_cast<const char*>(out.data()), out.size()))
            return true;
    }
    return ParseXml(reinterpret_cast<const char*>(data), size);
}

bool ZpSettingsDocument::ParseXml(const char* text, size_t size)
{
    if (text == nullptr || size > kMaxInflatedSize)
        return false;
    Reader reader(text, size);
    // Skip the declaration, comments and processing instructions before the root.
    for (;;)
    {
        reader.SkipSpace();
        if (reader.end - reader.p >= 3 && std::memcmp(reader.p, "\xEF\xBB\xBF", 3) == 0)
        {
            reader.p += 3;
            continue;
        }
        if (reader.end - reader.p >= 2 && std::memcmp(reader.p, "<?", 2) == 0)
        {
            if (!reader.SkipTo("?>"))
                return false;
            continue;
        }
        if (reader.end - reader.p >= 4 && std::memcmp(reader.p, "<!--", 4) == 0)
        {
            if (!reader.SkipTo("-->"))
                return false;
            continue;
        }
        break;
    }
    if (reader.p >= reader.end || *reader.p != '<')
        return false;
    reader.p++;
    std::string name;
    if (!reader.ReadName(name) || name != "settings")
        return false;
    std::vector<Attribute> attributes;
    for (;;)
    {
        const bool spaced = reader.p < reader.end && IsSpace(*reader.p);
        reader.SkipSpace();
        if (reader.p >= reader.end)
            return false;
        if (*reader.p == '/' || *reader.p == '>')
            break;
        std::string attribute, value;
        if (!spaced || !reader.ReadName(attribute))
            return false;
        reader.SkipSpace();
        if (reader.p >= reader.end || *reader.p != '=')
            return false;
        reader.p++;
        reader.SkipSpace();
        if (!reader.ReadValue(value))
            return false;
        attributes.push_back({std::move(attribute), std::move(value)});
    }
    std::string content;
    if (*reader.p == '/')
    {
        if (reader.end - reader.p < 2 || reader.p[1] != '>')
            return false;
    }
    else
    {
        // The content runs to the last end tag of the root, which must be there.
        const std::string_view rest(reader.p + 1, static_cast<size_t>(reader.end - reader.p - 1));
        const size_t close = rest.rfind("</settings");
        if (close == std::string_view::npos)
            return false;
        content.assign(rest.substr(0, close));
        // Blanks alone are no content.
        if (std::all_of(content.begin(), content.end(), IsSpace))
            content.clear();
    }
    std::stable_sort(attributes.begin(), attributes.end(),
                     [](const Attribute& a, const Attribute& b) { return a.mName < b.mName; });
    // A repeated attribute: the first one counts.
    attributes.erase(std::unique(attributes.begin(), attributes.end(),
                                 [](const Attribute& a, const Attribute& b) { return a.mName == b.mName; }),
                     attributes.end());
    mAttributes = std::move(attributes);
    mContent = std::move(content);
    return true;
}
