// Where the platform services' backends are made; the interfaces themselves
// are in services/.
#pragma once

#include <memory>
#include <string>

#include "services/platform.h"

// The session's lock: Linux a file under $XDG_RUNTIME_DIR with flock(),
// Windows a named mutex in the session's namespace (runlock_*.cpp).
std::unique_ptr<IRunLock> CreateSessionRunLock();

// The real backends for this system (X11 and ALSA on Linux, Win32 on Windows).
TPlatform CreatePlatform();
