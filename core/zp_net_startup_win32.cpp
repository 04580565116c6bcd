#include "core/zp_net_startup.h"

#include "core/zp_platform_win32.h"

#include <winsock2.h>

bool ZpEnsureSockets()
{
    // A function-local static without destructor work: started once, exactly when first needed.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}
