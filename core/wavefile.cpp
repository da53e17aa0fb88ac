#include "core/wavefile.h"

#include <cstring>

namespace {

uint16_t Get16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool Fail(std::string& error, const char* reason) {
    error = reason;
    return false;
}

} // namespace

bool ParseWave(const void* bytes, size_t size, TWaveSound& sound, std::string& error) {
    const auto* file = static_cast<const uint8_t*>(bytes);
    sound = TWaveSound();
    if (!file || size < 12 || std::memcmp(file, "RIFF", 4) != 0 ||
        std::memcmp(file + 8, "WAVE", 4) != 0)
        return Fail(error, "not a RIFF WAVE file");
    // Bytes after the RIFF chunk are ignored; a RIFF chunk longer than the
    // buffer means the file was cut short.
    const uint32_t riffSize = Get32(file + 4);
    if (riffSize < 4 || riffSize > size - 8)
        return Fail(error, "truncated RIFF chunk");
    const size_t end = size_t(riffSize) + 8;

    const uint8_t* fmt = nullptr;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    while (end - pos >= 8) {
        const uint8_t* header = file + pos;
        const size_t chunkSize = Get32(header + 4);
        const size_t body = pos + 8;
        if (chunkSize > end - body)
            return Fail(error, "chunk runs past the end of the file");
        if (std::memcmp(header, "fmt ", 4) == 0 && !fmt) {
            if (chunkSize < 16)
                return Fail(error, "fmt chunk too short");
            fmt = file + body;
        } else if (std::memcmp(header, "data", 4) == 0 && !data) {
            data = file + body;
            dataSize = chunkSize;
        }
        // Chunks are word-aligned: an odd size is followed by a pad byte,
        // which the last chunk may lack.
        pos = body + chunkSize + (chunkSize & 1);
        if (pos >= end)
            break;
    }
    if (!fmt)
        return Fail(error, "no fmt chunk");
    if (!data)
        return Fail(error, "no data chunk");

    TWaveFormat& f = sound.Format;
    f.FormatTag = Get16(fmt);
    f.Channels = Get16(fmt + 2);
    f.SampleRate = Get32(fmt + 4);
    f.ByteRate = Get32(fmt + 8);
    f.BlockAlign = Get16(fmt + 12);
    f.BitsPerSample = Get16(fmt + 14);
    if (f.FormatTag != 1)
        return Fail(error, "not uncompressed PCM");
    if (f.Channels < 1 || f.Channels > 8)
        return Fail(error, "unsupported channel count");
    if (f.BitsPerSample != 8 && f.BitsPerSample != 16 && f.BitsPerSample != 24 &&
        f.BitsPerSample != 32)
        return Fail(error, "unsupported sample size");
    if (f.SampleRate < 1000 || f.SampleRate > 384000)
        return Fail(error, "unsupported sample rate");
    // The frame size is what the players step by, so it has to agree with
    // the format; the byte rate is informational and not checked.
    if (f.BlockAlign != f.Channels * (f.BitsPerSample / 8))
        return Fail(error, "block alignment does not match the format");

    sound.Data = data;
    sound.DataSize = dataSize - dataSize % f.BlockAlign;
    error.clear();
    return true;
}
