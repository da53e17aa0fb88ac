// Where synthesized key events go: one small interface, backends side by side
// (X11 XTest, Windows SendInput in platform/, a recording sink in tests/support/).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A top-level window as the system names it (an X11 window id, an HWND); 0 is none.
using TWindowId = uint64_t;

// Whether a key event went out. A failed one carries the system's reason, so
// the user can be told why the viewer did not get it.
class [[nodiscard]] TKeyResult {
public:
    static TKeyResult Sent() { return TKeyResult(); }
    static TKeyResult Failed(std::string reason) { return TKeyResult(std::move(reason)); }
    bool Ok() const { return !Failure; }
    explicit operator bool() const { return Ok(); }
    // Empty when the key went out.
    const std::string& Reason() const {
        static const std::string none;
        return Failure ? *Failure : none;
    }

private:
    TKeyResult() = default;
    explicit TKeyResult(std::string reason) : Failure(std::move(reason)) {}
    std::optional<std::string> Failure;
};

// What a top-level window is, for the rule that keys go only to an ordinary
// program's window.
enum class TWindowKind {
    Application, // an ordinary program's window
    Shell,       // the desktop, a panel or taskbar, the root window
    OwnProcess,  // a window of Quillane's own process (a dialog, a message box)
    OtherCopy,   // a window of another running Quillane: its names box is no chooser
};

class IKeySink {
public:
    virtual ~IKeySink() = default;
    // One key event for a Windows virtual-key code: down, or up when `down` is
    // false. Fails when the system did not take the event.
    virtual TKeyResult SendKey(uint16_t virtualKey, bool down) = 0;
    // The top-level window that has the keyboard focus now, where the keys
    // would land; 0 when no window has it or the system cannot tell.
    virtual TWindowId FocusedWindow() = 0;
    // Whether the active keyboard layout lets this sink produce the key, so a
    // run can refuse to start instead of dropping it.
    virtual bool CanSendKey(uint16_t virtualKey) = 0;
    // Why keys sent to `target` would be dropped without an error (a window
    // of higher rights than ours), as a message for the user; nothing when
    // they can reach it.
    virtual std::optional<std::string> TypingRefusal(TWindowId target) = 0;
    // The modifier keys (Shift, Ctrl, Alt, the Windows or Super key) that are
    // down now, by name ("Shift"): typed with one down, Ctrl+V would arrive
    // as Ctrl+Shift+V. Empty when none is, or the system cannot tell.
    virtual std::vector<std::string> HeldModifiers() = 0;
    // Releases the modifiers that are down with no keyboard holding them:
    // left down by synthesized input of a program that died (a run killed
    // between Shift down and Shift up). Returns their names; empty where the
    // system cannot tell such a key from one a person holds.
    virtual std::vector<std::string> ReleaseStrayModifiers() = 0;
    // What `window` is; Application when the system cannot tell (a window
    // that has gone: the focus check stops the run then).
    virtual TWindowKind KindOf(TWindowId window) = 0;
};
