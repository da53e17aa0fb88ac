// The real key sinks of each platform. CreatePlatform() picks one.
#pragma once

#include <memory>
#include <string>

#include "services/keysink.h"

#if defined(_WIN32)
// SendInput, one record per event.
std::unique_ptr<IKeySink> CreateWindowsKeySink();
#else
// XTest on the X display named by DISPLAY, through a connection of its own.
// Returns null and sets `error` to a message for the user when there is no X
// display, no XTEST or XKEYBOARD extension, or no way to type Ctrl, Shift, V,
// Enter or Tab.
//
// A virtual key stands for a key of a United States keyboard: the keysym it
// types alone (VK 'V' is "v", VK_OEM_1 is "semicolon") and, where the module
// may hold Shift over it, the keysym it types with Shift ("V", "colon"). The
// sink sends the key that types both in the keyboard group active at that
// moment, so Ctrl+V, Enter, Tab and Shift+Tab arrive as those keysyms on every
// layout (with a Russian group active too). When no key of that group types
// them, a spare keycode (one without symbols, outside the modifier map) is
// mapped to them; it stays mapped while the sink lives, so a client that
// reloads the map late still reads it right, and is emptied again when the
// sink goes. When more keysyms need one than there are spare keycodes, the
// one used least recently is mapped anew (only long texts on a foreign map get
// there; a client that reads the map late may then misread its last key).
// Shift is never added by the sink: the module sends it for capitals and
// shifted signs, and the chosen key gives the shifted keysym with it.
// Modifier and lock keys must exist on the keyboard. A key that cannot be
// typed (CanSendKey() false) is dropped with one line on stderr.
//
// FocusedWindow() is the client window that has the focus or contains the
// window that has it: the window with WM_STATE, found upwards from the focus window (a
// toolkit's focus proxy child) or, when the window manager focused its frame,
// the client inside that frame (its _NET_ACTIVE_WINDOW, else the first
// WM_STATE window below it). That is the id Qt's winId() gives a top-level
// widget. Without a window manager it is the top-level window; 0 when the
// focus is nowhere or on the window manager's own window.
std::unique_ptr<IKeySink> CreateX11KeySink(std::string& error);
#endif
