// Key events through SendInput: one keyboard record per call, never batched.
#include <windows.h>

#include "platform/keysinks.h"

namespace {

class TWindowsKeySink : public IKeySink {
public:
    void SendKey(uint16_t virtualKey, bool down) override {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = virtualKey;
        input.ki.wScan = 0;
        input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        input.ki.time = 0;
        input.ki.dwExtraInfo = 0;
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
