// Helpers for the sound tests: the committed sound files and WAVE files made
// to order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/tempdir.h"

// One of resources/sounds/*.wav, as committed.
inline std::string SoundFile(const std::string& name) {
    return ReadFile(std::string(QUILLANE_SOURCE_DIR) + "/resources/sounds/" + name + ".wav");
}

inline std::string Le16(uint32_t v) {
    return {char(v & 0xff), char(v >> 8 & 0xff)};
}
inline std::string Le32(uint32_t v) {
    return Le16(v & 0xffff) + Le16(v >> 16);
}

struct TChunk {
    std::string Id;
    std::string Body;
};

// A RIFF WAVE file of these chunks, each padded to an even length.
inline std::string Riff(const std::vector<TChunk>& chunks) {
    std::string body = "WAVE";
    for (const TChunk& c : chunks) {
        body += c.Id + Le32(uint32_t(c.Body.size())) + c.Body;
        if (c.Body.size() % 2)
            body += '\0';
    }
    return "RIFF" + Le32(uint32_t(body.size())) + body;
}

// The 16 bytes of a fmt chunk; `blockAlign` 0 means the consistent value.
inline std::string Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                       uint16_t blockAlign = 0) {
    if (!blockAlign)
        blockAlign = uint16_t(channels * (bits / 8));
    return Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * blockAlign) + Le16(blockAlign) +
           Le16(bits);
}

// `bytes` bytes of a pattern that shows reordering and lost or repeated blocks.
inline std::string Pattern(size_t bytes) {
    std::string data(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        data[i] = char((i * 7 + i / 251) & 0xff);
    return data;
}

// A playable file: canonical header, then `data`.
inline std::string Wave(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data) {
    return Riff({{"fmt ", Fmt(1, channels, rate, bits)}, {"data", data}});
}
