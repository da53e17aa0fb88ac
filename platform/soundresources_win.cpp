// The alert sounds from the executable's own resources: WAVE resources named
// after the sound (ALERT_SHORT, DING, ...), put there by resources/quillane.rc.
#include <windows.h>

#include "platform/soundplayer.h"

namespace {

// Resource names are plain words; anything else is not one of the sounds.
// FindResource matches string names in any letter case.
bool IsResourceWord(const std::string& name) {
    if (name.empty())
        return false;
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    }
    return true;
}

class TResourceSoundPlayer : public ISoundPlayer {
public:
    void PlayResource(const std::string& resourceName) override {
        if (!IsResourceWord(resourceName))
            return;
        // An unknown name is silent, as on Linux.
        HRSRC found = FindResourceA(nullptr, resourceName.c_str(), "WAVE");
        if (!found)
            return;
        HGLOBAL loaded = LoadResource(nullptr, found);
        const void* bytes = loaded ? LockResource(loaded) : nullptr;
        if (bytes)
            PlayWaveSync(bytes, SizeofResource(nullptr, found));
    }
};

} // namespace

std::unique_ptr<ISoundPlayer> CreateSoundPlayer(const std::string&) {
    return std::make_unique<TResourceSoundPlayer>();
}
