#include "core/sounds.h"

const char* const SoundDisplayNames[4] = {"Alert (short)", "Alert (long)", "Ding", "Ta Da"};

std::string GetSoundResourceName(const std::string& displayName,
                                 const std::string& defaultResource) {
    static const struct {
        const char* display;
        const char* resource;
    } catalogue[] = {{"Alert (short)", "alert_short"},
                     {"Alert (long)", "alert_long"},
                     {"Ta Da", "tada"},
                     {"Ding", "ding"}};
    for (const auto& entry : catalogue)
        if (displayName == entry.display)
            return entry.resource;
    return defaultResource;
}
