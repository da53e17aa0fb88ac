// Code-page conversion through the Windows API, which gives one byte per
// UTF-16 unit for single-byte code pages and best-fit replacements by itself.
#include "text/codepage.h"

#include <windows.h>

namespace {

class TWinConverter : public TCodePageConverter {
public:
    explicit TWinConverter(UINT codePage) : CodePage(codePage) {
        CPINFO info = {};
        SingleByte = codePage != CP_UTF8 && GetCPInfo(codePage, &info) && info.MaxCharSize == 1;
    }
    bool TargetIsUtf8() const override { return CodePage == CP_UTF8; }
    void AppendUtf16(std::string& out, const char16_t* units, size_t count) const override {
        if (count == 0)
            return;
        // A single-byte code page gives one byte per unit, but a surrogate
        // pair converts to one replacement: such text goes unit by unit.
        if (SingleByte) {
            for (size_t i = 0; i < count; ++i) {
                if (units[i] >= 0xD800 && units[i] <= 0xDFFF) {
                    for (size_t j = 0; j < count; ++j)
                        Append(out, units + j, 1);
                    return;
                }
            }
        }
        Append(out, units, count);
    }

private:
    void Append(std::string& out, const char16_t* units, size_t count) const {
        const auto* wide = reinterpret_cast<const wchar_t*>(units);
        const int n = WideCharToMultiByte(CodePage, 0, wide, static_cast<int>(count), nullptr, 0,
                                          nullptr, nullptr);
        if (n <= 0) {
            // A unit the system cannot convert at all: the replacement keeps
            // one byte per unit.
            if (SingleByte)
                out.append(count, '?');
            return;
        }
        const size_t start = out.size();
        out.resize(start + static_cast<size_t>(n));
        WideCharToMultiByte(CodePage, 0, wide, static_cast<int>(count), &out[start], n, nullptr,
                            nullptr);
    }

    bool SingleByte = false;
    UINT CodePage;
};

} // namespace

std::unique_ptr<TCodePageConverter> CreateCodePageConverter(int codePage) {
    const UINT resolved = codePage == 0 ? GetACP() : static_cast<UINT>(codePage);
    if (!IsValidCodePage(resolved))
        throw ECodePageError("Code page " + std::to_string(codePage) + " is not supported");
    return std::make_unique<TWinConverter>(resolved);
}
