// Paths are UTF-8 text on every system; on Windows they reach the system as
// UTF-16, so any file name it allows can be opened. (The texts inside the
// files keep their own encoding.) The program's own texts are the system's
// 8-bit text: UTF-8 on Linux, the ANSI code page on Windows, converted to and
// from UTF-16 here alone.
#pragma once

#include <string>

// A path as a message or window shows it: on Windows in the ANSI code page of
// the program's texts, a character the code page lacks shown as "?".
std::string PathAsText(const std::string& path);

// A text of the program's own, written in UTF-8, in the system's 8-bit text
// (UTF-8 on Linux, the ANSI code page on Windows); `fallback` where that code
// page cannot hold it.
std::string SystemText(const std::string& utf8, const std::string& fallback);

#ifdef _WIN32
// A path to and from the system's UTF-16.
std::wstring WidePath(const std::string& path);
std::string PathFromWide(const std::wstring& path);

// Text of the ANSI code page as UTF-16 and back (the system's own conversion).
std::wstring AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);
#endif
