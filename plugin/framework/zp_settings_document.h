#pragma once
// The plug-in state as the "settings" element: its attributes (sorted by name, so the same state
// always gives the same bytes) and the product's sub-elements as compact XML text, kept as they
// are; written as compact "utf-8" XML compressed by zlib at level 9 and read back compressed or
// plain. A document without sub-elements is the empty element.

#include "core/zp_string.h"

#include <cstdint>
#include <string>
#include <vector>

class ZpSettingsDocument
{
public:
    static constexpr size_t kMaxStoredSize = 16 * 1024 * 1024;   // raw bytes accepted from a host
    static constexpr size_t kMaxInflatedSize = 64 * 1024 * 1024; // document bytes after inflating

    void SetText(const char* name, const ZpString& value);
    void SetInteger(const char* name, int64_t value);
    // Twelve decimals.
    void SetReal(const char* name, double value);
    void Remove(const char* name);
    bool Has(const char* name) const;
    ZpString GetText(const char* name, const ZpString& fallback = ZpString()) const;
    // Missing, unparsable or out-of-range text gives the fallback.
    int64_t GetInteger(const char* name, int64_t fallback, int64_t minimum = INT64_MIN,
                       int64_t maximum = INT64_MAX) const;
    // Missing or non-finite gives the fallback.
    double GetReal(const char* name, double fallback) const;
    int32_t GetCount() const { return static_cast<int32_t>(mAttributes.size()); }
    // Attribute i (0 .. count - 1) in name order.
    ZpString GetNameAt(int32_t index) const
    {
        return ZpString::FromUTF8(mAttributes[static_cast<size_t>(index)].mName);
    }
    ZpString GetValueAt(int32_t index) const
    {
        return ZpString::FromUTF8(mAttributes[static_cast<size_t>(index)].mValue);
    }
    void Clear()
    {
        mAttributes.clear();
        mContent.clear();
    }
    // The sub-elements as compact UTF-8 XML (empty: none). Reading keeps what stands between the
    // root's start tag and its end tag; the owner parses it.
    void SetContent(std::string content) { mContent = std::move(content); }
    const std::string& GetContent() const { return mContent; }

    // The compact XML text.
    std::string ToXml() const;
    // The zlib stream of ToXml at level 9.
    std::vector<uint8_t> Save() const;
    // zlib first, plain XML when that fails; false (and the document unchanged) when neither gives
    // a "settings" element or the data exceeds the caps.
    bool Load(const uint8_t* data, size_t size);
    bool ParseXml(const char* text, size_t size);

private:
    struct Attribute
    {
        std::string mName;
        std::string mValue; // UTF-8
    };
    std::vector<Attribute> mAttributes; // sorted by name
    std::string mContent;
    const Attribute* Find(const char* name) const;
};
