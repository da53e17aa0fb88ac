// UTF-8 and UTF-16: checking, encoding and converting between them. Every
// part of the program that turns text from one into the other uses these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A code point as UTF-8.
void AppendCodePointAsUtf8(std::string& out, uint32_t code);

// UTF-16 to UTF-8, a lone surrogate becoming U+FFFD.
void AppendUtf16AsUtf8(std::string& out, const char16_t* units, size_t count);

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Valid UTF-8 (as IsValidUtf8 accepts) appended to `out` as UTF-16.
void Utf8ToUtf16(std::string_view text, std::u16string& out);

// UTF-16 bytes (after the byte-order mark) to UTF-8, fed in pieces of any
// size, so a file is converted as it is read. A lone surrogate or a last odd
// byte becomes U+FFFD, as editors show them, rather than losing the file.
class TUtf16ToUtf8 {
public:
    explicit TUtf16ToUtf8(bool bigEndian) : BigEndian(bigEndian) {}
    void Append(std::string_view bytes, std::string& out);
    // What is left at the end: a high surrogate without its pair, an odd byte.
    void Finish(std::string& out);

private:
    void Unit(uint32_t unit, std::string& out);

    bool BigEndian;
    int OddByte = -1;  // the first byte of a unit split between pieces
    uint32_t High = 0; // a high surrogate waiting for its low one
};

// All of `bytes` at once.
std::string Utf16BytesToUtf8(std::string_view bytes, bool bigEndian);
