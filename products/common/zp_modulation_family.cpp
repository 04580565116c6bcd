/*
 * Gives modulation parameters their frequency and phase texts, loads LFO shapes and keeps a rate
 * record's availability in step with tempo synchronisation. Frequencies are held as base-10
 * logarithms of hertz, so formatter and reader must convert in opposite directions. A reader is
 * matched to a record by its formatter, which therefore has to be assigned first.
 */
#include "products/common/zp_modulation_family.h"

#include "core/zp_display_text.h"
#include "gui/graphs/models/zp_signal_generator.h"
#include "io/zp_xml_item.h"
#include "products/common/zp_host_sync.h"

#include <algorithm>
#include <cmath>

namespace {

// The enabled bit of a record's second flag byte.
constexpr uint8_t kRecordEnabled = 0x04;

} // namespace

ZpString ZpLogFrequencyText(const ZpEffectParameter& /*parameter*/, double value, void*)
{
    return ZpFormatFrequencyLog(value);
}

ZpString ZpPhaseText(const ZpEffectParameter& /*parameter*/, double value, void*)
{
    return ZpFormatDegrees(value);
}

bool ZpReadLogFrequencyText(const ZpEffectParameter& /*parameter*/, const ZpString& text, double* value, void*)
{
    double hertz = 0.0;
    // The negated comparison turns away NaN as well as 0 and below, which have no finite
    // logarithm; 1000 Hz is stored as 3.
    if (!ZpParseFrequencyText(text, &hertz) || !(hertz > 0.0) || !std::isfinite(hertz))
        return false;
    *value = std::log10(hertz);
    return true;
}

bool ZpReadPhaseText(const ZpEffectParameter& /*parameter*/, const ZpString& text, double* value, void*)
{
    double turns = 0.0;
    if (!ZpParseDegreesText(text, &turns) || !std::isfinite(turns))
        return false;
    *value = turns;
    return true;
}

void ZpAddModulationTextReaders(ZpEffectParameter* records, int32_t count)
{
    for (int32_t i = 0; records != nullptr && i < count; ++i)
    {
        ZpEffectParameter& r = records[i];
        if (r.mKind != kZpParameterReal || r.mTextToValue != nullptr)
            continue;
        if (r.mValueToText == &ZpLogFrequencyText)
            r.mTextToValue = &ZpReadLogFrequencyText;
        else if (r.mValueToText == &ZpPhaseText)
            r.mTextToValue = &ZpReadPhaseText;
    }
}

void ZpLoadModulationShape(ZpSignalGenerator& generator, ZpXmlItem& item, const ZpString& subItem,
                           const ZpString& attribute)
{
    if (ZpXmlItem* shape = item.FindSubItem(subItem))
    {
        generator.Load(shape);
        return;
    }
    // Without the sub-item the depth is cleared, so none is left over from the previous shape. A
    // missing or non-finite position keeps the present value, and 17 becomes 15.
    generator.EnvelopeDepth = 0.0;
    if (item.HasAttribute(attribute))
    {
        const double position = item.GetFoundAttribute().ToDouble();
        if (std::isfinite(position))
            generator.value = std::clamp(position, 0.0, 15.0);
    }
    generator.Update();
}

void ZpUpdateSyncedRate(ZpAudioEffectPlugin& plugin, ZpAudioPluginHostSync& sync, ZpEffectParameter& rate)
{
    sync.UpdateRate();
    // The GUI thread reads the flags meanwhile for the rate's texts (relaxed values).
    const uint8_t before = rate.mMoreFlags;
    // The rate is enabled only while synchronisation is off: switching it on takes flags of 0x07
    // to 0x03.
    const uint8_t after = static_cast<uint8_t>(sync.IsEnabled() ? before & ~kRecordEnabled : before | kRecordEnabled);
    // Repeated updates without a change of the switch stop here and do not call the host.
    if (after == before)
        return;
    rate.mMoreFlags = after;
    plugin.CallHost(2, nullptr);
}
