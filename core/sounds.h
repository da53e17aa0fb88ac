// The alert-sound catalogue. The player is services/soundplayer.h.
#pragma once

#include <string>

// The program's sounds: the name the user sees and the resource that plays,
// in the order every sound list shows them.
struct TSoundEntry {
    const char* DisplayName;
    const char* Resource;
};
extern const TSoundEntry SoundCatalogue[4];

// Maps a display name ("Alert (short)", "Alert (long)", "Ding", "Ta Da") to
// its resource name; any other text (other case, blanks, empty) gives
// `defaultResource`.
std::string GetSoundResourceName(const std::string& displayName,
                                 const std::string& defaultResource);
