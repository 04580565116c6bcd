#include "core/zp_net_startup.h"

bool ZpEnsureSockets()
{
    // Sockets need no start-up here.
    return true;
}
