#pragma once
// Number attributes of the curve models: a double or integer is written only when non-zero
// (|value| >= 1e-50) and removed otherwise; loading reads a missing attribute, and a text that gives
// no finite number, as the given default.

#include "io/zp_xml_item.h"

#include <cmath>

namespace ZpCurveXml {

inline void StoreDouble(ZpXmlItem* item, const ZpString& name, double value)
{
    if (std::abs(value) >= 1e-50)
        item->SetAttributeDouble(name, value);
    else
        item->RemoveAttribute(name);
}

inline double LoadDouble(ZpXmlItem* item, const ZpString& name, double defaultValue)
{
    if (!item->HasAttribute(name))
        return defaultValue;
    const double v = item->GetFoundAttribute().ToDouble();
    return std::isfinite(v) ? v : defaultValue;
}

inline double Clamp(double v, double low, double high)
{
    return v < low ? low : (v > high ? high : v);
}

// The integer 1 when set, removed when clear; loading: any non-zero integer sets it.
inline void StoreFlag(ZpXmlItem* item, const ZpString& name, bool value)
{
    if (value)
        item->SetAttributeInt(name, 1);
    else
        item->RemoveAttribute(name);
}

inline bool LoadFlag(ZpXmlItem* item, const ZpString& name)
{
    return item->HasAttribute(name) && item->GetFoundAttribute().ToInteger() != 0;
}

} // namespace ZpCurveXml
