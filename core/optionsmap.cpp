/*
 * Converts option values to positions in fixed lists and back. A value outside a list falls back
 * to a default entry, the first entry or none, depending on the function.
 */
#include "core/optionsmap.h"

#include <cerrno>
#include <cstdlib>

#include "core/settings.h"
#include "core/sounds.h"

namespace {
constexpr int EntryCount = 10; // "1 second".."10 seconds", "1 sec".."10 secs"
} // namespace

int BatchSizeEntryIndex(int batchSize) {
    if (batchSize < 1 || batchSize > 100)
        batchSize = DefaultBatchSize;
    if (batchSize == 1)
        return 0;
    if (batchSize == 5)
        return 1;
    // Integer division picks the entry at or below: 10 gives 2, 25 gives 3, 100 gives 11. Sizes 2
    // to 4 and 6 to 9 divide to 0 and give 1.
    return batchSize / 10 + 1;
}

int BatchSizeFromText(const std::string& text) {
    // A whole decimal number, nothing around it.
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (i == text.size())
        return DefaultBatchSize;
    for (size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9')
            return DefaultBatchSize;
    // strtol sets errno on overflow but does not clear it, so an earlier ERANGE would make a good
    // number fail.
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < 1 || value > 100)
        return DefaultBatchSize;
    return static_cast<int>(value);
}

int SoundEntryIndex(const std::string& name, const std::string& fallbackName) {
    int fallback = -1;
    for (int i = 0; i < 4; ++i) {
        if (name == SoundCatalogue[i].DisplayName)
            return i;
        // Only noted, since a later entry may still match name; -1 stays when neither name is
        // found.
        if (fallbackName == SoundCatalogue[i].DisplayName)
            fallback = i;
    }
    return fallback;
}

int SearchDelayEntryIndex(int seconds) {
    return seconds >= 1 && seconds <= EntryCount ? seconds - 1 : -1;
}

int PollIntervalEntryIndex(int seconds) {
    return seconds >= 1 && seconds <= EntryCount ? seconds - 1 : 0;
}

int SecondsFromEntryIndex(int index) {
    return index >= 0 ? index + 1 : 0;
}

int ClipboardPollMilliseconds(int pollInterval) {
    return (PollIntervalEntryIndex(pollInterval) + 1) * 1000;
}
