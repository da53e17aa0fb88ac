/*
 * Sorts pasted text into names to log and a count of rejects, and words the message about both.
 * Text is cut into lines, then at commas; blank items take no part in either result.
 */
#include "core/importsummary.h"

#include "core/names.h"
#include "core/runnames.h"

TImportItems CollectImportItems(const std::string& text) {
    TImportItems result;
    const std::vector<std::string> lines = TextLines(text);
    for (const std::string& line : lines) {
        std::vector<std::string> items;
        SplitNames(items, line, ",");
        for (const std::string& item : items) {
            const std::string name = Trim(item);
            // For "Ann Lee,Bob,," the first item is kept, "Bob" raises the count, and the two
            // blanks do neither.
            if (IsAvatarName(name))
                result.Names.push_back(name);
            else if (!name.empty())
                ++result.Excluded;
        }
    }
    return result;
}

std::string ImportSummary(int added, int excluded) {
    std::string summary = std::to_string(added) + " names were added to the dispatchlog.txt file.";
    if (excluded > 0)
        summary += "\r\n" + std::to_string(excluded) + " were excluded (did not contain a space).";
    summary += "\r\n\r\nDo you want to clear the text editor?";
    return summary;
}
