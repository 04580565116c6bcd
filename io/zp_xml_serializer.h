#pragma once
// The pair {storing flag, element} that the storage operations of the library take: they write into
// the element when the flag is set and read from it otherwise.

#include "core/zp_string.h"
#include "io/zp_xml_item.h"

#include <memory>

class ZpXmlSerializer
{
public:
    // Over an element of the caller's (not owned).
    ZpXmlSerializer(bool storing, ZpXmlItem* element)
        : mStoring(storing)
        , mElement(element)
    {
    }
    // Loading over a new empty element (no name, text, sub-elements or attributes), owned.
    ZpXmlSerializer();
    // Storing into a new element named name, owned.
    explicit ZpXmlSerializer(const ZpString& name);
    ZpXmlSerializer(const ZpXmlSerializer&) = delete;
    ZpXmlSerializer& operator=(const ZpXmlSerializer&) = delete;
    ~ZpXmlSerializer();

    bool IsStoring() const { return mStoring; }
    ZpXmlItem* GetElement() const { return mElement; }

private:
    std::unique_ptr<ZpXmlItem> mOwned;
    bool mStoring;
    ZpXmlItem* mElement;
};
