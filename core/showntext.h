// Text from outside (a server's reply) made fit for a window or a message: a
// version field of 900 KB or a reason phrase full of control characters must
// not become a box larger than the screen or a row of boxes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// `text` with every control character other than a line break made a blank
// (runs of them one blank), blanks at either end taken off, cut to
// `maxChars` characters and `maxLines` lines, "..." marking a cut. Line breaks
// (CR LF, LF, CR) become CR LF, never more than one empty line in a row;
// with `maxLines` 1 they are blanks too. A
// UTF-8 sequence is never split, and the bytes stay within four per
// character.
[[nodiscard]] std::string TextToShow(std::string_view text, size_t maxChars, size_t maxLines = 1);
