// Text as the workbook holds it (8-bit characters, UTF-16 units) turned into
// 8-bit text in a target code page.
#pragma once

#include "xls/codepage.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Appends 8-bit text in a target code page, made of workbook characters, to
// `out`.
class TTextBuilder {
public:
    TTextBuilder(const TCodePageConverter& target, std::string& out) : Target(target), Out(out) {}
    // 8-bit characters: Latin-1 in BIFF8, Windows-1252 in older formats.
    // Converted when the target is UTF-8, taken byte for byte otherwise.
    void Add8(const uint8_t* bytes, size_t count, bool windows1252);
    // UTF-16LE characters, `units` of them.
    void Add16(const uint8_t* bytes, size_t units);
    // Ends one text: converts what UTF-16 is still pending.
    void Finish();

private:
    const TCodePageConverter& Target;
    std::string& Out;
    std::u16string Pending; // kept whole so surrogate pairs survive splits
};
