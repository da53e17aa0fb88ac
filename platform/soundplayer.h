// Playing the program's alert sounds: the platform player for a WAVE file in
// memory, and the player that finds the sounds among the program's resources.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/sounds.h"
#include "services/soundplayer.h"

enum class TPlayResult {
    Played,      // played to its end
    NotPlayable, // the bytes are not a WAVE file this player can play
    NoDevice,    // no such audio device, or it is busy
    DeviceError, // the device refused the format or failed while playing
};

// Plays a complete RIFF WAVE file held in memory and returns only when it has
// played to its end. Nothing is reported to the user: without an audio device
// it returns at once. `device` is the ALSA device name on Linux ("default",
// "null", "file:FILE=out.raw", ...) and is ignored on Windows.
TPlayResult PlayWaveSync(const void* bytes, size_t size, const std::string& device = "default");

// The player for TPlatform: PlayResource("ding") plays ":/sounds/ding.wav" from
// the executable's resources (names match in any letter case) through
// PlayWaveSync on `device`. A name with no such resource plays nothing.
std::unique_ptr<ISoundPlayer> CreateSoundPlayer(const std::string& device = "default");
