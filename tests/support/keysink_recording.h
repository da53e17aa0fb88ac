// Test doubles for the keyboard: a sink that records every key event with the
// time it was sent, and a clock that only moves when asked to sleep.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "macro/keyboardoutput.h"
#include "services/keysink.h"

struct TRecordedKeyEvent {
    uint16_t VirtualKey;
    bool Down;
    uint32_t TimeMs; // the clock's tick count when the event was sent
};

class TRecordingKeySink : public IKeySink {
public:
    explicit TRecordingKeySink(IKeyClock& clock) : Clock(clock) {}
    TKeyResult SendKey(uint16_t virtualKey, bool down) override;
    // Scripted by tests: FocusScript, when set, answers instead of Focus.
    TWindowId FocusedWindow() override { return FocusScript ? FocusScript() : Focus; }
    bool CanSendKey(uint16_t virtualKey) override { return Unavailable.count(virtualKey) == 0; }
    std::optional<std::string> TypingRefusal(TWindowId target) override {
        RefusalAskedFor = target;
        return Refusal;
    }
    std::vector<std::string> HeldModifiers() override { return HeldScript ? HeldScript() : Held; }
    std::vector<std::string> ReleaseStrayModifiers() override {
        std::vector<std::string> released;
        released.swap(Stray);
        StrayReleased.insert(StrayReleased.end(), released.begin(), released.end());
        return released;
    }
    TWindowKind KindOf(TWindowId window) override {
        const auto kind = Kinds.find(window);
        return kind == Kinds.end() ? TWindowKind::Application : kind->second;
    }

    std::vector<TRecordedKeyEvent> Events;
    TWindowId Focus = 1;
    std::function<TWindowId()> FocusScript;
    std::set<uint16_t> Unavailable; // keys the "layout" cannot produce
    // Scripted failure: when it gives a reason for an event, that event does
    // not go out (it is not recorded) and SendKey fails with the reason.
    std::function<std::string(uint16_t virtualKey, bool down)> FailScript;
    int FailedEvents = 0;
    std::optional<std::string> Refusal; // what TypingRefusal answers
    TWindowId RefusalAskedFor = 0;
    // Modifiers a person holds (HeldScript, when set, answers instead), and
    // those left down by a dead program, released once asked.
    std::vector<std::string> Held;
    std::function<std::vector<std::string>()> HeldScript;
    std::vector<std::string> Stray;
    std::vector<std::string> StrayReleased;
    std::map<TWindowId, TWindowKind> Kinds; // windows not listed are applications

    // The events as text, times relative to `originMs`, e.g.
    // "10:Ctrl down, 30:V down, 30:V up, 40:Ctrl up".
    std::string Format(uint32_t originMs) const;

private:
    IKeyClock& Clock;
};

// A readable name for a virtual key: "Ctrl", "Enter", "V", ";" ...
std::string VirtualKeyName(uint16_t virtualKey);

// Time stands still until someone sleeps; then it jumps by exactly the time
// asked for (plus OvershootMs, to imitate a sleep that returns late).
class TFakeKeyClock : public IKeyClock {
public:
    explicit TFakeKeyClock(uint32_t startMs = 0) : NowMs(startMs) {}
    uint32_t TickCountMs() override { return NowMs; }
    void SleepMs(uint32_t ms) override;

    uint32_t NowMs;
    uint32_t OvershootMs = 0;
    int Sleeps = 0;
    std::function<void()> OnSleep; // runs after the time has moved on
};

// Counts its turns and runs an optional action on each.
class TCountingEventPump : public IEventPump {
public:
    void ProcessPendingEvents() override;

    int Calls = 0;
    std::function<void()> OnProcess;
};
