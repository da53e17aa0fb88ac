// Texts between the program (8-bit, the ANSI code page) and the controls,
// and the error box.
#include "text/pathtext.h"
#include "win32/forminternal.h"

#include <commctrl.h>

#include <algorithm>

void ShowErrorBox(HWND owner, const std::string& message) {
    MessageBoxW(owner, ToWide(ErrorBoxText(message)).c_str(), L"Quillane", MB_OK | MB_ICONERROR);
}

std::wstring ToWide(const std::string& text) {
    return AnsiToWide(text);
}

std::string FromWide(const std::wstring& text) {
    return WideToAnsi(text);
}

// Edit controls break lines at CR LF; the program's texts at LF.
std::wstring ToEditText(const std::string& text) {
    const std::wstring wide = ToWide(text);
    std::wstring out;
    out.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] == L'\n' && (i == 0 || wide[i - 1] != L'\r'))
            out += L'\r';
        out += wide[i];
    }
    return out;
}

// Adds `text` as new lines at the end of a memo.
void AppendLines(HWND memo, const std::string& text) {
    const int end = GetWindowTextLengthW(memo);
    SendMessageW(memo, EM_SETSEL, static_cast<WPARAM>(end), end);
    const std::wstring lines = (end > 0 ? L"\r\n" : L"") + ToEditText(text);
    SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(lines.c_str()));
}

std::wstring GetControlText(HWND control) {
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}

void SetControlText(HWND control, const std::wstring& text) {
    SetWindowTextW(control, text.c_str());
}

namespace {

// The rectangle DrawText gives the control's text in the control's font, on
// the control's own device context: under Wine a memory context measures some
// faces narrower than the control then draws them.
RECT MeasureText(HWND control, const std::wstring& text, UINT format, int width) {
    HDC dc = GetDC(control);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT area = {0, 0, width, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_CALCRECT | format);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return area;
}

bool IsButtonClass(HWND control) {
    wchar_t name[32] = {};
    GetClassNameW(control, name, 32);
    return lstrcmpiW(name, WC_BUTTONW) == 0;
}

} // namespace

int CaptionWidth(HWND control) {
    const std::wstring text = GetControlText(control);
    const bool button = IsButtonClass(control);
    // Buttons show "&" as the mark of their key; labels here show it as itself.
    const RECT area = MeasureText(control, text, DT_SINGLELINE | (button ? 0 : DT_NOPREFIX), 0);
    int width = area.right - area.left;
    if (!button)
        return width;
    const int dpi = WindowDpi(control);
    const LONG_PTR type = GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
        // The raised border and the focus rectangle's gap on either side.
        return width + 2 * (2 * MetricForDpi(SM_CXEDGE, dpi) + ScaleToDpi(3, dpi));
    // The box and the gap before the caption.
    return width + MetricForDpi(SM_CXMENUCHECK, dpi) + 2 * MetricForDpi(SM_CXEDGE, dpi) +
           ScaleToDpi(2, dpi);
}

int WrappedTextHeight(HWND control, int width) {
    const RECT area =
        MeasureText(control, GetControlText(control), DT_WORDBREAK | DT_NOPREFIX, width);
    return area.bottom - area.top;
}

RECT DrawnTextExtent(HWND control, int width, int height) {
    RECT extent = {width, height, 0, 0};
    if (width <= 0 || height <= 0)
        return extent;
    RECT before;
    GetWindowRect(control, &before);
    const int oldWidth = before.right - before.left, oldHeight = before.bottom - before.top;
    const UINT quiet = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
    SetWindowPos(control, nullptr, 0, 0, width, height, quiet);

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(control);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(control, screen);
    if (dc && bitmap && bits) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        const RECT all = {0, 0, width, height};
        FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
        SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc),
                     PRF_CLIENT | PRF_ERASEBKGND);
        GdiFlush();
        const auto* pixel = static_cast<const DWORD*>(bits);
        // The background, where no text reaches: the far corner.
        const DWORD background = pixel[static_cast<size_t>(width) * height - 1] & 0xFFFFFF;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((pixel[static_cast<size_t>(y) * width + x] & 0xFFFFFF) != background) {
                    extent.left = std::min<LONG>(extent.left, x);
                    extent.top = std::min<LONG>(extent.top, y);
                    extent.right = std::max<LONG>(extent.right, x + 1);
                    extent.bottom = y + 1;
                }
        SelectObject(dc, old);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (dc)
        DeleteDC(dc);
    SetWindowPos(control, nullptr, 0, 0, oldWidth, oldHeight, quiet);
    if (extent.right <= extent.left)
        return {0, 0, 0, 0};
    return extent;
}
