#pragma once

#include <cstdint>

#include "core/zp_object.h"
#include "core/zp_string.h"
#include "io/zp_xml_item.h"

class ZpTokenizer;

// Markup events: ProcessElement with closing 0 for an opening tag and 1 for a closing tag (an empty
// element gives both); true from either operation asks the reader to stop.
template <class Attribute, class AttributeList>
class ZpMLParser : public ZpObject
{
public:
    virtual bool ProcessElement(const ZpString& name, AttributeList& attributes, int32_t closing) = 0;
    virtual bool ProcessText(const ZpString&) { return false; }
    // A new attribute record with its name, for the list of the next element.
    virtual Attribute* NewAttribute(const ZpString& name) { return new Attribute{name, ZpString()}; }
    // With mHoldsValues set, a value without entities is handed over as characters: value becomes
    // a string over memory of the parser's own.
    virtual void HoldValue(ZpString& value, const char16_t* chars, int32_t length) { value = ZpString(chars, length); }
    // Each attribute of a tag as soon as its value is read (index from 0 within the tag), before the
    // tag ends: a parser that bounds what it keeps counts it here and may throw.
    virtual void AttributeRead(int32_t /*index*/, const Attribute& /*attribute*/) {}
    // Characters that one run of text, a quoted value or a comment may hold while it is read; 0 for
    // no bound. A longer run throws "Invalid file contents. The document is too large." (code 256).
    int32_t GetMaxRunLength() const { return mMaxRunLength; }

    bool HoldsValues() const { return mHoldsValues; }

protected:
    bool mHoldsValues = false;
    int32_t mMaxRunLength = 0;
};

using ZpMarkupParser = ZpMLParser<ZpAttribute, ZpAttributeList>;

// Reads the tokenizer's text to its end or until the parser asks to stop. True when the parser
// stopped it, or when any markup was seen. Syntax errors throw "Invalid file contents. ..." (code
// 256). An "encoding" attribute of a processing instruction switches the tokenizer's text reader
// to that codec from the next line on.
bool ZpParseMarkup(ZpMarkupParser& parser, ZpTokenizer& tokenizer);

// The six entities of the text form: & < > ' " and the line feed (#10).
class ZpXmlEntities
{
public:
    ZpXmlEntities();
    ~ZpXmlEntities();
    ZpXmlEntities(const ZpXmlEntities&) = delete;
    ZpXmlEntities& operator=(const ZpXmlEntities&) = delete;

    ZpString Escape(const ZpString& text) const;
    // Replaces "&name" and the character after it (taken to be ";") by the entity's character;
    // names match in any letter case; other references stay as they are.
    static ZpString Unescape(const ZpString& text);
    void BuildFastTable();
    void FreeFastTable();

private:
    bool mFast = false;
    uint8_t mFlags[256] = {};
};

namespace ZpLibraryInternals {

// Builds a ZpXmlItem tree from markup events. Nesting deeper than kMaxDepth levels is refused.
class ZpXMLParser : public ZpMarkupParser
{
public:
    static constexpr int32_t kMaxDepth = 1000;

    explicit ZpXMLParser(ZpXmlItem* root, const ZpXmlLoadLimits& limits = ZpXmlLoadLimits());
    bool ProcessElement(const ZpString& name, ZpAttributeList& attributes, int32_t closing) override;
    bool ProcessText(const ZpString& text) override;
    // From the root's arena: the tree frees its records at once; names and values are held strings
    // in the arena (ZpString::MakeHeld).
    ZpAttribute* NewAttribute(const ZpString& name) override;
    void HoldValue(ZpString& value, const char16_t* chars, int32_t length) override;
    // Counts the attributes of a tag against the limits while the tag is read.
    void AttributeRead(int32_t index, const ZpAttribute& attribute) override;
    // True while an element is open (the data ended inside the document).
    bool IsInsideElement() const { return mCurrent != nullptr; }

private:
    // Counts what the tree keeps and throws beyond the limits.
    void Account(int32_t nodes, int64_t bytes);
    ZpString Held(const char16_t* chars, int32_t length);
    // The arena's one held copy of a name.
    ZpString HeldName(const ZpString& name);

    ZpXmlItem* mRoot;
    ZpXmlItem* mCurrent = nullptr;
    int32_t mDepth = 0;
    ZpXmlLoadLimits mLimits;
    int32_t mNodes = 0;
    int64_t mBytes = 0;
    int64_t mTagBytes = 0; // of the attributes of the tag being read, in mBytes already
    static constexpr int32_t kNameSlots = 256;
    ZpString mNames[kNameSlots];
};

} // namespace ZpLibraryInternals
