/*
 * Translates between preset elements and what their owners hold. ZpPluginPresetOwner moves the
 * plug-in state through a scratch ZpSettingsDocument in both directions, which keeps the preset's
 * own keys apart from the plug-in's. The free functions write colours, envelope ranges and step
 * sequences as plain attributes; the two that load step sequences and style colours leave the
 * caller's value in place where a key is missing.
 */
#include "plugin/editor/presets/zp_preset_owners.h"

#include "core/zp_translation.h"
#include "io/zp_xml_item.h"
#include "plugin/framework/zp_effect_adapter.h"
#include "plugin/framework/zp_settings_document.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

// Keys that describe the preset and not the plug-in state. Both directions skip them, so saving
// cannot overwrite the preset's name with a state key and loading does not hand the name to the
// plug-in.
bool IsOwnKey(const ZpString& name)
{
    return name.CompareNoCase("name") == 0 || name.CompareNoCase("compressed") == 0 ||
           name.CompareNoCase("ExchangeIndex") == 0;
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return 0;
}

// Reads the pair of digits at the given position. A pair that runs past the end counts as 0, so
// "FF80" gives red 255, green 128 and blue 0.
uint8_t Byte(const ZpString& text, int32_t at)
{
    if (at + 1 >= text.GetLength())
        return 0;
    return uint8_t(HexDigit(text[at]) * 16 + HexDigit(text[at + 1]));
}

// For bounds near 1 a difference of 5e-10 still passes and 5e-9 does not; the added 1e-12 matters
// when both are close to 0, where the relative part shrinks to nothing.
bool SameBound(double stored, double current)
{
    // Relative, with a floor of the twelfth decimal that the bounds are written with.
    return std::abs(stored - current) <= 1e-9 * std::max(std::abs(stored), std::abs(current)) + 1e-12;
}

} // namespace

bool ZpPluginPresetOwner::SaveNewPreset(ZpXmlItem& element, int32_t index, bool named)
{
    if (!ZpCreateNamedPreset(element, index, named, mPrompts))
        return false;
    // What the active-preset slots hold: parameters, controllers and multi-parameters, not the
    // channel mode, bypass, block size, upsampling or the slots themselves.
    ZpSettingsDocument state;
    // True writes the plug-in's state into the document; LoadPresetElement passes false to the
    // same call to read it back.
    mPlugin.StoreSettings(true, &state.GetRoot());
    for (int32_t i = 0; i < state.GetCount(); ++i)
        if (!IsOwnKey(state.GetNameAt(i)))
            element.SetAttribute(state.GetNameAt(i), state.GetValueAt(i));
    // The controllers, multi-parameters and other elements of the state go with it.
    element.RemoveAllSubItems();
    for (int32_t i = 0; i < state.GetRoot().GetSubItemCount(); ++i)
    {
        const ZpXmlItem& child = *state.GetRoot().GetSubItem(i);
        element.AddSubItem(child.GetName())->CopyFrom(child);
    }
    return true;
}

bool ZpPluginPresetOwner::LoadPresetElement(ZpXmlItem& element)
{
    // The plug-in gets a copy without the preset's own keys, and the preset element stays
    // unchanged.
    ZpSettingsDocument state;
    for (int32_t i = 0; i < element.GetAttributeCount(); ++i)
    {
        const ZpAttribute& attribute = element.GetAttributeAt(i);
        if (!IsOwnKey(attribute.mName))
            state.SetText(attribute.mName.ToUTF8String().c_str(), attribute.mValue);
    }
    for (int32_t i = 0; i < element.GetSubItemCount(); ++i)
    {
        const ZpXmlItem& child = *element.GetSubItem(i);
        state.GetRoot().AddSubItem(child.GetName())->CopyFrom(child);
    }
    mPlugin.StoreSettings(false, &state.GetRoot());
    return true;
}

bool ZpShowPresetName(const ZpXmlItem& element, ZpString& caption)
{
    // The attributes are searched first because GetAttribute with an empty default cannot tell a
    // missing name from an empty one, and only the missing one keeps the preset off the list.
    bool named = false;
    for (int32_t i = 0; i < element.GetAttributeCount() && !named; ++i)
        named = element.GetAttributeAt(i).mName.CompareNoCase("name") == 0;
    if (!named)
        return false;
    caption = element.GetAttribute("name", ZpString());
    if (caption.IsEmpty())
        caption = ZpTranslate("Unnamed preset");
    return true;
}

ZpColor ZpPresetColorFromText(const ZpString& text)
{
    if (text.IsEmpty())
        return ZpColor(0, 0, 0, 255);
    const uint8_t alpha = text.GetLength() == 8 ? Byte(text, 6) : uint8_t(255);
    // Red is the third argument: "FF800080" gives red 255, green 128, blue 0 and alpha 128.
    return ZpColor(Byte(text, 4), Byte(text, 2), Byte(text, 0), alpha);
}

ZpString ZpPresetColorToText(ZpColor color)
{
    const uint32_t rgba = uint32_t(color.r) << 24 | uint32_t(color.g) << 16 | uint32_t(color.b) << 8 | color.a;
    // The padding to 8 digits keeps each channel in its place: without it a colour with red 0
    // would lose its leading digits and be read back shifted.
    return ZpString::FromUnsigned(rgba, 16, 8, u'0');
}

void ZpStoreEnvelopeRanges(ZpXmlItem& element, const ZpEnvelopePresetRanges& ranges)
{
    element.SetAttributeDouble("minx", ranges.mMinX);
    element.SetAttributeDouble("maxx", ranges.mMaxX);
    element.SetAttributeDouble("miny", ranges.mMinY);
    element.SetAttributeDouble("maxy", ranges.mMaxY);
}

bool ZpEnvelopeRangesMatch(const ZpXmlItem& element, const ZpEnvelopePresetRanges& ranges)
{
    const std::pair<const char*, double> bounds[] = {
        {"minx", ranges.mMinX}, {"maxx", ranges.mMaxX}, {"miny", ranges.mMinY}, {"maxy", ranges.mMaxY}};
    for (const auto& [name, current] : bounds)
    {
        const double stored = element.GetAttribute(name, ZpString::FromDouble(current, 6)).ToDouble();
        if (!SameBound(stored, current))
            return false;
    }
    return true;
}

void ZpStoreStepSequence(ZpXmlItem& element, const ZpStepSequencePreset& sequence)
{
    element.SetAttributeInt("Count", sequence.mCount);
    // All 32 values are written even when mCount is smaller, so the steps beyond the count come
    // back when it is raised again.
    for (int32_t i = 0; i < 32; ++i)
        element.SetAttributeFloat(ZpString("Item").Concat(ZpString::FromInteger(i)), sequence.mValues[size_t(i)]);
}

void ZpLoadStepSequence(const ZpXmlItem& element, ZpStepSequencePreset& sequence)
{
    const ZpString count = element.GetAttribute("Count", ZpString());
    // The limits keep the count within mValues: a stored 100 becomes 32 and a stored 0 becomes 1.
    if (!count.IsEmpty())
        sequence.mCount = int32_t(std::clamp<int64_t>(count.ToInteger(), 1, 32));
    for (int32_t i = 0; i < 32; ++i)
    {
        const ZpString value = element.GetAttribute(ZpString("Item").Concat(ZpString::FromInteger(i)), ZpString());
        if (!value.IsEmpty())
            sequence.mValues[size_t(i)] = float(value.ToDouble());
    }
}

void ZpStoreStyleColors(ZpXmlItem& element, const std::array<ZpColor, 4>& colors)
{
    for (int32_t i = 0; i < 4; ++i)
        element.SetAttribute(ZpString("value").Concat(ZpString::FromInteger(i)), ZpPresetColorToText(colors[size_t(i)]));
}

void ZpLoadStyleColors(const ZpXmlItem& element, std::array<ZpColor, 4>& colors)
{
    for (int32_t i = 0; i < 4; ++i)
    {
        const ZpString key = ZpString("value").Concat(ZpString::FromInteger(i));
        // The default goes through text and back without loss, as each channel takes exactly two
        // digits.
        colors[size_t(i)] = ZpPresetColorFromText(element.GetAttribute(key, ZpPresetColorToText(colors[size_t(i)])));
    }
}
