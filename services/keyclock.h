// The keys' clock and the event pump that runs during their waits.
#pragma once

#include <cstdint>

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
