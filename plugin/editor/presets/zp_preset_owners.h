#pragma once
// What a preset holds for each kind of owner, as far as it needs no control: the plug-in's whole
// state, colour texts, the envelope graph's ranges, step sequences and style colours.

#include "core/zp_string.h"
#include "graphics/zp_color.h"
#include "io/zp_xml_item.h"
#include "plugin/editor/presets/zp_preset_document.h"

#include <array>
#include <cstdint>

class ZpAudioEffectPluginToAudioPluginAdapter;

// The plug-in as preset owner: a named preset holding the plug-in state's keys as attributes.
class ZpPluginPresetOwner : public ZpPresetOwner
{
public:
    ZpPluginPresetOwner(ZpAudioEffectPluginToAudioPluginAdapter& plugin, ZpPresetPrompts& prompts)
        : mPlugin(plugin)
        , mPrompts(prompts)
    {
    }
    bool SaveNewPreset(ZpXmlItem& element, int32_t index, bool named) override;
    bool LoadPresetElement(ZpXmlItem& element) override;

private:
    ZpAudioEffectPluginToAudioPluginAdapter& mPlugin;
    ZpPresetPrompts& mPrompts;
};

// The row caption of a preset listed by name: false (not listed) without "name"; an empty name
// shows as "Unnamed preset".
bool ZpShowPresetName(const ZpXmlItem& element, ZpString& caption);

// Colour text: exactly 8 hexadecimal digits are RRGGBBAA, any other length RRGGBB with alpha 255,
// an empty text opaque black. Written always with 8 digits.
ZpColor ZpPresetColorFromText(const ZpString& text);
ZpString ZpPresetColorToText(ZpColor color);

// The X and Y ranges of an envelope graph ("minx", "maxx", "miny", "maxy").
struct ZpEnvelopePresetRanges
{
    double mMinX = 0;
    double mMaxX = 1;
    double mMinY = 0;
    double mMaxY = 1;
};
// Writes the ranges with 12 digits of precision.
void ZpStoreEnvelopeRanges(ZpXmlItem& element, const ZpEnvelopePresetRanges& ranges);
// Whether a preset belongs to a graph of these ranges: every bound read back (a missing one as the
// graph's bound written with 6 decimals) equals the graph's within a relative 1e-9.
bool ZpEnvelopeRangesMatch(const ZpXmlItem& element, const ZpEnvelopePresetRanges& ranges);

// A step sequence: "Count" and always all 32 values "Item0" .. "Item31" (6 digits of precision).
struct ZpStepSequencePreset
{
    int32_t mCount = 16;
    std::array<float, 32> mValues{};
};
void ZpStoreStepSequence(ZpXmlItem& element, const ZpStepSequencePreset& sequence);
void ZpLoadStepSequence(const ZpXmlItem& element, ZpStepSequencePreset& sequence);

// Style colours "value0" .. "value3": stored as 8 digits; loaded with the current colour as the
// default of a missing key.
void ZpStoreStyleColors(ZpXmlItem& element, const std::array<ZpColor, 4>& colors);
void ZpLoadStyleColors(const ZpXmlItem& element, std::array<ZpColor, 4>& colors);
