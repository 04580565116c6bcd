#include "setup/engine/zp_registry_key.h"

ZpRegistryKey::~ZpRegistryKey()
{
    Close();
}
