/*
 * Prepares four consecutive records for tempo synchronisation and saves or loads an LFO shape,
 * with support for the attributes of older documents.
 */
#include "products/common/zp_lfo_effect.h"

#include "io/zp_xml_item.h"

void ZpSetupSyncRecords(ZpAudioPluginHostSync& sync, ZpEffectParameter* first)
{
    sync.SetupParameters(first, first + 1, first + 2, first + 3, ZpString(), false);
    // These three flag bytes are replaced outright, whereas the switch keeps the flags it has and
    // gains only the update bit.
    for (int32_t k = 1; k < 4; k++)
        first[k].mFlags = kZpParameterExposed | kZpParameterRandom | kZpParameterCallsUpdate;
    first[0].mFlags = static_cast<uint8_t>(first[0].mFlags | kZpParameterCallsUpdate);
}

bool ZpStoreLfoShape(ZpSignalGenerator& generator, ZpAudioPluginHostSync& sync, const ZpPlugin::StoreContext& context,
                     const ZpString& attribute)
{
    if (context.mItem == nullptr)
        return false;
    if (context.mStore)
    {
        generator.Store(context.mItem->GetOrAddSubItem("shape"));
        return false;
    }
    ZpLoadModulationShape(generator, *context.mItem, "shape", attribute);
    sync.LoadLegacyLength(context.mItem);
    return true;
}
