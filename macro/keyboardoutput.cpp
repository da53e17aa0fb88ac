#include "macro/keyboardoutput.h"

#include <chrono>
#include <thread>

#include "macro/keysink.h"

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

constexpr TKeyTable BuildKeyTable() {
    TKeyTable table{};
    auto set = [&table](int code, uint16_t vk, bool shift) {
        table.Entries[code - TKeyTable::FirstCode] = {static_cast<uint8_t>(vk), shift};
    };
    set(' ', vkSpace, false);
    for (int digit = '0'; digit <= '9'; ++digit)
        set(digit, digit, false);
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

void TKeyboard::SendKeyEvent(uint16_t virtualKey, bool down) {
    if (KeySink)
        KeySink->SendKey(virtualKey, down);
}

void TKeyboard::SendModifierKeys(ModifierKeys keys, bool down, int16_t delay) {
    if (delay > 0)
        KeyDelay(delay);
    for (const TModifier& modifier : kModifierOrder) {
        if (keys & modifier.Bit)
            SendKeyEvent(modifier.VirtualKey, down);
    }
}

void TKeyboard::TapKey(uint16_t virtualKey, bool withShift) {
    if (withShift)
        SendKeyEvent(vkShift, true);
    SendKeyEvent(virtualKey, true);
    SendKeyEvent(virtualKey, false);
    if (withShift)
        SendKeyEvent(vkShift, false);
}

void TKeyboard::RepeatKey(uint16_t virtualKey, bool withShift, int16_t count, int16_t delay) {
    // A local counter: the whole 16-bit count is honoured, and a handler that
    // runs during a wait cannot disturb it.
    for (int i = 1; i <= count; ++i) {
        if (delay > 0)
            KeyDelay(delay);
        TapKey(virtualKey, withShift);
    }
}

void TKeyboard::PressEnter(int16_t count, int16_t delay) {
    RepeatKey(vkReturn, false, count, delay);
}
void TKeyboard::PressTab(int16_t count, int16_t delay) {
    RepeatKey(vkTab, false, count, delay);
}
void TKeyboard::PressBackspace(int16_t count, int16_t delay) {
    RepeatKey(vkBack, false, count, delay);
}
void TKeyboard::TapEnter() {
    PressEnter(1, 5);
}
void TKeyboard::TapTab() {
    PressTab(1, 5);
}

bool TKeyboard::TypeText(const std::string& text, int16_t delay) {
    bool typed = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char code = static_cast<unsigned char>(text[i]);
        if (const TKeyTableEntry* key = KeyTable.Find(code)) {
            if (delay > 0)
                KeyDelay(delay);
            TapKey(key->VirtualKey, key->Shift);
            continue;
        }
        switch (code) {
        case '\t':
            PressTab(1, delay);
            break;
        case '\r':
            PressEnter(1, delay);
            break;
        case '\n':
            // The CR before it already gave the Enter.
            if (i == 0 || text[i - 1] != '\r')
                PressEnter(1, delay);
            break;
        case '\b':
            PressBackspace(1, delay);
            break;
        default:
            typed = false;
        }
    }
    return typed;
}

void TKeyboard::KeyDelay(int32_t units) {
    if (units <= 0)
        return;
    const uint64_t waitMs = static_cast<uint64_t>(units) * kStepMs;
    TElapsedTime elapsed(KeyClock);
    do {
        EventPump.ProcessPendingEvents();
        KeyClock.SleepMs(kStepMs);
    } while (elapsed.Ms() < waitMs);
}
