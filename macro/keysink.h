// Where synthesized key events go: one small interface, backends side by side
// (X11 XTest, Windows SendInput, a recording sink for tests).
#pragma once

#include <cstdint>

// A top-level window as the system names it (an X11 window id, an HWND); 0 is none.
using TWindowId = uint64_t;

class IKeySink {
public:
    virtual ~IKeySink() = default;
    // One key event for a Windows virtual-key code: down, or up when `down` is false.
    virtual void SendKey(uint16_t virtualKey, bool down) = 0;
    // The top-level window that has the keyboard focus now, where the keys
    // would land; 0 when no window has it or the system cannot tell.
    virtual TWindowId FocusedWindow() = 0;
    // Whether the active keyboard layout lets this sink produce the key, so a
    // run can refuse to start instead of dropping it.
    virtual bool CanSendKey(uint16_t virtualKey) = 0;
};
