/*
 * Converts between WAV file images in memory and de-interleaved float samples, with thin wrappers
 * that read and write whole files. Parsing first walks the chunks, noting the format fields and
 * where the samples lie, and validates and decodes only after the walk. Serialising checks the
 * channels, writes a fixed 44-byte header and then the interleaved samples. Both directions use
 * the same full scale for a PCM format and assemble bytes explicitly, so results do not depend on
 * the byte order of the machine. Failures detected here are thrown as WavError.
 */
#include "host/zp_wav.h"

#include "host/zp_host_files.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace zphost {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// Checked when reading and when writing; at 4 bytes a sample, 1024 channels give a frame of 4096
// bytes, which fits the 16-bit block alignment field.
constexpr uint32_t kMaxChannels = 1024;

// Reads little-endian without any bounds check, so the caller must have made sure that the bytes
// exist.
uint16_t readU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t readU32(const uint8_t* p)
{
    // Each byte is widened before shifting, because a top byte of 0x80 or more shifted by 24 would
    // not fit a signed int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
           | (static_cast<uint32_t>(p[3]) << 24);
}

void putU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

// Same scale as reading (code / 2^(bits-1)), so PCM data round-trips exactly; ties to even.
int32_t quantize(float x, int32_t fullScale)
{
    // NaN would pass both range checks below, and converting it to an integer is undefined.
    if (!(x == x)) // NaN
        return 0;
    // With a full scale of 32768, 1.0 scales to 32768 and is clipped to 32767, while -1.0 gives
    // -32768 and is kept. Clipping happens in double, before the conversion could overflow.
    const double scaled = std::nearbyint(static_cast<double>(x) * fullScale);
    if (scaled > fullScale - 1)
        return fullScale - 1;
    if (scaled < -fullScale)
        return -fullScale;
    return static_cast<int32_t>(scaled);
}

} // namespace

WavData ParseWav(const std::vector<uint8_t>& bytes)
{
    const size_t size = bytes.size();
    if (size < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw WavError("not a RIFF WAVE file");

    bool haveFormat = false;
    uint16_t formatTag = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;

    size_t pos = 12;
    while (pos + 8 <= size)
    {
        const uint8_t* chunk = bytes.data() + pos;
        const uint64_t chunkSize = readU32(chunk + 4);
        const size_t body = pos + 8;
        const uint64_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            if (chunkSize < 16 || chunkSize > available)
                throw WavError("bad fmt chunk");
            const uint8_t* f = bytes.data() + body;
            formatTag = readU16(f);
            channels = readU16(f + 2);
            rate = readU32(f + 4);
            blockAlign = readU16(f + 12);
            bits = readU16(f + 14);
            if (formatTag == kFormatExtensible)
            {
                if (chunkSize < 40)
                    throw WavError("bad extensible fmt chunk");
                // Replacing the tag lets the format selection below treat plain and extensible
                // files alike.
                formatTag = readU16(f + 24); // first two bytes of the sub-format GUID
            }
            haveFormat = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            // Tolerate a data size that overruns the file (streamed writers): take what is there.
            data = bytes.data() + body;
            dataSize = static_cast<size_t>(chunkSize > available ? available : chunkSize);
        }
        // Nothing can follow a chunk that reaches past the end; stopping here also keeps the
        // addition below within the buffer size plus one.
        if (chunkSize > available)
            break;
        // Chunks are padded to an even length that their size field leaves out: a body at 20 with
        // size 5 puts the next header at 26.
        pos = body + static_cast<size_t>(chunkSize) + (chunkSize & 1);
    }
    // Checked after the walk, so the fmt chunk may come before or after the data. An empty data
    // chunk still sets the pointer and yields zero frames.
    if (!haveFormat)
        throw WavError("no fmt chunk");
    if (data == nullptr)
        throw WavError("no data chunk");
    if (channels == 0 || channels > kMaxChannels)
        throw WavError("unsupported channel count");
    if (rate == 0)
        throw WavError("sample rate is zero");

    WavData wav;
    wav.sampleRate = rate;
    unsigned bytesPerSample = 0;
    if (formatTag == kFormatPcm && bits == 16)
    {
        wav.format = WavFormat::kPcm16;
        bytesPerSample = 2;
    }
    else if (formatTag == kFormatPcm && bits == 24)
    {
        wav.format = WavFormat::kPcm24;
        bytesPerSample = 3;
    }
    else if (formatTag == kFormatFloat && bits == 32)
    {
        wav.format = WavFormat::kFloat32;
        bytesPerSample = 4;
    }
    else
    {
        throw WavError("unsupported sample format (16/24-bit PCM or 32-bit float only)");
    }
    const size_t frameBytes = static_cast<size_t>(bytesPerSample) * channels;
    // Samples must be tightly packed, as decoding steps by bytesPerSample: 24-bit stereo needs an
    // alignment of 6, and 24-bit samples in 4-byte slots are refused.
    if (blockAlign != frameBytes)
        throw WavError("block alignment does not match the format");

    // Division drops an incomplete last frame: 10 bytes of 16-bit stereo give 2 frames.
    const size_t frames = dataSize / frameBytes;
    wav.channels.assign(channels, std::vector<float>(frames));
    const uint8_t* p = data;
    for (size_t i = 0; i < frames; ++i)
    {
        for (unsigned c = 0; c < channels; ++c, p += bytesPerSample)
        {
            float v = 0;
            switch (wav.format)
            {
            case WavFormat::kPcm16:
                v = static_cast<float>(static_cast<int16_t>(readU16(p))) / 32768.0f;
                break;
            case WavFormat::kPcm24:
            {
                int32_t s = static_cast<int32_t>(p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16));
                // Extends the sign from bit 23: bytes FF FF FF read as 0xFFFFFF and become -1.
                if (s & 0x800000)
                    s -= 0x1000000;
                v = static_cast<float>(s) / 8388608.0f;
                break;
            }
            case WavFormat::kFloat32:
            {
                const uint32_t u = readU32(p);
                // The bits are copied as they are, so float files may deliver values beyond -1..1,
                // or NaN.
                std::memcpy(&v, &u, 4);
                break;
            }
            }
            wav.channels[c][i] = v;
        }
    }
    return wav;
}

std::vector<uint8_t> SerializeWav(const WavData& wav)
{
    const size_t channels = wav.channels.size();
    if (channels == 0 || channels > kMaxChannels)
        throw WavError("unsupported channel count");
    const size_t frames = wav.Frames();
    // The write loop indexes every channel up to the first one's length.
    for (const auto& ch : wav.channels)
        if (ch.size() != frames)
            throw WavError("channels differ in length");

    unsigned bytesPerSample = wav.format == WavFormat::kPcm16 ? 2 : wav.format == WavFormat::kPcm24 ? 3 : 4;
    const uint16_t tag = wav.format == WavFormat::kFloat32 ? kFormatFloat : kFormatPcm;
    const uint64_t dataSize = static_cast<uint64_t>(frames) * channels * bytesPerSample;
    // The 64 bytes of headroom cover the header and pad byte, so the RIFF size below also fits 32
    // bits.
    if (dataSize > 0xFFFFFFFFull - 64)
        throw WavError("too much audio for a WAV file");

    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(dataSize) + 64);
    putTag(out, "RIFF");
    // Counts everything after this field, pad included: one mono 24-bit frame has 3 data bytes,
    // giving 36 + 3 + 1 = 40 in a 48-byte file.
    putU32(out, static_cast<uint32_t>(4 + (8 + 16) + 8 + dataSize + (dataSize & 1)));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putU32(out, 16);
    putU16(out, tag);
    putU16(out, static_cast<uint16_t>(channels));
    putU32(out, wav.sampleRate);
    putU32(out, static_cast<uint32_t>(wav.sampleRate * channels * bytesPerSample));
    putU16(out, static_cast<uint16_t>(channels * bytesPerSample));
    putU16(out, static_cast<uint16_t>(bytesPerSample * 8));
    putTag(out, "data");
    putU32(out, static_cast<uint32_t>(dataSize));
    for (size_t i = 0; i < frames; ++i)
    {
        for (size_t c = 0; c < channels; ++c)
        {
            const float v = wav.channels[c][i];
            switch (wav.format)
            {
            case WavFormat::kPcm16:
                putU16(out, static_cast<uint16_t>(quantize(v, 32768)));
                break;
            case WavFormat::kPcm24:
            {
                const uint32_t s = static_cast<uint32_t>(quantize(v, 8388608));
                out.push_back(static_cast<uint8_t>(s));
                out.push_back(static_cast<uint8_t>(s >> 8));
                out.push_back(static_cast<uint8_t>(s >> 16));
                break;
            }
            case WavFormat::kFloat32:
            {
                uint32_t u;
                std::memcpy(&u, &v, 4);
                putU32(out, u);
                break;
            }
            }
        }
    }
    if (dataSize & 1)
        out.push_back(0);
    return out;
}

WavData ReadWavFile(const std::string& path)
{
    try
    {
        return ParseWav(ReadWholeFile(path));
    }
    catch (const WavError&)
    {
        // WavError is itself a runtime_error, so this handler must come first to pass it on
        // unchanged.
        throw;
    }
    catch (const std::runtime_error& e)
    {
        throw WavError(e.what());
    }
}

void WriteWavFile(const std::string& path, const WavData& wav)
{
    // Serialising comes first, so invalid audio throws before the target is touched.
    const std::vector<uint8_t> bytes = SerializeWav(wav);
    try
    {
        WriteFileReplacing(path, bytes);
    }
    catch (const std::runtime_error& e)
    {
        throw WavError(e.what());
    }
}

} // namespace zphost
