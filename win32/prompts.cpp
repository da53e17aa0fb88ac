#include "win32/prompts.h"

#include "win32/formruntime.h"

namespace {

const wchar_t* const BoxProcProperty = L"QuillaneBoxProc";

// The box's own procedure, behind one that keeps it inactive: every show and
// move of it goes without activation, and a click on it does not activate it
// either (its buttons still take the click).
LRESULT CALLBACK InactiveBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto boxProc = reinterpret_cast<WNDPROC>(GetPropW(window, BoxProcProperty));
    if (message == WM_WINDOWPOSCHANGING)
        reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_NOACTIVATE;
    if (message == WM_MOUSEACTIVATE)
        return MA_NOACTIVATE;
    if (message == WM_NCDESTROY) {
        RemovePropW(window, BoxProcProperty);
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(boxProc));
    }
    return CallWindowProcW(boxProc, window, message, wParam, lParam);
}

LRESULT CALLBACK KeepBoxesInactive(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE)
        return 1; // not activated
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTW* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        HWND window = reinterpret_cast<HWND>(wParam);
        if (create && !(create->style & WS_CHILD) && !GetPropW(window, BoxProcProperty)) {
            // Showing a window activates it, and the foreground follows
            // before any activation hook is asked (Wine); and a window
            // manager offers the focus to a new window, which it takes
            // unless it never activates.
            SetWindowLongPtrW(window, GWL_EXSTYLE,
                              GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_NOACTIVATE);
            SetPropW(window, BoxProcProperty,
                     reinterpret_cast<HANDLE>(GetWindowLongPtrW(window, GWLP_WNDPROC)));
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(InactiveBoxProc));
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// While it lives, no window this thread makes becomes active or the
// foreground window: a message box would otherwise take the foreground where
// the system lets a newly started program have it.
class TNoActivation {
public:
    explicit TNoActivation(bool on)
        : Hook(on ? SetWindowsHookExW(WH_CBT, KeepBoxesInactive, nullptr, GetCurrentThreadId())
                  : nullptr) {}
    ~TNoActivation() {
        if (Hook)
            UnhookWindowsHookEx(Hook);
    }
    TNoActivation(const TNoActivation&) = delete;
    TNoActivation& operator=(const TNoActivation&) = delete;

private:
    HHOOK Hook;
};

} // namespace

HWND TWin32Prompts::BoxOwner() const {
    // Null when the calling thread has no active window.
    HWND active = GetActiveWindow();
    return active ? active : Owner;
}

bool TWin32Prompts::Confirm(const std::string& text) {
    const TNoActivation quiet(KeepOffKeyboard);
    return MessageBoxW(BoxOwner(), ToWide(text).c_str(), L"Confirm", MB_YESNO | MB_ICONQUESTION) ==
           IDYES;
}

bool TWin32Prompts::ConfirmNo(const std::string& text) {
    const TNoActivation quiet(KeepOffKeyboard);
    return MessageBoxW(BoxOwner(), ToWide(text).c_str(), L"Confirm",
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void TWin32Prompts::Inform(const std::string& text) {
    const TNoActivation quiet(KeepOffKeyboard);
    MessageBoxW(BoxOwner(), ToWide(text).c_str(), L"Information", MB_OK | MB_ICONINFORMATION);
}

void TWin32Prompts::Error(const std::string& text) {
    const TNoActivation quiet(KeepOffKeyboard);
    ShowErrorBox(BoxOwner(), text);
}
