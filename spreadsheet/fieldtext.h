// The text encodings a transactions text file comes in, decoded to what the
// program hands out. Kept apart from the CSV parse, so that the rules for
// UTF-8, UTF-16 and Windows-1252 live in one place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TCodePageConverter;

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text);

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

// How one field's bytes were read.
enum class TFieldEncoding { Ascii, Utf8, Windows1252 };

// The encoding of one field: UTF-8 when its bytes are valid UTF-8, else
// Windows-1252. Decided for each field alone, so one stray byte in a
// description leaves every other field as it was written.
TFieldEncoding FieldEncoding(std::string_view bytes);

// Appends the field's text converted to `target`. `scratch` is reused
// between calls to spare an allocation per field.
void AppendFieldText(std::string& out, std::string_view bytes, const TCodePageConverter& target,
                     std::u16string& scratch);
