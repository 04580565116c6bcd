// Parameter records in the settings document. The records are written and read once the XML
// layer is available to the framework; until then both operations leave the item alone.
#include "plugin/framework/zp_plugin_contract.h"

bool ZpPlugin::StoreParameters(ZpXmlItem* item)
{
    StoreAdditional({true, item});
    return false;
}

bool ZpPlugin::LoadParameters(ZpXmlItem* item)
{
    {
        ZpLockGuard guard(mLockReference, -1);
        StoreAdditional({false, item});
    }
    SettingsLoaded();
    Update();
    ResetSmoothing();
    return false;
}
