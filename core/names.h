// Cutting pasted text into names, and the rule for what counts as an avatar name.
#pragma once

#include <string>
#include <vector>

// Removes every character with a code of 32 or less from both ends.
[[nodiscard]] std::string Trim(const std::string& text);

// Appends the trimmed items of `text`, cut at every `separator`, to `list`.
// Empty items between separators are kept; a text that is blank after
// trimming adds nothing. `separator` must not be empty.
void SplitNames(std::vector<std::string>& list, const std::string& text,
                const std::string& separator);

// True when the text holds a control character (below 32, or 127).
[[nodiscard]] bool HasControlCharacter(const std::string& text);

// True when the item, trimmed, still holds a space (first and last name) and
// no control character: a CR, TAB, ESC or NUL inside would be pasted as it is,
// split the name's line in the log, or cut it short on a clipboard.
[[nodiscard]] bool IsAvatarName(const std::string& item);
