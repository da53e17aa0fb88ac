// Stands in for the viewer's Person Chooser in the Windows end-to-end test,
// as tests/e2e/receiver.cpp does on Linux: a window "Receiver" with a
// search box (focused at start), a results list, "Select" and "Close".
//
//   chooser_win LOGFILE [old] [--clipboard=FILE] [--avatars=FILE]
//
// Appends to LOGFILE, one line each, written through at once:
//   Ready                  when the window is shown and the search box focused
//   <key>                  every key press a control receives, named as the
//                          Linux receiver names them: "Ctrl+V", "Return",
//                          "Tab", "Shift+Backtab"; a modifier key alone is
//                          "Shift", "Ctrl", "Alt" or "Meta"
//   Search: <text>         at each Enter in the search box, its text
//   Picked: <text>         when Enter (or Select) picks the found entry
//
// With --clipboard, the bytes of FILE (UTF-8) go on the clipboard as text
// before "Ready", so a test needs no clipboard tool of its own. With
// --avatars, the search finds avatars as the Linux receiver's does.
//
// Tab and Shift+Tab walk the focus search → results → Select → Close and
// back. Enter in the search box puts its text in the list as the one found
// entry; a pick moves the focus where the invite run's Shift+Tab walk expects
// it: three steps before the search box, or two with "old" (old viewers also
// move the focus into the list on the search Enter, so Enter alone picks).
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/standin_directory.h"

namespace {

enum TControl { ctSearch, ctResults, ctSelect, ctClose, ctCount };

struct TChooser {
    HWND Window = nullptr;
    HWND Controls[ctCount] = {};
    HANDLE Log = INVALID_HANDLE_VALUE;
    bool OldViewer = false;
    // The control that had the focus when the window was last deactivated.
    HWND LastFocus = nullptr;
    std::vector<TStandInAvatar> Directory;
};

TChooser Chooser;

std::string ToUtf8(const std::wstring& text) {
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string result(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), result.data(), size, nullptr,
                        nullptr);
    return result;
}

std::wstring FromUtf8(const std::string& text) {
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring result(size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), result.data(), size);
    return result;
}

void WriteLog(const std::string& line) {
    const std::string bytes = line + "\n";
    DWORD written = 0;
    // The log is opened for appending only, so every write lands at its end.
    WriteFile(Chooser.Log, bytes.data(), DWORD(bytes.size()), &written, nullptr);
}

bool IsDown(int virtualKey) {
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

// The key as Qt's portable text names it: modifiers in the order Ctrl, Alt,
// Shift, Meta, then the key; Shift+Tab is Qt's Backtab.
std::string KeyName(WPARAM virtualKey, LPARAM flags) {
    switch (virtualKey) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        return "Shift";
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        return "Ctrl";
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        return "Alt";
    case VK_LWIN:
    case VK_RWIN:
        return "Meta";
    default:
        break;
    }
    std::string key;
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        key = std::string(1, char(virtualKey));
    else if (virtualKey >= VK_F1 && virtualKey <= VK_F24)
        key = "F" + std::to_string(virtualKey - VK_F1 + 1);
    else {
        static const struct {
            WPARAM Key;
            const char* Name;
        } names[] = {{VK_RETURN, "Return"}, {VK_TAB, "Tab"},        {VK_ESCAPE, "Esc"},
                     {VK_SPACE, "Space"},   {VK_BACK, "Backspace"}, {VK_DELETE, "Del"},
                     {VK_INSERT, "Ins"},    {VK_HOME, "Home"},      {VK_END, "End"},
                     {VK_LEFT, "Left"},     {VK_RIGHT, "Right"},    {VK_UP, "Up"},
                     {VK_DOWN, "Down"},     {VK_PRIOR, "PgUp"},     {VK_NEXT, "PgDown"}};
        for (const auto& name : names) {
            if (name.Key == virtualKey)
                key = name.Name;
        }
        if (key.empty())
            return "Unknown(" + std::to_string((flags >> 16) & 0xff) + ")";
    }
    const bool shift = IsDown(VK_SHIFT);
    if (virtualKey == VK_TAB && shift)
        key = "Backtab";
    std::string name;
    if (IsDown(VK_CONTROL))
        name += "Ctrl+";
    if (IsDown(VK_MENU))
        name += "Alt+";
    if (shift)
        name += "Shift+";
    if (IsDown(VK_LWIN) || IsDown(VK_RWIN))
        name += "Meta+";
    return name + key;
}

int ControlIndex(HWND window) {
    for (int i = 0; i < ctCount; ++i) {
        if (Chooser.Controls[i] == window)
            return i;
    }
    return -1;
}

std::wstring WindowText(HWND window) {
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

void Pick() {
    HWND results = Chooser.Controls[ctResults];
    const LRESULT index = SendMessageW(results, LB_GETCURSEL, 0, 0);
    if (index != LB_ERR) {
        std::wstring text(size_t(SendMessageW(results, LB_GETTEXTLEN, WPARAM(index), 0)) + 1,
                          L'\0');
        text.resize(size_t(SendMessageW(results, LB_GETTEXT, WPARAM(index), LPARAM(text.data()))));
        WriteLog("Picked: " + ToUtf8(text));
    }
    SetFocus(Chooser.Controls[Chooser.OldViewer ? ctSelect : ctClose]);
}

void Search() {
    const std::wstring text = WindowText(Chooser.Controls[ctSearch]);
    WriteLog("Search: " + ToUtf8(text));
    HWND results = Chooser.Controls[ctResults];
    SendMessageW(results, LB_RESETCONTENT, 0, 0);
    if (Chooser.Directory.empty() || Chooser.OldViewer) {
        SendMessageW(results, LB_ADDSTRING, 0, LPARAM(text.c_str()));
        SendMessageW(results, LB_SETCURSEL, 0, 0);
    } else {
        // In the order found: the list box does not sort.
        const std::vector<TStandInAvatar> rows = StandInSearch(Chooser.Directory, ToUtf8(text));
        for (const TStandInAvatar& row : rows)
            SendMessageW(results, LB_ADDSTRING, 0, LPARAM(FromUtf8(row.UserName).c_str()));
        if (!rows.empty())
            SendMessageW(results, LB_SETCURSEL, WPARAM(StandInSelection(rows, ToUtf8(text))), 0);
    }
    if (Chooser.OldViewer)
        SetFocus(results);
}

// Logs a key press that reaches one of the controls and does what the Qt
// receiver's controls do with Tab and Enter. Returns true when the key was
// handled here and must not reach the control.
bool HandleKeyDown(const MSG& message) {
    const int control = ControlIndex(message.hwnd);
    if (control < 0 && message.hwnd != Chooser.Window)
        return false;
    WriteLog(KeyName(message.wParam, message.lParam));
    if (message.message != WM_KEYDOWN || control < 0)
        return false;
    if (message.wParam == VK_TAB && !IsDown(VK_CONTROL) && !IsDown(VK_MENU)) {
        const int step = IsDown(VK_SHIFT) ? ctCount - 1 : 1;
        HWND next = Chooser.Controls[(control + step) % ctCount];
        SetFocus(next);
        // A box reached with the keyboard has its text selected, as in a
        // dialog (and in Qt), so the next paste replaces the last search.
        if (next == Chooser.Controls[ctSearch])
            SendMessageW(next, EM_SETSEL, 0, -1);
        return true;
    }
    if (message.wParam == VK_RETURN) {
        if (control == ctSearch)
            Search();
        else if (control == ctResults)
            Pick();
        // Enter on a button does nothing there either; the edit would beep.
        return true;
    }
    return false;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (HWND(lParam) == Chooser.Controls[ctSelect] && HIWORD(wParam) == BN_CLICKED)
            Pick();
        else if (HWND(lParam) == Chooser.Controls[ctClose] && HIWORD(wParam) == BN_CLICKED)
            DestroyWindow(window);
        else if (HWND(lParam) == Chooser.Controls[ctResults] && HIWORD(wParam) == LBN_DBLCLK)
            Pick();
        return 0;
    // Like a dialog (and the Qt receiver), the window gives the focus back to
    // the control that had it when it is activated again, for example when
    // the program minimizes itself at the start of a run.
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE && ControlIndex(GetFocus()) >= 0)
            Chooser.LastFocus = GetFocus();
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETFOCUS:
        SetFocus(Chooser.LastFocus ? Chooser.LastFocus : Chooser.Controls[ctSearch]);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool PutOnClipboard(const std::wstring& fileName) {
    HANDLE file = CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    const std::wstring text = FromUtf8(bytes);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (!memory)
        return false;
    std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    if (!OpenClipboard(Chooser.Window)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    const bool stored = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!stored)
        GlobalFree(memory);
    CloseClipboard();
    return stored;
}

} // namespace

int main() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2) {
        std::fprintf(stderr, "usage: chooser_win LOGFILE [old] [--clipboard=FILE]\n");
        return 2;
    }
    std::wstring clipboardFile;
    for (int i = 2; i < argc; ++i) {
        const std::wstring argument = argv[i];
        if (argument == L"old")
            Chooser.OldViewer = true;
        else if (argument.rfind(L"--clipboard=", 0) == 0)
            clipboardFile = argument.substr(12);
        else if (argument.rfind(L"--avatars=", 0) == 0)
            Chooser.Directory = ReadStandInDirectory(ToUtf8(argument.substr(10)));
    }
    Chooser.Log = CreateFileW(argv[1], FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Chooser.Log == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "chooser_win: cannot open %ls\n", argv[1]);
        return 1;
    }

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"QuillaneTestChooser";
    RegisterClassW(&windowClass);
    Chooser.Window = CreateWindowExW(0, windowClass.lpszClassName, L"Receiver", WS_OVERLAPPEDWINDOW,
                                     CW_USEDEFAULT, CW_USEDEFAULT, 320, 260, nullptr, nullptr,
                                     instance, nullptr);
    const struct {
        const wchar_t* Class;
        const wchar_t* Text;
        DWORD Style;
        int Top, Height;
    } controls[ctCount] = {
        {L"EDIT", L"", WS_BORDER | ES_AUTOHSCROLL, 8, 24},
        {L"LISTBOX", L"", WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 40, 100},
        {L"BUTTON", L"Select", BS_PUSHBUTTON, 148, 26},
        {L"BUTTON", L"Close", BS_PUSHBUTTON, 182, 26},
    };
    for (int i = 0; i < ctCount; ++i) {
        Chooser.Controls[i] = CreateWindowExW(
            0, controls[i].Class, controls[i].Text, WS_CHILD | WS_VISIBLE | controls[i].Style, 8,
            controls[i].Top, 288, controls[i].Height, Chooser.Window, HMENU(INT_PTR(100 + i)),
            instance, nullptr);
    }
    if (!clipboardFile.empty() && !PutOnClipboard(clipboardFile)) {
        std::fprintf(stderr, "chooser_win: cannot put %ls on the clipboard\n",
                     clipboardFile.c_str());
        return 1;
    }
    LocalFree(argv);

    ShowWindow(Chooser.Window, SW_SHOWNORMAL);
    SetForegroundWindow(Chooser.Window);
    SetFocus(Chooser.Controls[ctSearch]);
    // Once the queue is empty the window is up and focused.
    PostMessageW(Chooser.Window, WM_APP, 0, 0);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == Chooser.Window && message.message == WM_APP) {
            WriteLog("Ready");
            continue;
        }
        if ((message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) &&
            HandleKeyDown(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CloseHandle(Chooser.Log);
    return int(message.wParam);
}
