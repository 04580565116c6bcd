/*
 * Turns parameter values into display text and typed text back into values, by rules that depend
 * on the kind of record. ZpMakeRecordAdapter picks the class from the record's kind, and the
 * overrides here replace the behaviour of the common base. For real and integer records the text
 * comes from the record's callback, then its display pattern, then a default format. The Parse
 * overrides deal with what is special to their kind and leave ordinary numbers to the base Parse.
 */
#include "plugin/framework/zp_record_adapters.h"

#include "core/zp_formatter.h"
#include "plugin/framework/zp_plugin_parameters.h"

#include <cmath>

namespace {

// The value-to-text callback or the display pattern; false when the record has neither.
bool OwnText(const ZpEffectParameter& r, double v, bool integer, ZpString* text)
{
    // The callback wins even when the record has a display pattern as well.
    if (r.mValueToText != nullptr)
    {
        *text = r.mValueToText(r, v, r.mCallbackData);
        return true;
    }
    if (r.mDisplayPattern.IsEmpty())
        return false;
    ZpFormatter formatter(r.mDisplayPattern);
    if (integer)
        formatter.AddInteger(static_cast<int64_t>(v));
    else
        formatter.AddReal(v);
    *text = formatter.GetText();
    return true;
}

} // namespace

// An index without a record counts as not ramped.
bool ZpFloatRecordAdapter::IsInterpolated(int32_t index)
{
    const ZpEffectParameter* r = Record(index);
    return r != nullptr && (r->mFlags & kZpParameterTransitions) != 0;
}

bool ZpIntegerRecordAdapter::IsInterpolated(int32_t index)
{
    const ZpEffectParameter* r = Record(index);
    return r != nullptr && (r->mFlags & kZpParameterTransitions) != 0;
}

ZpString ZpFloatRecordAdapter::TextOf(const ZpEffectParameter& r, double v) const
{
    ZpString text;
    return OwnText(r, v, false, &text) ? text : ZpString::FromDouble(v, 6);
}

ZpString ZpIntegerRecordAdapter::TextOf(const ZpEffectParameter& r, double v) const
{
    ZpString text;
    // The cast drops the fraction toward zero, so 3.7 shows as "3" and -3.7 as "-3", the same
    // rounding Parse applies to typed text.
    return OwnText(r, v, true, &text) ? text : ZpString::FromInteger(static_cast<int64_t>(v));
}

bool ZpIntegerRecordAdapter::Parse(const ZpEffectParameter& r, const ZpString& text, double* value) const
{
    if (!ZpRecordAdapterBase::Parse(r, text, value))
        return false;
    // "3.7" is 3, as the integer's own text would read.
    *value = std::trunc(*value);
    return true;
}

// The callback comes first, and a display pattern is not consulted for this kind. With three
// items, 2.9 becomes index 2 and shows the last name, while 3.0 lies outside the list and gives an
// empty text.
ZpString ZpEnumerationRecordAdapter::TextOf(const ZpEffectParameter& r, double v) const
{
    if (r.mValueToText != nullptr)
        return r.mValueToText(r, v, r.mCallbackData);
    const int32_t i = static_cast<int32_t>(v);
    if (r.mEnumeration.mItems != nullptr && i >= 0 && i < r.mEnumeration.mCount)
        return ZpString::FromText(r.mEnumeration.mItems[i]);
    return ZpString();
}

// Names are tried before numbers, so an item called "2" is found by its name even if it stands
// elsewhere in the list. Of equal names the first wins. The result is true on each path.
bool ZpEnumerationRecordAdapter::Parse(const ZpEffectParameter& r, const ZpString& text, double* value) const
{
    if (r.mEnumeration.mItems != nullptr)
        for (int32_t i = 0; i < r.mEnumeration.mCount; i++)
            if (ZpString::FromText(r.mEnumeration.mItems[i]).CompareNoCase(text) == 0)
            {
                *value = i;
                return true;
            }
    // An item's number; a name that matches no item selects the first.
    if (!ZpRecordAdapterBase::Parse(r, text, value))
        *value = 0.0;
    return true;
}

ZpString ZpBooleanRecordAdapter::TextOf(const ZpEffectParameter&, double v) const
{
    // Exactly 0.5 still reads as "Off".
    return v > 0.5 ? ZpString("On") : ZpString("Off");
}

bool ZpBooleanRecordAdapter::Parse(const ZpEffectParameter& r, const ZpString& text, double* value) const
{
    const bool on = text.CompareNoCase(ZpString("On")) == 0;
    if (on || text.CompareNoCase(ZpString("Off")) == 0)
    {
        *value = on ? 1.0 : 0.0;
        return true;
    }
    // Other text is left to the base, so a typed number is still possible and the call can fail.
    return ZpRecordAdapterBase::Parse(r, text, value);
}

// The section's own row is refreshed before the rows are laid out again. Without a panel nothing
// happens.
void ZpSectionRecordAdapter::UpdateEditor()
{
    if (ZpPluginParameters* panel = Panel())
    {
        panel->UpdateParameterControl(mRecord);
        panel->Relayout();
    }
}

// The adapter is created with new and not kept here, so the caller must take it over and must
// expect null.
ZpRecordAdapterBase* ZpMakeRecordAdapter(ZpAudioEffectPluginToAudioPluginAdapter* owner,
                                         const ZpEffectParameter& record, int32_t index)
{
    switch (record.mKind)
    {
    case kZpParameterReal:
        return new ZpFloatRecordAdapter(owner, index);
    case kZpParameterInteger:
        return new ZpIntegerRecordAdapter(owner, index);
    case kZpParameterEnumeration:
        return new ZpEnumerationRecordAdapter(owner, index);
    case kZpParameterBoolean:
        return new ZpBooleanRecordAdapter(owner, index);
    case kZpParameterSection:
        return record.mSection.mSwitch != nullptr ? new ZpSectionRecordAdapter(owner, index) : nullptr;
    default:
        return nullptr;
    }
}
