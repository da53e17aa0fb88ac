// A top-level window of the form runtime, its modal loop and its keys.
#include "win32/forminternal.h"

#include <commctrl.h>

#include <algorithm>
#include <cwctype>
#include <stdexcept>

using namespace formruntime;

// Ties each window to its TWin32Window object. The constructor passes this as the creation
// parameter; WM_NCCREATE stores it in the window's user data and fills in Handle, so HandleMessage
// can use Handle before CreateWindowExW has returned. Messages that come before WM_NCCREATE find
// null user data and get the default handling.
LRESULT CALLBACK FormWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* form = static_cast<TWin32Window*>(create->lpCreateParams);
        form->Handle = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TWin32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form)
        return DefWindowProcW(window, message, wParam, lParam);
    // An exception must not cross the system's dispatch: it ends here, in the
    // error box, and the program goes on.
    try {
        return form->HandleMessage(message, wParam, lParam);
    } catch (const std::exception& e) {
        TWin32Window::ShowException(e.what());
    } catch (...) {
        TWin32Window::ShowException("Unknown error");
    }
    return 0;
}

void InitFormRuntime() {
    static bool done = false;
    if (done)
        return;
    // The constructor of every window calls this function; the flag keeps the classes from being
    // registered a second time.
    done = true;
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES | ICC_TAB_CLASSES |
                                                           ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    WNDCLASSEXW form = {};
    form.cbSize = sizeof(form);
    form.lpfnWndProc = FormWindowProc;
    form.hInstance = Instance();
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    form.hIcon = LoadIconW(Instance(), MAKEINTRESOURCEW(1)); // the program's icon, when linked in
    form.lpszClassName = FormClass;
    RegisterClassExW(&form);

    // Starts as a copy, so size, instance, cursor and background brush are shared; only the
    // procedure, the icon and the name differ.
    WNDCLASSEXW container = form;
    container.lpfnWndProc = ContainerProc;
    container.hIcon = nullptr;
    container.lpszClassName = ContainerClass;
    RegisterClassExW(&container);
}

// ---- TWin32Window

std::function<void(const std::string&)> TWin32Window::ErrorSink = [](const std::string& message) {
    // The box is owned by this thread's active window, which stays blocked until the box is
    // closed.
    ShowErrorBox(GetActiveWindow(), message);
};

// The catch blocks of FormWindowProc and TranslateFormKeys end here. An empty ErrorSink drops the
// message without a box.
void TWin32Window::ShowException(const char* message) {
    if (ErrorSink)
        ErrorSink(message);
}

namespace {

// The frame around a client area of the table's size at `dpi`.
SIZE FrameSize(const TFormTable& table, HWND window, int dpi) {
    // Looked up once at run time, because older Windows lacks this function and a direct import
    // would keep the program from starting there. The fallback below knows nothing of the window's
    // own DPI.
    static const auto adjustForDpi =
        reinterpret_cast<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    // The rectangle starts as the client area and is grown outwards, so left and top turn negative
    // and the size is the difference of the edges. A client area of 400 x 300 with borders of 3
    // and a caption of 23 becomes {-3, -26, 403, 303}, that is 406 x 329.
    RECT frame = {0, 0, ScaleToDpi(table.Width, dpi), ScaleToDpi(table.Height, dpi)};
    if (adjustForDpi)
        adjustForDpi(&frame, style, FALSE, exStyle, static_cast<UINT>(dpi));
    else
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

} // namespace

// Builds in a fixed order: the window at size zero, its DPI, the outer size for that DPI, the tool
// tip window, and last the controls, which are handed both the tool tip and the DPI. Controls is
// therefore still null for messages sent during the first steps.
TWin32Window::TWin32Window(const TFormTable& table, HWND owner, DWORD style, DWORD exStyle) {
    InitFormRuntime();
    // The DPI is the window's own, known once it exists: the size follows.
    CreateWindowExW(exStyle, FormClass, table.Caption, style | WS_CLIPCHILDREN, CW_USEDEFAULT,
                    CW_USEDEFAULT, 0, 0, owner, nullptr, Instance(), this);
    // FormWindowProc sets Handle during the call above, which is why the call's return value is
    // not needed.
    if (!Handle)
        throw std::runtime_error("Cannot create the window");
    const int dpi = WindowDpi(Handle);
    const SIZE frame = FrameSize(table, Handle, dpi);
    SetWindowPos(Handle, nullptr, 0, 0, frame.cx, frame.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ToolTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, Handle, nullptr, Instance(), nullptr);
    // Long hints wrap instead of running off the screen.
    SendMessageW(ToolTip, TTM_SETMAXTIPWIDTH, 0, ScaleToDpi(400, dpi));
    Controls = std::make_unique<TFormControls>(table, Handle, ToolTip, dpi);
}

// Answers WM_DPICHANGED. The system's proposed rectangle is taken as it is, without FrameSize, and
// the tool tip width is set again because it is held in pixels.
void TWin32Window::ChangeDpi(int dpi, const RECT& frame) {
    // The frame first: the controls measure their room in the new client area.
    SetWindowPos(Handle, nullptr, frame.left, frame.top, frame.right - frame.left,
                 frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(ToolTip, TTM_SETMAXTIPWIDTH, 0, ScaleToDpi(400, dpi));
    Controls->SetDpi(dpi);
    // The pages' controls after the tab control gave their pages the new size.
    for (auto& form : PageForms)
        form->SetDpi(dpi);
}

// DestroyWindow sends its last messages to FormWindowProc before it returns, so it runs here,
// while Controls and PageForms still exist. The child windows and the tool tip, which this window
// owns, go with it.
TWin32Window::~TWin32Window() {
    if (Handle) {
        DestroyWindow(Handle);
        Handle = nullptr;
    }
}

// Puts a second form table on a tab page: a container as large as the page's present client area,
// with its own TFormControls sharing the window's tool tip and DPI. The returned reference stays
// valid when more pages are added, since PageForms holds pointers and the object itself does not
// move.
TFormControls& TWin32Window::AddPageForm(int pageRow, const TFormTable& table) {
    HWND page = (*Controls)[pageRow];
    RECT area;
    GetClientRect(page, &area);
    HWND host = CreateWindowExW(WS_EX_CONTROLPARENT, ContainerClass, L"",
                                WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, area.right,
                                area.bottom, page, nullptr, Instance(), nullptr);
    if (!host)
        throw std::runtime_error(std::string("Cannot create the page ") + table.ClassName);
    PageForms.push_back(std::make_unique<TFormControls>(table, host, ToolTip, Controls->Dpi()));
    Controls->AttachToPage(pageRow, *PageForms.back());
    return *PageForms.back();
}

// Gives the controls that can take the focus right now, in tab order. IsWindowVisible also looks
// at the parents, so the chain is empty until the window itself is shown, and controls inside a
// hidden parent are left out.
std::vector<HWND> TWin32Window::TabChain() const {
    std::vector<HWND> all;
    Controls->AppendTabChain(all);
    std::vector<HWND> chain;
    for (HWND control : all)
        if (control && IsWindowVisible(control) && IsWindowEnabled(control))
            chain.push_back(control);
    return chain;
}

void TWin32Window::FocusNext(bool backwards) {
    const std::vector<HWND> chain = TabChain();
    if (chain.empty())
        return;
    HWND focus = GetFocus();
    int at = -1;
    // The focus can sit in a child of a tab stop, such as the edit field inside an editable combo
    // box; that counts as the stop itself.
    for (size_t i = 0; i < chain.size(); ++i)
        if (chain[i] == focus || (focus && IsChild(chain[i], focus)))
            at = static_cast<int>(i);
    const int count = static_cast<int>(chain.size());
    int next;
    // Without a current stop, Tab starts at the first and Shift+Tab at the last. Otherwise the
    // step wraps round: with 5 stops, forward from 4 gives (4 + 1) % 5 = 0, and back from 0 gives
    // (0 + 4) % 5 = 4. Adding count - 1 instead of subtracting 1 keeps the remainder from going
    // negative.
    if (at < 0)
        next = backwards ? count - 1 : 0;
    else
        next = (at + (backwards ? count - 1 : 1)) % count;
    SetFocus(chain[static_cast<size_t>(next)]);
}

// A missing, hidden or minimized window has no useful place on the screen, so the work area of the
// primary monitor stands in for it.
void TWin32Window::CentreOn(HWND over) {
    RECT area;
    if (over && IsWindowVisible(over) && !IsIconic(over))
        GetWindowRect(over, &area);
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT own;
    GetWindowRect(Handle, &own);
    const int w = own.right - own.left;
    const int h = own.bottom - own.top;
    // Half of the spare room goes on either side: an area 1920 wide and a window 800 wide give x =
    // 560. A window taller than the area gets a negative offset, for example (1040 - 1100) / 2 =
    // -30, which is raised to 0 below so that the caption stays in reach.
    const int x = area.left + (area.right - area.left - w) / 2;
    const int y = area.top + (area.bottom - area.top - h) / 2;
    SetWindowPos(Handle, nullptr, std::max<int>(x, 0), std::max<int>(y, 0), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Runs its own message loop until something sets ModalResult, with the owner disabled meanwhile.
// The window is only hidden at the end, so the caller can still read its controls and may show it
// again.
int TWin32Window::ShowModal() {
    HWND owner = GetWindow(Handle, GW_OWNER);
    // An owner that was disabled before, perhaps by another modal window, must stay disabled
    // afterwards.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (owner)
        EnableWindow(owner, FALSE);
    // Set before the window shows, because WM_CLOSE reads it to choose between ending this loop
    // and destroying the window.
    IsModal = true;
    ModalResult = mrNone;
    ShowWindow(Handle, SW_SHOW);
    SetForegroundWindow(Handle);
    // Asked for only after ShowWindow: TabChain leaves out controls whose window is not visible.
    const std::vector<HWND> chain = TabChain();
    if (!chain.empty())
        SetFocus(chain.front());
    MSG message;
    while (ModalResult == mrNone) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // GetMessageW gives 0 for WM_QUIT and -1 on failure; both end the dialog as cancelled.
        if (got <= 0) {
            // The program is ending: hand the quit on to the outer loop.
            PostQuitMessage(static_cast<int>(message.wParam));
            ModalResult = mrCancel;
            break;
        }
        if (!TranslateFormKeys(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // The owner comes back before this window hides, so it gets the activation.
    if (owner && ownerWasEnabled)
        EnableWindow(owner, TRUE);
    ShowWindow(Handle, SW_HIDE);
    IsModal = false;
    return ModalResult;
}

LRESULT TWin32Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Painting, colours and the hand cursor as in every container.
    LRESULT result = 0;
    if (Controls && Controls->HandleContainerMessage(Handle, -1, message, wParam, lParam, result))
        return result;
    switch (message) {
    case WM_COMMAND: {
        HWND control = reinterpret_cast<HWND>(lParam);
        if (!control)
            break;
        const WORD code = HIWORD(wParam);
        // BN_CLICKED and STN_CLICKED are both 0.
        auto& handlers = code == BN_CLICKED ? OnClick : OnChange;
        if (code != BN_CLICKED && code != CBN_SELCHANGE)
            break;
        auto found = handlers.find(control);
        if (found != handlers.end() && found->second) {
            auto handler = found->second; // the handler may replace itself
            handler();
        }
        return 0;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        bool handled = Controls && Controls->HandleNotify(*header);
        for (size_t i = 0; !handled && i < PageForms.size(); ++i)
            handled = PageForms[i]->HandleNotify(*header);
        if (handled && header->code == TCN_SELCHANGE) {
            auto found = OnChange.find(header->hwndFrom);
            if (found != OnChange.end() && found->second) {
                auto handler = found->second;
                handler();
            }
            return 0;
        }
        break;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_ACTIVATE:
        // Plain windows do not keep their focused control across activation:
        // remember it, and give it back.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(Handle, focus))
                LastFocus = focus;
        } else if (!HIWORD(wParam)) {
            if (LastFocus && IsWindow(LastFocus) && IsWindowVisible(LastFocus) &&
                IsWindowEnabled(LastFocus)) {
                SetFocus(LastFocus);
            } else {
                const std::vector<HWND> chain = TabChain();
                if (!chain.empty())
                    SetFocus(chain.front());
            }
            return 0;
        }
        break;
    case WM_DPICHANGED:
        ChangeDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_CLOSE:
        if (IsModal) {
            ModalResult = mrCancel;
            return 0;
        }
        break;
    }
    return DefWindowProcW(Handle, message, wParam, lParam);
}

// Returns true when the key is used up and must not be dispatched; false lets the focused control
// have it.
bool TWin32Window::HandleKey(MSG& message) {
    HWND focus = GetFocus();
    // In an editable combo box the focus is in the inner edit field, so the parent's class decides
    // which window to ask. While a list is open, Escape is left to the combo box, which closes the
    // list.
    auto comboDropped = [focus]() {
        HWND combo = focus;
        wchar_t name[32] = {};
        GetClassNameW(GetParent(focus), name, 32);
        if (lstrcmpiW(name, WC_COMBOBOXW) == 0)
            combo = GetParent(focus);
        return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
    };
    if (message.message == WM_KEYDOWN) {
        const bool control = GetKeyState(VK_CONTROL) < 0;
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        switch (message.wParam) {
        case VK_TAB:
            if (control) {
                // Ctrl+Tab turns the pages of the window's first tab control.
                for (int row = 0; row < Controls->Table.RowCount; ++row) {
                    if (Controls->Row(row).Kind != TControlKind::TabControl)
                        continue;
                    const int count = static_cast<int>(Controls->PageRows(row).size());
                    // Wraps like FocusNext: with 3 pages, Ctrl+Shift+Tab on page 0 gives (0 + 2) %
                    // 3 = 2. The handler that a mouse click reaches through TCN_SELCHANGE is then
                    // called directly.
                    const int next = (Controls->ActivePage(row) + (shift ? count - 1 : 1)) % count;
                    Controls->SelectPage(row, next);
                    auto found = OnChange.find((*Controls)[row]);
                    if (found != OnChange.end() && found->second) {
                        auto handler = found->second;
                        handler();
                    }
                    return true;
                }
                return false;
            }
            FocusNext(shift);
            return true;
        case VK_ESCAPE:
            if (OnEscape && !comboDropped()) {
                auto handler = OnEscape;
                handler();
                return true;
            }
            return false;
        case VK_RETURN: {
            wchar_t name[32] = {};
            GetClassNameW(focus, name, 32);
            // Check boxes belong to the same window class, so Enter clicks them too. In a memo,
            // Enter goes through as a normal key.
            if (focus && lstrcmpiW(name, WC_BUTTONW) == 0 && IsChild(Handle, focus)) {
                SendMessageW(focus, BM_CLICK, 0, 0);
                return true;
            }
            return false;
        }
        }
        return false;
    }
    if (message.message == WM_SYSCHAR) {
        // Alt and a letter press the button whose caption marks that letter with "&".
        const wchar_t key =
            static_cast<wchar_t>(std::towupper(static_cast<wint_t>(message.wParam)));
        // The window's own rows come first, then the page forms in the order they were added, and
        // the first match wins. Hidden buttons are skipped, so pages that are never visible
        // together can use the same letter.
        std::vector<TFormControls*> sets{Controls.get()};
        for (auto& form : PageForms)
            sets.push_back(form.get());
        for (TFormControls* set : sets) {
            for (int row = 0; row < set->Table.RowCount; ++row) {
                const TControlRow& r = set->Row(row);
                if (r.Kind != TControlKind::Button && r.Kind != TControlKind::CheckBox)
                    continue;
                HWND button = (*set)[row];
                if (!IsWindowVisible(button) || !IsWindowEnabled(button))
                    continue;
                const std::wstring text = GetControlText(button);
                const size_t amp = text.find(L'&');
                // Only the first "&" counts, and one at the very end marks nothing. For "&Start"
                // amp is 0 and text[1] is S, which Alt+S matches in either case because both sides
                // are raised to capitals.
                if (amp != std::wstring::npos && amp + 1 < text.size() &&
                    static_cast<wchar_t>(std::towupper(static_cast<wint_t>(text[amp + 1]))) ==
                        key) {
                    SetFocus(button);
                    SendMessageW(button, BM_CLICK, 0, 0);
                    return true;
                }
            }
        }
    }
    return false;
}

// Every message loop here calls this before TranslateMessage and skips the dispatch when it
// returns true. WM_SYSKEYDOWN must pass through, since TranslateMessage makes the WM_SYSCHAR of an
// Alt letter from it.
bool TranslateFormKeys(MSG& message) {
    if (message.message != WM_KEYDOWN && message.message != WM_SYSCHAR)
        return false;
    if (!message.hwnd)
        return false;
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    wchar_t name[64] = {};
    GetClassNameW(root, name, 64);
    // The user data is a TWin32Window only in windows of this class; others, such as message
    // boxes, may keep something else there.
    if (lstrcmpW(name, FormClass) != 0)
        return false;
    auto* form = reinterpret_cast<TWin32Window*>(GetWindowLongPtrW(root, GWLP_USERDATA));
    if (!form || !form->Controls)
        return false;
    try {
        return form->HandleKey(message);
    } catch (const std::exception& e) {
        TWin32Window::ShowException(e.what());
    } catch (...) {
        TWin32Window::ShowException("Unknown error");
    }
    // A key whose handler threw counts as used, so the control does not act on it as well.
    return true;
}

// Empties the queue and returns without waiting, so long work can keep the windows alive. Handlers
// may run inside this call.
void ProcessPendingMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Left for the loop that owns the program's end.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (!TranslateFormKeys(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

// Returns the code given to PostQuitMessage, or 1 when GetMessageW fails.
int RunMessageLoop() {
    MSG message;
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        if (!TranslateFormKeys(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return got < 0 ? 1 : static_cast<int>(message.wParam);
}
