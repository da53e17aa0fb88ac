// The fonts and brushes every form shares, made on first use.
#include "win32/forminternal.h"

#include <tuple>

namespace {

using TFontKey = std::tuple<std::wstring, int, bool, bool>; // face, pixels, bold, underline
std::map<TFontKey, HFONT>& Fonts() {
    static std::map<TFontKey, HFONT> fonts;
    return fonts;
}
std::map<COLORREF, HBRUSH>& Brushes() {
    static std::map<COLORREF, HBRUSH> brushes;
    return brushes;
}

} // namespace

const TControlFont DefaultFormFont = {L"MS Sans Serif", 11, false, false};

void DoneFormRuntime() {
    for (auto& font : Fonts())
        DeleteObject(font.second);
    Fonts().clear();
    for (auto& brush : Brushes())
        DeleteObject(brush.second);
    Brushes().clear();
}

// Functions of Windows 10 1607 and later, looked up so that an older system
// still runs the program, at the system's DPI.
template <typename F> F Newer(const char* name) {
    return reinterpret_cast<F>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

int ScaleToDpi(int value, int dpi) {
    return MulDiv(value, dpi, LayoutDpi);
}

int WindowDpi(HWND window) {
    static const auto dpiForWindow = Newer<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    if (dpiForWindow && window)
        if (const UINT dpi = dpiForWindow(window))
            return static_cast<int>(dpi);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : LayoutDpi;
}

int MetricForDpi(int index, int dpi) {
    static const auto metricForDpi = Newer<int(WINAPI*)(int, UINT)>("GetSystemMetricsForDpi");
    if (metricForDpi)
        return metricForDpi(index, static_cast<UINT>(dpi));
    return GetSystemMetrics(index);
}

HFONT SharedFont(const TControlFont& font, int dpi, int smaller) {
    std::wstring face = font.Family ? font.Family : DefaultFormFont.Family;
    // The layouts' dialog face is a bitmap font, drawn at a few sizes only;
    // its outline twin has the same design and scales to any DPI.
    if (face == L"MS Sans Serif")
        face = L"Microsoft Sans Serif";
    const int size = ScaleToDpi(font.PixelSize ? font.PixelSize : DefaultFormFont.PixelSize, dpi);
    TFontKey key{face, size - smaller, font.Bold, font.Underline};
    auto found = Fonts().find(key);
    if (found != Fonts().end())
        return found->second;
    // A negative height asks for the character height in pixels, as the
    // layouts give it.
    HFONT handle =
        CreateFontW(-std::get<1>(key), 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, FALSE,
                    font.Underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, std::get<0>(key).c_str());
    Fonts()[key] = handle;
    return handle;
}

HBRUSH SharedBrush(COLORREF colour) {
    auto found = Brushes().find(colour);
    if (found != Brushes().end())
        return found->second;
    HBRUSH brush = CreateSolidBrush(colour);
    Brushes()[colour] = brush;
    return brush;
}

COLORREF ToColorRef(std::int32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}
