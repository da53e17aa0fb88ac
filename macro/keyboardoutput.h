// TKeyboard: turns keys and short texts into synthesized key events for
// whichever window has the keyboard focus. Each key goes out as one key-down
// and one key-up event through the keyboard's IKeySink. Waits count in units of
// 10 ms and keep the program's window alive by pumping its pending events.
//
// Everything runs on the user-interface thread. A wait pumps events, so other
// handlers run in between keys; they may set flags, but should not start
// another typing operation (the keys of the two would interleave).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "macro/virtualkeys.h"
#include "services/keyclock.h"
#include "services/keysink.h"

// The clock of this system: steady_clock milliseconds and a real sleep.
IKeyClock& SystemKeyClock();
std::unique_ptr<IKeyClock> CreateSystemKeyClock();
// A pump that does nothing, for code without an event loop.
IEventPump& NoEventPump();

// Measures time as the sum of 32-bit tick differences, which stays right
// across a wrap of the tick count; 64 bits, so no wait can overflow it.
class TElapsedTime {
public:
    explicit TElapsedTime(IKeyClock& clock) : Clock(clock), LastTick(clock.TickCountMs()) {}
    // Milliseconds since construction, read from the clock now.
    uint64_t Ms() {
        const uint32_t tick = Clock.TickCountMs();
        ElapsedMs += static_cast<uint32_t>(tick - LastTick);
        LastTick = tick;
        return ElapsedMs;
    }

private:
    IKeyClock& Clock;
    uint32_t LastTick;
    uint64_t ElapsedMs = 0;
};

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

// What TypeText did: the keys' result, and whether every character was one
// it can type.
struct [[nodiscard]] TTypedText {
    TKeyResult Keys;
    bool AllTypable;
};

// Where keys go, the clock and the event pump, none of them owned: they must
// outlive the keyboard. A null sink drops every event. Delays count in units
// of 10 ms; 0 or less means no wait.
//
// Every operation reports whether its keys went out. It stops at the first
// key press that fails, but still releases the keys it pressed (Shift around a
// capital), so no key is left down; the result is the first failure.
class TKeyboard {
public:
    TKeyboard(IKeySink* sink, IKeyClock& clock, IEventPump& pump)
        : KeySink(sink), KeyClock(clock), EventPump(pump) {}

    IKeySink* Sink() const { return KeySink; }
    IKeyClock& Clock() const { return KeyClock; }
    IEventPump& Pump() const { return EventPump; }

    // One key event: down, or up when `down` is false.
    TKeyResult SendKeyEvent(uint16_t virtualKey, bool down);
    // Waits `delay` once, then presses (or releases) every key of the set in the
    // order Alt, Ctrl, Shift, Application, Windows, Caps Lock, Num Lock, Print
    // Screen. Releasing uses the same order, and releases every key even after
    // one failed.
    TKeyResult SendModifierKeys(ModifierKeys keys, bool down, int16_t delay);
    // Down and up, inside Shift when `withShift` is set.
    TKeyResult TapKey(uint16_t virtualKey, bool withShift);
    // `count` taps (none when 0 or less), each after a wait of `delay`.
    TKeyResult RepeatKey(uint16_t virtualKey, bool withShift, int16_t count, int16_t delay);
    TKeyResult PressEnter(int16_t count, int16_t delay);
    TKeyResult PressTab(int16_t count, int16_t delay);
    TKeyResult PressBackspace(int16_t count, int16_t delay);
    // One Enter (or Tab) after 50 ms.
    TKeyResult TapEnter();
    TKeyResult TapTab();
    // Types the text key by key, waiting `delay` before each key. Tab, CR, LF and
    // Backspace are typed as their keys; a CR LF pair gives one Enter. Any other
    // character outside 32 to 126 (including every byte of a UTF-8 sequence) is
    // not typed and makes AllTypable false; the rest is still typed.
    TTypedText TypeText(const std::string& text, int16_t delay);
    // Waits at least `units` x 10 ms in 10 ms sleeps, pumping events before each.
    void KeyDelay(int32_t units);

private:
    IKeySink* KeySink;
    IKeyClock& KeyClock;
    IEventPump& EventPump;
};
