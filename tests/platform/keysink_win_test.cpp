// The SendInput key sink types into the foreground window and names it.
#include <windows.h>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/keysinks.h"

namespace {

std::vector<std::pair<UINT, WPARAM>> Received;
// The key-down messages' scan codes, with 0x100 for the extended-key bit.
std::vector<std::pair<WPARAM, unsigned>> ScanCodes;

LRESULT CALLBACK Record(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_KEYDOWN || message == WM_KEYUP)
        Received.emplace_back(message, w);
    if (message == WM_KEYDOWN)
        ScanCodes.emplace_back(w, static_cast<unsigned>((l >> 16) & 0x1FF));
    return DefWindowProcW(window, message, w, l);
}

void Pump(int milliseconds) {
    const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
    while (static_cast<int>(end - GetTickCount()) > 0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

TEST(WindowsKeySink, KeysReachTheForegroundWindow) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = Record;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QuillaneKeyTarget";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, L"QuillaneKeyTarget", L"Key target", WS_OVERLAPPEDWINDOW, 100,
                                  100, 300, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    SetFocus(window);
    Pump(500);

    auto sink = CreateWindowsKeySink();
    EXPECT_EQ(sink->FocusedWindow(), reinterpret_cast<uintptr_t>(window));
    EXPECT_TRUE(sink->CanSendKey('V'));
    // On a loaded machine Wine 10 at times refuses every injected key for
    // seconds (SendInput gives 0): what the system refuses is no fault of the
    // sink, which reports it (the run stops), so wait for input to be taken.
    DWORD refusal = 0;
    bool accepted = false;
    for (int i = 0; i < 100 && !accepted; ++i) {
        INPUT release = {};
        release.type = INPUT_KEYBOARD;
        release.ki.wVk = VK_SHIFT;
        release.ki.dwFlags = KEYEVENTF_KEYUP;
        accepted = SendInput(1, &release, sizeof release) == 1;
        if (!accepted) {
            refusal = GetLastError();
            Pump(100);
        }
    }
    if (!accepted) {
        DestroyWindow(window);
        GTEST_SKIP() << "the system refused injected input for 10 s (error " << refusal << ")";
    }
    Pump(100);
    Received.clear();
    // SendInput's count says each went out.
    EXPECT_TRUE(sink->SendKey(VK_SHIFT, true));
    EXPECT_TRUE(sink->SendKey('A', true));
    EXPECT_TRUE(sink->SendKey('A', false));
    EXPECT_TRUE(sink->SendKey(VK_SHIFT, false));
    Pump(500);
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}, {WM_KEYUP, VK_SHIFT}};
    EXPECT_EQ(Received, expected);
    // A window of our own process has our rights: nothing stands in the way.
    EXPECT_EQ(sink->TypingRefusal(reinterpret_cast<uintptr_t>(window)), std::nullopt);
    // Yet it is no program to type into, and nor is the desktop.
    EXPECT_EQ(sink->KindOf(reinterpret_cast<uintptr_t>(window)), TWindowKind::OwnProcess);
    EXPECT_EQ(sink->KindOf(reinterpret_cast<uintptr_t>(GetDesktopWindow())), TWindowKind::Shell);

    // Each key carries the scan code of the PC keyboard, and the cursor and
    // editing keys the extended-key bit.
    ScanCodes.clear();
    for (WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_TAB}, WPARAM{'V'}, WPARAM{VK_CONTROL},
                       WPARAM{VK_RIGHT}, WPARAM{VK_DELETE}}) {
        EXPECT_TRUE(sink->SendKey(static_cast<uint16_t>(key), true));
        EXPECT_TRUE(sink->SendKey(static_cast<uint16_t>(key), false));
    }
    Pump(500);
    const std::vector<std::pair<WPARAM, unsigned>> scans = {
        {VK_RETURN, 0x1C},  {VK_TAB, 0x0F},           {'V', 0x2F},
        {VK_CONTROL, 0x1D}, {VK_RIGHT, 0x100 | 0x4D}, {VK_DELETE, 0x100 | 0x53}};
    EXPECT_EQ(ScanCodes, scans);
    DestroyWindow(window);
}

// Started with this variable set, the test program is "another copy of the
// program": it only shows a window, until it is ended.
const wchar_t* const kCopyVariable = L"QUILLANE_TEST_WINDOW_COPY";
const wchar_t* const kCopyTitle = L"Key sink test, another copy";

[[maybe_unused]] const bool RunsAsCopy = [] {
    if (GetEnvironmentVariableW(kCopyVariable, nullptr, 0) == 0)
        return false;
    HWND window = CreateWindowExW(0, L"STATIC", kCopyTitle, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    for (int i = 0; i < 3000; ++i)
        Pump(10);
    ExitProcess(0);
    return true;
}();

} // namespace

// A second Quillane's window is no place to type; the test program run again
// stands in for it.
TEST(WindowsKeySink, AnotherCopyOfThisProgramIsNoTarget) {
    wchar_t self[MAX_PATH * 4] = L"";
    GetModuleFileNameW(nullptr, self, static_cast<DWORD>(std::size(self)));
    SetEnvironmentVariableW(kCopyVariable, L"1");
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION copy = {};
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\"";
    const BOOL started = CreateProcessW(self, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &startup, &copy);
    SetEnvironmentVariableW(kCopyVariable, nullptr);
    ASSERT_TRUE(started) << GetLastError();
    HWND window = nullptr;
    for (int i = 0; i < 200 && !window; ++i) {
        window = FindWindowW(L"STATIC", kCopyTitle);
        if (!window)
            Sleep(50);
    }
    auto sink = CreateWindowsKeySink();
    if (window) {
        EXPECT_EQ(sink->KindOf(reinterpret_cast<uintptr_t>(window)), TWindowKind::OtherCopy);
    }
    TerminateProcess(copy.hProcess, 0);
    WaitForSingleObject(copy.hProcess, 10000);
    CloseHandle(copy.hThread);
    CloseHandle(copy.hProcess);
    ASSERT_NE(window, nullptr) << "the copy showed no window";
}
