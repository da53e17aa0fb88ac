// How the options dialog turns settings into list entries and back. The
// dialog's lists are fixed (see resources/ui/options.ui); these functions
// work on positions in them, counted from 0, with -1 for "no entry chosen".
#pragma once

#include <string>

// The batch-size list holds "1", "5", "10", "20", ... "100". A size outside
// 1 to 100 shows as "20"; any other size shows as the entry at or below it,
// except that 2 to 4 show as "5".
[[nodiscard]] int BatchSizeEntryIndex(int batchSize);
// The batch-size box's text as a whole number; 20 when it is no number or
// lies outside 1 to 100.
[[nodiscard]] int BatchSizeFromText(const std::string& text);

// The position of the sound whose display name equals `name` exactly; when
// none does, the position of `fallbackName`.
[[nodiscard]] int SoundEntryIndex(const std::string& name, const std::string& fallbackName);

// Search delay, seconds: 1 to 10 choose their entry, anything else none.
[[nodiscard]] int SearchDelayEntryIndex(int seconds);
// Clipboard poll interval, seconds: 1 to 10 choose their entry, anything
// else the first ("1 sec").
[[nodiscard]] int PollIntervalEntryIndex(int seconds);
// Reading either box back: the chosen position + 1, or 0 with none chosen.
[[nodiscard]] int SecondsFromEntryIndex(int index);

// The clipboard poll's period for a stored interval, in milliseconds. A value
// the dialog would show as "1 sec" polls every second, so the poll always
// runs at the rate the dialog shows.
[[nodiscard]] int ClipboardPollMilliseconds(int pollInterval);
