// Converting UTF-16 text out of a workbook into 8-bit text of a Windows code
// page. One interface, one backend per platform (iconv, or the Windows API).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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
// Windows. Throws EXLSError for a code page the system does not know.
std::unique_ptr<TCodePageConverter> CreateCodePageConverter(int codePage);

// Shared by the backends: UTF-16 to UTF-8, a lone surrogate becoming U+FFFD.
void AppendUtf16AsUtf8(std::string& out, const char16_t* units, size_t count);
// A code point as UTF-8.
void AppendCodePointAsUtf8(std::string& out, uint32_t code);
