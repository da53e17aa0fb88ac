#include "platform/platform.h"

#if defined(_WIN32)
#include <windows.h>
#endif

std::string SystemText(const std::string& utf8, const std::string& fallback) {
#if defined(_WIN32)
    const int size = static_cast<int>(utf8.size());
    const int wideSize =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (wideSize <= 0)
        return fallback;
    std::wstring wide(static_cast<size_t>(wideSize), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, &wide[0], wideSize);
    BOOL lossy = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wideSize, nullptr,
                                      0, nullptr, &lossy);
    if (n <= 0 || lossy)
        return fallback;
    std::string text(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wideSize, &text[0], n, nullptr,
                        nullptr);
    return text;
#else
    (void)fallback;
    return utf8;
#endif
}
