#include <gtest/gtest.h>
#include <random>

#include "core/wavefile.h"
#include "support/soundtest.h"

using namespace std::string_literals;

namespace {

bool Parse(const std::string& file, TWaveSound& sound) {
    std::string error;
    const bool ok = ParseWave(file.data(), file.size(), sound, error);
    EXPECT_EQ(ok, error.empty()) << error;
    return ok;
}

// The data a parse found, as text, for comparing.
std::string DataOf(const TWaveSound& sound) {
    return std::string(reinterpret_cast<const char*>(sound.Data), sound.DataSize);
}

} // namespace

TEST(WaveFile, ReadsCanonicalFile) {
    const std::string data = Pattern(4 * 100);
    const std::string file = Wave(2, 44100, 16, data);
    TWaveSound sound;
    ASSERT_TRUE(Parse(file, sound));
    EXPECT_EQ(sound.Format.FormatTag, 1);
    EXPECT_EQ(sound.Format.Channels, 2);
    EXPECT_EQ(sound.Format.SampleRate, 44100u);
    EXPECT_EQ(sound.Format.ByteRate, 176400u);
    EXPECT_EQ(sound.Format.BlockAlign, 4);
    EXPECT_EQ(sound.Format.BitsPerSample, 16);
    EXPECT_EQ(sound.FrameCount(), 100u);
    EXPECT_DOUBLE_EQ(sound.Seconds(), 100.0 / 44100);
    // Points into the caller's buffer, at the data chunk's body.
    EXPECT_EQ(reinterpret_cast<const char*>(sound.Data), file.data() + 44);
    EXPECT_EQ(DataOf(sound), data);
}

// Layouts other writers produce, all playable.
TEST(WaveFile, WalksOtherChunkLayouts) {
    const std::string data = Pattern(4 * 10);
    const std::string fmt = Fmt(1, 2, 22050, 16);
    struct {
        const char* what;
        std::string file;
        std::string data;
    } cases[] = {
        {"odd-sized LIST with pad byte before fmt",
         Riff({{"LIST", "INFOISFT\x03\0\0\0ab\0"s}, {"fmt ", fmt}, {"data", data}}), data},
        {"fact chunk between fmt and data",
         Riff({{"fmt ", fmt}, {"fact", Le32(10)}, {"data", data}}), data},
        {"data before fmt", Riff({{"data", data}, {"fmt ", fmt}}), data},
        {"LIST after data", Riff({{"fmt ", fmt}, {"data", data}, {"LIST", "INFO"}}), data},
        {"18-byte fmt with cbSize", Riff({{"fmt ", fmt + Le16(0)}, {"data", data}}), data},
        {"bytes after the RIFF chunk", Wave(2, 22050, 16, data) + "junk", data},
        {"partial last frame dropped", Wave(2, 22050, 16, data + "xyz"), data},
        {"odd last chunk without its pad byte",
         [&] {
             std::string f = Riff({{"fmt ", fmt}, {"data", data}, {"junk", "abc"}});
             f.pop_back();
             f.replace(4, 4, Le32(uint32_t(f.size() - 8)));
             return f;
         }(),
         data},
        {"empty data", Wave(2, 22050, 16, ""), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TWaveSound sound;
        ASSERT_TRUE(Parse(c.file, sound));
        EXPECT_EQ(sound.Format.SampleRate, 22050u);
        EXPECT_EQ(DataOf(sound), c.data);
    }
}

TEST(WaveFile, AcceptsEverySampleSizeItCanPlay) {
    for (uint16_t bits : {8, 16, 24, 32}) {
        for (uint16_t channels : {1, 2, 6}) {
            TWaveSound sound;
            ASSERT_TRUE(Parse(Wave(channels, 8000, bits, Pattern(channels * bits / 8 * 5)), sound))
                << bits << " bits, " << channels << " channels";
            EXPECT_EQ(sound.FrameCount(), 5u);
        }
    }
}

TEST(WaveFile, RejectsMalformedFiles) {
    const std::string data = Pattern(40);
    const std::string fmt = Fmt(1, 2, 44100, 16);
    const std::string good = Riff({{"fmt ", fmt}, {"data", data}});
    // A RIFF file around chunks written out by hand.
    auto RiffOf = [](const std::string& chunks) {
        return "RIFF" + Le32(uint32_t(chunks.size() + 4)) + "WAVE" + chunks;
    };
    auto withRiffSize = [&](uint32_t size) {
        std::string f = good;
        f.replace(4, 4, Le32(size));
        return f;
    };
    struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"empty", ""},
        {"RIFF only", "RIFF"},
        {"not RIFF", "RIFX" + good.substr(4)},
        {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12)},
        {"RIFF size past the end", withRiffSize(uint32_t(good.size()))},
        {"RIFF size 0xFFFFFFFF", withRiffSize(0xffffffffu)},
        {"RIFF size below 4", withRiffSize(2)},
        {"no fmt chunk", Riff({{"data", data}})},
        {"no data chunk", Riff({{"fmt ", fmt}, {"LIST", "INFO"}})},
        {"no chunks", Riff({})},
        {"fmt of 14 bytes", Riff({{"fmt ", fmt.substr(0, 14)}, {"data", data}})},
        {"data chunk longer than the file",
         RiffOf("fmt " + Le32(16) + fmt + "data" + Le32(1000) + data)},
        {"chunk size 0xFFFFFFFF",
         RiffOf("fmt " + Le32(16) + fmt + "LIST" + Le32(0xffffffffu) + data)},
        {"IEEE float", Riff({{"fmt ", Fmt(3, 2, 44100, 32)}, {"data", data}})},
        {"extensible", Riff({{"fmt ", Fmt(0xfffe, 2, 44100, 16) + Le16(22) + std::string(22, 'x')},
                             {"data", data}})},
        {"ADPCM", Riff({{"fmt ", Fmt(2, 2, 44100, 4, 2048)}, {"data", data}})},
        {"no channels", Riff({{"fmt ", Fmt(1, 0, 44100, 16, 4)}, {"data", data}})},
        {"nine channels", Riff({{"fmt ", Fmt(1, 9, 44100, 16)}, {"data", data}})},
        {"12 bits", Riff({{"fmt ", Fmt(1, 2, 44100, 12, 4)}, {"data", data}})},
        {"rate 0", Riff({{"fmt ", Fmt(1, 2, 0, 16)}, {"data", data}})},
        {"block align 0",
         Riff({{"fmt ", fmt.substr(0, 12) + Le16(0) + fmt.substr(14)}, {"data", data}})},
        {"block align 65535", Riff({{"fmt ", Fmt(1, 2, 44100, 16, 0xffff)}, {"data", data}})},
        {"block align off by one", Riff({{"fmt ", Fmt(1, 2, 44100, 16, 3)}, {"data", data}})},
    };
    for (const auto& c : cases) {
        TWaveSound sound;
        std::string error;
        EXPECT_FALSE(ParseWave(c.file.data(), c.file.size(), sound, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    TWaveSound sound;
    std::string error;
    EXPECT_FALSE(ParseWave(nullptr, 0, sound, error));
}

// A file cut short anywhere is refused, not played in part.
TEST(WaveFile, RejectsEveryTruncation) {
    const std::string file =
        Riff({{"fmt ", Fmt(1, 2, 44100, 16)}, {"data", Pattern(64)}, {"LIST", "INFOINAM"}});
    for (size_t n = 0; n < file.size(); ++n) {
        // Copied so a read past the end lands outside the allocation.
        std::vector<uint8_t> prefix(file.begin(), file.begin() + long(n));
        TWaveSound sound;
        std::string error;
        EXPECT_FALSE(ParseWave(prefix.data(), prefix.size(), sound, error)) << n << " bytes";
    }
}

// Random damage to a valid file never makes the parser point outside it.
TEST(WaveFile, DamagedFilesStayInsideTheBuffer) {
    const std::string good = Riff({{"LIST", "INFOISFT\x01\0\0\0x"s},
                                   {"fmt ", Fmt(1, 2, 44100, 16)},
                                   {"data", Pattern(64)},
                                   {"LIST", "INFO"}});
    std::mt19937 random(2024);
    int accepted = 0;
    for (int round = 0; round < 5000; ++round) {
        std::vector<uint8_t> file(good.begin(), good.end());
        const int hits = 1 + int(random() % 4);
        for (int h = 0; h < hits; ++h) {
            // Mostly the header and size fields, where damage matters.
            const size_t at = random() % 3 ? random() % 64 : random() % file.size();
            file[at] = uint8_t(random() % 3 ? random() : file[at] ^ (1u << (random() % 8)));
        }
        if (random() % 4 == 0)
            file.resize(random() % file.size());
        TWaveSound sound;
        std::string error;
        if (!ParseWave(file.data(), file.size(), sound, error))
            continue;
        ++accepted;
        ASSERT_GE(sound.Data, file.data());
        ASSERT_LE(sound.Data + sound.DataSize, file.data() + file.size());
        ASSERT_EQ(sound.DataSize % sound.Format.BlockAlign, 0u);
    }
    // Damage outside the checked fields still parses; the loop saw both kinds.
    EXPECT_GT(accepted, 100);
}
