#pragma once

// WAV files for the command-line host: 16- and 24-bit PCM and 32-bit float, any channel count,
// plain or WAVE_FORMAT_EXTENSIBLE. Samples are held de-interleaved as floats in -1..1.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zphost {

enum class WavFormat
{
    kPcm16,
    kPcm24,
    kFloat32,
};

struct WavData
{
    WavFormat format = WavFormat::kFloat32;
    uint32_t sampleRate = 44100;
    std::vector<std::vector<float>> channels; // channels[c][frame]

    size_t Frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

class WavError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Parses a whole file image; throws WavError on anything malformed or unsupported.
WavData ParseWav(const std::vector<uint8_t>& bytes);
// Serialises; PCM formats are rounded to nearest and clipped to the format's range.
std::vector<uint8_t> SerializeWav(const WavData& wav);

WavData ReadWavFile(const std::string& path);
// Writes beside the target and renames over it, so a failed write keeps the old file.
void WriteWavFile(const std::string& path, const WavData& wav);

} // namespace zphost
