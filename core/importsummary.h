// The Import Names page's logic: which items of the pasted text are names
// for the log, and the summary shown afterwards.
#pragma once

#include <string>
#include <vector>

struct TImportItems {
    std::vector<std::string> Names; // avatar names, trimmed, in text order
    int Excluded = 0;               // non-blank items without a space
    int ExcludedForCharacters = 0;  // items holding a character no name holds
};

// Every line of `text`, without its chat prefix, cut at commas; blank items
// count as nothing.
[[nodiscard]] TImportItems CollectImportItems(const std::string& text);

// "N names were added ..." with the excluded counts where there are any, and
// the question whether to clear the text.
[[nodiscard]] std::string ImportSummary(int added, int excluded, int excludedForCharacters = 0);
