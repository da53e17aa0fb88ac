// Code-page conversion through the Windows API, which gives one byte per
// UTF-16 unit for single-byte code pages and best-fit replacements by itself.
#include "xls/codepage.h"
#include "xls/xlserror.h"

#include <windows.h>

namespace {

class TWinConverter : public TCodePageConverter {
public:
    explicit TWinConverter(UINT codePage) : CodePage(codePage) {}
    bool TargetIsUtf8() const override { return CodePage == CP_UTF8; }
    void AppendUtf16(std::string& out, const char16_t* units, size_t count) const override {
        if (count == 0)
            return;
        const auto* wide = reinterpret_cast<const wchar_t*>(units);
        const int n = WideCharToMultiByte(CodePage, 0, wide, static_cast<int>(count), nullptr, 0,
                                          nullptr, nullptr);
        if (n <= 0)
            return;
        const size_t start = out.size();
        out.resize(start + static_cast<size_t>(n));
        WideCharToMultiByte(CodePage, 0, wide, static_cast<int>(count), &out[start], n, nullptr,
                            nullptr);
    }

private:
    UINT CodePage;
};

} // namespace

std::unique_ptr<TCodePageConverter> CreateCodePageConverter(int codePage) {
    const UINT resolved = codePage == 0 ? GetACP() : static_cast<UINT>(codePage);
    if (!IsValidCodePage(resolved))
        throw EXLSError("Code page " + std::to_string(codePage) + " is not supported");
    return std::make_unique<TWinConverter>(resolved);
}
