// Converting UTF-16 text (out of a workbook or a CSV file) into 8-bit text of
// a Windows code page. One interface, one backend per platform (iconv, or the
// Windows API).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// A code page the system does not know. The message is meant for the user.
class ECodePageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TCodePageConverter {
public:
    virtual ~TCodePageConverter() = default;
    // True when the target is UTF-8: 8-bit text taken from a workbook must then
    // be converted too, so that the result stays valid UTF-8.
    virtual bool TargetIsUtf8() const = 0;
    // Appends `count` UTF-16 units converted to the target. Single-byte code
    // pages give exactly one byte per unit, with a one-byte replacement for
    // what they cannot represent.
    virtual void AppendUtf16(std::string& out, const char16_t* units, size_t count) const = 0;
};

// Code page 0 is the system's code page: UTF-8 on Linux, the ANSI code page on
// Windows. Throws ECodePageError for a code page the system does not know.
std::unique_ptr<TCodePageConverter> CreateCodePageConverter(int codePage);

// Windows-1252 characters 0x80 to 0x9F (0xA0 and up are Latin-1); the five
// holes map to the C1 controls, as the Windows conversion does. Older
// workbooks and CSV files saved in that code page both need it.
inline constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Windows-1252 bytes appended to `out` as UTF-16.
void Windows1252ToUtf16(std::string_view text, std::u16string& out);
