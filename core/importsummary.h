// The Import Names page's logic: which items of the pasted text are names
// for the log, and the summary shown afterwards.
#pragma once

#include <string>
#include <vector>

struct TImportItems {
    std::vector<std::string> Names; // avatar names, trimmed, in text order
    int Excluded = 0;               // non-blank items without a space
};

// Every line of `text` cut at commas; blank items count as nothing.
[[nodiscard]] TImportItems CollectImportItems(const std::string& text);

// "N names were added ..." with the excluded count when there is one, and
// the question whether to clear the text.
[[nodiscard]] std::string ImportSummary(int added, int excluded);
