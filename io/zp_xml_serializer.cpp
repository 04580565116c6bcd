#include "io/zp_xml_serializer.h"

ZpXmlSerializer::ZpXmlSerializer()
    : mOwned(std::make_unique<ZpXmlItem>())
    , mStoring(false)
    , mElement(mOwned.get())
{
}

ZpXmlSerializer::ZpXmlSerializer(const ZpString& name)
    : mOwned(std::make_unique<ZpXmlItem>(name))
    , mStoring(true)
    , mElement(mOwned.get())
{
}

ZpXmlSerializer::~ZpXmlSerializer() = default;
