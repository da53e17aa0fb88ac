// Key events through the XTest extension. The module speaks Windows
// virtual-key codes; each becomes an X keysym, and the keysym becomes the
// keycode that the running server's keyboard map gives it. The X server then
// treats the event like a real key of that keycode, under the active layout.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Xlib's macros clash with Qt's and others' names.
#undef KeyPress
#undef KeyRelease
#undef None
#undef Bool
#undef Status

#include <cstdio>
#include <cstdlib>
#include <set>

#include "macro/keysinks.h"
#include "macro/virtualkeys.h"

namespace {

// The keys the invite run sends: without them the program cannot do its job.
constexpr uint16_t kRequiredKeys[] = {vkControl, vkShift, 'V', vkReturn, vkTab};

const char* const kNeedXHint =
    "run Quillane in an X11 session, or in a Wayland session that offers XWayland.";

KeySym KeysymForVirtualKey(uint16_t virtualKey) {
    if (virtualKey >= '0' && virtualKey <= '9')
        return XK_0 + (virtualKey - '0');
    // The unshifted keysym of the letter's key; Shift comes as its own event.
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return XK_a + (virtualKey - 'A');
    switch (virtualKey) {
    case vkBack:
        return XK_BackSpace;
    case vkTab:
        return XK_Tab;
    case vkReturn:
        return XK_Return;
    case vkShift:
        return XK_Shift_L;
    case vkControl:
        return XK_Control_L;
    case vkMenu:
        return XK_Alt_L;
    case vkCapital:
        return XK_Caps_Lock;
    case vkSpace:
        return XK_space;
    case vkSnapshot:
        return XK_Print;
    case vkLWin:
        return XK_Super_L;
    case vkApps:
        return XK_Menu;
    case vkNumLock:
        return XK_Num_Lock;
    case vkOem1:
        return XK_semicolon;
    case vkOemPlus:
        return XK_equal;
    case vkOemComma:
        return XK_comma;
    case vkOemMinus:
        return XK_minus;
    case vkOemPeriod:
        return XK_period;
    case vkOem2:
        return XK_slash;
    case vkOem3:
        return XK_grave;
    case vkOem4:
        return XK_bracketleft;
    case vkOem5:
        return XK_backslash;
    case vkOem6:
        return XK_bracketright;
    case vkOem7:
        return XK_apostrophe;
    default:
        return NoSymbol;
    }
}

// Xlib reports protocol errors through one process-wide handler; while an
// event is sent, ours is installed and only notes the error, so a bad request
// can never end the program (Xlib's default handler exits).
int gLastXError = 0;
int NoteXError(Display*, XErrorEvent* event) {
    gLastXError = event->error_code;
    return 0;
}

class TX11KeySink : public IKeySink {
public:
    explicit TX11KeySink(Display* display) : Dpy(display) {}
    ~TX11KeySink() override {
        // A key left down (a run that ended between Ctrl down and Ctrl up)
        // would stay down for the whole desktop.
        for (KeyCode code : HeldKeys)
            Send(code, false);
        XCloseDisplay(Dpy);
    }

    void SendKey(uint16_t virtualKey, bool down) override {
        const KeyCode code = KeycodeFor(virtualKey);
        if (code == 0) {
            ReportMissing(virtualKey);
            return;
        }
        if (down)
            HeldKeys.insert(code);
        else
            HeldKeys.erase(code);
        Send(code, down);
    }

    TWindowId FocusedWindow() override {
        Window focus = 0; // None, which is undefined above
        int revert = 0;
        XGetInputFocus(Dpy, &focus, &revert);
        return focus == 0L || focus == PointerRoot ? 0 : static_cast<TWindowId>(focus);
    }

    bool CanSendKey(uint16_t virtualKey) override { return KeycodeFor(virtualKey) != 0; }

    // 0 when the server's keyboard map has no key for the virtual key.
    KeyCode KeycodeFor(uint16_t virtualKey) {
        TakeMappingChanges();
        const KeySym sym = KeysymForVirtualKey(virtualKey);
        return sym == NoSymbol ? 0 : XKeysymToKeycode(Dpy, sym);
    }

private:
    Display* Dpy;
    std::set<KeyCode> HeldKeys;
    std::set<uint16_t> Reported;

    void Send(KeyCode code, bool down) {
        XErrorHandler previous = XSetErrorHandler(NoteXError);
        gLastXError = 0;
        XTestFakeKeyEvent(Dpy, code, down ? True : False, CurrentTime);
        // XSync flushes at once and also waits for the server's answer, so an
        // error from this event arrives while our handler is still in place.
        XSync(Dpy, False);
        XSetErrorHandler(previous);
        if (gLastXError != 0)
            std::fprintf(stderr, "Quillane: the X server rejected a key event (error %d).\n",
                         gLastXError);
    }

    // Nobody reads this connection's events otherwise; reading them lets Xlib
    // pick up a changed keyboard map (setxkbmap, a layout switch).
    void TakeMappingChanges() {
        while (XPending(Dpy) > 0) {
            XEvent event;
            XNextEvent(Dpy, &event);
            if (event.type == MappingNotify)
                XRefreshKeyboardMapping(&event.xmapping);
        }
    }

    void ReportMissing(uint16_t virtualKey) {
        if (!Reported.insert(virtualKey).second)
            return;
        const KeySym sym = KeysymForVirtualKey(virtualKey);
        const char* name = sym == NoSymbol ? nullptr : XKeysymToString(sym);
        std::fprintf(stderr,
                     "Quillane: the X keyboard map has no key for %s (virtual key %u); "
                     "that key is not typed.\n",
                     name ? name : "this key", static_cast<unsigned>(virtualKey));
    }
};

} // namespace

std::unique_ptr<IKeySink> CreateX11KeySink(std::string& error) {
    error.clear();
    const char* displayName = std::getenv("DISPLAY");
    if (!displayName || !*displayName) {
        error =
            std::string("Keystroke output needs an X display (DISPLAY is not set); ") + kNeedXHint;
        return nullptr;
    }
    Display* display = XOpenDisplay(displayName);
    if (!display) {
        error = std::string("Keystroke output needs an X display (cannot open display \"") +
                displayName + "\"); " + kNeedXHint;
        return nullptr;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(display);
        error = std::string("Keystroke output needs the XTEST extension, which X display \"") +
                displayName + "\" does not offer.";
        return nullptr;
    }
    auto sink = std::make_unique<TX11KeySink>(display);
    std::string missing;
    for (uint16_t virtualKey : kRequiredKeys) {
        if (sink->KeycodeFor(virtualKey) == 0) {
            if (!missing.empty())
                missing += ", ";
            missing += XKeysymToString(KeysymForVirtualKey(virtualKey));
        }
    }
    if (!missing.empty()) {
        error = std::string("Keystroke output cannot type Ctrl+V, Enter and Tab: the keyboard "
                            "map of X display \"") +
                displayName + "\" has no key for " + missing + ".";
        return nullptr;
    }
    return sink;
}
