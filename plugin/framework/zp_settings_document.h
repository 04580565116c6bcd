#pragma once
// The plug-in state as the "settings" element and its sub-elements, written as compact "utf-8" XML
// compressed by zlib at level 9 and read back compressed or plain. Attributes are kept sorted by
// name (ZpXmlItem), so the same state always gives the same bytes.

#include "core/zp_string.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZpXmlItem;

class ZpSettingsDocument
{
public:
    static constexpr size_t kMaxStoredSize = 16 * 1024 * 1024;   // raw bytes accepted from a host
    static constexpr size_t kMaxInflatedSize = 64 * 1024 * 1024; // document bytes after inflating
    static constexpr int32_t kMaxNodes = 200000;                 // elements, attributes and texts

    ZpSettingsDocument();
    ~ZpSettingsDocument();
    ZpSettingsDocument(const ZpSettingsDocument&) = delete;
    ZpSettingsDocument& operator=(const ZpSettingsDocument&) = delete;

    // The "settings" element.
    ZpXmlItem& GetRoot() const { return *mRoot; }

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
    // Attributes of the root, in name order.
    int32_t GetCount() const;
    ZpString GetNameAt(int32_t index) const;
    ZpString GetValueAt(int32_t index) const;
    // Removes attributes and sub-elements.
    void Clear();

    // The compact XML text.
    std::string ToXml() const;
    // The zlib stream of ToXml at level 9.
    std::vector<uint8_t> Save() const;
    // zlib first, plain XML when that fails; false (and the document unchanged) when neither gives
    // a "settings" element or the data exceeds the caps.
    // rootName: the name the document's root must have (ignoring case); it is renamed "settings".
    bool Load(const uint8_t* data, size_t size, const char* rootName = "settings");
    bool ParseXml(const char* text, size_t size, const char* rootName = "settings");

    // Number readers for any element of the document, with the same rules as above.
    static int64_t ReadInteger(const ZpXmlItem& item, const char* name, int64_t fallback,
                               int64_t minimum = INT64_MIN, int64_t maximum = INT64_MAX);
    // Missing or non-finite gives the fallback; a finite value outside minimum .. maximum is
    // clamped to them.
    static double ReadReal(const ZpXmlItem& item, const char* name, double fallback, double minimum = -1e300,
                           double maximum = 1e300);

private:
    std::unique_ptr<ZpXmlItem> mRoot;
};
