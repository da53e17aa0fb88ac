// The resource-backed player: display name -> resource name -> the sound
// embedded in the executable -> the audio device, end to end through ALSA's
// "file" device.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/wavefile.h"
#include "platform/soundplayer.h"
#include "support/soundtest.h"

namespace {

std::string DataOf(const std::string& file) {
    TWaveSound sound;
    std::string error;
    EXPECT_TRUE(ParseWave(file.data(), file.size(), sound, error)) << error;
    return std::string(reinterpret_cast<const char*>(sound.Data), sound.DataSize);
}

// Plays `resourceName` and returns what reached the device; "<none>" when
// the device was never opened.
std::string Played(const std::string& resourceName) {
    TTempDir dir;
    const std::string out = dir.File("out.raw");
    CreateSoundPlayer("file:FILE=" + out + ",FORMAT=raw")->PlayResource(resourceName);
    return std::filesystem::exists(out) ? ReadFile(out) : "<none>";
}

} // namespace

TEST(SoundResources, EachDisplayNamePlaysItsEmbeddedSound) {
    const struct {
        const char* display;
        const char* file;
    } catalogue[] = {{"Alert (short)", "alert_short"},
                     {"Alert (long)", "alert_long"},
                     {"Ding", "ding"},
                     {"Ta Da", "tada"}};
    for (const auto& c : catalogue) {
        SCOPED_TRACE(c.display);
        const std::string played = Played(GetSoundResourceName(c.display, "none"));
        EXPECT_EQ(played.size(), DataOf(SoundFile(c.file)).size());
        EXPECT_TRUE(played == DataOf(SoundFile(c.file)));
    }
}

TEST(SoundResources, LookupIgnoresLetterCase) {
    const std::string ding = DataOf(SoundFile("ding"));
    for (const char* name : {"DING", "Ding", "dInG"})
        EXPECT_TRUE(Played(name) == ding) << name;
    EXPECT_TRUE(Played("ALERT_SHORT") == DataOf(SoundFile("alert_short")));
}

// No such sound: nothing plays, and the device is not even opened.
TEST(SoundResources, UnknownNamesPlayNothing) {
    for (const char* name :
         {"", "chime", "ding.wav", "ding ", "../sounds/ding", "sounds/ding", "Ta Da", "logo"})
        EXPECT_EQ(Played(name), "<none>") << '"' << name << '"';
}
