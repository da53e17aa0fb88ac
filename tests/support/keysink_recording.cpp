#include "support/keysink_recording.h"

TKeyResult TRecordingKeySink::SendKey(uint16_t virtualKey, bool down) {
    if (FailScript) {
        std::string reason = FailScript(virtualKey, down);
        if (!reason.empty()) {
            ++FailedEvents;
            return TKeyResult::Failed(std::move(reason));
        }
    }
    Events.push_back({virtualKey, down, Clock.TickCountMs()});
    return TKeyResult::Sent();
}

std::string TRecordingKeySink::Format(uint32_t originMs) const {
    std::string text;
    for (const TRecordedKeyEvent& event : Events) {
        if (!text.empty())
            text += ", ";
        // Unsigned difference: right even when the tick count wrapped.
        text += std::to_string(static_cast<uint32_t>(event.TimeMs - originMs)) + ":" +
                VirtualKeyName(event.VirtualKey) + (event.Down ? " down" : " up");
    }
    return text;
}

std::string VirtualKeyName(uint16_t virtualKey) {
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return std::string(1, static_cast<char>(virtualKey));
    switch (virtualKey) {
    case vkBack:
        return "Backspace";
    case vkTab:
        return "Tab";
    case vkReturn:
        return "Enter";
    case vkShift:
        return "Shift";
    case vkControl:
        return "Ctrl";
    case vkMenu:
        return "Alt";
    case vkCapital:
        return "CapsLock";
    case vkSpace:
        return "Space";
    case vkSnapshot:
        return "PrintScreen";
    case vkLWin:
        return "Win";
    case vkApps:
        return "Apps";
    case vkNumLock:
        return "NumLock";
    case vkOem1:
        return ";";
    case vkOemPlus:
        return "=";
    case vkOemComma:
        return ",";
    case vkOemMinus:
        return "-";
    case vkOemPeriod:
        return ".";
    case vkOem2:
        return "/";
    case vkOem3:
        return "`";
    case vkOem4:
        return "[";
    case vkOem5:
        return "\\";
    case vkOem6:
        return "]";
    case vkOem7:
        return "'";
    default:
        return "VK" + std::to_string(virtualKey);
    }
}

void TFakeKeyClock::SleepMs(uint32_t ms) {
    ++Sleeps;
    NowMs += ms + OvershootMs;
    if (OnSleep)
        OnSleep();
}

void TCountingEventPump::ProcessPendingEvents() {
    ++Calls;
    if (OnProcess)
        OnProcess();
}
