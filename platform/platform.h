// The platform services the windows use, each behind one small interface.
// CreatePlatform() in platform.cpp is the one place that picks the backends;
// tests build a TPlatform of recording fakes instead.
#pragma once

#include <memory>
#include <string>

#include "core/http.h"
#include "core/sounds.h"

class IKeySink;
class IKeyClock;
class IEventPump;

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

struct TPlatform {
    std::unique_ptr<IClipboard> Clipboard;
    std::unique_ptr<IUrlOpener> UrlOpener;
    std::unique_ptr<ISoundPlayer> Sound;
    // Null when keys cannot be synthesized here; KeysError then says why.
    std::unique_ptr<IKeySink> Keys;
    std::string KeysError;
    // The keys' clock and the event loop that runs during their waits.
    std::unique_ptr<IKeyClock> Clock;
    std::unique_ptr<IEventPump> Pump;
    std::unique_ptr<IHttpClient> Http;
    TPlatform();
    ~TPlatform();
    TPlatform(TPlatform&&) noexcept;
    TPlatform& operator=(TPlatform&&) noexcept;
};

// The real backends for this system (X11 and ALSA on Linux, Win32 on Windows).
TPlatform CreatePlatform();
