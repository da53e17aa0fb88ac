#include "text/pathtext.h"

#include <windows.h>

namespace {

// Every conversion between the program's 8-bit texts and UTF-16 goes through
// these two, the system's own. False when the system refuses the text (with
// MB_ERR_INVALID_CHARS: text that is not valid in `codePage`); empty text is
// converted.
bool ToUtf16(const std::string& text, UINT codePage, DWORD flags, std::wstring& wide) {
    wide.clear();
    if (text.empty())
        return true;
    const int size = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
    if (n <= 0)
        return false;
    wide.resize(static_cast<size_t>(n));
    MultiByteToWideChar(codePage, flags, text.data(), size, &wide[0], n);
    return true;
}

// `lossy`, where given, tells whether a character had no equivalent in
// `codePage` (with WC_NO_BEST_FIT_CHARS, a near one does not count). A UTF-8
// code page holds every character, and the system takes neither flags nor
// `lossy` for it.
bool FromUtf16(const std::wstring& wide, UINT codePage, DWORD flags, BOOL* lossy,
               std::string& text) {
    text.clear();
    if (lossy)
        *lossy = FALSE;
    if (wide.empty())
        return true;
    if (codePage == CP_UTF8 || (codePage == CP_ACP && GetACP() == CP_UTF8)) {
        flags = 0;
        lossy = nullptr;
    }
    const int size = static_cast<int>(wide.size());
    const int n =
        WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, lossy);
    if (n <= 0)
        return false;
    text.resize(static_cast<size_t>(n));
    WideCharToMultiByte(codePage, flags, wide.data(), size, &text[0], n, nullptr, nullptr);
    return true;
}

} // namespace

std::wstring WidePath(const std::string& path) {
    std::wstring wide;
    ToUtf16(path, CP_UTF8, 0, wide);
    return wide;
}

std::string PathFromWide(const std::wstring& path) {
    std::string text;
    FromUtf16(path, CP_UTF8, 0, nullptr, text);
    return text;
}

std::wstring AnsiToWide(const std::string& text) {
    std::wstring wide;
    ToUtf16(text, CP_ACP, 0, wide);
    return wide;
}

std::string WideToAnsi(const std::wstring& text) {
    std::string narrow;
    FromUtf16(text, CP_ACP, 0, nullptr, narrow);
    return narrow;
}

std::string PathAsText(const std::string& path) {
    return WideToAnsi(WidePath(path));
}

std::string SystemText(const std::string& utf8, const std::string& fallback) {
    std::wstring wide;
    std::string text;
    BOOL lossy = FALSE;
    if (!ToUtf16(utf8, CP_UTF8, MB_ERR_INVALID_CHARS, wide) ||
        !FromUtf16(wide, CP_ACP, WC_NO_BEST_FIT_CHARS, &lossy, text) || lossy)
        return fallback;
    return text;
}
