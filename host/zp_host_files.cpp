/*
 * Reads and writes whole files for the host, and turns a VST 3 bundle folder into the path of the
 * binary inside it. Failures to open, read or write are thrown as std::runtime_error with the
 * file's name.
 */
#include "host/zp_host_files.h"

#include "host/zp_host_platform.h"

#include <cstdio>

namespace zphost {

std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        throw std::runtime_error("cannot open " + path);
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart and
    // must be asked before fclose ends the stream.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        throw std::runtime_error("cannot read " + path);
    return bytes;
}

std::string ResolvePluginFile(const std::string& path)
{
    if (!IsDirectory(path))
        return path;
    // Keep the separator the caller used.
    const char separator = path.find('\\') != std::string::npos && path.find('/') == std::string::npos ? '\\' : '/';
    std::string folder = path;
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    const size_t slash = folder.find_last_of("/\\");
    std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    const std::string suffix = ".vst3";
    // "Synth.vst3" gives the name "Synth"; a folder without the suffix, or one called just
    // ".vst3", keeps its whole name.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    return folder + separator + "Contents" + separator + Vst3BundleArchitecture() + separator + name + "." +
           Vst3BinaryExtension();
}

void WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr)
        throw std::runtime_error("cannot create " + temp);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may be written out as late as fclose, so its result counts as much as
    // fwrite's; the target is left alone until both succeed.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || !ReplaceFileWith(temp, path))
    {
        std::remove(temp.c_str());
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace zphost
