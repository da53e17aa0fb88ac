// The four committed alert sounds have the formats, lengths and loudness the
// program and its settings assume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/wavefile.h"
#include "support/soundtest.h"

namespace {

struct TExpected {
    const char* Name;
    uint32_t Rate;
    double Seconds;
    double PeakMin, PeakMax; // of full scale
};

const TExpected Sounds[] = {
    {"alert_short", 44100, 1.470, 0.95, 1.0},
    {"alert_long", 44100, 2.932, 0.95, 1.0},
    {"ding", 22050, 0.916, 0.18, 0.20},
    {"tada", 22050, 1.939, 0.28, 0.30},
};

uint32_t At32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
           uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

} // namespace

TEST(SoundFiles, HaveTheirFormatsAndLengths) {
    for (const TExpected& e : Sounds) {
        SCOPED_TRACE(e.Name);
        const std::string file = SoundFile(e.Name);
        ASSERT_FALSE(file.empty());
        TWaveSound sound;
        std::string error;
        ASSERT_TRUE(ParseWave(file.data(), file.size(), sound, error)) << error;
        EXPECT_EQ(sound.Format.FormatTag, 1);
        EXPECT_EQ(sound.Format.Channels, 2);
        EXPECT_EQ(sound.Format.BitsPerSample, 16);
        EXPECT_EQ(sound.Format.BlockAlign, 4);
        EXPECT_EQ(sound.Format.SampleRate, e.Rate);
        EXPECT_EQ(sound.Format.ByteRate, e.Rate * 4);
        EXPECT_NEAR(sound.Seconds(), e.Seconds, 0.002);

        // Peak of either channel, as a fraction of full scale.
        int peak = 0;
        for (size_t i = 0; i + 1 < sound.DataSize; i += 2) {
            const int16_t v = int16_t(sound.Data[i] | sound.Data[i + 1] << 8);
            peak = std::max(peak, std::abs(int(v)));
        }
        EXPECT_GE(peak / 32768.0, e.PeakMin);
        EXPECT_LE(peak / 32768.0, e.PeakMax);
    }
}

// RIFF size right, a 16-byte fmt chunk first, then data, then LIST/INFO.
TEST(SoundFiles, HaveTheCanonicalChunkOrder) {
    for (const TExpected& e : Sounds) {
        SCOPED_TRACE(e.Name);
        const std::string file = SoundFile(e.Name);
        ASSERT_GE(file.size(), 12u);
        EXPECT_EQ(file.substr(0, 4), "RIFF");
        EXPECT_EQ(At32(file, 4), file.size() - 8);
        EXPECT_EQ(file.substr(8, 4), "WAVE");
        std::vector<std::pair<std::string, uint32_t>> chunks;
        size_t pos = 12;
        while (pos + 8 <= file.size()) {
            const uint32_t size = At32(file, pos + 4);
            chunks.emplace_back(file.substr(pos, 4), size);
            if (chunks.back().first == "LIST") {
                EXPECT_EQ(file.substr(pos + 8, 4), "INFO");
            }
            pos += 8 + size + (size & 1);
        }
        EXPECT_EQ(pos, file.size());
        ASSERT_EQ(chunks.size(), 3u);
        EXPECT_EQ(chunks[0], std::make_pair(std::string("fmt "), 16u));
        EXPECT_EQ(chunks[1].first, "data");
        EXPECT_EQ(chunks[2].first, "LIST");
        EXPECT_LT(chunks[2].second, 256u);
    }
}
