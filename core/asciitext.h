// Letter case of plain ASCII, the same under every locale: option words, ini
// keys, web addresses and resource names compare this way.
#pragma once

#include <string>

inline char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string LowerAscii(std::string text) {
    for (char& c : text)
        c = LowerAscii(c);
    return text;
}
