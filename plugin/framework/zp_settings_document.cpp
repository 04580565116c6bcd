/*
 * Holds the plug-in state as one XML element whose attributes are the settings, and converts it to
 * and from bytes. The setters turn a value into attribute text; the number readers parse that text
 * and answer with the fallback when it cannot be used. Save compresses what ToXml writes, and Load
 * inflates its input and passes the text to ParseXml, or passes the input itself as plain XML.
 * ParseXml builds a separate tree and moves it into mRoot as its last step, so a failed load
 * leaves the current state alone.
 */
#include "plugin/framework/zp_settings_document.h"

#include "core/zp_exception.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Needed because std::from_chars does not skip leading blanks by itself.
bool IsSpace(char16_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The attribute's text as narrow ASCII without leading blanks; false when it holds other letters.
bool NumberText(const ZpString& value, std::string& out)
{
    out.clear();
    int32_t i = 0;
    while (i < value.GetLength() && IsSpace(value[i]))
        i++;
    for (; i < value.GetLength(); i++)
    {
        const char16_t c = value[i];
        // Checked before the cast to char, which would otherwise cut a wide character down to some
        // unrelated narrow one.
        if (c >= 0x80)
            return false;
        out += static_cast<char>(c);
    }
    // Text made up of blanks alone ends up empty and counts as no number.
    return !out.empty();
}

// The named attribute's number text; false when the attribute is missing or holds no such text.
bool AttributeText(const ZpXmlItem& item, const char* name, std::string& out)
{
    // The empty default makes a missing attribute and an empty one look alike: both give false.
    const ZpString value = item.GetAttribute(ZpString::FromUTF8(name), ZpString());
    return !value.IsEmpty() && NumberText(value, out);
}

} // namespace

ZpSettingsDocument::ZpSettingsDocument()
    : mRoot(std::make_unique<ZpXmlItem>("settings"))
{
}

ZpSettingsDocument::~ZpSettingsDocument() = default;

void ZpSettingsDocument::SetText(const char* name, const ZpString& value)
{
    mRoot->SetAttribute(ZpString::FromUTF8(name), value);
}

void ZpSettingsDocument::SetInteger(const char* name, int64_t value)
{
    SetText(name, ZpString::FromInteger(value));
}

void ZpSettingsDocument::SetReal(const char* name, double value)
{
    // An infinity or NaN is stored as 0, since ReadReal would refuse to read it back.
    SetText(name, ZpString::FromDouble(std::isfinite(value) ? value : 0.0, 12));
}

void ZpSettingsDocument::Remove(const char* name)
{
    mRoot->RemoveAttribute(ZpString::FromUTF8(name));
}

bool ZpSettingsDocument::Has(const char* name) const
{
    return mRoot->HasAttribute(ZpString::FromUTF8(name));
}

ZpString ZpSettingsDocument::GetText(const char* name, const ZpString& fallback) const
{
    return mRoot->GetAttribute(ZpString::FromUTF8(name), fallback);
}

int64_t ZpSettingsDocument::GetInteger(const char* name, int64_t fallback, int64_t minimum, int64_t maximum) const
{
    return ReadInteger(*mRoot, name, fallback, minimum, maximum);
}

double ZpSettingsDocument::GetReal(const char* name, double fallback) const
{
    return ReadReal(*mRoot, name, fallback);
}

// Parsing stops at the first character that does not fit, and what follows is ignored: " 42" gives
// 42, "3.7" gives 3 and "12abc" gives 12. A leading plus sign is not accepted by std::from_chars,
// so "+5" gives the fallback. A value outside the range is replaced by the fallback, not clamped
// as in ReadReal.
int64_t ZpSettingsDocument::ReadInteger(const ZpXmlItem& item, const char* name, int64_t fallback, int64_t minimum,
                                        int64_t maximum)
{
    std::string text;
    if (!AttributeText(item, name, text))
        return fallback;
    int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr == text.data() || value < minimum || value > maximum)
        return fallback;
    return value;
}

// The fallback is returned as it is, without clamping. With a range of 0 to 1, the text "1.5"
// gives 1, while "abc" or a number too large for a double gives the fallback even if that lies
// outside the range.
double ZpSettingsDocument::ReadReal(const ZpXmlItem& item, const char* name, double fallback, double minimum,
                                    double maximum)
{
    std::string text;
    if (!AttributeText(item, name, text))
        return fallback;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr == text.data() || !std::isfinite(value))
        return fallback;
    return std::clamp(value, minimum, maximum);
}

int32_t ZpSettingsDocument::GetCount() const
{
    return mRoot->GetAttributeCount();
}

ZpString ZpSettingsDocument::GetNameAt(int32_t index) const
{
    return mRoot->GetAttributeAt(index).mName;
}

ZpString ZpSettingsDocument::GetValueAt(int32_t index) const
{
    return mRoot->GetAttributeAt(index).mValue;
}

// The name is set again so that the emptied root is still the "settings" element.
void ZpSettingsDocument::Clear()
{
    mRoot->ClearContent();
    mRoot->SetName("settings");
}

std::string ZpSettingsDocument::ToXml() const
{
    // The stream owns the bytes, so they are copied into the string before it goes away.
    ZpMemoryStream stream;
    mRoot->SaveToStream(stream, true, "utf-8");
    std::string text(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
    // One line: no line end after the declaration or after the root.
    const size_t declarationEnd = text.find("?>");
    if (declarationEnd != std::string::npos)
    {
        // Erasing at a fixed position moves the following text up, so a "\r\n" pair goes in two
        // rounds and the root element then follows "?>" directly.
        size_t after = declarationEnd + 2;
        while (after < text.size() && (text[after] == '\r' || text[after] == '\n'))
            text.erase(after, 1);
    }
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

std::vector<uint8_t> ZpSettingsDocument::Save() const
{
    const std::string xml = ToXml();
    // compressBound gives the largest size the compressed data can take, so the buffer is large
    // enough for any text. compress2 then changes size to the bytes really written, and the buffer
    // is cut to that. An empty vector means failure.
    uLongf size = compressBound(static_cast<uLong>(xml.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, reinterpret_cast<const Bytef*>(xml.data()), static_cast<uLong>(xml.size()), 9) !=
        Z_OK)
        return {};
    out.resize(size);
    return out;
}

// The size caps are applied before and during inflating. Plain XML is tried when the data is no
// complete zlib stream, and also when the inflated text is refused by ParseXml.
bool ZpSettingsDocument::Load(const uint8_t* data, size_t size, const char* rootName)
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
        // The size fits zlib's uInt because kMaxStoredSize was checked above.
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
            // Only the part of the piece that was filled is appended: with 384 bytes of room left
            // over, 16000 of the 16384 are taken.
            out.insert(out.end(), piece, piece + (sizeof(piece) - stream.avail_out));
            // Checked after each piece, so a small input that inflates enormously is stopped at
            // most one piece beyond the cap.
            if (out.size() > kMaxInflatedSize)
            {
                tooLarge = true;
                break;
            }
            // With the input used up and room left in the piece, no more output can come. A full
            // piece means output may still be waiting, so the loop goes on.
            if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
                break; // truncated stream
        }
        inflateEnd(&stream);
        // Data over the cap is refused outright, without the plain XML attempt.
        if (tooLarge)
            return false;
        if (status == Z_STREAM_END && ParseXml(reinterpret_cast<const char*>(out.data()), out.size(), rootName))
            return true;
    }
    return ParseXml(reinterpret_cast<const char*>(data), size, rootName);
}

// On success the old tree is destroyed, so a reference taken earlier from GetRoot must not be used
// after a load.
bool ZpSettingsDocument::ParseXml(const char* text, size_t size, const char* rootName)
{
    if (text == nullptr || size == 0 || size > kMaxInflatedSize)
        return false;
    auto root = std::make_unique<ZpXmlItem>();
    try
    {
        ZpMemoryStream stream;
        // The cast to int32_t cannot overflow, as the size is at most kMaxInflatedSize.
        stream.AttachBuffer(text, static_cast<int32_t>(size));
        ZpXmlLoadLimits limits;
        limits.mMaxNodes = kMaxNodes;
        limits.mMaxBytes = static_cast<int64_t>(kMaxInflatedSize);
        if (!root->LoadFromStream(stream, limits))
            return false;
    }
    catch (const ZpException&)
    {
        return false;
    }
    if (root->GetName().CompareNoCase(ZpString(rootName)) != 0)
        return false;
    // A repeated attribute keeps one value, so that the document saves and reads back the same.
    ZpXmlItem::TreeIterator it(root.get());
    // Attributes are sorted by name, so repeated ones are neighbours and comparing with the
    // previous one is enough. The index stays where it is after a removal, because the following
    // attributes have moved down.
    for (ZpXmlItem* item = root.get(); item != nullptr; item = it.Next())
        for (int32_t i = 1; i < item->GetAttributeCount();)
        {
            const ZpString name = item->GetAttributeAt(i).mName;
            if (name.CompareNoCase(item->GetAttributeAt(i - 1).mName) == 0)
                item->RemoveAttribute(name);
            else
                i++;
        }
    // A document accepted under another root name is saved as "settings" from now on.
    root->SetName("settings");
    mRoot = std::move(root);
    return true;
}
