/*
 * Cuts text into trimmed items and judges which count as avatar names. Trim underlies both steps,
 * so a space at either end of an item does not make it a name.
 */
#include "core/names.h"

#include <stdexcept>

namespace {
bool IsBlank(char c) {
    // The cast keeps bytes from 128 up, which are negative where char is signed, from counting as
    // blank.
    return static_cast<unsigned char>(c) <= 32;
}
} // namespace

std::string Trim(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

void SplitNames(std::vector<std::string>& list, const std::string& text,
                const std::string& separator) {
    if (separator.empty())
        throw std::invalid_argument("SplitNames: empty separator");
    if (Trim(text).empty())
        return;
    // The untrimmed text with one separator appended, so every item ends in one.
    size_t start = 0;
    const size_t end = text.size();
    // Using <= rather than < lets a trailing separator yield its empty item: "a," gives "a" and
    // "".
    while (start <= end) {
        size_t pos = text.find(separator, start);
        if (pos == std::string::npos)
            pos = end;
        list.push_back(Trim(text.substr(start, pos - start)));
        start = pos + separator.size();
    }
}

bool HasControlCharacter(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return true;
    return false;
}

bool IsAvatarName(const std::string& item) {
    const std::string name = Trim(item);
    return name.find(' ') != std::string::npos && !HasControlCharacter(name);
}
