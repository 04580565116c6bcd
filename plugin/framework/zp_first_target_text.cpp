/*
 * Gives a record text callbacks that carry no units of their own: both fetch the owner from the
 * record's callback data and pass the request to the plug-in parameter that the owner's first
 * target moves at that moment. Binding has to come first, since display and parsing find the owner
 * through the record alone.
 */
#include "plugin/framework/zp_first_target_text.h"

#include "plugin/framework/zp_audio_plugin.h"
#include "plugin/framework/zp_plugin_contract.h"

namespace {

const ZpFirstTargetOwner* OwnerOf(const ZpEffectParameter& record)
{
    // Valid only while mCallbackData holds a ZpFirstTargetOwner pointer, as ZpBindFirstTargetText
    // stores it; the cast checks nothing.
    return static_cast<const ZpFirstTargetOwner*>(record.mCallbackData);
}

ZpString DisplayText(const ZpEffectParameter& record, double value, void*)
{
    const ZpFirstTargetOwner* owner = OwnerOf(record);
    return owner != nullptr ? ZpGetFirstTargetValueName(*owner, value) : ZpString();
}

bool ParseText(const ZpEffectParameter& record, const ZpString& text, double* value, void*)
{
    const ZpFirstTargetOwner* owner = OwnerOf(record);
    ZpAudioPlugin* plugin = owner != nullptr ? owner->GetFirstTargetPlugin() : nullptr;
    *value = plugin != nullptr ? plugin->ParseParameterValueName(owner->GetFirstTargetParameter(), text) : 0.0;
    // True even without an owner or plug-in, so the value is then 0.0 rather than left unchanged.
    return true;
}

} // namespace

ZpString ZpGetFirstTargetValueName(const ZpFirstTargetOwner& owner, double value)
{
    ZpAudioPlugin* plugin = owner.GetFirstTargetPlugin();
    return plugin != nullptr ? plugin->GetParameterValueNameFrom01(owner.GetFirstTargetParameter(), value) : ZpString();
}

ZpString ZpFirstTargetValueText(ZpEffectParameter& record, const ZpString& typed)
{
    if (typed.IsEmpty())
        return DisplayText(record, record.mReal.mValue, nullptr);
    double value = 0.0;
    ParseText(record, typed, &value, nullptr);
    record.mReal.mValue = value;
    return ZpString();
}

void ZpBindFirstTargetText(ZpEffectParameter& record, ZpFirstTargetOwner* owner)
{
    // A record that carries them already is left unwritten: host texts may read it meanwhile.
    if (ZpHasFirstTargetText(record) && record.mCallbackData == owner)
        return;
    record.mCallbackData = owner;
    record.mValueToText = &DisplayText;
    record.mTextToValue = &ParseText;
}

// Compares callback addresses, not the owner, so ZpBindFirstTargetText tests mCallbackData
// separately and rewrites a record bound to another owner.
bool ZpHasFirstTargetText(const ZpEffectParameter& record)
{
    return record.mValueToText == &DisplayText && record.mTextToValue == &ParseText;
}
