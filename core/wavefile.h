// Reading a RIFF WAVE file held in memory, as the sound players need it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The fields of the fmt chunk that playing needs.
struct TWaveFormat {
    uint16_t FormatTag = 0;
    uint16_t Channels = 0;
    uint32_t SampleRate = 0;
    uint32_t ByteRate = 0;
    uint16_t BlockAlign = 0;
    uint16_t BitsPerSample = 0;
};

// A parsed sound. `Data` points into the buffer handed to ParseWave, which
// must outlive it; `DataSize` counts whole frames only.
struct TWaveSound {
    TWaveFormat Format;
    const uint8_t* Data = nullptr;
    size_t DataSize = 0;

    size_t FrameCount() const { return Format.BlockAlign ? DataSize / Format.BlockAlign : 0; }
    double Seconds() const {
        return Format.SampleRate ? double(FrameCount()) / Format.SampleRate : 0.0;
    }
};

// Parses `size` bytes as a RIFF WAVE file of uncompressed integer PCM
// (format tag 1; 8, 16, 24 or 32 bits; 1 to 8 channels). Every length is
// checked against the buffer: a truncated file, a chunk running past its end,
// a missing fmt or data chunk or a format that cannot be played gives false
// and a reason in `error`, never a read outside the buffer. Chunks other than
// fmt and data (LIST, fact, ...) are skipped.
[[nodiscard]] bool ParseWave(const void* bytes, size_t size, TWaveSound& sound, std::string& error);
