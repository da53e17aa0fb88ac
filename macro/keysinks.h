// The real key sinks of each platform. CreatePlatform() picks one.
#pragma once

#include <memory>
#include <string>

#include "macro/keysink.h"

#if defined(_WIN32)
// SendInput, one record per event.
std::unique_ptr<IKeySink> CreateWindowsKeySink();
#else
// XTest on the X display named by DISPLAY, through a connection of its own.
// Returns null and sets `error` to a message for the user when there is no X
// display, no XTEST extension, or no key for Ctrl, Shift, V, Enter or Tab.
//
// A virtual key becomes a keysym (VK 'V' is "v", VK_OEM_1 is "semicolon") and
// then whichever key of the active keyboard map carries that keysym. Letters,
// digits, Space, Enter, Tab and the modifiers therefore work on any Latin
// layout; punctuation is right only on a United States map (on a German map
// ";" lands on the comma key and comes out as ","). While a non-Latin group
// is active, V is the key that carries "v" in the Latin group, so Ctrl+V
// arrives as Ctrl plus a Cyrillic letter, say; Qt programs still paste, others
// may not. A keysym the map lacks (the dead "grave" of a German map) is
// dropped, with one line on stderr per key.
std::unique_ptr<IKeySink> CreateX11KeySink(std::string& error);
#endif
