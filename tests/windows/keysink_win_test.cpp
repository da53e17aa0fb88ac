// The SendInput key sink types into the foreground window and names it.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/keysinks.h"

namespace {

std::vector<std::pair<UINT, WPARAM>> Received;

LRESULT CALLBACK Record(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_KEYDOWN || message == WM_KEYUP)
        Received.emplace_back(message, w);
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
    DestroyWindow(window);
}

} // namespace
