/*
 * Moves strings and floats between memory and an XML element, in the direction the constructor
 * sets. Both constructors here keep their element in mOwned, and the methods reach it through the
 * plain pointer mElement.
 */
#include "io/zp_xml_serializer.h"

#include <cmath>

// mOwned is declared before mElement, so the item exists when its address is taken.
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

ZpString ZpXmlSerializer::ReadString(const ZpString& name) const
{
    return mElement->GetAttribute(name, ZpString());
}

void ZpXmlSerializer::SerializeFloatArray(float* values, int32_t count, const ZpString& prefix, int32_t firstIndex)
{
    for (int32_t i = 0; i < count; ++i)
    {
        // With prefix "g" and firstIndex 1, values[0] goes under "g1" and values[1] under "g2".
        const ZpString name = prefix + ZpString::FromInteger(firstIndex + i);
        if (mStoring)
        {
            mElement->SetAttributeFloat(name, values[i]);
            continue;
        }
        ZpString text;
        if (ZpXmlItem* child = mElement->FindSubItem(name))
            text = child->GetRequiredAttribute("value");
        else
            text = mElement->GetAttribute(name, ZpString());
        // A double beyond the float range would become infinite.
        const float v = static_cast<float>(text.ToDouble());
        values[i] = std::isfinite(v) ? v : 0.0f;
    }
}
