// zp_host: loads a plug-in through its VST 2 or VST 3 entry and drives it as a DAW would.
#include "host/zp_host_options.h"
#include "host/zp_host_run.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    zphost::HostOptions options;
    try
    {
        options = zphost::ParseHostOptions(args);
    }
    catch (const zphost::UsageError& e)
    {
        std::cerr << e.what() << "\n" << zphost::HostUsage();
        return 64;
    }
    return zphost::RunHost(options, std::cout, std::cerr);
}
