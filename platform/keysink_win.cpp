// Key events through SendInput: one keyboard record per call, never batched.
#include <windows.h>

#include "platform/keysinks.h"

namespace {

// Keys that a keyboard sends with the E0 prefix: the separate cursor and
// editing block, the right-hand modifiers, and a few more.
bool IsExtendedKey(uint16_t virtualKey) {
    switch (virtualKey) {
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
    case VK_DIVIDE:
    case VK_NUMLOCK:
    case VK_SNAPSHOT:
    case VK_CANCEL:
        return true;
    default:
        return false;
    }
}

// One key as a real keyboard sends it: the virtual key together with its scan
// code (of the active layout) and the extended-key flag, for the programs
// that read scan codes rather than virtual keys.
INPUT KeyboardInput(uint16_t virtualKey, bool down) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags =
        (down ? 0 : KEYEVENTF_KEYUP) | (IsExtendedKey(virtualKey) ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

class TWindowsKeySink : public IKeySink {
public:
    void SendKey(uint16_t virtualKey, bool down) override {
        INPUT input = KeyboardInput(virtualKey, down);
        // Nothing useful can be done when input is blocked (for example by a
        // window of higher integrity), so the result is not looked at.
        SendInput(1, &input, sizeof(INPUT));
    }
    TWindowId FocusedWindow() override {
        return static_cast<TWindowId>(reinterpret_cast<uintptr_t>(GetForegroundWindow()));
    }
    // SendInput takes any virtual key; the layout only decides what it types.
    bool CanSendKey(uint16_t) override { return true; }
};

} // namespace

std::unique_ptr<IKeySink> CreateWindowsKeySink() {
    return std::make_unique<TWindowsKeySink>();
}
