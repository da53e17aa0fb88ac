// What the window manager says of a top-level window, asked of the display
// server itself: a toolkit marks a window minimized as soon as it asks for
// it, even where the window manager ignores the request.
#pragma once

#include <optional>

#include "services/keysink.h"

#if !defined(_WIN32)
// Whether the window manager shows the X11 client window `window` minimized:
// its WM_STATE is Iconic, or its _NET_WM_STATE holds _NET_WM_STATE_HIDDEN.
// Nothing when the program's windows are not on an X server (another Qt
// platform), so the caller falls back to the toolkit's own state.
std::optional<bool> X11WindowIconic(TWindowId window);

// Whether the window manager may offer the X11 client window `window` the
// keyboard (the WM_TAKE_FOCUS protocol). A window whose input hint is false
// but that keeps the protocol still counts as focusable to window managers:
// when the focused window is minimized they hand the focus to it, it declines,
// and no window has the keyboard. Without either it is a "No Input" window
// (ICCCM 4.1.7), which no window manager focuses. Call it before the window
// is mapped. False when the window is not on an X server.
bool X11SetOfferedFocus(TWindowId window, bool offered);
#endif
