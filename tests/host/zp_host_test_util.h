#pragma once

// Shared helpers of the host tests: fixture paths and one in-process run of the host.

#include "host/zp_host_files.h"
#include "host/zp_host_run.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace zphosttest {

inline std::string DataPath(const std::string& name)
{
    const char* dir = std::getenv("ZP_TEST_DATA");
    return std::string(dir != nullptr ? dir : "tests/data") + "/host/" + name;
}

struct HostRun
{
    int code;
    std::string out;
    std::string err;
};

// Runs the host on `plugin` with the given arguments.
inline HostRun RunHostOn(const std::string& plugin, std::vector<std::string> args)
{
    args.insert(args.begin(), plugin);
    std::ostringstream out, err;
    const int code = zphost::RunHost(zphost::ParseHostOptions(args), out, err);
    return {code, out.str(), err.str()};
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    return zphost::ReadWholeFile(path);
}

} // namespace zphosttest
