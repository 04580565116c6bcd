// Parameter records in the settings document: one attribute "parameter" + key per record.
#include "plugin/framework/zp_plugin_contract.h"

#include "io/zp_xml_item.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Keys must be unique within a description, since records with the same attribute name overwrite
// each other. The key "Mode" gives "parameterMode", and an enumeration is stored as
// "parameterModeEnum".
ZpString AttributeName(const ZpEffectParameter& record, const char* suffix = nullptr)
{
    ZpString name = "parameter";
    name.Append(record.mKey);
    if (suffix != nullptr)
        name.AppendText(suffix);
    return name;
}

} // namespace

bool ZpPlugin::StoreParameters(ZpXmlItem* item)
{
    if (item == nullptr)
        return false;
    const int32_t count = mDescription.mRecords != nullptr ? mDescription.mRecordCount : 0;
    for (int32_t i = 0; i < count; i++)
    {
        const ZpEffectParameter& r = mDescription.mRecords[i];
        const ZpString name = AttributeName(r);
        switch (r.mKind)
        {
        case kZpParameterReal:
            item->SetAttributeDouble(name, std::isfinite(r.mReal.mValue) ? r.mReal.mValue : r.mReal.mDefault);
            break;
        case kZpParameterInteger:
            item->SetAttributeInt(name, r.mInteger.mValue);
            break;
        case kZpParameterEnumeration:
        {
            // The item's text is stored, not its index, so the settings still fit after the items
            // are reordered. The index is checked first because it is used to reach into mItems.
            const int32_t v = r.mEnumeration.mValue;
            const bool valid = r.mEnumeration.mItems != nullptr && v >= 0 && v < r.mEnumeration.mCount;
            item->SetAttribute(AttributeName(r, "Enum"),
                               valid ? ZpString::FromText(r.mEnumeration.mItems[v]) : ZpString());
            break;
        }
        case kZpParameterBoolean:
            item->SetAttributeInt(name, r.mBoolean.mValue);
            break;
        case kZpParameterSection:
            if (r.mSection.mSwitch != nullptr)
                item->SetAttributeInt(name, std::atomic_ref<uint8_t>(*r.mSection.mSwitch).load(std::memory_order_relaxed));
            break;
        case kZpParameterText:
            item->SetAttribute(name, r.mTextValue);
            break;
        default:
            break;
        }
    }
    StoreAdditional({true, item});
    return false;
}

// A value missing from the document is set to its default instead of keeping its current state, so
// loading replaces the parameters and does not merge into them.
bool ZpPlugin::LoadParameters(ZpXmlItem* item)
{
    if (item == nullptr)
        return false;
    const int32_t count = mDescription.mRecords != nullptr ? mDescription.mRecordCount : 0;
    for (int32_t i = 0; i < count; i++)
    {
        ZpEffectParameter& r = mDescription.mRecords[i];
        const ZpString name = AttributeName(r);
        switch (r.mKind)
        {
        case kZpParameterReal:
        {
            const ZpString fallback = ZpString::FromDouble(r.mReal.mDefault, 6);
            double value = item->GetAttribute(name, fallback).ToDouble();
            if (!std::isfinite(value))
                value = fallback.ToDouble(); // a non-finite number loads as the default
            // std::clamp needs its bounds in order, so they are sorted for a record whose minimum
            // lies above its maximum: with limits 10 and -10, a stored 25 loads as 10. NaN has to
            // be gone by now, as clamp would let it through.
            r.mReal.mValue = std::clamp(value, std::min(r.mReal.mMinimum, r.mReal.mMaximum),
                                        std::max(r.mReal.mMinimum, r.mReal.mMaximum));
            break;
        }
        case kZpParameterInteger:
        {
            const int64_t value = item->GetAttribute(name, ZpString::FromInteger(r.mInteger.mDefault)).ToInteger(10);
            // Clamped in 64 bits and narrowed afterwards: with a maximum of 100, a stored
            // 3000000000 loads as 100, while narrowing first would make it negative.
            r.mInteger.mValue =
                static_cast<int32_t>(std::clamp<int64_t>(value, std::min(r.mInteger.mMinimum, r.mInteger.mMaximum),
                                                         std::max(r.mInteger.mMinimum, r.mInteger.mMaximum)));
            break;
        }
        case kZpParameterEnumeration:
        {
            const ZpString enumName = AttributeName(r, "Enum");
            const int32_t items = r.mEnumeration.mItems != nullptr ? r.mEnumeration.mCount : 0;
            if (item->HasAttribute(enumName))
            {
                // Refers to the attribute HasAttribute has just found, so no other lookup on the
                // item may come between the two.
                const ZpString text = item->GetFoundAttribute();
                r.mEnumeration.mLoadedByName = 1;
                // Stays in force when no item has the stored name. Case is ignored and the first
                // match wins; mLoadedByName is 1 either way.
                r.mEnumeration.mValue = r.mEnumeration.mDefault;
                for (int32_t k = 0; k < items; k++)
                    if (ZpString::FromText(r.mEnumeration.mItems[k]).CompareNoCase(text) == 0)
                    {
                        r.mEnumeration.mValue = k;
                        break;
                    }
            }
            else
            {
                r.mEnumeration.mLoadedByName = 0;
                const int64_t value =
                    item->GetAttribute(name, ZpString::FromInteger(r.mEnumeration.mDefault)).ToInteger(10);
                // Without a stored name the plain attribute counts as an index: with 4 items, 9
                // loads as 3. The inner max keeps the upper bound at 0 for an empty list, where -1
                // would put the bounds out of order.
                r.mEnumeration.mValue = static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::max(items - 1, 0)));
            }
            break;
        }
        case kZpParameterBoolean:
            r.mBoolean.mValue = static_cast<uint8_t>(
                item->GetAttribute(name, ZpString::FromInteger(r.mBoolean.mDefault)).ToInteger(10) & 0xFF);
            break;
        case kZpParameterSection:
            if (r.mSection.mSwitch != nullptr)
                *r.mSection.mSwitch = static_cast<uint8_t>(
                    item->GetAttribute(name, ZpString::FromInteger(r.mSection.mSwitchDefault)).ToInteger(10) & 0xFF);
            break;
        case kZpParameterText:
            r.mTextValue = item->GetAttribute(name, r.mTextDefault);
            break;
        default:
            break;
        }
    }
    {
        ZpLockGuard guard(mLockReference, -1);
        StoreAdditional({false, item});
    }
    // By now the records and the additional data are both loaded, and the lock has been released
    // at the end of the block above. ResetSmoothing comes last, after Update has worked with the
    // new values.
    SettingsLoaded();
    Update();
    ResetSmoothing();
    return false;
}
