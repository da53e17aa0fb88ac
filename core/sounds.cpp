/*
 * Finds a sound's resource by scanning a fixed table for its exact display name, else gives the
 * caller's fallback.
 */
#include "core/sounds.h"

// A fifth sound needs the header's array size raised too.
const TSoundEntry SoundCatalogue[4] = {{"Alert (short)", "alert_short"},
                                       {"Alert (long)", "alert_long"},
                                       {"Ding", "ding"},
                                       {"Ta Da", "tada"}};

std::string GetSoundResourceName(const std::string& displayName,
                                 const std::string& defaultResource) {
    for (const TSoundEntry& entry : SoundCatalogue)
        if (displayName == entry.DisplayName)
            return entry.Resource;
    // Even "ding" ends here: only "Ding" matches.
    return defaultResource;
}
