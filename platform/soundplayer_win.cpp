// Synchronous playback through the Windows multimedia library.
// windows.h first: mmsystem.h builds on its types.
#include <windows.h>

#include <mmsystem.h>

#include "core/wavefile.h"
#include "platform/soundplayer.h"

TPlayResult PlayWaveSync(const void* bytes, size_t size, const std::string&) {
    // Checked here as on Linux, so that both platforms refuse the same files.
    TWaveSound sound;
    std::string error;
    if (!ParseWave(bytes, size, sound, error))
        return TPlayResult::NotPlayable;
    // SND_SYNC: returns when the sound has played to its end.
    if (!PlaySoundA(static_cast<LPCSTR>(bytes), nullptr, SND_MEMORY | SND_SYNC))
        return TPlayResult::NoDevice;
    return TPlayResult::Played;
}
