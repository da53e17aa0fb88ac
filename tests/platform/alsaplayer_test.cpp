// Playback through ALSA: every frame reaches the device, in order and in the
// file's own format; the call returns only once the device has played them
// all; without a device it returns quietly.
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "core/wavefile.h"
#include "platform/soundplayer.h"
#include "support/soundtest.h"

namespace {

// ALSA's own "file" device: what it is given goes to a file, raw.
std::string FileDevice(const std::string& path) {
    return "file:FILE=" + path + ",FORMAT=raw";
}

TWaveSound Parsed(const std::string& file) {
    TWaveSound sound;
    std::string error;
    EXPECT_TRUE(ParseWave(file.data(), file.size(), sound, error)) << error;
    return sound;
}

std::string DataOf(const TWaveSound& sound) {
    return std::string(reinterpret_cast<const char*>(sound.Data), sound.DataSize);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ALSA's "null" device swallows a whole sound at once and drains at once, so
// it cannot show waiting. The paced device (paced_pcm.c) plays at the
// stream's rate by the clock, like a sound card; this points ALSA at a
// configuration that adds it to the system's own, while the object lives.
class TPacedDevice {
public:
    explicit TPacedDevice(const TTempDir& dir) : Report(dir.File("report.txt")) {
        const std::string conf = dir.File("asound.conf");
        WriteFile(conf, "<" + std::string(snd_config_topdir()) + "/alsa.conf>\n" +
                            "pcm_type.quillane_paced { lib \"" QUILLANE_PACED_PLUGIN "\" }\n" +
                            "pcm." + Name + " { type quillane_paced report \"" + Report + "\" }\n");
        setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
    }
    ~TPacedDevice() { unsetenv("ALSA_CONFIG_PATH"); }

    // Frames the device was given and frames it had played when it was closed.
    void Counts(uint64_t& given, uint64_t& played) const {
        given = played = 0;
        std::istringstream(ReadFile(Report)) >> given >> played;
    }

    const std::string Name = "quillane_paced";
    const std::string Report;
};

} // namespace

TEST(AlsaPlayer, ReturnsOnlyWhenTheSoundHasPlayed) {
    for (const char* name : {"alert_short", "ding"}) {
        SCOPED_TRACE(name);
        TTempDir dir;
        TPacedDevice device(dir);
        const std::string file = SoundFile(name);
        const TWaveSound sound = Parsed(file);

        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(PlayWaveSync(file.data(), file.size(), device.Name), TPlayResult::Played);
        const double elapsed = SecondsSince(start);

        EXPECT_GE(elapsed, 0.9 * sound.Seconds());
        uint64_t given, played;
        device.Counts(given, played);
        EXPECT_EQ(given, sound.FrameCount());
        EXPECT_EQ(played, sound.FrameCount()) << "closed before the device had played it all";
    }
}

// The paced device catches a player that closes without draining: what is
// still buffered is dropped and the call returns early.
TEST(AlsaPlayer, PacedDeviceShowsASoundCutShort) {
    TTempDir dir;
    TPacedDevice device(dir);
    const std::string file = SoundFile("ding");
    const TWaveSound sound = Parsed(file);
    snd_pcm_t* pcm = nullptr;
    ASSERT_EQ(snd_pcm_open(&pcm, device.Name.c_str(), SND_PCM_STREAM_PLAYBACK, 0), 0);
    ASSERT_EQ(snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2,
                                 22050, 1, 200000),
              0);
    EXPECT_EQ(snd_pcm_writei(pcm, sound.Data, sound.FrameCount()),
              snd_pcm_sframes_t(sound.FrameCount()));
    snd_pcm_close(pcm);
    uint64_t given, played;
    device.Counts(given, played);
    EXPECT_EQ(given, sound.FrameCount());
    EXPECT_LT(played, given);
}

// The device gets the samples in the file's own format, all of them, once.
TEST(AlsaPlayer, HandsTheDeviceEveryFrameInTheFileFormat) {
    const std::string ding = SoundFile("ding");
    struct {
        const char* what;
        std::string file;
        std::string expected;
    } cases[] = {
        {"ding", ding, DataOf(Parsed(ding))},
        {"8-bit mono", Wave(1, 8000, 8, Pattern(8000)), Pattern(8000)},
        {"24-bit stereo", Wave(2, 48000, 24, Pattern(6 * 4800)), Pattern(6 * 4800)},
        {"32-bit mono", Wave(1, 96000, 32, Pattern(4 * 9600)), Pattern(4 * 9600)},
        {"six channels", Wave(6, 44100, 16, Pattern(12 * 4410)), Pattern(12 * 4410)},
        {"partial last frame", Wave(2, 44100, 16, Pattern(4 * 100 + 3)), Pattern(4 * 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        const std::string out = dir.File("out.raw");
        EXPECT_EQ(PlayWaveSync(c.file.data(), c.file.size(), FileDevice(out)), TPlayResult::Played);
        const std::string written = ReadFile(out);
        EXPECT_EQ(written.size(), c.expected.size());
        EXPECT_TRUE(written == c.expected);
    }
}

TEST(AlsaPlayer, ReturnsQuietlyWithoutADevice) {
    const std::string file = SoundFile("ding");
    struct {
        const char* device;
        TPlayResult result;
    } cases[] = {
        {"quillane_no_such_device", TPlayResult::NoDevice},
        {"hw:CARD=QuillaneNoSuchCard", TPlayResult::NoDevice},
        {"plughw:99,0", TPlayResult::NoDevice},
        {"null", TPlayResult::Played},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const TPlayResult result = PlayWaveSync(file.data(), file.size(), c.device);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result) << c.device;
        EXPECT_EQ(printed, "") << c.device;
    }
}

// A file it cannot play never reaches the device.
TEST(AlsaPlayer, RefusesWhatItCannotPlay) {
    const std::string ding = SoundFile("ding");
    const std::string cases[] = {
        "",
        "not a sound",
        ding.substr(0, ding.size() / 2),
        Riff({{"fmt ", Fmt(3, 2, 44100, 32)}, {"data", Pattern(800)}}),
    };
    for (const std::string& file : cases) {
        TTempDir dir;
        const std::string out = dir.File("out.raw");
        EXPECT_EQ(PlayWaveSync(file.data(), file.size(), FileDevice(out)),
                  TPlayResult::NotPlayable);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}
