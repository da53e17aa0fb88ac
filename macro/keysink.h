// Where synthesized key events go: one small interface, backends side by side
// (X11 XTest, Windows SendInput, a recording sink for tests).
#pragma once

#include <cstdint>

class IKeySink {
public:
    virtual ~IKeySink() = default;
    // One key event for a Windows virtual-key code: down, or up when `down` is false.
    virtual void SendKey(uint16_t virtualKey, bool down) = 0;
};
