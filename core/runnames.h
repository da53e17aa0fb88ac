// The names a run types, taken from the paste page's text or from a batch of
// the spreadsheet page, and what is left of them when a run stops early.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// `text` cut at every "\n"; empty lines are kept, as a text box gives them.
[[nodiscard]] std::vector<std::string> TextLines(const std::string& text);

// Every line of the paste page's text, without its chat prefix, cut at
// commas (items trimmed, empty items between commas kept, blank lines adding
// nothing).
[[nodiscard]] std::vector<std::string> NamesFromText(const std::string& text);

// The names of batch `index`, cut at commas. Throws std::out_of_range with
// "List index out of bounds (N)" unless the batch list is offered as ready
// (`available`) and the index names one of its batches.
std::vector<std::string> NamesOfBatch(const std::vector<std::string>& batches, int index,
                                      bool available);

// All batches one after the other, "\r\n" between two, for Copy All.
[[nodiscard]] std::string JoinBatches(const std::vector<std::string>& batches);

// The names after the first `itemsDone`, empty items left out.
[[nodiscard]] std::vector<std::string> UntypedNames(const std::vector<std::string>& names,
                                                    size_t itemsDone);
