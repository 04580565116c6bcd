#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "core/zp_exception.h"
#include "core/zp_string.h"
#include "io/zp_stream.h"

namespace ZpIoTest {

inline std::string DataPath(const std::string& name)
{
    const char* dir = std::getenv("ZP_TEST_DATA");
    return std::string(dir != nullptr ? dir : "tests/data") + "/io/" + name;
}

inline std::string TempPath(const std::string& name)
{
    const char* dir = std::getenv("ZP_BINARY_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/io_test_" + name;
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::vector<uint8_t> StreamBytes(ZpMemoryStream& stream)
{
    const uint8_t* data = stream.GetData();
    return std::vector<uint8_t>(data, data + stream.GetSize());
}

inline ZpString U16(const std::u16string& text)
{
    return ZpString::FromU16(text);
}

inline std::u16string Std(const ZpString& text)
{
    return text.ToU16String();
}

// Runs op and returns the exception's message and code ("" and -1 when nothing was thrown).
template <class Op>
std::pair<std::string, int32_t> Catch(Op&& op)
{
    try
    {
        op();
    }
    catch (const ZpException& e)
    {
        return {e.GetMessage().ToUTF8String(), e.GetCode()};
    }
    return {"", -1};
}

// True when the tests run natively and python3 can be started.
inline bool HavePython()
{
#ifdef _WIN32
    return false;
#else
    return std::system("python3 -c 'import zlib' >/dev/null 2>&1") == 0;
#endif
}

// Runs a shell command and returns its standard output.
inline std::string RunCommand(const std::string& command)
{
#ifdef _WIN32
    (void)command;
    return std::string();
#else
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
#endif
}

// Runs a command line and returns its exit status (through the shell natively, cmd under Wine).
inline int RunStatus(const std::string& command)
{
#ifdef _WIN32
    // cmd strips the outer quotes of a line that starts with one.
    const int status = std::system(("\"" + command + "\"").c_str());
    return status;
#else
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

} // namespace ZpIoTest
