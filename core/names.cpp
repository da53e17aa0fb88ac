#include "core/names.h"

#include <stdexcept>

namespace {
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}
// ASCII only, whatever the locale: a user name holds nothing else.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetterOrDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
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

bool HasNonNameCharacter(const std::string& text) {
    return HasControlCharacter(text) || text.find_first_of("[]:@/,") != std::string::npos;
}

bool IsAvatarName(const std::string& item) {
    const std::string name = Trim(item);
    return name.find(' ') != std::string::npos && !HasNonNameCharacter(name);
}

std::string WithoutChatPrefix(const std::string& line) {
    size_t start = 0;
    while (start < line.size() && IsBlank(line[start]))
        ++start;
    if (start >= line.size() || line[start] != '[')
        return line;
    const size_t close = line.find(']', start);
    if (close == std::string::npos)
        return line;
    // Only a time stamp: digits with ":", "/", "-", "." and spaces between.
    bool digit = false;
    for (size_t i = start + 1; i < close; ++i) {
        const char c = line[i];
        if (IsDigit(c))
            digit = true;
        else if (std::string(":/-. ").find(c) == std::string::npos)
            return line;
    }
    const size_t colon = line.find(": ", close + 1);
    if (!digit || colon == std::string::npos)
        return line;
    // The speaker: a name, not the start of another bracket.
    const std::string speaker = Trim(line.substr(close + 1, colon - close - 1));
    if (speaker.empty() || speaker.find_first_of("[]") != std::string::npos)
        return line;
    return line.substr(colon + 2);
}

std::string UserNameForm(const std::string& name) {
    std::string form;
    for (const char c : name) {
        if (!IsLetterOrDigit(c) && c != ' ')
            return name;
        form += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (form.empty())
        return name;
    const size_t space = form.find(' ');
    if (space == std::string::npos)
        return form;
    // Two words with one space between, or it is no user name.
    if (space == 0 || space + 1 == form.size() || form.find(' ', space + 1) != std::string::npos)
        return name;
    // Newer accounts have a one-word user name, shown with "Resident".
    if (form.compare(space + 1, std::string::npos, "resident") == 0)
        return form.substr(0, space);
    form[space] = '.';
    return form;
}
