#pragma once

// Whole-file reading and writing for the host; writes go beside the target and replace it in one
// step, so a failed write keeps the previous file.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zphost {

// Throws std::runtime_error naming the file.
std::vector<uint8_t> ReadWholeFile(const std::string& path);
void WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes);

// The file to load for a plug-in path: a VST 3 bundle folder ("Name.vst3", "Name.vst3/") gives
// its binary for this build, Name.vst3/Contents/<architecture>/Name.<extension>; any other path
// is the file itself.
std::string ResolvePluginFile(const std::string& path);

} // namespace zphost
