#include "core/systemerror.h"

#include <windows.h>

std::string SystemErrorText(unsigned long error, const wchar_t* module) {
    DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    HMODULE source = module ? GetModuleHandleW(module) : nullptr;
    if (source)
        flags |= FORMAT_MESSAGE_FROM_HMODULE;
    wchar_t* buffer = nullptr;
    DWORD n =
        FormatMessageW(flags, source, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    while (n > 0 && (buffer[n - 1] <= L' ' || buffer[n - 1] == L'.'))
        --n;
    std::string text;
    if (n > 0) {
        const int size = WideCharToMultiByte(CP_ACP, 0, buffer, static_cast<int>(n), nullptr, 0,
                                             nullptr, nullptr);
        if (size > 0) {
            text.resize(static_cast<size_t>(size));
            WideCharToMultiByte(CP_ACP, 0, buffer, static_cast<int>(n), &text[0], size, nullptr,
                                nullptr);
        }
    }
    LocalFree(buffer);
    return text.empty() ? "error " + std::to_string(error) : text;
}
