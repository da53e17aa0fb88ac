#include "text/pathtext.h"

#include <windows.h>

namespace {

std::wstring ToUtf16(const std::string& text, UINT codePage) {
    std::wstring wide;
    const int n =
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n > 0) {
        wide.resize(static_cast<size_t>(n));
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    }
    return wide;
}

std::string FromUtf16(const std::wstring& wide, UINT codePage) {
    std::string text;
    const int n = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    if (n > 0) {
        text.resize(static_cast<size_t>(n));
        WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), &text[0], n,
                            nullptr, nullptr);
    }
    return text;
}

} // namespace

std::wstring WidePath(const std::string& path) {
    return ToUtf16(path, CP_UTF8);
}

std::string PathFromWide(const std::wstring& path) {
    return FromUtf16(path, CP_UTF8);
}

std::string PathAsText(const std::string& path) {
    return FromUtf16(WidePath(path), CP_ACP);
}
