#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// Helpers of the io benchmarks: a scratch folder and timed reference commands.
namespace ZpIoBench {

inline std::string ScratchPath(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/zp_bench_" + name;
}

inline void WriteFile(const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
}

inline std::string Run(const std::string& command)
{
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
}

// Seconds taken by a command (best of three runs); negative when it failed.
inline double TimeCommand(const std::string& command)
{
    double best = -1;
    for (int i = 0; i < 3; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system((command + " >/dev/null 2>&1").c_str());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != 0)
            return -1;
        if (best < 0 || seconds < best)
            best = seconds;
    }
    return best;
}

// A Python snippet's own measurement: it prints the seconds taken (best of three inside Python,
// so the interpreter's start is not counted).
inline double TimePython(const std::string& setup, const std::string& statement)
{
    const std::string script = "import time\n" + setup +
                               "\nbest = None\nfor i in range(3):\n    t = time.perf_counter()\n    " + statement +
                               "\n    t = time.perf_counter() - t\n    best = t if best is None or t < best else best\n"
                               "print(best)\n";
    const std::string path = ScratchPath("reference.py");
    WriteFile(path, script.data(), script.size());
    const std::string out = Run("python3 '" + path + "' 2>/dev/null");
    return out.empty() ? -1 : std::atof(out.c_str());
}

inline void Report(const char* what, double megabytes, double seconds)
{
    if (seconds > 0)
        std::printf("%-44s %10.1f MB/s\n", what, megabytes / seconds);
    else
        std::printf("%-44s %10s\n", what, "n/a");
}

} // namespace ZpIoBench
