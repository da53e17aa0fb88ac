// The platform services the windows use, each behind one small interface.
// CreatePlatform() (platform/platform.h) is the one place that picks the
// backends; tests build a TPlatform of recording fakes instead.
#pragma once

#include <memory>
#include <string>

#include "services/httpclient.h"
#include "services/keyclock.h"
#include "services/keysink.h"
#include "services/soundplayer.h"

// Clipboard text in the system's 8-bit code page. Both calls throw
// std::runtime_error("Cannot open clipboard") when the clipboard is unavailable.
class IClipboard {
public:
    virtual ~IClipboard() = default;
    // The clipboard's text, or the empty text when it holds no text.
    virtual std::string GetText() = 0;
    virtual void SetText(const std::string& text) = 0;
};

// Hands an address to the desktop's default handler: true when a browser
// took it, false when none could be started (or the address is not a web
// address, which is never handed on).
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    virtual bool Open(const std::string& url) = 0;
};

// One run at a time in the user's session: a second program that typed into
// the same chooser would glue its names onto the first one's, and both would
// log what nobody picked. The system gives the lock back when its holder
// dies, however it dies.
class IRunLock {
public:
    virtual ~IRunLock() = default;
    // Takes the lock; false when another process holds it. Throws
    // std::runtime_error (naming the lock and the reason) when it cannot be
    // made at all.
    virtual bool TryLock() = 0;
    virtual void Unlock() = 0;
};

// Where a minimized program shows how its run goes and that it has ended:
// the taskbar button on Windows; the launcher entry and a desktop
// notification on Linux. Best effort throughout: without a taskbar, a session
// bus or a notification service every call quietly does nothing.
class IRunIndicator {
public:
    enum class TState {
        None,   // idle: no progress shown
        Normal, // typing: `done` of `total`
        Paused, // waiting for the user to hand the keyboard over
        Error,  // stopped by a failure, at `done` of `total`
    };
    virtual ~IRunIndicator() = default;
    // The main window whose taskbar button shows the state; called once,
    // before the window is first shown.
    virtual void AttachWindow(TWindowId window) = 0;
    virtual void SetState(TState state, int done, int total) = 0;
    // The end of a run: `text` in one notification that replaces the last
    // one, and the taskbar button asks for attention until the user is back.
    virtual void NotifyEnd(const std::string& text) = 0;
    // The user is back at the window: the notification goes, and with it
    // the request for attention.
    virtual void Withdraw() = 0;
};

struct TPlatform {
    std::unique_ptr<IClipboard> Clipboard;
    std::unique_ptr<IUrlOpener> UrlOpener;
    std::unique_ptr<ISoundPlayer> Sound;
    // Null when keys cannot be synthesized here; KeysError then says why.
    std::unique_ptr<IKeySink> Keys;
    std::string KeysError;
    // The keys' clock and the event loop that runs during their waits (on
    // Windows the front end puts in its own).
    std::unique_ptr<IKeyClock> Clock;
    std::unique_ptr<IEventPump> Pump;
    std::unique_ptr<IHttpClient> Http;
    // Held by a run and an import; null only in tests that need none.
    std::unique_ptr<IRunLock> RunLock;
    // Null where nothing can show a run's progress.
    std::unique_ptr<IRunIndicator> Indicator;
};
