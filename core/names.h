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

// True when the text holds a character that no avatar name holds: a control
// character, or one of "[", "]", ":", "@", "/" (what is left of a chat line's
// time stamp and speaker, an address) or "," (names are cut at commas, so a
// name holding one would come back as two).
[[nodiscard]] bool HasNonNameCharacter(const std::string& text);

// True when the item, trimmed, still holds a space (first and last name) and
// no character of HasNonNameCharacter: a CR, TAB, ESC or NUL inside would be
// pasted as it is, split the name's line in the log, or cut it short on a
// clipboard; the others find nobody in the chooser.
[[nodiscard]] bool IsAvatarName(const std::string& item);

// `line` without a leading chat prefix, as the viewer's chat history writes
// one before each line: a bracketed time stamp ("[12:34]", "[2026/12/01
// 12:34]"), then the speaker and ": ". A line without one comes back as it is.
[[nodiscard]] std::string WithoutChatPrefix(const std::string& line);

// The avatar's user name as the viewer's search service writes it, which the
// Person Chooser matches exactly: lower case, a trailing " Resident" dropped,
// first and last name joined by "." ("Ann Lee" -> "ann.lee", "bobsmith123
// Resident" -> "bobsmith123"). A name that cannot be a user name (more than
// two words, a character other than an ASCII letter or digit) comes back
// as it stands.
[[nodiscard]] std::string UserNameForm(const std::string& name);
