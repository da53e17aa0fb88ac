#include "core/runnames.h"

#include <algorithm>
#include <stdexcept>

#include "core/names.h"

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            // What follows the last "\n" is a line even when empty: "a\n" gives "a" and "". A "\r"
            // before the "\n" stays in the line until the item is trimmed.
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::vector<std::string> NamesFromText(const std::string& text) {
    std::vector<std::string> names;
    for (const std::string& line : TextLines(text))
        SplitNames(names, WithoutChatPrefix(line), ",");
    return names;
}

std::vector<std::string> NamesOfBatch(const std::vector<std::string>& batches, int index,
                                      bool available) {
    // A list not offered as ready may still show the numbers of an earlier load.
    if (!available || index < 0 || static_cast<size_t>(index) >= batches.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    std::vector<std::string> names;
    SplitNames(names, batches[static_cast<size_t>(index)], ",");
    return names;
}

std::string JoinBatches(const std::vector<std::string>& batches) {
    std::string text;
    for (size_t i = 0; i < batches.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += batches[i];
    }
    return text;
}

std::vector<std::string> UntypedNames(const std::vector<std::string>& names, size_t itemsDone) {
    std::vector<std::string> rest;
    // Empty items are dropped only after the skip: {"A B", "", "C D"} with one item done leaves "C
    // D". A count beyond the list leaves nothing.
    for (size_t i = std::min(itemsDone, names.size()); i < names.size(); ++i)
        if (!names[i].empty())
            rest.push_back(names[i]);
    return rest;
}
