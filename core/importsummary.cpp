#include "core/importsummary.h"

#include "core/names.h"
#include "core/runnames.h"

TImportItems CollectImportItems(const std::string& text) {
    TImportItems result;
    const std::vector<std::string> lines = TextLines(text);
    for (const std::string& line : lines) {
        std::vector<std::string> items;
        SplitNames(items, WithoutChatPrefix(line), ",");
        for (const std::string& item : items) {
            const std::string name = Trim(item);
            if (IsAvatarName(name))
                result.Names.push_back(name);
            else if (HasNonNameCharacter(name))
                ++result.ExcludedForCharacters;
            else if (!name.empty())
                ++result.Excluded;
        }
    }
    return result;
}

std::string ImportSummary(int added, int excluded, int excludedForCharacters) {
    std::string summary = std::to_string(added) + " names were added to the dispatchlog.txt file.";
    if (excluded > 0)
        summary += "\r\n" + std::to_string(excluded) + " were excluded (did not contain a space).";
    if (excludedForCharacters > 0)
        summary += "\r\n" + std::to_string(excludedForCharacters) +
                   " were excluded (held a character no avatar name holds, such as a tab, \"[\", "
                   "\":\", \"@\" or \",\").";
    summary += "\r\n\r\nDo you want to clear the text editor?";
    return summary;
}
