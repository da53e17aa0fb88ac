/*
 * Turns characters and key requests into single key-down and key-up events, paced by waits that
 * keep the event loop running. Text is looked up in a table built at compile time. Taps, repeats
 * and typed text all end in SendKeyEvent, the one place that reaches the sink, and its result
 * travels back up so that a failed press ends the work. The pauses between keys go through
 * KeyDelay, which measures time with the keyboard's clock.
 */
#include "macro/keyboardoutput.h"

#include <chrono>
#include <thread>
#include <utility>

namespace {

constexpr uint32_t kStepMs = 10; // one delay unit, and one sleep of KeyDelay

// United States layout. Digits, letters and space are filled in a loop; the
// punctuation comes from this list.
struct TPunctuation {
    char Character;
    uint8_t VirtualKey;
    bool Shift;
};
constexpr TPunctuation kPunctuation[] = {
    {'!', '1', true},         {'"', vkOem7, true},       {'#', '3', true},
    {'$', '4', true},         {'%', '5', true},          {'&', '7', true},
    {'\'', vkOem7, false},    {'(', '9', true},          {')', '0', true},
    {'*', '8', true},         {'+', vkOemPlus, true},    {',', vkOemComma, false},
    {'-', vkOemMinus, false}, {'.', vkOemPeriod, false}, {'/', vkOem2, false},
    {':', vkOem1, true},      {';', vkOem1, false},      {'<', vkOemComma, true},
    {'=', vkOemPlus, false},  {'>', vkOemPeriod, true},  {'?', vkOem2, true},
    {'@', '2', true},         {'[', vkOem4, false},      {'\\', vkOem5, false},
    {']', vkOem6, false},     {'^', '6', true},          {'_', vkOemMinus, true},
    {'`', vkOem3, false},     {'{', vkOem4, true},       {'|', vkOem5, true},
    {'}', vkOem6, true},      {'~', vkOem3, true},
};

// Space, 10 digits, 52 letters and 32 punctuation marks fill all 95 entries from 32 to 126. A
// character dropped from these sources would keep a zeroed entry that Find still returns, so
// TypeText would send virtual key 0 for it.
constexpr TKeyTable BuildKeyTable() {
    TKeyTable table{};
    auto set = [&table](int code, uint16_t vk, bool shift) {
        table.Entries[code - TKeyTable::FirstCode] = {static_cast<uint8_t>(vk), shift};
    };
    set(' ', vkSpace, false);
    for (int digit = '0'; digit <= '9'; ++digit)
        set(digit, digit, false);
    // A letter's virtual-key code equals its uppercase character code, so both cases share one
    // key: 'A' (65) and 'a' (97) both store 65, and only the Shift flag differs.
    for (int letter = 'A'; letter <= 'Z'; ++letter) {
        set(letter, letter, true);
        set(letter - 'A' + 'a', letter, false);
    }
    for (const TPunctuation& p : kPunctuation)
        set(p.Character, p.VirtualKey, p.Shift);
    return table;
}

// The fixed order in which SendModifierKeys walks the set.
struct TModifier {
    ModifierKeys Bit;
    uint16_t VirtualKey;
};
constexpr TModifier kModifierOrder[] = {
    {mkAlt, vkMenu},         {mkCtrl, vkControl},         {mkShift, vkShift},
    {mkApplication, vkApps}, {mkWindows, vkLWin},         {mkCapsLock, vkCapital},
    {mkNumLock, vkNumLock},  {mkPrintScreen, vkSnapshot},
};

class TSteadyKeyClock : public IKeyClock {
public:
    uint32_t TickCountMs() override {
        using namespace std::chrono;
        // Truncated to 32 bits on purpose: callers use wrap-around arithmetic.
        return static_cast<uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void SleepMs(uint32_t ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

class TNoEventPump : public IEventPump {
public:
    void ProcessPendingEvents() override {}
};

} // namespace

// Constant-initialized: the table exists before any code of the program runs.
constexpr TKeyTable KeyTable = BuildKeyTable();

// The static is built on the first call and shared by later callers, so the reference stays valid
// until the program's statics are destroyed.
IKeyClock& SystemKeyClock() {
    static TSteadyKeyClock clock;
    return clock;
}

std::unique_ptr<IKeyClock> CreateSystemKeyClock() {
    return std::make_unique<TSteadyKeyClock>();
}

IEventPump& NoEventPump() {
    static TNoEventPump none;
    return none;
}

// With no sink the event counts as sent, so callers carry on through their remaining keys and
// waits.
TKeyResult TKeyboard::SendKeyEvent(uint16_t virtualKey, bool down) {
    return KeySink ? KeySink->SendKey(virtualKey, down) : TKeyResult::Sent();
}

// A press that fails partway leaves the modifiers before it down: with Ctrl and Shift, a failed
// Shift leaves Ctrl pressed. The caller therefore has to send the matching release even after a
// failure, as InviteOne does.
TKeyResult TKeyboard::SendModifierKeys(ModifierKeys keys, bool down, int16_t delay) {
    if (delay > 0)
        KeyDelay(delay);
    TKeyResult first = TKeyResult::Sent();
    for (const TModifier& modifier : kModifierOrder) {
        if (!(keys & modifier.Bit))
            continue;
        TKeyResult result = SendKeyEvent(modifier.VirtualKey, down);
        if (!result && first)
            first = std::move(result);
        // A press stops at the first failure; a release goes on, so nothing stays down.
        if (!first && down)
            break;
    }
    return first;
}

TKeyResult TKeyboard::TapKey(uint16_t virtualKey, bool withShift) {
    if (withShift) {
        TKeyResult shift = SendKeyEvent(vkShift, true);
        if (!shift)
            return shift;
    }
    // A key whose press failed gets no release, but the Shift around it is still let go below. A
    // failed Shift release is reported only if the key itself went through, so the earlier failure
    // wins.
    TKeyResult result = SendKeyEvent(virtualKey, true);
    if (result)
        result = SendKeyEvent(virtualKey, false);
    if (withShift) {
        TKeyResult shift = SendKeyEvent(vkShift, false);
        if (result)
            result = std::move(shift);
    }
    return result;
}

TKeyResult TKeyboard::RepeatKey(uint16_t virtualKey, bool withShift, int16_t count, int16_t delay) {
    // A local counter: the whole 16-bit count is honoured, and a handler that
    // runs during a wait cannot disturb it.
    for (int i = 1; i <= count; ++i) {
        // The wait comes before every tap, the first included: a count of 3 with a delay of 5
        // waits 50 ms three times.
        if (delay > 0)
            KeyDelay(delay);
        TKeyResult result = TapKey(virtualKey, withShift);
        if (!result)
            return result;
    }
    return TKeyResult::Sent();
}

TKeyResult TKeyboard::PressEnter(int16_t count, int16_t delay) {
    return RepeatKey(vkReturn, false, count, delay);
}
TKeyResult TKeyboard::PressTab(int16_t count, int16_t delay) {
    return RepeatKey(vkTab, false, count, delay);
}
TKeyResult TKeyboard::PressBackspace(int16_t count, int16_t delay) {
    return RepeatKey(vkBack, false, count, delay);
}
TKeyResult TKeyboard::TapEnter() {
    return PressEnter(1, 5);
}
TKeyResult TKeyboard::TapTab() {
    return PressTab(1, 5);
}

TTypedText TKeyboard::TypeText(const std::string& text, int16_t delay) {
    TTypedText typed{TKeyResult::Sent(), true};
    for (size_t i = 0; i < text.size() && typed.Keys; ++i) {
        // Plain char may be signed; the cast keeps UTF-8 bytes at 128 to 255, so they miss the
        // table and reach the default case.
        const unsigned char code = static_cast<unsigned char>(text[i]);
        if (const TKeyTableEntry* key = KeyTable.Find(code)) {
            if (delay > 0)
                KeyDelay(delay);
            typed.Keys = TapKey(key->VirtualKey, key->Shift);
            continue;
        }
        switch (code) {
        case '\t':
            typed.Keys = PressTab(1, delay);
            break;
        case '\r':
            typed.Keys = PressEnter(1, delay);
            break;
        case '\n':
            // The CR before it already gave the Enter.
            if (i == 0 || text[i - 1] != '\r')
                typed.Keys = PressEnter(1, delay);
            break;
        case '\b':
            typed.Keys = PressBackspace(1, delay);
            break;
        default:
            // This is not a key failure, so the loop goes on with the next character, and no delay
            // is spent on this one.
            typed.AllTypable = false;
        }
    }
    return typed;
}

void TKeyboard::KeyDelay(int32_t units) {
    if (units <= 0)
        return;
    const uint64_t waitMs = static_cast<uint64_t>(units) * kStepMs;
    TElapsedTime elapsed(KeyClock);
    // Time is checked after each sleep, so slow event handlers and late sleeps count toward the
    // wait. For 2 units (20 ms), two rounds of 16 ms end it at 32 ms.
    do {
        EventPump.ProcessPendingEvents();
        KeyClock.SleepMs(kStepMs);
    } while (elapsed.Ms() < waitMs);
}
