// UKeyboardOutput: turns keys and short texts into synthesized key events for
// whichever window has the keyboard focus. Each key goes out as one key-down
// and one key-up event through the installed IKeySink. Waits count in units of
// 10 ms and keep the program's window alive by pumping its pending events.
//
// Everything runs on the user-interface thread. A wait pumps events, so other
// handlers run in between keys; they may set flags, but should not start
// another typing operation (the keys of the two would interleave).
#pragma once

#include <cstdint>
#include <string>

#include "macro/virtualkeys.h"

class IKeySink;

// A millisecond tick count and a way to sleep; the tests install a fake one
// that advances when asked to sleep.
class IKeyClock {
public:
    virtual ~IKeyClock() = default;
    // Milliseconds since some fixed point; wraps around after 2^32 ms.
    virtual uint32_t TickCountMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
};

// Gives the program's event loop a turn, so its window stays responsive and
// its handlers (a cancel request, clipboard requests) run during a wait.
class IEventPump {
public:
    virtual ~IEventPump() = default;
    virtual void ProcessPendingEvents() = 0;
};

// The clock of this system: steady_clock milliseconds and a real sleep.
IKeyClock& SystemKeyClock();

// Installs where keys go, the clock and the event pump; the module does not
// own them, and they must outlive their use. A null sink drops every event, a
// null clock means SystemKeyClock(), a null pump pumps nothing.
void SetKeyboardOutput(IKeySink* sink, IKeyClock* clock, IEventPump* pump);

struct TKeyboardOutput {
    IKeySink* Sink;
    IKeyClock* Clock; // never null
    IEventPump* Pump; // never null
};
// What is installed now, so a caller's own waits can share the clock and pump.
TKeyboardOutput CurrentKeyboardOutput();

// Modifier and lock keys, one bit each.
using ModifierKeys = uint8_t;
constexpr ModifierKeys mkCtrl = 1;
constexpr ModifierKeys mkAlt = 2;
constexpr ModifierKeys mkShift = 4;
constexpr ModifierKeys mkCapsLock = 8;
constexpr ModifierKeys mkWindows = 16; // left Windows key
constexpr ModifierKeys mkPrintScreen = 32;
constexpr ModifierKeys mkApplication = 64; // context-menu key
constexpr ModifierKeys mkNumLock = 128;

// The key that types a printable character (codes 32 to 126) on a United
// States keyboard, whatever layout the user has active.
struct TKeyTableEntry {
    uint8_t VirtualKey;
    bool Shift;
};
struct TKeyTable {
    static constexpr int FirstCode = 32;
    static constexpr int LastCode = 126;
    TKeyTableEntry Entries[LastCode - FirstCode + 1];
    // Null for a character outside 32 to 126.
    const TKeyTableEntry* Find(unsigned char code) const {
        return code >= FirstCode && code <= LastCode ? &Entries[code - FirstCode] : nullptr;
    }
};
extern const TKeyTable KeyTable;

// Delays count in units of 10 ms; 0 or less means no wait.

// One key event: down, or up when `down` is false.
void SendKeyEvent(uint16_t virtualKey, bool down);
// Waits `delay` once, then presses (or releases) every key of the set in the
// order Alt, Ctrl, Shift, Application, Windows, Caps Lock, Num Lock, Print
// Screen. Releasing uses the same order.
void SendModifierKeys(ModifierKeys keys, bool down, int16_t delay);
// Down and up, inside Shift when `withShift` is set.
void TapKey(uint16_t virtualKey, bool withShift);
// `count` taps (none when 0 or less), each after a wait of `delay`.
void RepeatKey(uint16_t virtualKey, bool withShift, int16_t count, int16_t delay);
void PressEnter(int16_t count, int16_t delay);
void PressTab(int16_t count, int16_t delay);
void PressBackspace(int16_t count, int16_t delay);
// One Enter (or Tab) after 50 ms.
void TapEnter();
void TapTab();
// Types the text key by key, waiting `delay` before each key. Tab, CR, LF and
// Backspace are typed as their keys; a CR LF pair gives one Enter. Any other
// character outside 32 to 126 (including every byte of a UTF-8 sequence) is
// not typed and makes the result false; the rest is still typed.
bool TypeText(const std::string& text, int16_t delay);
// Waits at least `units` x 10 ms in 10 ms sleeps, pumping events before each.
void KeyDelay(int32_t units);
