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

} // namespace zphost
